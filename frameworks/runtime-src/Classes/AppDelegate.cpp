#include "AppDelegate.h"

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "2d/Director.h"
#include "LuaModules.h"
#include "base/ScriptSupport.h"
#include "base/fwLog.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {

const char* const kFirstScript = "src/main.lua";
const char* const kFirstScriptCompiled = "src/main.luac";
const char* const kTracebackGlobal = "__G__TRACKBACK__";

// The event bridge's identifier of the life-cycle notices to the scripts.
const int kLuaScriptEvent = 17;

// Script errors reported by the host's own traceback handler, so the launch
// can tell a first script that failed from one that ran: the Lua stack
// answers 0 for both.
int s_reportedScriptErrors = 0;

// The error handler scripts get until they set their own "__G__TRACKBACK__":
// the error with its traceback goes to standard error, where a developer
// running the program sees it.
int reportScriptError(lua_State* L)
{
    ++s_reportedScriptErrors;
    if (lua_isstring(L, 1)) {
        luaL_traceback(L, L, lua_tostring(L, 1), 1);
    } else {
        lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
        luaL_traceback(L, L, lua_tostring(L, -1), 1);
    }
    std::fprintf(stderr, "[LUA ERROR] %s\n", lua_tostring(L, -1));
    std::fflush(stderr);
    lua_settop(L, 1);
    return 1;
}

void installErrorReporter(lua_State* L)
{
    lua_getglobal(L, kTracebackGlobal);
    const bool scriptsHaveOne = lua_isfunction(L, -1);
    lua_pop(L, 1);
    if (!scriptsHaveOne) {
        lua_pushcfunction(L, reportScriptError);
        lua_setglobal(L, kTracebackGlobal);
    }
}

// The Lua handler the scripts registered for LUASCRIPT. The event bridge,
// which keeps the scripts' registrations, is not part of this build yet, so
// no script can have registered one: 0 names no handler.
int luaScriptEventHandler()
{
    return 0;
}

// Tells the game's scripts about a life-cycle change: the text goes to the
// installed script engine as a named event for the LUASCRIPT handler.
void sendScriptEvent(const char* text)
{
    const int handler = luaScriptEventHandler();
    if (fw::ScriptEngineProtocol* engine = fw::ScriptEngineManager::peekScriptEngine()) {
        fw::CommonScriptData data(handler, text);
        fw::ScriptEvent event(fw::kCommonEvent, &data);
        engine->sendEvent(&event);
    }
    if (handler == 0) {
        fw::log("不存在的回调: %d", kLuaScriptEvent);
    }
}

std::string joinedSearchPaths()
{
    std::string text;
    for (const std::string& folder : fw::FileUtils::getInstance()->getSearchFolders()) {
        text += text.empty() ? "" : ", ";
        text += folder;
    }
    return text;
}

// The game's folders after the bundle's root: "res", then "src". The
// hot-update folder's "src", "res" and itself go in front of them once the
// version check that clears a previous version's downloads is built; until
// then nothing downloaded can shadow the game's own files.
void setGameSearchPaths()
{
    fw::FileUtils* files = fw::FileUtils::getInstance();
    files->addSearchPath("res");
    files->addSearchPath("src");
    const std::vector<std::string> folders = files->getSearchFolders();
    fw::log("farrowind: the game's files are looked for in these folders, first match wins:");
    for (size_t i = 0; i < folders.size(); ++i) {
        fw::log("[%d]: %s", static_cast<int>(i), folders[i].c_str());
    }
}

// What the first script returned, as its author would write it.
std::string s_firstScriptResult;

std::string describeValue(lua_State* L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TNIL: return "nil";
    case LUA_TBOOLEAN: return lua_toboolean(L, index) ? "true" : "false";
    case LUA_TNUMBER: return lua_tostring(L, index);
    case LUA_TSTRING: return std::string("\"") + lua_tostring(L, index) + "\"";
    default: return std::string("a ") + luaL_typename(L, index);
    }
}

// Runs the loaded first script (its upvalue) and keeps its result's
// description; errors go on to the engine's protected call.
int runFirstChunk(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_call(L, 0, 1);
    s_firstScriptResult = describeValue(L, -1);
    return 1;
}

