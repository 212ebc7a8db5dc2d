// "Edit Program Sets": the sixteen program changes each pattern can send
// when it starts (port, channel, program; program 0 = none), edited on
// private copies of all 50 patterns' sets. "Send" plays the edited set to
// the interface at once; "Clear" empties it.
#include <algorithm>
#include <array>
#include <chrono>
#include <string>

#include "model/redraw_flags.h"
#include "dialogs/settings/pattern_choice.h"
#include "engine/playback.h"
#include "dialogs/settings/settings_dialogs.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/input.h"
#include "toolkit/modal.h"

namespace kadenzo {

namespace {

constexpr int kChoice = 0;
// With 51 choice buttons, row 2's program cell, for example, is 51 + 6 + 2 = 59.
constexpr int kCellFirst = PatternChoice::kButtons;  // row r, column c: kCellFirst + 3 r + c
constexpr int kSetColumns = 3;                          // port, channel, program
constexpr int kSend = kCellFirst + kSetColumns * kProgramSetSize;
constexpr int kClear = kSend + 1;
constexpr int kSetsCancel = kClear + 1;
constexpr int kSetsOk = kSetsCancel + 1;
// How long "Send" stays pressed after the last message.
constexpr auto kSendPause = std::chrono::milliseconds(150);

using Row = std::array<int, kProgramSetSize>;

struct ColumnInfo {
    const char* heading;
    int x1, x2;
    int maxchar;
};
constexpr std::array<ColumnInfo, kSetColumns> kColumnInfo{
    {{"Port", 375, 410, 2}, {"Chan", 425, 460, 2}, {"Prog", 475, 515, 3}}};

// A pattern's set as the dialog shows it: ports and channels from 1,
// programs from 1 with 0 for none.
Row ports_of(const Pattern& q) {
    Row r{};
    for (int i = 0; i < kProgramSetSize; ++i) r[i] = lowest_port(q.program_set[i].port_mask);
    return r;
}

Row channels_of(const Pattern& q) {
    Row r{};
    // The channel is the status byte's low four bits, so 0xC3 shows as channel 4.
    for (int i = 0; i < kProgramSetSize; ++i) r[i] = (q.program_set[i].status & 0x0F) + 1;
    return r;
}

Row programs_of(const Pattern& q) {
    Row r{};
    // A stored program above 127 means none and shows as 0; stored program 0 shows as 1.
    for (int i = 0; i < kProgramSetSize; ++i) r[i] = q.program_set[i].program > 127 ? 0 : q.program_set[i].program + 1;
    return r;
}

class ProgramSetsDialog {
public:
    ProgramSetsDialog(ui::ProgramToolkit& tk, Playback& pb, int p);
    int run();

private:
    const gfx::Rect& button(int i) const { return tk_.dbox.br[i]; }
    Row& column(int c) {
        const int p = choice_.pattern();
        // c is 0 for ports, 1 for channels, and any other value for programs.
        return c == 0 ? ports_[p] : c == 1 ? chans_[p] : progs_[p];
    }
    // Programs range over 0..128 because 0 means none and 128 is stored program 127.
    int high(int c) const { return c == 0 ? port_count_ : c == 1 ? 16 : 128; }
    void draw();
    void show_values();
    void send();
    void clear();
    void store();

