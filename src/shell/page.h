// The page loop every page runs on. A page opens (current_page and the
// toolkit's redraw are set first), then steps until it names the next page:
// a quit request (window closed, input ended) goes to the page's answer;
// otherwise the tick runs, the page follows what changed behind it (the
// playback, MIDI input), and a key, else a mouse press, else an idle pass is
// taken. Editing pages add undo keys and undo steps through the input hooks.
// After the opening and after every key or press the host hears that an
// action is done (the program keeps a copy of the work for an end it cannot
// answer).
#pragma once

#include <functional>
#include <optional>

#include "model/page_id.h"
#include "gfx/rect.h"
#include "shell/program_toolkit.h"

namespace kadenzo::ui {

// Where a step or a command leads: nowhere (stay on the page) or a page.
using NextPage = std::optional<PageId>;
inline constexpr NextPage kStay = std::nullopt;

class Page {
public:
    // answer_quit_request: the program's answer to a closed window or an
    // ended input; it returns only when the user stays.
    Page(ProgramToolkit& tk, PageId id, std::function<void()> answer_quit_request);
    virtual ~Page() = default;
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    PageId id() const { return id_; }
    // Opens the page and steps it until it names the next page, which it
    // returns. previous is the page that ran before (the pages without a
    // menu bar go back to it). Quitting never returns.
    virtual PageId run(PageId previous);
    // One pass of the loop: the next page, or kStay.
    NextPage step();
    // Draws what the flags name (-1 everything), inside rect or everywhere.
    virtual void redraw(const gfx::Rect* rect, int flags) = 0;

protected:
    // Builds and draws the page.
    virtual void open() = 0;
    // After the last step, before the next page opens.
    virtual void close() {}
    virtual void on_quit_request();
    // After the tick, before the input: what the page follows between inputs.
    virtual void follow() {}
    virtual NextPage on_key(int code, bool extended) = 0;
    virtual NextPage on_mouse(int buttons) = 0;
    // A pass without input, before the toolkit's idle pause.
    virtual void on_idle() {}

    // Input hooks of the editing pages: a key taken before the page sees it
    // (true: handled, the page stays); what follows the page's opening and
    // every key or mouse press it handled (typing: a key that types).
    virtual bool take_key(int /*code*/, bool /*extended*/) { return false; }
    virtual bool typing_key(int /*code*/, bool /*extended*/) const { return false; }
    virtual void after_input(bool /*typing*/) {}

    PageId previous() const { return previous_; }
    void answer_quit_request() const;
    // The page is left for `next` at the next step: for what the page
    // decides outside a key or a press (while it opens).
    void leave_to(PageId next) { leaving_ = next; }

    ProgramToolkit& tk_;

private:
    const PageId id_;
    std::function<void()> answer_quit_request_;
    PageId previous_ = PageId::pattern;
    NextPage leaving_;
};

}  // namespace kadenzo::ui
