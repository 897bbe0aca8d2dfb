// The battle worker as scripts use it: requests answered in order on a
// second Lua state, the main thread never waiting, release dropping what is
// queued, and workers that Lua's collection must not free.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LuaScriptTest.h"
#include "battle/BattleLogicCalc.h"
#include "battle/lua_BattleLogicCalc.h"
#include "platform/FileUtils.h"

namespace {

namespace fs = std::filesystem;

// The battle script: echoes, numbers, nothing, the state's own globals, and
// a request that waits for the test ("hold") while logging what ran.
const char* const kBattleScript = R"lua(
count = 0
local function exists(path)
  local f = io.open(path, 'r')
  if f then f:close() return true end
  return false
end
local function note(text)
  local f = io.open(folder .. '/ran.txt', 'a')
  f:write(text, '\n')
  f:close()
end
function logic_init(s)
  count = count + 1
  return 'init:' .. s .. ':' .. count
end
function logic_calc(s)
  note(s)
  if s == '42' then return 42 end
  if s == 'nothing' then return end
  if s == 'fail' then error('broken') end
  if s == 'fw' then return tostring(fw) end
  if s == 'hold' then
    local f = io.open(folder .. '/holding', 'w') f:close()
    while not exists(folder .. '/go') do end
    return 'held'
  end
  return 'calc:' .. s
end
)lua";

// Gives each test a worker script of its own in a fresh temporary folder and a main Lua state that
// has the worker class, a results table and a collect handler. Tests queue requests from Lua, then
// pump until the handlers have filled results. Workers listed in the Lua global workers are
// released by TearDown; a test that leaves that global unset has to release its worker itself, or
// the wait in TearDown fails.
class BattleLogicCalcTest : public fw::test::LuaScriptTest {
protected:
    void SetUp() override
    {
        LuaScriptTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the code below would go on with a state that may not exist.
        if (HasFatalFailure()) {
            return;
        }
        // Taken before the test makes a worker, so that TearDown waits only for those made since.
        baseline = BattleLogicCalc::liveCount();
        std::string pattern = (fs::temp_directory_path() / "battle.XXXXXX").string();
        // mkdtemp writes the real name over the X characters in place, which is why pattern is a
        // mutable string and is read only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        fs::create_directories(folder / "ComBattle");
        // The script runs in another Lua state and can't see this fixture, so the folder it writes
        // its marker files to is put in front as a global.
        std::ofstream(folder / "ComBattle" / "ThreadCalc.lua") << "folder = '" << folder.string() << "'\n"
                                                               << kBattleScript;
        savedPaths = fw::FileUtils::getInstance()->getSearchPaths();
        fw::FileUtils::getInstance()->setSearchPaths({folder.string() + "/"});
        register_all_BattleLogicCalc(L());
        run("results = {}\n"
            "function collect(text) results[#results + 1] = text end");
    }
    // Release lets a worker finish what it is running, so the search paths and the folder must
    // stay until the live count is back at the baseline.
    void TearDown() override
    {
        run("for _, w in ipairs(workers or {}) do w:release() end workers = nil");
        EXPECT_TRUE(pumpUntil([this] { return BattleLogicCalc::liveCount() == baseline; }));
        fw::FileUtils::getInstance()->setSearchPaths(savedPaths);
        fs::remove_all(folder);
        LuaScriptTest::TearDown();
    }

    // Empty texts stay visible as bars with nothing between them.
    std::string results() { return value("table.concat(results, '|')"); }

    // Polls checkResult from the script until n results arrived.
    bool pollUntil(int n, const char* worker = "w")
    {
        // Handlers run inside checkResult, on this thread, so results grows only while this loop
        // keeps calling it.
        return pumpUntil([&] {
            run(std::string(worker) + ":checkResult()");
            return value("#results") == std::to_string(n);
        });
    }

    int baseline = 0;
    fs::path folder;
    std::vector<std::string> savedPaths;
};

