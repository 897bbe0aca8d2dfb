// The script helpers without a class binding (fw.utils, the global matrix
// functions), the console's and texture cache's hand-written methods, and the
// delay action with its base's bindings, driven from scripts on the Lua engine.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../console/ConsoleTestSupport.h"
#include "2d/Node.h"
#include "2d/actions/ActionInterval.h"
#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "LuaEngineTestSupport.h"
#include "base/Console.h"
#include "base/Scheduler.h"
#include "platform/Image.h"
#include "renderer/TextureCache.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaRegistrations.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace fw::test {
namespace {

// Results as text: numbers rounded to three decimals, arrays in brackets,
// keyed tables with their keys sorted, "n=<count>" first.
const char* const kShow = R"(
function show(...)
    local function one(v)
        local t = type(v)
        if t == 'number' then
            local r = math.floor(v * 1000 + 0.5) / 1000
            if r == 0 then r = 0 end
            return string.format('%g', r)
        end
        if t == 'userdata' then return tolua.type(v) end
        if t ~= 'table' then return tostring(v) end
        local items = {}
        if #v > 0 then
            for i = 1, #v do items[i] = one(v[i]) end
            return '[' .. table.concat(items, ',') .. ']'
        end
        local keys = {}
        for k in pairs(v) do keys[#keys + 1] = k end
        table.sort(keys)
        for i, k in ipairs(keys) do items[i] = k .. '=' .. one(v[k]) end
        return '{' .. table.concat(items, ',') .. '}'
    end
    local out = {'n=' .. select('#', ...)}
    for i = 1, select('#', ...) do out[#out + 1] = one((select(i, ...))) end
    return table.concat(out, ' ')
end
I = {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1}
T = {1,0,0,0, 0,1,0,0, 0,0,1,0, 1,2,3,1}
S = {2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1}
)";

// The thread the tests run on, which is the engine's main thread.
std::thread::id mainThreadId()
{
    // A static local is set once, by the first caller, so this function gives the right answer
    // only if its first call comes from the main thread.
    static const std::thread::id id = std::this_thread::get_id();
    return id;
}

// The checks compare strings: attempt() turns a chunk into its error text, and shown() turns an
// expression list into the text that the Lua function show() makes of it. The fixtures for
// captures and for the console build on this one.
class UtilsBindingsTest : public LuaEngineTest {
protected:
    void SetUp() override
    {
        // Called for its side effect: it fixes the id before any worker thread could be the first
        // to ask.
        mainThreadId();
        LuaEngineTest::SetUp();
        // Defines show() and the matrices I, T and S as globals, which shown() and the matrix
        // tests rely on. Nothing below can work if this chunk fails, hence the assertion.
        ASSERT_EQ(run(kShow), 0);
        // Whether the calling thread is the main thread.
        lua_pushcfunction(L(), [](lua_State* L) {
            // The id comes from a function and not from a capture, because a lambda with captures
            // does not convert to the plain function pointer Lua takes.
            lua_pushboolean(L, std::this_thread::get_id() == mainThreadId());
            return 1;
        });
        lua_setglobal(L(), "onMainThread");
    }

    // Runs code; "" when it ran (its one result as text in *out), else the
    // error text.
    std::string attempt(const std::string& code, std::string* out = nullptr)
    {
        // Starts from an empty stack, so index -1 below is the chunk's own result or error.
        lua_settop(L(), 0);
        // Loading leaves the compiled chunk on the stack for lua_pcall to consume. If either step
        // fails, the message is on top instead, so one branch can handle syntax and run-time
        // errors alike.
        if (luaL_loadstring(L(), code.c_str()) != 0 || lua_pcall(L(), 0, 1, 0) != 0) {
            // lua_tostring gives null for an error value that is neither a string nor a number,
            // and a std::string must not be built from null. The text is copied before the stack
            // is cleared, since the characters belong to Lua.
            std::string error = lua_tostring(L(), -1) ? lua_tostring(L(), -1) : "?";
            lua_settop(L(), 0);
            return error;
        }
        // Exactly one result was asked for, so a chunk that returns nothing leaves nil here, and
        // nil becomes "". Booleans become "" too, as lua_tostring converts only strings and
        // numbers.
        if (out) {
            *out = lua_tostring(L(), -1) ? lua_tostring(L(), -1) : "";
        }
        lua_settop(L(), 0);
        return "";
    }

    // What show() makes of the expression list.
    std::string shown(const std::string& expressions)
    {
        std::string out;
        // show() puts the number of values first, which tells a call without results ("n=0") from
        // one that returns nil ("n=1 nil"). An error shows up as a failed expectation here, so a
        // test that expects "n=0" also proves that nothing was raised.
        EXPECT_EQ(attempt("return show(" + expressions + ")", &out), "") << expressions;
        return out;
    }
};

TEST_F(UtilsBindingsTest, UtilsTableAndGlobalFunctionsAreRegistered)
{
    // Functions add 1 and anything else adds 100, so the sum of 2 means exactly two entries, both
    // functions. A stray value would push it past 100.
    EXPECT_EQ(shown("(function() local n = 0 for k, v in pairs(fw.utils) do "
                    "n = n + (type(v) == 'function' and 1 or 100) end return n end)()"),
              "n=1 2");
    EXPECT_EQ(shown("type(fw.utils.captureScreen), type(fw.utils.findChildren)"), "n=2 function function");
    for (const char* name :
         {"mat4_getInversed", "mat4_transformVector", "mat4_decompose", "mat4_multiply", "mat4_translate",
          "mat4_createRotationZ", "mat4_setIdentity", "mat4_createTranslation", "mat4_createRotation", "vec3_cross"}) {
        EXPECT_EQ(shown(std::string("type(") + name + ")"), "n=1 function") << name;
    }
    // Registering again keeps the one table.
    EXPECT_EQ(run("utilsBefore = fw.utils"), 0);
    EXPECT_EQ(register_utils_bindings(L()), 0);
    EXPECT_EQ(register_math_bindings(L()), 0);
    // A null state is accepted and reported with the same 0 as a normal registration.
    EXPECT_EQ(register_utils_bindings(nullptr), 0);
    // rawequal compares identity, so a new table with the same contents would not pass.
    EXPECT_EQ(shown("rawequal(utilsBefore, fw.utils)"), "n=1 true");
}

TEST_F(UtilsBindingsTest, MatrixFunctions)
{
    struct Case {
        const char* call;
        const char* expected;
    };
    // Matrices are flat tables of 16 numbers with the translation in the 13th to 15th. Multiplying
    // T by S keeps the translation at 1,2,3, so the scale applies first; the other order would
    // double it. A vector with w = 1 is moved, (1,1,1) to (2,3,4), while w = 0 leaves it in place.
    // Passing plain numbers gives back only x, y and z. The quarter turns have tiny cosine
    // residues that show() rounds away.
    const Case cases[] = {
        {"mat4_multiply(I, T)", "n=1 [1,0,0,0,0,1,0,0,0,0,1,0,1,2,3,1]"},
        {"mat4_multiply(T, S)", "n=1 [2,0,0,0,0,2,0,0,0,0,2,0,1,2,3,1]"},
        {"mat4_translate(I, {x = 1, y = 2, z = 3})", "n=1 [1,0,0,0,0,1,0,0,0,0,1,0,1,2,3,1]"},
        {"mat4_getInversed(S)", "n=1 [0.5,0,0,0,0,0.5,0,0,0,0,0.5,0,0,0,0,1]"},
        {"mat4_transformVector(T, {x = 1, y = 1, z = 1, w = 1})", "n=1 {w=1,x=2,y=3,z=4}"},
        {"mat4_transformVector(T, {x = 1, y = 1, z = 1, w = 0}, 'extra')", "n=1 {w=0,x=1,y=1,z=1}"},
        {"mat4_transformVector(T, 1, 1, 1, 1)", "n=1 {x=2,y=3,z=4}"},
        {"mat4_transformVector(T, 1, 1, 1, 1, 'extra')", "n=1 {x=2,y=3,z=4}"},
        {"mat4_createRotationZ(I, math.pi / 2)", "n=1 [0,1,0,0,-1,0,0,0,0,0,1,0,0,0,0,1]"},
        {"mat4_setIdentity(T)", "n=1 [1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]"},
        {"mat4_createTranslation(1, 2, 3)", "n=1 [1,0,0,0,0,1,0,0,0,0,1,0,1,2,3,1]"},
        {"mat4_createTranslation({x = 1, y = 2, z = 3})", "n=1 [1,0,0,0,0,1,0,0,0,0,1,0,1,2,3,1]"},
        {"mat4_createRotation({x = 0, y = 0, z = 1}, math.pi / 2)", "n=1 [0,1,0,0,-1,0,0,0,0,0,1,0,0,0,0,1]"},
        {"mat4_createRotation({x = 0, y = 0, z = 0, w = 1})", "n=1 [1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]"},
        {"vec3_cross({x = 1, y = 0, z = 0}, {x = 0, y = 1, z = 0})", "n=1 {x=0,y=0,z=1}"},
        {"vec3_cross({x = 0, y = 1, z = 0}, {x = 1, y = 0, z = 0}, {x = 9, y = 9, z = 9})", "n=1 {x=0,y=0,z=-1}"},
        // Components asked for by a value that converts; an explicit nil
        // leaves one out, an absent argument is no nil.
        {"mat4_decompose(mat4_multiply(T, S), {x = 0, y = 0, z = 0}, nil, nil)", "n=1 {scale={x=2,y=2,z=2}}"},
        {"mat4_decompose(T, nil, {x = 0, y = 0, z = 0, w = 1}, nil)", "n=1 {rotation={w=1,x=0,y=0,z=0}}"},
        {"mat4_decompose(T, nil, nil, {x = 0, y = 0, z = 0})", "n=1 {translation={x=1,y=2,z=3}}"},
        {"mat4_decompose(T)", "n=0"},
        {"mat4_decompose(T, nil, nil, nil)", "n=0"},
        {"mat4_decompose(T, 'scale', nil, nil)", "n=0"},
        // Wrong counts and failed conversions: no result, no error.
        {"mat4_createTranslation(1, 2)", "n=0"},
        {"mat4_transformVector(T, 1, 1, 1)", "n=0"},
        {"mat4_transformVector(T, 'v')", "n=0"},
        {"mat4_multiply({1, 2, 3}, I)", "n=0"},
        {"mat4_multiply(I)", "n=0"},
        {"mat4_getInversed('x')", "n=0"},
        {"mat4_getInversed({1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1, 5})", "n=0"},
        {"mat4_translate(I, {x = 1, y = 2, z = 3}, 'extra')", "n=0"},
        {"mat4_setIdentity({1, 2})", "n=0"},
        {"mat4_createRotationZ(nil, 1)", "n=0"},
        {"mat4_createRotation()", "n=0"},
        {"vec3_cross({x = 1, y = 0, z = 0})", "n=0"},
        {"vec3_cross({x = 1, y = 0, z = 0}, 5)", "n=0"},
    };
    for (const Case& c : cases) {
        // The calls share I, T and S, so the expected values also depend on no function changing
        // its arguments in place: T still has its translation after mat4_setIdentity(T).
        EXPECT_EQ(shown(c.call), c.expected) << c.call;
    }
}

TEST_F(UtilsBindingsTest, FindChildrenListsMatchesAndRefusesWhatIsNoNode)
{
    // The tree is a root with three children named "hit", "miss" and "hit", which gives a name
    // with two matches, one with a single match and, with "none", one without any.
    Node* root = Node::create();
    Node* inner = Node::create();
    inner->setName("hit");
    root->addChild(inner);
    Node* other = Node::create();
    other->setName("miss");
    root->addChild(other);
    Node* second = Node::create();
    second->setName("hit");
    root->addChild(second);
    // Passes the native root to the scripts under its script type, which the binding checks its
    // first argument against.
    setGlobal("root", root, "fw.Node");

    EXPECT_EQ(shown("fw.utils:findChildren(root, 'hit')"), "n=1 [fw.Node,fw.Node]");
    // The result must be the very script object that getChildByName gives for the same node, not a
    // second wrapper around it.
    EXPECT_EQ(shown("rawequal(fw.utils:findChildren(root, 'miss')[1], root:getChildByName('miss'))"), "n=1 true");
    // No match gives an empty table and not nil, so scripts can loop over the result without a
    // check. Leaving the name out does the same.
    EXPECT_EQ(shown("fw.utils:findChildren(root, 'none')"), "n=1 {}");
    EXPECT_EQ(shown("fw.utils:findChildren(root)"), "n=1 {}");

    const std::string refused = "invalid arguments in function 'tolua_fw_utils_findChildren'";
    for (const char* call : {"fw.utils:findChildren(nil, 'hit')", "fw.utils:findChildren()",
                             "fw.utils:findChildren({}, 'hit')", "fw.utils:findChildren(root, {})"}) {
        // The rows cover a nil, an absent and a plain table in place of the node, and a table in
        // place of the name; all are refused with one text.
        EXPECT_TRUE(endsWith(attempt(call), refused)) << call;
    }
}

TEST_F(UtilsBindingsTest, CaptureWhilePendingIsDroppedAndReleasesItsFunction)
{
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // The dispatcher belongs to the shared director, so its state is noted here and put back after
    // the frame event. It has to be enabled for that event to reach the waiting capture.
    const bool wasEnabled = dispatcher->isEnabled();
    dispatcher->setEnabled(true);
    // Functions are counted relative to this value, because the engine may already hold others.
    const int before = heldFunctions();
    ASSERT_EQ(attempt("fw.utils:captureScreen(makeRecorder('first'), 'first.png')"), "");
    // The capture keeps its function until the frame is over, hence one more than before.
    EXPECT_EQ(heldFunctions(), before + 1);
    ASSERT_EQ(attempt("fw.utils:captureScreen(makeRecorder('second'), 'second.png')"), "");
    // The second request came while the first was pending. The count has not grown, so the
    // function of the dropped request was let go at once.
    EXPECT_EQ(heldFunctions(), before + 1);
    EXPECT_TRUE(endsWith(attempt("fw.utils:captureScreen(makeRecorder('x'), {})"),
                         "invalid arguments in function 'tolua_fw_utils_captureScreen'"));
    // The call with a table for the file name failed after its function had been created; a
    // refused call must not hold on to it.
    EXPECT_EQ(heldFunctions(), before + 1);
    // End of the frame: the capture leaves the listeners (without a view it
    // reads nothing back and gives no answer).
    dispatcher->dispatchCustomEvent(Director::EVENT_AFTER_DRAW);
    dispatcher->setEnabled(wasEnabled);
    EXPECT_TRUE(calls().empty());
}

TEST_F(UtilsBindingsTest, AddImageAsyncAnswersOnceAndReleasesTheFunction)
{
    setGlobal("cache", Director::getInstance()->getTextureCache(), "fw.TextureCache");
    const int before = heldFunctions();
    // A missing file answers at once, with nil.
    EXPECT_EQ(shown("cache:addImageAsync('nowhere.png', makeRecorder('loaded'))"), "n=0");
    // A recorder notes its own name followed by the argument it got, so a single "loaded nil"
    // proves one answer and a nil texture.
    EXPECT_EQ(calls(), std::vector<std::string>{"loaded nil"});
    EXPECT_EQ(heldFunctions(), before);
    // Inside a coroutine the answer comes on the coroutine's own stack.
    EXPECT_EQ(shown("coroutine.wrap(function() cache:addImageAsync('nowhere.png', makeRecorder('co')) "
                    "return 'done' end)()"),
              "n=1 done");
    // The record still holds the entry from the first call, so only the newest one is looked at.
    EXPECT_EQ(calls().back(), "co nil");
    EXPECT_EQ(heldFunctions(), before);
    // An error in the function ends that call only.
    EXPECT_EQ(shown("cache:addImageAsync('nowhere.png', function() error('boom') end)"), "n=0");
    // A number in place of the function is tolerated: the call gives no result and raises nothing.
    EXPECT_EQ(shown("cache:addImageAsync('nowhere.png', 42)"), "n=0");
    // Covers both calls above: the function that raised an error was released like one that
    // returned, and the number left nothing held.
    EXPECT_EQ(heldFunctions(), before);

    EXPECT_TRUE(endsWith(attempt("cache:addImageAsync('nowhere.png')"),
                         "fw.TextureCache:addImageAsync function of TextureCache has wrong number of arguments: 1, "
                         "was expecting 2\n"));
    EXPECT_TRUE(endsWith(attempt("cache:addImageAsync({}, makeRecorder('x'))"),
                         "invalid arguments in function 'lua_fw_TextureCache_addImageAsync'"));
    EXPECT_TRUE(endsWith(attempt("cache.addImageAsync({}, 'a.png', makeRecorder('x'))"),
                         "invalid 'self' in function 'lua_fw_TextureCache_addImageAsync'"));
    // Three refused calls, two of them with a recorder among their arguments, must leave no
    // function held either.
    EXPECT_EQ(heldFunctions(), before);
}

// A director drawing into a 32 x 32 headless view.
class CaptureBindingsTest : public UtilsBindingsTest {
protected:
    void SetUp() override
    {
        // The context is opened before the engine starts. On a machine without one, the skip
        // returns here, so the base SetUp does not run and TearDown must know about it.
        if (!gl.open(32, 32)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << gl.why << ")";
        }
        UtilsBindingsTest::SetUp();
        auto* view = new HeadlessGLView();
        view->setFrameSize(32, 32);
        Director::getInstance()->setOpenGLView(view);
        // Gives up the reference from `new`; from here on the director's hold keeps the view
        // alive.
        view->release();
    }
    void TearDown() override
    {
        // googletest calls TearDown after a skipped SetUp as well. An absent context means the
        // base was never set up, so there is nothing to tear down.
        if (gl.context) {
            // The engine goes first, while the context is still open, because its teardown may
            // still have to release GL objects.
            UtilsBindingsTest::TearDown();
            gl.close();
        }
    }

    HeadlessGL gl;
};

TEST_F(CaptureBindingsTest, ACaptureAnswersOnceOnTheMainThreadAfterTheFrame)
{
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    const bool wasEnabled = dispatcher->isEnabled();
    dispatcher->setEnabled(true);
    const int before = heldFunctions();
    const std::string shot = dir + "/shot.png";
    // The function notes its success flag, the path and whether it ran on the main thread, so one
    // recorded line checks all three.
    ASSERT_EQ(attempt("fw.utils:captureScreen(function(ok, path)\n"
                      "    calls[#calls + 1] = tostring(ok) .. ' ' .. path .. ' ' .. tostring(onMainThread())\n"
                      "end, '" +
                      shot + "')"),
              "");
    EXPECT_TRUE(calls().empty()) << "nothing before the frame is drawn";
    // Plays the end of a drawn frame by hand; this event is what the pending capture waits for.
    dispatcher->dispatchCustomEvent(Director::EVENT_AFTER_DRAW);
    dispatcher->setEnabled(wasEnabled);
    // The picture is written on a worker; the answer comes through the
    // main thread's queue. The bound only keeps a broken capture from
    // hanging the suite.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (calls().empty() && std::chrono::steady_clock::now() < until) {
        // Updating the scheduler runs what other threads have queued for the main thread. Without
        // it the answer would stay in the queue until the time limit.
        Director::getInstance()->getScheduler()->update(0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The comparison takes in the whole record, so a second answer noted by then would fail it, as
    // would a changed path or a call on the worker.
    EXPECT_EQ(calls(), std::vector<std::string>{"true " + shot + " true"});
    EXPECT_EQ(heldFunctions(), before);
    Image image;
    // Loading the picture shows that the file was complete when the answer came, and its width of
    // 32 matches the view's frame.
    ASSERT_TRUE(image.initWithImageFile(shot));
    EXPECT_EQ(image.getWidth(), 32);
}

TEST_F(CaptureBindingsTest, AnImageLoadedInTheBackgroundAnswersOnceOnTheMainThread)
{
    // Four by four pixels with four bytes each, 64 bytes in all, every one at its full value.
    std::vector<unsigned char> rgba(4 * 4 * 4, 255);
    Image picture;
    ASSERT_TRUE(picture.initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), 4, 4, 8, false));
    // Written to the fixture's directory, while the script below asks for the bare name
    // 'async.png', so the load also depends on that directory being searched.
    ASSERT_TRUE(picture.saveToFile(dir + "/async.png", false));
    setGlobal("cache", Director::getInstance()->getTextureCache(), "fw.TextureCache");
    const int before = heldFunctions();
    ASSERT_EQ(attempt("cache:addImageAsync('async.png', function(texture)\n"
                      "    calls[#calls + 1] = tolua.type(texture) .. ' ' .. texture:getPixelsWide() .. ' ' .. "
                      "tostring(onMainThread())\n"
                      "end)"),
              "");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (calls().empty() && std::chrono::steady_clock::now() < until) {
        // The decoded image becomes a texture on this thread, and the answer follows from the same
        // queue, so nothing arrives unless the scheduler is updated.
        Director::getInstance()->getScheduler()->update(0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One more round after the answer gives a wrongly repeated one the chance to arrive before the
    // record is compared.
    Director::getInstance()->getScheduler()->update(0.0f);
    EXPECT_EQ(calls(), std::vector<std::string>{"fw.Texture2D 4 true"});
    EXPECT_EQ(heldFunctions(), before);
}

// Offers the director's own console to scripts as the global `console`, and natively through the
// member of the same name.
class ConsoleBindingsTest : public UtilsBindingsTest {
protected:
    void SetUp() override
    {
        UtilsBindingsTest::SetUp();
        console = Director::getInstance()->getConsole();
        ASSERT_NE(console, nullptr);
        setGlobal("console", console, "fw.Console");
    }

    Console* console = nullptr;
};

TEST_F(ConsoleBindingsTest, WaitAndSend)
{
    // Zero, a negative number and a value that is no number all return without a result and
    // without an error. A positive wait is left out, as it would only slow the suite down.
    EXPECT_EQ(shown("console:wait(0)"), "n=0");
    EXPECT_EQ(shown("console:wait(-3)"), "n=0");
    EXPECT_EQ(shown("console:wait('soon')"), "n=0");

    int fds[2];
    // A connected pair stands in for a console client: the script writes to fds[0], and the test
    // reads the other end.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    lua_pushinteger(L(), fds[0]);
    lua_setglobal(L(), "fd");
    // The whole text goes, zero bytes included.
    EXPECT_EQ(shown("console:send(fd, 'a\\0b')"), "n=0");
    char buffer[8] = {};
    ASSERT_EQ(read(fds[1], buffer, sizeof(buffer)), 3);
    // Compared as memory, because a string comparison would stop at the zero byte and miss the b.
    EXPECT_EQ(std::memcmp(buffer, "a\0b", 3), 0);
    // A peer that left costs the text, not the process.
    close(fds[1]);
    // Writing to a socket whose peer has closed normally raises SIGPIPE, which ends a process by
    // default. Reaching the next line shows that this did not happen.
    EXPECT_EQ(shown("console:send(fd, 'lost')"), "n=0");
    close(fds[0]);
    // An invalid descriptor, and below it a value that is no number, are passed over quietly, in
    // contrast to the wrong argument counts in the table that follows.
    EXPECT_EQ(shown("console:send(-1, 'nowhere')"), "n=0");
    EXPECT_EQ(shown("console:send('x', 'y')"), "n=0");

    struct Case {
        const char* call;
        const char* text;
    };
    const Case wrong[] = {
        {"console:wait()", "fw.Console:wait has wrong number of arguments: 0, was expecting 1"},
        {"console:wait(1, 2)", "fw.Console:wait has wrong number of arguments: 2, was expecting 1"},
        {"console:send(1)", "fw.Console:send has wrong number of arguments: 1, was expecting 2"},
        {"console:addCommand({name = 'x'})", "fw.Console:addCommand has wrong number of arguments: 1, was expecting 2"},
        {"console.wait({}, 0)", "invalid 'self' in function 'lua_fw_Console_wait'"},
    };
    for (const Case& c : wrong) {
        const std::string error = attempt(c.call);
        // These texts are expected without trailing blanks, and only the end of the error has to
        // match.
        EXPECT_TRUE(endsWith(error, c.text)) << c.call << ": " << error;
    }
}

TEST_F(ConsoleBindingsTest, ACommandFromAClientRunsItsHandlerOnTheMainThread)
{
    int port = 0;
    {
        // The port is known only from the line the console logs as it starts, so the log is
        // captured around the call. The block ends the capture, and `port` is declared outside it
        // to survive.
        LogCapture capture;
        // Port 0 lets the system pick a free one, so runs side by side do not collide.
        ASSERT_TRUE(console->listenOnTCP(0));
        port = portFromStartLine(LogCapture::lines());
    }
    ASSERT_GT(port, 0);
    // The handler answers the client itself, and notes the thread it ran on.
    EXPECT_EQ(shown("rawequal(console:addCommand({name = 'hi', help = 'says hi'}, function(fd, args)\n"
                    "    calls[#calls + 1] = 'hi ' .. args .. ' ' .. tostring(onMainThread())\n"
                    "    console:send(fd, 'hello ' .. args .. '\\n')\n"
                    "end), console)"),
              "n=1 true");
    // Looks the command up natively to see that the name and the help text from the script's table
    // arrived.
    Console::Command* command = console->getCommand("hi");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->getHelp(), "says hi");

    Client client(port);
    ASSERT_TRUE(client.connected());
    // The handler is queued for this thread, which is busy reading from the client. The read
    // therefore calls this function while it waits; without it, listener and test would wait for
    // each other.
    auto pump = [] { Director::getInstance()->getScheduler()->update(0.0f); };
    // The greeting prompt must be read first, or the next read would end on it instead of on the
    // one after the answer.
    ASSERT_EQ(client.readUntilEndsWith("> "), "> ");
    // The listener waits for the main thread, so the answer comes before
    // the prompt.
    client.send("hi x\n");
    // Expecting both in one piece fixes their order: the handler's text first, then the prompt.
    EXPECT_EQ(client.readUntilEndsWith("> ", pump), "hello x\n> ");
    EXPECT_EQ(calls(), std::vector<std::string>{"hi x true"});

    // Once the console's handlers are gone, the command finds nothing to
    // call; the client still gets its prompt.
    clearCalls();
    // Removes only the script functions tied to the console. The command itself stays registered,
    // so the next line from the client still finds it.
    ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(console);
    client.send("hi y\n");
    EXPECT_EQ(client.readUntilEndsWith("> ", pump), "> ");
    EXPECT_TRUE(calls().empty());
    // The client leaves before the console stops listening.
    client.close();
    console->stop();

    // No table: no command, still self.
    EXPECT_EQ(shown("rawequal(console:addCommand('bye', makeRecorder('bye')), console)"), "n=1 true");
    EXPECT_EQ(console->getCommand("bye"), nullptr);
    // The console belongs to the director, so the command added by this test is taken out again.
    console->delCommand("hi");
}

TEST_F(UtilsBindingsTest, DelayTimeWaitsAndIsBoundUnderItsBase)
{
    // Speed hands its inner action back as the delay it is.
    EXPECT_EQ(
        shown("(function() local d = fw.DelayTime:create(1) local inner = fw.Speed:create(d, 0.5):getInnerAction()"
              " return rawequal(inner, d), tolua.type(inner), inner:getDuration() end)()"),
        "n=3 true fw.DelayTime 1");
    // Lua evaluates the list from left to right, so the first getDuration sees the fresh object's
    // 0 and the second sees the 2 set by the call in between.
    EXPECT_EQ(shown("(function() local d = fw.DelayTime:new() return tolua.type(d), d:getDuration(), "
                    "d:initWithDuration(2), d:getDuration(), d:getElapsed() end)()"),
              "n=5 fw.DelayTime 0 true 2 0");
    // The base's amplitude keeps nothing.
    EXPECT_EQ(shown("(function() local d = fw.DelayTime:create(1) d:setAmplitudeRate(2) "
                    "return d:getAmplitudeRate() end)()"),
              "n=1 0");
    // The expected text includes the line break and blank at its end, as for the other creators
    // with a single form.
    EXPECT_TRUE(endsWith(attempt("fw.DelayTime:create()"),
                         "fw.DelayTime:create has wrong number of arguments: 0, was expecting 1\n "));
    EXPECT_TRUE(
        endsWith(attempt("fw.DelayTime:create('long')"), "invalid arguments in function 'lua_fw_DelayTime_create'"));

    // Natively: a run changes nothing on the target and ends after the
    // duration; copies and reversals are new delays of the same length.
    DelayTime* delay = DelayTime::create(0.5f);
    ASSERT_NE(delay, nullptr);
    Node* node = Node::create();
    node->setPosition(3, 4);
    delay->startWithTarget(node);
    // The first step only starts the clock, so it is given no time. After it, 0.25 + 0.25 reaches
    // the duration of 0.5 exactly; without it, the first quarter would not count and the delay
    // would not be done below.
    delay->step(0.0f);
    delay->step(0.25f);
    EXPECT_FALSE(delay->isDone());
    delay->step(0.25f);
    EXPECT_TRUE(delay->isDone());
    // The position set before the start is unchanged, so the delay did not touch its target.
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));
    // Both calls must return the same pointer type for this list to compile, so it also fixes that
    // reversing a delay gives a delay.
    for (DelayTime* copy : {delay->clone(), delay->reverse()}) {
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, delay);
        EXPECT_FLOAT_EQ(copy->getDuration(), 0.5f);
        // The original has run to its end by now; the new ones must not take over its elapsed
        // time.
        EXPECT_FLOAT_EQ(copy->getElapsed(), 0.0f);
    }
}

} // namespace
} // namespace fw::test
