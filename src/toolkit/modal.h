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
#include <optional>
#include <span>
#include <type_traits>

#include "toolkit/toolkit.h"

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

// A name field that takes the keys typed in its dialog: characters,
// Backspace and Delete edit text (maxchar + 1 bytes) shown in r.
struct TextField {
    gfx::Rect r;
    int maxchar = 0;
    std::span<char> text;
};

// What a dialog reads besides keys and clicks. field: the keys go to it
// first, and only those it does not take are events. press: a left press
// goes to it before it is released (a list that scrolls while the button is
// held) and returns the event it amounts to, if any; the right button is
// then not read. after_pass runs after every pass, with or without an event
// (to report what a press found).
struct DialogInput {
    const TextField* field = nullptr;
    std::function<std::optional<DialogEvent>()> press;
    std::function<void()> after_pass;
};

// One pass of waiting in the open dialog: a quit request (window closed,
// script ended) reads as Escape; then a key; then a left or right click
// (once released; hit is the button under the pointer); else it waits a
// little. No event after a key the field took or a press that came to
// nothing, or after the wait.
std::optional<DialogEvent> dialog_pass(Toolkit& tk, const DialogInput& input = {});

// Waits, polling the tick and sleeping, for the next key, left click or
// right click in the open dialog. A quit request reads as Escape.
DialogEvent dialog_event(Toolkit& tk);

// What a dialog's own handler makes of an event: the dialog goes on, or it
// ends as OK or as Cancel would end it.
enum class ModalStep { stay, ok, cancel };
using ModalHandler = std::function<ModalStep(const DialogEvent&)>;

// The loop under every dialog, for a box whose keys mean something else
// than OK and Cancel: every event (Enter, Escape, a quit request) goes to
// on_event until it ends the box; true for ok.
bool modal_wait(Toolkit& tk, const DialogInput& input, const ModalHandler& on_event);

// The loop of an open, drawn dialog. Enter or a left click on ok_button end
// it as OK; Escape, a quit request or a left click on cancel_button end it
// as Cancel (a button of -1: none); every other event goes to on_event.
// True for OK. The dialog stays open: the caller stores and closes it.
bool modal_loop(Toolkit& tk, int ok_button, int cancel_button, const ModalHandler& on_event);
// The same for a dialog that reads more (a name field, the file selector).
bool modal_loop(Toolkit& tk, int ok_button, int cancel_button, const DialogInput& input,
                const ModalHandler& on_event);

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

template <PlainHandler F>
bool modal_loop(Toolkit& tk, int ok_button, int cancel_button, const DialogInput& input, F&& on_event) {
    return modal_loop(tk, ok_button, cancel_button, input, staying(on_event));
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
