// The MIDI-file load page's frame: building it, its loop, and opening a file.
#include "midiload/smf_load_page.h"

#include <cstring>
#include <string>

#include "files/file_dialog.h"
#include "midiload/smf_load_layout.h"
#include "platform/keys.h"
#include "ui/input.h"
#include "ui/menu_bar.h"

namespace kadenzo::midiload {

SmfLoadPage::SmfLoadPage(ui::Toolkit& tk, SmfLoadServices services) : tk_(tk), services_(std::move(services)) {
    // The file services' open action calls back into this page through the captured pointer.
    services_.files.smf_open = [this](Context&) { return smf_open(); };
}

int SmfLoadPage::run(int previous) {
    ctx().settings.current_page = page_value(PageId::midi_load);
    tk_.page_redraw[page_value(PageId::midi_load)] = [this](const gfx::Rect* rect, int flags) { redraw(rect, flags); };
    ui::mbar_build(tk_);  // none: this page has no menu bar
    register_areas(tk_);
    redraw(nullptr, kRedrawAll);
    for (;;) {
        // Only step returning nonzero ends the loop; a quit request that is answered keeps the
        // page running.
        if (step() != 0) break;
    }
    close_file();
    return previous;
}

int SmfLoadPage::step() {
    if (ui::quit_requested(tk_)) {
        if (services_.answer_quit_request) services_.answer_quit_request();
        return 0;
    }
    ui::tick(tk_);
    // Only an unextended Escape ends the page; other keys are read and ignored.
    if (ui::poll_key(tk_)) return tk_.extended_key == 0 && tk_.key_code == platform::KEY_ESCAPE ? 1 : 0;
    if (const int buttons = ui::read_mouse(tk_); buttons != 0) return on_mouse(buttons);
    ui::idle(tk_);
    return 0;
}

int SmfLoadPage::smf_open() {
    close_file();
    const FileName& buffer = ctx().settings.midi_file_name;
    // strnlen keeps the name within the buffer when it holds no terminating NUL.
    const std::string name(buffer.data(), ::strnlen(buffer.data(), buffer.size()));
    SmfFile file;
    // On an empty name or a failed read the page is left with no file, because close_file already
    // ran.
    if (name.empty() || !read_smf_file(name, file).ok) return 1;
    file_ = std::move(file);
    // One flag per track, all starting at zero.
    track_on_.assign(file_.tracks.size(), 0);
    first_track_ = 0;
    return 0;
}

void SmfLoadPage::close_file() {
    file_ = SmfFile{};
    track_on_.clear();
    first_track_ = 0;
}

}  // namespace kadenzo::midiload
