// Delivery order: the three bands, the scene-graph order by global Z, tree
// order and local Z, re-ordering only when something changed, and the
// node life cycle that pauses and resumes scene-graph listeners.
#include "2d/ProtectedNode.h"
#include "EventsTestSupport.h"

namespace fw::test {
namespace {

using DispatchOrder = EventsTest;

TEST_F(DispatchOrder, NegativeThenSceneGraphThenPositiveAndAStopEndsTheWalk)
{
    Scene* scene = runScene();
    Node* top = addNode(scene);
    // The empty stopAt equals none of the tags, so the first case runs through all bands. In the
    // others the stopping listener still appears in the log, because recorder writes its tag
    // before it runs the extra callback.
    struct Case {
        const char* stopAt;
        Log expected;
    } cases[] = {
        {"", {"-5", "-1", "node", "3"}},
        {"-1", {"-5", "-1"}},
        {"node", {"-5", "-1", "node"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopAt);
        const std::string stopAt = c.stopAt;
        // Builds one callback per tag. Both strings are captured by value, since the listeners
        // stay registered until the next round removes them, after this round's stopAt is gone.
        auto stopper = [stopAt](const std::string& tag) {
            return [stopAt, tag](EventCustom* e) {
                if (tag == stopAt) {
                    e->stopPropagation();
                }
            };
        };
        // Removes the previous round's listeners, which would otherwise log their tags twice. They
        // are then added in an order unlike the expected one, so registration order cannot explain
        // the result.
        dispatcher->removeCustomEventListeners("e");
        fixed("3", 3, stopper("3"));
        onNode("node", top, stopper("node"));
        fixed("-1", -1, stopper("-1"));
        fixed("-5", -5, stopper("-5"));
        EXPECT_EQ(fire(), c.expected);
    }
}

TEST_F(DispatchOrder, HigherGlobalZFirstAnywhereThenLaterInTheWalkFirst)
{
    Scene* scene = runScene();
    Node* a = addNode(scene);
    // A grandchild of a, with an unnamed node between them. Its global Z of 1 puts it first; a and
    // b tie at 0, and b comes before a because it is walked later.
    Node* deep = addNode(addNode(a));
    Node* b = addNode(scene);
    deep->setGlobalZOrder(1.0f);
    onNode("a", a);
    onNode("deep", deep);
    onNode("b", b);
    EXPECT_EQ(fire(), (Log{"deep", "b", "a"}));

    // The setters mark the order for rebuilding.
    deep->setGlobalZOrder(0.0f);
    // Now a leads by its own global Z, which deep does not inherit. The walk goes a, deep, b, and
    // the tie between deep and b is settled in reverse, giving b before deep.
    a->setGlobalZOrder(2.0f);
    EXPECT_EQ(fire(), (Log{"a", "b", "deep"}));
}

TEST_F(DispatchOrder, LocalZDecidesAgainstTheParent)
{
    // Children with negative local Z are walked before their parent and the rest after it: behind,
    // parent, zero, front. Delivery is the reverse of that walk.
    Scene* scene = runScene();
    Node* parent = addNode(scene);
    Node* behind = addNode(parent, -1);
    Node* front = addNode(parent, 1);
    Node* zero = addNode(parent, 0);
    onNode("parent", parent);
    onNode("behind", behind);
    onNode("front", front);
    onNode("zero", zero);
    EXPECT_EQ(fire(), (Log{"front", "zero", "parent", "behind"}));

    // With local Z 2 the node moves from before the parent to the end of the walk, past front at
    // 1, and so hears the event first.
    behind->setLocalZOrder(2);
    EXPECT_EQ(fire(), (Log{"behind", "front", "zero", "parent"}));
}

// A widget keeps its parts as protected children; listeners on them, or on
// nodes below them, take the place those parts have in the drawing order.
TEST_F(DispatchOrder, ProtectedChildrenAreWalkedInDrawingOrder)
{
    Scene* scene = runScene();
    ProtectedNode* owner = ProtectedNode::create();
    scene->addChild(owner);
    Node* behind = addNode(owner, -1);
    Node* front = addNode(owner, 1);
    Node* partBehind = Node::create();
    owner->addProtectedChild(partBehind, -1);
    Node* part = Node::create();
    owner->addProtectedChild(part, 0);
    Node* deep = addNode(part);
    for (auto [tag, node] : {std::pair<const char*, Node*>{"owner", owner},
                             {"behind", behind},
                             {"front", front},
                             {"partBehind", partBehind},
                             {"part", part},
                             {"deep", deep}}) {
        onNode(tag, node);
    }
    // Read backwards this is the walk: behind, partBehind, owner, part, deep, front. Below zero
    // the ordinary children come before the protected ones; from zero up the protected ones come
    // first, each followed by its own subtree.
    EXPECT_EQ(fire(), (Log{"front", "deep", "part", "owner", "partBehind", "behind"}));

    // At -2 the part is now walked before partBehind at -1, and deep moves with it. Both still
    // come after behind, although -2 is less than -1, because ordinary and protected children are
    // ordered in separate lists.
    part->setLocalZOrder(-2);
    EXPECT_EQ(fire(), (Log{"front", "owner", "partBehind", "deep", "part", "behind"}))
        << "a protected child's own order change re-sorts its list";

    // Owners without listeners of their own: moving one must still re-order
    // the listeners on its parts.
    ProtectedNode* other = ProtectedNode::create();
    scene->addChild(other);
    Node* otherPart = Node::create();
    other->addProtectedChild(otherPart);
    onNode("otherPart", otherPart);
    // Both owners have local Z 0, and the one added later is walked later, so its part is first to
    // hear the event.
    ASSERT_EQ(fire().front(), "otherPart");
    // Raising the owner puts its whole subtree after the other one in the walk. Its last node,
    // front, therefore becomes the first receiver.
    owner->setLocalZOrder(1);
    EXPECT_EQ(fire().front(), "front");
}

TEST_F(DispatchOrder, RecursiveTargetOperationsReachProtectedDescendants)
{
    Scene* scene = runScene();
    ProtectedNode* owner = ProtectedNode::create();
    scene->addChild(owner);
    Node* part = Node::create();
    owner->addProtectedChild(part);
    // The listener sits two levels down, below a protected child, so a recursion over ordinary
    // children alone would miss it.
    EventListenerCustom* l = onNode("deep", addNode(part));

    dispatcher->pauseEventListenersForTarget(owner, true);
    EXPECT_TRUE(fire().empty());
    dispatcher->resumeEventListenersForTarget(owner, true);
    EXPECT_EQ(fire(), (Log{"deep"}));
    dispatcher->removeEventListenersForTarget(owner, true);
    // The listener can still be read after its removal: no frame has ended since it was created,
    // so the pool still holds a reference.
    EXPECT_FALSE(l->isRegistered());
    EXPECT_TRUE(fire().empty());
}

TEST_F(DispatchOrder, TheSceneIsWalkedOnlyAfterAChange)
{
    Scene* scene = runScene();
    // These nodes are added after runScene has run its frame and no further frame follows, so the
    // counts come from the dispatches alone.
    CountingNode* parent = CountingNode::create();
    scene->addChild(parent);
    CountingNode* child = CountingNode::create();
    parent->addChild(child);
    onNode("child", child);

    fire();
    ASSERT_EQ(parent->sorts, 1) << "the first dispatch orders the new listener";
    fire();
    fire();
    EXPECT_EQ(parent->sorts, 1) << "an unchanged tree is not walked again";

    // Marks the order as changed once. The first of the two dispatches walks the scene again and
    // the second finds the order up to date, which takes both counters from 1 to 2.
    child->setLocalZOrder(4);
    fire();
    fire();
    EXPECT_EQ(parent->sorts, 2) << "one change, one walk";
    EXPECT_EQ(child->sorts, 2);

    fire("other");
    EXPECT_EQ(parent->sorts, 2) << "other identifiers do not sort this one";
}

TEST_F(DispatchOrder, SceneGraphListenersFollowTheirNodesRunningState)
{
    Scene* scene = runScene();
    // Left out of the scene at first, so its listener is registered while the node is not running
    // and starts out paused.
    Node* node = Node::create();
    onNode("node", node);
    EXPECT_TRUE(fire().empty()) << "not running yet";

    scene->addChild(node);
    EXPECT_EQ(fire(), (Log{"node"})) << "entering resumes it";

    node->pause();
    EXPECT_TRUE(fire().empty());
    node->resume();
    EXPECT_EQ(fire(), (Log{"node"}));

    // Our own reference keeps the node alive through the removal, so the silence that follows
    // comes from leaving the scene and not from the node being freed.
    node->retain();
    node->removeFromParentAndCleanup(true);
    EXPECT_TRUE(fire().empty()) << "exiting pauses it";
    node->release();
}

TEST_F(DispatchOrder, ListenerAddedToARunningNodeIsLive)
{
    Scene* scene = runScene();
    Node* node = addNode(scene);
    EventListenerCustom* l = onNode("node", node);
    EXPECT_FALSE(l->isPaused());
    EXPECT_EQ(fire(), (Log{"node"}));
}

TEST_F(DispatchOrder, WithoutARunningSceneSceneGraphListenersKeepTheirOrderUntilOneRuns)
{
    Node* first = Node::create();
    Node* second = Node::create();
    // runScene below runs a frame, at whose end the pool lets go of its references. Without these
    // two the nodes would be freed before they could be added to the scene.
    first->retain();
    second->retain();
    onNode("first", first);
    onNode("second", second);
    // Neither node is running, so their listeners are paused and have to be resumed by hand to
    // receive anything.
    dispatcher->resumeEventListenersForTarget(first);
    dispatcher->resumeEventListenersForTarget(second);
    EXPECT_EQ(fire(), (Log{"first", "second"})) << "registration order";

    Scene* scene = runScene();
    scene->addChild(first);
    scene->addChild(second);
    // The scene holds the nodes from here on, so the references taken above can go.
    first->release();
    second->release();
    EXPECT_EQ(fire(), (Log{"second", "first"})) << "drawing order once a scene runs";
}

TEST_F(DispatchOrder, FreeingANodeRemovesItsListeners)
{
    Scene* scene = runScene();
    Node* node = addNode(scene);
    EventListenerCustom* l = onNode("node", node);
    // Keeps the listener readable after the dispatcher has dropped it.
    l->retain();
    // Lets go of the references from creation. After this the node belongs to its parent alone, so
    // removing it frees it, and the listener is held by the dispatcher and this test. The count of
    // 1 checked below is the test's own.
    drainPool();
    node->removeFromParentAndCleanup(true); // the last reference
    EXPECT_EQ(l->getReferenceCount(), 1u);
    EXPECT_FALSE(l->isRegistered());
    EXPECT_EQ(l->getAssociatedNode(), nullptr);
    EXPECT_FALSE(dispatcher->hasEventListener("e"));
    l->release();
}

TEST_F(DispatchOrder, ANewDispatcherTakesTheNodeAwayFromTheOldOne)
{
    Scene* scene = runScene();
    Node* node = addNode(scene);
    EventListenerCustom* l = onNode("node", node);
    // Starts with the one reference owned by this test; the node adds the second. Giving the node
    // its former dispatcher back releases that one, so the final release frees the object.
    auto* other = new EventDispatcher();
    node->setEventDispatcher(other);
    EXPECT_FALSE(l->isRegistered());
    EXPECT_FALSE(dispatcher->hasEventListener("e"));
    EXPECT_EQ(other->getReferenceCount(), 2u) << "the node holds the new one";
    node->setEventDispatcher(dispatcher);
    other->release();
}

TEST_F(DispatchOrder, RemovalByTypeTouchesOnlyItsIdentifier)
{
    struct Case {
        EventListener::Type type;
        const char* removed; // null: nothing is removed
    } cases[] = {
        {EventListener::Type::TOUCH_ONE_BY_ONE, "__fw_touch_one_by_one"},
        {EventListener::Type::TOUCH_ALL_AT_ONCE, "__fw_touch_all_at_once"},
        {EventListener::Type::KEYBOARD, "__fw_keyboard"},
        {EventListener::Type::MOUSE, "__fw_mouse"},
        {EventListener::Type::ACCELERATION, "__fw_acceleration"},
        {EventListener::Type::FOCUS, nullptr},
        {EventListener::Type::GAME_CONTROLLER, nullptr},
        {EventListener::Type::CUSTOM, nullptr},
        {EventListener::Type::UNKNOWN, nullptr},
    };
    // Custom listeners can be filed under any name, which lets every
    // identifier be filled the same way.
    const char* ids[] = {"__fw_touch_one_by_one", "__fw_touch_all_at_once", "__fw_keyboard",   "__fw_mouse",
                         "__fw_acceleration",     "__fw_focus_event",       "__fw_controller", "e"};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Earlier cases have emptied some identifiers. Refilling just the missing ones gives each
        // case a full set without stacking up duplicates.
        for (const char* id : ids) {
            if (!dispatcher->hasEventListener(id)) {
                dispatcher->addCustomEventListener(id, [](EventCustom*) {});
            }
        }
        dispatcher->removeEventListenersForType(c.type);
        for (const char* id : ids) {
            // The null check comes first, because a std::string must not be compared with a null
            // pointer. For the types with null, all the identifiers have to survive.
            const bool removed = c.removed && std::string(id) == c.removed;
            EXPECT_EQ(dispatcher->hasEventListener(id), !removed) << id;
        }
    }
}

TEST_F(DispatchOrder, RemoveAllKeepsTheInternalIdentifiersOnly)
{
    Scene* scene = runScene();
    onNode("node", addNode(scene));
    // These listeners are added by the test itself, so what is kept depends on the identifier and
    // not on who registered the listener. "director_reset" is not among the kept names.
    EventListenerCustom* kept = dispatcher->addCustomEventListener("event_renderer_recreated", [](EventCustom*) {});
    dispatcher->addCustomEventListener("event_come_to_foreground", [](EventCustom*) {});
    dispatcher->addCustomEventListener("event_come_to_background", [](EventCustom*) {});
    dispatcher->addCustomEventListener("director_reset", [](EventCustom*) {});
    dispatcher->removeAllEventListeners();
    EXPECT_TRUE(dispatcher->hasEventListener("event_renderer_recreated"));
    EXPECT_TRUE(dispatcher->hasEventListener("event_come_to_foreground"));
    EXPECT_TRUE(dispatcher->hasEventListener("event_come_to_background"));
    EXPECT_FALSE(dispatcher->hasEventListener("director_reset"));
    EXPECT_FALSE(dispatcher->hasEventListener("e"));
    EXPECT_TRUE(kept->isRegistered());
    EXPECT_TRUE(fire().empty());
}

TEST_F(DispatchOrder, FixedPriorityZeroAndDoubleRegistrationAreRefusedWithALogLine)
{
    LogCapture logs;
    EventListenerCustom* zero = recorder("zero");
    dispatcher->addEventListenerWithFixedPriority(zero, 0);
    EXPECT_FALSE(zero->isRegistered());
    // The single reference is the pool's, so the refused listener was not retained. It is freed
    // when runScene below ends its frame and must not be used after that.
    EXPECT_EQ(zero->getReferenceCount(), 1u);
    ASSERT_EQ(LogCapture::countContaining("EventDispatcher"), 1u);

    EventListenerCustom* twice = fixed("twice", 2);
    // Refused because the listener is already registered, as is the scene-graph attempt below.
    // With the refusal of zero that makes three log lines, and the priority stays 2.
    dispatcher->addEventListenerWithFixedPriority(twice, -3);
    Scene* scene = runScene();
    dispatcher->addEventListenerWithSceneGraphPriority(twice, scene);
    EXPECT_EQ(LogCapture::countContaining("EventDispatcher"), 3u);
    EXPECT_EQ(twice->getReferenceCount(), 1u) << "one reference, from the dispatcher (the pool let go)";
    EXPECT_EQ(twice->getFixedPriority(), 2);
    EXPECT_EQ(fire(), (Log{"twice"})) << "stored once";

    // Zero is refused here as well, adding the fourth log line and leaving the old priority in
    // place.
    dispatcher->setPriority(twice, 0);
    EXPECT_EQ(twice->getFixedPriority(), 2);
    EXPECT_EQ(LogCapture::countContaining("EventDispatcher"), 4u);
}

TEST_F(DispatchOrder, ADisabledDispatcherDeliversNothingAndRunsNoCleanup)
{
    fixed("kept", 1);
    // Removed during the dispatch of another identifier, the "gone"
    // listener stays inert until an event of its own runs the cleanup.
    dispatcher->addCustomEventListener("gone", [](EventCustom*) {});
    dispatcher->addCustomEventListener("trigger",
                                       [this](EventCustom*) { dispatcher->removeCustomEventListeners("gone"); });
    // The removal happens in the middle of a dispatch, so the "gone" listener is not erased at
    // once and its identifier is still reported as present.
    dispatcher->dispatchCustomEvent("trigger");
    ASSERT_TRUE(dispatcher->hasEventListener("gone"));

    dispatcher->setEnabled(false);
    EXPECT_TRUE(fire().empty());
    dispatcher->dispatchCustomEvent("gone");
    EXPECT_TRUE(dispatcher->hasEventListener("gone")) << "no cleanup while disabled";

    dispatcher->setEnabled(true);
    // Dispatching the identifier with the dispatcher enabled again runs the cleanup that was left
    // over, and the entry disappears. The "kept" listener was not affected by the time spent
    // disabled.
    dispatcher->dispatchCustomEvent("gone");
    EXPECT_FALSE(dispatcher->hasEventListener("gone"));
    EXPECT_EQ(fire(), (Log{"kept"}));
}

} // namespace
} // namespace fw::test
