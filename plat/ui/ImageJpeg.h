// The JPEG side of Image, kept apart from the PNG side.
#pragma once

#include <string>

namespace plat::ui {

// The pixel size from a JPEG's header; false when the bytes are not one.
bool jpegHeaderSize(const std::string& bytes, int* pixelWidth, int* pixelHeight);

} // namespace plat::ui
