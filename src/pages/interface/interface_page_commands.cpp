// Opening the interface page, its keys, and leaving it: OK writes the edited
// headers back and installs the chosen driver, Cancel puts back the one that
// was installed before.
#include "pages/interface/interface_page.h"

#include "pages/interface/interface_page_layout.h"
#include "platform/keys.h"
#include "engine/interface_setup.h"
#include "toolkit/input.h"
#include "toolkit/menu_bar.h"
#include "shell/menu_tables.h"
#include "shell/messages.h"

namespace kadenzo::iface {

namespace {

constexpr int kNotInstalled = 4;     // "Sorry...MIDI/Sound driver isn't installed."
constexpr int kCantInitialize = 10;  // "Sorry...Can't initialize the selected"
constexpr int kReasonBoxWidth = 360;
constexpr const char* kWavDriverName = "Synthesizer to WAV File";
constexpr const char* kWavDriverHint =
    "No sound card? Use Synthesizer to WAV File: each play is saved as kadenzo-001.wav, kadenzo-002.wav, ... "
    "in the current folder.";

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
        show_message(kNotInstalled);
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

// With no driver chosen, OK does nothing.
bool InterfacePage::ok() {
    press_button(kAreaOk);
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
    show_message(kCantInitialize);
    draw_rows();
    ui::present(tk_);
    return false;
}

void InterfacePage::cancel() {
    press_button(kAreaCancel);
    if (reinstall_driver(list_, services_.driver_dir)) load_interface(ctx(), pb_.manager, services_.driver_dir);
}

// The numbered message; then, when the reason line had to cut the reason,
// the whole reason in a box of its own, with the way to sound without a
// sound card when the failed driver is not already the WAV-file one.
void InterfacePage::show_message(int n) {
    if (ui::show_message(tk_, n) != 0) redraw(nullptr, -1);
    if (reason_fits()) return;
    std::vector<std::string> lines = ui::wrap_text(tk_, reason_, kReasonBoxWidth, 2);
    if (reason_.find(kWavDriverName) == std::string::npos)
        for (std::string& line : ui::wrap_text(tk_, kWavDriverHint, kReasonBoxWidth, 3)) lines.push_back(std::move(line));
    if (ui::show_lines(tk_, lines) != 0) redraw(nullptr, -1);
}

// "<description>: <why>", naming the driver the reason is about.
std::string InterfacePage::failure_line(int row, const std::string& why) const {
    if (!holds_driver(row)) return why;
    std::string name = fixed_text(listed_header(tk_.ctx, row).description);
    if (name.empty()) name = listed_home_name(tk_.ctx, row);
    return name + ": " + why;
}

}  // namespace kadenzo::iface
