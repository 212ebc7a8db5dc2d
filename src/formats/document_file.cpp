// Loading and saving documents, score files and the notepad text. Loading
// reads the whole file into plain data and checks it before the document is
// touched; saving builds the bytes first and replaces the file in one step.
#include "formats/document_file.h"

#include <memory>
#include <vector>

#include "formats/document_convert.h"
#include "formats/document_reader.h"
#include "formats/document_writer.h"
#include "formats/safe_file.h"

namespace kadenzo {

namespace {

ReadResult cannot_open() { return ReadResult{false, "can't open the file", 0}; }

int result_code(const ReadResult& r) { return r.ok ? 0 : 1; }

}  // namespace

std::string buffer_name(const FileName& buffer) {
    size_t n = 0;
    while (n < buffer.size() && buffer[n] != '\0') ++n;
    return std::string(buffer.data(), n);
}

ReadResult load_document_bytes(Context& ctx, std::span<const uint8_t> bytes) {
    // The plain copy of a full document is large; it lives on the heap.
    auto doc = std::make_unique<DocumentFile>();
    const ReadResult r = read_document(bytes, ctx.settings.display_type, *doc);
    if (r.ok) apply_document(ctx, *doc);
    return r;
}

ReadResult load_score_bytes(Context& ctx, std::span<const uint8_t> bytes) {
    auto score = std::make_unique<ScoreFile>();
    const ReadResult r = read_score(bytes, *score);
    if (r.ok) apply_score(ctx, *score);
    return r;
}

ReadResult load_document(Context& ctx, const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!read_file_bytes(path, kMaxDocumentSize, bytes)) return cannot_open();
    return load_document_bytes(ctx, bytes);
}

ReadResult load_score(Context& ctx, const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!read_file_bytes(path, kScoreFileSize, bytes)) return cannot_open();
    return load_score_bytes(ctx, bytes);
}

int k_load_file(Context& ctx) {
    return result_code(load_document(ctx, buffer_name(ctx.settings.file_name)));
}

int k_save_file(Context& ctx) {
    const auto doc = std::make_unique<DocumentFile>(capture_document(ctx));
    const std::vector<uint8_t> bytes = write_document(*doc);
    return write_file_replacing(buffer_name(ctx.settings.file_name), bytes) ? 0 : 1;
}

int k_load_score(Context& ctx) {
    return result_code(load_score(ctx, buffer_name(ctx.settings.score_file_name)));
}

int k_save_score(Context& ctx) {
    const std::vector<uint8_t> bytes = write_score(capture_score(ctx));
    return write_file_replacing(buffer_name(ctx.settings.score_file_name), bytes) ? 0 : 1;
}

int k_save_notepad(Context& ctx, const char* name) {
    std::string text;
    for (const auto& line : ctx.notepad) {
        size_t n = 0;
        while (n < line.size() && line[n] != '\0') ++n;
        text.append(line.data(), n);
        text.push_back('\n');
    }
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    return write_file_replacing(name, std::span<const uint8_t>(data, text.size())) ? 0 : 1;
}

}  // namespace kadenzo
