// The Standard MIDI File writer: the document rendered, not recorded, into
// one of eleven layouts, every event time computed from the patterns'
// division lengths. Capturing the document into plain data is one step,
// rendering it into bytes the next, and writing the bytes beside the target
// and renaming the last.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/lcg.h"
#include "formats/smf_data.h"

namespace kadenzo {

// What a layout renders of the document: layouts 0..5 every pattern once in
// order, layouts 6..10 the score from measure 0 up to its first empty
// measure. title names the file in its track names.
SmfSource capture_smf_source(const Context& ctx, int layout, const std::string& title);

// The bytes of the file. random draws the auto-fill notes; poll (may be
// empty) is called between measures, so that a long render keeps playback and
// the busy indicator going. A layout outside 0..10 renders nothing (empty).
std::vector<uint8_t> render_smf(const SmfSource& source, int layout, Lcg& random,
                                const std::function<void()>& poll = {});

// Renders the document in the layout and writes it under path (a temporary
// file beside it, renamed over it when complete): 0 written, 1 the file
// could not be written (an old file of that name is left as it was).
int save_midi(Context& ctx, int layout, const std::string& path, const std::function<void()>& poll = {});

}  // namespace kadenzo
