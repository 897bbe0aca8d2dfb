#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"

#include <string>

#include "2d/Camera.h"
#include "2d/Node.h"
#include "2d/Scene.h"
#include "scripting/lua-bindings/auto/fw/textureatlas/lua_fw_textureatlas_auto.hpp"
#include "scripting/lua-bindings/auto/lua_fw_render_states_auto.hpp"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/fw/draw_node_manual.hpp"
#include "scripting/lua-bindings/manual/fw/events_manual.hpp"
#include "scripting/lua-bindings/manual/fw/gl_program_manual.hpp"
#include "scripting/lua-bindings/manual/fw/instant_actions_manual.hpp"
#include "scripting/lua-bindings/manual/fw/label_manual.hpp"
#include "scripting/lua-bindings/manual/fw/layers_manual.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_blend_manual.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_utils.hpp"
#include "scripting/lua-bindings/manual/fw/menus_manual.hpp"
#include "scripting/lua-bindings/manual/fw/particle_system_manual.hpp"
#include "scripting/lua-bindings/manual/fw/polygon_manual.hpp"
#include "scripting/lua-bindings/manual/fw/properties_manual.hpp"
#include "scripting/lua-bindings/manual/fw/sprite_manual.hpp"
#include "scripting/lua-bindings/manual/fw/tile_maps_manual.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
}

namespace fw::luamanual {

void extendClass(lua_State* L, const ClassRow& row)
{
    lua_pushstring(L, row.luaType);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        for (int i = 0; i < row.count; ++i) {
            const Entry& entry = row.entries[i];
            if (entry.setter) {
                tolua_variable(L, entry.name, entry.function, entry.setter);
                continue;
            }
            lua_pushstring(L, entry.name);
            lua_pushcfunction(L, entry.function);
            lua_rawset(L, -3);
        }
    }
    lua_pop(L, 1);
}

} // namespace fw::luamanual

namespace {

using fw::Node;
using fw::Scene;
using fw::ScriptHandlerMgr;
using fw::luabind::self;

// The count texts of these methods: most end in a blank and a line break, the
// handler registrations and getPosition in the line break alone.

// Returns the object at index 1 as the one result.
int returnSelf(lua_State* L)
{
    lua_settop(L, 1);
    return 1;
}

// ---- fw.Node ---------------------------------------------------------------

int lua_fw_Node_registerScriptHandler(lua_State* L)
{
    auto node = self<Node>(L, "fw.Node", "lua_fw_Node_registerScriptHandler");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) {
        return fw::luabind::wrongCount(L, "fw.Node:registerScriptHandler", argc, 1, fw::luabind::kLineEnd);
    }
    const int handler = toluafix_ref_function(L, 2, 0);
    if (handler == 0) {
        // Not a function: nothing could be called, so only the old handler goes.
        ScriptHandlerMgr::getInstance()->removeObjectHandler(node.get(), ScriptHandlerMgr::HandlerType::NODE);
        return 0;
    }
    ScriptHandlerMgr::getInstance()->addObjectHandler(node.get(), handler, ScriptHandlerMgr::HandlerType::NODE);
    return 0;
}

int lua_fw_Node_unregisterScriptHandler(lua_State* L)
{
    auto node = self<Node>(L, "fw.Node", "lua_fw_Node_unregisterScriptHandler");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        return fw::luabind::wrongCount(L, "fw.Node:unregisterScriptHandler", argc, 0, fw::luabind::kLineEnd);
    }
    ScriptHandlerMgr::getInstance()->removeObjectHandler(node.get(), ScriptHandlerMgr::HandlerType::NODE);
    return 0;
}

int lua_fw_Node_scheduleUpdateWithPriorityLua(lua_State* L)
{
    auto node = self<Node>(L, "fw.Node", "lua_fw_Node_scheduleUpdateWithPriorityLua");
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) {
        return fw::luabind::wrongCount(L, "fw.Node:scheduleUpdateWithPriorityLua", argc, 2, fw::luabind::kLineEnd);
    }
    const int handler = toluafix_ref_function(L, 2, 0);
    int priority = 0;
    if (!luaval_to_int32(L, 3, &priority, "lua_fw_Node_scheduleUpdateWithPriorityLua")) {
        // Nobody owns the identifier just taken: drop it with the call.
        if (handler != 0) {
            toluafix_remove_function_by_refid(L, handler);
        }
        return 0;
    }
    node->scheduleUpdateWithPriorityLua(handler, priority);
    return 0;
}

