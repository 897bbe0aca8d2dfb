/*
 * Turns script calls into immediate drawing: each binding checks its arguments by a kind string,
 * converts them from the Lua stack and makes at most one call into DrawPrimitives. Points, lines
 * and rectangles take point tables directly, while point lists and polygons take a table with a
 * count and go through a buffer shared by the calls of one thread. Splines copy the whole table
 * into a PointArray instead. Curves and circles have their segment count limited before anything
 * is drawn. None of the bindings returns a value to the script, and arguments count from 1 with no
 * self before them, so scripts call these with a dot.
 */
#include "scripting/lua-bindings/manual/fw/lua_fw_drawprimitives_manual.hpp"

#include <cstdint>
#include <memory>
#include <vector>

#include "2d/DrawPrimitives.h"
#include "2d/actions/ActionSpline.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_checked_call.hpp"

namespace fw::luamanual {

namespace {

namespace DP = DrawPrimitives;

// More segments than any curve on a screen needs; a larger count would have
// the engine make room for billions of points.
constexpr uint32_t kMaxSegments = 1u << 16;

// The points of the current call, kept so that a handler drawing every frame
// allocates nothing once it has grown.
thread_local std::vector<Vec2> t_points;

// Does no check of its own: callers must already know that the value at lo is a table, from the
// "t" kind or from lua_istable. lo may be negative, as in readCountedPoints, where the point is on
// top of the stack.
Vec2 pointAt(lua_State* L, int lo)
{
    Vec2 point;
    luaval_to_vec2(L, lo, &point);
    return point;
}

Color4F colourAt(lua_State* L, int lo)
{
    Color4F colour;
    luaval_to_color4f(L, lo, &colour);
    return colour;
}

float floatAt(lua_State* L, int lo)
{
    return static_cast<float>(lua_tonumber(L, lo));
}

// The segments argument, refused past kMaxSegments.
unsigned int segmentsAt(lua_State* L, int lo, const char* name)
{
    const uint32_t segments = toUnsigned(lua_tonumber(L, lo));
    // The limit itself passes: 65536 segments are drawn, 65537 are refused. The code relies on
    // refuse raising, since the return below would otherwise hand the large count on.
    if (segments > kMaxSegments) {
        refuse(L, name, "argument #%d asks for %u segments; at most %u are drawn", lo, segments, kMaxSegments);
    }
    return segments;
}

// Elements 1..count of the table at argument 1 into t_points. Each must be a
// point table: the first that is not raises (so a count past the table's
// length raises at the first missing element). False when the count is 0.
bool readCountedPoints(lua_State* L, uint32_t count, const char* name)
{
    // Drops the last call's points but keeps the capacity. It also clears what a call that raised
    // halfway left behind.
    t_points.clear();
    if (count == 0) {
        return false;
    }
    for (uint32_t k = 1; k <= count; ++k) {
        lua_pushnumber(L, k);
        // Index 1 is absolute, so pushing the key does not shift it. Unlike lua_rawgeti, this
        // honours an __index metamethod, so a proxy table works too.
        lua_gettable(L, 1);
        if (!lua_istable(L, -1)) {
            // With a count of 3 and a table of two points, k reaches 3, the lookup gives nil and
            // the message names element 3 as nil.
            refuse(L, name, "element %u of argument #1 is %s; a point table expected", k, luaL_typename(L, -1));
        }
        t_points.push_back(pointAt(L, -1));
        // Keeps the stack level from one element to the next; without it a long list would outgrow
        // the Lua stack.
        lua_pop(L, 1);
    }
    return true;
}

// Every point of the table at argument 1, as a point array; null when an
// element is not a table.
PointArray* pointArrayAt(lua_State* L)
{
    Vec2* raw = nullptr;
    int count = 0;
    if (!luaval_to_array_of_vec2(L, 1, &raw, &count)) {
        return nullptr;
    }
    // Takes over the converter's array, so it is freed with delete[] on return, whether or not the
    // PointArray could be made.
    std::unique_ptr<Vec2[]> points(raw);
    PointArray* array = PointArray::create(count);
    // A failed create falls through and returns null, which the spline bindings treat like a table
    // that could not be converted: they draw nothing.
    if (array) {
        for (int i = 0; i < count; ++i) {
            array->addControlPoint(points[static_cast<size_t>(i)]);
        }
    }
    return array;
}

int drawPoint(lua_State* L)
{
    requireArguments(L, 1, "t", "#ferror in function 'drawPoint'.");
    DP::drawPoint(pointAt(L, 1));
    return 0;
}

int drawPoints(lua_State* L)
{
    requireArguments(L, 1, "tn", "#ferror in function 'drawPoints'.");
    // A count of 0 draws nothing and raises nothing. The pointer passed on stays good only until
    // the next counted call on this thread refills t_points.
    if (readCountedPoints(L, toUnsigned(lua_tonumber(L, 2)), "drawPoints")) {
        DP::drawPoints(t_points.data(), static_cast<unsigned int>(t_points.size()));
    }
    return 0;
}

int drawLine(lua_State* L)
{
    requireArguments(L, 1, "tt", "#ferror in function 'drawLine'.");
    DP::drawLine(pointAt(L, 1), pointAt(L, 2));
    return 0;
}

int drawRect(lua_State* L)
{
    requireArguments(L, 1, "tt", "#ferror in function 'drawRect'.");
    DP::drawRect(pointAt(L, 1), pointAt(L, 2));
    return 0;
}

int drawSolidRect(lua_State* L)
{
    requireArguments(L, 1, "ttt", "#ferror in function 'drawSolidRect'.");
    DP::drawSolidRect(pointAt(L, 1), pointAt(L, 2), colourAt(L, 3));
    return 0;
}

int drawPoly(lua_State* L)
{
    // Failures are reported under fwDrawPoly, although scripts reach this function as drawPoly.
    requireArguments(L, 1, "tnb", "#ferror in function 'fwDrawPoly'.");
    if (readCountedPoints(L, toUnsigned(lua_tonumber(L, 2)), "fwDrawPoly")) {
        DP::drawPoly(t_points.data(), static_cast<unsigned int>(t_points.size()), lua_toboolean(L, 3) != 0);
    }
    return 0;
}

int drawSolidPoly(lua_State* L)
{
    requireArguments(L, 1, "tnt", "#ferror in function 'drawSolidPoly'.");
    if (readCountedPoints(L, toUnsigned(lua_tonumber(L, 2)), "drawSolidPoly")) {
        DP::drawSolidPoly(t_points.data(), static_cast<unsigned int>(t_points.size()), colourAt(L, 3));
    }
    return 0;
}

// Scales default to 1.
int drawCircle(lua_State* L)
{
    requireArguments(L, 1, "tnnnbNN", "#ferror in function 'drawCircle'.");
    const unsigned int segments = segmentsAt(L, 4, "drawCircle");
    DP::drawCircle(pointAt(L, 1), floatAt(L, 2), floatAt(L, 3), segments, lua_toboolean(L, 5) != 0,
                   static_cast<float>(tolua_tonumber(L, 6, 1)), static_cast<float>(tolua_tonumber(L, 7, 1)));
    return 0;
}

int drawSolidCircle(lua_State* L)
{
    // There is no boolean here as there is in drawCircle, so the optional scales sit one place
    // earlier, at 5 and 6.
    requireArguments(L, 1, "tnnnNN", "#ferror in function 'drawSolidCircle'.");
    const unsigned int segments = segmentsAt(L, 4, "drawSolidCircle");
    DP::drawSolidCircle(pointAt(L, 1), floatAt(L, 2), floatAt(L, 3), segments,
                        static_cast<float>(tolua_tonumber(L, 5, 1)), static_cast<float>(tolua_tonumber(L, 6, 1)));
    return 0;
}

int drawQuadBezier(lua_State* L)
{
    requireArguments(L, 1, "tttn", "#ferror in function 'drawQuadBezier'.");
    const unsigned int segments = segmentsAt(L, 4, "drawQuadBezier");
    DP::drawQuadBezier(pointAt(L, 1), pointAt(L, 2), pointAt(L, 3), segments);
    return 0;
}

int drawCubicBezier(lua_State* L)
{
    requireArguments(L, 1, "ttttn", "#ferror in function 'drawCubicBezier'.");
    const unsigned int segments = segmentsAt(L, 5, "drawCubicBezier");
    DP::drawCubicBezier(pointAt(L, 1), pointAt(L, 2), pointAt(L, 3), pointAt(L, 4), segments);
    return 0;
}

int drawCatmullRom(lua_State* L)
{
    requireArguments(L, 1, "tn", "#ferror in function 'drawCatmullRom'.");
    // Comes before the points are read, so a refused count raises before any array is allocated.
    const unsigned int segments = segmentsAt(L, 2, "drawCatmullRom");
    if (PointArray* points = pointArrayAt(L)) {
        DP::drawCatmullRom(points, segments);
    }
    return 0;
}

int drawCardinalSpline(lua_State* L)
{
    requireArguments(L, 1, "tnn", "#ferror in function 'drawCardinalSpline'.");
    const unsigned int segments = segmentsAt(L, 3, "drawCardinalSpline");
    if (PointArray* points = pointArrayAt(L)) {
        DP::drawCardinalSpline(points, floatAt(L, 2), segments);
    }
    return 0;
}

// Each component is its number's low 8 bits: 256 gives 0.
int drawColor4B(lua_State* L)
{
    requireArguments(L, 1, "nnnn", "#ferror in function 'drawColor4B'.");
    auto byteAt = [L](int lo) { return static_cast<uint8_t>(lowBits(lua_tonumber(L, lo))); };
    DP::setDrawColor4B(byteAt(1), byteAt(2), byteAt(3), byteAt(4));
    return 0;
}

int drawColor4F(lua_State* L)
{
    requireArguments(L, 1, "nnnn", "#ferror in function 'drawColor4F'.");
    // The components pass through as floats, neither scaled nor clamped here, unlike the byte form
    // above.
    DP::setDrawColor4F(floatAt(L, 1), floatAt(L, 2), floatAt(L, 3), floatAt(L, 4));
    return 0;
}

int setPointSize(lua_State* L)
{
    requireArguments(L, 1, "n", "#ferror in function 'setPointSize'.");
    DP::setPointSize(floatAt(L, 1));
    return 0;
}

} // namespace

// tolua_function stores into the table on top of the stack, so this must run between the caller's
// tolua_beginmodule and tolua_endmodule. The strings are the names scripts call; changing one
// breaks those scripts, and the name in the binding's error text is a separate literal.
void registerDrawPrimitives(lua_State* L)
{
    tolua_function(L, "drawPoint", drawPoint);
    tolua_function(L, "drawPoints", drawPoints);
    tolua_function(L, "drawLine", drawLine);
    tolua_function(L, "drawRect", drawRect);
    tolua_function(L, "drawSolidRect", drawSolidRect);
    tolua_function(L, "drawPoly", drawPoly);
    tolua_function(L, "drawSolidPoly", drawSolidPoly);
    tolua_function(L, "drawCircle", drawCircle);
    tolua_function(L, "drawSolidCircle", drawSolidCircle);
    tolua_function(L, "drawQuadBezier", drawQuadBezier);
    tolua_function(L, "drawCubicBezier", drawCubicBezier);
    tolua_function(L, "drawCatmullRom", drawCatmullRom);
    tolua_function(L, "drawCardinalSpline", drawCardinalSpline);
    tolua_function(L, "drawColor4B", drawColor4B);
    tolua_function(L, "drawColor4F", drawColor4F);
    tolua_function(L, "setPointSize", setPointSize);
}

} // namespace fw::luamanual
