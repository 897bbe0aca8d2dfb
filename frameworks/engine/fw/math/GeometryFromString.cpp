/*
 * Parses braced text into points, sizes and rectangles. splitBracedPair does the checking and
 * cutting for one pair, and the callers turn its two pieces into floats. RectFromString first
 * strips the outer braces and cuts the rest into a point half and a size half, then hands each to
 * splitBracedPair, so one bad half makes the whole rectangle zero.
 */
#include "math/GeometryFromString.h"

#include "math/NumberText.h"

namespace fw {

bool splitBracedPair(const std::string& text, std::vector<std::string>& pieces)
{
    // Cleared first, so a failed call leaves the vector empty and not holding an earlier result.
    pieces.clear();
    if (text.empty()) {
        return false;
    }
    const size_t left = text.find('{');
    const size_t right = text.find('}');
    if (left == std::string::npos || right == std::string::npos || left > right) {
        return false;
    }
    // Text before the first '{' and after the first '}' is ignored: "ab{1,2}cd" still gives "1"
    // and "2".
    const std::string inner = text.substr(left + 1, right - left - 1);
    if (inner.empty() || inner.find_first_of("{}") != std::string::npos) {
        return false;
    }
    std::vector<std::string> parts;
    size_t begin = 0;
    // Cuts at each comma and keeps empty pieces, so the check below can reject both "1,2,3" (three
    // pieces) and "1," (an empty second piece).
    for (;;) {
        const size_t comma = inner.find(',', begin);
        parts.push_back(inner.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin));
        if (comma == std::string::npos) {
            break;
        }
        begin = comma + 1;
    }
    if (parts.size() != 2 || parts[0].empty() || parts[1].empty()) {
        return false;
    }
    pieces = std::move(parts);
    return true;
}

Vec2 PointFromString(const std::string& text)
{
    std::vector<std::string> pieces;
    if (!splitBracedPair(text, pieces)) {
        return Vec2();
    }
    return Vec2(static_cast<float>(utils::atof(pieces[0].c_str())), static_cast<float>(utils::atof(pieces[1].c_str())));
}

Size SizeFromString(const std::string& text)
{
    std::vector<std::string> pieces;
    if (!splitBracedPair(text, pieces)) {
        return Size();
    }
    return Size(static_cast<float>(utils::atof(pieces[0].c_str())), static_cast<float>(utils::atof(pieces[1].c_str())));
}

Rect RectFromString(const std::string& text)
{
    if (text.empty()) {
        return Rect();
    }
    // The outer braces run from the first '{' to the third '}'.
    const size_t left = text.find('{');
    size_t right = text.find('}');
    // Stops early when there are fewer than three '}', leaving right at npos for the check below.
    for (int i = 1; i < 3 && right != std::string::npos; ++i) {
        right = text.find('}', right + 1);
    }
    if (left == std::string::npos || right == std::string::npos || left > right) {
        return Rect();
    }
    // For "{{1,2},{3,4}}" the third '}' is at index 12, so content is "{1,2},{3,4}".
    const std::string content = text.substr(left + 1, right - left - 1);
    size_t pointEnd = content.find('}');
    if (pointEnd == std::string::npos) {
        return Rect();
    }
    // The separating comma is looked for after the point's '}', because the first comma lies
    // inside the point. In the example '}' is at 4 and the comma at 5, giving "{1,2}" and "{3,4}".
    pointEnd = content.find(',', pointEnd);
    if (pointEnd == std::string::npos) {
        return Rect();
    }
    std::vector<std::string> point;
    std::vector<std::string> size;
    if (!splitBracedPair(content.substr(0, pointEnd), point) || !splitBracedPair(content.substr(pointEnd + 1), size)) {
        return Rect();
    }
    return Rect(static_cast<float>(utils::atof(point[0].c_str())), static_cast<float>(utils::atof(point[1].c_str())),
                static_cast<float>(utils::atof(size[0].c_str())), static_cast<float>(utils::atof(size[1].c_str())));
}

} // namespace fw
