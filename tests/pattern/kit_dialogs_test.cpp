// The drum-kit dialogs driven by scripted clicks and keys: the kit tables of
// a pattern and of the DrumKit, copying a kit, setting all channels or ports,
// and loading and saving kit files in a scratch directory.
#include "dialogs/pattern/kit_dialogs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "../ui/toolkit_test_util.h"
#include "formats/kit_file.h"
#include "dialogs/pattern/pattern_dialogs.h"

namespace kadenzo::pattern {
namespace {

std::string click(int x, int y) { return "click " + std::to_string(x) + " " + std::to_string(y) + "\n"; }
std::string type(const std::string& text) { return "type \"" + text + "\"\nkey Enter\n"; }
// A name entry starts with the old name: eleven backspaces take it away.
std::string retype(const std::string& text) {
    std::string keys;
    for (int i = 0; i < 11; ++i) keys += "key Backspace\n";
    return keys + type(text);
}

class KitDialogsTest : public ui::test::ToolkitTest {
protected:
    KitDialogsTest() {
        // An open interface with four output ports.
        ctx->drv.driver_ready = 1;
        ctx->drv.active_driver = 0;
        ctx->drv.records[0].output_port_count = 4;
    }
    template <class Fn>
    int run(const std::string& text, Fn dialog) {
        let_go();
        script(text);
        ctx->settings.work_changed = 0;
        ctx->settings.kit_file_name.fill('\0');  // typing adds to the name there
        return dialog();
    }
    // The kit of a pattern as the kit file writer puts it.
    std::string kit_of(int p) const { return write_kit_file(ctx->patterns[p]); }
};

// "Edit Drum Kit Settings": cells of line i at y 274 - 13 i; name x 196,
// channel 273, key 313, port 360; the "Set All" groups from x 463.
TEST_F(KitDialogsTest, EditKitStoresTheTableOnOkOnly) {
    ctx->settings.current_pattern = 6;
    const std::string before = kit_of(6);
    const std::string edits = click(196, 274) + retype("Kick") + click(273, 274) + type("10") + click(313, 274) +
                              type("36") + click(360, 261) + type("9");
    EXPECT_EQ(run(edits + click(491, 59), [&] { return kit_edit_dialog(*tk); }), 0);
    EXPECT_EQ(kit_of(6), before);
    EXPECT_EQ(run(edits + "key Enter\n", [&] { return kit_edit_dialog(*tk); }), kRedrawLineColumn);
    const Pattern& p = ctx->patterns[6];
    EXPECT_STREQ(p.lines[0].name.data(), "Kick");
    EXPECT_EQ(p.lines[0].channel, 9);
    EXPECT_EQ(p.lines[0].key, 36);
    EXPECT_EQ(p.lines[1].port_mask, 0b1000);  // 9 clamped to the four ports
    EXPECT_EQ(ctx->settings.work_changed, 1);
    EXPECT_EQ(kit_of(5), kit_of(7));          // other patterns untouched
}

// A driver with sixteen output ports (the monitor): a note reaches ports 1..8
// only, so no more are offered; port 12 typed is port 8.
TEST_F(KitDialogsTest, PortsANoteCannotReachAreNotOffered) {
    ctx->drv.records[0].output_port_count = 16;
    EXPECT_EQ(output_port_count(*ctx), 8);
    EXPECT_EQ(run(click(360, 261) + type("12") + "key Enter\n", [&] { return kit_edit_dialog(*tk); }),
              kRedrawLineColumn);
    EXPECT_EQ(ctx->patterns[0].lines[1].port_mask, 1u << 7);
}

TEST_F(KitDialogsTest, EditKitSetAllButtonsSetEveryLineAndDimmedPortsDoNothing) {
    // Channel 6 (second row, second column), then port 9 (dimmed), then port 2.
    const std::string clicks = click(463 + 24, 256 - 15) + click(463, 166 - 30) + click(463 + 24, 166);
    EXPECT_EQ(run(clicks + click(491, 91), [&] { return kit_edit_dialog(*tk); }), kRedrawLineColumn);
    for (const PatternLine& line : ctx->patterns[0].lines) {
        EXPECT_EQ(line.channel, 5);
        EXPECT_EQ(line.port_mask, 0b10);
    }
}

// "Design Drum Kit": name x 225, channel 303, key 351 at y 278 - 13 i.
TEST_F(KitDialogsTest, DesignKitEditsTheDrumKit) {
    const std::string edits = click(225, 278 - 13) + retype("Snare") + click(447 + 48, 202 - 15 * 2) +
                              click(351, 278 - 13) + type("38");
    const std::string pattern_kit = kit_of(0);
    EXPECT_EQ(run(edits + click(484, 59), [&] { return kit_design_dialog(*tk); }), 0);
    EXPECT_STREQ(ctx->kit.lines[1].name.data(), "Line 2");
    run(edits + click(484, 91), [&] { return kit_design_dialog(*tk); });
    EXPECT_STREQ(ctx->kit.lines[1].name.data(), "Snare");
    EXPECT_EQ(ctx->kit.lines[1].key, 38);
    for (const KitLine& line : ctx->kit.lines) EXPECT_EQ(line.channel, 10);  // button "11"
    EXPECT_EQ(kit_of(0), pattern_kit);
}

TEST_F(KitDialogsTest, CopyKitGoesToTheChosenPatternsOnly) {
    ctx->settings.current_pattern = 2;
    std::strcpy(ctx->patterns[2].lines[0].name.data(), "Kick");
    ctx->patterns[2].lines[3].channel = 9;
    ctx->patterns[2].solo_line = 3;
    const std::string untouched = kit_of(9);
    auto button = [](int p) { return click(312 + 24 * (p % 5), 269 - 15 * (p / 5)); };
    // The current pattern's button is shaded and does not toggle.
    EXPECT_EQ(run(button(5) + button(7) + button(2) + click(407, 74), [&] { return kit_copy_dialog(*tk); }), 0);
    EXPECT_EQ(kit_of(5), kit_of(2));
    EXPECT_EQ(kit_of(7), kit_of(2));
    EXPECT_EQ(ctx->patterns[5].solo_line, 3);
    EXPECT_EQ(kit_of(9), untouched);
    EXPECT_EQ(ctx->settings.work_changed, 1);
    run(click(360, 116) + click(313, 74), [&] { return kit_copy_dialog(*tk); });
    EXPECT_EQ(kit_of(9), untouched);
    run(click(360, 116) + click(407, 74), [&] { return kit_copy_dialog(*tk); });
    for (int p = 0; p < kPatternCount; ++p) EXPECT_EQ(kit_of(p), kit_of(2)) << p;
}

// Number n of "Set All ..." at (324 + 24 (n mod 4), 261 - 15 (n div 4)).
std::string set_all_number(int n) { return click(324 + 24 * (n % 4), 261 - 15 * (n / 4)); }
const std::string kSetOk = click(412, 180);
const std::string kSetCancel = click(308, 180);

TEST_F(KitDialogsTest, SetAllChannelsTouchesEveryLineButNoProgramSet) {
    ctx->settings.line_info_mode = 1;
    EXPECT_EQ(run(set_all_number(2) + kSetOk, [&] { return set_all_dialog(*tk, 0); }), kRedrawLineColumn);
    for (const Pattern& p : ctx->patterns) {
        for (const PatternLine& line : p.lines) EXPECT_EQ(line.channel, 2);
        for (int c = 0; c < kProgramSetSize; ++c) EXPECT_EQ(p.program_set[c].status, 0xC0 + c);
    }
    EXPECT_EQ(ctx->kit.set_all_channel, 2);
    // A channel clicked before "Cancel" stays chosen; no line changes.
    ctx->settings.line_info_mode = 0;
    EXPECT_EQ(run(set_all_number(11) + kSetCancel, [&] { return set_all_dialog(*tk, 0); }), 0);
    EXPECT_EQ(ctx->kit.set_all_channel, 11);
    EXPECT_EQ(ctx->patterns[49].lines[19].channel, 2);
    EXPECT_EQ(run(kSetOk, [&] { return set_all_dialog(*tk, 0); }), 0);  // names shown: no redraw
    EXPECT_EQ(ctx->patterns[49].lines[19].channel, 11);
}

TEST_F(KitDialogsTest, SetAllOutputPortsTouchesTheProgramSetsToo) {
    ctx->settings.line_info_mode = 2;
    // Port 7 is beyond the four ports: dimmed, a click does nothing.
    EXPECT_EQ(run(set_all_number(6) + kSetOk, [&] { return set_all_dialog(*tk, 1); }), kRedrawLineColumn);
    EXPECT_EQ(ctx->patterns[10].lines[4].port_mask, 1);
    run(set_all_number(2) + "key Enter\n", [&] { return set_all_dialog(*tk, 1); });
    for (const Pattern& p : ctx->patterns) {
        for (const PatternLine& line : p.lines) EXPECT_EQ(line.port_mask, 0b100);
        for (const ProgramSetEntry& e : p.program_set) EXPECT_EQ(e.port_mask, 0b100);
    }
    run(set_all_number(1) + "key Esc\n", [&] { return set_all_dialog(*tk, 1); });
    EXPECT_EQ(ctx->patterns[0].lines[0].port_mask, 0b100);
}

// The file dialogs work in a scratch directory of their own.
class KitFileDialogsTest : public KitDialogsTest {
protected:
    KitFileDialogsTest() {
        char name[] = "/tmp/kadenzo-kits-XXXXXX";
        dir_ = ::mkdtemp(name);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    ~KitFileDialogsTest() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }
    void put(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
    std::string read(const std::string& name) const {
        std::ifstream in(dir_ / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::string load_button(int p) { return click(502 + 24 * (p % 5), 268 - 15 * (p / 5)); }
    static std::string save_button(int p) { return click(502 + 24 * (p % 5), 233 - 15 * (p / 5)); }
    std::string kit_file(const std::string& first_name) const {
        std::string text = "*KADENZO2*\n";
        for (int i = 0; i < kLineCount; ++i) text += "[" + (i == 0 ? first_name : "Tom") + "] 10 " + std::to_string(40 + i) + " 3\n";
        return text;
    }

    std::filesystem::path dir_, previous_;
};

TEST_F(KitFileDialogsTest, LoadGoesIntoEveryChosenPattern) {
    put("rock.kit", kit_file("Kick"));
    const std::string untouched = kit_of(0);
    EXPECT_EQ(run(load_button(3) + load_button(8) + type("rock.kit"), [&] { return kit_load_dialog(*tk); }), -1);
    EXPECT_STREQ(ctx->patterns[3].lines[0].name.data(), "Kick");
    EXPECT_EQ(ctx->patterns[3].lines[5].key, 45);
    EXPECT_EQ(ctx->patterns[3].lines[5].port_mask, 0b100);
    EXPECT_EQ(kit_of(8), kit_of(3));
    EXPECT_EQ(kit_of(0), untouched);
    EXPECT_EQ(ctx->settings.work_changed, 1);
}

TEST_F(KitFileDialogsTest, RefusedLoadsChangeNoPattern) {
    put("short.kit", kit_file("Kick").substr(0, kit_file("Kick").rfind('[')));  // 19 lines
    const std::string before = kit_of(3);
    // No pattern chosen: message 8 (any key closes it), the dialog stays.
    EXPECT_EQ(run(type("short.kit") + "key Enter\nkey Esc\n", [&] { return kit_load_dialog(*tk); }), 0);
    // A damaged file, then one that is not there: the name is emptied each time.
    EXPECT_EQ(run(load_button(3) + type("short.kit") + "key Esc\n", [&] { return kit_load_dialog(*tk); }), 0);
    EXPECT_EQ(ctx->settings.kit_file_name[0], '\0');
    EXPECT_EQ(run(load_button(3) + type("none.kit") + "key Esc\n", [&] { return kit_load_dialog(*tk); }), 0);
    EXPECT_EQ(ctx->settings.kit_file_name[0], '\0');
    EXPECT_EQ(kit_of(3), before);
    EXPECT_EQ(ctx->settings.work_changed, 0);
    // "All" chooses all 50: a table loads into the first, which keeps its
    // ports, and that kit goes to the others.
    std::string table;
    for (int i = 0; i < kLineCount; ++i) table += "\"Conga\" 3 62 0 1\n";
    put("old.tbl", table);
    ctx->patterns[0].lines[0].port_mask = 0b10;
    EXPECT_EQ(run(click(550, 114) + type("old.tbl"), [&] { return kit_load_dialog(*tk); }), -1);
    EXPECT_STREQ(ctx->patterns[49].lines[19].name.data(), "Conga");
    EXPECT_EQ(ctx->patterns[0].lines[0].port_mask, 0b10);
    EXPECT_EQ(ctx->patterns[40].lines[0].port_mask, 0b10);
}

TEST_F(KitFileDialogsTest, SaveWritesTheChosenPatternsKit) {
    ctx->settings.current_pattern = 1;
    std::strcpy(ctx->patterns[4].lines[0].name.data(), "Cowbell");
    EXPECT_EQ(run(type("mine"), [&] { return kit_save_dialog(*tk); }), 0);
    EXPECT_EQ(read("mine.kit"), kit_of(1));
    EXPECT_EQ(run(save_button(4) + type("four.kit"), [&] { return kit_save_dialog(*tk); }), 0);
    EXPECT_EQ(read("four.kit"), kit_of(4));
}

// A dialog draws only inside its box, which the page redraws (or the saved
// copy restores) when it closes: a button a dialog does not use ("All" in a
// save, the ports in "Design Drum Kit") is neither framed nor drawn, so no
// pixel outside the box (the corner at 0, 0 among them) is left changed; and
// the inside is the page's again, restored from the copy or redrawn by the
// page when the box was too large to keep one (a page that redraws what it
// is asked to from a picture of every pixel stands in for the pattern page).
TEST_F(KitFileDialogsTest, KitDialogsLeaveTheScreenAsItWasInsideAndOutsideTheirBox) {
    gfx::Framebuffer& fb = kit.framebuffer();
    for (int y = 0; y < 348; ++y)
        for (int x = 0; x < 720; ++x) fb.set(x, y, static_cast<uint8_t>((x / 7 + y / 5) % 16));
    const std::vector<uint8_t> page = pixels();
    int redraws = 0;
    tk->page_redraw[tk->host.current_page()] = [&](const gfx::Rect* r, int) {
        if (!r) return;
        ++redraws;
        const gfx::DeviceRect d = kit.to_device(*r);
        for (int y = std::max(d.y1, 0); y <= std::min(d.y2, 347); ++y)
            for (int x = std::max(d.x1, 0); x <= std::min(d.x2, 719); ++x)
                fb.set(x, y, page[static_cast<size_t>(y * 720 + x)]);
    };
    const int corner = at(0, 0);
    const struct {
        const char* what;
        std::string close;
        std::function<int()> dialog;
        gfx::Rect box;
    } dialogs[] = {
        {"save", "key Esc\n", [&] { return kit_save_dialog(*tk); }, gfx::Rect(4, 65, 715, 326)},
        {"load", "key Esc\n", [&] { return kit_load_dialog(*tk); }, gfx::Rect(4, 65, 715, 326)},
        {"design", click(484, 59), [&] { return kit_design_dialog(*tk); }, gfx::Rect(130, 10, 590, 326)},
        {"edit", click(491, 59), [&] { return kit_edit_dialog(*tk); }, gfx::Rect(106, 2, 608, 326)},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.what);
        const std::vector<uint8_t> screen = pixels();
        bool drawn = false;  // the dialog was on the screen while it ran
        ctx->hooks.poll_tick = [&](Context&) { drawn = drawn || pixels() != screen; };
        run(d.close, d.dialog);
        ctx->hooks.poll_tick = [](Context&) {};
        EXPECT_TRUE(drawn);
        const std::vector<uint8_t> now = pixels();
        int outside = 0, inside = 0;
        for (int y = 0; y < 348; ++y)
            for (int x = 0; x < 720; ++x) {
                const bool same = at(x, y) == screen[static_cast<size_t>((347 - y) * 720 + x)];
                if (!same) ++(d.box.contains(x, y) ? inside : outside);
            }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(inside, 0);
        EXPECT_EQ(at(0, 0), corner);
        EXPECT_TRUE(now == page);
    }
    EXPECT_GT(redraws, 0);  // the large boxes were redrawn by the page
}

}  // namespace
}  // namespace kadenzo::pattern
