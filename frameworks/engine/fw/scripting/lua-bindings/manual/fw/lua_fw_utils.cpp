/*
 * Implements the fw.utils functions and the global matrix and vector functions, and registers both
 * sets with a Lua state. Each function converts its arguments to native values, calls the engine,
 * and pushes a result for the script. The fw.utils calls find their arguments from index 2 on,
 * because the table itself is at index 1, while the global functions start at index 1. Screen
 * capture differs from the rest in that its result reaches the script through a callback, not as a
 * return value.
 */
#include "scripting/lua-bindings/manual/fw/lua_fw_utils.hpp"

#include <memory>
#include <string>

#include "2d/Node.h"
#include "2d/fwUtils2d.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_arguments.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_script_callbacks.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
}

namespace fw::luamanual {

// ---- fw.utils ----------------------------------------------------------------

int tolua_fw_utils_captureScreen(lua_State* L)
{
    std::string fileName;
    // The file name is checked before the script function is referenced, so a refused call leaves
    // no reference behind.
    if (!optionalText(L, 3, &fileName)) {
        return luabind::invalidArguments(L, "tolua_fw_utils_captureScreen");
    }
    // OneShotHandler cannot be copied, so the lambda holds it through a shared pointer and copies
    // of the lambda share one script function. If L does not belong to the script engine, no
    // function is referenced and the later answer does nothing.
    auto handler = std::make_shared<OneShotHandler>(L, 2);
    utils::captureScreen(
        [handler](bool succeeded, const std::string& outputFile) {
            // No calling state is set on this handler, so the function runs on the engine's main
            // state even when a coroutine asked for the capture. The returned 2 must match the
            // number of values pushed, as callHandler uses it to find the function's place below
            // them.
            handler->answer([&](lua_State* state) {
                lua_pushboolean(state, succeeded);
                lua_pushlstring(state, outputFile.data(), outputFile.size());
                return 2;
            });
        },
        fileName);
    return 0;
}

int tolua_fw_utils_findChildren(lua_State* L)
{
    // A missing, released or foreign object would be walked as a node.
    Node* node = nullptr;
    std::string name;
    if (!luaval_to_object<Node>(L, 2, "fw.Node", &node, "tolua_fw_utils_findChildren") || !node ||
        !optionalText(L, 3, &name)) {
        return luabind::invalidArguments(L, "tolua_fw_utils_findChildren");
    }
    const Vector<Node*> found = utils::findChildren(*node, name);
    luabind::pushObjectList(L, "fw.Node", found);
    return 1;
}

// ---- Global matrix functions ---------------------------------------------------
// A failed conversion or an unknown argument count ends the call with no
// result and no error.

int tolua_fw_mat4_getInversed(lua_State* L)
{
    Mat4 matrix;
    if (!luaval_to_mat4(L, 1, &matrix, "mat4_getInversed")) {
        return 0;
    }
    mat4_to_luaval(L, matrix.getInversed());
    return 1;
}

// Takes two shapes, told apart by the argument count. A matrix and a vector table give a four-part
// vector; a matrix and four numbers x, y, z, w give a three-part one. Either may carry one more
// trailing argument (top 3 or 6), which is not read, and a top of 4 fits neither shape and gives
// no result.
int tolua_fw_mat4_transformVector(lua_State* L)
{
    const int top = lua_gettop(L);
    Mat4 matrix;
    if (top == 2 || top == 3) {
        Vec4 vector;
        if (!luaval_to_mat4(L, 1, &matrix, "mat4_transformVector") ||
            !luaval_to_vec4(L, 2, &vector, "mat4_transformVector")) {
            return 0;
        }
        Vec4 result;
        matrix.transformVector(vector, &result);
        vec4_to_luaval(L, result);
        return 1;
    }
    if (top == 5 || top == 6) {
        if (!luaval_to_mat4(L, 1, &matrix, "mat4_transformVector")) {
            return 0;
        }
        Vec3 result;
        // lua_tonumber gives 0 for a value that is no number, so in this form only the matrix can
        // fail to convert.
        matrix.transformVector(static_cast<float>(lua_tonumber(L, 2)), static_cast<float>(lua_tonumber(L, 3)),
                               static_cast<float>(lua_tonumber(L, 4)), static_cast<float>(lua_tonumber(L, 5)), &result);
        vec3_to_luaval(L, result);
        return 1;
    }
    return 0;
}

int tolua_fw_mat4_decompose(lua_State* L)
{
    Mat4 matrix;
    if (!luaval_to_mat4(L, 1, &matrix, "mat4_decompose")) {
        return 0;
    }
    // Each component is asked for by a value that converts (its contents are
    // not used) and left out by an explicit nil; an absent one is no nil.
    Vec3 scale;
    Quaternion rotation;
    Vec3 translation;
    // Calling mat4_decompose(m, {x=0, y=0, z=0}, nil, nil) asks for the scale alone. Leaving out
    // the two nils is different: lua_isnil is false for an absent index, so those components count
    // as wanted and go through conversion.
    const bool wantScale = !lua_isnil(L, 2);
    const bool wantRotation = !lua_isnil(L, 3);
    const bool wantTranslation = !lua_isnil(L, 4);
    if ((wantScale && !luaval_to_vec3(L, 2, &scale, "mat4_decompose")) ||
        (wantRotation && !luaval_to_quaternion(L, 3, &rotation, "mat4_decompose")) ||
        (wantTranslation && !luaval_to_vec3(L, 4, &translation, "mat4_decompose"))) {
        return 0;
    }
    if (!wantScale && !wantRotation && !wantTranslation) {
        return 0;
    }
    // A null pointer marks a component the script left out; the same three flags choose the fields
    // written below, so the table holds no key for it.
    matrix.decompose(wantScale ? &scale : nullptr, wantRotation ? &rotation : nullptr,
                     wantTranslation ? &translation : nullptr);
    lua_newtable(L);
    if (wantScale) {
        lua_pushliteral(L, "scale");
        vec3_to_luaval(L, scale);
        // With the key and value pushed, the result table sits at -3; lua_rawset pops both and
        // leaves the table on top for the next field.
        lua_rawset(L, -3);
    }
    if (wantRotation) {
        lua_pushliteral(L, "rotation");
        quaternion_to_luaval(L, rotation);
        lua_rawset(L, -3);
    }
    if (wantTranslation) {
        lua_pushliteral(L, "translation");
        vec3_to_luaval(L, translation);
        lua_rawset(L, -3);
    }
    return 1;
}

int tolua_fw_mat4_multiply(lua_State* L)
{
    Mat4 a;
    Mat4 b;
    if (!luaval_to_mat4(L, 1, &a, "mat4_multiply") || !luaval_to_mat4(L, 2, &b, "mat4_multiply")) {
        return 0;
    }
    // The order of the factors matters, since a * b and b * a generally differ: the script's first
    // argument is the left one.
    mat4_to_luaval(L, a * b);
    return 1;
}

int tolua_fw_mat4_translate(lua_State* L)
{
    Mat4 matrix;
    Vec3 offset;
    if (lua_gettop(L) != 2 || !luaval_to_mat4(L, 1, &matrix, "mat4_translate") ||
        !luaval_to_vec3(L, 2, &offset, "mat4_translate")) {
        return 0;
    }
    // This changes the local copy only, so the script has to use the returned matrix.
    matrix.translate(offset);
    mat4_to_luaval(L, matrix);
    return 1;
}

// The matrix argument must convert but does not enter the result: what comes back is a plain
// rotation by the second argument, not the given matrix rotated.
int tolua_fw_mat4_createRotationZ(lua_State* L)
{
    Mat4 matrix;
    if (lua_gettop(L) != 2 || !luaval_to_mat4(L, 1, &matrix, "mat4_createRotationZ")) {
        return 0;
    }
    Mat4 rotation;
    Mat4::createRotationZ(static_cast<float>(lua_tonumber(L, 2)), &rotation);
    mat4_to_luaval(L, rotation);
    return 1;
}

// The argument only has to convert to a matrix; the identity comes back as the result and the
// script's own table is not written to.
int tolua_fw_mat4_setIdentity(lua_State* L)
{
    Mat4 matrix;
    if (lua_gettop(L) != 1 || !luaval_to_mat4(L, 1, &matrix, "mat4_setIdentity")) {
        return 0;
    }
    mat4_to_luaval(L, Mat4::IDENTITY);
    return 1;
}

int tolua_fw_mat4_createTranslation(lua_State* L)
{
    const int top = lua_gettop(L);
    Vec3 offset;
    // The offset comes as one vector or as three numbers. A vector that fails to convert ends the
    // call, while a non-numeric value among the three counts as 0.
    if (top == 1) {
        if (!luaval_to_vec3(L, 1, &offset, "mat4_createTranslation")) {
            return 0;
        }
    } else if (top == 3) {
        offset.set(static_cast<float>(lua_tonumber(L, 1)), static_cast<float>(lua_tonumber(L, 2)),
                   static_cast<float>(lua_tonumber(L, 3)));
    } else {
        return 0;
    }
    Mat4 matrix;
    Mat4::createTranslation(offset, &matrix);
    mat4_to_luaval(L, matrix);
    return 1;
}

int tolua_fw_mat4_createRotation(lua_State* L)
{
    const int top = lua_gettop(L);
    Mat4 matrix;
    // Two arguments are an axis and an angle, one is a quaternion; the count alone decides, so a
    // quaternion followed by an extra value would be read as an axis.
    if (top == 2) {
        Vec3 axis;
        if (!luaval_to_vec3(L, 1, &axis, "mat4_createRotation")) {
            return 0;
        }
        Mat4::createRotation(axis, static_cast<float>(tolua_tonumber(L, 2, 0)), &matrix);
    } else if (top == 1) {
        Quaternion quat;
        if (!luaval_to_quaternion(L, 1, &quat, "mat4_createRotation")) {
            return 0;
        }
        Mat4::createRotation(quat, &matrix);
    } else {
        return 0;
    }
    mat4_to_luaval(L, matrix);
    return 1;
}

int tolua_fw_vec3_cross(lua_State* L)
{
    const int top = lua_gettop(L);
    if (top != 2 && top != 3) {
        return 0;
    }
    Vec3 a;
    Vec3 b;
    // A third argument must convert to a vector, or the call gives no result, but its contents are
    // not used. The product is returned instead: (1, 0, 0) and (0, 1, 0) give (0, 0, 1).
    Vec3 unused;
    if (!luaval_to_vec3(L, 1, &a, "vec3_cross") || !luaval_to_vec3(L, 2, &b, "vec3_cross") ||
        (top == 3 && !luaval_to_vec3(L, 3, &unused, "vec3_cross"))) {
        return 0;
    }
    Vec3 result;
    Vec3::cross(a, b, &result);
    vec3_to_luaval(L, result);
    return 1;
}

} // namespace fw::luamanual

