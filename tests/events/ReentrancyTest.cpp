// Changes that callbacks make while a dispatch runs: removals wait for the
// outermost cleanup, additions for the next event, and the identifier map
// answers as it stands until then.
#include "EventsTestSupport.h"

namespace fw::test {
namespace {

using Reentrancy = EventsTest;

// The listener removes itself and then dispatches the same event again from inside its callback.
// The dispatcher's reference has to last until the outer dispatch ends, because the callback being
// run belongs to that listener.
TEST_F(Reentrancy, ListenerRemovedInItsOwnCallbackIsReleasedAfterTheOutermostDispatch)
{
    EventListenerCustom* self = nullptr;
    unsigned int countInside = 0;
    int calls = 0;
    self = fixed("self", 1, [&](EventCustom*) {
        // Keeps a failure finite: if the removed listener were called again by the nested
        // dispatch, it would return here instead of recursing.
        if (++calls > 1) {
            return;
        }
        dispatcher->removeEventListener(self);
        dispatcher->removeEventListener(self); // a second removal is ignored
        dispatcher->dispatchCustomEvent("e");  // nested: it hears nothing more
        countInside = self->getReferenceCount();
    });
    fixed("other", 2);
    // The test's own reference keeps the listener readable after its removal. Draining the pool
    // drops the one from create(), so a count of 2 means test plus dispatcher.
    self->retain();
    drainPool();

    // The first "other" comes from the nested dispatch, the second from the outer one going on.
    EXPECT_EQ(fire(), (Log{"self", "other", "other"}));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(countInside, 2u) << "the dispatcher still holds it during the dispatch";
    EXPECT_EQ(self->getReferenceCount(), 1u) << "released by the cleanup";
    EXPECT_FALSE(self->isRegistered());
    self->release();
    EXPECT_EQ(fire(), (Log{"other"}));
}

TEST_F(Reentrancy, ListenerAddedInACallbackMissesTheCurrentEventOnly)
{
    bool added = false;
    fixed("adder", 1, [&](EventCustom*) {
        if (!added) {
            added = true;
            // At -1 it would run before the adder, so its absence from the first log comes from
            // being added late and not from its priority.
            fixed("late", -1);
        }
    });
    EXPECT_EQ(fire(), (Log{"adder"}));
    EXPECT_EQ(fire(), (Log{"late", "adder"}));
}

TEST_F(Reentrancy, SetPriorityOnAPendingListenerHasNoEffect)
{
    bool added = false;
    fixed("three", 3);
    fixed("adder", 1, [&](EventCustom*) {
        if (!added) {
            added = true;
            EventListenerCustom* late = fixed("five", 5);
            // Were this applied, "five" would lead the next event at -10. It stays last, at the 5
            // it was added with.
            dispatcher->setPriority(late, -10);
        }
    });
    fire();
    EXPECT_EQ(fire(), (Log{"adder", "three", "five"}));
}

TEST_F(Reentrancy, HasEventListenerAnswersFromTheMapAsItStandsDuringTheDispatch)
{
    EventListenerCustom* doomed = dispatcher->addCustomEventListener("doomed", [](EventCustom*) {});
    // Both flags start at the opposite of what is expected, so the checks also fail if the trigger
    // never runs.
    bool pendingSeen = true;
    bool removedSeen = false;
    dispatcher->addCustomEventListener("trigger", [&](EventCustom*) {
        dispatcher->addCustomEventListener("pending", [](EventCustom*) {});
        dispatcher->removeEventListener(doomed);
        pendingSeen = dispatcher->hasEventListener("pending");
        removedSeen = dispatcher->hasEventListener("doomed");
    });
    dispatcher->dispatchCustomEvent("trigger");
    EXPECT_FALSE(pendingSeen) << "a pending registration is not in the map yet";
    EXPECT_TRUE(removedSeen) << "a removal during the dispatch keeps the entry until the cleanup";
    EXPECT_TRUE(dispatcher->hasEventListener("pending"));
    EXPECT_FALSE(dispatcher->hasEventListener("doomed"));
}

TEST_F(Reentrancy, ListenersRemovedByNameDuringAnotherDispatchStayInertUntilTheirOwnEvent)
{
    Log heard;
    EventListenerCustom* inert = dispatcher->addCustomEventListener("b", [&](EventCustom*) { heard.push_back("b"); });
    inert->retain();
    drainPool();
    // The removal hits another name than the one being dispatched. The cleanup after "a" leaves
    // the entries of "b" in place, and the next "b" event clears them.
    dispatcher->addCustomEventListener("a", [&](EventCustom*) { dispatcher->removeCustomEventListeners("b"); });
    dispatcher->dispatchCustomEvent("a");

    EXPECT_FALSE(inert->isRegistered());
    // One reference is the test's, the other the dispatcher's, which still holds the unregistered
    // listener.
    EXPECT_EQ(inert->getReferenceCount(), 2u) << "still referenced";
    EXPECT_TRUE(dispatcher->hasEventListener("b"));
    // The listener is not called, but this dispatch ends with the cleanup that drops the reference
    // and the map entry.
    dispatcher->dispatchCustomEvent("b");
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(inert->getReferenceCount(), 1u);
    EXPECT_FALSE(dispatcher->hasEventListener("b"));
    inert->release();
}

TEST_F(Reentrancy, ListenerRemovedAndAddedAgainInOneDispatchIsStoredOnce)
{
    EventListenerCustom* again = nullptr;
    bool done = false;
    again = fixed("again", 2, [&](EventCustom*) {
        if (done) {
            return;
        }
        done = true;
        // The removal is still waiting for the cleanup when the addition follows, so the two must
        // not leave a second entry behind.
        dispatcher->removeEventListener(again);
        dispatcher->addEventListenerWithFixedPriority(again, -2);
    });
    again->retain();
    drainPool();
    fixed("one", 1);

    EXPECT_EQ(fire(), (Log{"one", "again"}));
    EXPECT_EQ(fire(), (Log{"again", "one"})) << "once, at its new priority";
    // A double entry would show up as a further reference, or as "again" twice in the log above.
    EXPECT_EQ(again->getReferenceCount(), 2u) << "one reference from the dispatcher";
    dispatcher->removeEventListener(again);
    EXPECT_EQ(again->getReferenceCount(), 1u);
    EXPECT_EQ(fire(), (Log{"one"}));
    again->release();
}

TEST_F(Reentrancy, RemovalInsideAStoppedEventIsCleanedAtOnce)
{
    EventListenerCustom* first = nullptr;
    first = fixed("first", -1, [&](EventCustom* e) {
        dispatcher->removeEventListener(first);
        // Stopping keeps "second" from being called but does not skip the cleanup, so the count is
        // down to 1 as soon as fire() returns.
        e->stopPropagation();
    });
    fixed("second", 1);
    first->retain();
    drainPool();
    EXPECT_EQ(fire(), (Log{"first"}));
    EXPECT_EQ(first->getReferenceCount(), 1u);
    first->release();
    EXPECT_EQ(fire(), (Log{"second"}));
}

TEST_F(Reentrancy, NodeFreedByACallbackTakesItsListenerOutOfTheWalk)
{
    Scene* scene = runScene();
    Node* victim = addNode(scene);
    // Added later and therefore served first, which leaves the victim's listener still ahead in
    // the walk when its node goes.
    Node* top = addNode(scene);
    onNode("victim", victim);
    bool removed = false;
    onNode("top", top, [&](EventCustom*) {
        if (!removed) {
            removed = true;
            victim->removeFromParentAndCleanup(true); // its last reference
        }
    });
    // Drops the references from creation. Without this the removal in the callback would not free
    // the node.
    drainPool();
    EXPECT_EQ(fire(), (Log{"top"}));
    EXPECT_EQ(fire(), (Log{"top"}));
}

} // namespace
} // namespace fw::test
