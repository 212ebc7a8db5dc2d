// What the page loop asks of a page. Each of the six pages (pattern, score,
// librarian, notepad, MIDI-file load, interface configuration) implements it;
// the program owns one object per page number and registers its redraw with
// the toolkit, which calls it when a dialog or a menu closes.
#pragma once

#include "core/page_id.h"
#include "gfx/rect.h"

namespace kadenzo {

class Program;

class Page {
public:
    virtual ~Page() = default;
    // Draws the page (storing its own number in current_page) and runs it
    // until the user goes elsewhere; returns the next page number. previous
    // is the page that ran before (pages 4 and 5 return to it). Quitting
    // never returns.
    virtual int run(Program& program, int previous) = 0;
    // Redraws what flags (the page's own bits, -1 = everything) name, inside
    // rect or everywhere when rect is null.
    virtual void redraw(const gfx::Rect* rect, int flags) = 0;
};

}  // namespace kadenzo
