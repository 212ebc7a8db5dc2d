// kdzdump: prints a Kadenzo document (.kdz, either version) or score file
// (.scr) in readable form, or says where and why it cannot be read.
// Usage: kdzdump FILE...
#include <cstdio>
#include <iostream>
#include <memory>
#include <vector>

#include "formats/document_dump.h"
#include "formats/document_reader.h"
#include "formats/safe_file.h"

namespace {

using namespace kadenzo;

bool is_score(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 2) return false;
    const int version = bytes[0] | (bytes[1] << 8);
    return version == kScoreVersion1 || version == kScoreVersion2;
}

// 0 printed, 1 unreadable.
int dump_file(const char* path) {
    std::vector<uint8_t> bytes;
    if (!read_file_bytes(path, kMaxDocumentSize, bytes)) {
        std::fprintf(stderr, "kdzdump: %s: can't open the file\n", path);
        return 1;
    }
    ReadResult r;
    if (is_score(bytes)) {
        auto score = std::make_unique<ScoreFile>();
        r = read_score(bytes, *score);
        if (r.ok) dump_score(*score, std::cout);
    } else {
        // Colours are shown whatever display the file was saved on.
        auto doc = std::make_unique<DocumentFile>();
        r = read_document(bytes, std::nullopt, *doc);
        if (r.ok) dump_document(*doc, std::cout);
    }
    if (r.ok) return 0;
    std::fprintf(stderr, "kdzdump: %s: can't read file at byte %zu: %s\n", path, r.offset,
                 r.message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kdzdump FILE...\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        if (argc > 2) std::cout << "== " << argv[i] << "\n";
        status |= dump_file(argv[i]);
    }
    return status;
}
