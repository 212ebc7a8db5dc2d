// The keys of undo and redo, and what the program around the document does
// after a restore, as after a document load.
#include "pages/base/editing_page.h"

#include "dialogs/files/file_dialog.h"
#include "engine/play_control.h"
#include "engine/playback.h"
#include "engine/transport.h"
#include "model/redraw_flags.h"
#include "toolkit/draw.h"
#include "toolkit/input.h"
#include "toolkit/menu_bar.h"
#include "shell/menu_tables.h"

namespace kadenzo {

namespace {

// Milliseconds from the playback manager's nanosecond clock. note_action hands this time to the
// undo history with each observed action.
int64_t now_ms(Playback& pb) { return pb.manager.now_ns() / 1'000'000; }

}  // namespace

// Extended keys never count, so only the plain codes 26 and 25 are taken. Without a history the
// key is still swallowed and true returned, as it is when the step did not complete.
bool undo_key(ui::ProgramToolkit& tk, Playback& pb, const PageServices& services, int code, bool extended) {
    if (extended || (code != kUndoKeyCode && code != kRedoKeyCode)) return false;
    if (!services.undo) return true;
    Context& ctx = tk.ctx;
    // Tempo and timebase are read before the restore. This lets playback be retimed only when it
    // is running and the restored document changed one of them.
    const int16_t tempo = ctx.settings.tempo;
    const int16_t timebase = ctx.settings.timebase_index;
    UndoHistory& history = *services.undo;
    const UndoResult r = code == kUndoKeyCode ? history.undo(ctx) : history.redo(ctx);
    if (r != UndoResult::done) return true;
    // The rest runs only after a completed step: ports are set up from the restored settings, then
    // playback is retimed, then the toolkit colours and menu bar are rebuilt.
    if (services.files.reconfigure_ports) services.files.reconfigure_ports(ctx);
    if (ctx.rt.playing != 0 && (ctx.settings.tempo != tempo || ctx.settings.timebase_index != timebase))
        retime_playback(pb);
    tk.color_foreground = ctx.settings.color_foreground;
    tk.color_background = ctx.settings.color_background;
    ui::use_normal_colours(tk);
    ui::mbar_build(tk);
    return true;
}

void note_action(ui::ProgramToolkit& tk, Playback& pb, const PageServices& services, bool typing) {
    if (services.undo) services.undo->observe(tk.ctx, typing, now_ms(pb));
}

EditingPage::EditingPage(ui::ProgramToolkit& tk, PageId id, Playback& pb, PageServices services)
    : ui::Page(tk, id, services.answer_quit_request), pb_(pb), services_(std::move(services)) {}

// An undo or redo key never reaches the page. after_undo runs even with no history or nothing to
// restore, because undo_key returns true then too.
bool EditingPage::take_key(int code, bool extended) {
    if (!undo_key(tk_, pb_, services_, code, extended)) return false;
    after_undo();
    return true;
}

void EditingPage::after_input(bool typing) { note_action(tk_, pb_, services_, typing); }

// Playback stops before the question, so it stays stopped if the load is cancelled. Colours, menus
// and the full redraw follow only when file_command returns 1, while present runs in every case.
ui::NextPage EditingPage::load_document() {
    stop_playback(pb_);
    if (services_.ask_save_work && !services_.ask_save_work("Load")) return ui::kStay;
    if (file_command(tk_, FILE_LOAD_DOCUMENT, services_.files) == 1) {
        const Settings& settings = tk_.ctx.settings;
        tk_.color_foreground = settings.color_foreground;
        tk_.color_background = settings.color_background;
        ui::use_normal_colours(tk_);
        ui::mbar_build(tk_);
        redraw(nullptr, kRedrawAll);
    }
    ui::present(tk_);
    return ui::kStay;
}

ui::NextPage EditingPage::file_dialog(int kind) {
    stop_playback(pb_);
    file_command(tk_, kind, services_.files);
    ui::present(tk_);
    return ui::kStay;
}

}  // namespace kadenzo
