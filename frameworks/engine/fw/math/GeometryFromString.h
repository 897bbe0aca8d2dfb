// Points, sizes and rectangles read from braced text such as "{x,y}" and
// "{{x,y},{w,h}}" (property lists and editor files write them so).
#pragma once

#include <string>
#include <vector>

#include "math/Geometry.h"
#include "math/Vec2.h"

namespace fw {

// Splits "{a,b}" into its two pieces; false unless the text has exactly that
// shape with two non-empty pieces.
bool splitBracedPair(const std::string& text, std::vector<std::string>& pieces);

// Malformed text gives zeros.
Vec2 PointFromString(const std::string& text);
Size SizeFromString(const std::string& text);
Rect RectFromString(const std::string& text);

} // namespace fw
