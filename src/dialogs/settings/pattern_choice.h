// What the settings dialogs share: the output ports of the interface, and
// for the per-pattern dialogs (scalings, swing, program sets) the copies of
// all 50 patterns' values, taken when a dialog opens, and the column of 50
// pattern buttons with the edited pattern's name in a text cell above it.
#pragma once

#include <array>
#include <new>
#include <vector>

#include "model/context.h"
#include "model/fatal.h"
#include "shell/program_toolkit.h"

namespace kadenzo {

using PatternName = std::array<char, 24>;

// The number of the lowest port in a mask, counted from 1 (1 for none).
int lowest_port(uint16_t mask);
// The output ports of the open interface that a note can reach: the
// choices the dialogs offer for the metronome and program sets, at most
// ui::kNotePortCount (1 when no interface is open).
int output_port_count(const Context& ctx);

// One value per pattern, taken from the document; a failed allocation ends
// the program with `message` (and the emergency save).
template <typename T, typename Take>
std::vector<T> copy_per_pattern(Context& ctx, const char* message, Take take) {
    std::vector<T> copy;
    try {
        copy.reserve(kPatternCount);
    } catch (const std::bad_alloc&) {
        fatal(ctx, message, true);
    }
    for (const Pattern& pattern : ctx.patterns) copy.push_back(take(pattern));
    return copy;
}

// The pattern buttons 1..50 (five columns of ten) and the name cell, as
// buttons first .. first + 50 of the open dialog; the name cell's top left
// corner is at (x, top).
class PatternChoice {
public:
    static constexpr int kButtons = kPatternCount + 1;

    PatternChoice(ui::ProgramToolkit& tk, std::vector<PatternName>& names, int first, int pattern)
        : tk_(tk), names_(names), first_(first), pattern_(pattern) {}

    int pattern() const { return pattern_; }
    // Sets the buttons' rectangles and labels (after dbox_open).
    void place(int x, int top);
    // The edited pattern's button highlighted and its name shown (after dbox_draw).
    void draw();
    // Acts on a left click on button `hit`: false when it is none of the
    // choice's; true otherwise, with `changed` set when another pattern
    // became the edited one.
    bool click(int hit, bool& changed);

private:
    const gfx::Rect& name_cell() const { return tk_.dbox.br[first_ + kPatternCount]; }
    void draw_name();

    ui::ProgramToolkit& tk_;
    std::vector<PatternName>& names_;
    int first_;
    int pattern_;
};

}  // namespace kadenzo
