// The loop the file dialogs share, through each real dialog: Enter and the
// action button act on the typed name, Escape, Cancel and a quit request
// (the script ended) leave without acting; and the small boxes over them
// keep what they guard when nobody is left to answer.
#include "dialogs/file_select/file_select.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "../ui/toolkit_test_util.h"
#include "dialogs/files/file_dialog.h"
#include "dialogs/files/file_management.h"
#include "dialogs/files/smf_save_dialog.h"
#include "files_test_util.h"
#include "smf_test_util.h"
#include "dialogs/pattern/kit_dialogs.h"
#include "toolkit/confirm_replace.h"

namespace kadenzo {
namespace {

namespace fs = std::filesystem;

class FileSelectTest : public ui::test::ToolkitTest {
protected:
    FileSelectTest() {
        for (int page = 0; page < kPageCount; ++page) tk->page_redraw[page] = [](const gfx::Rect*, int) {};
        ctx->hooks.show_message = [](Context&, int) { return false; };
        // Something for the MIDI file to hold.
        ctx->score.pat[0] = 0;
        test::plain_pattern(*ctx, 0);
        EXPECT_TRUE(insert_note(*ctx, 0, 0, 0, 1, 0, false));
    }
    // The script starts with the pointer clear of every box.
    void play(const std::string& steps) {
        let_go();
        platform.clear_quit_request();
        script("move 710 340\n" + steps);
    }

    test::ScratchDir dir;
};

// A dialog, the centres of its action and Cancel buttons, its name buffer
// and the file a save under "out" writes.
struct FileDialogCase {
    const char* what;
    std::function<int(ui::ProgramToolkit&)> run;
    const char* action;
    const char* cancel;
    FileName Settings::*name;
    const char* written;
    int acted;  // what the dialog returns when it acted
};

TEST_F(FileSelectTest, EnterAndTheActionButtonActEscapeCancelAndAQuitDoNot) {
    const FileDialogCase dialogs[] = {
        {"notepad save", [](ui::ProgramToolkit& t) { return file_command(t, FILE_SAVE_NOTEPAD); }, "406 97", "314 97",
         &Settings::notepad_file_name, "out", 1},
        {"MIDI file save", [](ui::ProgramToolkit& t) { return smf_save_dialog(t); }, "406 25", "314 25",
         &Settings::midi_file_name, "out.mid", 1},
        {"kit save", [](ui::ProgramToolkit& t) { return pattern::kit_save_dialog(t); }, "256 93", "164 93",
         &Settings::kit_file_name, "out.kit", 0},
    };
    struct Ending {
        const char* what;
        std::string steps;
        bool acts;
    };
    for (const FileDialogCase& d : dialogs) {
        const Ending endings[] = {
            {"Enter", "key Enter\n", true},
            {"action button", std::string("click ") + d.action + "\n", true},
            {"Escape", "key Esc\n", false},
            {"Cancel", std::string("click ") + d.cancel + "\n", false},
            {"quit", "", false},
        };
        for (const Ending& e : endings) {
            SCOPED_TRACE(std::string(d.what) + ", " + e.what);
            (ctx->settings.*d.name).fill('\0');
            play("type \"out\"\n" + e.steps);
            EXPECT_EQ(d.run(*tk), e.acts ? d.acted : 0);
            EXPECT_EQ(fs::exists(d.written), e.acts);
            EXPECT_EQ(tk->dbox.count, 0) << "closed";
            fs::remove(d.written);
        }
    }
}

// The overwrite question, the delete question and the new-name box: a quit
// request answers as Escape does, and nothing is replaced, deleted or renamed.
TEST_F(FileSelectTest, AQuitKeepsWhatTheSmallBoxesGuard) {
    test::write_bytes("a.txt", {'1'});
    int redraw = 0;
    bool lost = false;
    const struct {
        const char* what;
        const char* steps;
        std::function<int()> ask;
        int kept;
    } boxes[] = {
        {"replace", "", [&] { return ui::confirm_replace(*tk, "a.txt", redraw); }, 1},
        {"delete", "", [&] { return confirm_delete(*tk, "a.txt", lost); }, 0},
        {"rename", "type \"b.txt\"\n", [&] { return rename_box(*tk, "a.txt", lost); }, 0},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.what);
        play(b.steps);
        EXPECT_EQ(b.ask(), b.kept);
        EXPECT_TRUE(fs::exists("a.txt"));
        EXPECT_FALSE(fs::exists("b.txt"));
    }
}

}  // namespace
}  // namespace kadenzo
