// libFuzzer target of the document, score and MIDI-file readers. Every input
// is loaded into a document on a colour and on a two-colour display: a
// refused input must leave the document exactly as it was; an accepted one
// must save and load back to the same bytes. Every input is read as a MIDI
// file too; one that is accepted is imported, and the patterns it gives must
// be whole. Built with clang apart from the main build.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/context.h"
#include "core/note_store.h"
#include "files/document_convert.h"
#include "files/document_file.h"
#include "files/document_writer.h"
#include "files/smf_import.h"
#include "files/smf_reader.h"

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
    int16_t base_free_count = 0;

    explicit Target(int16_t display_type) : ctx(fuzz_hooks(), display_type) {
        insert_note(ctx, 3, 5, 2, 3, 7, false);
        insert_note(ctx, 40, 0, 0, 1, 1, false);
        ctx.score.pat[0] = 3;
        ctx.settings.work_changed = 1;
        base = write_document(capture_document(ctx));
        if (!load_document_bytes(ctx, base).ok) std::abort();
        base_fingerprint = fingerprint(ctx);
        base_free_count = ctx.store.free_count;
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
    // Notes inside their measure, on a line, at least a division long.
    void check_patterns() {
        int taken = 0;
        for (int p = 0; p < kPatternCount; ++p) {
            const Pattern& pattern = ctx.patterns[p];
            if (pattern.measure_divisions() < 1 || pattern.measure_divisions() > kMaxMeasureDivisions) std::abort();
            for (int i = 0; i < pattern.note_count; ++i) {
                const Note& n = note_at(ctx, p, i);
                if (n.line < 0 || n.line >= kLineCount || n.start < 0 || n.length < 1 ||
                    n.start + n.length > pattern.measure_divisions())
                    std::abort();
            }
            taken += pattern.note_count;
        }
        if (taken + ctx.store.free_count != kNotePoolSize) std::abort();
    }
    void run_smf(std::span<const uint8_t> bytes) {
        SmfFile file;
        const ReadResult r = read_smf(bytes, file);
        if (!r.ok) {
            if (r.offset > bytes.size() || file.format != -1 || !file.tracks.empty()) std::abort();
            return;
        }
        ctx.import.channel_filter.fill(1);
        const std::vector<int16_t> all(file.tracks.size(), 1);
        if (import_smf(ctx, file, all) == ImportOutcome::no_tracks) {
            ctx.import.channel_filter.fill(0);
            if (fingerprint(ctx) != base_fingerprint) std::abort();
            return;
        }
        check_patterns();
        // The base document comes back whole; the chain of free notes may
        // now run in another order, which is the state later inputs start from.
        if (!load_document_bytes(ctx, base).ok || write_document(capture_document(ctx)) != base) std::abort();
        if (ctx.store.free_count != base_free_count) std::abort();
        base_fingerprint = fingerprint(ctx);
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
    colour.run_smf(bytes);
    return 0;
}
