// "Select Display Colors" and "Select Pattern Display Attributes": a few
// items (screen colours, or pattern types), one of them edited at a time and
// pointed at by the marker; palette buttons give the edited item a colour or
// a fill pattern, and its sample shows the result at once.
#include <array>
#include <string>

#include "model/redraw_flags.h"
#include "gfx/patterns.h"
#include "dialogs/pattern/display_dialogs.h"
#include "platform/keys.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/modal.h"
#include "toolkit/swatches.h"

namespace kadenzo::pattern {

namespace {


// The item a key chooses among `count` items: F1.. pick one, Tab and
// Shift-Tab step with wrap-around; -1 for any other key.
int item_for_key(const ui::DialogEvent& e, int item, int count) {
    // Clicks and right-button events never choose an item, so a click goes on unchanged to the
    // caller's button handling.
    if (e.click || e.right) return -1;
    // Plain Tab steps forward with wrap-around: with 3 items, item 2 goes to 0.
    if (!e.extended) return e.key == platform::KEY_TAB ? (item + 1) % count : -1;
    // Shift-Tab steps back. Adding count before the modulo keeps the result non-negative, so item
    // 0 of 3 goes to 2.
    if (e.key == platform::SCAN_SHIFT_TAB) return (item + count - 1) % count;
    // F1 picks item 0, F2 item 1, and so on. Function keys past the last item return -1.
    if (e.key >= platform::SCAN_F1 && e.key < platform::SCAN_F1 + count) return e.key - platform::SCAN_F1;
    return -1;
}

// --- "Select Display Colors" ---

constexpr int kScreenItems = 3;
// Button indices run as follows: the palette first (so hit minus kColourFirst is the colour
// number), then one sample per screen item, one marker per item, Cancel and OK. run tests hit
// ranges in this order.
constexpr int kColourFirst = 0;
constexpr int kSampleFirst = kColourFirst + ui::kColourCount;
constexpr int kMarkerFirst = kSampleFirst + kScreenItems;
constexpr int kCancel = kMarkerFirst + kScreenItems;
constexpr int kOk = kCancel + 1;
// The label order matches colours_ and store: foreground, background, unused area.
constexpr std::array<const char*, kScreenItems> kScreenLabels{"Foreground", "Background", "Unused Area"};

class DisplayColors {
public:
    // colours_ starts as a copy of the three stored colours, in label order.
    explicit DisplayColors(ui::ProgramToolkit& tk) : tk_(tk), s_(tk.ctx.settings) {
        colours_ = {s_.color_foreground, s_.color_background, s_.color_unused};
    }
    int run();

private:
    const gfx::Rect& button(int i) const { return tk_.dbox.br[i]; }
    void draw();
    void choose(int item);
    void store();

