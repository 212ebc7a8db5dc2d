// The pattern buttons and name cell of the per-pattern settings dialogs.
#include "dialogs/settings/pattern_choice.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/entry.h"
#include "shell/menu_rules.h"

namespace kadenzo {

namespace {

// Implements the port helpers and PatternChoice. PatternChoice keeps the edited pattern's index,
// highlights that pattern's button by inverting it, and edits in place the names vector its dialog
// passed in. place must run before draw and click, because both read the rectangles it sets.
constexpr int kNameChars = 23;
constexpr int kColumns = 5;
constexpr int kButtonWidth = 24;
constexpr int kButtonHeight = 15;

// strnlen stops after 23 characters, so a name with no terminator before the last byte still gives
// a bounded view.
std::string_view text_of(const PatternName& name) { return {name.data(), strnlen(name.data(), kNameChars)}; }

}  // namespace

int lowest_port(uint16_t mask) {
    // Mask 0b0100, for example, gives port 3; an empty mask gives 1.
    for (int k = 0; k < 16; ++k)
        if (mask & (1u << k)) return k + 1;
    return 1;
}

int output_port_count(const Context& ctx) {
    const InterfaceDriver* drv = ui::configured_interface(ctx);
    return drv ? std::clamp<int>(drv->output_port_count, 1, ui::kNotePortCount) : 1;
}

void PatternChoice::place(int x, int top) {
    for (int i = 0; i < kPatternCount; ++i) {
        const int x1 = x + kButtonWidth * (i % kColumns);
        // Pattern 8 (i = 7) is in column 2, row 1: it starts at x + 48, and its bottom is 35 units
        // below the name cell's top.
        const int y2 = top - 20 - kButtonHeight * (i / kColumns);
        ui::dbox_button(tk_, first_ + i, x1, y2 - kButtonHeight, x1 + kButtonWidth, y2, std::to_string(i + 1));
    }
    ui::dbox_button(tk_, first_ + kPatternCount, x, top - 15, x + 199, top, "");
}

void PatternChoice::draw() {
    ui::invert_inside(tk_, tk_.dbox.br[first_ + pattern_]);
    draw_name();
}

void PatternChoice::draw_name() { ui::draw_field(tk_, name_cell(), text_of(names_[pattern_])); }

bool PatternChoice::click(int hit, bool& changed) {
    changed = false;
    if (hit < first_ || hit >= first_ + kButtons) return false;
    if (hit == first_ + kPatternCount) {
        // An emptied name is not taken.
        char text[kNameChars + 1] = {};
        ui::textbox(tk_, name_cell(), kNameChars, text_of(names_[pattern_]), text);
        if (text[0] != '\0') {
            names_[pattern_].fill('\0');
            // Zero filling first and copying at most 23 characters keeps the last byte a
            // terminator.
            std::memcpy(names_[pattern_].data(), text, strnlen(text, kNameChars));
        }
        draw_name();
        return true;
    }
    const int p = hit - first_;
    if (p == pattern_) return true;
    // Inverting the old button a second time restores it before draw inverts the new one.
    ui::invert_inside(tk_, tk_.dbox.br[first_ + pattern_]);
    pattern_ = p;
    draw();
    changed = true;
    return true;
}

}  // namespace kadenzo
