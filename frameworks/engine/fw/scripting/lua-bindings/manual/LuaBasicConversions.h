// Conversions between Lua values and engine types. The Lua type an engine
// class is pushed under comes from LuaTypeNames.h.
//
// luaval_to_X (L, index, out, ...) reads the Lua value at index into *out and
// says whether it was of X's kind; it never raises or logs (the calling binding
// reports), and a refused value leaves *out untouched. X_to_luaval (L, value)
// pushes one new Lua value. A number is a Lua number or a numeric string;
// integer results are truncated toward zero and saturate at the target's
// limits (NaN gives 0).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "base/Value.h"
#include "base/fwMap.h"
#include "base/fwVector.h"
#include "math/AffineTransform.h"
#include "math/BlendFunc.h"
#include "math/Color.h"
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "renderer/Texture2D.h"
#include "scripting/lua-bindings/manual/LuaTypeNames.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace fw {
struct FontDefinition;
struct TTFConfig;
struct PhysicsMaterial;
struct PhysicsRayCastInfo;
struct PhysicsContactData;
struct NavMeshAgentParameters;
struct OffMeshLinkData;
struct MeshVertexAttrib;
struct Uniform;
struct VertexAttrib;
} // namespace fw

namespace atelier::timeline {
struct AnimationInfo;
}

// ---- Scalars ---------------------------------------------------------------

// Signed 32-bit. A number whose truncation is exactly 2^31 stores the bit
// pattern of INT32_MIN, so colours written as 0x80000000 survive.
bool luaval_to_int32(lua_State* L, int lo, int* outValue, const char* funcName = "");
bool luaval_to_uint32(lua_State* L, int lo, unsigned int* outValue, const char* funcName = "");
// The low 16 bits of the signed 32-bit conversion (70000 gives 4464, -1 65535).
bool luaval_to_uint16(lua_State* L, int lo, uint16_t* outValue, const char* funcName = "");
bool luaval_to_ushort(lua_State* L, int lo, unsigned short* outValue, const char* funcName = "");
bool luaval_to_long(lua_State* L, int lo, long* outValue, const char* funcName = "");
bool luaval_to_ssize(lua_State* L, int lo, ssize_t* outValue, const char* funcName = "");
bool luaval_to_ulong(lua_State* L, int lo, unsigned long* outValue, const char* funcName = "");
bool luaval_to_number(lua_State* L, int lo, double* outValue, const char* funcName = "");
// A boolean, or nil for false; numbers and strings are refused.
bool luaval_to_boolean(lua_State* L, int lo, bool* outValue, const char* funcName = "");
// A string (zero bytes kept), a number as its text, or nil as "".
bool luaval_to_std_string(lua_State* L, int lo, std::string* outValue, const char* funcName = "");

// ---- Records from tables ---------------------------------------------------
// Fields are read by name through metamethods; a missing field takes its
// default (0 unless stated), a present one that is not a number reads 0.

bool luaval_to_vec2(lua_State* L, int lo, fw::Vec2* outValue, const char* funcName = "");
bool luaval_to_vec3(lua_State* L, int lo, fw::Vec3* outValue, const char* funcName = "");
bool luaval_to_vec4(lua_State* L, int lo, fw::Vec4* outValue, const char* funcName = "");
bool luaval_to_quaternion(lua_State* L, int lo, fw::Quaternion* outValue, const char* funcName = "");
bool luaval_to_size(lua_State* L, int lo, fw::Size* outValue, const char* funcName = "");
bool luaval_to_rect(lua_State* L, int lo, fw::Rect* outValue, const char* funcName = "");
// r, g, b: the low 8 bits of the signed 32-bit conversion (256 gives 0).
bool luaval_to_color3b(lua_State* L, int lo, fw::Color3B* outValue, const char* funcName = "");
// As Color3B; a defaults to 255.
bool luaval_to_color4b(lua_State* L, int lo, fw::Color4B* outValue, const char* funcName = "");
bool luaval_to_color4f(lua_State* L, int lo, fw::Color4F* outValue, const char* funcName = "");
bool luaval_to_blendfunc(lua_State* L, int lo, fw::BlendFunc* outValue, const char* funcName = "");
bool luaval_to_physics_material(lua_State* L, int lo, fw::PhysicsMaterial* outValue, const char* funcName = "");
// a, b, c, d, tx, ty are all required: the first missing one gives false, the
// fields read before it keep their new values.
bool luaval_to_affinetransform(lua_State* L, int lo, fw::AffineTransform* outValue, const char* funcName = "");
// Exactly 16 entries (by the length operator), in the matrix's storage order.
bool luaval_to_mat4(lua_State* L, int lo, fw::Mat4* outValue, const char* funcName = "");
bool luaval_to_animationInfo(lua_State* L, int lo, atelier::timeline::AnimationInfo* outValue,
                             const char* funcName = "");