    ui::ProgramToolkit& tk_;
    Settings& s_;
    // These are the edited colours, written back to the settings only by store.
    std::array<int16_t, kScreenItems> colours_{};
    // This is the item that palette clicks recolour; it starts at the foreground.
    int item_ = 0;
};

void DisplayColors::draw() {
    ui::dbox_open(tk_, kOk + 1, 153, 134, 566, 326);
    ui::place_button_grid(tk_, kColourFirst, ui::kColourCount, 4, gfx::Rect(193, 247, 233, 259), 44, 15);
    for (int k = 0; k < kScreenItems; ++k) {
        // Items stack downward 31 apart: foreground at 253, background at 222, unused area at 191.
        const int y = 253 - 31 * k;
        ui::dbox_button(tk_, kSampleFirst + k, 438, y, 526, y + 15, "");
        ui::dbox_button(tk_, kMarkerFirst + k, 415, y, 430, y + 15, "");
    }
    ui::dbox_button(tk_, kCancel, 271, 154, 355, 171, "Cancel");
    ui::dbox_button(tk_, kOk, 365, 154, 449, 171, "OK");
    ui::dbox_draw(tk_, 1, ui::kDialogFrames, "Select Display Colors");
    ui::draw_text(tk_, 193, 265, "Select Color");
    ui::draw_colour_buttons(tk_, kColourFirst);
    for (int k = 0; k < kScreenItems; ++k) {
        ui::draw_text(tk_, 438, button(kSampleFirst + k).y2 + 4, kScreenLabels[k]);
        ui::paint_box(tk_, button(kSampleFirst + k), gfx::PATTERN_SOLID, colours_[k]);
        ui::draw_marker_cell(tk_, button(kMarkerFirst + k), k == item_);
    }
}

void DisplayColors::choose(int item) {
    // The old marker is cleared before the new one is drawn, so exactly one item shows as marked.
    if (item == item_) return;
    ui::draw_marker_cell(tk_, button(kMarkerFirst + item_), false);
    item_ = item;
    ui::draw_marker_cell(tk_, button(kMarkerFirst + item_), true);
}

// The new colours become the toolkit's drawing and erase colours.
void DisplayColors::store() {
    s_.color_foreground = colours_[0];
    s_.color_background = colours_[1];
    s_.color_unused = colours_[2];
    s_.work_changed = 1;
    // Only foreground and background go to the toolkit; the unused-area colour is kept in the
    // settings alone.
    tk_.color_foreground = s_.color_foreground;
    tk_.color_background = s_.color_background;
    ui::use_normal_colours(tk_);
}

int DisplayColors::run() {
    draw();
    const auto on_event = [this](const ui::DialogEvent& e) {
        // A key may move the marker. Since a key is no click, the next line then returns.
        if (const int item = item_for_key(e, item_, kScreenItems); item >= 0) choose(item);
        if (!e.click || e.hit < 0) return;
        if (e.hit < kSampleFirst) {
            // A palette click recolours only the edited item and repaints just its sample.
            colours_[item_] = static_cast<int16_t>(e.hit - kColourFirst);
            ui::paint_box(tk_, button(kSampleFirst + item_), gfx::PATTERN_SOLID, colours_[item_]);
        } else if (e.hit < kCancel) {
            // An item's sample and marker both map to that item: with 3 items, the marker of item
            // 2 is kMarkerFirst+2, and (3+2)%3 = 2.
            choose((e.hit - kSampleFirst) % kScreenItems);
        }
    };
    // On OK the settings and toolkit colours are updated and kRedrawAll asks for the whole page.
    // Cancel leaves everything as it was.
    return ui::modal_dialog(tk_, kOk, kCancel, on_event, [this] {
        store();
        return kRedrawAll;
    });
}

// --- "Select Pattern Display Attributes" ---

constexpr int kTypes = 4;
// This uses the same scheme with fill patterns placed before colours: patterns, colours, four
// samples, four markers, Cancel, OK.
constexpr int kTypePatternFirst = 0;
constexpr int kTypeColourFirst = kTypePatternFirst + ui::kFillPatternCount;
constexpr int kTypeSampleFirst = kTypeColourFirst + ui::kColourCount;
constexpr int kTypeMarkerFirst = kTypeSampleFirst + kTypes;
constexpr int kTypeCancel = kTypeMarkerFirst + kTypes;
constexpr int kTypeOk = kTypeCancel + 1;
constexpr std::array<const char*, kTypes> kTypeLabels{"Has Drawn Notes Only", "Notes with Auto Fill",
                                                      "Has Auto Fill Only", "Empty Pattern"};

class PatternAttributes {
public:
    explicit PatternAttributes(ui::ProgramToolkit& tk)
        : tk_(tk), s_(tk.ctx.settings), colours_(s_.type_color), patterns_(s_.type_pattern) {}
    int run();

private:
    const gfx::Rect& button(int i) const { return tk_.dbox.br[i]; }
    void draw();
    // A sample shows its type's fill pattern in its type's colour, so a click on either palette
    // repaints it.
    void paint_sample(int k) { ui::paint_box(tk_, button(kTypeSampleFirst + k), patterns_[k], colours_[k]); }
    void choose(int type);

