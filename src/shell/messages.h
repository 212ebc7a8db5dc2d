// The two services every page uses to talk to the user outside its own
// dialogs: the numbered "Sorry..." message boxes with their "Drats!" button,
// and the "Your Work Has Changed!" question asked before work is thrown away.
#pragma once

#include <functional>
#include <span>
#include <vector>
#include <string>
#include <string_view>

#include "shell/program_toolkit.h"

namespace kadenzo::ui {

inline constexpr int kMessageCount = 10;
// "Sorry...You haven't selected" / "any Patterns to copy to!"
inline constexpr int kNoPatternsSelected = 8;

// The two lines of message n (1..10); message 2 names the current document.
// Empty lines for a number outside 1..10.
struct MessageText {
    std::string first;
    std::string second;
};
MessageText message_text(const Context& ctx, int n);

// Shows message n in its box until any key or a left click; playback keeps
// running meanwhile. Returns 1 when the screen under the box could not be
// saved (the box is then erased and the caller must redraw its page), else 0.
// A number outside 1..10 shows nothing.
int show_message(ProgramToolkit& tk, int n);

// The same box with lines of the caller's own (up to three; the third sits
// just above "Drats!"), for what no numbered message says.
int show_lines(ProgramToolkit& tk, std::span<const std::string> lines);
// Text broken at spaces into lines at most `width` logical pixels wide, at
// most max_lines of them; a text that needs more ends in "...".
std::vector<std::string> wrap_text(ProgramToolkit& tk, std::string_view text, int width, int max_lines);

// A box of the message box's width and as tall as its text needs, for what
// a message of its own must say whole (a path, a device's reason): each
// paragraph wrapped at spaces, an empty line before the next, over as many
// lines as it takes (a word wider than a line is broken; past 20 lines the
// text ends in "..."), and a row of buttons under it. A click on a button
// picks it; any key, a left click elsewhere, a closed window or an ended
// script pick the first, as "Drats!" closes a message box. Playback keeps
// running.
struct NoticeAnswer {
    int button = 0;            // the index of the button picked
    bool screen_lost = false;  // the screen under the box could not be saved: redraw the page
};
NoticeAnswer show_notice(ProgramToolkit& tk, std::span<const std::string> paragraphs,
                         std::span<const std::string> buttons);

// Asks before the work is lost. label is the third button's text ("Quit",
// "Load" or "Load MIDI"). 1 = go on, 0 = do not. Unchanged work goes on at
// once. "Save Work" (or S) closes the box and returns what save_work
// returns: the document save dialog, 1 saved, 0 cancelled.
int ask_save_work(ProgramToolkit& tk, std::string_view label, const std::function<int()>& save_work);

}  // namespace kadenzo::ui
