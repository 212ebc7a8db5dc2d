// A parsed script turned into the steps the headless platform takes, one at
// a time: a click is two steps (move and press, then release), a tap one, a drag is a
// press, several moves and a release, `type` is one step a character. A
// quickdrag's press, moves and release are taken together, in one wait.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/script.h"

namespace kadenzo::platform {

struct ScriptStep {
    enum class Kind { mouse, key, hold, shot, quit, end };
    Kind kind = Kind::end;
    int line = 0;        // the script line it comes from, for messages
    bool moves = false;  // mouse: move to (x, y) first
    int x = 0, y = 0;    // device pixels
    int press = 0;       // mouse: buttons pressed after the move
    int release = 0;     // mouse: buttons released after the move
    bool with_next = false;  // the next step is taken in the same wait
    Key key;             // key
    int ms = 0;          // hold
    std::string file;    // shot
};

// The moves a drag makes between pressing and releasing.
constexpr int DRAG_MOVES = 8;

// The steps of a script on a width x height device, closed by an `end` step
// (the end of the script requests the quit).
std::vector<ScriptStep> script_steps(const Script& script, int width, int height);

}  // namespace kadenzo::platform
