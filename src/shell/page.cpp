// The page loop.
#include "shell/page.h"

#include <utility>

#include "toolkit/input.h"

namespace kadenzo::ui {

Page::Page(ProgramToolkit& tk, PageId id, std::function<void()> answer_quit_request)
    : tk_(tk), id_(id), answer_quit_request_(std::move(answer_quit_request)) {}

PageId Page::run(PageId previous) {
    previous_ = previous;
    leaving_ = kStay;
    // Set before anything is drawn: ContextHost::current_page reads it, and dbox_close sends its
    // redraw to the page it names.
    tk_.ctx.settings.current_page = page_value(id_);
    // The entry holds this page; it is set before open so that a dialog closed while the page
    // opens redraws this page.
    tk_.page_redraw[page_value(id_)] = [this](const gfx::Rect* rect, int flags) { redraw(rect, flags); };
    open();
    after_input(false);
    tk_.host.action_done();
    NextPage next;
    while (!(next = step())) {
    }
    close();
    return *next;
}

NextPage Page::step() {
    // A leave_to from open wins before any input is read; exchange clears it so it is acted on
    // once.
    if (leaving_) return std::exchange(leaving_, kStay);
    // The answer returns only when the user stays, so this pass ends without the tick or any
    // input.
    if (quit_requested(tk_)) {
        on_quit_request();
        return kStay;
    }
    tick(tk_);
    tk_.ctx.hooks.show_driver_notices(tk_.ctx);
    follow();
    if (poll_key(tk_)) {
        const int code = tk_.key_code;
        const bool extended = tk_.extended_key != 0;
        // A key the editing hooks take never reaches on_key or after_input.
        if (take_key(code, extended)) {
            tk_.host.action_done();  // an undo or a redo
            return kStay;
        }
        const bool typing = typing_key(code, extended);
        const NextPage next = on_key(code, extended);
        after_input(typing);
        tk_.host.action_done();
        return next;
    }
    if (const int buttons = read_mouse(tk_); buttons != 0) {
        const NextPage next = on_mouse(buttons);
        after_input(false);
        tk_.host.action_done();
        return next;
    }
    on_idle();
    idle(tk_);
    return kStay;
}

void Page::on_quit_request() { answer_quit_request(); }

void Page::answer_quit_request() const {
    if (answer_quit_request_) answer_quit_request_();
}

}  // namespace kadenzo::ui
