// The dispatcher's custom-event delivery: priority bands, stopping, and the
// changes callbacks make while a delivery runs.
#include <gtest/gtest.h>

#include "2d/core/EventDispatcher.h"
#include "DirectorTestSupport.h"
#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"

namespace fw::test {
namespace {

// Tests custom-event delivery on a dispatcher of its own, with no director behind it. listen()
// registers a callback that appends the event name and priority to got, so the order of a delivery
// can be compared as a list of tags. The extra callback runs after the tag is recorded and lets a
// test stop the event or change the listeners in mid-delivery. No main loop runs here, so
// TearDown() empties the autorelease pool itself.
class EventDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dispatcher = new EventDispatcher();
        dispatcher->setEnabled(true);
    }
    void TearDown() override
    {
        dispatcher->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    EventListenerCustom* listen(const std::string& name, int priority, std::function<void(EventCustom*)> extra = {})
    {
        // Fixed at registration and captured by value: listen("e", -5) records e-5 whatever
        // happens to the priority later.
        const std::string tag = name + std::to_string(priority);
        auto* l = EventListenerCustom::create(name, [this, tag, extra](EventCustom* e) {
            got.push_back(tag);
            if (extra) {
                extra(e);
            }
        });
        dispatcher->addEventListenerWithFixedPriority(l, priority);
        return l;
    }

    EventDispatcher* dispatcher = nullptr;
    Log got;
};

TEST_F(EventDispatcherTest, NegativeThenPositivePrioritiesLowestFirst)
{
    listen("e", 3);
    listen("e", -1);
    listen("e", -5);
    listen("e", 1);
    // Has the lowest priority of all, so it would come first in the list if listeners of other
    // events were called too.
    listen("other", -9);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(got, (Log{"e-5", "e-1", "e1", "e3"}));
}

TEST_F(EventDispatcherTest, StoppingEndsTheWalkAndUserDataArrives)
{
    void* seen = nullptr;
    listen("e", -1, [&](EventCustom* e) {
        seen = e->getUserData();
        e->stopPropagation();
    });
    // Sits in the positive band, which shows that stopping in the negative band ends the whole
    // delivery and not just that band.
    listen("e", 2);
    int data = 0;
    dispatcher->dispatchCustomEvent("e", &data);
    EXPECT_EQ(got, (Log{"e-1"}));
    EXPECT_EQ(seen, &data);
}

TEST_F(EventDispatcherTest, ChangesDuringADeliveryApplyAfterIt)
{
    // Declared before listen() because the callback captures it by reference. It is assigned by
    // the time an event arrives and the callback reads it.
    EventListenerCustom* self = nullptr;
    self = listen("e", 1, [&](EventCustom*) {
        dispatcher->removeEventListener(self);
        // Priority 2 lies between 1 and 5, so an immediate insertion could show up as e2 before e5
        // in the first delivery.
        listen("e", 2);
    });
    listen("e", 5);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(got, (Log{"e1", "e5"})) << "the added one waits for the next event";
    got.clear();
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(got, (Log{"e2", "e5"})) << "the removed one is gone";
}

TEST_F(EventDispatcherTest, DisabledDeliversNothingAndListenersStayReferenced)
{
    EventListenerCustom* l = listen("e", 1);
    // The other reference comes from create() and lasts until the pool is cleared, so l can still
    // be read after its removal below.
    EXPECT_EQ(l->getReferenceCount(), 2u) << "the dispatcher holds one reference";
    dispatcher->setEnabled(false);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_TRUE(got.empty());
    dispatcher->removeEventListener(l);
    EXPECT_EQ(l->getReferenceCount(), 1u);
    EXPECT_FALSE(dispatcher->hasEventListener("e"));
}

TEST_F(EventDispatcherTest, RemoveAllKeepsTheInternalIdentifiers)
{
    listen("event_come_to_foreground", 1);
    listen("event_come_to_background", 1);
    listen("event_renderer_recreated", 1);
    listen("director_reset", 1);
    dispatcher->removeAllEventListeners();
    EXPECT_TRUE(dispatcher->hasEventListener("event_come_to_foreground"));
    EXPECT_TRUE(dispatcher->hasEventListener("event_come_to_background"));
    EXPECT_TRUE(dispatcher->hasEventListener("event_renderer_recreated"));
    EXPECT_FALSE(dispatcher->hasEventListener("director_reset"));
}

TEST_F(EventDispatcherTest, SetPriorityReordersFixedListeners)
{
    EventListenerCustom* late = listen("e", 5);
    listen("e", 2);
    // Moves the listener from 5 to 1, ahead of the one at 2.
    dispatcher->setPriority(late, 1);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(got, (Log{"e5", "e2"})) << "tags keep their first priority; order follows the new one";
}

} // namespace
} // namespace fw::test
