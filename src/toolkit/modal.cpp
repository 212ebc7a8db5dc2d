// The shared pieces of the modal dialog pattern.
#include "toolkit/modal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "platform/keys.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/entry.h"
#include "toolkit/input.h"

namespace kadenzo::ui {

// Both tests go through is_key, so a click or an extended key whose code happens to match Enter or
// Escape never counts as accept or cancel.
bool DialogEvent::accept() const { return is_key(platform::KEY_ENTER); }
bool DialogEvent::cancel() const { return is_key(platform::KEY_ESCAPE); }

namespace {

// Copies the key words that the last poll_key or getchar left in tk; any nonzero extended word
// marks the key as a scan code.
DialogEvent key_event(const Toolkit& tk) {
    DialogEvent e;
    e.key = tk.key_code;
    e.extended = tk.extended_key != 0;
    return e;
}

// The key part of a pass: no key waited, the field took it, or it is an
// event (tk's key words hold it).
enum class KeyRead { none, taken, event };

// With a field, getchar edits its text and returns nonzero only for a key the field did not take.
// A key it took is detected by comparing the text before and after, so a key that leaves the text
// unchanged reads as none.
KeyRead read_key(Toolkit& tk, const TextField* field) {
    if (!field) return poll_key(tk) ? KeyRead::event : KeyRead::none;
    const std::string before(field->text.begin(), field->text.end());
    if (getchar(tk, field->r, field->maxchar, field->text) != 0) return KeyRead::event;
    return std::equal(before.begin(), before.end(), field->text.begin()) ? KeyRead::none : KeyRead::taken;
}

}  // namespace

// A quit request is checked before any key or click, so it wins over pending input and arrives as
// a bare Escape event.
std::optional<DialogEvent> dialog_pass(Toolkit& tk, const DialogInput& input) {
    if (quit_requested(tk)) {
        DialogEvent escape;
        escape.key = platform::KEY_ESCAPE;
        return escape;
    }
    const KeyRead key = read_key(tk, input.field);
    if (key == KeyRead::event) return key_event(tk);
    if (key == KeyRead::taken) return std::nullopt;
    // With a press handler, its result is returned as the pass's result, even when it is empty.
    if (input.press) {
        if (read_mouse(tk) & platform::BUTTON_LEFT) return input.press();
    } else if (const int buttons = wait_click(tk);
               buttons == platform::BUTTON_LEFT || buttons == platform::BUTTON_RIGHT) {
        // Only exactly left or exactly right counts. For example, wait_click returning BUTTON_LEFT
        // gives click true and right false; other combinations fall through to the idle wait.
        DialogEvent e;
        e.click = buttons == platform::BUTTON_LEFT;
        e.right = !e.click;
        e.hit = dbox_hit(tk);
        return e;
    }
    idle(tk);
    return std::nullopt;
}

// Uses the default DialogInput, so there is no field and no press handler, and it loops until one
// pass yields an event.
DialogEvent dialog_event(Toolkit& tk) {
    for (;;)
        if (const std::optional<DialogEvent> e = dialog_pass(tk)) return *e;
}

bool modal_wait(Toolkit& tk, const DialogInput& input, const ModalHandler& on_event) {
    for (;;) {
        const std::optional<DialogEvent> e = dialog_pass(tk, input);
        // after_pass runs on every pass, before the empty check, so it also sees passes that
        // produced nothing.
        if (input.after_pass) input.after_pass();
        if (!e) continue;
        switch (on_event(*e)) {
        case ModalStep::ok: return true;
        case ModalStep::cancel: return false;
        case ModalStep::stay: break;
        }
    }
}

bool modal_loop(Toolkit& tk, int ok_button, int cancel_button, const DialogInput& input,
                const ModalHandler& on_event) {
    return modal_wait(tk, input, [&](const DialogEvent& e) {
        // OK is tested before Cancel. A button index below zero turns that button off. Only left
        // clicks match, because e.click is false for right clicks.
        if (e.accept() || (e.click && ok_button >= 0 && e.hit == ok_button)) return ModalStep::ok;
        if (e.cancel() || (e.click && cancel_button >= 0 && e.hit == cancel_button)) return ModalStep::cancel;
        return on_event ? on_event(e) : ModalStep::stay;
    });
}

bool modal_loop(Toolkit& tk, int ok_button, int cancel_button, const ModalHandler& on_event) {
    return modal_loop(tk, ok_button, cancel_button, DialogInput{}, on_event);
}

int modal_dialog(Toolkit& tk, int ok_button, int cancel_button, const ModalHandler& on_event,
                 const std::function<int()>& store) {
    // The loop always runs; store is called only after OK and only when it is set, otherwise the
    // flags are 0.
    const int flags = modal_loop(tk, ok_button, cancel_button, on_event) && store ? store() : 0;
    dbox_close(tk, flags);
    return flags;
}

int edit_value(Toolkit& tk, int index, int value, int low, int high, int maxchar) {
    if (index < 0 || index >= tk.dbox.count) return value;
    const double typed = *numbox(tk, tk.dbox.br[index], maxchar, value, 0, low >= 0 ? 1 : 0, 0);
    // Truncates, then clamps into int range before the cast so a huge typed number cannot
    // overflow. For example, 40.7 with high 32 becomes 40, then 32, and the button is redrawn.
    int v = static_cast<int>(std::clamp(std::trunc(typed), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    if (clamp(v, low, high) != 0) dbox_number(tk, v, index);
    return v;
}

void draw_options(Toolkit& tk, int first, int count, int selected) {
    for (int i = 0; i < count; ++i) {
        const int index = first + i;
        // Indices outside the open dbox are skipped. selected counts from first, so -1 or count
        // turns every button off.
        if (index < 0 || index >= tk.dbox.count) continue;
        option_button(tk, tk.dbox.br[index], i == selected ? 1 : 0);
    }
}

}  // namespace kadenzo::ui
