// The interface page's frame: building it and its loop.
#include "interface/interface_page.h"

#include "interface/interface_page_layout.h"
#include "ui/input.h"
#include "ui/menu_bar.h"

namespace kadenzo::iface {

InterfacePage::InterfacePage(ui::Toolkit& tk, Playback& pb, InterfaceServices services)
    : tk_(tk), pb_(pb), services_(std::move(services)) {}

int InterfacePage::run(int return_page) {
    // The page goes back where it came from; never to itself.
    if (return_page < 0 || return_page >= kPageCount || return_page == PageId::interface) return_page = 0;
    open_page();
    while (!step()) {
    }
    return return_page;
}

bool InterfacePage::step() {
    if (ui::quit_requested(tk_)) {
        // Quitting from this page keeps the driver that was installed when
        // it opened; a quit that was called off lists the drivers again.
        keep_installed_driver(list_, services_.driver_dir);
        if (services_.answer_quit_request) services_.answer_quit_request();
        open_page();
        return false;
    }
    ui::tick(tk_);
    if (ui::poll_key(tk_)) return on_key(tk_.key_code, tk_.extended_key != 0);
    if (ui::read_mouse(tk_) != 0) return on_mouse();
    ui::idle(tk_);
    return false;
}

void InterfacePage::redraw(const gfx::Rect* rect, int flags) {
    // A dialog that put the screen back asks for nothing (flags 0, no rectangle).
    if (!rect && flags == 0) return;
    if (rect) tk_.kit.set_clip(*rect);
    draw_frame();
    draw_rows();
    draw_reason();
    tk_.kit.reset_clip();
    ui::present(tk_);
}

}  // namespace kadenzo::iface
