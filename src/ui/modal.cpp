// The shared pieces of the modal dialog pattern.
#include "ui/modal.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/keys.h"
#include "ui/dbox.h"
#include "ui/draw.h"
#include "ui/entry.h"
#include "ui/input.h"

namespace kadenzo::ui {

// Both go through is_key, so a click or an extended scan code that carries the same code never
// counts as Enter or Escape.
bool DialogEvent::accept() const { return is_key(platform::KEY_ENTER); }
bool DialogEvent::cancel() const { return is_key(platform::KEY_ESCAPE); }

// Checks a quit request first, then a key, then a click, calling idle between rounds; a quit
// outranks a waiting key.
DialogEvent dialog_event(Toolkit& tk) {
    for (;;) {
        DialogEvent e;
        if (quit_requested(tk)) {
            e.key = platform::KEY_ESCAPE;
            return e;
        }
        if (poll_key(tk)) {
            e.key = tk.key_code;
            e.extended = tk.extended_key != 0;
            return e;
        }
        const int buttons = wait_click(tk);
        // Only a lone left or right button ends the wait; any other button value is ignored and
        // the loop goes on.
        if (buttons == platform::BUTTON_LEFT || buttons == platform::BUTTON_RIGHT) {
            e.click = buttons == platform::BUTTON_LEFT;
            e.right = !e.click;
            e.hit = dbox_hit(tk);
            return e;
        }
        idle(tk);
    }
}

bool modal_loop(Toolkit& tk, int ok_button, int cancel_button, const ModalHandler& on_event) {
    for (;;) {
        const DialogEvent e = dialog_event(tk);
        // OK is tested before Cancel, so when ok_button equals cancel_button a left click ends as
        // OK; right clicks never hit either button.
        if (e.accept() || (e.click && ok_button >= 0 && e.hit == ok_button)) return true;
        if (e.cancel() || (e.click && cancel_button >= 0 && e.hit == cancel_button)) return false;
        // Without a handler, every other event is dropped.
        if (!on_event) continue;
        switch (on_event(e)) {
        case ModalStep::ok: return true;
        case ModalStep::cancel: return false;
        case ModalStep::stay: break;
        }
    }
}

int modal_dialog(Toolkit& tk, int ok_button, int cancel_button, const ModalHandler& on_event,
                 const std::function<int()>& store) {
    // store runs only after OK and only when it is set; otherwise the dialog closes with flags 0.
    const int flags = modal_loop(tk, ok_button, cancel_button, on_event) && store ? store() : 0;
    dbox_close(tk, flags);
    return flags;
}

int edit_value(Toolkit& tk, int index, int value, int low, int high, int maxchar) {
    if (index < 0 || index >= tk.dbox.count) return value;
    const double typed = *numbox(tk, tk.dbox.br[index], maxchar, value, 0, low >= 0 ? 1 : 0, 0);
    // Clamping the double before the cast keeps out-of-range input defined: a typed 1e12 becomes
    // INT_MAX, then clamp brings it into low..high.
    int v = static_cast<int>(std::clamp(std::trunc(typed), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    if (clamp(v, low, high) != 0) dbox_number(tk, v, index);
    return v;
}

void draw_options(Toolkit& tk, int first, int count, int selected) {
    for (int i = 0; i < count; ++i) {
        const int index = first + i;
        // Skipped indices still advance i, so selected stays relative to first.
        if (index < 0 || index >= tk.dbox.count) continue;
        option_button(tk, tk.dbox.br[index], i == selected ? 1 : 0);
    }
}

}  // namespace kadenzo::ui
