// Touch dispatch: one-by-one listeners claim and swallow touches, the
// all-at-once listeners get what nobody swallowed, and scene-graph
// listeners are served once per visible camera that shows their node.
#include "EventsTestSupport.h"
#include "base/EventListenerMouse.h"
#include "base/EventListenerTouch.h"
#include "base/EventMouse.h"
#include "base/EventTouch.h"
#include "base/Touch.h"

namespace fw::test {
namespace {

// Gives the words used in the expected logs. Cancelled is the default branch, so any code outside
// the first three reads as cancelled too.
const char* phaseName(EventTouch::EventCode code)
{
    switch (code) {
    case EventTouch::EventCode::BEGAN:
        return "began";
    case EventTouch::EventCode::MOVED:
        return "moved";
    case EventTouch::EventCode::ENDED:
        return "ended";
    default:
        return "cancelled";
    }
}

// Joins the touch ids with commas in the order given: touches 0 and 1 become "0,1", an empty list
// an empty string.
std::string ids(const std::vector<Touch*>& touches)
{
    std::string text;
    for (Touch* t : touches) {
        text += (text.empty() ? "" : ",") + std::to_string(t->getID());
    }
    return text;
}

// Builds listeners that write into the shared log, and sends touch events to them. The fingers are
// members because listeners keep pointers to claimed touches from one event to the next, so began,
// moved and ended have to carry the same objects.
class TouchDispatch : public EventsTest {
protected:
    void SetUp() override
    {
        EventsTest::SetUp();
        scene = runScene();
        for (int i = 0; i < 3; ++i) {
            // The id equals the index, so fingers[2] shows up as 2 in the logs.
            fingers[i].setTouchInfo(i, 10.0f * i, 10.0f * i);
        }
    }

