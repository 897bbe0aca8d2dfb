/*
 * Trims the text, cuts it into units counted as UTF-16 would count them, takes off an optional
 * prefix and reads the six units that must remain as three pairs: red, green and blue. All entry
 * points end in colorWithHexStringAlpha; the ones without an alpha pass 1. A text of the wrong
 * length gives the clear colour, but a wrong digit does not.
 */
#include "Categories/BQHexColor.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "plat/TextCodec.h"

namespace cv {

namespace {

bool isAsciiBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The leading hexadecimal digits of a pair (blanks before them skipped); 0
// when there are none.
int readPair(const std::string& pair)
{
    size_t i = 0;
    while (i < pair.size() && isAsciiBlank(static_cast<unsigned char>(pair[i]))) {
        ++i;
    }
    int value = 0;
    // The units come upper-cased.
    for (; i < pair.size() && plat::hexDigitValue(pair[i]) >= 0; ++i) {
        // "F8" gives 15 * 16 + 8 = 248. "1G" stops at the G and gives 1, and "G1" gives 0, so a
        // bad digit changes one channel instead of rejecting the text.
        value = value * 16 + plat::hexDigitValue(pair[i]);
    }
    return value;
}

} // namespace

plat::ui::Color BQHexColor::colorWithHexStringAlpha(const std::string& text, double alpha)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isAsciiBlank(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    while (end > begin && isAsciiBlank(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    // The text's characters as the platform counts them (UTF-16 units: a
    // character beyond the basic plane counts twice, its second unit empty).
    std::vector<std::string> units;
    for (size_t i = begin; i < end;) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The length is read from the UTF-8 lead byte and cut to what is left, so a broken
        // sequence at the end cannot reach past the trimmed text.
        const size_t n = std::min(end - i, size_t(lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1));
        std::string unit = text.substr(i, n);
        if (n == 1) {
            unit[0] = static_cast<char>(std::toupper(lead));
        }
        units.push_back(std::move(unit));
        if (n == 4) {
            units.emplace_back();
        }
        i += n;
    }
    // Counted with the prefix still on: "0XFFF" has five units and stops here, while "0XFFFF"
    // passes and fails the exact count below.
    if (units.size() < 6) {
        return plat::ui::Color::clear();
    }
    // The order of the two prefixes matters: "0X#FF8800" loses both, but "#0XFF8800" loses only
    // the # and is then too long.
    if (units.size() >= 2 && units[0] == "0" && units[1] == "X") {
        units.erase(units.begin(), units.begin() + 2);
    }
    if (!units.empty() && units[0] == "#") {
        units.erase(units.begin());
    }
    if (units.size() != 6) {
        return plat::ui::Color::clear();
    }
    auto pair = [&units](size_t i) { return readPair(units[i] + units[i + 1]); };
    // "FF8800" gives 255, 136 and 0, so about 1.0, 0.533 and 0.0.
    return plat::ui::Color{pair(0) / 255.0, pair(2) / 255.0, pair(4) / 255.0, alpha};
}

plat::ui::Color BQHexColor::colorWithHexString(const std::string& text)
{
    return colorWithHexStringAlpha(text, 1.0);
}

plat::ui::Color BQHexColor::cvStringTOColor(const Text& text)
{
    if (!text || text->empty()) {
        return plat::ui::Color::clear();
    }
    return colorWithHexString(*text);
}

} // namespace cv
