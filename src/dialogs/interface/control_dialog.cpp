// "External MIDI Control": for each of the five control functions its control
// type (one radio button per type the function allows), its MIDI channel and
// its key, controller or program number. Choosing a new type clamps the
// number into that type's range at once.
#include <array>
#include <string>
#include <vector>

#include "dialogs/interface/midi_dialogs.h"
#include "engine/midi_setup.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/modal.h"

namespace kadenzo::iface {

namespace {

// Rows in this order: function f is drawn on row f, and its type, channel and number sit at index
// f of the three working arrays.
constexpr std::array<const char*, kControlFunctions> kFunctionNames = {
    "Play On/Off", "Pattern Select", "Increment", "Decrement", "Tempo"};
constexpr std::array<const char*, kControlTypes> kTypeNames = {"Key", "Sw", "Ctl", "Prg"};
// The x centre of each type's column of radio buttons; a button spans 8 either side of it, and the
// column heading is centred on it.
constexpr int kTypeX[kControlTypes] = {290, 340, 390, 440};
constexpr int kChannelX = 480, kNumberX = 540;

// Row 0 is the highest on screen and each next function sits 22 lower: row_bottom(0) is 212 and
// row_bottom(4) is 124.
int row_bottom(int f) { return 212 - 22 * f; }

class ControlDialog {
public:
    // The dialog edits copies of the three arrays, so nothing reaches MidiControl until OK is
    // pressed.
    explicit ControlDialog(ui::ProgramToolkit& tk) : tk_(tk), m_(tk.ctx.mctrl) {
        type_ = m_.control_type;
        channel_ = m_.control_channel;
        number_ = m_.control_number;
    }
    int run();

private:
    void layout();
    void draw();
    void draw_types(int f);
    void choose_type(int f, int t);
    void act(int hit);

    ui::ProgramToolkit& tk_;
    MidiControl& m_;
    std::array<int16_t, kControlFunctions> type_{}, channel_{}, number_{};
    // Buttons: the radio buttons (function, type) of the allowed types first,
    // then a channel and a number cell per function, then Cancel and OK.
    std::vector<std::array<int, 2>> radios_;
    // Button indices worked out in layout(), which must run before draw() or act() uses them.
    int channel_first_ = 0, number_first_ = 0, cancel_ = 0, ok_ = 0;
};

// Radio buttons are numbered in function-then-type order, one per type the function allows, so
// button i stands for radios_[i].
void ControlDialog::layout() {
    for (int f = 0; f < kControlFunctions; ++f)
        for (int t = 0; t < kControlTypes; ++t)
            if (control_type_allowed(f, t)) radios_.push_back({f, t});
    // For example, with 14 allowed radios the channel cells are buttons 14 to 18, the number cells
    // 19 to 23, Cancel is 24 and OK 25.
    channel_first_ = static_cast<int>(radios_.size());
    number_first_ = channel_first_ + kControlFunctions;
    cancel_ = number_first_ + kControlFunctions;
    ok_ = cancel_ + 1;
    ui::dbox_open(tk_, ok_ + 1, 90, 70, 630, 290);
    for (std::size_t i = 0; i < radios_.size(); ++i) {
        const auto [f, t] = radios_[i];
        ui::dbox_button(tk_, static_cast<int>(i), kTypeX[t] - 8, row_bottom(f) + 2, kTypeX[t] + 8, row_bottom(f) + 12, "");
    }
    for (int f = 0; f < kControlFunctions; ++f) {
        const int y = row_bottom(f);
        // Channels are kept 0-based but shown 1-based, so a stored 0 reads as "1".
        ui::dbox_button(tk_, channel_first_ + f, kChannelX, y, kChannelX + 40, y + 15, std::to_string(channel_[f] + 1));
        ui::dbox_button(tk_, number_first_ + f, kNumberX, y, kNumberX + 48, y + 15, std::to_string(number_[f]));
    }
    ui::dbox_button(tk_, cancel_, 260, 80, 340, 97, "Cancel");
    ui::dbox_button(tk_, ok_, 380, 80, 460, 97, "OK");
}

void ControlDialog::draw() {
    ui::dbox_draw(tk_, 1, ui::kDialogFrames, "External MIDI Control");
    ui::draw_text(tk_, 110, 246, "Control for...");
    ui::draw_text_centred(tk_, (kTypeX[0] + kTypeX[kControlTypes - 1]) / 2, 258, "Control Type");
    for (int t = 0; t < kControlTypes; ++t) ui::draw_text_centred(tk_, kTypeX[t], 242, kTypeNames[t]);
    ui::draw_text_centred(tk_, kChannelX + 20, 242, "Chan");
    ui::draw_text_centred(tk_, kNumberX + 24, 242, "Num");
    for (int f = 0; f < kControlFunctions; ++f) {
        ui::draw_text(tk_, 110, row_bottom(f) + 4, kFunctionNames[f]);
        draw_types(f);
    }
}

// The row's radio buttons, the one of its type on.
void ControlDialog::draw_types(int f) {
    for (std::size_t i = 0; i < radios_.size(); ++i)
        if (radios_[i][0] == f) ui::option_button(tk_, tk_.dbox.br[i], radios_[i][1] == type_[f] ? 1 : 0);
}

void ControlDialog::choose_type(int f, int t) {
    if (type_[f] == t) return;
    type_[f] = static_cast<int16_t>(t);
    draw_types(f);
    // A number that was valid for the old type may fall outside the new type's range; its cell is
    // redrawn only when the clamp changed it.
    const int clamped = clamp_control_number(t, number_[f]);
    if (clamped == number_[f]) return;
    number_[f] = static_cast<int16_t>(clamped);
    ui::dbox_number(tk_, clamped, number_first_ + f);
}

void ControlDialog::act(int hit) {
    if (hit < 0) return;
    // The hit index falls into the spans set up in layout(): radios, then channel cells, then
    // number cells; Cancel and OK are left to the modal loop.
    if (hit < channel_first_) {
        choose_type(radios_[hit][0], radios_[hit][1]);
    } else if (hit < number_first_) {
        const int f = hit - channel_first_;
        // The user edits the shown value from 1 to 16, and one is taken off again to store it
        // 0-based.
        channel_[f] = static_cast<int16_t>(ui::edit_value(tk_, hit, channel_[f] + 1, 1, 16, 2) - 1);
    } else if (hit < cancel_) {
        const int f = hit - number_first_;
        // The range comes from the function's current type, so a type chosen earlier in the same
        // dialog already bounds the number typed here.
        const NumberRange r = control_number_range(type_[f]);
        number_[f] = static_cast<int16_t>(ui::edit_value(tk_, hit, number_[f], r.low, r.high, 3));
    }
}

int ControlDialog::run() {
    layout();
    draw();
    const auto on_event = [this](const ui::DialogEvent& e) {
        if (e.click) act(e.hit);
    };
    // On OK the edited arrays replace MidiControl's and the work is marked changed; on Cancel
    // MidiControl keeps what it had.
    return ui::modal_dialog(tk_, ok_, cancel_, on_event, [this] {
        m_.control_type = type_;
        m_.control_channel = channel_;
        m_.control_number = number_;
        tk_.ctx.settings.work_changed = 1;
        return 0;
    });
}

}  // namespace

int control_dialog(ui::ProgramToolkit& tk) { return ControlDialog(tk).run(); }

}  // namespace kadenzo::iface
