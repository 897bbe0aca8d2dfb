// The hand-written methods of fw.DrawNode (auto/data/draw_node.txt): the
// shapes drawn from arrays of points, which end quietly on a point that does
// not convert, and setBlendFunc with two numbers.
#include <climits>
#include <memory>
#include <new>

#include "2d/DrawNode.h"
#include "2d/actions/ActionSpline.h"
#include "scripting/lua-bindings/auto/lua_fw_draw_node_auto.hpp"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_blend_manual.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"

extern "C" {
#include "lauxlib.h"
}

namespace fw::luamanual {

namespace {

// The first `count` points of the array at index 2, or null (no result, no
// drawing) when it is no table or one of those elements is no point. A count
// past the array's end has a missing element, so nothing is allocated for it.
std::unique_ptr<Vec2[]> pointsAt(lua_State* L, unsigned int count, const char* binding)
{
    if (!lua_istable(L, 2) || count > lua_objlen(L, 2)) {
        return nullptr;
    }
    std::unique_ptr<Vec2[]> points(new (std::nothrow) Vec2[count]);
    if (!points) {
        return nullptr;
    }
    for (unsigned int i = 0; i < count; ++i) {
        lua_rawgeti(L, 2, static_cast<int>(i + 1));
        const bool read = lua_istable(L, -1) && luaval_to_vec2(L, lua_gettop(L), &points[i], binding);
        lua_pop(L, 1);
        if (!read) {
            return nullptr;
        }
    }
    return points;
}

// The count at index 3 as the unsigned conversion reads it; 0 when it is no
// number.
unsigned int countAt(lua_State* L, const char* binding)
{
    unsigned int count = 0;
    if (!luaval_to_uint32(L, 3, &count, binding)) {
        count = 0;
    }
    return count;
}

// The point list of a spline, made from the array at index 2; null when the
// array does not convert.
PointArray* pointListAt(lua_State* L, const char* binding)
{
    Vec2* raw = nullptr;
    int count = 0;
    if (!luaval_to_array_of_vec2(L, 2, &raw, &count, binding)) {
        return nullptr;
    }
    const std::unique_ptr<Vec2[]> points(raw);
    PointArray* list = PointArray::create(count);
    if (list) {
        for (int i = 0; i < count; ++i) {
            list->addControlPoint(points[i]);
        }
    }
    return list;
}

int lua_fw_DrawNode_drawPolygon(lua_State* L)
{
    constexpr const char* binding = "lua_fw_DrawNode_drawPolygon";
    auto node = luabind::self<DrawNode>(L, "fw.DrawNode", binding);
    const int argc = lua_gettop(L) - 1;
    // Read as a plain number: anything else, or a negative one, is none.
    const double number = argc == 5 ? lua_tonumber(L, 3) : 0;
    const unsigned int count = number >= 1 ? (number < UINT_MAX ? static_cast<unsigned int>(number) : UINT_MAX) : 0;
    if (argc != 5 || count == 0) {
        return luabind::wrongCount(L, "fw.DrawNode:drawPolygon", argc, 5, luabind::kLineEnd);
    }
    const std::unique_ptr<Vec2[]> points = pointsAt(L, count, binding);
    Color4F fill;
    Color4F border;
    if (!points || !luaval_to_color4f(L, 4, &fill, binding) || !luaval_to_color4f(L, 6, &border, binding)) {
        return 0;
    }
    const float width = static_cast<float>(lua_tonumber(L, 5));
    node->drawPolygon(points.get(), static_cast<int>(count), fill, width, border);
    return 0;
}

// The body of a member call taking (points, count, ...) with `expected`
// arguments (or `alsoAccepted`): a count of 0 raises the wrong-count text; the
// points read, `draw` reads the rest and draws.
template <class Draw>
int drawFromPoints(lua_State* L, const char* binding, const char* display, int expected, int alsoAccepted, Draw draw)
{
    auto node = luabind::self<DrawNode>(L, "fw.DrawNode", binding);
    const int argc = lua_gettop(L) - 1;
    const unsigned int count = argc == expected || argc == alsoAccepted ? countAt(L, binding) : 0;
    if (count == 0) {
        return luabind::wrongCount(L, display, argc, expected, luabind::kMemberEnd);
    }
    const std::unique_ptr<Vec2[]> points = pointsAt(L, count, binding);
    if (points) {
        draw(node.get(), points.get(), count, argc);
    }
    return 0;
}

int lua_fw_DrawNode_drawSolidPoly(lua_State* L)
{
    constexpr const char* binding = "lua_fw_DrawNode_drawSolidPoly";
    return drawFromPoints(L, binding, "fw.DrawNode:drawSolidPoly", 3, 3,
                          [L, binding](DrawNode* node, const Vec2* points, unsigned int count, int) {
                              Color4F color;
                              if (luaval_to_color4f(L, 4, &color, binding)) {
                                  node->drawSolidPoly(points, count, color);
                              }
                          });
}

int lua_fw_DrawNode_drawPoly(lua_State* L)
{
    constexpr const char* binding = "lua_fw_DrawNode_drawPoly";
    return drawFromPoints(L, binding, "fw.DrawNode:drawPoly", 4, 4,
                          [L, binding](DrawNode* node, const Vec2* points, unsigned int count, int) {
                              bool closed = false;
                              Color4F color;
                              if (luaval_to_boolean(L, 4, &closed, binding) &&
                                  luaval_to_color4f(L, 5, &color, binding)) {
                                  node->drawPoly(points, count, closed, color);
                              }
                          });
}

int lua_fw_DrawNode_drawPoints(lua_State* L)
{
    constexpr const char* binding = "lua_fw_DrawNode_drawPoints";
    return drawFromPoints(L, binding, "fw.DrawNode:drawPoints", 3, 4,
                          [L, binding](DrawNode* node, const Vec2* points, unsigned int count, int argc) {
                              Color4F color;
                              if (!luaval_to_color4f(L, argc == 3 ? 4 : 5, &color, binding)) {
                                  return;
                              }
                              if (argc == 3) {
                                  node->drawPoints(points, count, color);
                              } else {
                                  node->drawPoints(points, count, static_cast<float>(lua_tonumber(L, 4)), color);
                              }
                          });
}

int lua_fw_DrawNode_drawCardinalSpline(lua_State* L)
{
    constexpr const char* binding = "lua_fw_DrawNode_drawCardinalSpline";
    auto node = luabind::self<DrawNode>(L, "fw.DrawNode", binding);
    luabind::requireCount(L, "fw.DrawNode:drawCardinalSpline", 4, luabind::kMemberEnd);
    PointArray* list = pointListAt(L, binding);
    double tension = 0;
    unsigned int segments = 0;
    Color4F color;
    if (list && luaval_to_number(L, 3, &tension, binding) && luaval_to_uint32(L, 4, &segments, binding) &&
        luaval_to_color4f(L, 5, &color, binding)) {
        node->drawCardinalSpline(list, static_cast<float>(tension), segments, color);
    }
    return 0;
}

int lua_fw_DrawNode_drawCatmullRom(lua_State* L)
{
    constexpr const char* binding = "lua_fw_DrawNode_drawCatmullRom";
    auto node = luabind::self<DrawNode>(L, "fw.DrawNode", binding);
    luabind::requireCount(L, "fw.DrawNode:drawCatmullRom", 3, luabind::kMemberEnd);
    PointArray* list = pointListAt(L, binding);
    unsigned int segments = 0;
    Color4F color;
    if (list && luaval_to_uint32(L, 3, &segments, binding) && luaval_to_color4f(L, 4, &color, binding)) {
        node->drawCatmullRom(list, segments, color);
    }
    return 0;
}

int lua_fw_DrawNode_setBlendFunc_manual(lua_State* L)
{
    return setBlendFuncWithFactors<DrawNode>(L, "fw.DrawNode", "lua_fw_DrawNode_setBlendFunc",
                                             lua_fw_DrawNode_setBlendFunc);
}

} // namespace

TableRows drawNodeRows()
{
    static const Entry kDrawNode[] = {
        {"drawPolygon", lua_fw_DrawNode_drawPolygon},
        {"drawSolidPoly", lua_fw_DrawNode_drawSolidPoly},
        {"drawPoly", lua_fw_DrawNode_drawPoly},
        {"drawCardinalSpline", lua_fw_DrawNode_drawCardinalSpline},
        {"drawCatmullRom", lua_fw_DrawNode_drawCatmullRom},
        {"drawPoints", lua_fw_DrawNode_drawPoints},
        {"setBlendFunc", lua_fw_DrawNode_setBlendFunc_manual},
    };
    static const ClassRow kRows[] = {classRow("fw.DrawNode", kDrawNode)};
    return tableRows(kRows);
}

} // namespace fw::luamanual