int lua_fw_Node_unscheduleUpdate(lua_State* L)
{
    auto node = self<Node>(L, "fw.Node", "lua_fw_Node_unscheduleUpdate");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        return fw::luabind::wrongCount(L, "fw.Node:unscheduleUpdate", argc, 0, fw::luabind::kLineEnd);
    }
    node->unscheduleUpdate();
    return 0;
}

int lua_fw_Node_getPosition(lua_State* L)
{
    auto node = self<Node>(L, "fw.Node", "lua_fw_Node_getPosition");
    const int argc = lua_gettop(L) - 1;
    if (argc > 2) {
        return luaL_error(L, "%s function in Node has wrong number of arguments: %d, was expecting %d\n",
                          "fw.Node:getPosition", argc, 0);
    }
    // The arguments only seed the out-parameters; the call overwrites both.
    float x = static_cast<float>(tolua_tonumber(L, 2, 0));
    float y = static_cast<float>(tolua_tonumber(L, 3, 0));
    node->getPosition(&x, &y);
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    return 2;
}

int lua_fw_Node_setContentSize(lua_State* L)
{
    auto node = self<Node>(L, "fw.Node", "lua_fw_Node_setContentSize");
    const int argc = lua_gettop(L) - 1;
    if (argc == 2) {
        double width = 0;
        double height = 0;
        if (!luaval_to_number(L, 2, &width, "lua_fw_Node_setContentSize") ||
            !luaval_to_number(L, 3, &height, "lua_fw_Node_setContentSize")) {
            return 0;
        }
        node->setContentSize(fw::Size(static_cast<float>(width), static_cast<float>(height)));
        return returnSelf(L);
    }
    if (argc == 1) {
        fw::Size size;
        if (!luaval_to_size(L, 2, &size, "lua_fw_Node_setContentSize")) {
            return 0;
        }
        node->setContentSize(size);
        return returnSelf(L);
    }
    return fw::luabind::wrongCount(L, "fw.Node:setContentSize", argc, 1, fw::luabind::kMemberEnd);
}

int lua_fw_Node_setAnchorPoint(lua_State* L)
{
    auto node = self<Node>(L, "fw.Node", "lua_fw_Node_setAnchorPoint");
    const int argc = lua_gettop(L) - 1;
    if (argc == 2) {
        double x = 0;
        double y = 0;
        if (!luaval_to_number(L, 2, &x, "lua_fw_Node_setAnchorPoint") ||
            !luaval_to_number(L, 3, &y, "lua_fw_Node_setAnchorPoint")) {
            return 0;
        }
        node->setAnchorPoint(fw::Vec2(static_cast<float>(x), static_cast<float>(y)));
        return returnSelf(L);
    }
    if (argc == 1) {
        fw::Vec2 point;
        if (!luaval_to_vec2(L, 2, &point, "lua_fw_Node_setAnchorPoint")) {
            return 0;
        }
        node->setAnchorPoint(point);
        return returnSelf(L);
    }
    return fw::luabind::wrongCount(L, "fw.Node:setAnchorPoint", argc, 1, fw::luabind::kMemberEnd);
}

// Calls the handler with the node; true (or a non-zero number) ends the walk.
// The call is protected and leaves the caller's stack as it found it.
bool callMatchHandler(lua_State* L, int handler, Node* node)
{
    const int top = lua_gettop(L);
    lua_getglobal(L, "__G__TRACKBACK__");
    const int traceback = lua_isfunction(L, -1) ? lua_gettop(L) : 0;
    if (traceback == 0) {
        lua_pop(L, 1);
    }
    toluafix_push_function_by_refid(L, handler);
    bool stop = false;
    if (lua_isfunction(L, -1)) {
        object_to_luaval<Node>(L, "fw.Node", node);
        if (lua_pcall(L, 1, 1, traceback) == 0) {
            if (lua_isnumber(L, -1)) {
                stop = lua_tonumber(L, -1) != 0;
            } else if (lua_isboolean(L, -1)) {
                stop = lua_toboolean(L, -1) != 0;
            }
        }
    }
    lua_settop(L, top);
    return stop;
}

