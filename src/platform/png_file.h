// Screenshots: a picture written to, and read back from, an 8-bit RGB PNG file.
#pragma once

#include <string>

#include "platform/picture.h"

namespace kadenzo::platform {

// Writes the picture; returns "" on success, else the reason it failed. A
// file that could not be written completely is removed.
std::string write_png(const std::string& path, const Picture& picture);

// Writes what the user would see of fb: its colours, and the pointer when it
// is visible. "" on success, else the reason.
std::string write_screenshot(const std::string& path, const gfx::Framebuffer& fb, const gfx::Pointer& pointer);

// Reads any PNG into 8-bit RGB; returns "" on success, else the reason.
std::string read_png(const std::string& path, Picture& picture);

}  // namespace kadenzo::platform