    ui::ProgramToolkit& tk_;
    Settings& s_;
    std::array<int16_t, kTypes> colours_;
    std::array<int16_t, kTypes> patterns_;
    int type_ = 0;
};

void PatternAttributes::draw() {
    ui::dbox_open(tk_, kTypeOk + 1, 4, 99, 715, 326);
    ui::place_button_grid(tk_, kTypePatternFirst, ui::kFillPatternCount, 4, gfx::Rect(238, 260, 278, 272), 44, 15);
    ui::place_button_grid(tk_, kTypeColourFirst, ui::kColourCount, 4, gfx::Rect(36, 259, 76, 271), 44, 15);
    for (int k = 0; k < kTypes; ++k) {
        // Type rows run downward 15 apart from 260, in step with the labels at 263-15k.
        ui::dbox_button(tk_, kTypeSampleFirst + k, 466, 260 - 15 * k, 506, 272 - 15 * k, "");
        ui::dbox_button(tk_, kTypeMarkerFirst + k, 448, 260 - 15 * k, 463, 272 - 15 * k, "");
    }
    ui::dbox_button(tk_, kTypeCancel, 271, 119, 355, 136, "Cancel");
    ui::dbox_button(tk_, kTypeOk, 365, 119, 449, 136, "OK");
    ui::dbox_draw(tk_, 1, ui::kDialogFrames, "Select Pattern Display Attributes");
    ui::frame_box(tk_, gfx::Rect(440, 209, 682, 289), 1);
    ui::draw_text(tk_, 448, 278, "Type of Pattern");
    ui::draw_text(tk_, 238, 278, "Select Pattern");
    ui::draw_text(tk_, 36, 278, "Select Color");
    ui::draw_pattern_buttons(tk_, kTypePatternFirst);
    ui::draw_colour_buttons(tk_, kTypeColourFirst);
    for (int k = 0; k < kTypes; ++k) {
        ui::draw_text(tk_, 514, 263 - 15 * k, kTypeLabels[k]);
        paint_sample(k);
        ui::draw_marker_cell(tk_, button(kTypeMarkerFirst + k), k == type_);
    }
}

void PatternAttributes::choose(int type) {
    if (type == type_) return;
    ui::draw_marker_cell(tk_, button(kTypeMarkerFirst + type_), false);
    type_ = type;
    ui::draw_marker_cell(tk_, button(kTypeMarkerFirst + type_), true);
}

int PatternAttributes::run() {
    draw();
    const auto on_event = [this](const ui::DialogEvent& e) {
        if (const int type = item_for_key(e, type_, kTypes); type >= 0) choose(type);
        if (!e.click || e.hit < 0) return;
        if (e.hit < kTypeColourFirst) {
            // Hits below kTypeColourFirst are pattern buttons, so the hit index is the pattern
            // number.
            patterns_[type_] = static_cast<int16_t>(e.hit - kTypePatternFirst);
            paint_sample(type_);
        } else if (e.hit < kTypeSampleFirst) {
            colours_[type_] = static_cast<int16_t>(e.hit - kTypeColourFirst);
            paint_sample(type_);
        } else if (e.hit < kTypeCancel) {
            // The marker of type 3 is kTypeMarkerFirst+3, and (4+3)%4 = 3, the same as its sample.
            choose((e.hit - kTypeSampleFirst) % kTypes);
        }
    };
    return ui::modal_dialog(tk_, kTypeOk, kTypeCancel, on_event, [this] {
        // Both arrays are written back whole, so every type edited during the dialog is stored at
        // once.
        s_.type_color = colours_;
        s_.type_pattern = patterns_;
        s_.work_changed = 1;
        return kRedrawScoreGrid;
    });
}

}  // namespace

int display_colors_dialog(ui::ProgramToolkit& tk) { return DisplayColors(tk).run(); }

int pattern_attributes_dialog(ui::ProgramToolkit& tk) { return PatternAttributes(tk).run(); }

}  // namespace kadenzo::pattern
