/*
 * Checks who owns the installed script engine and which events the static senders of
 * ScriptEngineManager pass on to it. A FakeScriptEngine stands in for the real one: it records
 * events and removed objects, which the tests read back through a raw pointer. That pointer is
 * good only while the manager holds the engine, and the manager is shared state, so the fixture
 * destroys it after each test.
 */
#include <gtest/gtest.h>

#include "FakeScriptEngine.h"
#include "TestObjects.h"
#include "base/ScriptSupport.h"

using fw::ScriptEngineManager;
using fw::test::FakeScriptEngine;
using fw::test::Tracked;

class ScriptEngineManagerTest : public ::testing::Test {
protected:
    // Some tests have already destroyed the instance themselves, so this call also has to cope
    // with there being none.
    void TearDown() override { ScriptEngineManager::destroyInstance(); }
};

TEST_F(ScriptEngineManagerTest, InstallingTheSameEngineKeepsIt)
{
    bool destroyed = false;
    auto* engine = new FakeScriptEngine(&destroyed);
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    // Deleting the old engine without comparing pointers first would leave the manager holding a
    // dead one here.
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(ScriptEngineManager::getInstance()->getScriptEngine(), engine);
    // The engine writes its flag when it goes: it must go while the flag lives.
    ScriptEngineManager::destroyInstance();
    EXPECT_TRUE(destroyed);
}

TEST_F(ScriptEngineManagerTest, InstallingAnotherEngineDeletesTheOld)
{
    bool firstDestroyed = false, secondDestroyed = false;
    ScriptEngineManager::getInstance()->setScriptEngine(new FakeScriptEngine(&firstDestroyed));
    ScriptEngineManager::getInstance()->setScriptEngine(new FakeScriptEngine(&secondDestroyed));
    EXPECT_TRUE(firstDestroyed);
    EXPECT_FALSE(secondDestroyed);
    ScriptEngineManager::destroyInstance();
    EXPECT_TRUE(secondDestroyed);
}

TEST_F(ScriptEngineManagerTest, SendersAnswerFalseWithoutAnEngine)
{
    EXPECT_FALSE(ScriptEngineManager::sendNodeEventToLua(nullptr, fw::kNodeOnEnter));
    EXPECT_FALSE(ScriptEngineManager::sendNodeEventClearingScriptCall(nullptr, fw::kNodeOnEnter));
    EXPECT_FALSE(ScriptEngineManager::sendActionEvent(nullptr, 0, nullptr));
    ScriptEngineManager::sendNodeEvent(nullptr, fw::kNodeOnExit); // must not crash
}

TEST_F(ScriptEngineManagerTest, NodeEventsCarryTheNodeAndCode)
{
    FakeScriptEngine* engine = FakeScriptEngine::install();
    // An invented address: it is only compared, so nothing on the way to the fake may dereference
    // it.
    auto* node = reinterpret_cast<fw::Ref*>(0x1234);
    ScriptEngineManager::sendNodeEvent(node, fw::kNodeOnExit);
    EXPECT_TRUE(ScriptEngineManager::sendNodeEventToLua(node, fw::kNodeOnCleanup));
    ASSERT_EQ(engine->events.size(), 2u);
    EXPECT_EQ(engine->events[0].kind, fw::kNodeEvent);
    EXPECT_EQ(engine->events[0].object, node);
    EXPECT_EQ(engine->events[0].code, fw::kNodeOnExit);
    EXPECT_EQ(engine->events[1].code, fw::kNodeOnCleanup);
}

TEST_F(ScriptEngineManagerTest, InScriptCallSuppressesOrClears)
{
    FakeScriptEngine* engine = FakeScriptEngine::install();
    engine->inScriptCall = true;
    EXPECT_FALSE(ScriptEngineManager::sendNodeEventToLua(nullptr, fw::kNodeOnEnter));
    EXPECT_TRUE(engine->inScriptCall);
    // The clearing sender still drops this event but resets the flag, so the same call succeeds
    // three lines further down.
    EXPECT_FALSE(ScriptEngineManager::sendNodeEventClearingScriptCall(nullptr, fw::kNodeOnEnter));
    EXPECT_FALSE(engine->inScriptCall);
    EXPECT_TRUE(engine->events.empty());
    EXPECT_TRUE(ScriptEngineManager::sendNodeEventClearingScriptCall(nullptr, fw::kNodeOnEnter));
    EXPECT_EQ(engine->events.size(), 1u);
}

TEST_F(ScriptEngineManagerTest, ActionEventsAreKindTwelveAndUnhandled)
{
    FakeScriptEngine* engine = FakeScriptEngine::install();
    auto* action = reinterpret_cast<fw::Ref*>(0x42);
    // False here does not mean undelivered: the event is recorded all the same.
    EXPECT_FALSE(ScriptEngineManager::sendActionEvent(action, 7, nullptr));
    ASSERT_EQ(engine->events.size(), 1u);
    EXPECT_EQ(engine->events[0].kind, fw::kActionEvent);
    EXPECT_EQ(engine->events[0].object, action);
    EXPECT_EQ(engine->events[0].code, 7);
}

TEST_F(ScriptEngineManagerTest, OnlyObjectsHandedToLuaReachTheEngineWhenTheyDie)
{
    FakeScriptEngine* engine = FakeScriptEngine::install();
    {
        Tracked plain;
    }
    EXPECT_TRUE(engine->removedObjects.empty());
    Tracked* pushed = new Tracked();
    // A nonzero _luaID marks the object as known to Lua; the release below drops its only
    // reference and runs the destructor.
    pushed->_luaID = 5;
    pushed->release();
    ASSERT_EQ(engine->removedObjects.size(), 1u);
    EXPECT_EQ(engine->removedObjects[0], pushed);
}
