// The actions of the MIDI-file load page: choosing the file, the kit and
// meter dialogs, and "Load", which imports the file into the document.
#include <string>
#include <vector>

#include "dialogs/files/file_dialog.h"
#include "formats/smf_import.h"
#include "pages/midiload/smf_load_layout.h"
#include "pages/midiload/smf_load_page.h"
#include "toolkit/draw.h"
#include "toolkit/input.h"
#include "shell/messages.h"

namespace kadenzo::midiload {

std::vector<std::string> import_cut_message(const ImportReport& r) {
    if (r.imported < r.measures)
        return {"Sorry...only " + std::to_string(kPatternCount) + " different measures fit.",
                "Imported " + std::to_string(r.imported) + " of the file's " + std::to_string(r.measures) +
                    (r.past_score_end ? "+" : "") + " measures."};
    if (r.past_score_end)
        return {"Sorry...the score holds only " + std::to_string(kMeasureSlots) + " measures.",
                "Imported the file's first " + std::to_string(r.imported) + " measures."};
    return {};
}

// The file dialog reads the chosen file through smf_open and closes asking
// for the whole page; a file that cannot be read leaves none held.
void SmfLoadPage::view_files() {
    const bool had_file = has_file();
    if (file_command(tk_, FILE_SELECT_MIDI, services_.files) != 1 && had_file && !has_file())
        redraw(nullptr, kRedrawAll);
}

void SmfLoadPage::load_kit() { file_command(tk_, FILE_LOAD_KIT, services_.files); }

// Dialogs close through dbox_close, which redraws what they changed.
void SmfLoadPage::run_dialog(const std::function<int(ui::ProgramToolkit&)>& dialog) {
    if (dialog) dialog(tk_);
}

bool SmfLoadPage::show_message(int n) {
    return ctx().hooks.show_message && ctx().hooks.show_message(ctx(), n);
}

// "Load": 1 when the file was imported and the page is left, 0 when a
// message said why not.
int SmfLoadPage::load() {
    const ImportSettings& im = ctx().import;
    bool any_channel = false, any_track = false;
    for (int16_t c : im.channel_filter) any_channel = any_channel || c != 0;
    for (int16_t t : track_on_) any_track = any_track || t != 0;
    if (!any_channel || !any_track) {
        if (show_message(any_channel ? 7 : 6)) redraw(nullptr, kRedrawAll);
        return 0;
    }
    const gfx::Rect button = area_rect(kAreaLoad);
    ui::invert_inside(tk_, button);
    if (services_.busy_show) services_.busy_show(tk_, "Loading...");
    const ImportReport report = import_smf(ctx(), file_, track_on_, ImportOptions{share_measures_});
    bool lost_screen = services_.busy_hide && services_.busy_hide(tk_) != 0;
    if (const int n = import_message(report.outcome); n != 0) lost_screen = show_message(n) || lost_screen;
    if (const auto lines = import_cut_message(report); !lines.empty())
        lost_screen = ui::show_lines(tk_, lines) != 0 || lost_screen;
    if (lost_screen) redraw(nullptr, kRedrawAll);
    ui::invert_inside(tk_, button);
    ui::present(tk_);
    return 1;
}

}  // namespace kadenzo::midiload
