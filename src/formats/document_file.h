// The document, score and notepad files of the file menus, under the names in
// the context's name buffers. Results follow the program's convention: 0 =
// done, 1 = not done (the file could not be opened, read or written; a file
// that is damaged is refused and the document left exactly as it was).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "model/context.h"
#include "formats/byte_io.h"

namespace kadenzo {

// The name in a name buffer, up to its NUL.
std::string buffer_name(const FileName& buffer);

// Loads the document named by file_name. Does not recompute division_ticks
// or touch work_changed. The colours to draw with are in the settings
// afterwards; whoever holds the graphics kit applies them.
int k_load_file(Context& ctx);
// Writes the document as version 2 under file_name.
int k_save_file(Context& ctx);
// The score file under score_file_name.
int k_load_score(Context& ctx);
int k_save_score(Context& ctx);
// The notepad text under the given name, one line break after every line.
int k_save_notepad(Context& ctx, const char* name);

// The same loads with the reason for a refusal.
ReadResult load_document(Context& ctx, const std::string& path);
ReadResult load_score(Context& ctx, const std::string& path);
// From bytes in memory (the fuzzer feeds these).
ReadResult load_document_bytes(Context& ctx, std::span<const uint8_t> bytes);
ReadResult load_score_bytes(Context& ctx, std::span<const uint8_t> bytes);

// Random access to the patterns of the document named by view_file_name.
// Mode 4 copies the names of the file's patterns into vname; mode 5 replaces
// document pattern `to` by the file's pattern `from`. 0 = done (also when
// `from` is beyond the file's patterns: nothing is copied), 1 = the file
// could not be opened or read, 2 = the note store could not supply the notes
// (pattern `to` is then cleared with its fields filled in).
int k_file_patterns(Context& ctx, int mode, int from, int to);

}  // namespace kadenzo
