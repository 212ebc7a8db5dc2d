// The display settings kept in the document and the name of a pattern:
// "Select Display Colors" (pattern and score pages), "Select Pattern Display
// Attributes" (the score page's pattern types) and "Edit Pattern Name" (the
// score page's name column). Each edits a copy and stores it only on "OK";
// Enter is "OK" and Esc "Cancel".
#pragma once

#include "shell/program_toolkit.h"

namespace kadenzo::pattern {

// Foreground, background and unused-area colours. After "OK" the toolkit
// draws in the new colours and the page is redrawn whole: -1; "Cancel": 0.
int display_colors_dialog(ui::ProgramToolkit& tk);
// Colour and fill pattern of the four pattern types of the score page:
// 0x8000 (the score grid) after "OK", 0 after "Cancel".
int pattern_attributes_dialog(ui::ProgramToolkit& tk);
// The name of pattern p; a non-empty name typed and taken with Enter or "OK"
// replaces it. Always 0: the caller redraws the name where it shows it.
int pattern_name_dialog(ui::ProgramToolkit& tk, int p);

}  // namespace kadenzo::pattern
