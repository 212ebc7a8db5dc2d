// "Copy the Drum Kit" (the current pattern's kit to chosen patterns) and
// "Set All Channels" / "Set All Output Ports" (one value for every line of
// every pattern).
#include <algorithm>
#include <array>
#include <string>

#include "dialogs/pattern/kit_dialogs.h"
#include "dialogs/pattern/line_info.h"
#include "dialogs/pattern/pattern_dialogs.h"
#include "model/pattern_ops.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/modal.h"

namespace kadenzo::pattern {

namespace {

// "Copy the Drum Kit": buttons 0..49 the patterns, then "All", "Cancel", "Copy".
constexpr int kCopyAll = kPatternCount;
// Button indices follow the 50 pattern buttons.
constexpr int kCopyCancel = kCopyAll + 1;
constexpr int kCopyCopy = kCopyCancel + 1;

// "Set All ...": buttons 0..15 the numbers, then "Cancel", "OK".
constexpr int kSetCancel = 16;
constexpr int kSetOk = 17;

}  // namespace

int kit_copy_dialog(ui::ProgramToolkit& tk) {
    Context& ctx = tk.ctx;
    const int source = ctx.settings.current_pattern;
    // The copy targets. The source pattern is greyed and its clicks are ignored, so it is never
    // chosen.
    std::array<bool, kPatternCount> chosen{};
    ui::dbox_open(tk, kCopyCopy + 1, 253, 51, 467, 326);
    for (int p = 0; p < kPatternCount; ++p) {
        const int x = 300 + 24 * (p % 5);
        const int y = 262 - 15 * (p / 5);
        ui::dbox_button(tk, p, x, y, x + 24, y + 15, std::to_string(p + 1));
    }
    ui::dbox_button(tk, kCopyAll, 332, 110, 388, 123, "All");
    ui::dbox_button(tk, kCopyCancel, 271, 66, 355, 83, "Cancel");
    ui::dbox_button(tk, kCopyCopy, 365, 66, 449, 83, "Copy");
    ui::dbox_draw(tk, 1, 3, "Copy the Drum Kit");
    ui::draw_text(tk, 301, 281, "Copy to...");
    ui::frame_box(tk, gfx::Rect(293, 103, 427, 294), 2);
    ui::grey_inside(tk, tk.dbox.br[source]);
    const bool copy = ui::modal_loop(tk, kCopyCopy, kCopyCancel, [&](const ui::DialogEvent& e) {
        // A negative hit means no button was hit.
        if (!e.click || e.hit < 0) return;
        if (e.hit < kPatternCount && e.hit != source) {
            chosen[e.hit] = !chosen[e.hit];
            ui::invert_inside(tk, tk.dbox.br[e.hit]);
        } else if (e.hit == kCopyAll) {
            // Counts as all chosen when every pattern except the source is chosen. Then all are
            // cleared; otherwise all are set. Only the buttons that change are inverted.
            bool all = true;
            for (int p = 0; p < kPatternCount; ++p) all = all && (p == source || chosen[p]);
            for (int p = 0; p < kPatternCount; ++p) {
                if (p == source || chosen[p] == !all) continue;
                chosen[p] = !all;
                ui::invert_inside(tk, tk.dbox.br[p]);
            }
        }
    });
    // Cancel leaves every pattern untouched. Both ways out return 0.
    if (!copy) {
        ui::dbox_close(tk, 0);
        return 0;
    }
    // Each chosen pattern gets a copy of the source, in index order.
    for (int p = 0; p < kPatternCount; ++p)
        if (chosen[p]) copy_pattern_info(ctx, source, p, false, true, false);
    ctx.settings.work_changed = 1;
    ui::dbox_close(tk, 0);
    return 0;
}

int set_all_dialog(ui::ProgramToolkit& tk, int mode) {
    Context& ctx = tk.ctx;
    // Only mode 1 sets ports; any other value sets channels.
    const bool ports = mode == 1;
    // Port buttons above the driver's count are greyed and their clicks ignored. All 16 channels
    // are always offered.
    const int available = ports ? output_port_count(ctx) : 16;
    // Ports always start at button 0 (port 1). Channels start from the stored set_all_channel,
    // clamped to 0..15.
    int chosen = ports ? 0 : std::clamp<int>(ctx.kit.set_all_channel, 0, 15);
    ui::dbox_open(tk, kSetOk + 1, 226, 157, 494, 326);
    for (int n = 0; n < 16; ++n) {
        const int x = 312 + 24 * (n % 4);
        const int y = 254 - 15 * (n / 4);
        ui::dbox_button(tk, n, x, y, x + 24, y + 15, std::to_string(n + 1));
    }
    ui::dbox_button(tk, kSetCancel, 266, 172, 350, 189, "Cancel");
    ui::dbox_button(tk, kSetOk, 370, 172, 454, 189, "OK");
    ui::dbox_draw(tk, 1, 3, ports ? "Set All Output Ports" : "Set All Channels");
    ui::draw_text_centred(tk, 360, 289, "Set all Lines in all 50");
    ui::draw_text_centred(tk, 360, 278, ports ? "Patterns to Output Port" : "Patterns to MIDI Channel");
    for (int n = available; n < 16; ++n) ui::grey_inside(tk, tk.dbox.br[n]);
    ui::invert_inside(tk, tk.dbox.br[chosen]);
    const bool ok = ui::modal_loop(tk, kSetOk, kSetCancel, [&](const ui::DialogEvent& e) {
        // Clicks off the buttons, on a greyed port or on the value already chosen change nothing.
        if (!e.click || e.hit < 0 || e.hit >= available || e.hit == chosen) return;
        ui::invert_inside(tk, tk.dbox.br[chosen]);
        chosen = e.hit;
        ui::invert_inside(tk, tk.dbox.br[chosen]);
        // A channel counts at once: it stays chosen even when cancelled.
        if (!ports) ctx.kit.set_all_channel = static_cast<int16_t>(chosen);
    });
    if (!ok) {
        ui::dbox_close(tk, 0);
        return 0;
    }
    // Button n becomes a mask with bit n alone; for example, button 2 (port 3) gives 0x0004. A
    // channel is stored 0-based, as the button index.
    const uint16_t mask = static_cast<uint16_t>(1u << chosen);
    for (Pattern& pattern : ctx.patterns) {
        for (PatternLine& line : pattern.lines) {
            if (ports) line.port_mask = mask;
            else line.channel = static_cast<uint8_t>(chosen);
        }
        // Program set entries take the mask too, but only when ports are set.
        if (ports)
            for (ProgramSetEntry& entry : pattern.program_set) entry.port_mask = mask;
    }
    ctx.settings.work_changed = 1;
    // The line column is redrawn only when it shows what changed. The same flags go to dbox_close
    // and back to the caller.
    const int shown = ports ? kShowPort : kShowChannelKey;
    const int flags = ctx.settings.line_info_mode == shown ? kRedrawLineColumn : 0;
    ui::dbox_close(tk, flags);
    return flags;
}

}  // namespace kadenzo::pattern
