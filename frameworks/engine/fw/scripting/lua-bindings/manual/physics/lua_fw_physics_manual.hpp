// The hand-written 2D physics bindings: what the generated tables cannot say
// (lists of points, queries with a script callback, the contact listener's
// script handlers), the debug-draw constants and PHYSICS_INFINITY.
// register_all_fw_physics_manual stores them into the classes that
// register_all_fw_physics made, right after it.
#pragma once

#include <string>
#include <vector>

#include "math/Geometry.h"
#include "math/Vec2.h"
#include "physics/PhysicsMaterial.h"
#include "physics/PhysicsShape.h"

struct lua_State;

namespace fw::luamanual {

// fw.PhysicsShapeEdgeBox:create: a size alone gives a border of 0 for
// scripts, where the native factory's is 1.
inline PhysicsShapeEdgeBox* scriptEdgeBox(const Size& size, const PhysicsMaterial& material = PhysicsMaterial(),
                                          float border = 0.0f, const Vec2& offset = Vec2::ZERO)
{
    return PhysicsShapeEdgeBox::create(size, material, border, offset);
}

// The method names register_all_fw_physics_manual stores into luaType's class
// table, in order; they replace any generated method of the same name.
std::vector<std::string> physicsHandWrittenNames(const char* luaType);

} // namespace fw::luamanual
