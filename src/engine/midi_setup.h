// What the MIDI set-up dialogs change: the input port and the thru settings
// reach the open driver at once; the external-control table has its rules of
// which control type each function may use and which numbers each type has.
#pragma once

#include <cstdint>

#include "model/context.h"

namespace kadenzo {

class DriverManager;

// The input port becomes `port_bit` (one bit, port k + 1 = bit k): with a
// driver open, its input is turned off on the old port first and on again on
// the new one.
void change_input_port(Context& ctx, DriverManager& manager, uint8_t port_bit);
// "Send MIDI In to Thru" and the thru ports, handed to the open driver.
void change_thru(Context& ctx, DriverManager& manager, int16_t enabled, uint16_t ports);

// Ports the open interface has (0 without one): outputs up to 16, inputs up to 8.
int interface_outputs(const Context& ctx);
int interface_inputs(const Context& ctx);

// External control: the functions (play on/off, pattern select, increment,
// decrement, tempo) and the control types (Key, Sw, Ctl, Prg).
inline constexpr int kControlTypes = 4;
enum ControlType : int { kControlKey = 0, kControlSwitch = 1, kControlController = 2, kControlProgram = 3 };

bool control_type_allowed(int function, int type);
struct NumberRange {
    int low;
    int high;
};
// Key 1..128, Sw 64..95, Ctl 0..31, Prg 1..128.
NumberRange control_number_range(int type);
int clamp_control_number(int type, int number);

}  // namespace kadenzo