// ---- Registration ----------------------------------------------------------------

int register_utils_bindings(lua_State* L)
{
    if (!L) {
        return 0;
    }
    using namespace fw::luamanual;
    fw::luabind::openModule(L, "fw");
    // The utils table has to exist before tolua_beginmodule can open it, and tolua_function stores
    // into the module that is open. The begin and end calls nest, so utils is closed before fw.
    tolua_module(L, "utils", 0);
    tolua_beginmodule(L, "utils");
    tolua_function(L, "captureScreen", tolua_fw_utils_captureScreen);
    tolua_function(L, "findChildren", tolua_fw_utils_findChildren);
    tolua_endmodule(L);
    fw::luabind::closeModule(L, "fw");
    return 0;
}

int register_math_bindings(lua_State* L)
{
    if (!L) {
        return 0;
    }
    using namespace fw::luamanual;
    // The list has no closing null entry, so it cannot be given to luaL_register as it stands.
    const luaL_Reg functions[] = {
        {"mat4_getInversed", tolua_fw_mat4_getInversed},
        {"mat4_transformVector", tolua_fw_mat4_transformVector},
        {"mat4_decompose", tolua_fw_mat4_decompose},
        {"mat4_multiply", tolua_fw_mat4_multiply},
        {"mat4_translate", tolua_fw_mat4_translate},
        {"mat4_createRotationZ", tolua_fw_mat4_createRotationZ},
        {"mat4_setIdentity", tolua_fw_mat4_setIdentity},
        {"mat4_createTranslation", tolua_fw_mat4_createTranslation},
        {"mat4_createRotation", tolua_fw_mat4_createRotation},
        {"vec3_cross", tolua_fw_vec3_cross},
    };
    fw::luabind::setGlobalFunctions(L, functions);
    return 0;
}
