// Keys, menu entries and clicks of the librarian: one command table serves
// the bar and the Alt keys (viewing a file, loading, saving, file management,
// quitting and the moves to other pages); a click
// on a document pattern's number auditions it, on its name renames it, and
// on the tempo number types a new tempo.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "dialogs/files/file_dialog.h"
#include "pages/librarian/librarian_page.h"
#include "platform/keys.h"
#include "engine/play_control.h"
#include "engine/transport.h"
#include "shell/commands.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/entry.h"
#include "toolkit/input.h"
#include "shell/menu_ids.h"

namespace kadenzo::pages {

namespace {

namespace lm = ui::librarian_menu;

}  // namespace

ui::NextPage LibrarianPage::on_key(int code, bool extended) {
    if (const auto* command = ui::command_for_key(commands(), {code, extended})) return command->action(*this);
    return ui::kStay;
}

// The Files menu and its Alt keys; the Page menu and Alt-F1..Alt-F4.
std::span<const ui::Command<LibrarianPage>> LibrarianPage::commands() {
    using P = LibrarianPage;
    using C = ui::Command<P>;
    using ui::alt_key;
    namespace lf = lm::files;
    static constexpr std::array files{
        C{lm::kFiles, lf::kViewDocument, alt_key('V'), [](P& p) { p.view_file(); return ui::kStay; }},
        C{lm::kFiles, lf::kLoadDocument, alt_key('L'), [](P& p) { p.load_document(); return ui::kStay; }},
        C{lm::kFiles, lf::kSaveDocument, alt_key('S'), [](P& p) { p.save_document(); return ui::kStay; }},
        C{lm::kFiles, lf::kDeleteFiles, {}, [](P& p) { return p.run_dialog(p.dialogs_.delete_files); }},
        C{lm::kFiles, lf::kRenameFiles, {}, [](P& p) { return p.run_dialog(p.dialogs_.rename_files); }},
        C{lm::kFiles, lf::kQuit, alt_key('Q'), [](P& p) { p.quit(); return ui::kStay; }},
    };
    static constexpr auto table = ui::join_rows(files, ui::page_move_rows<P, &P::go_to_page>(lm::kPage));
    return table;
}

void LibrarianPage::left_click(int id) {
    if (id >= kAreaDocNumber && id < kAreaViewNumber) audition(id - kAreaDocNumber);
    else if (id >= kAreaDocName && id < kAreaViewName) rename_pattern(id - kAreaDocName);
    else if (id == kAreaLibTempoNumber) tempo_.type_number();
    ui::present(tk_);
}

// The pattern plays once through the driver; the page waits for its end.
void LibrarianPage::audition(int row) {
    if (ctx().rt.playing != 0) return;
    const gfx::Rect cell = number_cell(kDocumentList, row);
    ui::invert_inside(tk_, cell);
    ui::present(tk_);
    play_pattern_once(pb_, first_[kDocumentList] + row);
    ui::invert_inside(tk_, cell);
}

// A name typed over its cell; an empty entry keeps the old name.
void LibrarianPage::rename_pattern(int row) {
    auto& name = ctx().patterns[first_[kDocumentList] + row].name;
    const gfx::Rect cell = name_cell(kDocumentList, row);
    std::array<char, sizeof name> typed{};
    const int maxchar = static_cast<int>(name.size()) - 1;
    ui::textbox(tk_, cell, maxchar, std::string_view(name.data(), ::strnlen(name.data(), name.size())), typed);
    if (typed[0] != '\0') name = typed;
    ui::draw_field(tk_, cell, std::string_view(name.data(), ::strnlen(name.data(), name.size())));
    ctx().settings.work_changed = 1;
}

ui::NextPage LibrarianPage::run_dialog(const ui::PageDialogs::Dialog& dialog) {
    if (dialog) dialog(tk_);
    ui::present(tk_);
    return ui::kStay;
}

// The viewed names are redrawn by the dialog's close (flags 0x80).
void LibrarianPage::view_file() {
    file_command(tk_, FILE_VIEW_PATTERNS, services_.files);
    ui::present(tk_);
}

void LibrarianPage::load_document() {
    if (services_.ask_save_work && !services_.ask_save_work("Load")) return;
    file_command(tk_, FILE_LOAD_DOCUMENT, services_.files);
    ui::present(tk_);
}

void LibrarianPage::save_document() {
    file_command(tk_, FILE_SAVE_DOCUMENT, services_.files);
    ui::present(tk_);
}

void LibrarianPage::quit() {
    if (services_.quit_command) services_.quit_command();
}

// The patterns' ports are brought within the interface's before another
// page plays them.
ui::NextPage LibrarianPage::go_to_page(PageId page) {
    if (services_.files.reconfigure_ports) services_.files.reconfigure_ports(ctx());
    return page;
}

}  // namespace kadenzo::pages
