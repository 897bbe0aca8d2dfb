// SocketManager and SocketListener as scripts use them: one event per frame
// to the plain or the extended handler, the argument rules, and objects that
// Lua's collection must not free while their threads run.
#include <gtest/gtest.h>

#include <string>

#include "Compression.h"
#include "LoopbackPeer.h"
#include "LuaScriptTest.h"
#include "SocketManager.h"
#include "lua_SocketManager.h"

namespace {

class SocketScriptTest : public fw::test::LuaScriptTest {
protected:
    void SetUp() override
    {
        LuaScriptTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is checked here
        // before the Lua state is used.
        if (HasFatalFailure()) {
            return;
        }
        baseline = SocketManager::liveCount();
        register_all_SocketManager(L());
        register_all_SocketListener(L());
        // record joins the arguments of one call with commas. select('#') also counts nils, which
        // a table length would not do reliably, and the extra parentheses cut select's results
        // down to one value for tostring.
        run("calls = {}\n"
            "function record(...)\n"
            "  local n = select('#', ...)\n"
            "  local parts = {}\n"
            "  for i = 1, n do parts[i] = tostring((select(i, ...))) end\n"
            "  calls[#calls + 1] = table.concat(parts, ',')\n"
            "end\n"
            "manager = SocketManager:new()\n"
            "listener = manager:getListener()");
        // A newly scheduled step starts counting time at the next frame.
        frame();
    }
    void TearDown() override
    {
        // A test that has ended the manager itself sets the global to nil, and then there is
        // nothing to destroy. The wait keeps the base class from tearing down while a manager is
        // still alive.
        run("if manager then manager:destroy() manager = nil end");
        EXPECT_TRUE(pumpUntil([this] { return SocketManager::liveCount() == baseline; }));
        LuaScriptTest::TearDown();
    }

    // Calls are joined with '|' and arguments with ','. "1,nil,open|2,7,hi" is two calls with
    // three arguments each.
    std::string calls() { return value("table.concat(calls, '|')"); }

