// The program's tempo sources: the clock follows the one kept in kadenzo.ini,
// or the one --sync names for this run; a choice made in the Clock/Timebase
// dialog is kept in kadenzo.ini.
#include <cstdio>

#include "app/program.h"
#include "base/outside_text.h"
#include "drivers/builtin/builtin_backends.h"
#include "engine/clock_sync.h"
#include "link/link_source.h"
#if KADENZO_WITH_JACK
#include "drivers/jack/jack_transport.h"
#endif

namespace kadenzo {

namespace {

std::unique_ptr<drivers::TempoSource> open_source(ClockSync choice, double bpm, bool timebase_master,
                                                  std::function<void()> on_change, std::string& reason) {
    if (choice == ClockSync::link) return drivers::open_link_source(bpm, std::move(on_change), reason);
    if (choice == ClockSync::jack) {
#if KADENZO_WITH_JACK
        return drivers::open_jack_transport(bpm, timebase_master, std::move(on_change), reason);
#else
        (void)timebase_master;
        reason = drivers::kNoJackBackEnd;
#endif
    }
    return nullptr;
}

const char* source_name(ClockSync choice) { return choice == ClockSync::jack ? "JACK transport" : "Ableton Link"; }

}  // namespace

// A source that cannot be had is reported in one line; the document's own
// clock then runs.
void Program::start_clock_sync() {
    ClockSyncState& sync = playback->sync;
    sync.timebase_master = startup.timebase_master;
    sync.open = [&sync](ClockSync choice, double bpm, std::function<void()> on_change, std::string& reason) {
        return open_source(choice, bpm, sync.timebase_master, std::move(on_change), reason);
    };
    sync.keep = [this](ClockSync choice, bool timebase_master) {
        startup.clock_sync = choice;
        startup.timebase_master = timebase_master;
        keep_settings();
    };
    const std::string& option = startup.platform_options.sync;
    const ClockSync wanted = option.empty() ? startup.clock_sync : clock_sync_named(option).value_or(ClockSync::none);
    if (wanted == ClockSync::none) return;
    const std::string reason = choose_clock_sync(*playback, wanted);
    if (reason.empty()) {
        ctx->settings.set_clock(ClockSource::internal);  // the source drives the internal clock
        return;
    }
    std::fprintf(stderr, "kadenzo: can't follow %s: %s\n", source_name(wanted), printable(reason).c_str());
    std::fflush(stderr);
}

}  // namespace kadenzo