int lua_fw_Node_enumerateChildren(lua_State* L)
{
    auto node = self<Node>(L, "fw.Node", "lua_fw_Node_enumerateChildren");
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) {
        return fw::luabind::wrongCount(L, "enumerateChildren", argc, 2, fw::luabind::kMemberEnd);
    }
    // Strings and numbers give their text; anything else the empty pattern.
    std::string name;
    if (lua_type(L, 2) == LUA_TSTRING || lua_type(L, 2) == LUA_TNUMBER) {
        size_t length = 0;
        const char* text = lua_tolstring(L, 2, &length);
        name.assign(text, length);
    }
    const int handler = toluafix_ref_function(L, 3, 0);
    node->enumerateChildren(name,
                            [L, handler](Node* child) { return handler != 0 && callMatchHandler(L, handler, child); });
    // The function served this one walk.
    if (handler != 0) {
        toluafix_remove_function_by_refid(L, handler);
    }
    return returnSelf(L);
}

int lua_fw_Node_setRotationQuat(lua_State* L)
{
    auto node = self<Node>(L, "fw.Node", "lua_fw_Node_setRotationQuat");
    const int argc = lua_gettop(L) - 1;
    if (argc == 1) {
        fw::Quaternion quat;
        if (luaval_to_quaternion(L, 2, &quat, "lua_fw_Node_setRotationQuat")) {
            node->setRotationQuat(quat);
            return returnSelf(L);
        }
    }
    return fw::luabind::wrongCount(L, "fw.Node:setRotationQuat", argc, 1, fw::luabind::kMemberEnd);
}

// ---- fw.Scene --------------------------------------------------------------

// The camera is type-tested like the other setters' arguments: a value of
// another type would be used as a camera.
int lua_fw_Scene_setPhysics3DDebugCamera(lua_State* L)
{
    auto scene = self<Scene>(L, "fw.Scene", "lua_fw_Scene_setPhysics3DDebugCamera");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) {
        return fw::luabind::wrongCount(L, "fw.Scene:setPhysics3DDebugCamera", argc, 1, fw::luabind::kMemberEnd);
    }
    fw::Camera* camera = nullptr;
    if (!luaval_to_object<fw::Camera>(L, 2, "fw.Camera", &camera, "lua_fw_Scene_setPhysics3DDebugCamera")) {
        return fw::luabind::invalidArguments(L, "lua_fw_Scene_setPhysics3DDebugCamera");
    }
    scene->setPhysics3DDebugCamera(camera);
    return 0;
}

// ---- The registrar's table -------------------------------------------------

using fw::luamanual::ClassRow;
using fw::luamanual::Entry;

const Entry kNode[] = {
    {"registerScriptHandler", lua_fw_Node_registerScriptHandler},
    {"unregisterScriptHandler", lua_fw_Node_unregisterScriptHandler},
    {"scheduleUpdateWithPriorityLua", lua_fw_Node_scheduleUpdateWithPriorityLua},
    {"unscheduleUpdate", lua_fw_Node_unscheduleUpdate},
    {"getPosition", lua_fw_Node_getPosition},
    {"setContentSize", lua_fw_Node_setContentSize},
    {"setAnchorPoint", lua_fw_Node_setAnchorPoint},
    {"enumerateChildren", lua_fw_Node_enumerateChildren},
    {"setRotationQuat", lua_fw_Node_setRotationQuat},
};

const Entry kScene[] = {
    {"setPhysics3DDebugCamera", lua_fw_Scene_setPhysics3DDebugCamera},
};