    ui::ProgramToolkit& tk_;
    Playback& pb_;
    std::vector<PatternName> names_;
    std::vector<Row> ports_, chans_, progs_;
    // Declared after names_, so the vector it holds a reference to is built first.
    PatternChoice choice_;
    int port_count_;
};

ProgramSetsDialog::ProgramSetsDialog(ui::ProgramToolkit& tk, Playback& pb, int p)
    : tk_(tk), pb_(pb),
      names_(copy_per_pattern<PatternName>(tk.ctx, "Out of memory: [psetbox.c: n_name]",
                                           [](const Pattern& q) { return q.name; })),
      ports_(copy_per_pattern<Row>(tk.ctx, "Out of memory: [psetbox.c: n_port]", ports_of)),
      chans_(copy_per_pattern<Row>(tk.ctx, "Out of memory: [psetbox.c: n_chan]", channels_of)),
      progs_(copy_per_pattern<Row>(tk.ctx, "Out of memory: [psetbox.c: n_prog]", programs_of)),
      choice_(tk, names_, kChoice, std::clamp(p, 0, kPatternCount - 1)), port_count_(output_port_count(tk.ctx)) {}

void ProgramSetsDialog::draw() {
    // kSetsOk + 1 buttons: the 51 choice buttons, 48 cells, Send, Clear, Cancel and OK.
    ui::dbox_open(tk_, kSetsOk + 1, 30, 20, 690, 330);
    choice_.place(55, 290);
    for (int r = 0; r < kProgramSetSize; ++r) {
        const int y1 = 268 - 13 * r;
        for (int c = 0; c < kSetColumns; ++c)
            ui::dbox_button(tk_, kCellFirst + kSetColumns * r + c, kColumnInfo[c].x1, y1, kColumnInfo[c].x2, y1 + 12, "");
    }
    ui::dbox_button(tk_, kSend, 200, 35, 270, 52, "Send");
    ui::dbox_button(tk_, kClear, 290, 35, 360, 52, "Clear");
    ui::dbox_button(tk_, kSetsCancel, 440, 35, 520, 52, "Cancel");
    ui::dbox_button(tk_, kSetsOk, 540, 35, 620, 52, "OK");
    ui::dbox_draw(tk_, 1, 3, "Edit Program Sets");
    for (int c = 0; c < kSetColumns; ++c) ui::draw_text(tk_, kColumnInfo[c].x1 + 2, 285, kColumnInfo[c].heading);
    for (int r = 0; r < kProgramSetSize; ++r) ui::draw_text(tk_, 340, 271 - 13 * r, std::to_string(r + 1));
    choice_.draw();
    show_values();
}

void ProgramSetsDialog::show_values() {
    for (int r = 0; r < kProgramSetSize; ++r)
        for (int c = 0; c < kSetColumns; ++c) ui::dbox_number(tk_, column(c)[r], kCellFirst + kSetColumns * r + c);
}

// The rows with a program, in order, to the interface; the button stays
// pressed a moment after the last one, the playback polled meanwhile.
void ProgramSetsDialog::send() {
    // Unless the driver reports ready, nothing is sent and the button is not shown pressed.
    if (tk_.ctx.drv.driver_ready != 1) return;
    ui::invert_inside(tk_, button(kSend));
    ui::present(tk_);
    const int p = choice_.pattern();
    for (int r = 0; r < kProgramSetSize; ++r) {
        if (progs_[p][r] == 0) continue;
        // 0xC0 combined with the channel makes a MIDI program change, and the port is passed as a
        // one-bit mask.
        send_2(pb_, static_cast<uint8_t>(0xC0 | (chans_[p][r] - 1)), static_cast<uint8_t>(progs_[p][r] - 1),
               static_cast<uint16_t>(1u << (ports_[p][r] - 1)));
    }
    const auto until = std::chrono::steady_clock::now() + kSendPause;
    for (auto now = std::chrono::steady_clock::now(); now < until; now = std::chrono::steady_clock::now())
        ui::idle(tk_, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count()) + 1);
    ui::invert_inside(tk_, button(kSend));
}

void ProgramSetsDialog::clear() {
    const int p = choice_.pattern();
    for (int r = 0; r < kProgramSetSize; ++r) {
        ports_[p][r] = 1;
        // Row r gets channel r + 1, so the sixteen rows cover channels 1..16, all on port 1 and
        // with no program.
        chans_[p][r] = r + 1;
        progs_[p][r] = 0;
    }
    show_values();
}

void ProgramSetsDialog::store() {
    for (int p = 0; p < kPatternCount; ++p) {
        Pattern& pattern = tk_.ctx.patterns[p];
        pattern.name = names_[p];
        for (int r = 0; r < kProgramSetSize; ++r) {
            ProgramSetEntry& entry = pattern.program_set[r];
            entry.port_mask = static_cast<uint16_t>(1u << (ports_[p][r] - 1));
            entry.status = static_cast<uint8_t>(0xC0 | (chans_[p][r] - 1));
            // 0 (none) is stored as 255, which programs_of reads back as none.
            entry.program = static_cast<uint8_t>(progs_[p][r] == 0 ? 255 : progs_[p][r] - 1);
        }
    }
    tk_.ctx.settings.work_changed = 1;
}

int ProgramSetsDialog::run() {
    draw();
    const auto on_event = [this](const ui::DialogEvent& e) {
        if (!e.click || e.hit < 0) return;
        bool changed = false;
        if (choice_.click(e.hit, changed)) {
            if (changed) show_values();
        } else if (e.hit >= kCellFirst && e.hit < kSend) {
            const int r = (e.hit - kCellFirst) / kSetColumns;
            const int c = (e.hit - kCellFirst) % kSetColumns;
            // Ports and channels start at 1, programs at 0, which means none.
            column(c)[r] = ui::edit_value(tk_, e.hit, column(c)[r], c == 2 ? 0 : 1, high(c), kColumnInfo[c].maxchar);
        } else if (e.hit == kSend) {
            send();
        } else if (e.hit == kClear) {
            clear();
        }
    };
    return ui::modal_dialog(tk_, kSetsOk, kSetsCancel, on_event, [this] {
        store();
        // Names may have been edited, so the name redraw flag is always returned.
        return kRedrawNames;
    });
}

}  // namespace

int program_sets_dialog(ui::ProgramToolkit& tk, Playback& pb, int p) { return ProgramSetsDialog(tk, pb, p).run(); }

}  // namespace kadenzo
