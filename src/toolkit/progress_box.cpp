// The progress box: drawn with the toolkit's own frames, labels and fills.
#include "toolkit/progress_box.h"

#include <algorithm>

#include "platform/keys.h"
#include "platform/platform.h"
#include "toolkit/draw.h"
#include "toolkit/input.h"

namespace kadenzo::ui {

namespace {

const gfx::Rect kBox(200, 110, 520, 215);
const gfx::Rect kTitle(210, 190, 510, 203);
const gfx::Rect kBar(230, 163, 490, 179);
const gfx::Rect kPercent(210, 144, 510, 157);
const gfx::Rect kCancel(320, 118, 400, 135);
// How often the input is looked at while the job runs: often enough for a
// click to seem answered at once, seldom enough to cost the job nothing.
constexpr std::chrono::milliseconds kLookEvery(30);
constexpr int kPressedMs = 60;

}  // namespace

ProgressBox::ProgressBox(Toolkit& tk, std::string title) : tk_(tk) {
    save_under(tk_, kBox, saved_, 2);
    draw_label(tk_, kTitle, title);
    frame_box(tk_, kBar, 1);
    frame_box(tk_, kCancel, 1);
    draw_label(tk_, kCancel, "Cancel");
    show(0, 1);
}

ProgressBox::~ProgressBox() {
    settle_flash(tk_, true);
    if (!saved_.empty()) {
        tk_.kit.restore_rect(kBox, saved_);
    } else {
        erase_box(tk_, kBox);
        const auto& redraw = tk_.page_redraw[std::clamp<int>(tk_.host.current_page(), 0, static_cast<int>(tk_.page_redraw.size()) - 1)];
        const gfx::Rect screen = gfx::full_screen();
        if (redraw) redraw(&screen, -1);
    }
    present(tk_);
}

void ProgressBox::show(int64_t done, int64_t total) {
    const int percent = total > 0 ? static_cast<int>(std::clamp<int64_t>(done * 100 / total, 0, 100)) : 100;
    if (percent == percent_) return;
    percent_ = percent;
    const gfx::Rect inside = kBar.inside();
    const int filled = (inside.x2 - inside.x1 + 1) * percent / 100;
    erase_inside(tk_, kBar);
    if (filled > 0) fill_inside(tk_, gfx::Rect(kBar.x1, kBar.y1, kBar.x1 + filled + 1, kBar.y2), 1);
    draw_label(tk_, kPercent, std::to_string(percent) + "%");
    present(tk_);
}

bool ProgressBox::cancel_asked() {
    if (cancelled_) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now < next_look_) return false;
    next_look_ = now + kLookEvery;
    look_at_input();
    return cancelled_;
}

// One pass without waiting: the platform takes what has arrived (a script
// its next step), then the keys and the mouse are read.
void ProgressBox::look_at_input() {
    idle(tk_, 0);
    if (quit_requested(tk_)) cancelled_ = true;
    while (poll_key(tk_)) {
        if (tk_.extended_key == 0 && tk_.key_code == platform::KEY_ESCAPE) cancelled_ = true;
    }
    if ((read_mouse(tk_) & platform::BUTTON_LEFT) == 0) return;
    const bool on_cancel = mouse_in(tk_, kCancel) != 0;
    if (on_cancel) flash_pressed(tk_, kCancel, kPressedMs);
    wait_click(tk_);
    if (on_cancel) cancelled_ = true;
}

}  // namespace kadenzo::ui
