// What the editing pages share, run on each page that has it: the Files
// menu's document load of the pattern and score pages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../files/document_sample.h"
#include "../playback/page_test_rig.h"
#include "engine/transport.h"
#include "formats/document_file.h"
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

    PageServices services;
    std::vector<std::string> asked;
    int answer = 1;
};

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