bool luaval_to_ttfconfig(lua_State* L, int lo, fw::TTFConfig* outValue, const char* funcName = "");
// Missing ranges default to 12 and 30 times the radius read.
bool luaval_to_navmeshagentparam(lua_State* L, int lo, fw::NavMeshAgentParameters* outValue, const char* funcName = "");
// Always true. A value that cannot be indexed raises Lua's indexing error, so
// call it only from inside a Lua call (a binding).
bool luaval_to_fontdefinition(lua_State* L, int lo, fw::FontDefinition* outValue, const char* funcName = "");

// minFilter, magFilter, wrapS, wrapT, unsigned 32-bit.
bool luaval_to_texparams(lua_State* L, int lo, fw::Texture2D::TexParams* outValue, const char* funcName = "");

// ---- Records to tables -----------------------------------------------------

void vec2_to_luaval(lua_State* L, const fw::Vec2& vec2);
void vec3_to_luaval(lua_State* L, const fw::Vec3& vec3);
void vec4_to_luaval(lua_State* L, const fw::Vec4& vec4);
void quaternion_to_luaval(lua_State* L, const fw::Quaternion& inValue);
void size_to_luaval(lua_State* L, const fw::Size& sz);
void rect_to_luaval(lua_State* L, const fw::Rect& rt);
void color3b_to_luaval(lua_State* L, const fw::Color3B& cc);
void color4b_to_luaval(lua_State* L, const fw::Color4B& cc);
void color4f_to_luaval(lua_State* L, const fw::Color4F& cc);
void blendfunc_to_luaval(lua_State* L, const fw::BlendFunc& func);
void affinetransform_to_luaval(lua_State* L, const fw::AffineTransform& inValue);
void mat4_to_luaval(lua_State* L, const fw::Mat4& mat);
void physics_material_to_luaval(lua_State* L, const fw::PhysicsMaterial& pm);
void physics_raycastinfo_to_luaval(lua_State* L, const fw::PhysicsRayCastInfo& info);
// nil for a null record; at most POINT_MAX points whatever the count says.
void physics_contactdata_to_luaval(lua_State* L, const fw::PhysicsContactData* data);
// An array of {x, y}; empty for a count of 0 or less.
void vec2_array_to_luaval(lua_State* L, const fw::Vec2* points, int count);
void fontdefinition_to_luaval(lua_State* L, const fw::FontDefinition& inValue);
void ttfconfig_to_luaval(lua_State* L, const fw::TTFConfig& config);
void uniform_to_luaval(lua_State* L, const fw::Uniform& uniform);
void attribute_to_luaval(lua_State* L, const fw::VertexAttrib& attribute);
void vertexattrib_to_luaval(lua_State* L, const fw::MeshVertexAttrib& inValue);
void animationInfo_to_luaval(lua_State* L, const atelier::timeline::AnimationInfo& inValue);
void offmeshlinkdata_to_luaval(lua_State* L, const fw::OffMeshLinkData& inValue);

// ---- Engine objects --------------------------------------------------------