TEST_F(BattleLogicCalcTest, AnswersRequestsInTheOrderQueued)
{
    // The init answer ends in 1 although it comes third, because only logic_init raises the
    // script's count.
    run("w = BattleLogicCalc:new() workers = {w}\n"
        "w:calc('a', collect):calc('b', collect):init('c', collect)");
    ASSERT_TRUE(pollUntil(3));
    EXPECT_EQ(results(), "calc:a|calc:b|init:c:1");
}

TEST_F(BattleLogicCalcTest, ResultsBecomeTexts)
{
    // A number arrives as its digits, while no return value and a raised error both arrive as an
    // empty text, hence the three bars in a row. The last request holds a zero byte, and its
    // answer ends there. An error does not stop the worker, since the request after it is still
    // answered.
    run("w = BattleLogicCalc:new() workers = {w}\n"
        "for _, a in ipairs({'42', 'nothing', 'fail', 'a\\0b'}) do w:calc(a, collect) end");
    ASSERT_TRUE(pollUntil(4));
    EXPECT_EQ(results(), "42|||calc:a");
}

TEST_F(BattleLogicCalcTest, CheckResultTellsWhetherHandlersRan)
{
    run("w = BattleLogicCalc:new() workers = {w}");
    // With nothing to hand out the call returns the worker itself; once handlers have run it
    // returns nil, which the loop below takes as its sign to stop.
    EXPECT_EQ(value("w:checkResult() == w"), "true");
    run("w:calc('x', collect)");
    ASSERT_TRUE(pumpUntil([this] { return value("w:checkResult()") == "nil"; }));
    EXPECT_EQ(results(), "calc:x");
}

TEST_F(BattleLogicCalcTest, CheckResultNeverWaitsForTheWorker)
{
    run("w = BattleLogicCalc:new() workers = {w}");
    lua_getglobal(L(), "w");
    auto* worker = static_cast<BattleLogicCalc*>(tolua_tousertype(L(), -1, nullptr));
    lua_pop(L(), 1);
    ASSERT_NE(worker, nullptr);

    // Another thread holds the results as the worker does while filing.
    std::mutex gate;
    // Locked before the thread starts, so the holder is sure to stop at the gate with the results
    // still in its hands.
    std::unique_lock<std::mutex> closed(gate);
    std::atomic<bool> holding{false};
    std::thread holder([&] {
        auto results = worker->holdResults();
        holding = true;
        std::lock_guard<std::mutex> wait(gate);
    });
    // Until the holder has the results, checkResult could get them first and the test would prove
    // nothing.
    while (!holding) {
        std::this_thread::yield();
    }
    run("w:calc('x', collect)");
    // A checkResult that waited would hang here, as the holder lets go only after the unlock
    // below. These checks must not be fatal ones: returning with the thread unjoined would end the
    // whole process.
    EXPECT_FALSE(worker->checkResult());
    EXPECT_EQ(results(), "");
    closed.unlock();
    holder.join();
    ASSERT_TRUE(pollUntil(1));
    EXPECT_EQ(results(), "calc:x");
}

