// Clicks on the interface page: choosing a row, editing its setting cells in
// place, "Special...", and the two buttons that leave.
#include <algorithm>
#include <cmath>

#include "pages/interface/interface_page.h"
#include "pages/interface/interface_page_layout.h"
#include "dialogs/interface/driver_value_dialogs.h"
#include "platform/platform.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/entry.h"
#include "toolkit/input.h"

namespace kadenzo::iface {

// Only a left-button click counts. OK leaves only when the install succeeds, while Cancel always
// leaves. A press on "Special..." opens its dialog and then stops at the next check, because its
// id lies past the row blocks.
bool InterfacePage::press_leaves() {
    if ((ui::wait_click(tk_) & platform::BUTTON_LEFT) == 0) return false;
    const int id = ui::sbox_hit(tk_);
    if (id == kAreaOk) return ok();
    if (id == kAreaCancel) {
        cancel();
        return true;
    }
    if (id == kAreaSpecial) click_special();
    if (id < kAreaUse || id >= kAreaCancel) return false;
    // Row areas are numbered column by column, so id 47 gives row 47 % 20 = 7 and column 47 / 20 =
    // 2, the IRQ cell. The description column (1) falls to the default case and does nothing.
    const int row = id % kRows;
    if (!holds_driver(row)) return false;
    switch (id / kRows) {
    case kUse: click_use(row); break;
    case kIrq: click_irq(row); break;
    case kBase: click_base(row); break;
    case kCom: click_com(row); break;
    case kLpt: click_lpt(row); break;
    default: break;
    }
    ui::present(tk_);
    return false;
}

// Pressing the selected row again changes nothing. The old "Use" button is cleared only if it held
// a driver. "Special..." is redrawn because whether it is enabled depends on the selected row.
void InterfacePage::click_use(int row) {
    if (row == list_.selected) return;
    if (holds_driver(list_.selected)) ui::option_button(tk_, use_button_rect(list_.selected), 0);
    list_.selected = row;
    ui::option_button(tk_, use_button_rect(row), 1);
    draw_special_button();
}

// A number typed into a cell, clamped to low..high.
int InterfacePage::number_entry(int column, int row, int maxchar, int initial, int low, int high) {
    // The typed value is cut toward zero and bounded to ±1e6 before the cast, so it cannot
    // overflow an int. It is then clamped to the range: a typed 9.7 becomes 9, then 7 in the IRQ's
    // 1..7.
    const double typed = *ui::numbox(tk_, cell_rect(column, row), maxchar, initial, 0, 1, 0);
    int value = static_cast<int>(std::clamp(std::trunc(typed), -1e6, 1e6));
    ui::clamp(value, low, high);
    return value;
}

void InterfacePage::click_irq(int row) {
    DriverHeader h = listed_header(ctx(), row);
    // A driver without an IRQ keeps its cell read-only; the same holds for the COM and LPT cells
    // below.
    if (h.irq == NO_IRQ) return;
    h.irq = static_cast<uint8_t>(number_entry(kIrq, row, 1, h.irq, 1, 7));
    store_listed_header(ctx(), row, h);
    draw_cell(kIrq, row, irq_text(h));
}

// The cell starts empty: what is typed replaces the old value, and an empty
// or non-hexadecimal entry keeps it.
void InterfacePage::click_base(int row) {
    DriverHeader h = listed_header(ctx(), row);
    // Three characters plus the terminator, matching the textbox's limit of 3.
    char text[4] = {};
    ui::draw_label(tk_, cell_rect(kBase, row), "");
    ui::textbox(tk_, cell_rect(kBase, row), 3, "", text);
    if (const auto base = parse_base_port(text)) {
        h.base_port = *base;
        store_listed_header(ctx(), row, h);
    }
    // The cell is redrawn either way, so a rejected entry puts the old value back in place of the
    // blanked cell.
    draw_cell(kBase, row, base_port_text(h));
}

void InterfacePage::click_com(int row) {
    DriverHeader h = listed_header(ctx(), row);
    if (h.com_port == NO_PORT_NUMBER) return;
    set_com_port(h, number_entry(kCom, row, 1, h.com_port, 1, 4));
    store_listed_header(ctx(), row, h);
    // The IRQ and base cells are redrawn along with COM, so they show whatever set_com_port left
    // in the header.
    draw_cell(kIrq, row, irq_text(h));
    draw_cell(kBase, row, base_port_text(h));
    draw_cell(kCom, row, com_port_text(h));
}

void InterfacePage::click_lpt(int row) {
    DriverHeader h = listed_header(ctx(), row);
    if (h.lpt_port == NO_PORT_NUMBER) return;
    h.lpt_port = static_cast<uint8_t>(number_entry(kLpt, row, 1, h.lpt_port, 1, 4));
    store_listed_header(ctx(), row, h);
    draw_cell(kLpt, row, lpt_port_text(h));
}

void InterfacePage::click_special() {
    const int row = list_.selected;
    if (!holds_driver(row)) return;
    DriverHeader h = listed_header(ctx(), row);
    if (!has_special(h)) return;
    // A synthesizer driver gets the SB dialog and any other the delay dialog. The result is
    // narrowed to a byte for the header.
    const int value = is_synth_special(h) ? sb_special(tk_, h.special_value) : delay_special(tk_, h.special_value);
    h.special_value = static_cast<uint8_t>(value);
    store_listed_header(ctx(), row, h);
    ui::present(tk_);
}

}  // namespace kadenzo::iface
