// Expanding script commands into single steps, converting logical
// coordinates to device pixels with the one mapping of coords.h.
#include "platform/script_steps.h"

#include "platform/coords.h"

namespace kadenzo::platform {

namespace {

// Builds a mouse step that always moves to p first, then presses and releases the given button
// bits; 0 means no button.
ScriptStep mouse_step(int line, Point p, int press, int release) {
    ScriptStep step;
    step.kind = ScriptStep::Kind::mouse;
    step.line = line;
    step.moves = true;
    step.x = p.x;
    step.y = p.y;
    step.press = press;
    step.release = release;
    return step;
}

// together: every step of the drag arrives in one wait, as a fast mouse on a
// busy machine delivers them between two reads.
void add_drag(const ScriptCommand& cmd, int width, int height, bool together, std::vector<ScriptStep>& out) {
    // Remembers where this drag's steps begin, so that only they are chained when together is set.
    const std::size_t first = out.size();
    out.push_back(mouse_step(cmd.line, logical_to_device(cmd.x1, cmd.y1, width, height), BUTTON_LEFT, 0));
    // Integer interpolation from start to end. With x1 = 0, x2 = 100 and DRAG_MOVES = 8, i = 1
    // gives 12 and i = 8 gives 100, so the last move already lands on the end point before the
    // release step repeats it.
    for (int i = 1; i <= DRAG_MOVES; ++i) {
        const int x = cmd.x1 + (cmd.x2 - cmd.x1) * i / DRAG_MOVES;
        const int y = cmd.y1 + (cmd.y2 - cmd.y1) * i / DRAG_MOVES;
        out.push_back(mouse_step(cmd.line, logical_to_device(x, y, width, height), 0, 0));
    }
    out.push_back(mouse_step(cmd.line, logical_to_device(cmd.x2, cmd.y2, width, height), 0, BUTTON_LEFT));
    if (!together) return;
    // Every step of the drag but the release gets with_next, so the group ends at the release;
    // steps added before this drag are left alone.
    for (std::size_t i = first; i + 1 < out.size(); ++i) out[i].with_next = true;
}

void add_command(const ScriptCommand& cmd, int width, int height, std::vector<ScriptStep>& out) {
    // Computed for every command but used only by the mouse commands.
    const Point at = logical_to_device(cmd.x1, cmd.y1, width, height);
    ScriptStep step;
    step.line = cmd.line;
    switch (cmd.op) {
    case ScriptOp::move: out.push_back(mouse_step(cmd.line, at, 0, 0)); return;
    case ScriptOp::click:
    case ScriptOp::rclick: {
        const int button = cmd.op == ScriptOp::click ? BUTTON_LEFT : BUTTON_RIGHT;
        out.push_back(mouse_step(cmd.line, at, button, 0));
        out.push_back(mouse_step(cmd.line, at, 0, button));
        return;
    }
    // Press and release between two reads, as a touchpad tap arrives.
    case ScriptOp::tap: out.push_back(mouse_step(cmd.line, at, BUTTON_LEFT, BUTTON_LEFT)); return;
    case ScriptOp::press: out.push_back(mouse_step(cmd.line, at, cmd.button, 0)); return;
    case ScriptOp::release: out.push_back(mouse_step(cmd.line, at, 0, cmd.button)); return;
    case ScriptOp::drag: add_drag(cmd, width, height, false, out); return;
    case ScriptOp::quickdrag: add_drag(cmd, width, height, true, out); return;
    // One key step per entry in keys, all sharing the same line; an empty keys list adds no step
    // at all.
    case ScriptOp::key:
    case ScriptOp::type:
        step.kind = ScriptStep::Kind::key;
        for (const Key& key : cmd.keys) {
            step.key = key;
            out.push_back(step);
        }
        return;
    // These three break out of the switch so that the single step below is pushed.
    case ScriptOp::wait: step.kind = ScriptStep::Kind::hold; step.ms = cmd.ms; break;
    case ScriptOp::shot: step.kind = ScriptStep::Kind::shot; step.file = cmd.file; break;
    case ScriptOp::quit: step.kind = ScriptStep::Kind::quit; break;
    }
    out.push_back(step);
}

}  // namespace

std::vector<ScriptStep> script_steps(const Script& script, int width, int height) {
    std::vector<ScriptStep> steps;
    for (const ScriptCommand& cmd : script.commands) add_command(cmd, width, height, steps);
    // The end step is appended even for an empty script, so the result always holds at least one
    // step.
    ScriptStep end;
    end.kind = ScriptStep::Kind::end;
    steps.push_back(end);
    return steps;
}

}  // namespace kadenzo::platform
