// What the pattern page's line column shows (settings.line_info_mode): the
// page draws it, and the dialogs that change channels or ports redraw the
// column only when it shows what they changed.
#pragma once

namespace kadenzo::pattern {

enum LineInfoMode : int { kShowNames = 0, kShowChannelKey = 1, kShowPort = 2, kShowFill = 3, kShowMuteSolo = 4 };
inline constexpr int kLineInfoModes = 5;

}  // namespace kadenzo::pattern
