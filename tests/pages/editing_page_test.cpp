// What the editing pages share, run on each page that has it: the Files
// menu's document load of the pattern and score pages, and the tempo control
// of the pattern page, the score page and the librarian.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../files/document_sample.h"
#include "../playback/page_test_rig.h"
#include "engine/transport.h"
#include "formats/document_file.h"
#include "pages/librarian/librarian_page.h"
#include "pages/pattern/pattern_page.h"
#include "pages/score/score_page.h"
#include "shell/menu_ids.h"
#include "toolkit/menu_bar.h"

namespace kadenzo {
namespace {

class EditingPageTest : public ::testing::Test, protected PageTestRig {
protected:
    EditingPageTest() {
        put_driver(dir_.path() / "kadenzo.sed", {.id = 1, .outputs = 8, .inputs = 1});
        start_playback();
        services.answer_quit_request = [] { throw SessionEnded{}; };
        services.ask_save_work = [this](std::string_view label) {
            asked.emplace_back(label);
            return answer;
        };
    }

    // Runs a fresh page of type P over the script while a playback plays.
    // The page draws what the playback shows while it lives.
    template <class P>
    void run_playing(const std::string& script) {
        P page(*tk, *pb, services);
        ctx->settings.current_page = page_value(page.id());
        transport(*pb, TransportCommand::play_stop);
        EXPECT_EQ(ctx->rt.playing, 1);
        run_script(script, [&] { return page.run(page.id()); });
        pb->view = TransportView{};
    }

    // A document with other colours and options, saved as "other.kdz", whose
    // name the load's field shows first.
    void save_other_document() {
        std::unique_ptr<Context> other = kadenzo::test::make_context();
        kadenzo::test::fill_document(*other);
        const std::string path = (dir_.path() / "other.kdz").string();
        kadenzo::test::set_name(other->settings.file_name, path.c_str());
        ASSERT_EQ(k_save_file(*other), 0);
        kadenzo::test::set_name(ctx->settings.file_name, path.c_str());
    }

    // The pixels of a logical rectangle.
    std::vector<uint8_t> pixels_of(const gfx::Rect& r) const {
        std::vector<uint8_t> out;
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x) out.push_back(static_cast<uint8_t>(pixel(x, y)));
        return out;
    }

