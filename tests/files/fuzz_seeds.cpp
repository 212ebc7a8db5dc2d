// Writes the seed corpus of the document fuzzer into the directory given:
// documents of both versions and both display types, and score files of both
// versions, and a kit file and an older kit table, made by the program's own
// writer (and by hand for version 1 and the table) so that they follow the
// format as it is.
#include <cstdio>
#include <string>

#include "document_sample.h"
#include "formats/document_convert.h"
#include "formats/document_writer.h"
#include "formats/kit_file.h"
#include "formats/safe_file.h"
#include "smf_builder.h"
#include "version1_file.h"

namespace {

using namespace kadenzo;

bool save(const std::string& dir, const char* name, const std::vector<uint8_t>& bytes) {
    if (write_file_replacing(dir + "/" + name, bytes)) return true;
    std::fprintf(stderr, "fuzz_seeds: can't write %s/%s\n", dir.c_str(), name);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIRECTORY\n");
        return 2;
    }
    const std::string dir = argv[1];
    Context plain;
    Context sample;
    test::fill_document(sample);
    Context mono({}, 1);
    insert_note(mono, 0, 0, 0, 4, 2, false);
    test::Bytes v1_score;
    v1_score.w(0x4E86).w(32).w(0).w(4).w(0).w(25).w(24).words(1997, 25);
    bool ok = save(dir, "default.kdz", write_document(capture_document(plain)));
    ok &= save(dir, "sample.kdz", write_document(capture_document(sample)));
    ok &= save(dir, "mono.kdz", write_document(capture_document(mono)));
    ok &= save(dir, "version1.kdz", test::v1_document(3, 100));
    ok &= save(dir, "sample.scr", write_score(capture_score(sample)));
    ok &= save(dir, "version1.scr", v1_score.v);
    // A MIDI file with every kind of event the reader knows, in running status.
    test::SmfBytes midi(1, 96);
    midi.track().name("Tempo").time_signature(0, 6, 3, 36).tempo(0, 500000).tempo(288, 400000);
    test::SmfTrackBytes& drums = midi.track().name("Drums");
    drums.note(0, 9, 36, 100, 24).note(24, 9, 42, 70, 0).raw(30, {0xF0, 0x02, 0x01, 0xF7});
    drums.raw(40, {0xC9, 0x01}).raw(50, {0xB9, 0x07, 0x64}).note(300, 9, 38, 127, 12, true);
    ok &= save(dir, "drums.mid", midi.bytes(true));
    const std::string kit = write_kit_file(sample.patterns[0]);
    ok &= save(dir, "sample.kit", std::vector<uint8_t>(kit.begin(), kit.end()));
    std::string table = "{ an older table { nested } }\n";
    for (int i = 0; i < kLineCount; ++i) table += "\"Drum " + std::to_string(i + 1) + "\" 10 " + std::to_string(35 + i) + " 64 5\n";
    ok &= save(dir, "sample.tbl", std::vector<uint8_t>(table.begin(), table.end()));
    return ok ? 0 : 1;
}
