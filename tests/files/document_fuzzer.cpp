// libFuzzer target of every reader of outside data. Every input is loaded
// into a document on a colour and on a two-colour display: a refused input
// must leave the document exactly as it was; an accepted one must save and
// load back to the same bytes. Every input is read as a MIDI file too; one
// that is accepted is imported, and the patterns it gives must be whole. It
// is also read as a kit file (or older table) into a pattern and into the
// DrumKit: a refused one must leave every kit as it was. And it is read as a
// driver file by the interface page's list and by the driver manager. Built
// with clang apart from the main build.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <span>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/note_store.h"
#include "formats/document_convert.h"
#include "formats/document_file.h"
#include "formats/document_writer.h"
#include "formats/kit_file.h"
#include "formats/smf_import.h"
#include "formats/smf_reader.h"
#include "engine/driver_header.h"
#include "engine/driver_list.h"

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

// The driver-file readers: a file the list refuses leaves the list and the
// drv slots as they were; one it takes keeps its header byte for byte and a
// home name that stays inside the directory.
struct DriverTarget {
    Context ctx{Target::fuzz_hooks()};
    DriverList list;

    DriverTarget() {
        list.installed = "synth.drv";
        for (uint16_t id : {1, 6}) {
            DriverHeader h;
            h.driver_id = id;
            set_fixed_text(h.home_name, id == 1 ? "synth" : "monitor");
            const auto bytes = encode_driver_header(h);
            if (!list_driver_file(ctx, list, id == 1 ? "synth.drv" : "monitor.drv", bytes)) std::abort();
        }
    }
    bool same(const DriverSlots& a, const DriverList& l) const {
        return a.dos_fname == ctx.drv.dos_fname && a.orig_fname == ctx.drv.orig_fname && a.header == ctx.drv.header &&
               l.count == list.count && l.selected == list.selected && l.installed == list.installed;
    }
    void run(std::span<const uint8_t> bytes) {
        const DriverSlots slots = ctx.drv;
        const DriverList before = list;
        const auto start = bytes.first(std::min<size_t>(bytes.size(), DRIVER_HEADER_SIZE));
        if (!list_driver_file(ctx, list, "fuzz.drv", start)) {
            if (!same(slots, before)) std::abort();
        } else {
            const auto again = encode_driver_header(listed_header(ctx, list.count - 1));
            if (!std::equal(again.begin(), again.end(), start.begin(), start.end())) std::abort();
            if (listed_home_name(ctx, list.count - 1).find('/') != std::string::npos) std::abort();
            ctx.drv = slots;
            list = before;
        }
        if (driver_header_accepted(bytes)) {
            const DriverHeader h = decode_driver_header(bytes.first<DRIVER_HEADER_SIZE>());
            const InterfaceDriver r = make_interface_driver(h, "fuzz.sed");
            if (encode_interface_driver(decode_interface_driver(encode_interface_driver(r))) != encode_interface_driver(r))
                std::abort();
            if (driver_backend_name(h, bytes.subspan(DRIVER_HEADER_SIZE)).size() > MAX_BACKEND_NAME) std::abort();
        }
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (const auto base = parse_base_port(text); base && *base > 0xFFF) std::abort();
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
    colour.run_smf(bytes);
    static DriverTarget drivers;
    drivers.run(bytes);
    static KitTarget kits;
    kits.run(bytes, 7);
    kits.run(bytes, -1);
    return 0;
}