const Entry kLayer[] = {
    {"registerScriptTouchHandler", fw::luamanual::lua_fw_Layer_registerScriptTouchHandler},
    {"unregisterScriptTouchHandler", fw::luamanual::lua_fw_Layer_unregisterScriptTouchHandler},
    {"registerScriptKeypadHandler", fw::luamanual::lua_fw_Layer_registerScriptKeypadHandler},
    {"unregisterScriptKeypadHandler", fw::luamanual::lua_fw_Layer_unregisterScriptKeypadHandler},
    {"registerScriptAccelerateHandler", fw::luamanual::lua_fw_Layer_registerScriptAccelerateHandler},
    {"unregisterScriptAccelerateHandler", fw::luamanual::lua_fw_Layer_unregisterScriptAccelerateHandler},
    {"setTouchEnabled", fw::luamanual::lua_fw_Layer_setTouchEnabled},
    {"isTouchEnabled", fw::luamanual::lua_fw_Layer_isTouchEnabled},
    {"setTouchMode", fw::luamanual::lua_fw_Layer_setTouchMode},
    {"getTouchMode", fw::luamanual::lua_fw_Layer_getTouchMode},
    {"setSwallowsTouches", fw::luamanual::lua_fw_Layer_setSwallowsTouches},
    {"isSwallowsTouches", fw::luamanual::lua_fw_Layer_isSwallowsTouches},
    {"setKeyboardEnabled", fw::luamanual::lua_fw_Layer_setKeyboardEnabled},
    {"isKeyboardEnabled", fw::luamanual::lua_fw_Layer_isKeyboardEnabled},
    {"setAccelerometerEnabled", fw::luamanual::lua_fw_Layer_setAccelerometerEnabled},
    {"isAccelerometerEnabled", fw::luamanual::lua_fw_Layer_isAccelerometerEnabled},
    {"setAccelerometerInterval", fw::luamanual::lua_fw_Layer_setAccelerometerInterval},
};

const Entry kSprite[] = {
    {"setBlendFunc", fw::luamanual::lua_fw_Sprite_setBlendFunc_manual},
    {"create", fw::luamanual::lua_fw_Sprite_create},
};

const Entry kParticleSystem[] = {
    {"setBlendFunc", fw::luamanual::lua_fw_ParticleSystem_setBlendFunc_manual},
};

const Entry kParticleBatchNode[] = {
    {"setBlendFunc", fw::luamanual::lua_fw_ParticleBatchNode_setBlendFunc_manual},
};

const Entry kMenuItem[] = {
    {"registerScriptTapHandler", fw::luamanual::lua_fw_MenuItem_registerScriptTapHandler},
    {"unregisterScriptTapHandler", fw::luamanual::lua_fw_MenuItem_unregisterScriptTapHandler},
};

const Entry kMenuItemImage[] = {{"create", fw::luamanual::lua_fw_MenuItemImage_create}};
const Entry kMenuItemLabel[] = {{"create", fw::luamanual::lua_fw_MenuItemLabel_create}};
const Entry kMenuItemFont[] = {{"create", fw::luamanual::lua_fw_MenuItemFont_create}};
const Entry kMenuItemSprite[] = {{"create", fw::luamanual::lua_fw_MenuItemSprite_create}};
const Entry kMenuItemToggle[] = {{"create", fw::luamanual::lua_fw_MenuItemToggle_create}};

const Entry kMenu[] = {
    {"create", fw::luamanual::lua_fw_Menu_create},
    {"alignItemsInRows", fw::luamanual::lua_fw_Menu_alignItemsInRows},
    {"alignItemsInColumns", fw::luamanual::lua_fw_Menu_alignItemsInColumns},
};

const Entry kLayerMultiplex[] = {{"create", fw::luamanual::lua_fw_LayerMultiplex_create}};

const Entry kScheduler[] = {
    {"scheduleScriptFunc", fw::luamanual::lua_fw_Scheduler_scheduleScriptFunc},
    {"unscheduleScriptEntry", fw::luamanual::lua_fw_Scheduler_unscheduleScriptEntry},
};

const Entry kSequence[] = {{"create", fw::luamanual::lua_fw_Sequence_create}};
const Entry kCallFunc[] = {{"create", fw::luamanual::lua_fw_CallFunc_create}};
const Entry kSpawn[] = {{"create", fw::luamanual::lua_fw_Spawn_create}};
const Entry kCardinalSplineBy[] = {{"create", fw::luamanual::lua_fw_CardinalSplineBy_create}};
const Entry kCatmullRomBy[] = {{"create", fw::luamanual::lua_fw_CatmullRomBy_create}};
const Entry kCatmullRomTo[] = {{"create", fw::luamanual::lua_fw_CatmullRomTo_create}};
const Entry kBezierBy[] = {{"create", fw::luamanual::lua_fw_BezierBy_create}};
const Entry kBezierTo[] = {{"create", fw::luamanual::lua_fw_BezierTo_create}};

