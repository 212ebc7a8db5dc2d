// The pattern page's frame: building it, its loop, and the calls through
// which transport and MIDI input draw on it.
#include "pages/pattern/pattern_page.h"

#include <algorithm>

#include "pages/base/editing_page.h"
#include "dialogs/pattern/pattern_dialogs.h"
#include "pages/pattern/pattern_page_layout.h"
#include "engine/midi_input.h"
#include "engine/transport.h"
#include "toolkit/dbox.h"
#include "toolkit/input.h"
#include "toolkit/menu_bar.h"
#include "shell/menu_tables.h"

namespace kadenzo::pattern {

// The tempo slider is given the number area, the inside of that area and the slider area, all
// taken from the fixed layout.
PatternPage::PatternPage(ui::ProgramToolkit& tk, Playback& pb, PageServices services, PatternDialogs dialogs)
    : EditingPage(tk, PageId::pattern, pb, std::move(services)),
      dialogs_(std::move(dialogs)),
      tempo_(tk, pb,
             TempoPlace{kAreaTempoNumber, fixed_area(kAreaTempoNumber), fixed_area(kAreaTempoNumber).inside(),
                        fixed_area(kAreaTempoSlider)}) {
    // The grid geometry is worked out from the current pattern. after_undo works it out again,
    // because the current pattern can change under it.
    grid_ = grid_geometry(tk_.kit, current());
}

void PatternPage::open() {
    // The view callbacks are installed before the first full redraw, so transport drawing reaches
    // this page from its first frame.
    ui::mbar_build(tk_);
    register_areas(tk_);
    install_view();
    tempo_.opened();
    redraw(nullptr, kRedrawAll);
}

void PatternPage::follow() {
    // MIDI input is polled first, so a take-over that it causes is seen in the same pass.
    midi_input_poll(pb_);
    PlayState& play = ctx().play;
    if (play.play_display & kDisplayTakeOver) {
        // Both the take-over and queued bits are cleared whether or not a switch follows. A queued
        // number that is out of range or equals the current one still consumes the flags.
        play.play_display = static_cast<int16_t>(play.play_display & ~(kDisplayTakeOver | kDisplayQueued));
        const int queued = play.queued_pattern;
        const int old = ctx().settings.current_pattern;
        // For example, with queue 3 and current 1, button 1 is drawn normal, current_pattern
        // becomes 3, and button 3 is drawn as current. The names, the grid and the line column are
        // then redrawn for pattern 3.
        if (queued >= 0 && queued < kPatternCount && queued != old) {
            draw_pattern_button(old, PatternButtonLook::normal);
            ctx().settings.current_pattern = static_cast<int16_t>(queued);
            draw_pattern_button(queued, PatternButtonLook::current);
            redraw(nullptr, kRedrawNames | kRedrawGrid | kRedrawLineColumn);
        }
    }
    // The position bit is not cleared here, so the ball is redrawn on every pass while the bit
    // stays set.
    if (play.play_display & kDisplayPosition) draw_marker(pb_);
}

void PatternPage::after_undo() {
    // The geometry is rebuilt before redrawing, since the grid drawing depends on it.
    grid_ = grid_geometry(tk_.kit, current());
    redraw(nullptr, kRedrawAll);
}

std::optional<GridCell> PatternPage::cell_at_pointer() const {
    // This uses the pointer from the last mouse read, in device coordinates, so the result is none
    // when that point lies outside every cell.
    const ui::DevicePoint p = ui::mouse_to_device(tk_);
    return cell_at(grid_, p.x, p.y);
}

void PatternPage::install_view() {
    TransportView& v = pb_.view;
    // Each callback captures this, so transport and MIDI code draw through this page object.
    v.press_play = [this] { press_play(); };
    v.pattern_button = [this](int p, PatternButtonLook look) { draw_pattern_button(p, look); };
    v.show_pattern_number = [this](int p) { draw_pattern_button(p, PatternButtonLook::current); };
    v.redraw_pattern_page = [this] { redraw(nullptr, kRedrawNames | kRedrawGrid | kRedrawLineColumn); };
    v.tempo_control = [this] { draw_tempo_control(); };
    v.marker = [this](const MarkerSpot& spot, bool draw) { draw_ball(spot, draw); };
    v.draw_note = [this](int line, int start, int length, int loudness) {
        // Notes are drawn only while the pattern page is current, because the transport can call
        // this while another page is showing.
        if (ctx().settings.current_page == PageId::pattern) draw_note(line, start, length, loudness);
    };
}

}  // namespace kadenzo::pattern