    // Records "<tag> <phase> <touch id>"; claims the touches whose id the
    // predicate accepts.
    EventListenerTouchOneByOne* oneByOne(const std::string& tag, std::function<bool(Touch*)> claim, bool swallow)
    {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The tag is captured by value because the callbacks run long after this function has
        // returned; the predicate below is copied for the same reason.
        auto record = [this, tag](const char* phase, Touch* t) {
            got.push_back(tag + " " + phase + " " + std::to_string(t->getID()));
        };
        l->onTouchBegan = [record, claim](Touch* t, Event*) {
            record("began", t);
            return claim(t);
        };
        l->onTouchMoved = [record](Touch* t, Event*) { record("moved", t); };
        l->onTouchEnded = [record](Touch* t, Event*) { record("ended", t); };
        l->onTouchCancelled = [record](Touch* t, Event*) { record("cancelled", t); };
        return l;
    }
    EventListenerTouchOneByOne* oneByOneOn(Node* node, const std::string& tag, std::function<bool(Touch*)> claim,
                                           bool swallow)
    {
        EventListenerTouchOneByOne* l = oneByOne(tag, claim, swallow);
        // Registers the listener with the node, while oneByOne() alone leaves that to the caller.
        dispatcher->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    EventListenerTouchAllAtOnce* allAtOnce(const std::string& tag, int priority)
    {
        auto* l = EventListenerTouchAllAtOnce::create();
        // Writes one line for the whole list, such as "all moved 0,1", where a one-by-one listener
        // writes a line per touch.
        auto record = [this, tag](const std::vector<Touch*>& touches, Event* e) {
            got.push_back(tag + " " + phaseName(static_cast<EventTouch*>(e)->getEventCode()) + " " + ids(touches));
        };
        l->onTouchesBegan = record;
        l->onTouchesMoved = record;
        l->onTouchesEnded = record;
        l->onTouchesCancelled = record;
        dispatcher->addEventListenerWithFixedPriority(l, priority);
        return l;
    }

    // Clears the log first, so the result holds the lines of this event alone. Claims stay in the
    // listeners between calls, so the phases of a touch have to be sent in order.
    Log send(EventTouch::EventCode code, std::vector<Touch*> touches)
    {
        got.clear();
        EventTouch event;
        event.setEventCode(code);
        event.setTouches(touches);
        dispatcher->dispatchEvent(&event);
        return got;
    }
    // Most sequences use two fingers, enough to have one claimed and the other refused.
    Log send(EventTouch::EventCode code) { return send(code, {&fingers[0], &fingers[1]}); }

    static bool all(Touch*) { return true; }
    static bool none(Touch*) { return false; }
    static bool first(Touch* t) { return t->getID() == 0; }

    // The flag is matched against the camera masks of nodes, and the depth orders the cameras,
    // highest first. The scene keeps the camera alive.
    Camera* addCamera(unsigned short flag, int8_t depth)
    {
        Camera* camera = Camera::create();
        camera->setCameraFlag(flag);
        camera->setDepth(depth);
        scene->addChild(camera);
        return camera;
    }

    Scene* scene = nullptr;
    Touch fingers[3];
};

using Code = EventTouch::EventCode;

TEST_F(TouchDispatch, ASwallowedTouchReachesNeitherLowerListenersNorAllAtOnce)
{
    Node* below = addNode(scene);
    Node* above = addNode(scene);
    oneByOneOn(below, "B", all, false);
    EventListenerTouchOneByOne* a = oneByOneOn(above, "A", first, true);
    allAtOnce("all", 1);

    // Touches are handled one after the other. A claims and swallows touch 0, so B is never asked
    // about it. A refuses touch 1, B claims it without swallowing, and it goes on to the
    // all-at-once listener.
    EXPECT_EQ(send(Code::BEGAN), (Log{"A began 0", "A began 1", "B began 1", "all began 1"}));
    // No listener is asked again after the beginning: each touch goes to whoever claimed it, and
    // touch 0 stays swallowed.
    EXPECT_EQ(send(Code::MOVED), (Log{"A moved 0", "B moved 1", "all moved 1"}));
    EXPECT_EQ(send(Code::ENDED), (Log{"A ended 0", "B ended 1", "all ended 1"}));
    EXPECT_TRUE(a->getClaimedTouches().empty()) << "an ended touch is no longer claimed";
}

TEST_F(TouchDispatch, WhenEveryTouchIsSwallowedAllAtOnceListenersAreNotCalled)
{
    oneByOneOn(addNode(scene), "A", all, true);
    // Even at -1, ahead of the scene graph, this listener does not come before A: one-by-one
    // listeners go first and leave it no touches.
    allAtOnce("all", -1);
    EXPECT_EQ(send(Code::BEGAN), (Log{"A began 0", "A began 1"}));
    EXPECT_EQ(send(Code::CANCELLED), (Log{"A cancelled 0", "A cancelled 1"}));
}

TEST_F(TouchDispatch, ClaimingWithoutSwallowingLetsTheNextListenerClaimToo)
{
    oneByOneOn(addNode(scene), "B", first, false);
    oneByOneOn(addNode(scene), "A", first, false);
    allAtOnce("all", 1);
    // Touch 0 visits A and B before touch 1 visits either. A was added later, is drawn above and
    // is asked first.
    EXPECT_EQ(send(Code::BEGAN), (Log{"A began 0", "B began 0", "A began 1", "B began 1", "all began 0,1"}));
    // Both listeners refused touch 1 and so get no move for it, but the all-at-once listener
    // receives both touches as nothing was swallowed.
    EXPECT_EQ(send(Code::MOVED), (Log{"A moved 0", "B moved 0", "all moved 0,1"}));
    EXPECT_EQ(send(Code::ENDED), (Log{"A ended 0", "B ended 0", "all ended 0,1"}));
}

TEST_F(TouchDispatch, ATouchNotClaimedAtItsBeginningGetsNoMovesNorEnd)
{
    oneByOneOn(addNode(scene), "A", none, true);
    // The began lines are of no interest here. The call only gives the listener its chance to
    // refuse both touches.
    send(Code::BEGAN);
    EXPECT_TRUE(send(Code::MOVED).empty());
    EXPECT_TRUE(send(Code::ENDED).empty());
}

TEST_F(TouchDispatch, FixedPrioritiesAroundTheSceneGraphBand)
{
    oneByOneOn(addNode(scene), "node", none, false);
    // Added before the -1 listener on purpose: the order in the log comes from the priorities,
    // with negative ones before the scene graph and positive ones after it.
    dispatcher->addEventListenerWithFixedPriority(oneByOne("+1", none, false), 1);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("-1", none, false), -1);
    EXPECT_EQ(send(Code::BEGAN, {&fingers[2]}), (Log{"-1 began 2", "node began 2", "+1 began 2"}));
}

TEST_F(TouchDispatch, AStopEndsTheWholeEvent)
{
    auto* stopper = EventListenerTouchOneByOne::create();
    stopper->onTouchBegan = [this](Touch* t, Event* e) {
        got.push_back("stop " + std::to_string(t->getID()));
        // Stops at the first touch, so finger 1 is never offered, not even to the stopper itself.
        e->stopPropagation();
        return false;
    };
    dispatcher->addEventListenerWithFixedPriority(stopper, -1);
    oneByOneOn(addNode(scene), "A", all, false);
    allAtOnce("all", 1);
    EXPECT_EQ(send(Code::BEGAN), (Log{"stop 0"})) << "later touches and all-at-once get nothing";
}

TEST_F(TouchDispatch, RemovalInOnTouchEndedLeavesTheTouchClaimed)
{
    EventListenerTouchOneByOne* l = oneByOneOn(addNode(scene), "A", all, false);
    // Replaces the recording callback, and takes the listener out while its own ended touch is
    // being handled.
    l->onTouchEnded = [this, l](Touch*, Event*) { dispatcher->removeEventListener(l); };
    // The listener is read after its removal, so the test keeps a reference of its own.
    l->retain();
    send(Code::BEGAN, {&fingers[0]});
    send(Code::ENDED, {&fingers[0]});
    EXPECT_FALSE(l->isRegistered());
    // The claim is normally dropped after the callback, but not for a listener that is no longer
    // registered by then. The pointer to the finger remains in the list.
    EXPECT_EQ(l->getClaimedTouches(), (std::vector<Touch*>{&fingers[0]}));
    l->release();
}

TEST_F(TouchDispatch, EachVisibleCameraShowingTheNodeAsksOnceHighestDepthFirst)
{
    // Depth 1 puts this camera ahead of the scene's default one, which is why it leads in the
    // first row.
    Camera* second = addCamera(static_cast<unsigned short>(CameraFlag::USER1), 1);
    Camera* fallback = scene->getDefaultCamera();
    // Bit 1 matches the default camera and bit 2 the second one. Bit 4 matches neither, so that
    // row expects no call at all.
    struct Case {
        const char* what;
        unsigned short mask;
        bool secondVisible;
        std::vector<Camera*> expected;
    } cases[] = {
        {"both cameras", 1 | 2, true, {second, fallback}},
        {"second hidden", 1 | 2, false, {fallback}},
        {"second only", 2, true, {second}},
        {"no common bit", 4, true, {}},
    };
    Node* node = addNode(scene);
    std::vector<Camera*> seen;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        // During the walk this is the camera the listener is being asked for, so the log shows
        // both who asked and in which order.
        seen.push_back(Camera::getVisitingCamera());
        // The touch is refused each time, so the next camera's turn starts with it unclaimed.
        return false;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(l, node);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        node->setCameraMask(c.mask);
        second->setVisible(c.secondVisible);
        seen.clear();
        send(Code::BEGAN, {&fingers[0]});
        EXPECT_EQ(seen, c.expected);
        EXPECT_EQ(Camera::getVisitingCamera(), nullptr) << "cleared after the walk";
    }
}

TEST_F(TouchDispatch, EligibilityIsDecidedWhenTheSceneGraphBandStarts)
{
    // With two cameras showing the node, the listener is asked twice per touch. That leaves a
    // second call in the same event on which a change could take effect.
    addCamera(static_cast<unsigned short>(CameraFlag::USER1), 1);
    // Pausing and disabling come too late for the current event, so the second camera still asks
    // and the count is 2. A removal counts at once and leaves it at 1. By the next event all three
    // silence the listener.
    struct Case {
        const char* what;
        std::function<void(EventDispatcher*, EventListener*, Node*)> change;
        size_t askedNow;
        size_t askedNext;
    } cases[] = {
        {"paused", [](EventDispatcher* d, EventListener*, Node* n) { d->pauseEventListenersForTarget(n); }, 2, 0},
        {"disabled", [](EventDispatcher*, EventListener* l, Node*) { l->setEnabled(false); }, 2, 0},
        {"removed", [](EventDispatcher* d, EventListener* l, Node*) { d->removeEventListener(l); }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* node = addNode(scene);
        node->setCameraMask(1 | 2);
        size_t asked = 0;
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [&, l, node](Touch*, Event*) {
            // The change is made on the first call only. The counter is reset between the events,
            // so a listener that was wrongly asked again would show up in the second count.
            if (++asked == 1) {
                c.change(dispatcher, l, node);
            }
            return false;
        };
        dispatcher->addEventListenerWithSceneGraphPriority(l, node);
        send(Code::BEGAN, {&fingers[0]});
        EXPECT_EQ(asked, c.askedNow);
        asked = 0;
        send(Code::BEGAN, {&fingers[1]});
        EXPECT_EQ(asked, c.askedNext);
        // Keeps a paused or disabled listener from staying on into the next case. After the
        // "removed" case there is nothing left to take out.
        dispatcher->removeEventListener(l);
    }
}

TEST_F(TouchDispatch, MouseEventsWalkTheCamerasToo)
{
    Node* node = addNode(scene);
    Log calls;
    auto* l = EventListenerMouse::create();
    // Tells apart a call made during the camera walk from one made outside it, where the visiting
    // camera would not be the default one.
    l->onMouseDown = [&](EventMouse* e) {
        calls.push_back(Camera::getVisitingCamera() == scene->getDefaultCamera() ? "down via default" : "down");
    };
    dispatcher->addEventListenerWithSceneGraphPriority(l, node);
    EventMouse down(EventMouse::MouseEventType::MOUSE_DOWN);
    dispatcher->dispatchEvent(&down);
    // No camera here has bit 4, so the second dispatch adds nothing and the log keeps its single
    // line.
    node->setCameraMask(4);
    dispatcher->dispatchEvent(&down);
    EXPECT_EQ(calls, (Log{"down via default"}));
}

using TouchWithoutScene = EventsTest;

TEST_F(TouchWithoutScene, OnlyFixedPriorityListenersReceiveTouches)
{
    Node* node = Node::create();
    Log calls;
    auto make = [&](const std::string& tag) {
        auto* l = EventListenerTouchOneByOne::create();
        // The tag is captured by value because the parameter is a reference that ends with the
        // call to make().
        l->onTouchBegan = [&calls, tag](Touch*, Event*) {
            calls.push_back(tag);
            return false;
        };
        return l;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(make("node"), node);
    // The node is not in a running scene, which would leave its listener paused. Resuming it by
    // hand makes the missing scene the only reason for its silence.
    dispatcher->resumeEventListenersForTarget(node);
    dispatcher->addEventListenerWithFixedPriority(make("-1"), -1);
    dispatcher->addEventListenerWithFixedPriority(make("+1"), 1);
    Touch touch;
    EventTouch event;
    event.setEventCode(EventTouch::EventCode::BEGAN);
    event.addTouch(&touch);
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ(calls, (Log{"-1", "+1"}));
}

TEST_F(TouchWithoutScene, NoTouchListenersDropsTheEvent)
{
    Touch touch;
    EventTouch event;
    event.setEventCode(EventTouch::EventCode::BEGAN);
    event.addTouch(&touch);
    // With no listener of either touch family the dispatch has nothing to walk. It must return
    // quietly and must not leave an entry for the identifier behind.
    dispatcher->dispatchEvent(&event);
    EXPECT_FALSE(dispatcher->hasEventListener("__fw_touch_one_by_one"));
}

} // namespace
} // namespace fw::test
