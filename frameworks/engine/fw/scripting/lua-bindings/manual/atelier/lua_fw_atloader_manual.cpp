/*
 * Adds the layout loader's hand-written calls to the class table of fw.ATLoader. A script function
 * given to createNode is turned into a reference, wrapped in a native callback, and then filed
 * under the finished node so that both end together. One table of rows drives the registration and
 * the list of method names.
 */
#include "scripting/lua-bindings/manual/atelier/lua_fw_atloader_manual.hpp"

#include <string>

#include "editor-support/atelier/ActionTimeline/ActionTimeline.h"
#include "editor-support/atelier/loader/ATLoader.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}
#include "tolua++.h"

namespace {

const char* const kLoaderType = "fw.ATLoader";

// The file name of a call, as the generated bindings read strings.
bool fileNameAt(lua_State* L, std::string* fileName)
{
    // Index 1 holds the class the method is called on, so the file name is at index 2.
    return luaval_to_std_string(L, 2, fileName, "fw.ATLoader");
}

// Takes a file name and an optional function. A third stack slot that yields reference 0 leaves
// the callback empty, and the node is loaded without reports.
int lua_fw_atloader_ATLoader_createNode(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    std::string fileName;
    if ((argc != 1 && argc != 2) || !fileNameAt(L, &fileName)) {
        return fw::luabind::wrongCount(L, "fw.ATLoader:createNode", argc, 1, fw::luabind::kNoEnd);
    }
    if (argc == 1) {
        object_to_luaval(L, "fw.Node", fw::ATLoader::createNode(fileName));
        return 1;
    }
    const int handler = toluafix_ref_function(L, 3, 0);
    fw::ATLoader::NodeLoadCallback callback;
    if (handler != 0) {
        callback = [L, handler](fw::Ref* object) {
            fw::LuaEngine* engine = fw::LuaEngine::peekInstance();
            // The reference is a plain number that means nothing without the engine, so the engine
            // is looked up again at each report.
            if (!object || !engine) {
                return;
            }
            toluafix_pushusertype_fwobject(L, static_cast<int>(object->_ID), &object->_luaID, object, "fw.Ref");
            engine->getLuaStack()->executeFunctionByHandler(handler, 1);
        };
    }
    // Filing needs the node, so it can come only after the load; the callback works from the
    // captured number until then.
    fw::Node* node = fw::ATLoader::createNode(fileName, callback);
    if (handler != 0) {
        if (node) {
            // Filed under the node, so the function goes when the node does.
            fw::ScriptHandlerMgr::getInstance()->addCustomHandler(node, handler);
        } else if (fw::LuaEngine* engine = fw::LuaEngine::peekInstance()) {
            // With no node to own the reference, it is given back at once, or the function would
            // stay referenced.
            engine->removeScriptHandler(handler);
        }
    }
    object_to_luaval(L, "fw.Node", node);
    return 1;
}

int lua_fw_atloader_ATLoader_createTimeline(lua_State* L)
{
    fw::luabind::requireCount(L, "fw.ATLoader:createTimeline", 1, fw::luabind::kStaticEnd);
    std::string fileName;
    if (!fileNameAt(L, &fileName)) {
        // A name that cannot be read gives the script no result.
        return 0;
    }
    object_to_luaval(L, "atl.ActionTimeline", fw::ATLoader::createTimeline(fileName));
    return 1;
}

const fw::luamanual::Entry kLoaderEntries[] = {
    {"createTimeline", lua_fw_atloader_ATLoader_createTimeline},
    {"createNode", lua_fw_atloader_ATLoader_createNode},
};
// Registration and atloaderHandWrittenNames both read these rows, so a method added to the entries
// shows up in both.
const fw::luamanual::ClassRow kLoaderRows[] = {fw::luamanual::classRow(kLoaderType, kLoaderEntries)};

} // namespace

int register_all_fw_atloader_manual(lua_State* L)
{
    if (L == nullptr) {
        return 0;
    }
    // Extends a class table that must already be there, so the generated registration of
    // fw.ATLoader has to run first.
    fw::luamanual::extendClasses(L, kLoaderRows);
    return 0;
}

namespace fw::luamanual {

std::vector<std::string> atloaderHandWrittenNames(const char* luaType)
{
    return methodNames(luaType, kLoaderRows);
}

} // namespace fw::luamanual
