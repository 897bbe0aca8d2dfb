/*
 * Checks the reset listeners of EngineLoop through TestLoop, a stub with just enough overrides to
 * be created, which also makes notifyReset callable. Listeners append a letter to a string, so it
 * records both who ran and in what order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/EngineLoop.h"

namespace fw {
namespace {

class TestLoop : public EngineLoop {
public:
    Scheduler* getScheduler() override { return nullptr; }
    bool isPaused() override { return false; }
    void pause() override {}
    void resume() override {}
    using EngineLoop::notifyReset;
};

TEST(EngineLoopTest, ResetListenersRunInOrderUntilRemoved)
{
    TestLoop loop;
    std::string calls;
    EngineLoop::ResetListenerId a = loop.addResetListener([&] { calls += 'a'; });
    EngineLoop::ResetListenerId b = loop.addResetListener([&] { calls += 'b'; });
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    loop.notifyReset();
    loop.removeResetListener(a);
    // Removing the same id twice or an unknown id does nothing. The first reset gave "ab", and the
    // second adds just "b".
    loop.removeResetListener(a);
    loop.removeResetListener(12345);
    loop.notifyReset();
    EXPECT_EQ(calls, "abb");
    // A null callback is not registered and gets id 0, which therefore never names a real
    // listener.
    EXPECT_EQ(loop.addResetListener(nullptr), 0u);
}

TEST(EngineLoopTest, ListenerRemovedDuringResetDoesNotRunAndAddedOneWaits)
{
    TestLoop loop;
    std::string calls;
    EngineLoop::ResetListenerId second = 0;
    // Captures second by reference, because its id is assigned after this listener is added.
    loop.addResetListener([&] {
        calls += 'a';
        // A socket closing may let go of another one.
        loop.removeResetListener(second);
        loop.addResetListener([&] { calls += 'c'; });
    });
    second = loop.addResetListener([&] { calls += 'b'; });
    loop.notifyReset();
    EXPECT_EQ(calls, "a");
    calls.clear();
    // The first reset added one 'c' listener, which runs now. This reset adds another, which waits
    // in turn, so the result is "ac".
    loop.notifyReset();
    EXPECT_EQ(calls, "ac");
}

} // namespace
} // namespace fw
