// A document or score file in readable form, for users and for tests.
#pragma once

#include <ostream>

#include "formats/document_data.h"

namespace kadenzo {

// The header fields, each pattern that has notes with its lines and notes,
// the names of the others, the score and the tail settings.
void dump_document(const DocumentFile& doc, std::ostream& out);

void dump_score(const ScoreFile& score, std::ostream& out);

}  // namespace kadenzo
