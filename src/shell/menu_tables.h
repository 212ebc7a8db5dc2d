// The menu tables of the four main pages (pattern, score, librarian, notepad):
// titles, entry labels with the key hints at their right, and the status each
// entry is built with. mbar_build turns the current page's table into the bar.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "shell/program_toolkit.h"

namespace kadenzo::ui {

struct MenuEntrySpec {
    std::string_view label;  // empty for a separator
    uint8_t status;
};

struct MenuSpec {
    std::string_view title;
    std::span<const MenuEntrySpec> entries;
};

// The menus of page 0..3, or an empty span for a page without a bar. In each
// the Page menu lists every page as enabled; building disables the current one.
std::span<const MenuSpec> page_menu_table(int page);

// Frees the current bar and builds the bar of the current page
// (ctx.settings.current_page) with its initial check marks; pages other than
// 0..3 get none.
void mbar_build(ProgramToolkit& tk);

}  // namespace kadenzo::ui
