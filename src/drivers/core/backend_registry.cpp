// Back ends by name, and the stand-in for a name this build does not serve.
#include <time.h>

#include <mutex>
#include <utility>

#include "drivers/alsa_backend.h"
#include "drivers/driver_backend.h"
#include "drivers/jack_backend.h"
#include "drivers/monitor_backend.h"
#include "drivers/recording_backend.h"
#include "drivers/serial_backend.h"
#include "drivers/synth_backend.h"
#include "drivers/wavfile_backend.h"

namespace kadenzo::drivers {

namespace {

class RefusingBackend final : public DriverBackend {
public:
    explicit RefusingBackend(std::string reason) : reason_(std::move(reason)) {}
    int open(const void*) override { return 0; }
    int close() override { return 1; }
    int send_byte(uint8_t, uint16_t, int64_t) override { return 0; }
    int send_2(uint8_t, uint8_t, uint16_t, int64_t) override { return 0; }
    int send_3(uint8_t, uint8_t, uint8_t, uint8_t, int64_t) override { return 0; }
    int read(uint8_t*, int, uint8_t) override { return 0; }
    int input_on(InputCallback, uint8_t, uint8_t) override { return 0; }
    int load_bank(const std::filesystem::path&) override { return 0; }
    int set_hardware(int, int) override { return 0; }
    int set_special(int, const uint8_t*) override { return 0; }
    int set_thru(int, uint16_t) override { return 0; }
    int input_off(uint8_t, uint8_t) override { return 0; }
    std::string last_error() const override { return reason_; }

private:
    std::string reason_;
};

// The ALSA library writes its own error lines (a machine without a sound card
// gives several, also through SDL's audio) to standard error. Every back end
// reports why it failed in one line through last_error, so they are dropped.
void drop_alsa_error(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::unique_ptr<DriverBackend> make_refusing_backend(std::string reason) {
    return std::make_unique<RefusingBackend>(std::move(reason));
}

int64_t steady_now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

std::unique_ptr<DriverBackend> make_backend(std::string_view name, const BackendOptions& options) {
    static std::once_flag alsa_quiet;
    std::call_once(alsa_quiet, [] { snd_lib_error_set_handler(drop_alsa_error); });
    if (name == "synth") return std::make_unique<SynthBackend>(options);
    if (name == "wavfile") return std::make_unique<WavfileBackend>(options);
    if (name == "monitor") return std::make_unique<MonitorBackend>(options);
    if (name == "recording") return std::make_unique<RecordingBackend>(options);
    if (name == "jack") return std::make_unique<JackBackend>(options);
    if (name == "alsa") return std::make_unique<AlsaBackend>(options);
    if (name == "serial") return std::make_unique<SerialBackend>(options);
    // A driver file naming a back end that does not exist loads, but never opens.
    return make_refusing_backend("unknown driver back end \"" + std::string(name) + "\"");
}

}  // namespace kadenzo::drivers
