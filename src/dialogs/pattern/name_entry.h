// A name typed over its field, for the pattern page and the dialogs that
// edit pattern and line names.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "gfx/rect.h"
#include "toolkit/entry.h"
#include "shell/program_toolkit.h"

namespace kadenzo::pattern {

// The name is edited in the field (at most N - 1 characters); an empty entry
// keeps the old name.
template <std::size_t N>
void edit_name_field(ui::ProgramToolkit& tk, const gfx::Rect& field, std::array<char, N>& name) {
    char text[N] = {};
    ui::textbox(tk, field, static_cast<int>(N) - 1, std::string_view(name.data(), ::strnlen(name.data(), N)), text);
    if (text[0] == '\0') return;
    name.fill(0);
    std::memcpy(name.data(), text, ::strnlen(text, N - 1));
}

}  // namespace kadenzo::pattern