// Runs the first script; false, after one line on standard error, when it is
// missing, does not compile, raises an error or returns something but 0.
bool runFirstScript(fw::LuaEngine* engine)
{
    fw::FileUtils* files = fw::FileUtils::getInstance();
    // The same choice the Lua stack makes: the compiled form first.
    std::string chosen;
    if (files->isFileExist(kFirstScriptCompiled)) {
        chosen = kFirstScriptCompiled;
    } else if (files->isFileExist(kFirstScript)) {
        chosen = kFirstScript;
    } else {
        std::fprintf(stderr, "farrowind: the game cannot start: \"%s\" is in none of the game's folders: %s\n",
                     kFirstScript, joinedSearchPaths().c_str());
        return false;
    }

    // A script that does not compile never reaches the error handler, and
    // the Lua stack drops the compiler's message: load it once here to
    // report that message.
    const std::string fullPath = files->fullPathForFilename(chosen);
    const fw::Data data = files->getDataFromFile(fullPath);
    // An empty file reads as no data and is a valid, empty script.
    if ((data.isNull() && files->getFileSize(fullPath) != 0) || data.getSize() > INT_MAX) {
        std::fprintf(stderr, "farrowind: the game cannot start: \"%s\" cannot be read\n", fullPath.c_str());
        return false;
    }
    fw::LuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    if (stack->luaLoadBuffer(L, reinterpret_cast<const char*>(data.getBytes()), static_cast<int>(data.getSize()),
                             fullPath.c_str()) != 0) {
        const char* message = lua_tostring(L, -1);
        std::fprintf(stderr, "farrowind: the game cannot start: %s\n", message ? message : fullPath.c_str());
        lua_pop(L, 1);
        return false;
    }
    // The chunk just loaded runs through the engine's protected call, with
    // its result kept for the message below.
    lua_pushcclosure(L, runFirstChunk, 1);
    const int errorsBefore = s_reportedScriptErrors;
    s_firstScriptResult.clear();
    const int result = stack->executeFunction(0);
    if (s_reportedScriptErrors != errorsBefore) {
        std::fprintf(stderr, "farrowind: the game cannot start: \"%s\" raised an error (above)\n", kFirstScript);
        return false;
    }
    if (result != 0) {
        std::fprintf(stderr, "farrowind: the game does not start: \"%s\" returned %s\n", kFirstScript,
                     s_firstScriptResult.c_str());
        return false;
    }
    return true;
}

} // namespace

void AppDelegate::initGLContextAttrs()
{
    fw::GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
    fw::GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching()
{
    _launched = false;
    fw::Director* director = fw::Director::getInstance();
    director->setAnimationInterval(1.0f / 30.0f);
    // The design resolution is what gives GL its viewport; until the game's
    // scripts choose one, the design is the frame itself.
    if (fw::GLView* glview = director->getOpenGLView()) {
        const fw::Size frame = glview->getFrameSize();
        glview->setDesignResolutionSize(frame.width, frame.height, fw::ResolutionPolicy::SHOW_ALL);
    }

    fw::LuaEngine* engine = fw::LuaEngine::getInstance();
    if (!engine) {
        std::fprintf(stderr, "farrowind: the game cannot start: the Lua engine could not be made\n");
        return false;
    }
    fw::ScriptEngineManager::getInstance()->setScriptEngine(engine);
    registerGameLuaModules(engine->getLuaStack()->getLuaState());

    // Still to come in their places here: the script key and sign on the Lua
    // stack, the crash reporter with its script globals, and the built-in
    // platform configuration items (partner, channel, version, debug).
    director->setDisplayStats(false);
    // Still to come here: the server-list and release-domain items, and the
    // version check against the hot-update folder.
    setGameSearchPaths();

    installErrorReporter(engine->getLuaStack()->getLuaState());
    engine->executeString("FW_DEBUG=0\n");
    _launched = runFirstScript(engine);
    return _launched;
}

void AppDelegate::applicationDidEnterBackground()
{
    fw::Director::getInstance()->stopAnimation();
    sendScriptEvent("applicationDidEnterBackground");
}

void AppDelegate::applicationWillEnterForeground()
{
    // The font atlas cache's purge comes first here with the text subsystem.
    fw::Director::getInstance()->startAnimation();
    sendScriptEvent("applicationWillEnterForeground");
}
