// A box of its own for a long job (an audio file being rendered): its title,
// a bar that fills from left to right, and the share done in percent. The
// screen under it comes back when it closes.
#pragma once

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

private:
    Toolkit& tk_;
    std::vector<uint8_t> saved_;
    int percent_ = -1;
};

}  // namespace kadenzo::ui