    int baseline = 0;
};

TEST_F(SocketScriptTest, TheExtendedHandlerGetsTheMessageIdApart)
{
    // The handler gets code, id and text. The first four bytes are a little-endian id: 2 + 1 * 256
    // = 258. Two bytes are too few for one, so that message comes with a nil id and its text
    // whole, as do the events that aren't data.
    run("listener:setExtFuncID(record)\n"
        "listener:onReceiveNewData('\\2\\1\\0\\0hello')\n"
        "listener:onOpen()\n"
        "listener:onReceiveNewData('\\1\\2')\n"
        "listener:onError(7)");
    // One frame for each of the four queued events.
    for (int i = 0; i < 4; ++i) {
        frame();
    }
    EXPECT_EQ(calls(), "2,258,hello|1,nil,open|2,nil,\1\2|3,nil,onError code=7");
}

TEST_F(SocketScriptTest, OnlyThePlainHandlerRunsWhenBothAreSet)
{
    // The extended handler is set first and stays set, so it is the presence of the plain one that
    // decides.
    run("listener:setExtFuncID(function(...) calls[#calls + 1] = 'ext' end)\n"
        "listener:setFuncID(record)\n"
        "listener:onReceiveNewData('\\2\\1\\0\\0hello')\n"
        "listener:onReconnectOpen()");
    frame();
    frame();
    // The plain handler doesn't get the id split off. Its text starts with the id bytes and ends
    // at the first zero, which leaves just \2\1 of the whole message.
    EXPECT_EQ(calls(), std::string("2,\2\1|6,reconnectOpen"));
}

TEST_F(SocketScriptTest, DeliversOneEntryPerFrameOldestFirst)
{
    run("listener:setFuncID(record)\n"
        "for i = 1, 10 do listener:callbackLua(i, 'e' .. i) end");
    for (int i = 1; i <= 10; ++i) {
        frame();
        // Checked after each frame, so delivering two entries at once fails even if the final
        // order is right.
        EXPECT_EQ(value("#calls"), std::to_string(i));
    }
    EXPECT_EQ(calls(), "1,e1|2,e2|3,e3|4,e4|5,e5|6,e6|7,e7|8,e8|9,e9|10,e10");
}

TEST_F(SocketScriptTest, TextsReachTheScriptCutAtAZeroByte)
{
    // The text holds five bytes, of which the script sees the two before the zero. The heartbeat
    // after it shows that the cut text doesn't disturb the next entry.
    run("listener:setFuncID(record)\n"
        "listener:onReceiveNewData('ab\\0cd')\n"
        "listener:onReceiveHeartBeat()");
    frame();
    frame();
    EXPECT_EQ(calls(), "2,ab|100,heart beat");
}

TEST_F(SocketScriptTest, DiscardingAnEntryMakesTheNextOneDelivered)
{
    // From Lua the call returns the manager and not the entry it removed, so a script can use it
    // only to discard the oldest one.
    run("listener:setFuncID(record)\n"
        "listener:callbackLua(1, 'first')\n"
        "listener:callbackLua(2, 'second')\n"
        "assert(manager:getAndRemoveMessageFromReceiveQueue() == manager)");
    frame();
    // A second frame, so that 'first' would show up if it had only been delayed.
    frame();
    EXPECT_EQ(calls(), "2,second");
}

TEST_F(SocketScriptTest, AListenerWithoutAManagerDropsItsEvents)
{
    // The handler is set, so the missing manager is the only thing that can keep these events from
    // being delivered.
    run("lone = SocketListener:new()\n"
        "lone:setFuncID(record)\n"
        "lone:onOpen()\n"
        "lone:callbackLua(2, 'x')");
    frame();
    EXPECT_EQ(calls(), "");
}

TEST_F(SocketScriptTest, RefusesWhatTheBindingsCannotConvert)
{
    struct Case {
        const char* code;
        const char* error;
    };
    // A table with the right fields is refused as well, so a script can't put an entry into the
    // receive queue this way. The spaces and line breaks at the ends of the texts are part of what
    // is compared.
    const Case cases[] = {
        {"manager:addMessageToReceiveQueue('x')",
         "invalid arguments in function 'lua_SocketManager_SocketManager_addMessageToReceiveQueue'"},
        {"manager:addMessageToReceiveQueue({code = 1, text = 'x'})",
         "invalid arguments in function 'lua_SocketManager_SocketManager_addMessageToReceiveQueue'"},
        {"manager:addMessageToSendQueue({})",
         "invalid arguments in function 'lua_SocketManager_SocketManager_addMessageToSendQueue'"},
        {"manager:addIdMessageToSendQueue('1', true)",
         "invalid arguments in function 'lua_SocketManager_SocketManager_addIdMessageToSendQueue'"},
        {"manager:init('127.0.0.1', 1)", "SocketManager:init has wrong number of arguments: 2, was expecting 3 \n"},
        {"manager:addMessageToSendQueue()",
         "SocketManager:addMessageToSendQueue has wrong number of arguments: 0, was expecting 1\n "},
        {"manager:reconnect(1)", "SocketManager:reconnect has wrong number of arguments: 1, was expecting 0 \n"},
        {"listener:setFuncID(1)", "invalid arguments in function 'lua_SocketListener_SocketListener_setFuncID'"},
        {"listener:setExtFuncID('f')",
         "invalid arguments in function 'lua_SocketListener_SocketListener_setExtFuncID'"},
        {"listener:dispatchResponseCallbacks('x')",
         "invalid arguments in function 'lua_SocketListener_SocketListener_dispatchResponseCallbacks'"},
        {"listener:callbackLua('x', 'y')",
         "invalid arguments in function 'lua_SocketListener_SocketListener_callbackLua'"},
        {"listener:onReceiveNewData({})",
         "invalid arguments in function 'lua_SocketListener_SocketListener_onReceiveNewData'"},
        {"listener:onError('x')", "invalid arguments in function 'lua_SocketListener_SocketListener_onError'"},
        {"listener:onReconnectError({})",
         "invalid arguments in function 'lua_SocketListener_SocketListener_onReconnectError'"},
        {"listener:onOpen(1)", "SocketListener:onOpen has wrong number of arguments: 1, was expecting 0 \n"},
    };
    for (const Case& c : cases) {
        // Searched for inside the message, since Lua may put the place of the error in front. The
        // code runs a second time only when the check fails.
        EXPECT_NE(errorOf(c.code).find(c.error), std::string::npos) << c.code << " gave " << errorOf(c.code);
    }
    // setUnzip ignores a wrong count.
    EXPECT_EQ(errorOf("manager:setUnzip()"), "");
    EXPECT_EQ(errorOf("manager:setUnzip(true, 1)"), "");
}

TEST_F(SocketScriptTest, AScriptConnectsSendsAndHearsTheServer)
{
    studiotest::LoopbackPeer peer;
    run("listener:setExtFuncID(record)\n"
        "manager:setUnzip(true)\n"
        "ok = manager:init('127.0.0.1', " +
        std::to_string(peer.port()) + ", '')");
    EXPECT_EQ(value("ok"), "true");
    ASSERT_TRUE(peer.accept());
    // Handlers run from frames, so the test pumps them until the open event has reached the
    // script.
    ASSERT_TRUE(pumpUntil([this] { return value("#calls") == "1"; }));
    run("manager:addIdMessageToSendQueue('258', 'x')");
    // Nine bytes: a length of 5, the id 258 in four bytes, then "x".
    EXPECT_EQ(peer.read(9), std::string("\x05\x00\x00\x00\x02\x01\x00\x00x", 9));
    // The id is part of the compressed payload: four bytes for 7 and two for "hi", six in all. The
    // payload therefore has to be inflated before the id can be split off.
    ASSERT_TRUE(peer.send(studiotest::framed(studiotest::zlibOf(std::string("\x07\x00\x00\x00"
                                                                            "hi",
                                                                            6)))));
    ASSERT_TRUE(pumpUntil([this] { return value("#calls") == "2"; }));
    EXPECT_EQ(calls(), "1,nil,open|2,7,hi");

    // After destroy nothing reaches the script, not even the close.
    run("manager:destroy() manager = nil");
    ASSERT_TRUE(pumpUntil([this] { return SocketManager::liveCount() == baseline; }));
    EXPECT_TRUE(peer.clientClosed());
    // One more frame after the manager is gone, which would deliver an entry that was left behind.
    frame();
    EXPECT_EQ(calls(), "1,nil,open|2,7,hi");
}

TEST_F(SocketScriptTest, CollectingAManagerWhileItRunsKeepsItAlive)
{
    studiotest::LoopbackPeer peer;
    // The native pointer is fetched while the global still holds the object. Once the script drops
    // its references, this is the only way left to reach the manager.
    lua_getglobal(L(), "manager");
    auto* native = static_cast<SocketManager*>(tolua_tousertype(L(), -1, nullptr));
    lua_pop(L(), 1);
    ASSERT_NE(native, nullptr);
    // Two collections, because an object with a finalizer is finalized in one cycle and its memory
    // freed in a later one.
    run("manager:init('127.0.0.1', " + std::to_string(peer.port()) +
        ", '')\n"
        "manager = nil listener = nil\n"
        "collectgarbage() collectgarbage()");
    ASSERT_TRUE(peer.accept());
    EXPECT_EQ(SocketManager::liveCount(), baseline + 1);
    // The count alone could be stale, so a message is sent through the manager to show that its
    // connection still works.
    native->addMessageToSendQueue("abc");
    EXPECT_EQ(peer.read(7), std::string("\x03\x00\x00\x00"
                                        "abc",
                                        7));
    // The Lua global is already nil, so TearDown won't destroy this manager. Without this call its
    // wait for the baseline would fail.
    native->destroy();
}

} // namespace
