// The pointer laid over a presented picture, in the graphics kit's arrow shape.
#include "gfx/pointer.h"
#include "platform/picture.h"

namespace kadenzo::platform {

void draw_pointer(Picture& picture, const gfx::Pointer& pointer) {
    constexpr gfx::Rgb black{0, 0, 0};
    constexpr gfx::Rgb white{0xFF, 0xFF, 0xFF};
    gfx::lay_pointer(pointer, picture.width, picture.height,
                     [&](int x, int y, bool outline) { picture.set(x, y, outline ? black : white); });
}

}  // namespace kadenzo::platform
