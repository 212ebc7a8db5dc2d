// Writing documents (always version 2) and score files from plain data, field
// by field in file order, little-endian.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/document_data.h"

namespace kadenzo {

// The version-2 bytes of a document with 50 patterns.
std::vector<uint8_t> write_document(const DocumentFile& doc);

// The version-2 bytes of a score file.
std::vector<uint8_t> write_score(const ScoreFile& score);

}  // namespace kadenzo
