// "Save Audio File..." of the pattern and score pages: the open document
// rendered offline, as --render-wav renders a document file, with a box
// showing how far the render has come.
#include <memory>

#include "app/offline_render.h"
#include "app/program.h"
#include "formats/document_convert.h"
#include "formats/document_file.h"
#include "formats/document_writer.h"
#include "toolkit/progress_box.h"

namespace kadenzo {

namespace {

constexpr const char* kProgramPrefix = "kadenzo: ";

}  // namespace

std::string Program::save_audio_file(Context& c) {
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
    ui::ProgressBox box(*tk, "Saving " + plan.wav_file);
    plan.on_progress = [&box](int done, int total) { box.show(done, total); };
    const RenderResult result = render_to_wav(plan, {startup.settings_dir, env.data_dir, env.path_variable});
    if (result.ok) return "";
    std::string why = result.error;
    if (why.rfind(kProgramPrefix, 0) == 0) why.erase(0, std::string_view(kProgramPrefix).size());
    return why.empty() ? "Can't write to file" : why;
}

}  // namespace kadenzo
