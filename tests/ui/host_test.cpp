// The toolkit on a host of its own, without the program's context: the tick,
// the redraw of the current page, the random numbers of the busy indicator
// and the exit for program flaws all come from the host, so any program that
// answers its few questions can run the toolkit.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "gfx/font.h"
#include "gfx/kit.h"
#include "platform/headless_platform.h"
#include "toolkit/busy.h"
#include "toolkit/dbox.h"
#include "toolkit/input.h"
#include "toolkit/menu_bar.h"
#include "toolkit/toolkit.h"

namespace kadenzo::ui::test {
namespace {

// Thrown by the recording host's fatal, so that a test sees the flaw.
struct HostFlaw {
    std::string message;
};

class RecordingHost final : public Host {
public:
    int page_count() const override { return 3; }
    int current_page() const override { return page; }
    int display_type() const override { return display; }
    int random() override { return randoms.at(next_random++); }
    void poll_tick() override { ++polls; }
    bool playing() const override { return false; }
    void stop_playback() override {}
    [[noreturn]] void fatal(const char* message) override { throw HostFlaw{message}; }
    int16_t& critical_error() override { return error_word; }

    int page = 0;
    int display = 15;
    int polls = 0;
    std::vector<int> randoms;
    std::size_t next_random = 0;
    int16_t error_word = 0;
};

class HostOnlyToolkit : public ::testing::Test {
protected:
    HostOnlyToolkit() {
        gfx::FontResult loaded = gfx::load_font_file("qav001a.fnt");  // the run directory's font
        EXPECT_TRUE(loaded.ok());
        font = std::move(loaded.font);
        tk.ui_font = &font;
        toolkit_start(tk);
    }

    RecordingHost host;
    gfx::Kit kit{gfx::DeviceMode{720, 348, 16}};
    platform::HeadlessPlatform platform{720, 348};
    gfx::Font font;
    Toolkit tk{host, kit, platform};
};

TEST_F(HostOnlyToolkit, TicksAndWaitsPollTheHost) {
    const int before = host.polls;
    tick(tk);
    EXPECT_EQ(host.polls, before + 1);
    idle(tk, 0);
    EXPECT_GT(host.polls, before + 1);  // a wait never holds playback up
}

TEST_F(HostOnlyToolkit, ClosingADialogRedrawsTheHostsCurrentPage) {
    ASSERT_EQ(tk.page_redraw.size(), 3u);  // one redraw for each page the host numbers
    std::vector<int> redrawn;
    for (int page = 0; page < 3; ++page)
        tk.page_redraw[page] = [&redrawn, page](const gfx::Rect*, int) { redrawn.push_back(page); };
    for (int page : {2, 1}) {
        host.page = page;
        dbox_open(tk, 1, 100, 100, 400, 250);
        dbox_draw(tk, 1, 3, "Title");
        dbox_close(tk, 0x20);
    }
    EXPECT_EQ(redrawn, (std::vector<int>{2, 1}));
}

TEST_F(HostOnlyToolkit, ProgramFlawsEndThroughTheHost) {
    try {
        mbar_item(tk, 0, 0, "Entry", 0);  // no bar was created
        FAIL() << "a flaw must not return";
    } catch (const HostFlaw& flaw) {
        EXPECT_EQ(flaw.message, "Program Flaw: mbar_item()");
    }
    try {
        const std::vector<int> counts{1};
        const std::vector<std::string_view> titles{"File"};
        mbar_create(tk, kMaxMenus + 1, counts, titles);
        FAIL() << "a flaw must not return";
    } catch (const HostFlaw& flaw) {
        EXPECT_EQ(flaw.message, "Program Flaw: mbar_create()");
    }
}

TEST_F(HostOnlyToolkit, TheBusyIndicatorLightsTheCellsTheHostsNumbersPick) {
    // Each lit cell takes a colour, then a cell: 13 % 8, 27 % 10, 4 % 8, 31 % 10.
    host.randoms = {13, 27, 4, 31};
    busy_tick(tk);
    EXPECT_EQ(tk.busy.lit, (std::array<int, 2>{7, 1}));
    EXPECT_EQ(host.next_random, 4u);
}

TEST_F(HostOnlyToolkit, TheCriticalErrorWordIsTheHosts) {
    critical_error_handler(tk);
    EXPECT_EQ(host.error_word, 1);
    tk.critical_error = 0;
    EXPECT_EQ(host.error_word, 0);
}

}  // namespace
}  // namespace kadenzo::ui::test
