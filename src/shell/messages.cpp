// The message box and the "Your Work Has Changed!" question.
#include "shell/messages.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/input.h"
#include "toolkit/modal.h"

namespace kadenzo::ui {

namespace {

// Message n (1-based) is row n-1; a null second line is filled in by message_text with the
// document's file name.
constexpr std::array<std::array<const char*, 2>, kMessageCount> kMessages{{
    {"Sorry...this file is full.", "There aren't any more notes available."},
    {"Sorry...couldn't load file:", nullptr},  // the second line is the document's name
    {"The file you're viewing isn't in the current", "directory. Use FILES-View... to find it again."},
    {"Sorry...MIDI/Sound driver isn't installed.", "Please select & configure your interface."},
    {"Sorry...The score doesn't have any", "patterns in it...there's nothing to save!"},
    {"Sorry...You haven't selected any", "MIDI channels in the Channel Filter!"},
    {"Sorry...You haven't selected any", "tracks in the Track Filter!"},
    {"Sorry...You haven't selected", "any Patterns to copy to!"},
    {"Sorry...Can't read that drive.", "Is there a diskette in the drive?"},
    {"Sorry...Can't initialize the selected", "MIDI/sound interface driver."},
}};

// Coordinates grow upward: the first line (y 199..212) lies above the second and third, and the
// Drats button sits lowest in the box.
const gfx::Rect kMessageBox(169, 135, 551, 227);
const gfx::Rect kFirstLine(179, 199, 541, 212);
const gfx::Rect kSecondLine(179, 186, 541, 199);
const gfx::Rect kThirdLine(179, 172, 541, 185);
const gfx::Rect kDrats(320, 150, 400, 171);

// Any key, or a left click anywhere. A closed window or an ended script
// closes the box too (as Escape): nobody is left to read it.
void wait_dismissal(ProgramToolkit& tk) {
    // A right click is the one event that keeps the box waiting.
    modal_wait(tk, DialogInput{}, [](const DialogEvent& e) { return e.right ? ModalStep::stay : ModalStep::ok; });
}

// The notice box: the message box's sides and margins; it grows by a
// line's height for every line of its text.
constexpr int kNoticeLineHeight = 13;
// The cap counts the blank lines placed between paragraphs as well as the text lines.
constexpr int kNoticeMaxLines = 20;
constexpr int kNoticeMargin = 10;          // text from the box's sides
constexpr int kNoticeTop = 15;             // the box's top to the first line's
// With three lines the box is 53 + 3 × 13 = 92 high.
constexpr int kNoticeOuterHeight = 53;     // the box's height less its lines
constexpr int kNoticeButtonHeight = 21;
constexpr int kNoticeButtonGap = 12;
constexpr int kNoticeButtonWidth = 80;     // at least, as "Drats!"

// The lines run from top to bottom, blank spacer lines included; the rectangles in buttons follow
// the order of the labels passed in.
struct NoticeLayout {
    gfx::Rect box;
    std::vector<std::string> lines;
    std::vector<gfx::Rect> buttons;
};

NoticeLayout lay_out_notice(ProgramToolkit& tk, std::span<const std::string> paragraphs,
                            std::span<const std::string> buttons) {
    NoticeLayout l;
    // 551 - 169 - 2 × 10 gives 362 pixels of text width.
    const int width = kMessageBox.x2 - kMessageBox.x1 - 2 * kNoticeMargin;
    for (const std::string& paragraph : paragraphs) {
        const int space = l.lines.empty() ? 0 : 1;  // the empty line before a paragraph
        // room leaves space for the blank line: after 19 lines, room = 20 - 19 - 1 = 0, so that
        // paragraph and every later one are dropped.
        const int room = kNoticeMaxLines - static_cast<int>(l.lines.size()) - space;
        if (room <= 0) break;
        if (space) l.lines.emplace_back();
        // Passing room as the limit keeps the total at or under kNoticeMaxLines; a paragraph cut
        // short ends in "...".
        for (std::string& line : wrap_text(tk, paragraph, width, room)) l.lines.push_back(std::move(line));
    }
    // Centred where the message box stands, kept on the screen.
    const int height = kNoticeOuterHeight + kNoticeLineHeight * static_cast<int>(l.lines.size());
    const gfx::Rect screen = gfx::full_screen();
    // The box is centred on the message box's middle, (135 + 227) / 2 = 181: a 92-high box gets y1
    // = (362 - 92) / 2 = 135, then stays at least 2 pixels inside the screen.
    const int y1 = std::clamp((kMessageBox.y1 + kMessageBox.y2 - height) / 2, screen.y1 + 2, screen.y2 - 2 - height);
    l.box = gfx::Rect(kMessageBox.x1, y1, kMessageBox.x2, y1 + height);
    std::vector<int> widths;
    // Starting at minus one gap makes row the buttons' total width plus only the gaps between
    // them: two 80-wide buttons give -12 + 92 + 92 = 172.
    int row = -kNoticeButtonGap;
    for (const std::string& label : buttons) {
        // A button is its label plus four spaces' width, at least 80.
        widths.push_back(std::max(kNoticeButtonWidth, text_width(tk, label) + 2 * text_width(tk, "  ")));
        row += widths.back() + kNoticeButtonGap;
    }
    // This centres the row in the box: (169 + 551 - 172) / 2 = 274 for the two buttons above.
    int x = (l.box.x1 + l.box.x2 - row) / 2;
    for (const int w : widths) {
        l.buttons.emplace_back(x, y1 + kNoticeTop, x + w, y1 + kNoticeTop + kNoticeButtonHeight);
        x += w + kNoticeButtonGap;
    }
    return l;
}

// "Your Work Has Changed!": box, texts and buttons.
const gfx::Rect kAskBox(4, 223, 378, 345);
const gfx::Rect kAskFirstLine(34, 279, 210, 292);
const gfx::Rect kAskSecondLine(34, 266, 210, 279);
// These values are the dbox button indices, so a click's hit can be compared with them directly.
enum AskButton { kCancel = 0, kSaveWork = 1, kGoOn = 2 };

void draw_question(ProgramToolkit& tk, std::string_view label) {
    dbox_open(tk, 3, kAskBox.x1, kAskBox.y1, kAskBox.x2, kAskBox.y2);
    dbox_button(tk, kCancel, 250, 238, 338, 255, "Cancel");
    dbox_button(tk, kSaveWork, 240, 292, 348, 313, "Save Work");
    dbox_button(tk, kGoOn, 250, 265, 338, 282, label);
    dbox_draw(tk, 1, 2, "Your Work Has Changed!");
    frame_box(tk, tk.dbox.br[kSaveWork], 3);  // the heavier frame of the suggested answer
    draw_label(tk, kAskFirstLine, "If you continue, you");
    draw_label(tk, kAskSecondLine, "will lose your work.");
}

// The key > 0 test matters because strchr also finds the terminating null, which would make a zero
// key match every set; clicks and extended keys never match.
bool is_one_of(const DialogEvent& e, const char* keys) {
    return !e.click && !e.extended && e.key > 0 && e.key < 128 && std::strchr(keys, e.key) != nullptr;
}

// The button the answer amounts to; Enter does nothing here.
int wait_answer(ProgramToolkit& tk) {
    // Cancel is the answer unless the event picks another button.
    int answer = kCancel;
    modal_wait(tk, DialogInput{}, [&answer](const DialogEvent& e) {
        // Cancel is checked first, so a cancel event wins; L or Q, or the continue button, goes
        // on; S or Save Work saves; any other event keeps waiting.
        if (e.cancel() || (e.click && e.hit == kCancel)) answer = kCancel;
        else if (is_one_of(e, "LlQq") || (e.click && e.hit == kGoOn)) answer = kGoOn;
        else if (is_one_of(e, "Ss") || (e.click && e.hit == kSaveWork)) answer = kSaveWork;
        else return ModalStep::stay;
        return ModalStep::ok;
    });
    return answer;
}

}  // namespace

// Out-of-range numbers give an empty text; strnlen stops at the array's end, so a file name
// without a terminating null is cut there.
MessageText message_text(const Context& ctx, int n) {
    if (n < 1 || n > kMessageCount) return {};
    const auto& texts = kMessages[n - 1];
    if (texts[1] != nullptr) return {texts[0], texts[1]};
    const auto& name = ctx.settings.file_name;
    return {texts[0], std::string(name.data(), ::strnlen(name.data(), name.size()))};
}

// An out-of-range number draws nothing and returns 0.
int show_message(ProgramToolkit& tk, int n) {
    if (n < 1 || n > kMessageCount) return 0;
    const MessageText text = message_text(tk.ctx, n);
    const std::string lines[] = {text.first, text.second};
    return show_lines(tk, lines);
}

// Returns 1 when nothing could be saved under the box (it is erased and the page must redraw), 0
// when the screen was restored; only the first three lines are drawn.
int show_lines(ProgramToolkit& tk, std::span<const std::string> lines) {
    // A message during start-up comes before the pointer is shown.
    if (!tk.kit.pointer().visible()) toolkit_start(tk);
    std::vector<uint8_t> saved;
    save_under(tk, kMessageBox, saved, 2);
    const gfx::Rect* rects[] = {&kFirstLine, &kSecondLine, &kThirdLine};
    for (std::size_t i = 0; i < lines.size() && i < 3; ++i) draw_label(tk, *rects[i], lines[i]);
    frame_box(tk, kDrats, 1);
    draw_label(tk, kDrats, "Drats!");
    wait_dismissal(tk);
    tick(tk);
    if (saved.empty()) {
        erase_box(tk, kMessageBox);
        return 1;
    }
    tk.kit.restore_rect(kMessageBox, saved);
    present(tk);
    return 0;
}

NoticeAnswer show_notice(ProgramToolkit& tk, std::span<const std::string> paragraphs,
                         std::span<const std::string> buttons) {
    if (!tk.kit.pointer().visible()) toolkit_start(tk);
    const NoticeLayout l = lay_out_notice(tk, paragraphs, buttons);
    std::vector<uint8_t> saved;
    save_under(tk, l.box, saved, 2);
    for (std::size_t i = 0; i < l.lines.size(); ++i) {
        // Line i's top is counted down from the box's top, one line height per line below the
        // margin.
        const int top = l.box.y2 - kNoticeTop - kNoticeLineHeight * static_cast<int>(i);
        draw_label(tk, gfx::Rect(l.box.x1 + kNoticeMargin, top - kNoticeLineHeight, l.box.x2 - kNoticeMargin, top),
                   l.lines[i]);
    }
    for (std::size_t i = 0; i < l.buttons.size(); ++i) {
        frame_box(tk, l.buttons[i], 1);
        draw_label(tk, l.buttons[i], buttons[i]);
    }
    NoticeAnswer answer;
    modal_wait(tk, DialogInput{}, [&](const DialogEvent& e) {
        if (e.right) return ModalStep::stay;
        // Only a click inside a button sets answer.button; a key or a click outside dismisses the
        // notice without setting it.
        for (std::size_t i = 0; e.click && i < l.buttons.size(); ++i)
            if (mouse_in(tk, l.buttons[i])) answer.button = static_cast<int>(i);
        return ModalStep::ok;
    });
    tick(tk);
    if (saved.empty()) {
        erase_box(tk, l.box);
        // screen_lost tells the caller the area was erased rather than restored and must be
        // redrawn.
        answer.screen_lost = true;
        return answer;
    }
    tk.kit.restore_rect(l.box, saved);
    present(tk);
    return answer;
}

// Each pass takes the longest whole-word prefix that fits and drops the spaces after it; when
// max_lines is reached with text left, the last line is shortened until it fits with "..." added.
std::vector<std::string> wrap_text(ProgramToolkit& tk, std::string_view text, int width, int max_lines) {
    std::vector<std::string> lines;
    while (!text.empty() && static_cast<int>(lines.size()) < max_lines) {
        std::size_t take = text.size();
        if (text_width(tk, text) > width) {
            take = 0;
            // The longest run of whole words that fits; a word wider than a line is cut.
            for (std::size_t end = text.find(' '); end != std::string_view::npos; end = text.find(' ', end + 1)) {
                if (text_width(tk, text.substr(0, end)) > width) break;
                take = end;
            }
            if (take == 0) {
                // Cutting by characters takes at least one, even if that character is wider than
                // the line, so each pass shortens the text and the loop ends.
                take = 1;
                while (take < text.size() && text_width(tk, text.substr(0, take + 1)) <= width) ++take;
            }
        }
        lines.emplace_back(text.substr(0, take));
        text.remove_prefix(take);
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    // With max_lines at zero or less no line exists, so no "..." is added.
    if (!text.empty() && !lines.empty()) {
        std::string& last = lines.back();
        while (!last.empty() && text_width(tk, last + "...") > width) last.pop_back();
        last += "...";
    }
    return lines;
}

// Returns 1 to go on and 0 to stay; unchanged work goes on without asking, and Save Work returns
// save_work's result, or 0 when none is given.
int ask_save_work(ProgramToolkit& tk, std::string_view label, const std::function<int()>& save_work) {
    if (tk.ctx.settings.work_changed == 0) return 1;
    draw_question(tk, label);
    const int answer = wait_answer(tk);
    // The question is closed before the answer is acted on, so save_work runs with the box gone.
    dbox_close(tk, 0);
    if (answer == kGoOn) return 1;
    if (answer == kSaveWork) return save_work ? save_work() : 0;
    return 0;
}

}  // namespace kadenzo::ui
