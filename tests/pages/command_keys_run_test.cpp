// Every command of the four pages with a menu bar that has both a menu entry
// and a key, run on a fresh page once from the bar and once by its key: the
// two runs show the same picture, open the same dialogs, leave the same check
// marks and go to the same page. A key that some other handler takes before
// the command table, or a table that serves keys and entries differently,
// shows up as two different runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "../playback/page_test_rig.h"
#include "model/note_store.h"
#include "pages/librarian/librarian_page.h"
#include "pages/notepad/notepad_page.h"
#include "pages/pattern/pattern_page.h"
#include "platform/key_names.h"
#include "pages/score/score_page.h"
#include "toolkit/menu_bar.h"
#include "shell/menu_tables.h"

namespace kadenzo::ui {
namespace {

struct Outcome {
    int next = -1;                           // the page it went to, -1 none
    std::vector<std::string> log;            // dialogs opened, quit asked
    std::vector<std::vector<uint8_t>> marks;  // every entry's check mark, per menu
    std::string picture;                     // the shot taken after the command
    int16_t work_changed = 0;
    bool operator==(const Outcome&) const = default;
};

// A page over a recording driver whose dialogs and quit only say that they ran.
class CommandRig : public PageTestRig {
public:
    CommandRig() {
        put_driver(dir_.path() / "kadenzo.sed", {.id = 1, .outputs = 8, .inputs = 1});
        start_playback();
        services.answer_quit_request = [] { throw SessionEnded{}; };
        services.quit_command = [this] { log.push_back("quit"); };
        record_dialogs();
        // A pattern with a note: the Edit entries that need one are enabled.
        EXPECT_TRUE(insert_note(*ctx, 0, 2, 4, 2, 0, false));
    }

    // The centre of a title and of one of its entries, logical.
    std::pair<std::string, std::string> menu_points(PageId page, int menu, int entry) {
        ctx->settings.current_page = page_value(page);
        mbar_build(*tk);
        const gfx::Rect title = tk->mbar.br[menu];
        const gfx::Rect item = tk->mbar.menu[menu].br[entry];
        return {at((title.x1 + title.x2) / 2, (title.y1 + title.y2) / 2),
                at((item.x1 + item.x2) / 2, (item.y1 + item.y2) / 2)};
    }

    template <class P>
    Outcome run(const std::string& script) {
        P page = make<P>();
        Outcome out;
        out.next = run_script(script + "wait 20\nshot " + shot_path() + "\n", [&] { return page.run(page.id()); });
        out.log = log;
        // The check marks only: opening a menu applies its enablement rules.
        for (const Menu& m : tk->mbar.menu) {
            out.marks.emplace_back();
            for (uint8_t status : m.status) out.marks.back().push_back(status & MENU_CHECKED);
        }
        std::ifstream in(shot_path(), std::ios::binary);
        out.picture.assign(std::istreambuf_iterator<char>(in), {});
        out.work_changed = ctx->settings.work_changed;
        return out;
    }

    static std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

private:
    template <class P>
    P make() {
        if constexpr (std::is_constructible_v<P, ProgramToolkit&, Playback&, PageServices, PageDialogs>)
            return P(*tk, *pb, services, dialogs);
        else
            return P(*tk, *pb, services);
    }

    std::string shot_path() const { return (dir_.path() / "shot.png").string(); }

    void record_dialogs() {
        using D = PageDialogs::Dialog PageDialogs::*;
        const std::pair<D, const char*> all[] = {
            {&PageDialogs::pattern_meter, "pattern meter"}, {&PageDialogs::swing, "swing"},
            {&PageDialogs::scalings, "scalings"},           {&PageDialogs::program_sets, "program sets"},
            {&PageDialogs::kit_editor, "kit editor"},       {&PageDialogs::copy_kit, "copy kit"},
            {&PageDialogs::set_all_channels, "channels"},   {&PageDialogs::set_all_ports, "ports"},
            {&PageDialogs::loudness, "loudness"},           {&PageDialogs::metronome, "metronome"},
            {&PageDialogs::input_port, "input port"},       {&PageDialogs::thru, "thru"},
            {&PageDialogs::start_stop, "start/stop"},       {&PageDialogs::clock, "clock"},
            {&PageDialogs::control_options, "control"},     {&PageDialogs::display_colors, "display colours"},
            {&PageDialogs::pattern_attributes, "pattern colours"}, {&PageDialogs::pattern_name, "pattern name"},
            {&PageDialogs::load_kit, "load kit"},           {&PageDialogs::save_kit, "save kit"},
            {&PageDialogs::save_midi_file, "save MIDI"},    {&PageDialogs::delete_files, "delete"},
            {&PageDialogs::rename_files, "rename"},         {&PageDialogs::clear_score, "clear score"},
        };
        for (const auto& [field, name] : all) {
            dialogs.*field = [this, name = std::string(name)](ProgramToolkit&) {
                log.push_back(name + " of pattern " + std::to_string(ctx->settings.current_pattern));
                return 0;
            };
        }
    }

    PageServices services;
    PageDialogs dialogs;
    std::vector<std::string> log;
};

template <class P>
void key_and_entry_do_the_same(PageId page) {
    int compared = 0;
    for (const Command<P>& c : P::commands()) {
        if (c.menu == kNoMenu || c.key.code == 0) continue;
        const std::string key = platform::key_name(c.key);
        SCOPED_TRACE("page " + std::to_string(page_value(page)) + " menu " + std::to_string(c.menu) + " entry " +
                     std::to_string(c.entry) + " key " + key);
        // The pointer rests on the entry in both runs: the edit strips act
        // where it is, and the picture shows it.
        CommandRig by_menu;
        const auto [title, entry] = by_menu.menu_points(page, c.menu, c.entry);
        const Outcome from_bar = by_menu.run<P>("press " + title + "\nmove " + entry + "\nrelease " + entry + "\n");
        CommandRig by_key;
        const Outcome from_key = by_key.run<P>("move " + entry + "\nkey " + key + "\n");
        EXPECT_EQ(from_key.next, from_bar.next);
        EXPECT_EQ(from_key.log, from_bar.log);
        EXPECT_EQ(from_key.marks, from_bar.marks);
        // On the notepad every key counts as an edit of the text.
        if (page != PageId::notepad) {
            EXPECT_EQ(from_key.work_changed, from_bar.work_changed);
        }
        EXPECT_TRUE(from_key.picture == from_bar.picture) << "the pictures differ";
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

TEST(CommandKeys, PatternPageKeyAndEntryDoTheSame) { key_and_entry_do_the_same<pattern::PatternPage>(PageId::pattern); }
TEST(CommandKeys, ScorePageKeyAndEntryDoTheSame) { key_and_entry_do_the_same<ScorePage>(PageId::score); }
TEST(CommandKeys, LibrarianKeyAndEntryDoTheSame) { key_and_entry_do_the_same<pages::LibrarianPage>(PageId::librarian); }
TEST(CommandKeys, NotepadKeyAndEntryDoTheSame) { key_and_entry_do_the_same<pages::NotepadPage>(PageId::notepad); }

}  // namespace
}  // namespace kadenzo::ui
