#include "scripting/lua-bindings/manual/LuaBasicConversions.h"

#include <cfloat>
#include <climits>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "2d/TTFConfig.h"
#include "renderer/MeshVertexAttrib.h"
#include "editor-support/atelier/ActionTimeline/AnimationInfo.h"
#include "navmesh/NavMeshAgentParameters.h"
#include "navmesh/OffMeshLinkData.h"
#include "physics/PhysicsContactData.h"
#include "physics/PhysicsMaterial.h"
#include "physics/PhysicsRayCastInfo.h"
#include "physics/PhysicsShape.h"
#include "platform/FontDefinition.h"
#include "renderer/GLProgram.h"

std::unordered_map<std::string, std::string> g_luaType;
std::unordered_map<std::string, std::string> g_typeCast;

namespace fw::luaconv {

bool indexInStack(lua_State* L, int lo)
{
    if (lo <= LUA_REGISTRYINDEX) {
        return true;
    }
    const int top = lua_gettop(L);
    return lo > 0 ? lo <= top : (lo < 0 && -lo <= top);
}

int absoluteIndex(lua_State* L, int lo)
{
    return (lo < 0 && lo > LUA_REGISTRYINDEX) ? lua_gettop(L) + lo + 1 : lo;
}

bool isUserType(lua_State* L, int lo, const char* type)
{
    // tolua++ pushes while it tests (which would shift a relative index) and
    // leaves values behind for user data of types it does not know.
    lo = absoluteIndex(L, lo);
    const int top = lua_gettop(L);
    tolua_Error err;
    const bool result = tolua_isusertype(L, lo, type, 0, &err) != 0;
    lua_settop(L, top);
    return result;
}

void* userPointer(lua_State* L, int lo)
{
    lo = absoluteIndex(L, lo);
    const int top = lua_gettop(L);
    if (lua_istable(L, lo)) {
        lua_pushliteral(L, ".c_instance");
        lua_gettable(L, lo);
        lo = lua_gettop(L);
    }
    void* result = nullptr;
    // Only a full user data big enough to hold the pointer is read.
    if (lua_type(L, lo) == LUA_TUSERDATA && lua_objlen(L, lo) >= sizeof(void*)) {
        result = *static_cast<void**>(lua_touserdata(L, lo));
    }
    lua_settop(L, top);
    return result;
}

Ref* refAt(lua_State* L, int lo)
{
    if (lua_type(L, lo) != LUA_TUSERDATA || !isUserType(L, lo, "fw.Ref")) {
        return nullptr;
    }
    return static_cast<Ref*>(userPointer(L, lo));
}

} // namespace fw::luaconv

