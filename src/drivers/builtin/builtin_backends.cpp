// The one place that knows which back ends were built: KADENZO_WITH_JACK,
// KADENZO_WITH_ALSA and KADENZO_WITH_FLUIDSYNTH are 1 or 0 as configured.
#include "drivers/builtin/builtin_backends.h"

#include <memory>

#include "drivers/monitor/monitor_backend.h"
#include "drivers/serial/serial_backend.h"
#if KADENZO_WITH_FLUIDSYNTH
#include "drivers/synth/synth_backend.h"
#include "drivers/wavfile/wavfile_backend.h"
#endif
#if KADENZO_WITH_JACK
#include "drivers/jack/jack_backend.h"
#endif
#if KADENZO_WITH_ALSA
#include "drivers/alsa/alsa_backend.h"
#endif

namespace kadenzo::drivers {

namespace {

// Gives a Maker for any back end whose constructor takes BackendOptions; each call builds a fresh
// instance, so every driver gets its own back end.
template <class Backend>
std::unique_ptr<DriverBackend> made(const BackendOptions& options) {
    return std::make_unique<Backend>(options);
}

}  // namespace

BackendRegistry builtin_backends() {
    BackendRegistry registry;
#if KADENZO_WITH_FLUIDSYNTH
    registry.add("synth", made<SynthBackend>);
    registry.add("wavfile", made<WavfileBackend>);
#else
    // An absent entry keeps its name, so a driver file naming "synth" still loads, and its
    // DRV_OPEN fails with this reason instead of "unknown driver back end".
    registry.add_absent("synth", kNoSynthesizerBackEnd);
    registry.add_absent("wavfile", kNoSynthesizerBackEnd);
#endif
    registry.add("monitor", made<MonitorBackend>);
#if KADENZO_WITH_JACK
    registry.add("jack", made<JackBackend>);
#else
    registry.add_absent("jack", kNoJackBackEnd);
#endif
#if KADENZO_WITH_ALSA
    // Runs before any back end is made, so ALSA's own error lines never reach standard error and
    // only last_error reports why an open failed.
    drop_alsa_library_errors();
    registry.add("alsa", made<AlsaBackend>);
#else
    registry.add_absent("alsa", kNoAlsaBackEnd);
#endif
    registry.add("serial", made<SerialBackend>);
    return registry;
}

}  // namespace kadenzo::drivers