// True when def is set and lo lies above the stack top, or the value is nil,
// or it is a user data (or a table with a ".c_instance" user data) of the Lua
// type or a type registered as derived from it.
bool luaval_is_usertype(lua_State* L, int lo, const char* type, int def);

namespace fw::luaconv {
// Whether lo names a slot of the current stack (or a pseudo-index).
bool indexInStack(lua_State* L, int lo);
// lo counted from the bottom of the stack.
int absoluteIndex(lua_State* L, int lo);
// tolua++'s user-type test (tables with a ".c_instance" count), leaving the
// stack as it was.
bool isUserType(lua_State* L, int lo, const char* type);
// The address a tolua++ user data (or a table's ".c_instance") holds; null
// for anything else.
void* userPointer(lua_State* L, int lo);
// The engine object held by a user data pushed by toluafix (a Ref*), or null
// when the value is no user data of a class registered under "fw.Ref".
Ref* refAt(lua_State* L, int lo);
} // namespace fw::luaconv

// Reads an object argument: nil gives true and a null object; a value of
// another type gives false.
template <class T>
bool luaval_to_object(lua_State* L, int lo, const char* type, T** ret, const char* funcName = "")
{
    if (!L || !ret || !fw::luaconv::indexInStack(L, lo) || !luaval_is_usertype(L, lo, type, 0)) {
        return false;
    }
    void* raw = fw::luaconv::userPointer(L, lo);
    if constexpr (std::is_base_of<fw::Ref, T>::value) {
        // Reference-counted objects are stored as their Ref address.
        *ret = static_cast<T*>(static_cast<fw::Ref*>(raw));
    } else {
        *ret = static_cast<T*>(raw);
    }
    return true;
}

// Pushes a reference-counted object as its one user data, typed by its most
// derived registered class (type when that class is not registered); nil for
// null.
template <class T>
void object_to_luaval(lua_State* L, const char* type, T* ret)
{
    if (!L) {
        return;
    }
    if (!ret) {
        lua_pushnil(L);
        return;
    }
    fw::Ref* ref = ret;
    toluafix_pushusertype_fwobject(L, static_cast<int>(ref->_ID), &ref->_luaID, ref, type);
}

// Pushes an object that is not reference counted, without pinning it or
// filing it; nil for null or a type Lua does not know.
template <class T>
void object_to_luaval_nonref(lua_State* L, const char* type, T* ret)
{
    if (!L) {
        return;
    }
    const char* name = getLuaTypeName(ret, type);
    if (name) {
        luaL_getmetatable(L, name);
        const bool known = lua_istable(L, -1);
        lua_pop(L, 1);
        if (known) {
            tolua_pushusertype(L, static_cast<void*>(ret), name);
            return;
        }
    }
    lua_pushnil(L);
}

// Appends every entry 1..#t that holds a live engine object of the vector's
// element class (the vector retains it); other entries are skipped.
template <class T>
bool luaval_to_fwvector(lua_State* L, int lo, fw::Vector<T>* ret, const char* funcName = "")
{
    using Element = typename std::remove_pointer<T>::type;
    if (!L || !ret || !fw::luaconv::indexInStack(L, lo) || !lua_istable(L, lo)) {
        return false;
    }
    lo = fw::luaconv::absoluteIndex(L, lo);
    const size_t len = lua_objlen(L, lo);
    for (size_t i = 1; i <= len; ++i) {
        lua_pushnumber(L, static_cast<lua_Number>(i));
        lua_gettable(L, lo);
        // Checked against the element class: a user data of another class
        // taken as T would be used as the wrong type.
        if (Element* object = dynamic_cast<Element*>(fw::luaconv::refAt(L, -1))) {
            ret->pushBack(object);
        }
        lua_pop(L, 1);
    }
    return true;
}

// An array of the elements whose class is registered, under that class's
// name; the others take no index.
template <class T>
void fwvector_to_luaval(lua_State* L, const fw::Vector<T>& inValue)
{
    if (!L) {
        return;
    }
    lua_newtable(L);
    int index = 1;
    for (T element : inValue) {
        if (!element) {
            continue;
        }
        const std::string* found = fw::luaconv::registeredLuaType(typeid(*element).name());
        if (!found) {
            continue;
        }
        object_to_luaval(L, found->c_str(), element);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            continue;
        }
        lua_rawseti(L, -2, index++);
    }
}