namespace {

using fw::luaconv::absoluteIndex;
using fw::luaconv::indexInStack;

// Converters push field values while they work; nested containers go deeper.
constexpr int kMaxNesting = 100;

int typeAt(lua_State* L, int lo)
{
    return indexInStack(L, lo) ? lua_type(L, lo) : LUA_TNONE;
}

bool isNumberAt(lua_State* L, int lo)
{
    return indexInStack(L, lo) && lua_isnumber(L, lo);
}

bool isTableAt(lua_State* L, int lo)
{
    return typeAt(L, lo) == LUA_TTABLE;
}

// A C++ cast of a double that is NaN or outside the target's range is
// undefined, so every integer result goes through here: truncate, clamp to
// the limits, NaN to 0.
template <class Int>
Int saturate(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    value = std::trunc(value);
    // Both bounds are powers of two, exact as doubles.
    const double lowest = static_cast<double>(std::numeric_limits<Int>::min());
    const double pastMax = std::ldexp(1.0, std::numeric_limits<Int>::digits);
    if (value <= lowest) {
        return std::numeric_limits<Int>::min();
    }
    if (value >= pastMax) {
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(value);
}

int toInt32(double value)
{
    if (std::trunc(value) == 2147483648.0) {
        return INT_MIN;
    }
    return saturate<int>(value);
}

uint8_t toByte(double value)
{
    return static_cast<uint8_t>(static_cast<uint32_t>(toInt32(value)) & 0xffu);
}

// Narrowing a finite double beyond the float range is undefined in C++; it
// becomes the infinity of its sign, as IEEE rounding would give.
float toFloat(double value)
{
    static const double kPastFloat = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
    if (value >= kPastFloat) {
        return std::numeric_limits<float>::infinity();
    }
    if (value <= -kPastFloat) {
        return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

// The value on top as a number: def when nil, 0 when not a number.
double topNumber(lua_State* L, double def)
{
    if (lua_isnil(L, -1)) {
        return def;
    }
    return lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0.0;
}

double numberField(lua_State* L, int table, const char* name, double def = 0.0)
{
    lua_getfield(L, table, name);
    const double value = topNumber(L, def);
    lua_pop(L, 1);
    return value;
}

float floatField(lua_State* L, int table, const char* name, double def = 0.0)
{
    return toFloat(numberField(L, table, name, def));
}

int intField(lua_State* L, int table, const char* name, double def = 0.0)
{
    return toInt32(numberField(L, table, name, def));
}

bool fieldPresent(lua_State* L, int table, const char* name)
{
    lua_getfield(L, table, name);
    const bool present = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return present;
}

// A string or a number as text, without turning a number on the stack into a
// string (which would change what later reads of that slot see).
bool textAt(lua_State* L, int lo, std::string* out)
{
    const int type = lua_type(L, lo);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        return false;
    }
    lua_pushvalue(L, lo);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    out->assign(text, length);
    lua_pop(L, 1);
    return true;
}

// The field's text; empty when missing or of another kind.
std::string textField(lua_State* L, int table, const char* name)
{
    std::string text;
    lua_getfield(L, table, name);
    textAt(L, -1, &text);
    lua_pop(L, 1);
    return text;
}

void setNumber(lua_State* L, const char* key, double value)
{
    lua_pushstring(L, key);
    lua_pushnumber(L, value);
    lua_rawset(L, -3);
}

void setBoolean(lua_State* L, const char* key, bool value)
{
    lua_pushstring(L, key);
    lua_pushboolean(L, value);
    lua_rawset(L, -3);
}

void setString(lua_State* L, const char* key, const std::string& value)
{
    lua_pushstring(L, key);
    lua_pushlstring(L, value.data(), value.size());
    lua_rawset(L, -3);
}

// t[key] = the table the pusher leaves on top.
template <class Pusher>
void setTable(lua_State* L, const char* key, Pusher&& push)
{
    lua_pushstring(L, key);
    push();
    lua_rawset(L, -3);
}

// One numeric member of a record and the table field it travels in. def is
// what a missing field reads as.
template <class T, class M>
struct Member {
    const char* name;
    M T::*member;
    double def = 0.0;
};

template <class M>
M fromNumber(double value);
template <>
float fromNumber<float>(double value)
{
    return toFloat(value);
}
template <>
uint8_t fromNumber<uint8_t>(double value)
{
    return toByte(value);
}
template <>
uint32_t fromNumber<uint32_t>(double value)
{
    return saturate<uint32_t>(value);
}

// Reads the members in list order, each stored as soon as it is read, so a
// Lua error raised by a later field keeps the ones before it.
template <class T, class M, size_t N>
bool readRecord(lua_State* L, int lo, T* out, const Member<T, M> (&members)[N])
{
    if (!L || !out || !isTableAt(L, lo)) {
        return false;
    }
    lo = absoluteIndex(L, lo);
    for (const auto& m : members) {
        out->*m.member = fromNumber<M>(numberField(L, lo, m.name, m.def));
    }
    return true;
}

template <class T, class M, size_t N>
void pushRecord(lua_State* L, const T& value, const Member<T, M> (&members)[N])
{
    if (!L) {
        return;
    }
    lua_createtable(L, 0, static_cast<int>(N));
    for (const auto& m : members) {
        setNumber(L, m.name, value.*m.member);
    }
}

using fw::AffineTransform;
using fw::BlendFunc;
using fw::Color3B;
using fw::Color4B;
using fw::Color4F;
using fw::PhysicsMaterial;
using fw::Quaternion;
using fw::Size;
using fw::Vec2;
using fw::Vec3;
using fw::Vec4;
using TexParams = fw::Texture2D::TexParams;

const Member<Vec2, float> kVec2[] = {{"x", &Vec2::x}, {"y", &Vec2::y}};
const Member<Vec3, float> kVec3[] = {{"x", &Vec3::x}, {"y", &Vec3::y}, {"z", &Vec3::z}};
const Member<Vec4, float> kVec4[] = {{"x", &Vec4::x}, {"y", &Vec4::y}, {"z", &Vec4::z}, {"w", &Vec4::w}};
const Member<Quaternion, float> kQuaternion[] = {
    {"x", &Quaternion::x}, {"y", &Quaternion::y}, {"z", &Quaternion::z}, {"w", &Quaternion::w}};
const Member<Size, float> kSize[] = {{"width", &Size::width}, {"height", &Size::height}};
const Member<Color3B, uint8_t> kColor3B[] = {{"r", &Color3B::r}, {"g", &Color3B::g}, {"b", &Color3B::b}};
const Member<Color4B, uint8_t> kColor4B[] = {
    {"r", &Color4B::r}, {"g", &Color4B::g}, {"b", &Color4B::b}, {"a", &Color4B::a, 255.0}};
const Member<Color4F, float> kColor4F[] = {
    {"r", &Color4F::r}, {"g", &Color4F::g}, {"b", &Color4F::b}, {"a", &Color4F::a}};
const Member<BlendFunc, uint32_t> kBlendFunc[] = {{"src", &BlendFunc::src}, {"dst", &BlendFunc::dst}};
const Member<TexParams, uint32_t> kTexParams[] = {{"minFilter", &TexParams::minFilter},
                                                  {"magFilter", &TexParams::magFilter},
                                                  {"wrapS", &TexParams::wrapS},
                                                  {"wrapT", &TexParams::wrapT}};
const Member<PhysicsMaterial, float> kPhysicsMaterial[] = {{"density", &PhysicsMaterial::density},
                                                           {"restitution", &PhysicsMaterial::restitution},
                                                           {"friction", &PhysicsMaterial::friction}};
const Member<AffineTransform, float> kAffineTransform[] = {
    {"a", &AffineTransform::a}, {"b", &AffineTransform::b},   {"c", &AffineTransform::c},
    {"d", &AffineTransform::d}, {"tx", &AffineTransform::tx}, {"ty", &AffineTransform::ty}};

// Leading optional sign and decimal digits, saturated to int; 0 when none.
int leadingInt(const std::string& text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value <= static_cast<long long>(INT_MAX) + 1) {
            value = value * 10 + (text[i] - '0');
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// Reads Lua values into the engine's Value tree. Tables on the path being read
// are remembered so a table that contains itself ends the walk instead of
// recursing without end.
class ValueReader {
public:
    explicit ValueReader(lua_State* L) : _L(L) {}

    // The element at the absolute index; false when its kind is skipped.
    bool element(int index, fw::Value* out)
    {
        switch (lua_type(_L, index)) {
        case LUA_TTABLE: {
            if (!enter(index)) {
                return false;
            }
            lua_pushinteger(_L, 1);
            lua_gettable(_L, index);
            const bool isVector = !lua_isnil(_L, -1);
            lua_pop(_L, 1);
            if (isVector) {
                fw::ValueVector vector;
                vectorOf(index, &vector);
                *out = fw::Value(std::move(vector));
            } else {
                fw::ValueMap map;
                mapOf(index, &map);
                *out = fw::Value(std::move(map));
            }
            leave();
            return true;
        }
        case LUA_TSTRING: {
            size_t length = 0;
            const char* text = lua_tolstring(_L, index, &length);
            *out = fw::Value(std::string(text, length));
            return true;
        }
        case LUA_TBOOLEAN:
            *out = fw::Value(lua_toboolean(_L, index) != 0);
            return true;
        case LUA_TNUMBER:
            *out = fw::Value(static_cast<double>(lua_tonumber(_L, index)));
            return true;
        default:
            return false;
        }
    }

    void vectorOf(int table, fw::ValueVector* out)
    {
        const size_t length = lua_objlen(_L, table);
        for (size_t i = 1; i <= length; ++i) {
            lua_pushnumber(_L, static_cast<lua_Number>(i));
            lua_gettable(_L, table);
            fw::Value value;
            if (element(lua_gettop(_L), &value)) {
                out->push_back(std::move(value));
            }
            lua_pop(_L, 1);
        }
    }

    // Calls visit(key text, value index) for every pair with a string or
    // number key.
    template <class Visit>
    void eachTextKey(int table, Visit&& visit)
    {
        std::string key;
        lua_pushnil(_L);
        while (lua_next(_L, table) != 0) {
            if (textAt(_L, -2, &key)) {
                visit(key, lua_gettop(_L));
            }
            lua_pop(_L, 1);
        }
    }

    void mapOf(int table, fw::ValueMap* out)
    {
        eachTextKey(table, [this, out](const std::string& key, int valueIndex) {
            fw::Value value;
            if (element(valueIndex, &value)) {
                (*out)[key] = std::move(value);
            }
        });
    }

    void intKeyMapOf(int table, fw::ValueMapIntKey* out)
    {
        eachTextKey(table, [this, out](const std::string& key, int valueIndex) {
            fw::Value value;
            if (element(valueIndex, &value)) {
                (*out)[leadingInt(key)] = std::move(value);
            }
        });
    }

    // The outermost table being read.
    bool enter(int index)
    {
        const void* table = lua_topointer(_L, index);
        for (const void* open : _path) {
            if (open == table) {
                return false;
            }
        }
        if (_path.size() >= static_cast<size_t>(kMaxNesting) || !lua_checkstack(_L, 8)) {
            return false;
        }
        _path.push_back(table);
        return true;
    }

    void leave() { _path.pop_back(); }

private:
    lua_State* _L;
    std::vector<const void*> _path;
};

} // namespace

// ---- Scalars ---------------------------------------------------------------

bool luaval_to_int32(lua_State* L, int lo, int* outValue, const char*)
{
    if (!L || !outValue || !isNumberAt(L, lo)) {
        return false;
    }
    *outValue = toInt32(lua_tonumber(L, lo));
    return true;
}

bool luaval_to_uint32(lua_State* L, int lo, unsigned int* outValue, const char*)
{
    if (!L || !outValue || !isNumberAt(L, lo)) {
        return false;
    }
    *outValue = saturate<unsigned int>(lua_tonumber(L, lo));
    return true;
}

bool luaval_to_uint16(lua_State* L, int lo, uint16_t* outValue, const char*)
{
    if (!L || !outValue || !isNumberAt(L, lo)) {
        return false;
    }
    *outValue = static_cast<uint16_t>(static_cast<uint32_t>(toInt32(lua_tonumber(L, lo))) & 0xffffu);
    return true;
}

bool luaval_to_ushort(lua_State* L, int lo, unsigned short* outValue, const char* funcName)
{
    uint16_t value = 0;
    if (!outValue || !luaval_to_uint16(L, lo, &value, funcName)) {
        return false;
    }
    *outValue = value;
    return true;
}

bool luaval_to_long(lua_State* L, int lo, long* outValue, const char*)
{
    if (!L || !outValue || !isNumberAt(L, lo)) {
        return false;
    }
    *outValue = saturate<long>(lua_tonumber(L, lo));
    return true;
}

bool luaval_to_ssize(lua_State* L, int lo, ssize_t* outValue, const char*)
{
    if (!L || !outValue || !isNumberAt(L, lo)) {
        return false;
    }
    *outValue = saturate<ssize_t>(lua_tonumber(L, lo));
    return true;
}

bool luaval_to_ulong(lua_State* L, int lo, unsigned long* outValue, const char*)
{
    if (!L || !outValue || !isNumberAt(L, lo)) {
        return false;
    }
    *outValue = saturate<unsigned long>(lua_tonumber(L, lo));
    return true;
}

bool luaval_to_number(lua_State* L, int lo, double* outValue, const char*)
{
    if (!L || !outValue || !isNumberAt(L, lo)) {
        return false;
    }
    *outValue = lua_tonumber(L, lo);
    return true;
}

bool luaval_to_boolean(lua_State* L, int lo, bool* outValue, const char*)
{
    if (!L || !outValue) {
        return false;
    }
    const int type = typeAt(L, lo);
    if (type != LUA_TBOOLEAN && type != LUA_TNIL) {
        return false;
    }
    *outValue = lua_toboolean(L, lo) != 0;
    return true;
}

bool luaval_to_std_string(lua_State* L, int lo, std::string* outValue, const char*)
{
    if (!L || !outValue) {
        return false;
    }
    const int type = typeAt(L, lo);
    if (type == LUA_TNIL) {
        outValue->clear();
        return true;
    }
    return type != LUA_TNONE && textAt(L, lo, outValue);
}

// ---- Records from tables ---------------------------------------------------

bool luaval_to_vec2(lua_State* L, int lo, fw::Vec2* outValue, const char*)
{
    return readRecord(L, lo, outValue, kVec2);
}

bool luaval_to_vec3(lua_State* L, int lo, fw::Vec3* outValue, const char*)
{
    return readRecord(L, lo, outValue, kVec3);
}

bool luaval_to_vec4(lua_State* L, int lo, fw::Vec4* outValue, const char*)
{
    return readRecord(L, lo, outValue, kVec4);
}

bool luaval_to_quaternion(lua_State* L, int lo, fw::Quaternion* outValue, const char*)
{
    return readRecord(L, lo, outValue, kQuaternion);
}

bool luaval_to_size(lua_State* L, int lo, fw::Size* outValue, const char*)
{
    return readRecord(L, lo, outValue, kSize);
}

bool luaval_to_rect(lua_State* L, int lo, fw::Rect* outValue, const char*)
{
    if (!L || !outValue || !isTableAt(L, lo)) {
        return false;
    }
    lo = absoluteIndex(L, lo);
    outValue->origin.x = floatField(L, lo, "x");
    outValue->origin.y = floatField(L, lo, "y");
    outValue->size.width = floatField(L, lo, "width");
    outValue->size.height = floatField(L, lo, "height");
    return true;
}

bool luaval_to_color3b(lua_State* L, int lo, fw::Color3B* outValue, const char*)
{
    return readRecord(L, lo, outValue, kColor3B);
}

bool luaval_to_color4b(lua_State* L, int lo, fw::Color4B* outValue, const char*)
{
    return readRecord(L, lo, outValue, kColor4B);
}

bool luaval_to_color4f(lua_State* L, int lo, fw::Color4F* outValue, const char*)
{
    return readRecord(L, lo, outValue, kColor4F);
}

bool luaval_to_blendfunc(lua_State* L, int lo, fw::BlendFunc* outValue, const char*)
{
    return readRecord(L, lo, outValue, kBlendFunc);
}

bool luaval_to_texparams(lua_State* L, int lo, fw::Texture2D::TexParams* outValue, const char*)
{
    return readRecord(L, lo, outValue, kTexParams);
}

bool luaval_to_physics_material(lua_State* L, int lo, fw::PhysicsMaterial* outValue, const char*)
{
    return readRecord(L, lo, outValue, kPhysicsMaterial);
}

bool luaval_to_affinetransform(lua_State* L, int lo, fw::AffineTransform* outValue, const char*)
{
    if (!L || !outValue || !isTableAt(L, lo)) {
        return false;
    }
    lo = absoluteIndex(L, lo);
    // Unlike the other records, every field is required.
    for (const auto& field : kAffineTransform) {
        lua_getfield(L, lo, field.name);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            return false;
        }
        outValue->*field.member = toFloat(topNumber(L, 0.0));
        lua_pop(L, 1);
    }
    return true;
}

bool luaval_to_mat4(lua_State* L, int lo, fw::Mat4* outValue, const char*)
{
    if (!L || !outValue || !isTableAt(L, lo)) {
        return false;
    }
    lo = absoluteIndex(L, lo);
    if (lua_objlen(L, lo) != 16) {
        return false;
    }
    for (int i = 0; i < 16; ++i) {
        lua_pushinteger(L, i + 1);
        lua_gettable(L, lo);
        outValue->m[i] = lua_isnumber(L, -1) ? toFloat(lua_tonumber(L, -1)) : 0.0f;
        lua_pop(L, 1);
    }
    return true;
}

bool luaval_to_animationInfo(lua_State* L, int lo, atelier::timeline::AnimationInfo* outValue, const char*)
{
    if (!L || !outValue || !isTableAt(L, lo)) {
        return false;
    }
    lo = absoluteIndex(L, lo);
    outValue->name = textField(L, lo, "name");
    outValue->startIndex = intField(L, lo, "startIndex");
    outValue->endIndex = intField(L, lo, "endIndex");
    return true;
}

bool luaval_to_ttfconfig(lua_State* L, int lo, fw::TTFConfig* outValue, const char*)
{
    if (!L || !outValue || !isTableAt(L, lo)) {
        return false;
    }
    lo = absoluteIndex(L, lo);
    outValue->fontFilePath = textField(L, lo, "fontFilePath");
    outValue->fontSize = static_cast<float>(intField(L, lo, "fontSize"));
    outValue->glyphs = static_cast<fw::GlyphSet>(intField(L, lo, "glyphs", 1.0));
    // Copied: the script's string may be collected while the config lives on.
    outValue->customGlyphs = textField(L, lo, "customGlyphs");
    lua_getfield(L, lo, "distanceFieldEnabled");
    outValue->distanceFieldEnabled = lua_isboolean(L, -1) && lua_toboolean(L, -1);
    lua_pop(L, 1);
    outValue->outlineSize = intField(L, lo, "outlineSize");
    return true;
}

bool luaval_to_navmeshagentparam(lua_State* L, int lo, fw::NavMeshAgentParameters* outValue, const char*)
{
    if (!L || !outValue || !isTableAt(L, lo)) {
        return false;
    }
    lo = absoluteIndex(L, lo);
    const double radius = numberField(L, lo, "radius", 0.6);
    outValue->radius = toFloat(radius);
    outValue->height = floatField(L, lo, "height", 2.0);
    outValue->maxAcceleration = floatField(L, lo, "maxAcceleration", 8.0);
    outValue->maxSpeed = floatField(L, lo, "maxSpeed", 3.5);
    outValue->collisionQueryRange = floatField(L, lo, "collisionQueryRange", radius * 12.0);
    outValue->pathOptimizationRange = floatField(L, lo, "pathOptimizationRange", radius * 30.0);
    outValue->separationWeight = floatField(L, lo, "separationWeight", 2.0);
    outValue->updateFlags = toByte(numberField(L, lo, "updateFlags", 27.0));
    outValue->obstacleAvoidanceType = toByte(numberField(L, lo, "obstacleAvoidanceType", 3.0));
    outValue->queryFilterType = toByte(numberField(L, lo, "queryFilterType", 0.0));
    return true;
}

bool luaval_to_fontdefinition(lua_State* L, int lo, fw::FontDefinition* outValue, const char*)
{
    if (!L || !outValue) {
        return false;
    }
    // No table test: reading the fields of a value that cannot be indexed
    // raises Lua's own error, which names the problem for the script.
    lo = absoluteIndex(L, lo);
    fw::FontDefinition& def = *outValue;
    def._shadow._shadowEnabled = false;
    def._stroke._strokeEnabled = false;
    def._fontFillColor = fw::Color3B(255, 255, 255);

    def._fontName = textField(L, lo, "fontName");
    def._fontSize = intField(L, lo, "fontSize", 32.0);
    def._alignment = static_cast<fw::TextHAlignment>(intField(L, lo, "fontAlignmentH"));
    def._vertAlignment = static_cast<fw::TextVAlignment>(intField(L, lo, "fontAlignmentV"));

    lua_getfield(L, lo, "fontFillColor");
    if (!lua_isnil(L, -1)) {
        luaval_to_color3b(L, lua_gettop(L), &def._fontFillColor);
    }
    lua_pop(L, 1);
    lua_getfield(L, lo, "fontDimensions");
    if (!lua_isnil(L, -1)) {
        luaval_to_size(L, lua_gettop(L), &def._dimensions);
    }
    lua_pop(L, 1);

    lua_getfield(L, lo, "shadowEnabled");
    if (!lua_isnil(L, -1)) {
        luaval_to_boolean(L, lua_gettop(L), &def._shadow._shadowEnabled);
        if (def._shadow._shadowEnabled) {
            def._shadow._shadowOffset = fw::Size(5.0f, 5.0f);
            def._shadow._shadowBlur = 1.0f;
            def._shadow._shadowOpacity = 1.0f;
        }
        lua_getfield(L, lo, "shadowOffset");
        if (!lua_isnil(L, -1)) {
            luaval_to_size(L, lua_gettop(L), &def._shadow._shadowOffset);
        }
        lua_pop(L, 1);
        if (fieldPresent(L, lo, "shadowBlur")) {
            def._shadow._shadowBlur = floatField(L, lo, "shadowBlur");
        }
        if (fieldPresent(L, lo, "shadowOpacity")) {
            def._shadow._shadowOpacity = floatField(L, lo, "shadowOpacity");
        }
    }
    lua_pop(L, 1);

    lua_getfield(L, lo, "strokeEnabled");
    if (!lua_isnil(L, -1)) {
        luaval_to_boolean(L, lua_gettop(L), &def._stroke._strokeEnabled);
        if (def._stroke._strokeEnabled) {
            def._stroke._strokeSize = 1.0f;
            def._stroke._strokeColor = fw::Color3B(0, 0, 255);
            lua_getfield(L, lo, "strokeColor");
            if (!lua_isnil(L, -1)) {
                luaval_to_color3b(L, lua_gettop(L), &def._stroke._strokeColor);
            }
            lua_pop(L, 1);
            if (fieldPresent(L, lo, "strokeSize")) {
                def._stroke._strokeSize = floatField(L, lo, "strokeSize");
            }
        }
    }
    lua_pop(L, 1);
    return true;
}

// ---- Records to tables -----------------------------------------------------

void vec2_to_luaval(lua_State* L, const fw::Vec2& vec2)
{
    pushRecord(L, vec2, kVec2);
}

void vec3_to_luaval(lua_State* L, const fw::Vec3& vec3)
{
    pushRecord(L, vec3, kVec3);
}

void vec4_to_luaval(lua_State* L, const fw::Vec4& vec4)
{
    pushRecord(L, vec4, kVec4);
}

void quaternion_to_luaval(lua_State* L, const fw::Quaternion& inValue)
{
    pushRecord(L, inValue, kQuaternion);
}

void size_to_luaval(lua_State* L, const fw::Size& sz)
{
    pushRecord(L, sz, kSize);
}

void rect_to_luaval(lua_State* L, const fw::Rect& rt)
{
    if (!L) {
        return;
    }
    lua_createtable(L, 0, 4);
    setNumber(L, "x", rt.origin.x);
    setNumber(L, "y", rt.origin.y);
    setNumber(L, "width", rt.size.width);
    setNumber(L, "height", rt.size.height);
}

void color3b_to_luaval(lua_State* L, const fw::Color3B& cc)
{
    pushRecord(L, cc, kColor3B);
}

void color4b_to_luaval(lua_State* L, const fw::Color4B& cc)
{
    pushRecord(L, cc, kColor4B);
}

void color4f_to_luaval(lua_State* L, const fw::Color4F& cc)
{
    pushRecord(L, cc, kColor4F);
}

void blendfunc_to_luaval(lua_State* L, const fw::BlendFunc& func)
{
    pushRecord(L, func, kBlendFunc);
}

void affinetransform_to_luaval(lua_State* L, const fw::AffineTransform& inValue)
{
    pushRecord(L, inValue, kAffineTransform);
}

void mat4_to_luaval(lua_State* L, const fw::Mat4& mat)
{
    if (!L) {
        return;
    }
    lua_createtable(L, 16, 0);
    for (int i = 0; i < 16; ++i) {
        lua_pushnumber(L, mat.m[i]);
        lua_rawseti(L, -2, i + 1);
    }
}

void physics_material_to_luaval(lua_State* L, const fw::PhysicsMaterial& pm)
{
    pushRecord(L, pm, kPhysicsMaterial);
}

void physics_raycastinfo_to_luaval(lua_State* L, const fw::PhysicsRayCastInfo& info)
{
    if (!L) {
        return;
    }
    lua_createtable(L, 0, 6);
    setTable(L, "shape", [&] { object_to_luaval(L, "fw.PhysicsShape", info.shape); });
    setTable(L, "start", [&] { vec2_to_luaval(L, info.start); });
    setTable(L, "ended", [&] { vec2_to_luaval(L, info.end); });
    setTable(L, "contact", [&] { vec2_to_luaval(L, info.contact); });
    setTable(L, "normal", [&] { vec2_to_luaval(L, info.normal); });
    setNumber(L, "fraction", info.fraction);
}

void physics_contactdata_to_luaval(lua_State* L, const fw::PhysicsContactData* data)
{
    if (!L) {
        return;
    }
    if (!data) {
        lua_pushnil(L);
        return;
    }
    // The count is the collision library's and may exceed what the record holds.
    const int count = std::max(0, std::min(data->count, fw::PhysicsContactData::POINT_MAX));
    lua_createtable(L, 0, 3);
    setTable(L, "points", [&] { vec2_array_to_luaval(L, data->points, count); });
    setTable(L, "normal", [&] { vec2_to_luaval(L, data->normal); });
    setNumber(L, "POINT_MAX", fw::PhysicsContactData::POINT_MAX);
}

void vec2_array_to_luaval(lua_State* L, const fw::Vec2* points, int count)
{
    if (!L) {
        return;
    }
    if (!points || count <= 0) {
        lua_newtable(L);
        return;
    }
    lua_createtable(L, count, 0);
    for (int i = 0; i < count; ++i) {
        vec2_to_luaval(L, points[i]);
        lua_rawseti(L, -2, i + 1);
    }
}

void fontdefinition_to_luaval(lua_State* L, const fw::FontDefinition& inValue)
{
    if (!L) {
        return;
    }
    lua_createtable(L, 0, 13);
    setString(L, "fontName", inValue._fontName);
    setNumber(L, "fontSize", inValue._fontSize);
    setNumber(L, "fontAlignmentH", static_cast<int>(inValue._alignment));
    setNumber(L, "fontAlignmentV", static_cast<int>(inValue._vertAlignment));
    setTable(L, "fontFillColor", [&] { color3b_to_luaval(L, inValue._fontFillColor); });
    setTable(L, "fontDimensions", [&] { size_to_luaval(L, inValue._dimensions); });
    setBoolean(L, "shadowEnabled", inValue._shadow._shadowEnabled);
    setTable(L, "shadowOffset", [&] { size_to_luaval(L, inValue._shadow._shadowOffset); });
    setNumber(L, "shadowBlur", inValue._shadow._shadowBlur);
    setNumber(L, "shadowOpacity", inValue._shadow._shadowOpacity);
    setBoolean(L, "strokeEnabled", inValue._stroke._strokeEnabled);
    setTable(L, "strokeColor", [&] { color3b_to_luaval(L, inValue._stroke._strokeColor); });
    setNumber(L, "strokeSize", inValue._stroke._strokeSize);
}

void ttfconfig_to_luaval(lua_State* L, const fw::TTFConfig& config)
{
    if (!L) {
        return;
    }
    lua_createtable(L, 0, 6);
    setString(L, "fontFilePath", config.fontFilePath);
    setNumber(L, "fontSize", config.fontSize);
    setNumber(L, "glyphs", static_cast<int>(config.glyphs));
    setString(L, "customGlyphs", config.customGlyphs);
    setBoolean(L, "distanceFieldEnabled", config.distanceFieldEnabled);
    setNumber(L, "outlineSize", config.outlineSize);
}

void uniform_to_luaval(lua_State* L, const fw::Uniform& uniform)
{
    if (!L) {
        return;
    }
    lua_createtable(L, 0, 4);
    setNumber(L, "location", uniform.location);
    setNumber(L, "size", uniform.size);
    setNumber(L, "type", uniform.type);
    setString(L, "name", uniform.name);
}

void attribute_to_luaval(lua_State* L, const fw::VertexAttrib& attribute)
{
    if (!L) {
        return;
    }
    lua_createtable(L, 0, 4);
    setNumber(L, "index", attribute.index);
    setNumber(L, "size", attribute.size);
    setNumber(L, "type", attribute.type);
    setString(L, "name", attribute.name);
}

void vertexattrib_to_luaval(lua_State* L, const fw::MeshVertexAttrib& inValue)
{
    if (!L) {
        return;
    }
    lua_createtable(L, 0, 4);
    setNumber(L, "size", inValue.size);
    setNumber(L, "type", inValue.type);
    setNumber(L, "vertexAttrib", inValue.vertexAttrib);
    setNumber(L, "attribSizeBytes", inValue.attribSizeBytes);
}

void animationInfo_to_luaval(lua_State* L, const atelier::timeline::AnimationInfo& inValue)
{
    if (!L) {
        return;
    }
    lua_createtable(L, 0, 3);
    setString(L, "name", inValue.name);
    setNumber(L, "startIndex", inValue.startIndex);
    setNumber(L, "endIndex", inValue.endIndex);
}

void offmeshlinkdata_to_luaval(lua_State* L, const fw::OffMeshLinkData& inValue)
{
    if (!L) {
        return;
    }
    lua_createtable(L, 0, 2);
    setTable(L, "startPosition", [&] { vec3_to_luaval(L, inValue.startPosition); });
    setTable(L, "endPosition", [&] { vec3_to_luaval(L, inValue.endPosition); });
}

// ---- Engine objects --------------------------------------------------------

bool luaval_is_usertype(lua_State* L, int lo, const char* type, int def)
{
    if (!L || !type) {
        return false;
    }
    if (!indexInStack(L, lo)) {
        return def != 0 && lo > 0;
    }
    return lua_isnil(L, lo) || fw::luaconv::isUserType(L, lo, type);
}

// ---- Value containers ------------------------------------------------------

bool luaval_to_fwvalue(lua_State* L, int lo, fw::Value* ret, const char*)
{
    if (!L || !ret) {
        return false;
    }
    if (indexInStack(L, lo)) {
        fw::Value value;
        if (ValueReader(L).element(absoluteIndex(L, lo), &value)) {
            *ret = std::move(value);
        }
    }
    return true;
}

bool luaval_to_fwvaluevector(lua_State* L, int lo, fw::ValueVector* ret, const char*)
{
    if (!L || !ret || !isTableAt(L, lo)) {
        return false;
    }
    lo = absoluteIndex(L, lo);
    ValueReader reader(L);
    fw::ValueVector vector;
    if (reader.enter(lo)) {
        reader.vectorOf(lo, &vector);
        reader.leave();
    }
    *ret = std::move(vector);
    return true;
}

bool luaval_to_fwvaluemap(lua_State* L, int lo, fw::ValueMap* ret, const char*)
{
    if (!L || !ret || !isTableAt(L, lo)) {
        return false;
    }
    lo = absoluteIndex(L, lo);
    ValueReader reader(L);
    fw::ValueMap map;
    if (reader.enter(lo)) {
        reader.mapOf(lo, &map);
        reader.leave();
    }
    *ret = std::move(map);
    return true;
}

bool luaval_to_fwvaluemapintkey(lua_State* L, int lo, fw::ValueMapIntKey* ret, const char*)
{
    if (!L || !ret || !isTableAt(L, lo)) {
        return false;
    }
    lo = absoluteIndex(L, lo);
    ValueReader reader(L);
    fw::ValueMapIntKey map;
    if (reader.enter(lo)) {
        reader.intKeyMapOf(lo, &map);
        reader.leave();
    }
    *ret = std::move(map);
    return true;
}

bool luaval_to_fwvaluevector_args(lua_State* L, int argc, fw::ValueVector* ret, const char*)
{
    if (!L || !ret || argc <= 0) {
        return false;
    }
    const int top = lua_gettop(L);
    ValueReader reader(L);
    fw::ValueVector args;
    for (int i = 2; i <= argc + 1 && i <= top; ++i) {
        fw::Value value;
        if (reader.element(i, &value)) {
            args.push_back(std::move(value));
        }
    }
    *ret = std::move(args);
    return true;
}

namespace {

// Calls visit(entry index) for the entries 1..#t of the table at lo, each
// pushed on top while visited.
template <class Visit>
bool eachEntry(lua_State* L, int lo, Visit&& visit)
{
    if (!L || !isTableAt(L, lo)) {
        return false;
    }
    lo = absoluteIndex(L, lo);
    const size_t length = lua_objlen(L, lo);
    for (size_t i = 1; i <= length; ++i) {
        lua_pushnumber(L, static_cast<lua_Number>(i));
        lua_gettable(L, lo);
        visit(lua_gettop(L));
        lua_pop(L, 1);
    }
    return true;
}

} // namespace

bool luaval_to_std_vector_string(lua_State* L, int lo, std::vector<std::string>* ret, const char*)
{
    if (!ret) {
        return false;
    }
    std::vector<std::string> result;
    std::string text;
    if (!eachEntry(L, lo, [&](int entry) {
            if (textAt(L, entry, &text)) {
                result.push_back(text);
            }
        })) {
        return false;
    }
    *ret = std::move(result);
    return true;
}

bool luaval_to_std_vector_int(lua_State* L, int lo, std::vector<int>* ret, const char*)
{
    if (!ret) {
        return false;
    }
    std::vector<int> result;
    if (!eachEntry(L, lo, [&](int entry) {
            if (lua_isnumber(L, entry)) {
                result.push_back(saturate<int>(lua_tonumber(L, entry)));
            }
        })) {
        return false;
    }
    *ret = std::move(result);
    return true;
}

bool luaval_to_std_vector_float(lua_State* L, int lo, std::vector<float>* ret, const char*)
{
    if (!ret) {
        return false;
    }
    std::vector<float> result;
    if (!eachEntry(L, lo, [&](int entry) {
            if (lua_isnumber(L, entry)) {
                result.push_back(toFloat(lua_tonumber(L, entry)));
            }
        })) {
        return false;
    }
    *ret = std::move(result);
    return true;
}

bool luaval_to_std_vector_vec3(lua_State* L, int lo, std::vector<fw::Vec3>* ret, const char*)
{
    if (!ret) {
        return false;
    }
    std::vector<fw::Vec3> result;
    if (!eachEntry(L, lo, [&](int entry) {
            fw::Vec3 point;
            if (luaval_to_vec3(L, entry, &point)) {
                result.push_back(point);
            }
        })) {
        return false;
    }
    *ret = std::move(result);
    return true;
}

bool luaval_to_std_map_string_string(lua_State* L, int lo, std::unordered_map<std::string, std::string>* ret,
                                     const char*)
{
    if (!L || !ret || !isTableAt(L, lo)) {
        return false;
    }
    lo = absoluteIndex(L, lo);
    std::unordered_map<std::string, std::string> result;
    std::string key;
    std::string value;
    lua_pushnil(L);
    while (lua_next(L, lo) != 0) {
        if (textAt(L, -2, &key) && textAt(L, -1, &value)) {
            result[key] = value;
        }
        lua_pop(L, 1);
    }
    *ret = std::move(result);
    return true;
}

bool luaval_to_array_of_vec2(lua_State* L, int lo, fw::Vec2** points, int* numPoints, const char*)
{
    if (!L || !points || !numPoints || !isTableAt(L, lo)) {
        return false;
    }
    lo = absoluteIndex(L, lo);
    const size_t length = lua_objlen(L, lo);
    if (length == 0) {
        return true;
    }
    if (length > static_cast<size_t>(INT_MAX)) {
        return false;
    }
    // Held by a unique_ptr: a field read may raise a Lua error, which unwinds
    // through here.
    std::unique_ptr<fw::Vec2[]> array(new (std::nothrow) fw::Vec2[length]);
    if (!array) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        lua_pushnumber(L, static_cast<lua_Number>(i + 1));
        lua_gettable(L, lo);
        const bool read = luaval_to_vec2(L, lua_gettop(L), &array[i]);
        lua_pop(L, 1);
        if (!read) {
            return false;
        }
    }
    *points = array.release();
    *numPoints = static_cast<int>(length);
    return true;
}

namespace {

// Pushes one value; false (nothing pushed) for an empty value inside a
// container, where it is left out.
bool pushValue(lua_State* L, const fw::Value& value);

void pushValueVector(lua_State* L, const fw::ValueVector& vector)
{
    lua_createtable(L, static_cast<int>(std::min<size_t>(vector.size(), INT_MAX)), 0);
    int index = 1;
    for (const fw::Value& element : vector) {
        if (pushValue(L, element)) {
            lua_rawseti(L, -2, index++);
        }
    }
}

void pushValueMap(lua_State* L, const fw::ValueMap& map)
{
    lua_newtable(L);
    for (const auto& entry : map) {
        lua_pushlstring(L, entry.first.data(), entry.first.size());
        if (pushValue(L, entry.second)) {
            lua_rawset(L, -3);
        } else {
            lua_pop(L, 1);
        }
    }
}

void pushValueMapIntKey(lua_State* L, const fw::ValueMapIntKey& map)
{
    lua_newtable(L);
    for (const auto& entry : map) {
        const std::string key = std::to_string(entry.first);
        lua_pushlstring(L, key.data(), key.size());
        if (pushValue(L, entry.second)) {
            lua_rawset(L, -3);
        } else {
            lua_pop(L, 1);
        }
    }
}

bool pushValue(lua_State* L, const fw::Value& value)
{
    // A deep native tree must not run the Lua stack out of slots.
    if (!lua_checkstack(L, 4)) {
        return false;
    }
    switch (value.getType()) {
    case fw::Value::Type::NONE:
        return false;
    case fw::Value::Type::BYTE:
    case fw::Value::Type::UNSIGNED:
    case fw::Value::Type::FLOAT:
    case fw::Value::Type::DOUBLE:
        lua_pushnumber(L, value.asDouble());
        return true;
    case fw::Value::Type::INTEGER:
        lua_pushinteger(L, value.asInt());
        return true;
    case fw::Value::Type::BOOLEAN:
        lua_pushboolean(L, value.asBool());
        return true;
    case fw::Value::Type::STRING: {
        const std::string text = value.asString();
        lua_pushlstring(L, text.data(), text.size());
        return true;
    }
    case fw::Value::Type::VECTOR:
        pushValueVector(L, value.asValueVector());
        return true;
    case fw::Value::Type::MAP:
        pushValueMap(L, value.asValueMap());
        return true;
    case fw::Value::Type::INT_KEY_MAP:
        pushValueMapIntKey(L, value.asIntKeyMap());
        return true;
    }
    return false;
}

} // namespace

void fwvalue_to_luaval(lua_State* L, const fw::Value& inValue)
{
    if (!L) {
        return;
    }
    // Callers return one result whatever the value holds.
    if (!pushValue(L, inValue)) {
        lua_pushnil(L);
    }
}

void fwvaluevector_to_luaval(lua_State* L, const fw::ValueVector& inValue)
{
    if (L) {
        pushValueVector(L, inValue);
    }
}

void fwvaluemap_to_luaval(lua_State* L, const fw::ValueMap& inValue)
{
    if (L) {
        pushValueMap(L, inValue);
    }
}

void fwvaluemapintkey_to_luaval(lua_State* L, const fw::ValueMapIntKey& inValue)
{
    if (L) {
        pushValueMapIntKey(L, inValue);
    }
}

void std_vector_string_to_luaval(lua_State* L, const std::vector<std::string>& inValue)
{
    if (!L) {
        return;
    }
    lua_createtable(L, static_cast<int>(std::min<size_t>(inValue.size(), INT_MAX)), 0);
    int index = 1;
    for (const std::string& text : inValue) {
        lua_pushlstring(L, text.data(), text.size());
        lua_rawseti(L, -2, index++);
    }
}

void std_vector_float_to_luaval(lua_State* L, const std::vector<float>& inValue)
{
    if (!L) {
        return;
    }
    lua_createtable(L, static_cast<int>(std::min<size_t>(inValue.size(), INT_MAX)), 0);
    int index = 1;
    for (float number : inValue) {
        lua_pushnumber(L, number);
        lua_rawseti(L, -2, index++);
    }
}

void std_vector_vec3_to_luaval(lua_State* L, const std::vector<fw::Vec3>& inValue)
{
    if (!L) {
        return;
    }
    lua_createtable(L, static_cast<int>(std::min<size_t>(inValue.size(), INT_MAX)), 0);
    int index = 1;
    for (const fw::Vec3& point : inValue) {
        vec3_to_luaval(L, point);
        lua_rawseti(L, -2, index++);
    }
}
