// "Set MIDI Input Port", "MIDI In to Thru" and "MIDI Start/Stop Messages".
// Port buttons of ports the open interface lacks are greyed and take no
// clicks; without an interface every port is offered (the settings are kept
// with the document and fitted to the next interface that opens).
#include <string>

#include "dialogs/interface/midi_dialogs.h"
#include "engine/midi_setup.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/modal.h"

namespace kadenzo::iface {

namespace {


// With no interface open (0 ports) every port counts as offered. Otherwise only ports below the
// interface's count are offered: with 2 ports, ports 0 and 1 are offered and 2 and up are greyed.
bool port_offered(int port, int ports_there) { return ports_there == 0 || port < ports_there; }

// A numbered port button: highlighted when on, greyed when the interface lacks it.
void draw_port(ui::ProgramToolkit& tk, int index, int port, bool on, bool offered) {
    // Callers pass the port as its own button index, so button k is labelled k+1.
    const gfx::Rect& r = tk.dbox.br[index];
    ui::draw_label(tk, r, std::to_string(port + 1));
    if (on) ui::invert_inside(tk, r);
    if (!offered) ui::grey_inside(tk, r);
}

// Cancel and OK are each 80 wide and 40 apart, centred on the dialog box. For a box from 220 to
// 500 the centre is 360, so Cancel spans 260–340 and OK spans 380–460.
void add_ok_cancel(ui::ProgramToolkit& tk, int cancel, int ok, int y1) {
    const gfx::Rect& box = tk.dbox.box;
    const int centre = (box.x1 + box.x2) / 2;
    ui::dbox_button(tk, cancel, centre - 100, y1, centre - 20, y1 + 17, "Cancel");
    ui::dbox_button(tk, ok, centre + 20, y1, centre + 100, y1 + 17, "OK");
}

// Gives the index of the lowest set bit among the low 16, or -1 for an empty mask; 0x0C gives 2.
// The input dialog uses it to pick one port to highlight from a mask that may hold several.
int lowest_port(unsigned mask) {
    for (int k = 0; k < 16; ++k)
        if (mask & (1u << k)) return k;
    return -1;
}

}  // namespace

int input_port_dialog(ui::ProgramToolkit& tk, DriverManager& manager) {
    // Buttons 0 to 7 are the ports, so a click's hit index is the port number itself. Cancel and
    // OK follow them.
    constexpr int kPorts = 8, kCancel = kPorts, kOk = kPorts + 1;
    Context& ctx = tk.ctx;
    const int there = interface_inputs(ctx);
    ui::dbox_open(tk, kOk + 1, 220, 110, 500, 260);
    for (int k = 0; k < kPorts; ++k) {
        // The ports sit in two rows of four, the first row on top. Port k=5 sits in column 1, row
        // 1, at x 320, y 154.
        const int x = 276 + 44 * (k % 4), y = 176 - 22 * (k / 4);
        ui::dbox_button(tk, k, x, y, x + 30, y + 16, "");
    }
    add_ok_cancel(tk, kCancel, kOk, 120);
    ui::dbox_draw(tk, 1, ui::kDialogFrames, "Set MIDI Input Port");
    ui::draw_text(tk, 250, 222, "Receive data from");
    ui::draw_text(tk, 250, 206, "MIDI Input Port");
    // This is -1 when no input port is set. Then no button starts highlighted, and OK stores
    // nothing.
    int chosen = lowest_port(ctx.mctrl.input_ports);
    for (int k = 0; k < kPorts; ++k) draw_port(tk, k, k, k == chosen, port_offered(k, there));
    const auto on_event = [&](const ui::DialogEvent& e) {
        // Clicks on the port already chosen, on non-port buttons or on greyed ports change
        // nothing, so exactly one port stays chosen once one is.
        if (!e.click || e.hit < 0 || e.hit >= kPorts || e.hit == chosen || !port_offered(e.hit, there)) return;
        const int old = chosen;
        chosen = e.hit;
        if (old >= 0) draw_port(tk, old, old, false, true);
        draw_port(tk, chosen, chosen, true, true);
    };
    // modal_loop is true for OK. The new port goes through change_input_port with the driver
    // manager instead of being written into the settings here.
    if (ui::modal_loop(tk, kOk, kCancel, on_event) && chosen >= 0) {
        // This is a one-bit mask: chosen 3 gives 0x08, which fits the uint8_t since chosen is
        // below 8.
        change_input_port(ctx, manager, static_cast<uint8_t>(1u << chosen));
        ctx.settings.work_changed = 1;
    }
    ui::dbox_close(tk, 0);
    return 0;
}

int thru_dialog(ui::ProgramToolkit& tk, DriverManager& manager) {
    constexpr int kPorts = 16, kToggle = kPorts, kCancel = kToggle + 1, kOk = kCancel + 1;
    Context& ctx = tk.ctx;
    const int there = interface_outputs(ctx);
    ui::dbox_open(tk, kOk + 1, 200, 80, 520, 290);
    for (int k = 0; k < kPorts; ++k) {
        const int x = 276 + 44 * (k % 4), y = 200 - 22 * (k / 4);
        ui::dbox_button(tk, k, x, y, x + 30, y + 16, "");
    }
    ui::dbox_button(tk, kToggle, 236, 244, 252, 254, "");
    add_ok_cancel(tk, kCancel, kOk, 90);
    ui::dbox_draw(tk, 1, ui::kDialogFrames, "MIDI In to Thru");
    ui::draw_text(tk, 262, 245, "Send MIDI In to Thru");
    ui::draw_text(tk, 236, 224, "Thru Ports");
    // The toggle and the port mask are local copies; the settings are untouched until OK.
    int16_t enabled = ctx.mctrl.thru_enabled ? 1 : 0;
    uint16_t ports = ctx.mctrl.thru_ports;
    ui::option_button(tk, tk.dbox.br[kToggle], enabled);
    for (int k = 0; k < kPorts; ++k) draw_port(tk, k, k, (ports >> k) & 1, port_offered(k, there));
    const auto on_event = [&](const ui::DialogEvent& e) {
        if (!e.click) return;
        if (e.hit == kToggle) {
            enabled = enabled ? 0 : 1;
            ui::option_button(tk, tk.dbox.br[kToggle], enabled);
        } else if (e.hit >= 0 && e.hit < kPorts && port_offered(e.hit, there)) {
            // Each click flips only that port's bit, so several ports can be on at once. Mask
            // 0x0005 clicked on port 1 becomes 0x0007.
            ports = static_cast<uint16_t>(ports ^ (1u << e.hit));
            draw_port(tk, e.hit, e.hit, (ports >> e.hit) & 1, true);
        }
    };
    if (ui::modal_loop(tk, kOk, kCancel, on_event)) {
        // The toggle and the mask go together to change_thru along with the driver manager.
        change_thru(ctx, manager, enabled, ports);
        ctx.settings.work_changed = 1;
    }
    ui::dbox_close(tk, 0);
    return 0;
}

int start_stop_dialog(ui::ProgramToolkit& tk) {
    // kSend and kReceive are 0 and 1, so they double as indices into values.
    enum { kSend = 0, kReceive = 1, kCancel = 2, kOk = 3 };
    MidiControl& m = tk.ctx.mctrl;
    ui::dbox_open(tk, kOk + 1, 220, 130, 500, 240);
    ui::dbox_button(tk, kSend, 250, 192, 266, 202, "");
    ui::dbox_button(tk, kReceive, 250, 172, 266, 182, "");
    add_ok_cancel(tk, kCancel, kOk, 140);
    ui::dbox_draw(tk, 1, ui::kDialogFrames, "MIDI Start/Stop Messages");
    ui::draw_text(tk, 276, 193, "Send Start/Stop/Clock");
    ui::draw_text(tk, 276, 173, "Receive Start/Stop");
    int16_t values[2] = {static_cast<int16_t>(m.send_start_stop ? 1 : 0),
                         static_cast<int16_t>(m.receive_start_stop ? 1 : 0)};
    for (int i : {kSend, kReceive}) ui::option_button(tk, tk.dbox.br[i], values[i]);
    const auto on_event = [&](const ui::DialogEvent& e) {
        if (!e.click || (e.hit != kSend && e.hit != kReceive)) return;
        values[e.hit] = values[e.hit] ? 0 : 1;
        ui::option_button(tk, tk.dbox.br[e.hit], values[e.hit]);
    };
    // The closure is the OK step. It writes both flags straight into the MIDI control settings,
    // with no driver call, and marks the work changed.
    return ui::modal_dialog(tk, kOk, kCancel, on_event, [&] {
        m.send_start_stop = values[kSend];
        m.receive_start_stop = values[kReceive];
        tk.ctx.settings.work_changed = 1;
        return 0;
    });
}

}  // namespace kadenzo::iface
