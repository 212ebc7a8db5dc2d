// Start-up defaults of the free-standing drum kit.
#include "model/drum_kit.h"

#include <cstdio>

namespace kadenzo {

DrumKit::DrumKit() {
    for (int i = 0; i < kLineCount; ++i) {
        std::snprintf(lines[i].name.data(), lines[i].name.size(), "Line %d",
                      static_cast<unsigned char>(i + 1));
        lines[i].channel = 0;
        lines[i].key = static_cast<int16_t>(72 - i);
    }
}

}  // namespace kadenzo
