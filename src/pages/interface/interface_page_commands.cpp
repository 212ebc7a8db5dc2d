// Opening the interface page, its keys, and leaving it: OK writes the edited
// headers back and installs the chosen driver, Cancel puts back the one that
// was installed before.
#include "pages/interface/interface_page.h"

#include "pages/interface/interface_page_layout.h"
#include "platform/keys.h"
#include "engine/driver_header.h"
#include "engine/interface_setup.h"
#include "toolkit/input.h"
#include "toolkit/menu_bar.h"
#include "shell/menu_tables.h"
#include "shell/messages.h"

namespace kadenzo::iface {

namespace {

constexpr int kNotInstalled = 4;     // "Sorry...MIDI/Sound driver isn't installed."
constexpr int kCantInitialize = 10;  // "Sorry...Can't initialize the selected"
constexpr const char* kWavBackend = "wavfile";  // "Synthesizer to WAV File"
constexpr const char* kWavDriverHint =
    "No sound card? Use Synthesizer to WAV File: each play is saved as kadenzo-001.wav, kadenzo-002.wav, ... "
    "in the current folder.";
constexpr const char* kUseWavDriver = "Use Synthesizer to WAV File";

}  // namespace

void InterfacePage::open_page() {
    ui::mbar_build(tk_);  // this page has no bar: the last page's goes
    register_areas(tk_);
    reason_.clear();
    scan_driver_list(ctx(), list_, services_.driver_dir);
    if (ctx().drv.driver_ready == -1) reason_ = failure_line(list_.selected, pb_.manager.open_failure);
    redraw(nullptr, -1);
    if (ctx().drv.driver_ready == -1) {
        ctx().drv.driver_ready = 0;
        if (show_message(kNotInstalled, list_.selected)) leave_to(previous());
    }
}

bool InterfacePage::key_leaves(int code, bool extended) {
    if (extended) return false;
    if (code == platform::KEY_ENTER) return ok();
    if (code == platform::KEY_ESCAPE) {
        cancel();
        return true;
    }
    return false;
}

bool InterfacePage::ok() {
    press_button(kAreaOk);
    return install_selected();
}

// With no driver chosen, nothing happens.
bool InterfacePage::install_selected() {
    const int row = list_.selected;
    if (!holds_driver(row)) return false;
    const std::filesystem::path& dir = services_.driver_dir;
    // Settings that could not be saved would be lost with the install: the
    // user stays, and every driver file is as it was.
    if (const auto failed = write_back_headers(ctx(), list_, dir); !failed.empty()) {
        reason_ = "Can't write to file " + failed.front();
        draw_reason();
        ui::present(tk_);
        return false;
    }
    const bool renamed = install_listed_driver(ctx(), list_, dir);
    load_interface(ctx(), pb_.manager, dir);
    if (ctx().drv.driver_ready == 1) return true;
    if (renamed) uninstall_listed_driver(ctx(), list_, dir);
    reason_ = failure_line(row, renamed ? pb_.manager.open_failure
                                        : listed_home_name(ctx(), row) + " is missing or holds another driver");
    draw_reason();
    if (show_message(kCantInitialize, row)) return true;
    draw_rows();
    ui::present(tk_);
    return false;
}

void InterfacePage::cancel() {
    press_button(kAreaCancel);
    if (reinstall_driver(list_, services_.driver_dir)) load_interface(ctx(), pb_.manager, services_.driver_dir);
}

// The numbered message; then the whole reason in a box of its own, wrapped
// over as many lines as it needs, when the reason line had to cut it or when
// the way to sound without a sound card can be offered: a driver other than
// the WAV-file one failed, and that one is listed. Its button installs it
// at once; true when it did (the page is then left as after OK).
bool InterfacePage::show_message(int n, int failed_row) {
    if (ui::show_message(tk_, n) != 0) redraw(nullptr, -1);
    const int wav_row = wav_driver_row();
    const bool offer_wav = wav_row >= 0 && wav_row != failed_row;
    if (reason_fits() && !offer_wav) return false;
    std::vector<std::string> paragraphs{reason_};
    std::vector<std::string> buttons{"Drats!"};
    if (offer_wav) {
        paragraphs.emplace_back(kWavDriverHint);
        buttons.emplace_back(kUseWavDriver);
    }
    const ui::NoticeAnswer answer = ui::show_notice(tk_, paragraphs, buttons);
    if (answer.screen_lost) redraw(nullptr, -1);
    if (answer.button != 1) return false;
    click_use(wav_row);
    ui::present(tk_);
    return install_selected();
}

// The row of the WAV-file driver (its file names the "wavfile" back end), -1 none.
int InterfacePage::wav_driver_row() const {
    const std::filesystem::path& dir = services_.driver_dir;
    for (int row = 0; row < list_.count; ++row) {
        if (!home_file_holds_row(tk_.ctx, row, dir)) continue;
        const auto file = read_driver_file(dir / listed_home_name(tk_.ctx, row));
        if (file && file->backend_name == kWavBackend) return row;
    }
    return -1;
}

// "<description>: <why>", naming the driver the reason is about.
std::string InterfacePage::failure_line(int row, const std::string& why) const {
    if (!holds_driver(row)) return why;
    std::string name = fixed_text(listed_header(tk_.ctx, row).description);
    if (name.empty()) name = listed_home_name(tk_.ctx, row);
    return name + ": " + why;
}

}  // namespace kadenzo::iface
