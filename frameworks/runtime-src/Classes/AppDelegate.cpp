#include "AppDelegate.h"

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "2d/core/Director.h"
#include "2d/text/FontAtlasCache.h"
#include "AppBuildSettings.h"
#include "CrashReportLua.h"
#include "LaunchFolders.h"
#include "LuaModules.h"
#include "ScriptKey.h"
#include "ZQHandlerHelper.h"
#include "base/ScriptSupport.h"
#include "base/fwLog.h"
#include "physics/PhysicsWorld.h"
#include "physics3d/Physics3DWorld.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/IPlatform.h"
#include "platform/RQPlatform.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {

const char* const kFirstScript = "src/main.lua";
const char* const kFirstScriptCompiled = "src/main.luac";
const char* const kTracebackGlobal = "__G__TRACKBACK__";

// Script errors reported by the host's own traceback handler, so the launch
// can tell a first script that failed from one that ran: the Lua stack
// answers 0 for both.
int s_reportedScriptErrors = 0;
// The count when the launch succeeded (-1 before), and the first message
// after it: the errors of play, which the host names again at its end.
int s_errorsAtLaunch = -1;
std::string s_firstPlayError;

// The error handler scripts get until they set their own "__G__TRACKBACK__":
// the error with its traceback goes to standard error, where a developer
// running the program sees it.
int reportScriptError(lua_State* L)
{
    ++s_reportedScriptErrors;
    if (s_errorsAtLaunch >= 0 && s_firstPlayError.empty()) {
        s_firstPlayError = lua_isstring(L, 1) ? std::string(lua_tostring(L, 1))
                                              : std::string("(error object is a ") + luaL_typename(L, 1) + " value)";
    }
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

// The search paths as the folders they name, as a person can look in them.
std::string joinedSearchPaths()
{
    std::string text;
    for (const std::string& folder : fw::FileUtils::getInstance()->getSearchFolders()) {
        text += text.empty() ? "" : ", ";
        text += folder;
    }
    return text;
}

// One log line per search folder, in search order, so a run's log tells
// where its files came from (a hot update's or the game's own).
void logSearchFolders()
{
    const std::vector<std::string> folders = fw::FileUtils::getInstance()->getSearchFolders();
    for (size_t i = 0; i < folders.size(); ++i) {
        fw::log("[%d]: %s", static_cast<int>(i), folders[i].c_str());
    }
}

// The built-in platform configuration items: the partner, channel, loading
// picture and login key, the version and debug flag.
void setBuiltInConfigItems(IPlatform* platform)
{
    std::string items = "PartnerID=9400|Channel=KD|ChangeBackImage=res/logo_none.png|LoginKey=";
    items += AppBuildSettings::loginKey();
    platform->setConfigItems(items);
    platform->setConfigItems("Version=510");
    platform->setConfigItems("Debug=0");
}

// The studio's server-list service and release domain on its login host.
void setStudioAddressItems(IPlatform* platform)
{
    const std::string host = AppBuildSettings::loginHost();
    platform->setConfigItems("ManageCenter=https://" + host + "/API/ServerList_Client.ashx");
    platform->setConfigItems("ReleaseDomain=https://" + host + "/");
}

// What the first script returned, as its author would write it.
std::string s_firstScriptResult;

std::string describeValue(lua_State* L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TNIL:
        return "nil";
    case LUA_TBOOLEAN:
        return lua_toboolean(L, index) ? "true" : "false";
    case LUA_TNUMBER:
        return lua_tostring(L, index);
    case LUA_TSTRING:
        return std::string("\"") + lua_tostring(L, index) + "\"";
    default:
        return std::string("a ") + luaL_typename(L, index);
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
    fw::Data data;
    fw::ResizableBufferAdapter<fw::Data> buffer(&data);
    // An empty file reads as no data and is a valid, empty script; what is
    // not read whole (a FIFO or a device in its place, refused in a line of
    // its own) is none.
    if (files->getContents(fullPath, &buffer) != fw::FileUtils::Status::OK || data.getSize() > INT_MAX) {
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
    _launchRan = true;
    _launched = false;
    // Scenes made with physics get their 2D and 3D worlds from the physics
    // modules (the scene graph cannot link them itself).
    fw::PhysicsWorld::installSceneFactory();
    fw::Physics3DWorld::installSceneFactory();
    // The platform bridge is this edition's class.
    installEditionPlatform();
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
    fw::LuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    registerGameLuaModules(L);
    setXXTEAKeyAndSignForScripts(stack);
    startCrashReporter(L);

    IPlatform* platform = IPlatform::getInstance();
    setBuiltInConfigItems(platform);
    director->setDisplayStats(false);
    setStudioAddressItems(platform);

    // What an earlier version downloaded goes before the search paths are
    // set, so a new bundle's scripts run.
    checkClientVersion(platform->getConfigItem("ClientVersion"));
    setLaunchSearchPaths();
    logSearchFolders();

    installErrorReporter(L);
    engine->executeString("FW_DEBUG=0\n");
    s_errorsAtLaunch = -1;
    s_firstPlayError.clear();
    _launched = runFirstScript(engine);
    if (_launched) {
        s_errorsAtLaunch = s_reportedScriptErrors;
    }
    return _launched;
}

int AppDelegate::playScriptErrors() const
{
    return s_errorsAtLaunch < 0 ? 0 : s_reportedScriptErrors - s_errorsAtLaunch;
}

const std::string& AppDelegate::firstPlayScriptError() const
{
    return s_firstPlayError;
}

void AppDelegate::applicationDidEnterBackground()
{
    fw::Director::getInstance()->stopAnimation();
    ZQHandlerHelper::getInstance()->sendEvent(ZQEvent::LUASCRIPT, "applicationDidEnterBackground");
}

void AppDelegate::applicationWillEnterForeground()
{
    // Glyph textures may not have survived the background: TrueType labels
    // rebuild their atlases first.
    fw::FontAtlasCache::purgeCachedData();
    fw::Director::getInstance()->startAnimation();
    ZQHandlerHelper::getInstance()->sendEvent(ZQEvent::LUASCRIPT, "applicationWillEnterForeground");
}
