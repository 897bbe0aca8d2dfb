// Engine records (vectors, sizes, colours, matrices, physics and font
// descriptions...) to and from Lua tables.
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"

#include "2d/text/TTFConfig.h"
#include "editor-support/atelier/ActionTimeline/AnimationInfo.h"
#include "navmesh/NavMeshAgentParameters.h"
#include "navmesh/OffMeshLinkData.h"
#include "physics/PhysicsContactData.h"
#include "physics/PhysicsMaterial.h"
#include "physics/PhysicsRayCastInfo.h"
#include "physics/PhysicsShape.h"
#include "platform/FontDefinition.h"
#include "renderer/GLProgram.h"
#include "renderer/MeshVertexAttrib.h"
#include "scripting/lua-bindings/manual/LuaConversionSupport.h"

using namespace fw::luaconv;

namespace {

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

// These tables pair the field name a script sees with the engine member behind it. Where a record
// goes both ways, the same table serves readRecord and pushRecord, so renaming an entry changes
// what scripts must write as well as what they get back.
const Member<Vec2, float> kVec2[] = {{"x", &Vec2::x}, {"y", &Vec2::y}};
const Member<Vec3, float> kVec3[] = {{"x", &Vec3::x}, {"y", &Vec3::y}, {"z", &Vec3::z}};
const Member<Vec4, float> kVec4[] = {{"x", &Vec4::x}, {"y", &Vec4::y}, {"z", &Vec4::z}, {"w", &Vec4::w}};
const Member<Quaternion, float> kQuaternion[] = {
    {"x", &Quaternion::x}, {"y", &Quaternion::y}, {"z", &Quaternion::z}, {"w", &Quaternion::w}};
const Member<Size, float> kSize[] = {{"width", &Size::width}, {"height", &Size::height}};
const Member<Color3B, uint8_t> kColor3B[] = {{"r", &Color3B::r}, {"g", &Color3B::g}, {"b", &Color3B::b}};
// Alpha is the one entry given a third value, 255.0. kColor4F gives none for its alpha, so the
// byte and float colours need not treat a missing alpha alike.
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
// The order matters to luaval_to_affinetransform, which reads the fields in this sequence and
// stops at the first one missing.
const Member<AffineTransform, float> kAffineTransform[] = {{"a", &AffineTransform::a},   {"b", &AffineTransform::b},
                                                           {"c", &AffineTransform::c},   {"d", &AffineTransform::d},
                                                           {"tx", &AffineTransform::tx}, {"ty", &AffineTransform::ty}};

} // namespace

// ---- Records from tables ---------------------------------------------------