TEST_F(BattleLogicCalcTest, ReleaseFinishesTheCurrentRequestAndDropsTheRest)
{
    run("w = BattleLogicCalc:new()\n"
        "w:calc('hold', collect):calc('dropped1', collect):calc('dropped2', collect)");
    // The release has to come while "hold" is running; any earlier and that request could be
    // dropped with the others.
    ASSERT_TRUE(pumpUntil([this] { return fs::exists(folder / "holding"); }));
    run("w:release() w = nil");
    std::ofstream(folder / "go").close();
    // Once the worker is gone nothing more can be written to ran.txt, so the log read next is
    // complete.
    ASSERT_TRUE(pumpUntil([this] { return BattleLogicCalc::liveCount() == baseline; }));
    std::ifstream log(folder / "ran.txt");
    const std::string ran((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // Each request notes itself before doing anything else, so a dropped one that had started
    // would show as a second line.
    EXPECT_EQ(ran, "hold\n");
    EXPECT_EQ(results(), "");
}

TEST_F(BattleLogicCalcTest, EachInstanceHasItsOwnBareState)
{
    run("w1 = BattleLogicCalc:getInstance() w2 = BattleLogicCalc:getInstance() workers = {w1, w2}\n"
        "assert(w1 ~= w2)\n"
        "w1:init('p', collect) w1:init('q', collect) w1:calc('fw', collect)");
    // Two workers finish in no fixed order, so the second gets its request only after all three
    // answers of the first. The next wait is for 4 because both fill the same results table.
    ASSERT_TRUE(pollUntil(3, "w1"));
    run("w2:init('r', collect)");
    ASSERT_TRUE(pollUntil(4, "w2"));
    // Each state counts its own calls; neither has the engine's module.
    EXPECT_EQ(results(), "init:p:1|init:q:2|nil|init:r:1");
}

TEST_F(BattleLogicCalcTest, AHandlerMayReleaseItsWorker)
{
    // The first handler calls release from within the checkResult that is running it, and the
    // answer to "b" is still expected after it. The global workers stays unset, so TearDown does
    // not release this worker a second time.
    run("w = BattleLogicCalc:new()\n"
        "w:calc('a', function(t) collect(t) w:release() end):calc('b', collect)");
    ASSERT_TRUE(pumpUntil([this] {
        run("if w then w:checkResult() end");
        return value("#results") == "2";
    }));
    run("w = nil");
    EXPECT_EQ(results(), "calc:a|calc:b");
}

TEST_F(BattleLogicCalcTest, CollectingAWorkerWhileItRunsKeepsItAlive)
{
    run("w = BattleLogicCalc:new()");
    // The pointer is fetched while the global still names the worker, since the script is about to
    // drop its only reference.
    lua_getglobal(L(), "w");
    auto* worker = static_cast<BattleLogicCalc*>(tolua_tousertype(L(), -1, nullptr));
    lua_pop(L(), 1);
    ASSERT_NE(worker, nullptr);
    run("w:calc('a', collect) w:calc('b', collect)\n"
        "w = nil collectgarbage() collectgarbage()");
    ASSERT_TRUE(pumpUntil([&] {
        // Lua has no name for the worker any more, so results are asked for through the C++
        // pointer, which works only if collection left the object alive.
        worker->checkResult();
        return value("#results") == "2";
    }));
    EXPECT_EQ(results(), "calc:a|calc:b");
    worker->release();
}

TEST_F(BattleLogicCalcTest, RefusesWhatTheBindingsCannotConvert)
{
    run("w = BattleLogicCalc:new() workers = {w}");
    // The counts in the messages leave out the object before the colon: calc('a') is reported as 1
    // argument where 2 are expected.
    struct Case {
        const char* code;
        const char* error;
    };
    const Case cases[] = {
        {"w:calc({}, collect)", "invalid arguments in function 'lua_fw_battle_thread_BattleLogicCalc_calc'"},
        {"w:init(true, collect)", "invalid arguments in function 'lua_fw_battle_thread_BattleLogicCalc_init'"},
        {"w:calc('a')", "BattleLogicCalc:calc has wrong number of arguments: 1, was expecting 2 \n"},
        {"BattleLogicCalc:getInstance(1)",
         "BattleLogicCalc:getInstance has wrong number of arguments: 1, was expecting 0\n "},
    };
    for (const Case& c : cases) {
        // The text is searched for, not compared whole, so anything Lua puts around the message
        // does not matter. The code runs a second time only when the check fails, to show what it
        // gave.
        EXPECT_NE(errorOf(c.code).find(c.error), std::string::npos) << c.code << " gave " << errorOf(c.code);
    }
}

} // namespace
