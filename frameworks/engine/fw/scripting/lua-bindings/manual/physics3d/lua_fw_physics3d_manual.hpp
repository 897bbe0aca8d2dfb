// The 3D physics classes of module fw, which the application registers after
// the 3D part: the generated tables, then the functions that take or give
// descriptor tables, result tables, arrays or script callbacks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "physics3d/Physics3DObject.h"
#include "physics3d/Physics3DShape.h"
#include "physics3d/Physics3DWorld.h"
#include "scripting/lua-bindings/manual/LuaConversionSupport.h"

struct lua_State;

// Registers the generated 3D physics classes (register_all_fw_physics3d) in
// module fw, then the hand-written functions. Returns 1; registers nothing
// when the state has no global table.
int register_all_fw_physics3d_manual(lua_State* L);

// {mass, localInertia, shape, originalTransform, disableSleep}, each absent or
// mistyped key at its default. False only when the value is not a table.
bool luaval_to_Physics3DRigidBodyDescriptor(lua_State* L, int lo, fw::Physics3DRigidBodyDescriptor* outValue,
                                            const char* funcName = "");
// {hitPosition, hitNormal, hitObj}, lenient; always true.
bool luaval_to_Physics3DHitResult(lua_State* L, int lo, fw::Physics3DWorld::HitResult* outValue,
                                  const char* funcName = "");
void Physics3DHitResult_to_luaval(lua_State* L, const fw::Physics3DWorld::HitResult& value);
// {objA, objB, collisionPointList}: what a collision handler receives.
void Physics3DCollisionInfo_to_luaval(lua_State* L, const fw::Physics3DCollisionInfo& value);

namespace fw::luamanual {
// Whether removeConstraint's index names an entry of the body's list; a
// constraint (the other form) needs no test.
inline bool constraintIndexIn(unsigned int index, const Physics3DRigidBody* body)
{
    return index < body->getConstraintCount();
}
inline bool constraintIndexIn(const Physics3DConstraint*, const Physics3DRigidBody*)
{
    return true;
}

// fw.Physics3DShape:createHeightfield: the heights come as a script's array,
// and scales past a float's range are infinite.
inline Physics3DShape* scriptHeightfield(int width, int length, const std::vector<float>& heights, double scale,
                                         double minHeight, double maxHeight, bool useFloats, bool flipQuadEdges,
                                         bool diamond = false)
{
    return Physics3DShape::createHeightfield(width, length, heights.data(), luaconv::toFloat(scale),
                                             luaconv::toFloat(minHeight), luaconv::toFloat(maxHeight), useFloats,
                                             flipQuadEdges, diamond);
}

// Its guard: the shape reads width x length heights from the array (as bytes
// when useFloats is false, fewer than the floats hold).
inline bool heightsCover(int width, int length, const std::vector<float>& heights)
{
    return width > 0 && length > 0 &&
           static_cast<int64_t>(heights.size()) >= static_cast<int64_t>(width) * static_cast<int64_t>(length);
}

// The names this file stores into the class table of luaType.
std::vector<std::string> physics3DHandWrittenNames(const char* luaType);
} // namespace fw::luamanual
