// Random access to the patterns of another document file (the librarian's
// viewed file). Pattern blocks differ in length by their notes, so the walk
// reads each block's note count to find the next one.
#include <vector>

#include "model/pattern_defaults.h"
#include "formats/document_convert.h"
#include "formats/document_file.h"
#include "formats/document_reader.h"
#include "formats/safe_file.h"

namespace kadenzo {

namespace {

inline constexpr int kModeList = 4;
inline constexpr int kModeCopy = 5;

// Steps from the block at `position` to the next one.
size_t next_block(ByteReader& r, const BlockLayout& layout, size_t position) {
    r.seek(position + layout.fixed_size);
    const int16_t n = r.i16_in(0, kNotePoolSize, "note count");
    return position + layout.fixed_size + 4 * static_cast<size_t>(n) + layout.count_to_notes;
}

// Mode 4: every name is read before any entry of vname changes.
int list_names(Context& ctx, ByteReader& r, const BlockLayout& layout) {
    std::vector<std::array<char, kViewNameSize>> names(layout.pattern_count);
    size_t position = layout.header_size;
    for (auto& name : names) {
        r.seek(position);
        r.text(name, "pattern name");
        position = next_block(r, layout, position);
    }
    if (!r.ok()) return 1;
    std::copy(names.begin(), names.end(), ctx.vname.begin());
    return 0;
}

// Mode 5: the block of pattern `from` is read and checked, then replaces
// document pattern `to`.
int copy_pattern(Context& ctx, ByteReader& r, const BlockLayout& layout, int from, int to) {
    size_t position = layout.header_size;
    int i = 0;
    for (; i < layout.pattern_count && i != from; ++i) position = next_block(r, layout, position);
    if (!r.ok()) return 1;
    if (i == layout.pattern_count) return 0;  // not in this file: nothing to copy
    r.seek(position);
    FilePattern block;
    read_pattern_block(r, layout, block);
    if (!r.ok()) return 1;
    ctx.settings.work_changed = 1;
    reset_pattern(ctx, to, true);
    apply_pattern_fields(ctx.patterns[to], block);
    return apply_pattern_notes(ctx, to, block) ? 0 : 2;
}

}  // namespace

int k_file_patterns(Context& ctx, int mode, int from, int to) {
    if (mode != kModeList && mode != kModeCopy) return 1;
    if (mode == kModeCopy && (to < 0 || to >= kPatternCount)) return 1;
    std::vector<uint8_t> bytes;
    if (!read_file_bytes(buffer_name(ctx.settings.view_file_name), kMaxDocumentSize, bytes)) return 1;
    ByteReader r(bytes);
    const BlockLayout* layout = document_layout(r.u16());
    if (!r.ok() || !layout) return 1;
    if (mode == kModeList) return list_names(ctx, r, *layout);
    return copy_pattern(ctx, r, *layout, from, to);
}

}  // namespace kadenzo
