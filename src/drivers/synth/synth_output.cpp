// The shared part of the synthesizer back ends.
#include "drivers/synth/synth_output.h"

#include <utility>

namespace kadenzo::drivers {

// When the bytes make no whole message, nothing is sent: the result is 1 while the back end is
// open and 0 when it is closed.
int SynthOutput::send_2(uint8_t status, uint8_t data, uint16_t port_mask, int64_t due_ns) {
    auto message = make_midi_message(status, data);
    if (!message) return open_ ? 1 : 0;
    return send(*message, port_mask, due_ns);
}

int SynthOutput::send_3(uint8_t status, uint8_t data1, uint8_t data2, uint8_t port_mask, int64_t due_ns) {
    auto message = make_midi_message(status, data1, data2);
    if (!message) return open_ ? 1 : 0;
    return send(*message, port_mask, due_ns);
}

int SynthOutput::load_bank(const std::filesystem::path& path) {
    int result = 1;
    // The path is kept only after its bank file reads well, so a bad bank leaves the old one for
    // the next open. With a renderer already open, the SoundFont is loaded at once.
    exclusive([&] {
        std::string error;
        auto font = read_bank_file(path, error);
        if (!font) {
            result = fail(error);
            return;
        }
        bank_path_ = path;
        if (renderer_ && !renderer_->load_soundfont(*font, error)) result = fail(error);
    });
    return result;
}

// The selector is ignored. Only the value 1 selects percussion, and any other value selects
// melodic mode. The mode is kept in percussion_ for a renderer opened later.
int SynthOutput::set_special(int, const uint8_t* value) {
    if (!value) return 0;
    exclusive([&] {
        percussion_ = *value == 1;
        if (renderer_) renderer_->set_percussion(percussion_);
    });
    return 1;
}

std::filesystem::path SynthOutput::bank_file(const BackendOptions& options) const {
    if (!bank_path_.empty()) return bank_path_;
    // For example, with no driver_directory and a directory of /x, the bank is /x/kadenzo.ibk.
    const std::filesystem::path& dir = options.driver_directory.empty() ? options.directory : options.driver_directory;
    return dir / "kadenzo.ibk";
}

int SynthOutput::fail(std::string message) {
    error_ = std::move(message);
    return 0;
}

}  // namespace kadenzo::drivers