const Entry kEventListenerKeyboard[] = {
    {"create", fw::luamanual::lua_fw_EventListenerKeyboard_create},
    {"registerScriptHandler", fw::luamanual::lua_fw_EventListenerKeyboard_registerScriptHandler},
    {"clone", fw::luamanual::lua_fw_EventListenerKeyboard_clone},
};
const Entry kEventListenerTouchOneByOne[] = {
    {"create", fw::luamanual::lua_fw_EventListenerTouchOneByOne_create},
    {"registerScriptHandler", fw::luamanual::lua_fw_EventListenerTouchOneByOne_registerScriptHandler},
    {"clone", fw::luamanual::lua_fw_EventListenerTouchOneByOne_clone},
};
const Entry kEventListenerTouchAllAtOnce[] = {
    {"create", fw::luamanual::lua_fw_EventListenerTouchAllAtOnce_create},
    {"registerScriptHandler", fw::luamanual::lua_fw_EventListenerTouchAllAtOnce_registerScriptHandler},
    {"clone", fw::luamanual::lua_fw_EventListenerTouchAllAtOnce_clone},
};
const Entry kEventListenerMouse[] = {
    {"create", fw::luamanual::lua_fw_EventListenerMouse_create},
    {"registerScriptHandler", fw::luamanual::lua_fw_EventListenerMouse_registerScriptHandler},
    {"clone", fw::luamanual::lua_fw_EventListenerMouse_clone},
};
const Entry kEventListenerCustom[] = {{"create", fw::luamanual::lua_fw_EventListenerCustom_create}};
const Entry kEventListenerAcceleration[] = {{"create", fw::luamanual::lua_fw_EventListenerAcceleration_create}};

const Entry kActionCamera[] = {{"reverse", fw::luamanual::lua_fw_ActionCamera_reverse}};
const Entry kGridAction[] = {{"reverse", fw::luamanual::lua_fw_GridAction_reverse}};
const Entry kOrbitCamera[] = {{"sphericalRadius", fw::luamanual::lua_fw_OrbitCamera_sphericalRadius}};

const Entry kConsole[] = {
    {"wait", fw::luamanual::lua_fw_Console_wait},
    {"send", fw::luamanual::lua_fw_Console_send},
    {"addCommand", fw::luamanual::lua_fw_Console_addCommand},
};

const Entry kTextureCache[] = {
    {"addImageAsync", fw::luamanual::lua_fw_TextureCache_addImageAsync},
};

const Entry kTMXLayer[] = {
    {"getTileGIDAt", fw::luamanual::lua_fw_TMXLayer_getTileGIDAt},
    {"setTiles", fw::luamanual::lua_fw_TMXLayer_setTiles},
};

