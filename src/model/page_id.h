// The six pages by name. ctx.settings.current_page holds the value of the
// page that runs; a PageId compares with it directly.
#pragma once

#include <cstdint>

namespace kadenzo {

enum class PageId : int16_t { pattern = 0, score = 1, librarian = 2, notepad = 3, midi_load = 4, interface = 5 };

inline constexpr int kPageCount = 6;

// The value stored in current_page, and the index of the toolkit's redraw table.
constexpr int16_t page_value(PageId page) { return static_cast<int16_t>(page); }
constexpr bool valid_page(int value) { return value >= 0 && value < kPageCount; }
// The page of a value (a Page menu entry, an Alt-F key) the caller has checked.
constexpr PageId page_at(int value) { return static_cast<PageId>(value); }

constexpr bool operator==(int value, PageId page) { return value == static_cast<int>(page); }

}  // namespace kadenzo
