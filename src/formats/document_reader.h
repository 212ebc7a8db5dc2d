// Reading a document file into plain data. Every field is read in file order
// and checked against the ranges of the document model; the first problem
// (the file ends early, a value out of range) ends the reading with its offset.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "formats/byte_io.h"
#include "formats/document_data.h"

namespace kadenzo {

// Reads a whole document (either version). Colours are read when the stored
// display type equals display_type, or always when display_type is empty
// (the dump tool). Entries of the score equal to the pattern count become -1.
ReadResult read_document(std::span<const uint8_t> bytes, std::optional<int16_t> display_type,
                         DocumentFile& out);

// Reads the pattern block that starts at the reader's position.
void read_pattern_block(ByteReader& r, const BlockLayout& layout, FilePattern& out);

// Reads everything behind the last pattern block.
void read_document_tail(ByteReader& r, const BlockLayout& layout,
                        std::optional<int16_t> display_type, DocumentTail& out);

// Reads a score file (either version).
ReadResult read_score(std::span<const uint8_t> bytes, ScoreFile& out);

}  // namespace kadenzo
