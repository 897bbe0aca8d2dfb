// Colours from hexadecimal text ("#FF8800", "0xff8800"): six digits after
// an optional "0X" and "#", white space around them ignored; anything else
// gives the clear colour.
#pragma once

#include <string>

#include "Core/CVValue.h"
#include "plat/ui/Font.h"

namespace cv {

class BQHexColor {
public:
    static plat::ui::Color colorWithHexStringAlpha(const std::string& text, double alpha);
    static plat::ui::Color colorWithHexString(const std::string& text);
    // The clear colour for a missing or empty text.
    static plat::ui::Color cvStringTOColor(const Text& text);
};

} // namespace cv