bool luaval_to_vec2(lua_State* L, int lo, fw::Vec2* outValue, const char*)
{
    // The last parameter is unnamed in all the readers here, so nothing passed there can influence
    // the result.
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

// The table is flat: origin and size are read from the same level rather than from nested tables.
// {x = 1, y = 2, width = 30, height = 40} gives the origin (1, 2) and the size (30, 40).
bool luaval_to_rect(lua_State* L, int lo, fw::Rect* outValue, const char*)
{
    if (!L || !outValue || !isTableAt(L, lo)) {
        return false;
    }
    // Reading a field pushes it on the stack, and a negative index would then point at something
    // else. The other readers that walk a table themselves fix the index for the same reason.
    lo = absoluteIndex(L, lo);
    readMembers(L, lo, &outValue->origin, kVec2);
    readMembers(L, lo, &outValue->size, kSize);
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
        // Only nil counts as missing. The fields before it have already been written: {a = 1, b =
        // 2} sets a and b, then fails at c. After false a caller must therefore treat the
        // transform as incomplete and not use it.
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
    // The length must be exactly 16, so a table of 15 or 17 elements is refused before the matrix
    // is touched.
    if (lua_objlen(L, lo) != 16) {
        return false;
    }
    for (int i = 0; i < 16; ++i) {
        lua_pushinteger(L, i + 1);
        // Lua counts from 1 and the matrix from 0: element 1 goes to m[0] and element 16 to m[15].
        // Unlike a raw read, lua_gettable also honours an __index metamethod.
        lua_gettable(L, lo);
        // An element that is not a number becomes 0 instead of failing the conversion.
        // lua_isnumber also accepts numeric strings, so "2.5" is read as 2.5.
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
    // Nothing here tests whether the fields exist, so a table without any of them still counts as
    // converted.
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
    // Without the field the fallback is 1, not 0. Scripts give the numeric value of the
    // enumerator, the same form in which ttfconfig_to_luaval writes it.
    outValue->glyphs = static_cast<fw::GlyphSet>(intField(L, lo, "glyphs", 1.0));
    // Copied: the script's string may be collected while the config lives on.
    outValue->customGlyphs = textField(L, lo, "customGlyphs");
    lua_getfield(L, lo, "distanceFieldEnabled");
    // Only a real boolean true switches this on. lua_toboolean alone would also take 0 or any
    // string as true, since Lua treats everything but nil and false that way.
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
    // Kept as a double because two later fallbacks are derived from it. With no radius given, 0.6
    // leads to a collision query range of 7.2 and a path optimization range of 18; a radius of 1
    // leads to 12 and 30. A range given in the table replaces the derived one.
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
    // The caller's record may hold earlier settings, so both switches and the fill colour are
    // reset first. The blocks below write them only when the table has the matching field. Other
    // members, such as the dimensions or the shadow's offset, keep what the caller had if nothing
    // sets them.
    def._shadow._shadowEnabled = false;
    def._stroke._strokeEnabled = false;
    def._fontFillColor = fw::Color3B(255, 255, 255);

    def._fontName = textField(L, lo, "fontName");
    // A missing size falls back to 32.
    def._fontSize = intField(L, lo, "fontSize", 32.0);
    def._alignment = static_cast<fw::TextHAlignment>(intField(L, lo, "fontAlignmentH"));
    def._vertAlignment = static_cast<fw::TextVAlignment>(intField(L, lo, "fontAlignmentV"));

    lua_getfield(L, lo, "fontFillColor");
    if (!lua_isnil(L, -1)) {
        // The pushed field is on top, so lua_gettop gives its absolute index. The result is not
        // looked at: a fill colour that cannot be converted does not fail the whole definition.
        // The dimensions are handled the same way.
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
        // The defaults are set before the individual fields are read, so that a field in the table
        // wins. {shadowEnabled = true, shadowBlur = 3} ends with the offset (5, 5), a blur of 3
        // and an opacity of 1.
        if (def._shadow._shadowEnabled) {
            def._shadow._shadowOffset = fw::Size(5.0f, 5.0f);
            def._shadow._shadowBlur = 1.0f;
            def._shadow._shadowOpacity = 1.0f;
        }
        // Read whenever shadowEnabled is present, even as false: {shadowEnabled = false,
        // shadowBlur = 3} still stores the blur, with the shadow off. If shadowEnabled is absent,
        // the offset, blur and opacity in the table are ignored.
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
        // Stricter than the shadow: the colour and size are read only when the stroke is on. It
        // then starts as blue with size 1, and strokeColor and strokeSize replace these where
        // given.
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
    // Balances the lua_getfield of strokeEnabled and must run whether or not the field was nil.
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
    // The sizes given to lua_createtable only reserve room. All four values go into one flat
    // table, the layout that luaval_to_rect reads, so a rectangle survives the trip to a script
    // and back.
    lua_createtable(L, 0, 4);
    setMembers(L, rt.origin, kVec2);
    setMembers(L, rt.size, kSize);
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
    // Filling elements 1 to 16 gives the table the length that luaval_to_mat4 insists on, so the
    // result can be passed back unchanged.
    lua_createtable(L, 16, 0);
    for (int i = 0; i < 16; ++i) {
        lua_pushnumber(L, mat.m[i]);
        // Pops the number just pushed, which brings the table back to the top for the next round.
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
    // The shape goes out as an engine object under its type name, whereas the points and the
    // normal become tables of their own.
    setTable(L, "shape", [&] { object_to_luaval(L, "fw.PhysicsShape", info.shape); });
    setTable(L, "start", [&] { vec2_to_luaval(L, info.start); });
    // The key differs from the member because end is a reserved word in Lua: a script could not
    // write info.end.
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
    // A missing record still yields one value, nil, so the caller's count of pushed values holds.
    // Only a null state pushes nothing.
    if (!data) {
        lua_pushnil(L);
        return;
    }
    // The count is the collision library's and may exceed what the record holds.
    const int count = std::max(0, std::min(data->count, fw::PhysicsContactData::POINT_MAX));
    lua_createtable(L, 0, 3);
    // The clamped count keeps the loop inside the array. A negative count has become 0 by now, for
    // which vec2_array_to_luaval gives an empty table.
    setTable(L, "points", [&] { vec2_array_to_luaval(L, data->points, count); });
    setTable(L, "normal", [&] { vec2_to_luaval(L, data->normal); });
    // This is the capacity of the record, not the number of contacts; scripts get the latter from
    // the length of points.
    setNumber(L, "POINT_MAX", fw::PhysicsContactData::POINT_MAX);
}

void vec2_array_to_luaval(lua_State* L, const fw::Vec2* points, int count)
{
    if (!L) {
        return;
    }
    // Null or empty input gives an empty table, not nil, so a script can loop over the result or
    // take its length without a test.
    if (!points || count <= 0) {
        lua_newtable(L);
        return;
    }
    lua_createtable(L, count, 0);
    for (int i = 0; i < count; ++i) {
        vec2_to_luaval(L, points[i]);
        // vec2_to_luaval has left its table on top, so the array is at -2. points[0] becomes
        // element 1.
        lua_rawseti(L, -2, i + 1);
    }
}

void fontdefinition_to_luaval(lua_State* L, const fw::FontDefinition& inValue)
{
    if (!L) {
        return;
    }
    // The thirteen keys are those luaval_to_fontdefinition reads, so a script can change one and
    // hand the table back. The shadow and stroke details are written even when their switches are
    // off, which lets a script see the values held.
    lua_createtable(L, 0, 13);
    setString(L, "fontName", inValue._fontName);
    setNumber(L, "fontSize", inValue._fontSize);
    // Both alignments go out as the integers that the reader casts back to the enumerations.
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
    // The same six keys that luaval_to_ttfconfig reads; a key changed on one side must be changed
    // on the other.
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
    // The table holds copies, so a script that edits it changes nothing in the shader program. The
    // same is true of the attribute records below.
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
    // The type and the attribute are passed as plain numbers, so scripts compare them with numeric
    // constants.
    setNumber(L, "type", inValue.type);
    setNumber(L, "vertexAttrib", inValue.vertexAttrib);
    setNumber(L, "attribSizeBytes", inValue.attribSizeBytes);
}

void animationInfo_to_luaval(lua_State* L, const atelier::timeline::AnimationInfo& inValue)
{
    if (!L) {
        return;
    }
    // The field names match those luaval_to_animationInfo reads, so an animation description can
    // go to a script and come back.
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
    // Each position is a nested table, reached in a script as data.startPosition.x. Both are built
    // anew on every call, so changing them does not move the link.
    setTable(L, "startPosition", [&] { vec3_to_luaval(L, inValue.startPosition); });
    setTable(L, "endPosition", [&] { vec3_to_luaval(L, inValue.endPosition); });
}