const Entry kDrawNode[] = {
    {"drawPolygon", fw::luamanual::lua_fw_DrawNode_drawPolygon},
    {"drawSolidPoly", fw::luamanual::lua_fw_DrawNode_drawSolidPoly},
    {"drawPoly", fw::luamanual::lua_fw_DrawNode_drawPoly},
    {"drawCardinalSpline", fw::luamanual::lua_fw_DrawNode_drawCardinalSpline},
    {"drawCatmullRom", fw::luamanual::lua_fw_DrawNode_drawCatmullRom},
    {"drawPoints", fw::luamanual::lua_fw_DrawNode_drawPoints},
    {"setBlendFunc", fw::luamanual::lua_fw_DrawNode_setBlendFunc_manual},
};
const Entry kLayerColor[] = {{"setBlendFunc", fw::luamanual::lua_fw_LayerColor_setBlendFunc_manual}};
const Entry kGLProgram[] = {
    {"create", fw::luamanual::lua_fw_GLProgram_create},
    {"getProgram", fw::luamanual::lua_fw_GLProgram_getProgram},
    {"setUniformLocationF32", fw::luamanual::lua_fw_GLProgram_setUniformLocationF32},
    {"getUniform", fw::luamanual::lua_fw_GLProgram_getUniform},
    {"setUniformLocationWithMatrix2fv", fw::luamanual::lua_fw_GLProgram_setUniformLocationWithMatrix2fv},
    {"setUniformLocationWithMatrix3fv", fw::luamanual::lua_fw_GLProgram_setUniformLocationWithMatrix3fv},
    {"setUniformLocationWithMatrix4fv", fw::luamanual::lua_fw_GLProgram_setUniformLocationWithMatrix4fv},
    {"setUniformLocationWith2iv", fw::luamanual::lua_fw_GLProgram_setUniformLocationWith2iv},
    {"setUniformLocationWith3iv", fw::luamanual::lua_fw_GLProgram_setUniformLocationWith3iv},
    {"setUniformLocationWith4iv", fw::luamanual::lua_fw_GLProgram_setUniformLocationWith4iv},
    {"getVertexAttrib", fw::luamanual::lua_fw_GLProgram_getVertexAttrib},
};
const Entry kTexture2D[] = {{"setTexParameters", fw::luamanual::lua_fw_Texture2D_setTexParameters}};
const Entry kSpriteBatchNode[] = {
    {"getDescendants", fw::luamanual::lua_fw_SpriteBatchNode_getDescendants},
    {"setBlendFunc", fw::luamanual::lua_fw_SpriteBatchNode_setBlendFunc_manual},
};
const Entry kMotionStreak[] = {{"setBlendFunc", fw::luamanual::lua_fw_MotionStreak_setBlendFunc_manual}};
const Entry kAtlasNode[] = {{"setBlendFunc", fw::luamanual::lua_fw_AtlasNode_setBlendFunc_manual}};
const Entry kGLProgramState[] = {
    {"setVertexAttribPointer", fw::luamanual::lua_fw_GLProgramState_setVertexAttribPointer},
};

const Entry kFileUtils[] = {{"getStringFromFile", fw::luamanual::lua_fw_FileUtils_getStringFromFile}};
const Entry kUserDefault[] = {{"getInstance", fw::luamanual::lua_fw_UserDefault_getInstance}};
const Entry kLabel[] = {{"createWithTTF", fw::luamanual::lua_fw_Label_createWithTTF}};
const Entry kTMXTiledMap[] = {{"getPropertiesForGID", fw::luamanual::lua_fw_TMXTiledMap_getPropertiesForGID}};
const Entry kApplication[] = {
    {"isIOS64bit", fw::luamanual::lua_fw_Application_isIOS64bit},
    {"is64BitIOSDevice", fw::luamanual::lua_fw_Application_is64BitIOSDevice},
};
const Entry kGLView[] = {{"getAllTouches", fw::luamanual::lua_fw_GLView_getAllTouches}};
const Entry kCamera[] = {{"unproject", fw::luamanual::lua_fw_Camera_unproject}};

// The three classes whose user data may own its object: the collector
// deletes what a script was given to own.
const Entry kProperties[] = {
    {"createNonRefCounted", fw::luamanual::lua_fw_Properties_createNonRefCounted},
    {".collector", fw::luamanual::lua_fw_Properties_collector},
};
const Entry kAutoPolygon[] = {
    {"generatePolygon", fw::luamanual::lua_fw_AutoPolygon_generatePolygon},
    {".collector", fw::luamanual::lua_fw_AutoPolygon_collector},
};
const Entry kPolygonInfo[] = {
    {"rect", fw::luamanual::lua_get_fw_PolygonInfo_rect, fw::luamanual::lua_set_fw_PolygonInfo_rect},
    {"filename", fw::luamanual::lua_get_fw_PolygonInfo_filename, fw::luamanual::lua_set_fw_PolygonInfo_filename},
    {".collector", fw::luamanual::lua_fw_PolygonInfo_collector},
};

template <size_t N>
constexpr ClassRow row(const char* luaType, const Entry (&entries)[N])
{
    return ClassRow{luaType, entries, static_cast<int>(N)};
}

