// The modal dialog every dialog runs, and the pieces they share: waiting
// for the next key or click, editing a value button, and drawing an option
// group. A dialog opens its dbox, draws it, then runs the loop:
//     const bool ok = modal_loop(tk, kOk, kCancel, [&](const DialogEvent& e) {
//         if (e.click && e.hit == kCount) count = edit_value(tk, kCount, count, 1, 32, 2);
//     });
// and copies its values when ok before dbox_close.
#pragma once

#include <concepts>
#include <functional>
#include <type_traits>

#include "ui/toolkit.h"

namespace kadenzo::ui {

struct DialogEvent {
    int key = 0;            // the key, when one was pressed
    bool extended = false;  // the key is a scan code
    bool click = false;     // a left click (released); hit is the button under the pointer
    bool right = false;     // a right click (released); hit as for a left click
    int hit = -1;

    bool is_key(int code) const { return !click && !extended && key == code; }
    bool accept() const;    // Enter
    bool cancel() const;    // Escape
};

// Waits, polling the tick and sleeping, for the next key, left click or
// right click in the open dialog. A quit request (window closed, script ended) reads as Escape.
DialogEvent dialog_event(Toolkit& tk);

// What a dialog's own handler makes of an event: the dialog goes on, or it
// ends as OK or as Cancel would end it.
enum class ModalStep { stay, ok, cancel };
using ModalHandler = std::function<ModalStep(const DialogEvent&)>;

// The loop of an open, drawn dialog. Enter or a left click on ok_button end
// it as OK; Escape, a quit request or a left click on cancel_button end it
// as Cancel (a button of -1: none); every other event goes to on_event.
// True for OK. The dialog stays open: the caller stores and closes it.
bool modal_loop(Toolkit& tk, int ok_button, int cancel_button, const ModalHandler& on_event);

// A handler that never ends the dialog itself.
template <class F>
concept PlainHandler = std::is_void_v<std::invoke_result_t<F&, const DialogEvent&>>;

template <PlainHandler F>
ModalHandler staying(F& on_event) {
    return [&on_event](const DialogEvent& e) {
        on_event(e);
        return ModalStep::stay;
    };
}

template <PlainHandler F>
bool modal_loop(Toolkit& tk, int ok_button, int cancel_button, F&& on_event) {
    return modal_loop(tk, ok_button, cancel_button, staying(on_event));
}

// The whole life of an open, drawn dialog: modal_loop, then on OK `store`
// (it returns the page's redraw flags), then dbox_close with those flags,
// or with 0 after Cancel. Returns the flags.
int modal_dialog(Toolkit& tk, int ok_button, int cancel_button, const ModalHandler& on_event,
                 const std::function<int()>& store);

template <PlainHandler F>
int modal_dialog(Toolkit& tk, int ok_button, int cancel_button, F&& on_event, const std::function<int()>& store) {
    return modal_dialog(tk, ok_button, cancel_button, staying(on_event), store);
}

// A value button: the value is typed into button index (numbox, maxchar
// characters, no minus sign when low >= 0), its integer part clamped to
// low..high and shown again when the clamp changed it. Returns the new value.
int edit_value(Toolkit& tk, int index, int value, int low, int high, int maxchar);

// Option buttons first .. first + count - 1 over their button rectangles,
// button first + selected on (selected outside the group: none).
void draw_options(Toolkit& tk, int first, int count, int selected);

}  // namespace kadenzo::ui
