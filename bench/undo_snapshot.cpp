// Undo on a full document: 50 patterns holding the note store's 6400 notes.
// Prints the median time to take a snapshot (what every handled key or
// click costs), to restore one, and of a whole undo and redo, with the
// snapshot's size. Usage: bench_undo_snapshot
#include <cstdio>
#include <functional>

#include "model/context.h"
#include "model/note_store.h"
#include "formats/undo_history.h"
#include "full_document.h"
#include "median_time.h"

namespace {

constexpr int kRuns = 51;

double median_ms(const std::function<void()>& work) { return kadenzo::bench::median_time<std::milli>(kRuns, work); }

}  // namespace

int main() {
    using namespace kadenzo;
    Context ctx;
    bench::fill_document(ctx);
    std::printf("notes in the document: %d of %d\n", kNotePoolSize - ctx.store.free_count, kNotePoolSize);
    DocumentSnapshot a;
    const double take = median_ms([&] { a = take_snapshot(ctx); });
    std::printf("snapshot: %zu bytes, taken in %.3f ms\n", a.bytes.size(), take);
    delete_note(ctx, 17, 5);
    const DocumentSnapshot b = take_snapshot(ctx);
    bool flip = false;
    const double restore = median_ms([&] {
        restore_snapshot(ctx, flip ? b : a);
        flip = !flip;
    });
    std::printf("restore: %.3f ms\n", restore);
    UndoHistory history;
    history.observe(ctx);
    delete_note(ctx, 3, 0);
    ctx.settings.work_changed = 1;
    history.observe(ctx);
    bool undo = true;
    const double step = median_ms([&] {
        if (undo) history.undo(ctx);
        else history.redo(ctx);
        undo = !undo;
    });
    std::printf("undo or redo (look, restore, snapshot): %.3f ms\n", step);
    std::printf("history bound: %zu steps of this size hold %.1f MiB\n", kUndoMaxSteps,
                static_cast<double>(kUndoMaxSteps * a.bytes.size()) / (1 << 20));
    return 0;
}
