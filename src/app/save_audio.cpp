// "Save Audio File..." of the pattern and score pages: the open document
// rendered offline, as --render-wav renders a document file, with a box
// showing how far the render has come. Escape or its "Cancel" stops the
// render, and so does a termination signal, which the page loop then
// answers by ending the program in order; the file that was written is named
// on screen.
#include <memory>

#include "app/offline_render.h"
#include "app/program.h"
#include "drivers/wavfile/wav_writer.h"
#include "formats/document_convert.h"
#include "formats/document_file.h"
#include "formats/document_writer.h"
#include "shell/messages.h"
#include "toolkit/progress_box.h"

namespace kadenzo {

namespace {

constexpr const char* kProgramPrefix = "kadenzo: ";

// "Saved song.wav in /home/ann", with "OK".
void tell_saved(ui::ProgramToolkit& tk, const std::string& file) {
    const std::string text[] = {drivers::saved_file_text(file)};
    const std::string button[] = {"OK"};
    if (ui::show_notice(tk, text, button).screen_lost) tk.ctx.hooks.redraw_page(tk.ctx);
}

}  // namespace

AudioSaveResult Program::save_audio_file(Context& c) {
    if (c.rt.playing) c.hooks.stop_playback(c);
    RenderPlan plan;
    plan.wav_file = buffer_name(c.settings.audio_file_name);
    // The document as its file would hold it (kept off the stack: it is large).
    const auto document = std::make_unique<DocumentFile>(capture_document(c));
    plan.document_bytes = write_document(*document);
    if (c.settings.current_page == PageId::pattern) {
        plan.layout = RenderLayout::pattern;
        plan.pattern = c.settings.current_pattern;
        plan.bars = c.settings.audio_bars;
    }
    RenderResult result;
    {
        ui::ProgressBox box(*tk, "Saving " + plan.wav_file);
        plan.on_progress = [&box](int done, int total) { box.show(done, total); };
        plan.stop_asked = [this, &box] {
            if (const int s = platform.end_signal(); s != 0) return s;
            return box.cancel_asked() ? kRenderCancelled : 0;
        };
        result = render_to_wav(plan, {startup.settings_dir, env.data_dir, env.path_variable});
    }
    AudioSaveResult saved;
    if (result.ok) {
        saved.outcome = AudioSaveResult::Outcome::written;
        tell_saved(*tk, plan.wav_file);
        return saved;
    }
    // Stopped: nothing was written and there is nothing to say (after a
    // signal the dialog closes and the program ends).
    if (result.stopped_by != 0) {
        saved.outcome = AudioSaveResult::Outcome::cancelled;
        return saved;
    }
    std::string why = result.error;
    if (why.rfind(kProgramPrefix, 0) == 0) why.erase(0, std::string_view(kProgramPrefix).size());
    saved.error = why.empty() ? "Can't write to file" : why;
    return saved;
}

}  // namespace kadenzo
