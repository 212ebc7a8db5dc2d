// Drawing the interface page: its frame with the title and the column
// headings, the rows of the driver list, the buttons and the reason line.
#include <chrono>
#include <thread>

#include "pages/interface/interface_page.h"
#include "pages/interface/interface_page_layout.h"
#include "toolkit/draw.h"
#include "toolkit/input.h"

namespace kadenzo::iface {

namespace {

constexpr const char* kTitle = "Configure MIDI/Sound Interfaces";
constexpr int kUpperHeading = 318;
constexpr int kLowerHeading = 307;

}  // namespace

void InterfacePage::draw_frame() {
    ui::clear_screen(tk_);
    ui::frame_box(tk_, kPageFrame, 2);
    // The title in a reversed band, as a dialog's.
    tk_.pen_word = tk_.color_background;
    tk_.back_word = tk_.color_foreground;
    ui::draw_label(tk_, kTitleBand, kTitle);
    ui::use_normal_colours(tk_);
    ui::draw_text_centred(tk_, column_centre(kUse), kLowerHeading, "Use");
    ui::draw_text_centred(tk_, column_centre(kIrq), kLowerHeading, "IRQ");
    ui::draw_text_centred(tk_, column_centre(kBase), kUpperHeading, "Base");
    ui::draw_text_centred(tk_, column_centre(kCom), kUpperHeading, "Com");
    ui::draw_text_centred(tk_, column_centre(kLpt), kUpperHeading, "LPT");
    for (int column : {kBase, kCom, kLpt}) ui::draw_text_centred(tk_, column_centre(column), kLowerHeading, "Port");
    for (int id : {kAreaCancel, kAreaOk}) ui::frame_box(tk_, area_rect(id), 1);
    ui::draw_label(tk_, area_rect(kAreaCancel), "Cancel");
    ui::draw_label(tk_, area_rect(kAreaOk), "OK");
    draw_special_button();
}

void InterfacePage::draw_cell(int column, int row, const std::string& text) {
    const gfx::Rect r = cell_rect(column, row);
    if (column == kDescription) ui::draw_field(tk_, r, text);
    else ui::draw_label(tk_, r, text);
}

// A listed row: its ruled cells, the "Use" button, the description and the
// settings. Rows beyond the list stay empty.
void InterfacePage::draw_row(int row) {
    if (!holds_driver(row)) return;
    const DriverHeader h = listed_header(ctx(), row);
    for (int column = 0; column < kColumns; ++column) ui::frame_box(tk_, cell_rect(column, row), 1);
    ui::option_button(tk_, use_button_rect(row), row == list_.selected ? 1 : 0);
    draw_cell(kDescription, row, fixed_text(h.description));
    draw_cell(kIrq, row, irq_text(h));
    draw_cell(kBase, row, base_port_text(h));
    draw_cell(kCom, row, com_port_text(h));
    draw_cell(kLpt, row, lpt_port_text(h));
}

void InterfacePage::draw_rows() {
    ui::erase_box(tk_, kRowBlock);
    for (int row = 0; row < kRows; ++row) draw_row(row);
}

// "Special..." is enabled only for a selected driver that has a Special value.
void InterfacePage::draw_special_button() {
    const gfx::Rect r = area_rect(kAreaSpecial);
    ui::frame_box(tk_, r, 1);
    ui::draw_label(tk_, r, "Special...");
    if (!holds_driver(list_.selected) || !has_special(listed_header(ctx(), list_.selected))) ui::grey_inside(tk_, r);
}

int InterfacePage::reason_room() { return kReasonLine.width() - 2 * ui::text_width(tk_, " "); }

bool InterfacePage::reason_fits() { return ui::text_width(tk_, reason_) <= reason_room(); }

// The reason on one line; a reason too long for it ends in "..." (the
// message shown with it then gives it whole).
void InterfacePage::draw_reason() {
    const int room = reason_room();
    std::string text = reason_;
    if (!reason_fits()) {
        while (!text.empty() && ui::text_width(tk_, text + "...") > room) text.pop_back();
        text += "...";
    }
    ui::draw_field(tk_, kReasonLine, text);
}

// A button shown pressed for a moment.
void InterfacePage::press_button(int id) {
    const gfx::Rect r = area_rect(id);
    ui::invert_inside(tk_, r);
    ui::present(tk_);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    ui::invert_inside(tk_, r);
    ui::present(tk_);
}

}  // namespace kadenzo::iface
