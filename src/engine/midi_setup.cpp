// The MIDI set-up changes and the external-control rules.
#include "engine/midi_setup.h"

#include <algorithm>

#include "engine/driver_manager.h"
#include "engine/interface_setup.h"

namespace kadenzo {

void change_input_port(Context& ctx, DriverManager& manager, uint8_t port_bit) {
    // The old port mask is needed to switch the driver's input off, so this must run before
    // input_ports is overwritten; announce_input then turns input on for the new port.
    if (const InterfaceDriver* record = active_record(ctx))
        manager.drv_input_off(record->driver_id, record->irq, ctx.mctrl.input_ports);
    ctx.mctrl.input_ports = port_bit;
    announce_input(ctx, manager);
}

// The values are stored even with no driver open, so reconfigure_ports can announce them again
// later.
void change_thru(Context& ctx, DriverManager& manager, int16_t enabled, uint16_t ports) {
    ctx.mctrl.thru_enabled = enabled;
    ctx.mctrl.thru_ports = ports;
    if (const InterfaceDriver* record = active_record(ctx))
        manager.drv_set_thru(record->driver_id, enabled, ports);
}

int interface_outputs(const Context& ctx) {
    const InterfaceDriver* record = active_record(ctx);
    // A record with 20 output ports reports 16.
    return record ? std::min<int>(record->output_port_count, 16) : 0;
}

int interface_inputs(const Context& ctx) {
    const InterfaceDriver* record = active_record(ctx);
    return record ? std::min<int>(record->input_port_count, 8) : 0;
}

// Function numbers match midi_events' order. Switch is refused for Pattern Select because
// control_change never looks up Pattern Select.
bool control_type_allowed(int function, int type) {
    switch (function) {
    case 0:  // Play On/Off
    case 2:  // Increment
    case 3:  // Decrement
        return type == kControlKey || type == kControlSwitch || type == kControlProgram;
    case 1: return type == kControlKey || type == kControlProgram;  // Pattern Select
    case 4: return type == kControlController;                      // Tempo
    default: return false;
    }
}

NumberRange control_number_range(int type) {
    switch (type) {
    case kControlSwitch: return {64, 95};
    case kControlController: return {0, 31};
    // Any unknown type also gets 1..128.
    default: return {1, 128};  // Key and Prg
    }
}

int clamp_control_number(int type, int number) {
    const NumberRange r = control_number_range(type);
    // Sw 10 becomes 64, and Ctl 40 becomes 31.
    return std::clamp(number, r.low, r.high);
}

}  // namespace kadenzo
