// The MIDI-file load page's frame: building it, its loop, and opening a file.
#include "pages/midiload/smf_load_page.h"

#include <cstring>
#include <string>

#include "dialogs/files/file_dialog.h"
#include "pages/midiload/smf_load_layout.h"
#include "platform/keys.h"
#include "toolkit/input.h"
#include "toolkit/menu_bar.h"
#include "shell/menu_tables.h"

namespace kadenzo::midiload {

// share_measures_ reads services_ and not services. services has already been moved from, and
// services_ is declared first, so it is set up first.
SmfLoadPage::SmfLoadPage(ui::ProgramToolkit& tk, SmfLoadServices services)
    : ui::Page(tk, PageId::midi_load, services.answer_quit_request), services_(std::move(services)),
      share_measures_(services_.share_measures) {
    // The lambda captures this, so any dialog that uses these services opens files through this
    // page's own reader.
    services_.files.smf_open = [this](Context&) { return smf_open(); };
}

// The areas are registered before the first full redraw.
void SmfLoadPage::open() {
    ui::mbar_build(tk_);  // none: this page has no menu bar
    register_areas(tk_);
    redraw(nullptr, kRedrawAll);
}

ui::NextPage SmfLoadPage::on_key(int code, bool extended) { return back_if(!extended && code == platform::KEY_ESCAPE); }

ui::NextPage SmfLoadPage::on_mouse(int buttons) { return back_if(press(buttons) != 0); }

// Any file already held is dropped first, so when reading fails no file is held. The name runs up
// to the first NUL or the buffer's end, and an empty name counts as failure. After a good read,
// every track starts off and the list shows its first track.
int SmfLoadPage::smf_open() {
    close_file();
    const FileName& buffer = ctx().settings.midi_file_name;
    const std::string name(buffer.data(), ::strnlen(buffer.data(), buffer.size()));
    SmfFile file;
    if (name.empty() || !read_smf_file(name, file).ok) return 1;
    file_ = std::move(file);
    track_on_.assign(file_.tracks.size(), 0);
    first_track_ = 0;
    return 0;
}

// Resets to the empty file that has_file treats as none, with no track flags and the list back at
// its top.
void SmfLoadPage::close_file() {
    file_ = SmfFile{};
    track_on_.clear();
    first_track_ = 0;
}

}  // namespace kadenzo::midiload
