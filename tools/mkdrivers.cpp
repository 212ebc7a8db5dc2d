// Build tool: writes the interface driver files, the instrument bank
// "kadenzo.ibk" and the installed driver "kadenzo.sed" into the run directory.
// Settings the user edited in a driver file (IRQ, ports, Special) are kept,
// and an existing kadenzo.sed (the user's choice) is left alone.
//
// Usage: mkdrivers RUN_DIR [SOUNDFONT...]
//   SOUNDFONT: the General MIDI SoundFonts to choose from, best first.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/driver_header.h"

namespace fs = std::filesystem;
using namespace kadenzo;

namespace {

struct DriverEntry {
    const char* base;  // home name: the file is <base>.drv
    uint16_t id;
    const char* description;
    const char* backend;
    uint8_t outputs;
    uint8_t inputs;
    uint8_t synth_kind;
    uint8_t com;
    uint8_t irq;
    uint16_t base_port;
    uint8_t special;
};

// COM 1 sits at IRQ 4, base port 0x3F8. The processor delay of ids 5 and 6
// starts at 1, the lowest value its dialog accepts.
constexpr DriverEntry DRIVERS[] = {
    {"synth", 1, "Built-in GM Synthesizer", "synth", 1, 0, 1, NO_PORT_NUMBER, NO_IRQ, NO_BASE_PORT, 0},
    {"wavfile", 2, "Synthesizer to WAV File", "wavfile", 1, 0, 1, NO_PORT_NUMBER, NO_IRQ, NO_BASE_PORT, 0},
    {"jack", 3, "JACK MIDI Ports", "jack", 8, 8, 0, NO_PORT_NUMBER, NO_IRQ, NO_BASE_PORT, 0},
    {"alsa", 4, "ALSA Sequencer Ports", "alsa", 8, 8, 0, NO_PORT_NUMBER, NO_IRQ, NO_BASE_PORT, 0},
    {"serial", 5, "Serial MIDI Interface", "serial", 1, 1, 0, 1, 4, 0x3F8, 1},
    {"monitor", 6, "MIDI Monitor File", "monitor", 16, 8, 0, NO_PORT_NUMBER, NO_IRQ, NO_BASE_PORT, 1},
};

constexpr const char* DEFAULT_SOUNDFONTS[] = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
};

DriverHeader header_for(const DriverEntry& entry) {
    DriverHeader h;
    set_fixed_text(h.home_name, entry.base);
    h.kind_flags = 1;
    h.class_flags = 1;
    h.driver_id = entry.id;
    h.base_port = entry.base_port;
    h.irq = entry.irq;
    h.output_port_count = entry.outputs;
    h.input_port_count = entry.inputs;
    h.com_port = entry.com;
    h.lpt_port = NO_PORT_NUMBER;
    h.synth_kind = entry.synth_kind;
    h.special_value = entry.special;
    set_fixed_text(h.description, entry.description);
    return h;
}

// The settings the configuration page edits travel with the file.
void keep_user_settings(DriverHeader& h, const fs::path& existing) {
    auto file = read_driver_file(existing);
    if (!file || file->header.driver_id != h.driver_id) return;
    h.irq = file->header.irq;
    h.base_port = file->header.base_port;
    h.com_port = file->header.com_port;
    h.lpt_port = file->header.lpt_port;
    h.special_value = file->header.special_value;
}

std::vector<uint8_t> file_bytes(const DriverHeader& header, const std::string& backend) {
    DriverHeader h = header;
    h.code_length = static_cast<uint16_t>(backend.size());
    auto head = encode_driver_header(h);
    std::vector<uint8_t> bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), backend.begin(), backend.end());
    return bytes;
}

// Writes the driver file unless it already holds exactly these bytes.
bool install(const fs::path& path, const DriverHeader& header, const std::string& backend) {
    auto wanted = file_bytes(header, backend);
    auto present = read_file_start(path, wanted.size() + 1);
    if (present && *present == wanted) return true;
    if (!write_driver_file(path, header, backend)) {
        std::fprintf(stderr, "mkdrivers: can't write %s\n", path.c_str());
        return false;
    }
    std::printf("mkdrivers: wrote %s\n", path.c_str());
    return true;
}

bool write_drivers(const fs::path& dir) {
    bool ok = true;
    for (const DriverEntry& entry : DRIVERS) {
        fs::path path = dir / (std::string(entry.base) + ".drv");
        DriverHeader h = header_for(entry);
        keep_user_settings(h, path);
        ok = install(path, h, entry.backend) && ok;
    }
    // The user's installed driver is theirs: only a run directory without one
    // gets the synthesizer.
    fs::path sed = dir / "kadenzo.sed";
    if (!fs::exists(sed)) {
        std::error_code ec;
        fs::copy_file(dir / "synth.drv", sed, ec);
        if (ec) {
            std::fprintf(stderr, "mkdrivers: can't write %s\n", sed.c_str());
            return false;
        }
        std::printf("mkdrivers: installed synth.drv as %s\n", sed.c_str());
    }
    return ok;
}

bool is_file(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Points kadenzo.ibk at the best SoundFont present, unless the user has
// pointed it at a SoundFont of their own that still exists.
bool write_bank(const fs::path& dir, const std::vector<fs::path>& candidates) {
    fs::path ibk = dir / "kadenzo.ibk";
    std::string current;
    if (std::ifstream in(ibk); in) std::getline(in, current);
    bool own_choice = !current.empty() && is_file(current);
    for (const fs::path& c : candidates) own_choice = own_choice && current != c.string();
    if (own_choice) return true;
    for (const fs::path& c : candidates) {
        if (!is_file(c)) continue;
        if (current == c.string()) return true;
        std::ofstream out(ibk, std::ios::trunc);
        out << c.string() << '\n';
        if (!out.flush()) {
            std::fprintf(stderr, "mkdrivers: can't write %s\n", ibk.c_str());
            return false;
        }
        std::printf("mkdrivers: %s names %s\n", ibk.c_str(), c.c_str());
        return true;
    }
    std::fprintf(stderr, "mkdrivers: warning: no General MIDI SoundFont installed "
                         "(install timgm6mb-soundfont); the synthesizer will not open\n");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: mkdrivers RUN_DIR [SOUNDFONT...]\n");
        return 2;
    }
    fs::path dir = argv[1];
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::vector<fs::path> candidates(argv + 2, argv + argc);
    if (candidates.empty()) candidates.assign(std::begin(DEFAULT_SOUNDFONTS), std::end(DEFAULT_SOUNDFONTS));
    bool ok = write_drivers(dir);
    ok = write_bank(dir, candidates) && ok;
    return ok ? 0 : 1;
}
