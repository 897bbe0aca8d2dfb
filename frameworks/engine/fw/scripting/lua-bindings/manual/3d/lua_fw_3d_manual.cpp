/*
 * Hand-written Lua bindings for 3D classes. Some add or replace methods on Sprite3D, Terrain and
 * Bundle3D, while AABB, OBB and Ray are bound here in full as plain values. A binding finds self
 * or the class at stack index 1 and its arguments from index 2, converts them, calls the engine
 * and returns how many results it pushed. Values built by a constructor belong to Lua and are
 * deleted on collection, but the box from getAABB points into its sprite, so a guard retains that
 * sprite. Registration at the end lists the generated bindings first, then these.
 */
#include "scripting/lua-bindings/manual/3d/lua_fw_3d_manual.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "3d/Bundle3D.h"
#include "3d/Sprite3D.h"
#include "3d/Sprite3DCache.h"
#include "3d/Terrain.h"
#include "math/AABB.h"
#include "math/OBB.h"
#include "math/Ray.h"
#include "scripting/lua-bindings/auto/fw/3d/lua_fw_3d_auto.hpp"
#include "scripting/lua-bindings/auto/fw/3d/lua_fw_3d_sprite3d_auto.hpp"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaPlainClass.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/LuaTypeNames.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "tolua++.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

using fw::AABB;
using fw::Mat4;
using fw::OBB;
using fw::Ray;
using fw::Sprite3D;
using fw::Terrain;
using fw::Vec2;
using fw::Vec3;
using fw::luabind::kMemberEnd;
using fw::luabind::kStaticEnd;
using fw::luabind::kStaticOverloadEnd;
using fw::luabind::wrongCount;

namespace fw::luamanual {

namespace {

// The bundles that createScriptBundle handed out and nobody freed yet.
std::unordered_set<Bundle3D*>& scriptBundles()
{
    // Built on the first call and shared by createScriptBundle and destroyScriptBundle, so both
    // see the same set.
    static std::unordered_set<Bundle3D*> bundles;
    return bundles;
}

} // namespace

// The bundle is recorded before it is returned. It has to be released through destroyScriptBundle,
// because destroying it directly would leave its address in the set and a later call would free it
// again.
Bundle3D* createScriptBundle()
{
    Bundle3D* bundle = Bundle3D::createBundle();
    scriptBundles().insert(bundle);
    return bundle;
}

void destroyScriptBundle(Bundle3D* bundle)
{
    // erase returns 1 only while the pointer is still listed, so a second call with the same
    // bundle, or a call with one created elsewhere, does nothing. The pointer is looked up by
    // address and not read before that test.
    if (bundle && scriptBundles().erase(bundle) > 0) {
        Bundle3D::destroyBundle(bundle);
    }
}

// Tells whether a cache pointer held by a script may still be used: it is either the shared
// instance or a value that Lua owns. The pointer is only compared and used as a key, never
// dereferenced, so the question can be asked about a cache that is already gone.
bool isLiveScriptCache(lua_State* L, Sprite3DCache* cache)
{
    if (!cache) {
        return false;
    }
    if (cache == Sprite3DCache::peekInstance()) {
        return true;
    }
    // Values that Lua owns are listed for collection by their object.
    lua_pushstring(L, "tolua_gc");
    lua_rawget(L, LUA_REGISTRYINDEX);
    bool owned = false;
    // tolua keeps its table of owned objects in the registry, keyed by the C++ address as light
    // userdata. A non-nil entry means the collector still has that object to free.
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, cache);
        lua_rawget(L, -2);
        owned = !lua_isnil(L, -1);
        lua_pop(L, 1);
    }
    // Pops the registry value, table or not, so that the stack is left at the height the caller
    // had.
    lua_pop(L, 1);
    return owned;
}

bool initTerrainTextures(Terrain* terrain)
{
    terrain->initTextures();
    return true;
}

} // namespace fw::luamanual

