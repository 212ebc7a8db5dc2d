// What the toolkit asks of the program it runs in: which page is current, the
// display and the random numbers it draws with, the playback it keeps going
// while it waits or stops before a menu opens, and the exit for program flaws.
// The program answers these once, from its context (ui/program_toolkit.h);
// the toolkit knows nothing else of the program.
#pragma once

#include <cstdint>

namespace kadenzo::ui {

class Host {
public:
    // How many pages the program numbers (from 0): the toolkit keeps a redraw
    // for each.
    virtual int page_count() const = 0;
    // The number of the page that runs now.
    virtual int current_page() const = 0;
    // The display's highest colour number; 1 on a two-colour display.
    virtual int display_type() const = 0;
    // The next number (0..0x7FFF) of the program's random sequence.
    virtual int random() = 0;
    // Lets playback take what is due; the toolkit's loops call it on every
    // pass and around every wait, so a dialog never holds playback up.
    virtual void poll_tick() = 0;
    virtual bool playing() const = 0;
    virtual void stop_playback() = 0;
    // A program flaw or a failed allocation: the program saves the work and
    // ends, printing the message.
    [[noreturn]] virtual void fatal(const char* message) = 0;
    // The word the file selector raises when a directory cannot be read (1,
    // then 2 once reported); the file dialogs test and reset it.
    virtual int16_t& critical_error() = 0;
    // The page loop has finished an action (a page opened, or took a key or
    // a press): nothing the user edits is half changed now.
    virtual void action_done() {}

protected:
    ~Host() = default;
};

}  // namespace kadenzo::ui
