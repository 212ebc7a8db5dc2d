// The script language of headless runs (`kadenzo --headless --script FILE`)
// and of tests. One command a line; blank lines and lines starting with '#'
// are skipped:
//   move X Y            click X Y           rclick X Y          tap X Y
//   press X Y [right]   release X Y [right] drag X1 Y1 X2 Y2
//   quickdrag X1 Y1 X2 Y2                   key NAME
//   type "text"         wait MS
//   shot FILE.png       quit
// Coordinates are logical: 0..719 across, 0..347 up from the bottom.
// `key` takes the names of key_names.h; in `type`, \" is a quote and \\ a
// backslash. The whole file is read before anything runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace kadenzo::platform {

enum class ScriptOp { move, click, rclick, tap, press, release, drag, quickdrag, key, type, wait, shot, quit };

struct ScriptCommand {
    ScriptOp op = ScriptOp::quit;
    int line = 0;                  // 1-based line in the file
    int x1 = 0, y1 = 0;            // logical
    int x2 = 0, y2 = 0;            // logical, the end of a drag or quickdrag
    int button = BUTTON_LEFT;      // press and release
    std::vector<Key> keys;         // key: one; type: one a character
    int ms = 0;                    // wait
    std::string file;              // shot
};

struct Script {
    std::string file;  // as named on the command line, for messages
    std::vector<ScriptCommand> commands;
};

struct ScriptParse {
    Script script;
    std::string error;  // "FILE:LINE: what is wrong", empty when the script is good
    int error_line = 0;
    bool ok() const { return error.empty(); }
};

// Reads a script from its text; file_name only names it in messages.
ScriptParse parse_script(std::string_view text, const std::string& file_name);

// Reads the script file `path`.
ScriptParse load_script(const std::string& path);

}  // namespace kadenzo::platform