    PageServices services;
    std::vector<std::string> asked;
    int answer = 1;
};

// Where a page shows its tempo control, and whether the pointer over the
// slider previews a tempo there (the score page has no preview).
struct TempoCase {
    PageId page;
    gfx::Rect number, slider;
    bool previews;
};

class TempoControlTest : public EditingPageTest {
protected:
    template <class P>
    void check(const TempoCase& c) {
        P page(*tk, *pb, services);
        const auto run = [&](const std::string& script) {
            run_script(script, [&] { return page.run(page.id()); });
        };
        const auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
        const TimebaseRow& row = kTimebases[ctx->settings.timebase_index];
        const int x = (c.slider.x1 + c.slider.x2) / 2, foot = c.slider.y1 + 1, top = c.slider.y2 - 1;
        const auto tempo_at = [&](int y) {
            return std::clamp(row.lowest_tempo + (row.highest_tempo - row.lowest_tempo) * (y - foot) / (top - foot),
                              int{row.lowest_tempo}, int{row.highest_tempo});
        };
        const auto drag_to = [&](int y) { return "drag " + at(x, foot + 5) + " " + at(x, y) + "\n"; };
        const std::string number = at((c.number.x1 + c.number.x2) / 2, (c.number.y1 + c.number.y2) / 2);

        // A press follows the pointer; the number shows the tempo it set.
        run(drag_to(foot + 70));
        EXPECT_EQ(ctx->settings.tempo, tempo_at(foot + 70));
        const std::vector<uint8_t> showing_70 = pixels_of(c.number);
        run(drag_to(foot + 40));
        ASSERT_EQ(ctx->settings.tempo, tempo_at(foot + 40));
        EXPECT_EQ(ctx->settings.work_changed, 1);
        const std::vector<uint8_t> showing_40 = pixels_of(c.number);
        EXPECT_NE(showing_40, showing_70);

        // Over the slider without a button: the number previews, the tempo stays.
        run("move " + at(x, foot + 70) + "\nwait 30\n");
        EXPECT_EQ(ctx->settings.tempo, tempo_at(foot + 40));
        EXPECT_EQ(pixels_of(c.number), c.previews ? showing_70 : showing_40);
        run("move " + at(x, foot + 70) + "\nwait 30\nmove 300 200\nwait 30\n");
        EXPECT_EQ(pixels_of(c.number), showing_40) << "the tempo again once the pointer left";

        // Typed over the number, clamped to the timebase's limits.
        for (const auto& [typed, tempo] : {std::pair{"999", int{row.highest_tempo}}, std::pair{"5", int{row.lowest_tempo}},
                                           std::pair{"77", 77}}) {
            run("click " + number + "\ntype \"" + typed + "\"\nkey Enter\n");
            EXPECT_EQ(ctx->settings.tempo, tempo) << typed;
        }

        // The external clock sets the pace: the slider neither sets nor previews.
        ctx->settings.clock_source = 1;
        run("wait 20\n");
        const std::vector<uint8_t> showing_77 = pixels_of(c.number);
        run(drag_to(foot + 100) + "move " + at(x, foot + 20) + "\nwait 30\n");
        EXPECT_EQ(ctx->settings.tempo, 77);
        EXPECT_EQ(pixels_of(c.number), showing_77);
        pb->view = TransportView{};
    }
};

TEST_F(TempoControlTest, SetPreviewedAndTypedAlikeOnEveryPageThatShowsIt) {
    const TempoCase pattern{PageId::pattern, gfx::Rect(667, 126, 706, 139), gfx::Rect(677, 9, 696, 123), true};
    const TempoCase score{PageId::score, gfx::Rect(674, 158, 709, 173), gfx::Rect(682, 25, 701, 155), false};
    const TempoCase librarian{PageId::librarian, gfx::Rect(674, 158, 709, 173), gfx::Rect(682, 25, 701, 155), true};
    for (int timebase : {0, 4, 11}) {
        SCOPED_TRACE("timebase " + std::to_string(timebase));
        for (const TempoCase& c : {pattern, score, librarian}) {
            SCOPED_TRACE("page " + std::to_string(page_value(c.page)));
            ctx->settings.timebase_index = static_cast<int16_t>(timebase);
            ctx->settings.clock_source = 0;
            ctx->settings.work_changed = 0;
            if (c.page == PageId::pattern) check<pattern::PatternPage>(c);
            else if (c.page == PageId::score) check<ScorePage>(c);
            else check<pages::LibrarianPage>(c);
        }
    }
}

// Alt-L stops the playback and asks before the work is lost; the loaded
// document brings its colours and its options, which the menu bar marks.
// Refused, nothing is loaded, and the playback stays stopped.
TEST_F(EditingPageTest, TheDocumentLoadStopsPlaybackAndTakesTheDocumentsColoursAndMarks) {
    namespace pm = ui::pattern_menu;
    namespace sm = ui::score_menu;
    struct Case {
        PageId page;
        int answer;
    };
    const Case cases[] = {{PageId::pattern, 1}, {PageId::pattern, 0}, {PageId::score, 1}, {PageId::score, 0}};
    save_other_document();
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(page_value(c.page)) + " answer " + std::to_string(c.answer));
        ctx->settings.color_foreground = 0;
        ctx->settings.color_background = 15;
        ctx->play_settings.start_play_at = 0;
        ctx->play_settings.play_range_mode = 0;
        tk->color_foreground = 0;
        tk->color_background = 15;
        ctx->patterns[2].name.fill('\0');
        asked.clear();
        answer = c.answer;
        const std::string script = "key Alt-L\nkey Enter\n";
        if (c.page == PageId::pattern) run_playing<pattern::PatternPage>(script);
        else run_playing<ScorePage>(script);
        EXPECT_EQ(ctx->rt.playing, 0);
        EXPECT_EQ(asked, std::vector<std::string>{"Load"});
        const bool loaded = c.answer == 1;
        EXPECT_EQ(kadenzo::test::name_of(ctx->patterns[2].name), loaded ? "Groove 2" : "");
        EXPECT_EQ(std::pair(tk->color_foreground, tk->color_background),
                  loaded ? std::pair(1, 14) : std::pair(0, 15));
        if (c.page == PageId::pattern) {
            EXPECT_EQ(tk->mbar.checked(pm::kOptions, pm::options::kStartAtDivision), loaded);
            EXPECT_EQ(tk->mbar.checked(pm::kOptions, pm::options::kStartAtMeasure), !loaded);
        } else {
            EXPECT_EQ(tk->mbar.checked(sm::kOptions, sm::options::kPlaySection), loaded);
            EXPECT_EQ(tk->mbar.checked(sm::kOptions, sm::options::kPlayAll), !loaded);
        }
    }
}

}  // namespace
}  // namespace kadenzo
