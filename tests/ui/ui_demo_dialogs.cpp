// The demo's dialogs: each opens the dbox, draws, loops on dialog events and
// closes with the page redrawn.
#include "ui_demo_dialogs.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "platform/keys.h"
#include "toolkit/confirm_replace.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/entry.h"
#include "toolkit/fsel.h"
#include "toolkit/input.h"
#include "toolkit/modal.h"

namespace kadenzo::ui::demo {

namespace {

// Each value is a button index in the dbox, and SAMPLE_BUTTONS is their count for dbox_open;
// STRAIGHT, SWING and SHUFFLE must stay consecutive, because the feel is computed as the hit minus
// STRAIGHT.
enum SampleButton { OK, CANCEL, TEMPO, BEATS, STRAIGHT, SWING, SHUFFLE, NAME, DISABLED, SAMPLE_BUTTONS };
const char* const kFeels[] = {"Straight", "Swing", "Shuffle"};

void open_sample_dialog(ProgramToolkit& tk, const SampleValues& v) {
    dbox_open(tk, SAMPLE_BUTTONS, 120, 60, 600, 300);
    dbox_button(tk, OK, 180, 80, 280, 101, "OK");
    dbox_button(tk, CANCEL, 440, 80, 540, 101, "Cancel");
    dbox_button(tk, TEMPO, 220, 254, 280, 271, std::to_string(v.tempo));
    dbox_button(tk, BEATS, 380, 254, 430, 271, std::to_string(v.beats));
    // The three option buttons sit 120 apart (x 200, 320, 440), and their labels are drawn at the
    // same spacing further down.
    for (int i = 0; i < 3; ++i) dbox_button(tk, STRAIGHT + i, 200 + 120 * i, 222, 220 + 120 * i, 234, "");
    dbox_button(tk, NAME, 200, 188, 440, 205, "");
    dbox_button(tk, DISABLED, 460, 188, 580, 205, "Disabled");
    dbox_draw(tk, 1, 3, "Sample Dialog");
    // A heavier frame marks OK as the default, matching Enter accepting in the loop below.
    frame_box(tk, tk.dbox.br[OK], 3);  // the default button
    draw_text(tk, 140, 258, "Tempo:");
    draw_text(tk, 300, 258, "Beats:");
    draw_text(tk, 140, 224, "Feel:");
    for (int i = 0; i < 3; ++i) draw_text(tk, 226 + 120 * i, 224, kFeels[i]);
    draw_options(tk, STRAIGHT, 3, v.feel);
    draw_text(tk, 140, 192, "Name:");
    draw_field(tk, tk.dbox.br[NAME], v.name);
    grey_inside(tk, tk.dbox.br[DISABLED]);
    draw_text(tk, 140, 150, "Colours:");
    for (int c = 0; c < 8; ++c) paint_box(tk, gfx::Rect(220 + 40 * c, 140, 250 + 40 * c, 165), 1, c + 8);
}

}  // namespace

SampleValues sample_dialog(ProgramToolkit& tk) {
    SampleValues v;
    open_sample_dialog(tk, v);
    for (;;) {
        const DialogEvent e = dialog_event(tk);
        // Enter or a click on OK accepts, and Escape or a click on Cancel ends without accepting;
        // events that are not clicks are skipped.
        if (e.accept() || (e.click && e.hit == OK)) {
            v.accepted = true;
            break;
        }
        if (e.cancel() || (e.click && e.hit == CANCEL)) break;
        if (!e.click) continue;
        // The typed value is clamped into the given range, so typing 999 for the tempo gives 300.
        if (e.hit == TEMPO) v.tempo = edit_value(tk, TEMPO, v.tempo, 20, 300, 3);
        else if (e.hit == BEATS) v.beats = edit_value(tk, BEATS, v.beats, 1, 32, 2);
        else if (e.hit >= STRAIGHT && e.hit <= SHUFFLE) {
            // For example, a hit on SWING gives feel 1, and draw_options redraws the group with
            // only that button marked.
            v.feel = e.hit - STRAIGHT;
            draw_options(tk, STRAIGHT, 3, v.feel);
        } else if (e.hit == NAME) {
            // 25 bytes hold 24 characters plus the terminator, and zero filling keeps text.data()
            // terminated.
            std::array<char, 25> text{};
            textbox(tk, tk.dbox.br[NAME], 24, v.name, text);
            v.name = text.data();
        }
    }
    dbox_close(tk, 0);
    return v;
}

namespace {

enum SaveButton { SAVE_OK, SAVE_CANCEL, SAVE_BUTTONS };
// One rectangle is shared by the drawing, by getchar and by the file selector, so typed and picked
// names appear in the same box.
const gfx::Rect kNameField(180, 277, 420, 294);

void open_save_dialog(ProgramToolkit& tk, std::span<char> name) {
    dbox_open(tk, SAVE_BUTTONS, 60, 132, 660, 320);
    dbox_button(tk, SAVE_OK, 500, 210, 620, 235, "OK");
    dbox_button(tk, SAVE_CANCEL, 500, 165, 620, 190, "Cancel");
    dbox_draw(tk, 1, 3, "Save File");
    frame_box(tk, tk.dbox.br[SAVE_OK], 3);
    draw_text(tk, 90, 282, "File name:");
    frame_box(tk, kNameField, 1);
    draw_field(tk, kNameField, "*.kdz");
    fsel_open(tk, 90, 258, name, "*.kdz", "*.mid", &kNameField);
}

// 1 accept, 0 cancel, -1 go on. Keys go into the name field.
int save_dialog_step(ProgramToolkit& tk, std::span<char> name, int& confirm) {
    // A quit request cancels the dialog before any input is read.
    if (quit_requested(tk)) return 0;
    // The drive error is printed once, then reset so the next pass does not repeat it.
    if (tk.critical_error == 2) {
        std::printf("Sorry...Can't read that drive.\n");
        tk.critical_error = 0;
    }
    // The 36-byte buffer takes up to 35 characters plus the terminator; any key other than Enter
    // or Escape means another pass.
    const int key = ui::getchar(tk, kNameField, 35, name);
    if (key == platform::KEY_ENTER) return 1;
    if (key == platform::KEY_ESCAPE) return 0;
    if (key != 0) return -1;
    if (!(read_mouse(tk) & platform::BUTTON_LEFT)) {
        idle(tk);
        return -1;
    }
    // When fsel_mouse returns 4, the press is tested against OK and Cancel; otherwise a confirm
    // set by the selector accepts.
    if (fsel_mouse(tk, confirm) == 4) {
        const int hit = dbox_hit(tk);
        if (hit == SAVE_OK) return 1;
        if (hit == SAVE_CANCEL) return 0;
    }
    return confirm ? 1 : -1;
}

}  // namespace

std::string save_file_dialog(ProgramToolkit& tk) {
    std::array<char, 36> name{};
    open_save_dialog(tk, name);
    int result = -1;
    while (result < 0) {
        // confirm is reset on each pass, so a confirmation cannot carry over to a later press.
        int confirm = 0;
        result = save_dialog_step(tk, name, confirm);
        if (result != 1) continue;
        // An empty name, or a failed extension add, keeps the dialog open.
        if (name[0] == '\0' || !fsel_add_extension(tk, name, ".kdz", &kNameField)) {
            result = -1;
            continue;
        }
        int redraw = 0;
        // A nonzero answer keeps the dialog open, or cancels it when a quit was requested
        // meanwhile.
        if (confirm_replace(tk, name.data(), redraw) != 0) result = quit_requested(tk) ? 0 : -1;
    }
    // The selector is freed before the dbox is closed.
    fsel_free(tk);
    dbox_close(tk, 0);
    return result == 1 ? std::string(name.data()) : std::string();
}

}  // namespace kadenzo::ui::demo
