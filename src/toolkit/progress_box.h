// A box of its own for a long job (an audio file being rendered): its title,
// a bar that fills from left to right, the share done in percent, and
// "Cancel". The screen under it comes back when it closes.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/toolkit.h"

namespace kadenzo::ui {

class ProgressBox {
public:
    ProgressBox(Toolkit& tk, std::string title);
    ~ProgressBox();
    ProgressBox(const ProgressBox&) = delete;
    ProgressBox& operator=(const ProgressBox&) = delete;

    // `done` of `total` steps; drawn and shown only when the percentage moved.
    void show(int64_t done, int64_t total);
    // True once the user asked the job to stop: Escape, a click on "Cancel",
    // or a quit request (a closed window, an ended script, a termination
    // signal). The job asks between any two of its steps; the input is
    // looked at only every few hundredths of a second, and the box being
    // modal, other keys and clicks are dropped.
    bool cancel_asked();

private:
    void look_at_input();

    Toolkit& tk_;
    std::vector<uint8_t> saved_;
    int percent_ = -1;
    bool cancelled_ = false;
    std::chrono::steady_clock::time_point next_look_{};
};

}  // namespace kadenzo::ui
