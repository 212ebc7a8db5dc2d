// The librarian and the notepad on a headless 720 x 348 colour screen with a
// recording driver, the clock counted by hand: a test gives a script of
// clicks, drags and keys, runs a page until the script ends, and checks the
// document, the screen and what the driver received.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../playback/page_test_rig.h"
#include "pages/librarian/librarian_page.h"
#include "pages/notepad/notepad_page.h"
#include "engine/clock_engine.h"

namespace kadenzo::pages::test {

// A logical point as a script writes it.
inline std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// Quitting ends the session as the script's end does.
inline Hooks quit_ends_session() {
    Hooks hooks;
    hooks.exit_program = [](int) { throw SessionEnded{}; };
    return hooks;
}

class PagesTest : public ::testing::Test, protected PageTestRig {
protected:
    PagesTest() : PageTestRig(quit_ends_session()) {
        ctx->hooks.show_message = [this](Context&, int n) {
            messages.push_back(n);
            return ui::show_message(*tk, n) != 0;
        };
        put_driver(dir_.path() / "kadenzo.sed", {.id = 1, .outputs = 8, .inputs = 1});
        start_playback();
        // Auditions count the clock by hand.
        pb->wait_for_tick = [this] {
            ClockEngine& e = pb->engine;
            clock_interrupt(e, clock_count_time_ns(e, e.counters.clock_count + 1));
        };
        services.answer_quit_request = [] { throw SessionEnded{}; };
    }
    ~PagesTest() override {
        librarian.reset();
        notepad.reset();
    }

    // Runs a page over the script: the page it went to, or -1 when the
    // script ended first.
    template <class Page>
    int run(Page& page, const std::string& text) {
        return run_script(text, [&] { return page.run(page.id()); });
    }
    int run_librarian(const std::string& text) {
        if (!librarian) librarian = std::make_unique<LibrarianPage>(*tk, *pb, services);
        return run(*librarian, text);
    }
    int run_notepad(const std::string& text) {
        if (!notepad) notepad = std::make_unique<NotepadPage>(*tk, *pb, services);
        return run(*notepad, text);
    }

    // The three-byte note messages the driver accepted since the last call.
    std::vector<std::vector<uint8_t>> sent_notes() {
        const auto calls = rig_.last()->calls();
        std::vector<std::vector<uint8_t>> out;
        for (std::size_t i = seen_; i < calls.size(); ++i)
            if (calls[i].result == 1 && calls[i].code == drivers::DRV_SEND_3 && (calls[i].bytes[0] & 0xE0) == 0x80)
                out.push_back(calls[i].bytes);
        seen_ = calls.size();
        return out;
    }
    PageServices services;
    std::unique_ptr<LibrarianPage> librarian;
    std::unique_ptr<NotepadPage> notepad;
    std::vector<int> messages;
    std::size_t seen_ = 0;
};

}  // namespace kadenzo::pages::test
