// Undo and redo through the document's own writer and reader: a snapshot is
// what a save would write, a restore is what a load does, with the care a
// running playback needs.
#include "formats/undo_history.h"

#include <memory>

#include "model/division_ticks.h"
#include "formats/document_convert.h"
#include "formats/document_reader.h"
#include "formats/document_writer.h"

namespace kadenzo {

namespace {

int notes_in(const DocumentFile& doc) {
    int n = 0;
    for (const FilePattern& p : doc.patterns) n += static_cast<int>(p.notes.size());
    return n;
}

int notes_the_store_can_give(const Context& ctx) {
    int n = ctx.store.free_count;
    for (const Pattern& p : ctx.patterns) n += p.note_count;
    return n;
}

void report_store_full(Context& ctx) {
    const bool must_redraw = ctx.hooks.show_message && ctx.hooks.show_message(ctx, 1);
    if (must_redraw && ctx.hooks.redraw_page) ctx.hooks.redraw_page(ctx);
}

// The playing pattern's list was replaced: the notes before the division the
// next tick plays count as played, so none is played twice or left out.
void place_play_cursor(Context& ctx) {
    PlayState& play = ctx.play;
    if (ctx.rt.playing == 0 || play.play_pattern < 0 || play.play_pattern >= kPatternCount) return;
    const Pattern& pattern = ctx.patterns[play.play_pattern];
    NoteRef ref = pattern.notes;
    int done = 0;
    while (done < pattern.note_count && ctx.store.pool[ref].start < play.division) {
        ref = ctx.store.pool[ref].next;
        ++done;
    }
    play.note_cursor = done < pattern.note_count ? ref : kNoNote;
    play.notes_done = static_cast<int16_t>(done);
}

bool play_length_changes(const Context& ctx, const DocumentFile& doc) {
    const PlayState& play = ctx.play;
    if (ctx.rt.playing == 0 || play.play_pattern < 0 || play.play_pattern >= kPatternCount) return false;
    const FilePattern& b = doc.patterns[play.play_pattern];
    return b.beats_per_measure * b.divisions_per_beat != ctx.patterns[play.play_pattern].measure_divisions();
}

// Settings that do not mark the work changed (the loop, auto fill and
// follow toggles, the play range and the range the last playback used, the
// measure-number interval) are no part of an undo step: a snapshot holds
// them at fixed values and a restore keeps the ones the user has now. So
// changing one is never a step, and an undo never takes one back together
// with an edit.
struct FreeSettings {
    int16_t play_range_mode, follow_play, loop_play, auto_fill_enabled, range_start, range_end, number_interval;
};

FreeSettings free_settings_of(const DocumentFile& doc) {
    const DocumentHeader& h = doc.header;
    return {h.play_range_mode, h.follow_play, h.loop_play, h.auto_fill_enabled, h.range_start, h.range_end,
            doc.tail.number_interval};
}

void put_free_settings(DocumentFile& doc, const FreeSettings& f) {
    DocumentHeader& h = doc.header;
    h.play_range_mode = f.play_range_mode;
    h.follow_play = f.follow_play;
    h.loop_play = f.loop_play;
    h.auto_fill_enabled = f.auto_fill_enabled;
    h.range_start = f.range_start;
    h.range_end = f.range_end;
    doc.tail.number_interval = f.number_interval;
}

}  // namespace

DocumentSnapshot take_snapshot(const Context& ctx) {
    // The plain copy of a full document is large; it lives on the heap.
    auto doc = std::make_unique<DocumentFile>(capture_document(ctx));
    DocumentSnapshot s;
    s.current_pattern = doc->header.current_pattern;
    s.first_row = doc->tail.first_row;
    s.first_measure = doc->tail.first_measure;
    doc->header.current_pattern = 0;
    doc->tail.first_row = 0;
    doc->tail.first_measure = 0;
    put_free_settings(*doc, free_settings_of(*std::make_unique<DocumentFile>()));
    s.bytes = write_document(*doc);
    return s;
}

UndoResult restore_snapshot(Context& ctx, const DocumentSnapshot& snapshot) {
    auto doc = std::make_unique<DocumentFile>();
    // The bytes come from the writer; a refusal here would be a program flaw.
    if (!read_document(snapshot.bytes, ctx.settings.display_type, *doc).ok) return UndoResult::refused;
    if (notes_in(*doc) > notes_the_store_can_give(ctx)) {
        report_store_full(ctx);
        return UndoResult::refused;
    }
    if (play_length_changes(ctx, *doc) && ctx.hooks.stop_playback) ctx.hooks.stop_playback(ctx);
    doc->header.current_pattern = snapshot.current_pattern;
    put_free_settings(*doc, free_settings_of(*std::make_unique<DocumentFile>(capture_document(ctx))));
    apply_document(ctx, *doc);
    ctx.score.first_row = snapshot.first_row;
    ctx.score.first_measure = snapshot.first_measure;
    recompute_all_division_ticks(ctx);
    place_play_cursor(ctx);
    return UndoResult::done;
}

void UndoHistory::observe(const Context& ctx, bool typing, int64_t now_ms) {
    DocumentSnapshot now = take_snapshot(ctx);
    const bool at_rest = ctx.settings.work_changed == 0;
    if (!seen_) {
        seen_ = true;
        if (at_rest) saved_ = now.bytes;
    } else if (now.bytes != current_.bytes) {
        if (at_rest) {  // loaded or started anew
            clear();
            saved_ = now.bytes;
        } else {
            const bool joins = typing && typing_open_ && now_ms - last_typing_ms_ < kTypingPauseMs;
            if (!joins) push(undo_, std::move(current_));
            drop_redo();
            trim();
        }
    } else if (at_rest) {
        saved_ = now.bytes;  // saved
    }
    typing_open_ = typing;
    if (typing) last_typing_ms_ = now_ms;
    current_ = std::move(now);
}

UndoResult UndoHistory::undo(Context& ctx) { return step(ctx, undo_, redo_); }

UndoResult UndoHistory::redo(Context& ctx) { return step(ctx, redo_, undo_); }

UndoResult UndoHistory::step(Context& ctx, std::deque<DocumentSnapshot>& from,
                             std::deque<DocumentSnapshot>& to) {
    observe(ctx);  // a change made outside the pages' actions is a step of its own
    if (from.empty()) return UndoResult::nothing;
    const UndoResult r = restore_snapshot(ctx, from.back());
    if (r != UndoResult::done) return r;
    held_bytes_ -= from.back().bytes.size();
    from.pop_back();
    push(to, std::move(current_));
    // As restored: derived fields (division lengths) are the live ones.
    current_ = take_snapshot(ctx);
    ctx.settings.work_changed = current_.bytes == saved_ ? 0 : 1;
    typing_open_ = false;
    trim();
    return UndoResult::done;
}

void UndoHistory::push(std::deque<DocumentSnapshot>& stack, DocumentSnapshot snapshot) {
    held_bytes_ += snapshot.bytes.size();
    stack.push_back(std::move(snapshot));
}

void UndoHistory::drop_redo() {
    for (const DocumentSnapshot& s : redo_) held_bytes_ -= s.bytes.size();
    redo_.clear();
}

void UndoHistory::clear() {
    undo_.clear();
    redo_.clear();
    held_bytes_ = 0;
    typing_open_ = false;
}

// The oldest steps go first; the farthest redo steps only when the undo side
// alone cannot make room.
void UndoHistory::trim() {
    auto over = [this] { return undo_.size() + redo_.size() > max_steps_ || held_bytes_ > max_bytes_; };
    while (over() && !undo_.empty()) {
        held_bytes_ -= undo_.front().bytes.size();
        undo_.pop_front();
    }
    while (over() && !redo_.empty()) {
        held_bytes_ -= redo_.front().bytes.size();
        redo_.pop_front();
    }
}

}  // namespace kadenzo
