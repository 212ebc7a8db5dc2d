// Between the plain file data and the document in the context: capturing the
// document for saving, and applying checked file data to it.
#pragma once

#include "model/context.h"
#include "formats/document_data.h"

namespace kadenzo {

// The whole document as version-2 file data, with the running display type
// and colours.
DocumentFile capture_document(const Context& ctx);

// Loads checked file data into the document: every pattern's notes released,
// the file's patterns and settings stored (a version-1 file leaves the fields
// of patterns 26..50 as they were), first_row and first_measure 0, the
// colours or the display's defaults, and the current pattern last. Leaves
// work_changed and the division lengths as they were for the caller.
void apply_document(Context& ctx, const DocumentFile& doc);

// One pattern as file data, with its notes in list order.
FilePattern capture_pattern(const Context& ctx, const Pattern& pattern);

// The fields of one pattern block, without its notes.
void apply_pattern_fields(Pattern& pattern, const FilePattern& block);

// Replaces pattern p's notes by the block's; false when the store cannot
// supply them (the pattern is then left without notes).
bool apply_pattern_notes(Context& ctx, int p, const FilePattern& block);

ScoreFile capture_score(const Context& ctx);

// Stores a checked score file; first_measure and first_row become 0.
void apply_score(Context& ctx, const ScoreFile& score);

}  // namespace kadenzo
