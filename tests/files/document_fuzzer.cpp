// libFuzzer target of the document, score and drum-kit readers. Every input is
// loaded into a document on a colour and on a two-colour display: a refused
// input must leave the document exactly as it was; an accepted one must save
// and load back to the same bytes. Every input is also read as a kit file (or
// older table) into a pattern and into the DrumKit: a refused one must leave
// every kit as it was. Built with clang apart from the main build.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/note_store.h"
#include "files/document_convert.h"
#include "files/document_file.h"
#include "files/document_writer.h"
#include "files/kit_file.h"

namespace {

using namespace kadenzo;

std::vector<uint8_t> fingerprint(const Context& ctx) {
    std::vector<uint8_t> out = write_document(capture_document(ctx));
    for (int v : {int(ctx.store.free_count), int(ctx.store.free_list), int(ctx.settings.work_changed),
                  int(ctx.score.first_row), int(ctx.score.first_measure)}) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    return out;
}

struct Target {
    Context ctx;
    std::vector<uint8_t> base;  // the document every input starts from
    std::vector<uint8_t> base_fingerprint;

    explicit Target(int16_t display_type) : ctx(fuzz_hooks(), display_type) {
        insert_note(ctx, 3, 5, 2, 3, 7, false);
        insert_note(ctx, 40, 0, 0, 1, 1, false);
        ctx.score.pat[0] = 3;
        ctx.settings.work_changed = 1;
        base = write_document(capture_document(ctx));
        if (!load_document_bytes(ctx, base).ok) std::abort();
        base_fingerprint = fingerprint(ctx);
    }
    static Hooks fuzz_hooks() {
        Hooks hooks;
        hooks.exit_program = [](int) { std::abort(); };  // a fatal error is a finding
        return hooks;
    }
    // After an accepted input: saving and loading again changes nothing,
    // then the base document comes back.
    void check_round_trip() {
        const std::vector<uint8_t> saved = write_document(capture_document(ctx));
        if (!load_document_bytes(ctx, saved).ok) std::abort();
        if (write_document(capture_document(ctx)) != saved) std::abort();
        if (!load_document_bytes(ctx, base).ok) std::abort();
        if (fingerprint(ctx) != base_fingerprint) std::abort();
    }
    void run(std::span<const uint8_t> bytes, bool score) {
        const ReadResult r = score ? load_score_bytes(ctx, bytes) : load_document_bytes(ctx, bytes);
        if (r.ok)
            check_round_trip();
        else if (r.offset > bytes.size() || fingerprint(ctx) != base_fingerprint)
            std::abort();
    }
};

 // The kits of all patterns and the DrumKit, as bytes.
std::vector<uint8_t> kit_fingerprint(const Context& ctx) {
    std::string out;
    for (const Pattern& pattern : ctx.patterns) out += write_kit_file(pattern);
    for (const KitLine& line : ctx.kit.lines) {
        out.append(line.name.data(), line.name.size());
        out += static_cast<char>(line.channel);
        out += static_cast<char>(line.key);
    }
    out += static_cast<char>(ctx.settings.work_changed);
    return std::vector<uint8_t>(out.begin(), out.end());
}

int read_back(Context& ctx, int target, const std::string& text) {
    return kit_load_bytes(ctx, target, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 8);
}

struct KitTarget {
    Context ctx{Target::fuzz_hooks()};
    std::vector<uint8_t> base_fingerprint = kit_fingerprint(ctx);

    void run(std::span<const uint8_t> bytes, int target) {
        const Pattern before = ctx.patterns[7];
        if (kit_load_bytes(ctx, target, bytes, 8) != 0) {
            if (kit_fingerprint(ctx) != base_fingerprint) std::abort();
            return;
        }
        if (target >= 0) check_written(target, before);
        ctx.patterns[7] = before;
        ctx.kit = DrumKit();
        if (kit_fingerprint(ctx) != base_fingerprint) std::abort();
    }
    // A loaded kit written and read again keeps its channels, keys and ports;
    // its names settle after one more round.
    void check_written(int target, const Pattern& before) {
        const Pattern loaded = ctx.patterns[target];
        const std::string first = write_kit_file(loaded);
        ctx.patterns[target] = before;
        if (read_back(ctx, target, first) != 0) std::abort();
        for (int i = 0; i < kLineCount; ++i) {
            const PatternLine& a = loaded.lines[i];
            const PatternLine& b = ctx.patterns[target].lines[i];
            if (a.channel != b.channel || a.key != b.key || a.port_mask != b.port_mask) std::abort();
        }
        const std::string second = write_kit_file(ctx.patterns[target]);
        if (read_back(ctx, target, second) != 0 || write_kit_file(ctx.patterns[target]) != second) std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Target colour(15);
    static Target mono(1);
    const std::span<const uint8_t> bytes(data, size);
    colour.run(bytes, false);
    mono.run(bytes, false);
    colour.run(bytes, true);
    static KitTarget kits;
    kits.run(bytes, 7);
    kits.run(bytes, -1);
    return 0;
}