// A table keyed by each entry's name whose values are the objects of a
// registered class, under that class's name; the others are left out.
template <class K, class V>
void fwmap_string_key_to_luaval(lua_State* L, const fw::Map<K, V>& inValue)
{
    if (!L) {
        return;
    }
    lua_newtable(L);
    for (const auto& entry : inValue) {
        if (!entry.second) {
            continue;
        }
        const std::string* found = fw::luaconv::registeredLuaType(typeid(*entry.second).name());
        if (!found) {
            continue;
        }
        lua_pushlstring(L, entry.first.data(), entry.first.size());
        object_to_luaval(L, found->c_str(), entry.second);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 2);
            continue;
        }
        lua_rawset(L, -3);
    }
}

// ---- Value containers ------------------------------------------------------
// Elements (vector entries, map values, arguments) go by Lua type: a table
// with a non-nil entry 1 becomes a ValueVector, another table a ValueMap, a
// string a text, a boolean a boolean, a number a double; other kinds, and a
// table nested inside itself, are skipped.

// Always true for a state and out-value; a kind of value that is no element
// leaves *ret unchanged.
bool luaval_to_fwvalue(lua_State* L, int lo, fw::Value* ret, const char* funcName = "");
bool luaval_to_fwvaluevector(lua_State* L, int lo, fw::ValueVector* ret, const char* funcName = "");
// Pairs whose key is a string or a number (as its text).
bool luaval_to_fwvaluemap(lua_State* L, int lo, fw::ValueMap* ret, const char* funcName = "");
// As the map; the key's text is read as a decimal integer from its leading
// sign and digits ("12x" gives 12, "x" 0).
bool luaval_to_fwvaluemapintkey(lua_State* L, int lo, fw::ValueMapIntKey* ret, const char* funcName = "");
// The call's arguments 2..argc+1; false when there are none.
bool luaval_to_fwvaluevector_args(lua_State* L, int argc, fw::ValueVector* ret, const char* funcName = "");

bool luaval_to_std_vector_string(lua_State* L, int lo, std::vector<std::string>* ret, const char* funcName = "");
bool luaval_to_std_vector_int(lua_State* L, int lo, std::vector<int>* ret, const char* funcName = "");
bool luaval_to_std_vector_float(lua_State* L, int lo, std::vector<float>* ret, const char* funcName = "");
bool luaval_to_std_vector_vec3(lua_State* L, int lo, std::vector<fw::Vec3>* ret, const char* funcName = "");
bool luaval_to_std_map_string_string(lua_State* L, int lo, std::unordered_map<std::string, std::string>* ret,
                                     const char* funcName = "");
// A new[]'ed array of #t points that the caller delete[]s; an entry that is
// not a table gives false (nothing allocated). An empty table gives true and
// leaves both outputs untouched.
bool luaval_to_array_of_vec2(lua_State* L, int lo, fw::Vec2** points, int* numPoints, const char* funcName = "");

// Empty values push nil; byte and unsigned values push their number.
void fwvalue_to_luaval(lua_State* L, const fw::Value& inValue);
// Empty values are left out and take no index.
void fwvaluevector_to_luaval(lua_State* L, const fw::ValueVector& inValue);
void fwvaluemap_to_luaval(lua_State* L, const fw::ValueMap& inValue);
// Keys become their decimal text (5 becomes "5").
void fwvaluemapintkey_to_luaval(lua_State* L, const fw::ValueMapIntKey& inValue);
void std_vector_string_to_luaval(lua_State* L, const std::vector<std::string>& inValue);
void std_vector_float_to_luaval(lua_State* L, const std::vector<float>& inValue);
void std_vector_vec3_to_luaval(lua_State* L, const std::vector<fw::Vec3>& inValue);
