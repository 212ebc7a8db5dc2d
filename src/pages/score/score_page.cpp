// The score page's frame: building it, its loop, and the calls through which
// transport draws on it.
#include "pages/score/score_page.h"

#include <algorithm>

#include "pages/base/editing_page.h"
#include "engine/midi_input.h"
#include "engine/transport.h"
#include "toolkit/dbox.h"
#include "toolkit/input.h"
#include "toolkit/menu_bar.h"
#include "shell/menu_tables.h"

namespace kadenzo {

// The grid geometry and its area are computed here as well as in score_build, so grid() and the
// pointer-to-cell lookup have values before the page is first opened.
ScorePage::ScorePage(ui::ProgramToolkit& tk, Playback& pb, PageServices services, ui::PageDialogs dialogs)
    : EditingPage(tk, PageId::score, pb, std::move(services)),
      dialogs_(std::move(dialogs)),
      tempo_(tk, pb, TempoPlace{kScoreTempoNumber, kScoreTempoNumberRect, kScoreTempoNumberRect, kScoreTempoSliderRect}) {
    grid_ = score_grid_geometry(tk_.kit);
    grid_area_ = score_grid_area(tk_.kit, grid_);
}

void ScorePage::score_build() {
    ctx().settings.current_page = page_value(PageId::score);
    // The registered lambda captures this, so the page must outlive its entry in page_redraw;
    // other code redraws the page through that slot.
    tk_.page_redraw[page_value(PageId::score)] = [this](const gfx::Rect* rect, int flags) { redraw(rect, flags); };
    ui::mbar_build(tk_);
    grid_ = score_grid_geometry(tk_.kit);
    grid_area_ = score_grid_area(tk_.kit, grid_);
    register_score_areas(tk_, grid_);
    // The view kept from an earlier visit may not fit a score loaded since.
    Score& score = ctx().score;
    // Example: with 40 measures and kScoreColumns at 28 the first column may be at most 12, so a
    // kept first_measure of 20 becomes 12.
    score.first_measure = static_cast<int16_t>(std::clamp<int>(score.first_measure, 0, score.measure_count - kScoreColumns));
    score.first_row = static_cast<int16_t>(std::clamp<int>(score.first_row, 0, kLastFirstRow));
    // Installed last, so the transport's callbacks only start reaching this page once its areas
    // and geometry are in place.
    install_view();
}

void ScorePage::open() {
    score_build();
    redraw(nullptr, kRedrawAll);
}

void ScorePage::follow() {
    // The playback is answered before MIDI input is polled on each pass of the loop.
    follow_playback();
    midi_input_poll(pb_);
}

void ScorePage::follow_playback() {
    PlayState& play = ctx().play;
    if (play.play_display & kDisplayScrollScore) {
        // The scroll request is cleared as it is taken, so each request moves the view at most
        // once.
        play.play_display = static_cast<int16_t>(play.play_display & ~kDisplayScrollScore);
        // Clamped the same way as in score_build: a requested 30 with 40 measures and 28 columns
        // gives 12.
        const int v = std::clamp<int>(play.display_first_measure, 0, ctx().score.measure_count - kScoreColumns);
        play.display_first_measure = 0;
        // The grid is redrawn and presented only when the view really moved.
        if (v != ctx().score.first_measure) {
            ctx().score.first_measure = static_cast<int16_t>(v);
            grid_draw();
            ui::present(tk_);
        }
    }
    // This flag is not cleared here, so the marker is drawn again on every pass while it stays
    // set.
    if (play.play_display & kDisplayPosition) {
        draw_marker(pb_);
        ui::present(tk_);
    }
    // A stop request is acted on only while playback is still running.
    if (play.stop_request != 0 && ctx().rt.playing != 0) {
        stop_playback(pb_);
        ui::present(tk_);
    }
}

bool ScorePage::grid_cell_at_pointer(int& column, int& row) const {
    // The pointer is turned into device pixels because the grid's column and row edges are kept in
    // device pixels.
    const ui::DevicePoint p = ui::mouse_to_device(tk_);
    return score_cell_at(grid_, p.x, p.y, column, row);
}

// The thumb lies on its track, so the areas are tried one by one rather than
// by the lowest id under the pointer.
int ScorePage::score_hit() {
    // The first area in this order that holds the pointer wins, so the four fixed areas come
    // before the name cells.
    for (int id : {kScorePlay, kScoreTempoNumber, kScoreTempoSlider, kScoreHThumb})
        if (ui::mouse_in(tk_, tk_.sbox.br[id])) return id;
    for (int id = kScoreNameCell; id < kScoreNameCell + kScoreRows; ++id)
        if (ui::mouse_in(tk_, tk_.sbox.br[id])) return id;
    return -1;
}

void ScorePage::install_view() {
    TransportView& v = pb_.view;
    // The view is reset first, so no callback installed by a page shown earlier remains; the
    // marker callback draws only spots that belong to the score page.
    v = TransportView{};
    v.press_play = [this] { press_play(); };
    v.tempo_control = [this] { draw_tempo_control(); };
    v.marker = [this](const MarkerSpot& spot, bool draw) {
        if (spot.page == PageId::score) draw_marker_at(spot.position, draw);
    };
}

}  // namespace kadenzo
