/*
 * Runs battle script functions on a detached thread and brings their answers back to the main
 * thread. Requests and results travel in two queues, each under its own lock. The constructor
 * prepares the Lua state, after which the worker makes the calls into it. checkResult empties the
 * result queue and runs the handlers. release only asks for the end: the delete is posted to the
 * main thread, by the worker as it leaves its loop or by release itself when no worker runs.
 */
#include "BattleLogicCalc.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

#include "2d/core/Director.h"
#include "ScriptKey.h"
#include "base/Scheduler.h"
#include "base/fwLog.h"
#include "platform/FileUtils.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaRegistrations.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
}

namespace {

// Rises in the constructor and falls in the destructor, so a released worker still counts until
// its posted delete has run.
std::atomic<int> s_liveCount{0};

} // namespace

BattleLogicCalc* BattleLogicCalc::getInstance()
{
    return new BattleLogicCalc();
}

int BattleLogicCalc::liveCount()
{
    return s_liveCount.load();
}

BattleLogicCalc::BattleLogicCalc() : _scheduler(fw::Director::getInstance()->getScheduler())
{
    ++s_liveCount;
    // finish uses the scheduler from the worker thread, so the object holds a reference until its
    // destructor.
    _scheduler->retain();
    // Standard Lua only: no engine module is registered in this state.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    toluafix_open(L);
    _battleStack = fw::LuaStack::attach(L);
    _battleStack->retain();
    // Key and sign go in before executeScriptFile, so that an enciphered kScript can be read.
    setXXTEAKeyAndSignForScripts(_battleStack);
    _battleStack->addLuaLoader(scriptPackageLoader);
    for (const std::string& path : fw::FileUtils::getInstance()->getSearchPaths()) {
        _battleStack->addSearchPath(path.c_str());
    }
    // Run before the thread starts: the script's globals are there for the first request, and two
    // threads never use this state at once.
    _battleStack->executeScriptFile(kScript);

    try {
        // Nobody joins the thread, so the object has to outlive it. If the start throws,
        // _workerRunning stays false and release posts the delete itself.
        std::thread(&BattleLogicCalc::run, this).detach();
        _workerRunning = true;
    } catch (const std::system_error& error) {
        fw::log("BattleLogicCalc: the worker could not start: %s", error.what());
    }
}

BattleLogicCalc::~BattleLogicCalc()
{
    _battleStack->release();
    _scheduler->release();
    --s_liveCount;
}

void BattleLogicCalc::init(const std::string& argument, int handler)
{
    queue("logic_init", argument, handler);
}

void BattleLogicCalc::calc(const std::string& argument, int handler)
{
    queue("logic_calc", argument, handler);
}

void BattleLogicCalc::queue(const char* functionName, const std::string& argument, int handler)
{
    bool first;
    {
        std::lock_guard<std::mutex> lock(_requestLock);
        first = _requests.empty();
        _requests.push_back(BattleRequest{functionName, argument, handler});
    }
    // One wake-up is enough for a queue that was empty. If requests were already waiting, the
    // single worker takes the next one without sleeping, since it tests the queue before each
    // wait.
    if (first) {
        _wake.notify_one();
    }
}

bool BattleLogicCalc::checkResult()
{
    std::deque<BattleResult> finished;
    {
        std::unique_lock<std::mutex> lock(_resultLock, std::try_to_lock);
        if (!lock.owns_lock() || _results.empty()) {
            return false;
        }
        // The swap takes the whole list at once, so the worker is held up only briefly. Results
        // filed while the handlers run wait for the next call.
        finished.swap(_results);
    }
    // Handlers run unlocked: one may queue more work or release the worker.
    fw::LuaEngine* engine = fw::LuaEngine::peekInstance();
    if (!engine) {
        return false;
    }
    fw::LuaStack* stack = engine->getLuaStack();
    for (const BattleResult& result : finished) {
        stack->pushString(result.text.c_str());
        stack->executeFunctionByHandler(result.handler, 1);
        stack->clean();
        // Each request took an id of its own: drop it, or a long battle
        // would fill the registry.
        if (result.handler != 0) {
            stack->removeScriptHandler(result.handler);
        }
    }
    return true;
}

void BattleLogicCalc::release()
{
    {
        std::lock_guard<std::mutex> lock(_requestLock);
        // Without this, a second release with no worker would post a second delete.
        if (_stopRequested) {
            return;
        }
        _stopRequested = true;
        if (!_workerRunning) {
            // No worker to hand the object to.
            _requests.clear();
        }
    }
    // Written only in the constructor, so it can be read here without the lock.
    if (!_workerRunning) {
        finish();
        return;
    }
    // The delete runs on the main thread, so for a release called there _wake still exists at this
    // point, even if the worker has already seen the flag.
    _wake.notify_one();
}

void BattleLogicCalc::run()
{
    for (;;) {
        BattleRequest request;
        {
            std::unique_lock<std::mutex> lock(_requestLock);
            // The condition is tested before sleeping and after every wake-up, so a request or
            // stop that came early is not missed and a stray wake-up does nothing.
            _wake.wait(lock, [this] { return _stopRequested || !_requests.empty(); });
            if (_stopRequested) {
                _requests.clear();
                break;
            }
            request = std::move(_requests.front());
            _requests.pop_front();
        }
        // Neither lock is held during the script call, so a long calculation blocks neither queue
        // nor checkResult.
        std::string text = call(request);
        std::lock_guard<std::mutex> lock(_resultLock);
        _results.push_back(BattleResult{std::move(text), request.handler});
    }
    finish();
}

// A missing function fails in lua_pcall like any script error. Errors and results that are neither
// string nor number give an empty text, which run still files, so the handler gets its call.
std::string BattleLogicCalc::call(const BattleRequest& request)
{
    lua_State* L = _battleStack->getLuaState();
    const int top = lua_gettop(L);
    lua_getglobal(L, request.functionName.c_str());
    // Texts travel as C strings: cut at the first zero byte.
    lua_pushstring(L, request.argument.c_str());
    std::string text;
    if (lua_pcall(L, 1, 1, 0) != 0) {
        const char* message = lua_tostring(L, -1);
        fw::log("BattleLogicCalc: %s failed: %s", request.functionName.c_str(), message ? message : "?");
    } else if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
        text = lua_tostring(L, -1);
    }
    // Drops the result or the error message, so the stack does not grow from request to request.
    lua_settop(L, top);
    return text;
}

void BattleLogicCalc::finish()
{
    // The stack and the object go on the main thread, where engine objects
    // are released; the worker touches nothing after this.
    fw::Scheduler* scheduler = _scheduler;
    scheduler->performFunctionInEngineThread([this] { delete this; });
}
