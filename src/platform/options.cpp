// Taking the platform's options out of the command line.
#include "platform/options.h"

#include <string_view>
#include <utility>

namespace kadenzo::platform {

namespace {

// An option that takes a value: "--name VALUE" or "--name=VALUE". True when
// arg is this option (the value, or an error, is then stored). A value that
// begins with "--" is the next option, not a value: a forgotten file name
// must not turn "--pattern" into one. That argument stays for the next turn.
bool take_value(std::string_view option, std::string_view what, int argc, const char* const* argv, int& i,
                std::string& value, std::string& error) {
    const std::string_view arg = argv[i] ? argv[i] : "";
    std::string_view given;
    if (arg == option) {
        if (i + 1 < argc && argv[i + 1] && !std::string_view(argv[i + 1]).starts_with("--")) given = argv[++i];
    } else if (arg.size() > option.size() && arg.starts_with(option) && arg[option.size()] == '=') {
        given = arg.substr(option.size() + 1);
        if (given.starts_with("--")) given = {};
    } else {
        return false;
    }
    value = given;
    if (value.empty() && error.empty()) error = "kadenzo: " + std::string(option) + " needs " + std::string(what);
    return true;
}

// The MIDI export's and the offline render's options.
bool take_file_option(PlatformOptions& o, int argc, const char* const* argv, int& i) {
    std::string& e = o.error;
    if (std::string_view(argv[i]) == "--metronome") return o.metronome = true;
    return take_value("--export-midi", "a file name", argc, argv, i, o.export_midi, e) ||
           take_value("--render-wav", "a file name", argc, argv, i, o.render_wav, e) ||
           take_value("--layout", "a layout name", argc, argv, i, o.layout, e) ||
           take_value("--pattern", "a pattern number", argc, argv, i, o.pattern, e) ||
           take_value("--bars", "a number of measures", argc, argv, i, o.bars, e) ||
           take_value("--seed", "a number", argc, argv, i, o.seed, e);
}

// One option beginning with "--" at argv[i]; false when it is not one of ours.
bool take_option(PlatformOptions& options, int argc, const char* const* argv, int& i) {
    const std::string_view arg = argv[i] ? argv[i] : "";
    if (arg == "--headless" || take_value("--script", "a file name", argc, argv, i, options.script, options.error)) {
        options.headless = true;  // a script implies it
        return true;
    }
    if (take_value("--sync", "link, internal or jack", argc, argv, i, options.sync, options.error)) {
        const std::string& s = options.sync;
        if (!s.empty() && s != "link" && s != "internal" && s != "jack" && options.error.empty())
            options.error = "kadenzo: --sync takes link, internal or jack, not " + s;
        return true;
    }
    if (arg == "--help") return options.help = true;
    if (arg == "--verbose") return options.verbose = true;
    if (arg == "--version") return options.version = true;
    return take_file_option(options, argc, argv, i);
}

// Options that do not belong together: the export and the render are one
// run each, the render's own options mean nothing to the export, and
// neither follows a tempo source.
std::string combination_error(const PlatformOptions& o) {
    const bool exporting = !o.export_midi.empty();
    const bool rendering = !o.render_wav.empty();
    if (exporting && rendering) return "kadenzo: --export-midi and --render-wav can't be given together";
    // Both run on their own, without a clock to follow.
    if (!o.sync.empty() && (exporting || rendering))
        return std::string("kadenzo: ") + (rendering ? "--render-wav" : "--export-midi") + " and --sync can't be given together";
    if (!o.layout.empty() && !exporting && !rendering) return "kadenzo: --layout goes with --export-midi or --render-wav";
    const std::pair<bool, const char*> render_only[] = {
        {!o.pattern.empty(), "--pattern"}, {!o.bars.empty(), "--bars"},
        {!o.seed.empty(), "--seed"}, {o.metronome, "--metronome"}};
    for (const auto& [given, name] : render_only) {
        if (given && !rendering) return "kadenzo: " + std::string(name) + " goes with --render-wav";
    }
    return {};
}

}  // namespace

PlatformOptions take_platform_options(int argc, const char* const* argv) {
    PlatformOptions options;
    if (argc > 0 && argv[0]) options.arguments.emplace_back(argv[0]);
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] ? argv[i] : "";
        if (options_end || !arg.starts_with("--")) {
            options.arguments.emplace_back(arg);
        } else if (arg == "--") {
            options_end = true;  // what follows is arguments only
        } else if (!take_option(options, argc, argv, i) && options.error.empty()) {
            options.error = "kadenzo: unknown option " + std::string(arg) + " (kadenzo --help lists the options)";
        }
    }
    if (options.error.empty()) options.error = combination_error(options);
    return options;
}

std::string platform_options_help() {
    return "  --headless          no window: the screen is drawn into memory only\n"
           "  --script FILE       take the mouse and keyboard input from a script\n"
           "  --sync SOURCE       the clock follows SOURCE for this run: link (Ableton Link),\n"
           "                      jack (JACK transport) or internal (the document's clock)\n"
           "  --export-midi FILE  write the document as a MIDI file and end, without a window\n"
           "  --layout NAME       the layout of that MIDI file (score-format-0 when not given),\n"
           "                      or of the render: score (the default) or patterns\n"
           "  --render-wav FILE   render the document into a WAV file and end, without a window\n"
           "  --pattern N         the render plays pattern N (1..50) ...\n"
           "  --bars M            ... M times (1 when not given)\n"
           "  --seed N            the render's auto-fill seed\n"
           "  --metronome         the render sounds the metronome\n"
           "  --verbose           say at start-up what timing priority the playback got\n"
           "  --help              print these options and end\n"
           "  --version           print the version and the driver back ends, and end\n";
}

}  // namespace kadenzo::platform