namespace {

using fw::luabind::argumentCount;

// The value of a bounding-volume type at index 1; null when it is not one.
template <class T>
T* boxAt(lua_State* L, const char* luaType)
{
    // nil passes this type test, as does a user value whose object was released. Both then give a
    // null pointer from tolua_tousertype, so callers have to check the result even when the type
    // matched.
    if (!luaval_is_usertype(L, 1, luaType, 0)) {
        return nullptr;
    }
    return static_cast<T*>(tolua_tousertype(L, 1, nullptr));
}

// A "fw.Vec3" argument: no module registers that type, so only nil passes,
// as a null pointer the native operations would write or read through.
// Refused here, with the binding's error.
int refuseVec3Array(lua_State* L, const char* binding)
{
    return fw::luabind::invalidArguments(L, binding);
}

// ---- Terrain parameter table ------------------------------------------------

// The field key of the table at lo, pushed (nil when absent).
void pushField(lua_State* L, int lo, const char* key)
{
    // The key is pushed before the lookup, so lo has to be an absolute index: a negative one would
    // count from the key instead. lua_gettable honours __index, so a field may come from a
    // metatable. One value is left on the stack for the caller to pop.
    lua_pushstring(L, key);
    lua_gettable(L, lo);
}

// A path: a string or a number's text; anything else empty.
std::string pathAtTop(lua_State* L)
{
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
        size_t length = 0;
        // For a number, lua_tolstring converts the stack slot in place, which leaves the table's
        // own value alone. The text belongs to Lua and may vanish once popped, so it is copied
        // here, with its length so that embedded zero bytes survive.
        const char* text = lua_tolstring(L, -1, &length);
        return std::string(text, length);
    }
    return std::string();
}

// A number or a numeric string; 0 otherwise.
double numberAtTop(lua_State* L)
{
    return lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0.0;
}

} // namespace

