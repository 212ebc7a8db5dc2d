// Undo and redo: the document as it stood before each user action, kept as
// its file bytes (the writer's compact form), bounded in steps and bytes.
// The page the user is on, the score's scroll position and the current
// pattern are kept beside the bytes, so that looking around is no edit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "model/context.h"

namespace kadenzo {

inline constexpr size_t kUndoMaxSteps = 200;
inline constexpr size_t kUndoMaxBytes = size_t{32} << 20;
// Typing that pauses this long starts a new step.
inline constexpr int64_t kTypingPauseMs = 1000;

struct DocumentSnapshot {
    std::vector<uint8_t> bytes;  // written with the view fields at 0
    int16_t current_pattern = 0;
    int16_t first_row = 0;
    int16_t first_measure = 0;
};

// The document's bytes now.
DocumentSnapshot take_snapshot(const Context& ctx);

enum class UndoResult { done, nothing, refused };

// Puts a snapshot back into the document. A running playback goes on: the
// playing pattern's cursor is placed at the first note the next tick has not
// played yet; when the playing pattern's measure length would change, the
// playback is stopped first (its length is fixed while it plays). Refused,
// with the store's message and nothing changed, when the store cannot hold
// the snapshot's notes.
UndoResult restore_snapshot(Context& ctx, const DocumentSnapshot& snapshot);

class UndoHistory {
public:
    explicit UndoHistory(size_t max_steps = kUndoMaxSteps, size_t max_bytes = kUndoMaxBytes)
        : max_steps_(max_steps), max_bytes_(max_bytes) {}

    // After each key or mouse press a page handled, and when a page starts:
    // a change since the last look becomes one step. A change that leaves
    // work_changed clear is a load or a new document: the history starts
    // again. typing: the change joins the typing step before it unless a
    // pause (now_ms) or another action came between.
    void observe(const Context& ctx, bool typing = false, int64_t now_ms = 0);

    UndoResult undo(Context& ctx);
    UndoResult redo(Context& ctx);

    size_t undo_steps() const { return undo_.size(); }
    size_t redo_steps() const { return redo_.size(); }
    // Bytes held by the steps of both directions.
    size_t held_bytes() const { return held_bytes_; }

private:
    UndoResult step(Context& ctx, std::deque<DocumentSnapshot>& from, std::deque<DocumentSnapshot>& to);
    void push(std::deque<DocumentSnapshot>& stack, DocumentSnapshot snapshot);
    void drop_redo();
    void clear();
    void trim();

    size_t max_steps_;
    size_t max_bytes_;
    std::deque<DocumentSnapshot> undo_;
    std::deque<DocumentSnapshot> redo_;
    size_t held_bytes_ = 0;
    DocumentSnapshot current_;  // the document at the last look
    bool seen_ = false;
    std::vector<uint8_t> saved_;  // the bytes of the last load or save
    bool typing_open_ = false;
    int64_t last_typing_ms_ = 0;
};

}  // namespace kadenzo
