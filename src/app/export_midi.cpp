// Exporting a MIDI file from the command line, without a window: the
// document named on the command line (else "defaults.kdz") rendered in the
// layout named by --layout. Exit code 0 when the file was written; else one
// line that says why, and 1 (2 for a malformed option or an unknown layout).
#include <cstdio>
#include <string>

#include "app/program.h"
#include "model/division_ticks.h"
#include "base/outside_text.h"
#include "formats/document_file.h"
#include "formats/smf_writer.h"
#include "shell/messages.h"

namespace kadenzo {

namespace {

constexpr const char* kDefaultDocument = "defaults.kdz";

std::string layout_names() {
    std::string names;
    for (int i = 0; i < kSmfLayoutCount; ++i) names += (i ? ", " : "") + std::string(smf_layout(i).name);
    return names;
}

}  // namespace

void Program::export_midi_file() {
    const platform::PlatformOptions& o = startup.platform_options;
    const auto fail = [this](int code, const std::string& line) {
        std::printf("%s\n", printable(line).c_str());
        exit(code);
    };
    if (!o.error.empty()) fail(2, o.error);
    const int layout = o.layout.empty() ? kSmfDefaultLayout : smf_layout_by_name(o.layout);
    if (layout < 0) fail(2, "kadenzo: no layout \"" + o.layout + "\"; the layouts are " + layout_names());
    take_options();  // which arguments are options, so that the last other one names the document
    const auto& args = startup.arguments;
    const std::string document = !args.empty() && !startup.is_option.back() ? args.back() : kDefaultDocument;

    Hooks hooks;
    hooks.exit_program = [this](int code) { exit(code); };
    ctx = std::make_unique<Context>(std::move(hooks));
    const ReadResult loaded = load_document(*ctx, document);
    if (!loaded.ok) fail(1, "kadenzo: can't read the document " + document + ": " + loaded.message);
    recompute_all_division_ticks(*ctx);
    if (layout >= kSmfFirstScoreLayout && ctx->score.pat[0] == -1) {
        const ui::MessageText text = ui::message_text(*ctx, 5);
        fail(1, "kadenzo: " + text.first + " " + text.second);
    }
    if (save_midi(*ctx, layout, o.export_midi) != 0) fail(1, "kadenzo: Can't write to file " + o.export_midi);
    exit(0);
}

}  // namespace kadenzo
