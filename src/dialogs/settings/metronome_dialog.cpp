// "MIDI Metronome Settings": the click on or off, and the port, channel, key
// and velocity it sounds with. The port is one of the interface's outputs.
#include <algorithm>
#include <array>
#include <string>

#include "dialogs/settings/pattern_choice.h"
#include "dialogs/settings/settings_dialogs.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/modal.h"

namespace kadenzo {

namespace {

// Shows the metronome switch and four number cells filled from the metronome settings, and writes
// them back when the dialog closes with OK. Port and channel are shown counted from 1 and stored
// counted from 0. The stored port mask keeps only the chosen port, so a mask naming several ports
// becomes its lowest one. The port's upper limit is the interface's output port count.
constexpr int kOn = 0;
constexpr int kPort = 1;
constexpr int kChannel = 2;
constexpr int kKey = 3;
constexpr int kVelocity = 4;
constexpr int kMetronomeCancel = 5;
constexpr int kMetronomeOk = 6;

struct ValueCell {
    const char* label;
    int maxchar;
    int low;
};
// Each cell's label, its width in characters and its lowest value; the highest values are kept in
// highs because the port limit depends on the interface.
constexpr std::array<ValueCell, 4> kCells{{{"Port", 2, 1}, {"Channel", 2, 1}, {"Key", 3, 0}, {"Velocity", 3, 0}}};

}  // namespace

int metronome_dialog(ui::ProgramToolkit& tk) {
    MetronomeSettings& m = tk.ctx.metronome;
    int on = m.metronome_on != 0 ? 1 : 0;
    std::array<int, 4> values{lowest_port(m.metronome_ports), m.metronome_channel + 1, m.metronome_key,
                              m.metronome_velocity};
    const std::array<int, 4> highs{output_port_count(tk.ctx), 16, 127, 127};

    ui::dbox_open(tk, kMetronomeOk + 1, 230, 100, 490, 280);
    ui::dbox_button(tk, kOn, 260, 236, 276, 248, "");
    for (int i = 0; i < 4; ++i) {
        // Cells step down 20 units from Port at 205, and the labels drawn at 209 - 20 i line up
        // with them.
        const int y1 = 205 - 20 * i;
        ui::dbox_button(tk, kPort + i, 380, y1, 420, y1 + 15, std::to_string(values[i]));
    }
    ui::dbox_button(tk, kMetronomeCancel, 250, 115, 330, 132, "Cancel");
    ui::dbox_button(tk, kMetronomeOk, 390, 115, 470, 132, "OK");
    ui::dbox_draw(tk, 1, 3, "MIDI Metronome Settings");
    // One option button, shown selected (index 0) while on and with nothing selected (-1) while
    // off.
    ui::draw_options(tk, kOn, 1, on ? 0 : -1);
    ui::draw_text(tk, 284, 238, "Metronome On");
    for (int i = 0; i < 4; ++i) ui::draw_text(tk, 280, 209 - 20 * i, kCells[i].label);

    const auto on_event = [&](const ui::DialogEvent& e) {
        if (!e.click) return;
        if (e.hit == kOn) {
            on = 1 - on;
            ui::draw_options(tk, kOn, 1, on ? 0 : -1);
        } else if (e.hit >= kPort && e.hit <= kVelocity) {
            const int i = e.hit - kPort;
            values[i] = ui::edit_value(tk, e.hit, values[i], kCells[i].low, highs[i], kCells[i].maxchar);
        }
    };
    return ui::modal_dialog(tk, kMetronomeOk, kMetronomeCancel, on_event, [&] {
        m.metronome_on = static_cast<uint8_t>(on);
        // Port 3, for example, is stored as the mask 1 << 2 = 4.
        m.metronome_ports = static_cast<uint16_t>(1u << (values[0] - 1));
        m.metronome_channel = static_cast<uint8_t>(values[1] - 1);
        m.metronome_key = static_cast<uint8_t>(values[2]);
        m.metronome_velocity = static_cast<uint8_t>(values[3]);
        tk.ctx.settings.work_changed = 1;
        return 0;
    });
}

}  // namespace kadenzo
