// The plain pages.
#include "app/plain_pages.h"

#include <array>

#include "app/program.h"
#include "model/redraw_flags.h"
#include "platform/keys.h"
#include "engine/midi_input.h"
#include "engine/transport.h"
#include "toolkit/draw.h"
#include "toolkit/input.h"
#include "toolkit/menu_bar.h"
#include "shell/menu_ids.h"
#include "shell/menu_tables.h"
#include "shell/menu_track.h"

namespace kadenzo {

namespace {

// redraw indexes this directly by page number, so its order must match the PageId numbering.
constexpr std::array<const char*, kPageCount> kCaptions = {
    "Pattern Page", "Score Page", "Librarian", "Notepad", "MIDI File Load", "Configure MIDI/Sound Interfaces"};
// Files "Quit Kadenzo" of the four pages with a menu bar.
constexpr std::array<int, 4> kQuitEntry = {ui::pattern_menu::files::kQuit, ui::score_menu::files::kQuit,
                                           ui::librarian_menu::files::kQuit, ui::notepad_menu::files::kQuit};
// The menu indexes that mbar_track reports in chosen_menu.
constexpr int kFilesMenu = 0;
constexpr int kPageMenu = 1;

// Above the pointer's place in the middle of the screen.
const gfx::Rect kCaption(160, 210, 560, 230);
const gfx::Rect kHint(160, 190, 560, 210);

class PlainPage final : public ui::Page {
public:
    PlainPage(Program& program, PageId id)
        : ui::Page(*program.tk, id, [&program] { program.answer_quit_request(); }),
          program_(program),
          number_(page_value(id)) {}

    // The clip is set only for a given rectangle; open passes nullptr and redraws the whole
    // screen. The hint appears only from the import page on, the pages where Esc goes back.
    void redraw(const gfx::Rect* rect, int) override {
        if (rect) tk_.kit.set_clip(*rect);
        ui::clear_screen(tk_);
        ui::mbar_draw(tk_);
        ui::draw_label(tk_, kCaption, kCaptions[number_]);
        if (number_ >= page_value(PageId::midi_load)) ui::draw_label(tk_, kHint, "Esc goes back to the page before.");
        tk_.kit.reset_clip();
        ui::present(tk_);
    }

private:
    void open() override {
        ui::mbar_build(tk_);
        redraw(nullptr, kRedrawAll);
    }
    // Only the pattern and score pages poll MIDI input while shown, and only once playback exists.
    void follow() override {
        if (number_ <= page_value(PageId::score) && program_.playback) midi_input_poll(*program_.playback);
    }
    ui::NextPage on_key(int code, bool extended) override {
        return act(plain_page_key(number_, page_value(previous()), code, extended));
    }

    // A left click on a menu title tracks the menu and acts on the choice. Any other click is
    // waited out and the page stays.
    ui::NextPage on_mouse(int) override {
        const bool left = (tk_.mouse_buttons & platform::BUTTON_LEFT) != 0;
        if (left && ui::menu_title_at(tk_.mbar, tk_.mouse_x, tk_.mouse_y) >= 0) {
            ui::mbar_track(tk_);
            return act(plain_page_menu(number_, tk_.mbar.chosen_menu, tk_.mbar.chosen_item));
        }
        ui::wait_click(tk_);
        return ui::kStay;
    }

    // Quit and play toggle act here as side effects. Their negative codes fail valid_page, so the
    // page stays; quit_command may not return at all.
    ui::NextPage act(int what) {
        if (what == kQuitCommand) program_.quit_command();
        if (what == kTogglePlay && program_.playback) transport(*program_.playback, TransportCommand::play_stop);
        return valid_page(what) ? ui::NextPage(page_at(what)) : ui::kStay;
    }

    Program& program_;
    const int number_;
};

}  // namespace

// For example, on the score page (1) Alt-F1 yields target 0 and goes to the pattern page, while
// Alt-F2 yields 1, the page itself, so it stays. Pages from the import page on answer only a plain
// Esc, with previous.
int plain_page_key(int number, int previous, int code, bool extended) {
    if (number >= page_value(PageId::midi_load)) return !extended && code == platform::KEY_ESCAPE ? previous : kStayOnPage;
    if (!extended) return number == page_value(PageId::pattern) && code == platform::KEY_SPACE ? kTogglePlay : kStayOnPage;
    if (code == platform::letter_scan_code('Q')) return kQuitCommand;
    const int target = code - platform::SCAN_ALT_F1;
    if (target >= page_value(PageId::pattern) && target <= page_value(PageId::notepad) && target != number) return target;
    return kStayOnPage;
}

int plain_page_menu(int number, int menu, int item) {
    // Pages past the notepad have no menu bar, so every choice stays. In the Page menu the item
    // index is the target page's number; for example, item 2 on the pattern page goes to the
    // librarian.
    if (number > page_value(PageId::notepad) || item < 0) return kStayOnPage;
    if (menu == kPageMenu && item <= page_value(PageId::notepad) && item != number) return item;
    if (menu != kFilesMenu) return kStayOnPage;
    // number is at most the notepad's here, so it stays inside the four entries of kQuitEntry.
    if (item == kQuitEntry[number]) return kQuitCommand;
    if (number == page_value(PageId::pattern) && item == ui::pattern_menu::files::kInterfaces) return page_value(PageId::interface);
    return kStayOnPage;
}

// Program::page calls this for a page number that has no registered page.
std::unique_ptr<ui::Page> make_plain_page(Program& program, PageId id) {
    return std::make_unique<PlainPage>(program, id);
}

}  // namespace kadenzo
