// Building the context: the start-up defaults in the order start-up stores
// them, with the variable-size buffers obtained once for the whole run and a
// progress step at each point where the title screen advances its blocks.
#include "model/context.h"

#include <new>
#include <utility>

#include "model/division_ticks.h"
#include "model/fatal.h"
#include "model/pattern_defaults.h"

namespace kadenzo {

namespace {

// Sizes a buffer once; running out of memory at start-up ends the program
// with the item's message and saves nothing (there is no document yet).
template <class T>
void obtain(Context& ctx, std::vector<T>& buffer, size_t n, const T& value, const char* message) {
    try {
        buffer.assign(n, value);
    } catch (const std::bad_alloc&) {
        fatal(ctx, message, false);
    }
}

void step_progress(Context& ctx) {
    if (ctx.hooks.step_progress) ctx.hooks.step_progress(ctx);
}

void build_note_store(Context& ctx) {
    NoteStore& store = ctx.store;
    obtain(ctx, store.pool, kNotePoolSize, Note{}, "Out of memory: [initdata.c: free_list[0]]");
    for (int i = 0; i < kNotePoolSize; ++i) {
        if (i % 1000 == 0) step_progress(ctx);
        store.pool[i].next = static_cast<NoteRef>(i + 1 < kNotePoolSize ? i + 1 : kNoNote);
    }
    store.free_list = 0;
    store.free_count = kNotePoolSize;
}

}  // namespace

Context::Context(Hooks h, int16_t display_type) : hooks(std::move(h)) {
    settings.display_type = display_type;

    obtain(*this, drv.dos_fname, kDriverSlots, {}, "Out of memory: [initdata.c: drv.dos_fname]");
    obtain(*this, drv.orig_fname, kDriverSlots, {}, "Out of memory: [initdata.c: drv.orig_fname]");
    obtain(*this, drv.header, kDriverSlots, {}, "Out of memory: [initdata.c: drv.header[i]]");
    step_progress(*this);

    obtain(*this, vname, kPatternCount, {}, "Out of memory: [initdata.c: vname]");
    for (int p = 0; p < kPatternCount; ++p) {
        init_pattern(patterns[p], p);
        recompute_division_ticks(settings, patterns[p]);
        if (p % 2 == 1) step_progress(*this);
    }
    settings.current_pattern = 0;
    step_progress(*this);

    obtain(*this, score.pat, kMeasureSlots, int16_t{-1}, "Out of memory: [initdata.c: score.pat]");
    obtain(*this, score.tmp_pat, kMeasureSlots, int16_t{-1},
           "Out of memory: [initdata.c: score.tmp_pat]");
    step_progress(*this);

    obtain(*this, rt.al, kReadBufferSize, uint8_t{0}, "Out of memory: [initdata.c: mctrl.al]");
    obtain(*this, rt.raw_data, kRawRingSize, uint8_t{0},
           "Out of memory: [initdata.c: mctrl.raw_data]");
    obtain(*this, rt.raw_stamp, kRawRingSize, int16_t{0},
           "Out of memory: [initdata.c: mctrl.raw_data]");
    obtain(*this, mctrl.xevent_que, kEventQueueSize, {}, "Out of memory: [initdata.c: xevent que]");
    obtain(*this, mctrl.xevent_division, kEventQueueSize, int16_t{0},
           "Out of memory: [initdata.c: xevent que]");
    step_progress(*this);

    // The play state and the playback options start with their member defaults.
    step_progress(*this);
    step_progress(*this);

    build_note_store(*this);

    // Metronome, drum kit and import settings start with their member defaults.
    step_progress(*this);

    set_default_colors(settings);
}

ClockSource clock_source_seen(ClockSource document_source, ClockSync synced) {
    if (synced == ClockSync::link) return ClockSource::link;
    if (synced == ClockSync::jack) return ClockSource::jack_transport;
    return document_source;
}

void publish_input_settings(const Context& ctx, RealtimeShared& rt, ClockSync synced) {
    rt.clock_source.store(clock_source_seen(ctx.settings.clock(), synced), std::memory_order_relaxed);
    rt.receive_start_stop.store(ctx.mctrl.receive_start_stop, std::memory_order_relaxed);
}

}  // namespace kadenzo
