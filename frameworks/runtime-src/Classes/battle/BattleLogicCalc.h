// Battle calculations on a worker thread with a Lua state of its own: the
// main thread queues requests (a text and a handler of the main state), the
// worker calls the battle script's global function with the text, and
// checkResult hands each answer to its handler on the main thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

namespace fw {
class LuaStack;
class Scheduler;
} // namespace fw

class BattleLogicCalc {
public:
    // The script whose "logic_init" and "logic_calc" the worker calls.
    static constexpr const char* kScript = "ComBattle/ThreadCalc";

    // A new worker on every call; there is no shared one.
    static BattleLogicCalc* getInstance();
    BattleLogicCalc();
    BattleLogicCalc(const BattleLogicCalc&) = delete;
    BattleLogicCalc& operator=(const BattleLogicCalc&) = delete;

    void init(const std::string& argument, int handler);
    void calc(const std::string& argument, int handler);
    // Calls the handlers of the finished requests, oldest first; returns at
    // once when the worker is filing a result. True when any ran.
    bool checkResult();
    // The worker finishes its request, drops the rest and frees the object
    // on the main thread; nothing may use it afterwards.
    void release();

    // Workers constructed and not yet freed.
    static int liveCount();
    // Holds the result list as the worker does while filing (for tests).
    std::unique_lock<std::mutex> holdResults() { return std::unique_lock<std::mutex>(_resultLock); }

private:
    struct BattleRequest {
        std::string functionName;
        std::string argument;
        int handler = 0;
    };
    struct BattleResult {
        std::string text;
        int handler = 0;
    };

    ~BattleLogicCalc();
    void queue(const char* functionName, const std::string& argument, int handler);
    void run();
    std::string call(const BattleRequest& request);
    void finish();

    fw::LuaStack* _battleStack = nullptr;
    fw::Scheduler* _scheduler = nullptr;
    std::mutex _requestLock;
    std::condition_variable _wake;
    bool _stopRequested = false;
    bool _workerRunning = false;
    std::deque<BattleRequest> _requests;
    std::mutex _resultLock;
    std::deque<BattleResult> _results;
};
