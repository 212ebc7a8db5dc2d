// PNG files through libpng's simplified interface, which reports errors in
// the image record instead of jumping out of our stack frames.
#include "platform/png_file.h"

#include <png.h>

namespace kadenzo::platform {

std::string write_png(const std::string& path, const Picture& picture) {
    if (picture.width <= 0 || picture.height <= 0) return "the picture is empty";
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), picture.width * 3, nullptr);
    if (ok) return "";
    // libpng has already removed a partly written file.
    std::string reason = image.message;
    png_image_free(&image);
    return reason;
}

std::string write_screenshot(const std::string& path, const gfx::Framebuffer& fb, const gfx::Pointer& pointer) {
    Picture picture;
    compose_picture(fb, pointer, picture);
    return write_png(path, picture);
}

std::string read_png(const std::string& path, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return image.message;
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), picture.width * 3, nullptr)) {
        std::string reason = image.message;
        png_image_free(&image);
        return reason;
    }
    return "";
}

}  // namespace kadenzo::platform