// Every class the hand-written core bindings extend, in registration order.
// A class gets its row here; a later row for the same class stores after the
// earlier ones and so wins on a shared name.
const ClassRow kCoreRows[] = {
    row("fw.Node", kNode),
    row("fw.Scene", kScene),
    row("fw.Layer", kLayer),
    row("fw.MenuItem", kMenuItem),
    row("fw.MenuItemImage", kMenuItemImage),
    row("fw.MenuItemLabel", kMenuItemLabel),
    row("fw.MenuItemFont", kMenuItemFont),
    row("fw.MenuItemSprite", kMenuItemSprite),
    row("fw.MenuItemToggle", kMenuItemToggle),
    row("fw.Menu", kMenu),
    row("fw.Scheduler", kScheduler),
    row("fw.Sequence", kSequence),
    row("fw.CallFunc", kCallFunc),
    row("fw.Spawn", kSpawn),
    row("fw.CardinalSplineBy", kCardinalSplineBy),
    row("fw.CatmullRomBy", kCatmullRomBy),
    row("fw.CatmullRomTo", kCatmullRomTo),
    row("fw.BezierBy", kBezierBy),
    row("fw.BezierTo", kBezierTo),
    row("fw.DrawNode", kDrawNode),
    row("fw.Sprite", kSprite),
    row("fw.LayerColor", kLayerColor),
    row("fw.LayerMultiplex", kLayerMultiplex),
    row("fw.ParticleSystem", kParticleSystem),
    row("fw.FileUtils", kFileUtils),
    row("fw.UserDefault", kUserDefault),
    row("fw.GLProgram", kGLProgram),
    row("fw.Texture2D", kTexture2D),
    row("fw.SpriteBatchNode", kSpriteBatchNode),
    row("fw.EventListenerKeyboard", kEventListenerKeyboard),
    row("fw.EventListenerTouchOneByOne", kEventListenerTouchOneByOne),
    row("fw.EventListenerTouchAllAtOnce", kEventListenerTouchAllAtOnce),
    row("fw.EventListenerMouse", kEventListenerMouse),
    row("fw.EventListenerCustom", kEventListenerCustom),
    row("fw.EventListenerAcceleration", kEventListenerAcceleration),
    row("fw.ActionCamera", kActionCamera),
    row("fw.GridAction", kGridAction),
    row("fw.MotionStreak", kMotionStreak),
    row("fw.AtlasNode", kAtlasNode),
    row("fw.ParticleBatchNode", kParticleBatchNode),
    row("fw.Label", kLabel),
    row("fw.TMXTiledMap", kTMXTiledMap),
    row("fw.Console", kConsole),
    row("fw.GLProgramState", kGLProgramState),
    row("fw.OrbitCamera", kOrbitCamera),
    row("fw.TMXLayer", kTMXLayer),
    row("fw.Application", kApplication),
    row("fw.TextureCache", kTextureCache),
    row("fw.GLView", kGLView),
    row("fw.Camera", kCamera),
    row("fw.Properties", kProperties),
    row("fw.AutoPolygon", kAutoPolygon),
    row("fw.PolygonInfo", kPolygonInfo),
};

} // namespace

namespace fw::luamanual {

std::vector<std::string> handWrittenNames(const char* luaType)
{
    std::vector<std::string> names;
    for (const ClassRow& classRow : kCoreRows) {
        if (std::string(classRow.luaType) == luaType) {
            for (int i = 0; i < classRow.count; ++i) {
                const Entry& entry = classRow.entries[i];
                if (!entry.setter && entry.name[0] != '.') {
                    names.emplace_back(entry.name);
                }
            }
        }
    }
    return names;
}

bool isHandWritten(const char* luaType, const char* name)
{
    for (const std::string& known : handWrittenNames(luaType)) {
        if (known == name) {
            return true;
        }
    }
    return false;
}

} // namespace fw::luamanual

namespace {

// What the render states hand out beside themselves, registered into module
// fw so that their getters push it as what it is.
void registerRenderStateParts(lua_State* L)
{
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "fw", 0);
    tolua_beginmodule(L, "fw");
    lua_register_fw_StateBlock(L);
    lua_register_fw_VertexAttribBinding(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
}

} // namespace

int register_core_manual_bindings(lua_State* L)
{
    if (!L) {
        return 0;
    }
    // Registered before any script runs, so that the getters of the atlas
    // owners and of the render states push what they hand out as what it is.
    register_all_fw_textureatlas(L);
    registerRenderStateParts(L);
    for (const ClassRow& classRow : kCoreRows) {
        fw::luamanual::extendClass(L, classRow);
    }
    fw::luamanual::registerScriptListenerTypes();
    return 0;
}
