// The interface configuration page, page 5: the driver files of the start-up
// directory, one row each with its description and hardware settings; the
// user picks one with "Use", edits its IRQ, base, COM and LPT cells and its
// "Special" value, and installs it with OK (Enter) or puts the previous one
// back with Cancel (Esc). A driver that does not open keeps the user on the
// page, with the driver's own reason shown on one line.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "engine/driver_list.h"
#include "engine/playback.h"
#include "shell/page.h"
#include "shell/program_toolkit.h"

namespace kadenzo::iface {

struct InterfaceServices {
    // The start-up directory: where the driver files and "kadenzo.sed" live.
    std::filesystem::path driver_dir;
    // The window was closed or the input ended.
    std::function<void()> answer_quit_request;
};

class InterfacePage final : public ui::Page {
public:
    InterfacePage(ui::ProgramToolkit& tk, Playback& pb, InterfaceServices services);

    // configure_page: runs the page until OK installs a driver or Cancel
    // leaves; returns to the page it came from (never to itself).
    // Quitting never returns.
    PageId run(PageId return_page) override;
    // Draws everything (the page has no partial redraws), inside rect or everywhere.
    void redraw(const gfx::Rect* rect, int flags) override;

    const DriverList& list() const { return list_; }
    const std::string& reason() const { return reason_; }

private:
    // --- The loop (interface_page.cpp) ---
    void open() override { open_page(); }
    // Quitting from this page keeps the driver that was installed when it
    // opened; a quit that was called off lists the drivers again.
    void on_quit_request() override;
    ui::NextPage on_key(int code, bool extended) override { return back_if(key_leaves(code, extended)); }
    ui::NextPage on_mouse(int) override { return back_if(press_leaves()); }
    ui::NextPage back_if(bool leaving) const { return leaving ? ui::NextPage(previous()) : ui::kStay; }

    // --- Drawing (interface_page_draw.cpp) ---
    void draw_frame();
    void draw_row(int row);
    void draw_rows();
    void draw_cell(int column, int row, const std::string& text);
    void draw_special_button();
    void draw_reason();
    void press_button(int id);

    // --- Mouse (interface_page_mouse.cpp) ---
    // True when the press leaves the page.
    bool press_leaves();
    void click_use(int row);
    void click_irq(int row);
    void click_base(int row);
    void click_com(int row);
    void click_lpt(int row);
    void click_special();
    int number_entry(int column, int row, int maxchar, int initial, int low, int high);

    // --- OK and Cancel (interface_page_commands.cpp) ---
    void open_page();
    bool key_leaves(int code, bool extended);
    bool ok();
    bool install_selected();
    void cancel();
    bool show_message(int n, int failed_row);
    int wav_driver_row() const;
    std::string failure_line(int row, const std::string& why) const;
    int reason_room();
    bool reason_fits();

    Context& ctx() { return tk_.ctx; }
    bool holds_driver(int row) const { return row >= 0 && row < list_.count; }

    Playback& pb_;
    InterfaceServices services_;
    DriverList list_;
    std::string reason_;      // why the last driver did not open, shown under the rows
};

}  // namespace kadenzo::iface
