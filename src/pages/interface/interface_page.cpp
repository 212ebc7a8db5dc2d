// The interface page's frame: building it and its loop.
#include "pages/interface/interface_page.h"

#include "pages/interface/interface_page_layout.h"
#include "toolkit/input.h"
#include "toolkit/menu_bar.h"

namespace kadenzo::iface {

InterfacePage::InterfacePage(ui::ProgramToolkit& tk, Playback& pb, InterfaceServices services)
    : ui::Page(tk, PageId::interface, services.answer_quit_request), pb_(pb), services_(std::move(services)) {}

PageId InterfacePage::run(PageId return_page) {
    return ui::Page::run(return_page == PageId::interface ? PageId::pattern : return_page);
}

void InterfacePage::on_quit_request() {
    keep_installed_driver(list_, services_.driver_dir);
    answer_quit_request();
    open_page();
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
