// The MIDI-file load page, page 4: the user picks a Standard MIDI File, sees
// its format and tracks, chooses the channels and tracks to take, how the
// meters and the drum lines are found, and "Load" turns the file into the
// document's patterns and score. Playback is polled between all its steps.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/redraw_flags.h"
#include "dialogs/files/file_dialog.h"
#include "formats/smf_import.h"
#include "formats/smf_reader.h"
#include "shell/page.h"
#include "shell/program_toolkit.h"

namespace kadenzo::midiload {

// Redraw flags of the page (kRedrawAll asks for everything).
inline constexpr int kRedrawFileInfo = 0x01;
inline constexpr int kRedrawFilters = 0x02;
inline constexpr int kRedrawTracks = 0x04;
inline constexpr int kRedrawButtons = 0x08;

// What the page needs from the program around it; a hook left empty does
// nothing when chosen.
struct SmfLoadServices {
    // The file dialogs' services: the kit loader for "Load Kit..." (the page
    // sets smf_open to its own reader).
    FileDialogServices files;
    // "Design Metric Structure": edits import_beats and import_divisions;
    // returns the page's redraw flags.
    std::function<int(ui::ProgramToolkit&)> design_meter;
    // "Design Drum Kit": edits the DrumKit; returns the page's redraw flags.
    std::function<int(ui::ProgramToolkit&)> design_kit;
    // The busy indicator while the import runs; busy_hide returns 1 when
    // the screen under it could not be put back.
    std::function<void(ui::ProgramToolkit&, std::string_view text)> busy_show;
    std::function<int(ui::ProgramToolkit&)> busy_hide;
    // The window was closed or the input ended.
    std::function<void()> answer_quit_request;
    // Whether identical measures share one pattern, as the last run left
    // it; a change is handed to keep_share_measures to be kept for the next.
    bool share_measures = true;
    std::function<void(bool)> keep_share_measures;
};

// The lines that say how much of the file an import with shared patterns
// took, when it could not take the whole song; none when it took it all.
std::vector<std::string> import_cut_message(const ImportReport& report);

// The page runs until the user leaves it ("Cancel", Escape, or after a
// "Load") and goes back to the page it came from.
class SmfLoadPage final : public ui::Page {
public:
    SmfLoadPage(ui::ProgramToolkit& tk, SmfLoadServices services);

    // Draws what the flags name (-1 everything), inside rect or everywhere.
    void redraw(const gfx::Rect* rect, int flags) override;

    // The file the page holds, read whole when it was chosen; none: format -1.
    const SmfFile& file() const { return file_; }
    const std::vector<int16_t>& track_on() const { return track_on_; }
    int first_track() const { return first_track_; }
    bool share_measures() const { return share_measures_; }
    // smf_open: reads the MIDI file named in midi_file_name; 0 = opened and
    // listed, 1 = it cannot be read or is not a MIDI file (no file is then
    // held).
    int smf_open();

private:
    // --- The loop (smf_load_page.cpp) ---
    void open() override;
    // The file is let go when the page is left.
    void close() override { close_file(); }
    ui::NextPage on_key(int code, bool extended) override;
    ui::NextPage on_mouse(int buttons) override;
    ui::NextPage back_if(bool leaving) const { return leaving ? ui::NextPage(previous()) : ui::kStay; }

    // --- Drawing (smf_load_draw.cpp) ---
    void draw_screen();
    void draw_button(int id, std::string_view label, bool dimmed = false);
    void draw_file_info();
    void draw_filters();
    void draw_channel(int c);
    void draw_choices();
    void draw_tracks();
    void draw_track_row(int row);
    void draw_thumb();
    void draw_share();
    bool has_file() const { return file_.format >= 0; }

    // --- Mouse (smf_load_mouse.cpp) ---
    // 1 when the press leaves the page, else 0.
    int press(int buttons);
    int click(int id);
    void toggle_channel(int c);
    void toggle_all_channels();
    void toggle_track_row(int row);
    void toggle_all_tracks();
    void toggle_share();
    void hold_arrow(int id);
    void page_bar();
    void scroll_by(int delta);

    // --- Actions (smf_load_commands.cpp) ---
    void view_files();
    void load_kit();
    void run_dialog(const std::function<int(ui::ProgramToolkit&)>& dialog);
    int load();
    bool show_message(int n);
    void close_file();

    Context& ctx() { return tk_.ctx; }

    SmfLoadServices services_;
    SmfFile file_;
    std::vector<int16_t> track_on_;
    int first_track_ = 0;
    bool share_measures_ = true;
};

}  // namespace kadenzo::midiload