// Fills outValue from the table at lo and returns false only for a null state or output. Fields of
// the wrong type are not reported: a path becomes empty and a number becomes 0. Each push is
// matched by a pop, so the stack ends as it began.
bool luaval_to_terraindata(lua_State* L, int lo, Terrain::TerrainData* outValue)
{
    if (!L || !outValue) {
        return false;
    }
    // Made absolute because the pushes below move the top: with three values on the stack, -1
    // becomes 3 and keeps naming the table.
    lo = lo < 0 ? lua_gettop(L) + lo + 1 : lo;
    if (!lua_istable(L, lo)) {
        // Nothing to read: the defaults stand.
        outValue->_chunkSize = fw::Size(32, 32);
        return true;
    }
    pushField(L, lo, "_chunkSize");
    if (lua_isnil(L, -1)) {
        outValue->_chunkSize = fw::Size(32, 32);
    } else if (lua_istable(L, -1)) {
        luaval_to_size(L, lua_gettop(L), &outValue->_chunkSize);
    }
    lua_pop(L, 1);

    pushField(L, lo, "_heightMapSrc");
    outValue->_heightMapSrc = pathAtTop(L);
    lua_pop(L, 1);
    pushField(L, lo, "_alphaMapSrc");
    outValue->_alphaMapSrc = pathAtTop(L);
    lua_pop(L, 1);

    pushField(L, lo, "_detailMaps");
    if (lua_istable(L, -1)) {
        const int maps = lua_gettop(L);
        // The record holds four; later entries are ignored.
        const int count = std::min(static_cast<int>(lua_objlen(L, maps)), 4);
        // Lua lists start at 1 and the record at 0, so entry i + 1 fills slot i. A list of six
        // gives a count of 4 and fills slots 0 to 3. An entry that is not a table is skipped, and
        // its slot keeps what it had.
        for (int i = 0; i < count; ++i) {
            lua_rawgeti(L, maps, i + 1);
            if (lua_istable(L, -1)) {
                const int entry = lua_gettop(L);
                pushField(L, entry, "_detailMapSrc");
                outValue->_detailMaps[i]._detailMapSrc = pathAtTop(L);
                lua_pop(L, 1);
                pushField(L, entry, "_detailMapSize");
                outValue->_detailMaps[i]._detailMapSize = static_cast<float>(numberAtTop(L));
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);

    struct NumberKey {
        const char* key;
        double fallback;
    };
    // The order matters: values[] is filled in this order and read back by position below, so a
    // new key has to be added in both places and the array size and loop bound raised.
    const NumberKey keys[] = {
        {"_mapHeight", 2.0}, {"_mapScale", 0.1}, {"_detailMapAmount", 0.0}, {"_skirtHeightRatio", 1.0}};
    double values[4];
    for (int i = 0; i < 4; ++i) {
        pushField(L, lo, keys[i].key);
        // The fallback stands in for a missing field only. With _mapHeight absent the result is
        // 2.0, with "3.5" it is 3.5, and with true it is 0.
        values[i] = lua_isnil(L, -1) ? keys[i].fallback : numberAtTop(L);
        lua_pop(L, 1);
    }
    outValue->_mapHeight = static_cast<float>(values[0]);
    outValue->_mapScale = static_cast<float>(values[1]);
    // Toward zero, within what an int holds (the terrain clamps it to 0..4).
    const double amount = std::trunc(values[2]);
    // Converting a double that an int cannot hold is undefined in C++, so NaN becomes 0 and the
    // rest is clamped first. For example 2.9 gives 2, -1.7 gives -1 and infinity gives 1000000000.
    outValue->_detailMapAmount = std::isnan(amount) ? 0 : static_cast<int>(std::clamp(amount, -1e9, 1e9));
    outValue->_skirtHeightRatio = static_cast<float>(values[3]);
    return true;
}

namespace {

// ---- fw.Sprite3D -------------------------------------------------------------

// Two numbers; anything else goes to the generated row, which takes a table.
int lua_fw_3d_Sprite3D_setBlendFunc_manual(lua_State* L)
{
    // A released sprite's user data holds null: the generated row raises
    // its invalid-self text for it.
    auto* sprite = lua_gettop(L) == 3 && luaval_is_usertype(L, 1, "fw.Sprite3D", 0)
                       ? static_cast<Sprite3D*>(tolua_tousertype(L, 1, nullptr))
                       : nullptr;
    if (sprite) {
        int src = 0;
        int dst = 0;
        // With self and two arguments the call is settled here: if either is not a number or a
        // numeric string, the blend function stays as it was and the script gets no result.
        if (!lua_isnumber(L, 2) || !lua_isnumber(L, 3) || !luaval_to_int32(L, 2, &src) ||
            !luaval_to_int32(L, 3, &dst)) {
            return 0;
        }
        sprite->setBlendFunc(fw::BlendFunc{static_cast<GLenum>(src), static_cast<GLenum>(dst)});
        // Only self is left on the stack, so the sprite is returned and calls can be chained.
        lua_settop(L, 1);
        return 1;
    }
    return lua_fw_3d_Sprite3D_setBlendFunc(L);
}

// Keeps a sprite alive for as long as a user value that points into it: the
// guard retains it and, when Lua collects the guard, hands the reference to
// the autorelease pool (no destructor runs inside the collector).
int releaseGuardedSprite(lua_State* L)
{
    auto** slot = static_cast<fw::Ref**>(lua_touserdata(L, 1));
    // The slot is cleared after the hand-over, so running the finalizer again would not release
    // the sprite twice.
    if (slot && *slot) {
        (*slot)->autorelease();
        *slot = nullptr;
    }
    return 0;
}

// Ties the sprite's lifetime to the user value at index. The slot is filled before the metatable
// with __gc is attached, so the finalizer cannot meet an unset pointer.
void guardSprite(lua_State* L, int index, Sprite3D* sprite)
{
    // A relative index would slip once the guard is pushed: the box at -1 would then be at -2.
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    auto** slot = static_cast<fw::Ref**>(lua_newuserdata(L, sizeof(fw::Ref*)));
    *slot = sprite;
    sprite->retain();
    // luaL_newmetatable returns 0 when the name is already registered but still pushes that
    // metatable, so __gc is set once and later guards share it.
    if (luaL_newmetatable(L, "fw.Sprite3D.aabbGuard")) {
        lua_pushcfunction(L, releaseGuardedSprite);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    // The box's peer table holds the guard.
    static const char key = 0;
    fw::luabind::keepAlive(L, index, -1, &key);
    lua_pop(L, 1);
}

int lua_fw_3d_Sprite3D_getAABB(lua_State* L)
{
    Sprite3D* sprite = fw::luabind::self<Sprite3D>(L, "fw.Sprite3D", "lua_fw_3d_Sprite3D_getAABB").get();
    fw::luabind::requireCount(L, "fw.Sprite3D:getAABB", 0, kMemberEnd);
    // The address is that of the sprite's own box, not a copy, so a script that calls set or
    // transform on the value changes that box.
    auto* box = const_cast<AABB*>(&sprite->getAABB());
    const std::string* type = fw::luaconv::registeredLuaType(typeid(AABB).name());
    // Pushed without tolua_register_gc, unlike pushOwned: the sprite owns this memory, and
    // collectValue must not delete it. The name registered for the C++ type is preferred, with
    // "fw.AABB" as the fallback.
    tolua_pushusertype(L, box, type ? type->c_str() : "fw.AABB");
    guardSprite(L, -1, sprite);
    return 1;
}

// Takes a model path, an optional texture path and a handler, and returns the class table at once.
// The sprite reaches the script later, through the handler.
int lua_fw_3d_Sprite3D_createAsync(lua_State* L)
{
    const int argc = argumentCount(L);
    std::string modelPath;
    std::string texturePath;
    int handlerIndex = 0;
    bool ok = false;
    // argc leaves out the class at index 1, so three arguments sit at 2, 3 and 4. With two, the
    // handler moves to 3 and the texture path stays empty.
    if (argc == 3) {
        ok = luaval_to_std_string(L, 2, &modelPath, "fw.Sprite3D:createAsync") &&
             luaval_to_std_string(L, 3, &texturePath, "fw.Sprite3D:createAsync");
        handlerIndex = 4;
    } else if (argc == 2) {
        ok = luaval_to_std_string(L, 2, &modelPath, "fw.Sprite3D:createAsync");
        handlerIndex = 3;
    }
    // A path that cannot be converted ends here too and is reported with the wrong-count error.
    if (!ok) {
        return wrongCount(L, "fw.Sprite3D:createAsync", argc, 3, kStaticOverloadEnd);
    }
    // Lua could collect the function before loading ends, so a reference is taken and only its
    // number is captured. It is taken after the arguments are checked, so a refused call leaves no
    // reference behind.
    const int handler = toluafix_ref_function(L, handlerIndex, 0);
    auto callback = [handler](Sprite3D* sprite, void*) {
        // The load can finish after the engine was torn down, so the engine and its stack are
        // looked up again. The state comes from that stack and not from L, which may belong to a
        // coroutine that has ended.
        fw::LuaEngine* engine = fw::LuaEngine::peekInstance();
        fw::LuaStack* stack = engine ? engine->getLuaStack() : nullptr;
        if (!stack) {
            return;
        }
        lua_State* S = stack->getLuaState();
        // One value is pushed in both cases, nil standing for a failed load, because the handler
        // is run below with an argument count of 1.
        if (sprite) {
            toluafix_pushusertype_fwobject(S, static_cast<int>(sprite->_ID), &sprite->_luaID, sprite, "fw.Sprite3D");
        } else {
            lua_pushnil(S);
        }
        stack->executeFunctionByHandler(handler, 1);
        // The handler is called once: its reference goes with it.
        if (handler != 0) {
            toluafix_remove_function_by_refid(S, handler);
        }
    };
    Sprite3D::createAsync(modelPath, texturePath, callback, nullptr);
    lua_settop(L, 1);
    return 1;
}

// ---- fw.Terrain --------------------------------------------------------------

int lua_fw_3d_Terrain_create(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc == 1 || argc == 2) {
        Terrain::TerrainData data;
        int mode = 1;
        bool ok = luaval_to_terraindata(L, 2, &data);
        ok = ok && (argc == 1 || luaval_to_int32(L, 3, &mode, "fw.Terrain:create"));
        if (!ok) {
            return fw::luabind::invalidArguments(L, "lua_fw_3d_Terrain_create");
        }
        // Only 0 selects SKIRT; any other number, and the default of 1 when the argument is left
        // out, selects STITCH_LOWER.
        const auto crackFix = mode == 0 ? Terrain::CrackFixMode::SKIRT : Terrain::CrackFixMode::STITCH_LOWER;
        object_to_luaval<Terrain>(L, "fw.Terrain", Terrain::create(data, crackFix));
        return 1;
    }
    return wrongCount(L, "fw.Terrain:create", argc, 1, kStaticEnd);
}

// Accepts a point, or x and z, or x and z with a normal. Arguments that fail to convert fall
// through to the wrong-count error at the end, even when their number is right.
int lua_fw_3d_Terrain_getHeight(lua_State* L)
{
    Terrain* terrain = fw::luabind::self<Terrain>(L, "fw.Terrain", "lua_fw_3d_Terrain_getHeight").get();
    const int argc = argumentCount(L);
    if (argc == 1) {
        Vec2 point;
        if (luaval_to_vec2(L, 2, &point)) {
            tolua_pushnumber(L, terrain->getHeight(point));
            return 1;
        }
    } else if (argc == 2) {
        // The (Vec2, "fw.Vec3") form can only be given nil for its normal,
        // which it would write through; it is not taken.
        double x = 0;
        double z = 0;
        if (luaval_to_number(L, 2, &x) && luaval_to_number(L, 3, &z)) {
            tolua_pushnumber(L, terrain->getHeight(static_cast<float>(x), static_cast<float>(z)));
            return 1;
        }
    } else if (argc == 3) {
        double x = 0;
        double z = 0;
        Vec3 normal;
        if (luaval_to_number(L, 2, &x) && luaval_to_number(L, 3, &z) && luaval_to_vec3(L, 4, &normal)) {
            // The normal goes through a local: the table the script passed in is not written to,
            // and the normal comes back as a second result after the height.
            tolua_pushnumber(L, terrain->getHeight(static_cast<float>(x), static_cast<float>(z), &normal));
            vec3_to_luaval(L, normal);
            return 2;
        }
    }
    return wrongCount(L, "fw.Terrain:getHeight", argc, 2, kMemberEnd);
}

// ---- fw.Bundle3D -------------------------------------------------------------

int lua_fw_3d_Bundle3D_getTrianglesList(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc == 1) {
        std::string path;
        if (!luaval_to_std_string(L, 2, &path, "fw.Bundle3D:getTrianglesList")) {
            return fw::luabind::invalidArguments(L, "lua_fw_3d_Bundle3D_getTrianglesList");
        }
        std_vector_vec3_to_luaval(L, fw::Bundle3D::getTrianglesList(path));
        return 1;
    }
    return wrongCount(L, "fw.Bundle3D:getTrianglesList", argc, 1, kStaticEnd);
}

// ---- Bounding-volume values ----------------------------------------------------

template <class T>
int collectValue(lua_State* L)
{
    // T has to be the type that was allocated, as the pointer arrives untyped; registration pairs
    // each Lua type name with its own collector. Deleting null does nothing.
    delete static_cast<T*>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

// Hands a value made with new to Lua. Once tolua_register_gc has listed it, the collector deletes
// it through collectValue, so no C++ code may keep or delete the pointer.
template <class T>
int pushOwned(lua_State* L, T* value, const char* luaType)
{
    tolua_pushusertype(L, value, luaType);
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

// A field accessor pair: reading gives a new table, assigning converts.
template <class T, Vec3 T::*Field>
int getField(lua_State* L)
{
    T* value = static_cast<T*>(tolua_tousertype(L, 1, nullptr));
    if (!value) {
        return 0;
    }
    vec3_to_luaval(L, value->*Field);
    return 1;
}

// The field is a template argument, so each field gets its own plain function that Lua can call. A
// value that is not a vector is ignored without an error and the field keeps its old contents.
template <class T, Vec3 T::*Field>
int setField(lua_State* L)
{
    T* value = static_cast<T*>(tolua_tousertype(L, 1, nullptr));
    Vec3 v;
    if (value && lua_gettop(L) == 2 && luaval_to_vec3(L, 2, &v)) {
        value->*Field = v;
    }
    return 0;
}

// fw.AABB

int lua_fw_3d_AABB_constructor(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc == 0) {
        return pushOwned(L, new AABB(), "fw.AABB");
    }
    Vec3 min;
    Vec3 max;
    // Two arguments that are not both vectors fall through to the wrong-count error, and nothing
    // has been allocated by then.
    if (argc == 2 && luaval_to_vec3(L, 2, &min) && luaval_to_vec3(L, 3, &max)) {
        return pushOwned(L, new AABB(min, max), "fw.AABB");
    }
    return wrongCount(L, "fw.AABB:AABB", argc, 0, kMemberEnd);
}

int lua_fw_3d_AABB_reset(lua_State* L)
{
    AABB* box = boxAt<AABB>(L, "fw.AABB");
    fw::luabind::requireCount(L, "fw.AABB:reset", 0, kMemberEnd);
    if (box) {
        box->reset();
    }
    // Returns the box itself, so reset can be chained; set and transform return nothing.
    lua_settop(L, 1);
    return 1;
}

int lua_fw_3d_AABB_set(lua_State* L)
{
    AABB* box = boxAt<AABB>(L, "fw.AABB");
    fw::luabind::requireCount(L, "fw.AABB:set", 2, kMemberEnd);
    Vec3 min;
    Vec3 max;
    // Both corners are converted into locals before the box is touched, so a bad second argument
    // cannot leave it half updated. A wrong type is ignored without an error.
    if (box && lua_istable(L, 2) && lua_istable(L, 3) && luaval_to_vec3(L, 2, &min) && luaval_to_vec3(L, 3, &max)) {
        box->set(min, max);
    }
    return 0;
}

int lua_fw_3d_AABB_transform(lua_State* L)
{
    AABB* box = boxAt<AABB>(L, "fw.AABB");
    fw::luabind::requireCount(L, "fw.AABB:transform", 1, kMemberEnd);
    Mat4 m;
    if (box && luaval_to_mat4(L, 2, &m)) {
        box->transform(m);
    }
    return 0;
}

int lua_fw_3d_AABB_getCenter(lua_State* L)
{
    AABB* box = boxAt<AABB>(L, "fw.AABB");
    fw::luabind::requireCount(L, "fw.AABB:getCenter", 0, kMemberEnd);
    if (!box) {
        return 0;
    }
    vec3_to_luaval(L, box->getCenter());
    return 1;
}

int lua_fw_3d_AABB_isEmpty(lua_State* L)
{
    AABB* box = boxAt<AABB>(L, "fw.AABB");
    fw::luabind::requireCount(L, "fw.AABB:isEmpty", 0, kMemberEnd);
    if (!box) {
        return 0;
    }
    tolua_pushboolean(L, box->isEmpty());
    return 1;
}

// With the right number of arguments this still ends in the error of refuseVec3Array, as no usable
// array can be passed from Lua.
int lua_fw_3d_AABB_getCorners(lua_State* L)
{
    fw::luabind::requireCount(L, "fw.AABB:getCorners", 1, kMemberEnd);
    return refuseVec3Array(L, "lua_fw_3d_AABB_getCorners");
}

int lua_fw_3d_AABB_updateMinMax(lua_State* L)
{
    fw::luabind::requireCount(L, "fw.AABB:updateMinMax", 2, kMemberEnd);
    ssize_t count = 0;
    // A count that cannot be converted is treated like zero or less: the call ends quietly. Only a
    // positive count reaches the refusal.
    if (!luaval_to_ssize(L, 3, &count) || count <= 0) {
        // Nothing to grow over.
        return 0;
    }
    return refuseVec3Array(L, "lua_fw_3d_AABB_updateMinMax");
}

int lua_fw_3d_AABB_containPoint(lua_State* L)
{
    AABB* box = boxAt<AABB>(L, "fw.AABB");
    fw::luabind::requireCount(L, "fw.AABB:containPoint", 1, kMemberEnd);
    Vec3 point;
    if (!box || !lua_istable(L, 2) || !luaval_to_vec3(L, 2, &point)) {
        return 0;
    }
    tolua_pushboolean(L, box->containPoint(point));
    return 1;
}

// fw.OBB

int lua_fw_3d_OBB_constructor(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc == 0) {
        return pushOwned(L, new OBB(), "fw.OBB");
    }
    // nil passes the user type test, so it is excluded by hand; the null check that follows covers
    // a box whose object was released.
    if (argc == 1 && !lua_isnil(L, 2) && luaval_is_usertype(L, 2, "fw.AABB", 0)) {
        if (auto* box = static_cast<AABB*>(tolua_tousertype(L, 2, nullptr))) {
            return pushOwned(L, new OBB(*box), "fw.OBB");
        }
    }
    if (argc == 2 && lua_isnil(L, 2) && lua_isnumber(L, 3)) {
        int count = 0;
        luaval_to_int32(L, 3, &count);
        // The points can only be nil here, so a count of 3 would have the constructor read three
        // vectors through a null pointer. With zero or less there is nothing to read and the box
        // is built.
        if (count > 0) {
            return refuseVec3Array(L, "lua_fw_3d_OBB_constructor");
        }
        return pushOwned(L, new OBB(nullptr, 0), "fw.OBB");
    }
    return wrongCount(L, "fw.OBB:OBB", argc, 2, kMemberEnd);
}

int lua_fw_3d_OBB_reset(lua_State* L)
{
    OBB* box = boxAt<OBB>(L, "fw.OBB");
    fw::luabind::requireCount(L, "fw.OBB:reset", 0, kMemberEnd);
    if (box) {
        box->reset();
    }
    lua_settop(L, 1);
    return 1;
}

int lua_fw_3d_OBB_set(lua_State* L)
{
    OBB* box = boxAt<OBB>(L, "fw.OBB");
    fw::luabind::requireCount(L, "fw.OBB:set", 5, kMemberEnd);
    Vec3 v[5];
    // Arguments 2 to 6 go to v[0] to v[4]. The first one that is not a vector ends the call, with
    // the box unchanged.
    for (int i = 0; i < 5; ++i) {
        if (!lua_istable(L, i + 2) || !luaval_to_vec3(L, i + 2, &v[i])) {
            return 0;
        }
    }
    if (box) {
        box->set(v[0], v[1], v[2], v[3], v[4]);
    }
    return 0;
}

int lua_fw_3d_OBB_transform(lua_State* L)
{
    OBB* box = boxAt<OBB>(L, "fw.OBB");
    fw::luabind::requireCount(L, "fw.OBB:transform", 1, kMemberEnd);
    Mat4 m;
    if (box && luaval_to_mat4(L, 2, &m)) {
        box->transform(m);
    }
    return 0;
}

int lua_fw_3d_OBB_containPoint(lua_State* L)
{
    OBB* box = boxAt<OBB>(L, "fw.OBB");
    fw::luabind::requireCount(L, "fw.OBB:containPoint", 1, kMemberEnd);
    Vec3 point;
    if (!box || !lua_istable(L, 2) || !luaval_to_vec3(L, 2, &point)) {
        return 0;
    }
    tolua_pushboolean(L, box->containPoint(point));
    return 1;
}

// The "fw.OBB" at index lo; null for nil or another value.
OBB* obbArgument(lua_State* L, int lo)
{
    if (lua_isnil(L, lo) || !luaval_is_usertype(L, lo, "fw.OBB", 0)) {
        return nullptr;
    }
    return static_cast<OBB*>(tolua_tousertype(L, lo, nullptr));
}

int lua_fw_3d_OBB_intersects(lua_State* L)
{
    OBB* box = boxAt<OBB>(L, "fw.OBB");
    fw::luabind::requireCount(L, "fw.OBB:intersects", 1, kMemberEnd);
    OBB* other = obbArgument(L, 2);
    if (!box || !other) {
        return 0;
    }
    tolua_pushboolean(L, box->intersects(*other));
    return 1;
}

// Returns a new list as long as the one passed in, and leaves the script's own table as it was. A
// list of 3 gets the first three corners, and a list of 10 gets eight corners followed by its own
// entries 9 and 10.
int lua_fw_3d_OBB_getCorners(lua_State* L)
{
    OBB* box = boxAt<OBB>(L, "fw.OBB");
    fw::luabind::requireCount(L, "fw.OBB:getCorners", 1, kMemberEnd);
    // An argument that is not a table counts as length 0, so it raises the same error as an empty
    // list.
    const size_t n = lua_istable(L, 2) ? lua_objlen(L, 2) : 0;
    if (n == 0) {
        return luaL_error(L, "Table's len equal 0");
    }
    // The box writes eight corners, whatever the list's length.
    std::vector<Vec3> corners;
    try {
        corners.resize(std::max<size_t>(n, 8));
    } catch (const std::bad_alloc&) {
        return luaL_error(L, "Allocate fw::Vec3 array in the lua_fw_3d_OBB_getCorners failed!");
    }
    for (size_t i = 0; i < n; ++i) {
        lua_rawgeti(L, 2, static_cast<int>(i + 1));
        if (!lua_isnil(L, -1)) {
            luaval_to_vec3(L, lua_gettop(L), &corners[i]);
        }
        lua_pop(L, 1);
    }
    // Without a box the new list simply repeats the vectors that were read from the argument.
    if (box) {
        box->getCorners(corners.data());
    }
    lua_newtable(L);
    for (size_t i = 0; i < n; ++i) {
        vec3_to_luaval(L, corners[i]);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

// fw.Ray

int lua_fw_3d_Ray_constructor(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc == 0) {
        return pushOwned(L, new Ray(), "fw.Ray");
    }
    Vec3 origin;
    Vec3 direction;
    if (argc == 2 && luaval_to_vec3(L, 2, &origin) && luaval_to_vec3(L, 3, &direction)) {
        return pushOwned(L, new Ray(origin, direction), "fw.Ray");
    }
    return wrongCount(L, "fw.Ray:Ray", argc, 0, kMemberEnd);
}

int lua_fw_3d_Ray_set(lua_State* L)
{
    Ray* ray = boxAt<Ray>(L, "fw.Ray");
    fw::luabind::requireCount(L, "fw.Ray:set", 2, kMemberEnd);
    Vec3 origin;
    Vec3 direction;
    if (ray && lua_istable(L, 2) && lua_istable(L, 3) && luaval_to_vec3(L, 2, &origin) &&
        luaval_to_vec3(L, 3, &direction)) {
        ray->set(origin, direction);
    }
    return 0;
}

int lua_fw_3d_Ray_transform(lua_State* L)
{
    Ray* ray = boxAt<Ray>(L, "fw.Ray");
    fw::luabind::requireCount(L, "fw.Ray:transform", 1, kMemberEnd);
    Mat4 m;
    if (ray && luaval_to_mat4(L, 2, &m)) {
        ray->transform(m);
    }
    return 0;
}

int lua_fw_3d_Ray_intersects(lua_State* L)
{
    Ray* ray = boxAt<Ray>(L, "fw.Ray");
    fw::luabind::requireCount(L, "fw.Ray:intersects", 1, kMemberEnd);
    OBB* box = obbArgument(L, 2);
    if (!ray || !box) {
        return 0;
    }
    // A ray that starts inside the box hits at once: distance 0.
    float distance = 0.0f;
    // The test has to run before distance is pushed, since it is what fills it in. The script
    // receives two results, the hit flag and then the distance.
    tolua_pushboolean(L, ray->intersects(*box, &distance));
    tolua_pushnumber(L, distance);
    return 2;
}

// ---- Registration ------------------------------------------------------------

void registerBoundingVolumes(lua_State* L)
{
    // tolua_module reuses the "fw" table if it exists, so the three classes join those already
    // there. The module opened here has to be closed by tolua_endmodule, or later registrations
    // would land inside it.
    tolua_module(L, "fw", 0);
    tolua_beginmodule(L, "fw");
    // The Lua type name has to match the one used by boxAt and pushOwned, because their type tests
    // and the choice of collector go by it. A field needs both its getter and its setter in the
    // row.
    fw::luabind::registerPlainClass(L, "AABB", "fw.AABB", "", typeid(AABB).name(), collectValue<AABB>,
                                    {{"new", lua_fw_3d_AABB_constructor},
                                     {"reset", lua_fw_3d_AABB_reset},
                                     {"set", lua_fw_3d_AABB_set},
                                     {"transform", lua_fw_3d_AABB_transform},
                                     {"getCenter", lua_fw_3d_AABB_getCenter},
                                     {"isEmpty", lua_fw_3d_AABB_isEmpty},
                                     {"getCorners", lua_fw_3d_AABB_getCorners},
                                     {"updateMinMax", lua_fw_3d_AABB_updateMinMax},
                                     {"containPoint", lua_fw_3d_AABB_containPoint}},
                                    {{"_min", getField<AABB, &AABB::_min>, setField<AABB, &AABB::_min>},
                                     {"_max", getField<AABB, &AABB::_max>, setField<AABB, &AABB::_max>}});
    fw::luabind::registerPlainClass(L, "OBB", "fw.OBB", "", typeid(OBB).name(), collectValue<OBB>,
                                    {{"new", lua_fw_3d_OBB_constructor},
                                     {"reset", lua_fw_3d_OBB_reset},
                                     {"set", lua_fw_3d_OBB_set},
                                     {"transform", lua_fw_3d_OBB_transform},
                                     {"containPoint", lua_fw_3d_OBB_containPoint},
                                     {"intersects", lua_fw_3d_OBB_intersects},
                                     {"getCorners", lua_fw_3d_OBB_getCorners}},
                                    {{"_center", getField<OBB, &OBB::_center>, setField<OBB, &OBB::_center>},
                                     {"_xAxis", getField<OBB, &OBB::_xAxis>, setField<OBB, &OBB::_xAxis>},
                                     {"_yAxis", getField<OBB, &OBB::_yAxis>, setField<OBB, &OBB::_yAxis>},
                                     {"_zAxis", getField<OBB, &OBB::_zAxis>, setField<OBB, &OBB::_zAxis>},
                                     {"_extents", getField<OBB, &OBB::_extents>, setField<OBB, &OBB::_extents>}});
    fw::luabind::registerPlainClass(L, "Ray", "fw.Ray", "", typeid(Ray).name(), collectValue<Ray>,
                                    {{"new", lua_fw_3d_Ray_constructor},
                                     {"set", lua_fw_3d_Ray_set},
                                     {"transform", lua_fw_3d_Ray_transform},
                                     {"intersects", lua_fw_3d_Ray_intersects}},
                                    {{"_origin", getField<Ray, &Ray::_origin>, setField<Ray, &Ray::_origin>},
                                     {"_direction", getField<Ray, &Ray::_direction>, setField<Ray, &Ray::_direction>}});
    tolua_endmodule(L);
}

const fw::luamanual::Entry kSprite3DEntries[] = {
    {"setBlendFunc", lua_fw_3d_Sprite3D_setBlendFunc_manual},
    {"getAABB", lua_fw_3d_Sprite3D_getAABB},
    {"createAsync", lua_fw_3d_Sprite3D_createAsync},
};
const fw::luamanual::Entry kTerrainEntries[] = {
    {"create", lua_fw_3d_Terrain_create},
    {"getHeight", lua_fw_3d_Terrain_getHeight},
};
const fw::luamanual::Entry kBundle3DEntries[] = {{"getTrianglesList", lua_fw_3d_Bundle3D_getTrianglesList}};

// Read by both the registration and threeDHandWrittenNames, so a method added to one of the entry
// arrays appears in both. A new class needs a row here as well.
const fw::luamanual::ClassRow kThreeDRows[] = {
    fw::luamanual::classRow("fw.Sprite3D", kSprite3DEntries),
    fw::luamanual::classRow("fw.Terrain", kTerrainEntries),
    fw::luamanual::classRow("fw.Bundle3D", kBundle3DEntries),
};

} // namespace

namespace fw::luamanual {

std::vector<std::string> threeDHandWrittenNames(const char* luaType)
{
    return methodNames(luaType, kThreeDRows);
}

} // namespace fw::luamanual

int register_all_fw_3d_manual(lua_State* L)
{
    // The lambda captures nothing, so it converts to a plain function pointer.
    auto handWritten = [](lua_State* state) {
        fw::luamanual::extendClasses(state, kThreeDRows);
        fw::luabind::openModule(state, nullptr);
        registerBoundingVolumes(state);
        fw::luabind::closeModule(state, nullptr);
        return 0;
    };
    // The generated registration is listed first because the rows extend classes that it defines,
    // and setBlendFunc has to replace the generated entry rather than be overwritten by it.
    return fw::luabind::registerModule(L, {register_all_fw_3d, handWritten});
}
