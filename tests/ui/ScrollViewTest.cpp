// The scroll view's container, events and touches: where the container may
// lie, the events each move raises, drags stopping at or pulling past an
// edge, drags taken over from child widgets, jumps, the touch history, the
// children it forwards, the scroll-bar settings and cloning.
#include <cmath>

#include "ScrollViewTestSupport.h"
#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"
#include "base/ObjectFactory.h"
#include "platform/Device.h"

namespace fw::test {
namespace {

using ScrollViewNesting = UiTest;

// A walk that reached a scroll view's items both through the view and through
// its inner container would double its work at every level: forty levels
// would never finish.
TEST_F(ScrollViewNesting, ListenerWalksThroughDeeplyNestedScrollViewsReachEachNodeOnce)
{
    // The forty views built below hang under this running scene, and the dispatcher later finds
    // the leaf's listener through that tree.
    runScene();
    ScrollView* root = ScrollView::create();
    ScrollView* parent = root;
    // With the root this makes forty nested views. Every addChild goes into the parent's inner
    // container, so each level adds two nodes of depth. Visiting a level's items twice would mean
    // about 2^40 visits to the leaf, and the test would hang rather than fail.
    for (int level = 1; level < 40; ++level) {
        ScrollView* inner = ScrollView::create();
        parent->addChild(inner);
        parent = inner;
    }
    Node* leaf = Node::create();
    parent->addChild(leaf);
    scene->addChild(root);
    int calls = 0;
    auto* listener = EventListenerCustom::create("probe", [&calls](EventCustom*) { ++calls; });
    // The listener sits on the deepest node, so a recursive call on the root takes effect only if
    // its walk gets through every level.
    dispatcher->addEventListenerWithSceneGraphPriority(listener, leaf);
    EventCustom probe("probe");

    // The same event goes out three times and the counter is never reset: 0 while paused, 1 after
    // the resume, and still 1 after the removal. A second call on the resumed listener would show
    // as 2.
    dispatcher->pauseEventListenersForTarget(root, true);
    dispatcher->dispatchEvent(&probe);
    EXPECT_EQ(calls, 0);
    dispatcher->resumeEventListenersForTarget(root, true);
    dispatcher->dispatchEvent(&probe);
    EXPECT_EQ(calls, 1);
    dispatcher->removeEventListenersForTarget(root, true);
    dispatcher->dispatchEvent(&probe);
    EXPECT_EQ(calls, 1);
}

// A 200 x 100 view at (100, 100) of the 480 x 320 window, its container
// 200 x 300 with its top shown.
class ScrollViewBasics : public UiGLTest {
protected:
    // The inherited setup has to run first, because gl and scene are used right after it. Without
    // a GL context the function returns early and view stays null.
    void SetUp() override
    {
        UiGLTest::SetUp();
        if (!gl.context) {
            return;
        }
        view = ProbeScrollView::create();
        // The view's size comes before the container's, because a container is widened to at least
        // the size of its view. The 300-high container then starts at y = 100 - 300 = -200, which
        // shows its top.
        view->setContentSize(Size(200, 100));
        view->setPosition(Vec2(100, 100));
        view->setInnerContainerSize(Size(200, 300));
        scene->addChild(view);
        // Subscribed last, so that whatever the sizing above raises is not in the log when a test
        // starts.
        followScrollEvents(view, &events);
    }

    // Created autoreleased and then held by the scene as its child; the fixture keeps only a plain
    // pointer and does not free it.
    ProbeScrollView* view = nullptr;
    // The view's callback keeps the address of this log and appends to it, so tests clear it
    // before the step they want to examine.
    Log events;
};

// Most of these defaults are relied on by the tests below: those that need bounce, no inertia or
// another direction set it themselves.
TEST_F(ScrollViewBasics, ANewViewIsAVerticalClippingTouchableViewShowingTheTopOfItsContainer)
{
    EXPECT_EQ(view->getDescription(), "ScrollView");
    EXPECT_EQ(view->getDirection(), Direction::VERTICAL);
    EXPECT_TRUE(view->isClippingEnabled());
    EXPECT_TRUE(view->isTouchEnabled());
    EXPECT_FALSE(view->isPropagateTouchEvents());
    EXPECT_FALSE(view->isBounceEnabled());
    EXPECT_TRUE(view->isInertiaScrollEnabled());
    EXPECT_FLOAT_EQ(view->getTouchTotalTimeThreshold(), 0.5f);
    EXPECT_FALSE(view->getInnerContainer()->isTouchEnabled());
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -200));
    // Creation by name gives back a general object, so the cast checks that the registered class
    // really is a scroll view.
    auto* made = dynamic_cast<ScrollView*>(ObjectFactory::getInstance()->createObject("ScrollView"));
    ASSERT_NE(made, nullptr);
}

TEST_F(ScrollViewBasics, MovingTheContainerRaisesABounceEventPerOutsideEdgeThenMoved)
{
    view->setDirection(Direction::BOTH);
    // The 400 x 300 container in the 200 x 100 view may lie at x from -200 to 0 and y from -200 to
    // 0. Resizing also puts it at (0, -200), which is why the first case, asking for that same
    // position, raises nothing.
    view->setInnerContainerSize(Size(400, 300));
    struct Case {
        Vec2 position;
        bool bounce;
        Log expected;
    } cases[] = {
        {Vec2(0, -200), true, {}}, // where it is: nothing at all
        {Vec2(-100, -150), true, {"CONTAINER_MOVED"}},
        {Vec2(-100, -190), false, {"CONTAINER_MOVED"}},
        {Vec2(0, -210), true, {"BOUNCED_TOP", "CONTAINER_MOVED"}},
        {Vec2(0, 5), true, {"BOUNCED_BOTTOM", "CONTAINER_MOVED"}},
        {Vec2(10, -100), true, {"BOUNCED_LEFT", "CONTAINER_MOVED"}},
        {Vec2(-250, -100), true, {"BOUNCED_RIGHT", "CONTAINER_MOVED"}},
        {Vec2(10, 5), true, {"BOUNCED_BOTTOM", "BOUNCED_LEFT", "CONTAINER_MOVED"}},
        {Vec2(-250, -210), true, {"BOUNCED_TOP", "BOUNCED_RIGHT", "CONTAINER_MOVED"}},
        {Vec2(10, 5), false, {"CONTAINER_MOVED"}},
    };
    // Each case starts where the previous one left the container. The bounce events depend on
    // where the container ends up: at y = -210 its top is at 90, below the view's top at 100, so
    // the top edge has bounced.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.position));
        view->setBounceEnabled(c.bounce);
        events.clear();
        // Setting a position directly does not pull it back to the edges, even with bounce off.
        // (10, 5) is kept in the last case, and the flag decides only whether the BOUNCED events
        // are raised.
        view->setInnerContainerPosition(c.position);
        EXPECT_EQ(events, c.expected);
        EXPECT_EQ(view->getInnerContainerPosition(), c.position);
    }
}

// Each axis is widened on its own to the view's size, and then the top-left corner is shown: x = 0
// and y = view height - container height. Asking for 120 x 500 gives 200 x 500 at y = 100 - 500 =
// -400.
TEST_F(ScrollViewBasics, TheContainerIsNeverSmallerThanTheViewAndShowsItsTopLeftCorner)
{
    view->setDirection(Direction::BOTH);
    struct Case {
        Size asked;
        Size size;
        Vec2 position;
    } cases[] = {
        {Size(50, 40), Size(200, 100), Vec2(0, 0)},
        {Size(300, 60), Size(300, 100), Vec2(0, 0)},
        {Size(120, 500), Size(200, 500), Vec2(0, -400)},
        {Size(600, 400), Size(600, 400), Vec2(0, -300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.asked));
        // Moves the container away from its top-left corner where there is room, so the position
        // checked below must come from the resize and is not just left over.
        view->jumpToBottomRight();
        view->setInnerContainerSize(c.asked);
        EXPECT_EQ(view->getInnerContainerSize(), c.size);
        EXPECT_EQ(view->getInnerContainerPosition(), c.position);
        // The cached measure follows the new size: the top-left is inside.
        EXPECT_EQ(view->getOutOfBoundaryAmount(Vec2::ZERO), Vec2::ZERO);
    }

    // A larger view grows a smaller container with it and shows its top.
    view->setInnerContainerSize(Size(250, 150));
    // The view now exceeds the 250 x 150 container on both axes, so both sides grow. With equal
    // heights the top is at y = 200 - 200 = 0.
    view->setContentSize(Size(300, 200));
    EXPECT_EQ(view->getInnerContainerSize(), Size(300, 200));
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
}

// The amount is what must be added to bring the container back inside. From (0, -200), an addition
// of (30, 215) would give (30, 15); both coordinates are past their upper limit of 0, so the
// answer is (-30, -15).
TEST_F(ScrollViewBasics, TheOutOfBoundaryAmountIsTheMoveBackAndIsWorkedOutOncePerPosition)
{
    view->setDirection(Direction::BOTH);
    view->setInnerContainerSize(Size(400, 300));
    struct Case {
        Vec2 addition;
        Vec2 amount;
    } cases[] = {
        {Vec2(0, 0), Vec2(0, 0)},        {Vec2(-200, 200), Vec2(0, 0)}, {Vec2(30, 0), Vec2(-30, 0)},
        {Vec2(-230, 0), Vec2(30, 0)},    {Vec2(0, -15), Vec2(0, 15)},   {Vec2(0, 215), Vec2(0, -15)},
        {Vec2(30, 215), Vec2(-30, -15)},
    };
    // The calls only ask about a possible move and leave the container at (0, -200), so the cases
    // do not depend on each other.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.addition));
        EXPECT_EQ(view->getOutOfBoundaryAmount(c.addition), c.amount);
    }

    // The probe's override counts calls with a zero addition that arrive while the cached amount
    // is stale. The reset comes before the move, so that an evaluation made during the move itself
    // is counted too.
    view->zeroMoveEvaluations = 0;
    view->setInnerContainerPosition(Vec2(20, -200));
    // Moving makes the cached amount stale once. One evaluation refreshes it and the remaining
    // calls must reuse it; without the cache the count would go past 1.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(view->getOutOfBoundaryAmount(Vec2::ZERO), Vec2(-20, 0));
    }
    EXPECT_EQ(view->zeroMoveEvaluations, 1);
}

// The move is cut to the room that is left: from y = -40 a drag of 80 would reach 40 and stops at
// 0. REACHED_BOTTOM comes with the drag that arrives there, while a further push moves nothing and
// so raises nothing.
TEST_F(ScrollViewBasics, ADragWithoutBounceStopsExactlyAtTheEdgeAndSaysSoOnce)
{
    struct Step {
        float dy;
        float y;
        Log expected;
    } steps[] = {
        {80, -120, {"CONTAINER_MOVED", "SCROLLING"}},
        {80, -40, {"CONTAINER_MOVED", "SCROLLING"}},
        {80, 0, {"CONTAINER_MOVED", "SCROLLING", "REACHED_BOTTOM"}},
        {80, 0, {}},
        {-250, -200, {"CONTAINER_MOVED", "SCROLLING", "REACHED_TOP"}},
        {-10, -200, {}},
    };
    // The steps form one continuous drag, each starting at the y of the step before, so their
    // order matters. The fifth goes from 0 by -250 and is cut to -200, the other end.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.y);
        events.clear();
        view->dragInnerContainer(Vec2(0, step.dy));
        EXPECT_EQ(events, step.expected);
        EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, step.y));
    }
}

// Whether a delta is halved depends on where the container lies before the move. The first 20
// starts on the edge and counts in full, giving 20. The second starts outside and adds only 10,
// giving 30. The pull of -40 back in counts as -20, giving 10.
TEST_F(ScrollViewBasics, ADragWithBouncePullsPastTheEdgeAtHalfSpeed)
{
    view->setBounceEnabled(true);
    // The bottom edge is y = 0, so the first upward drag already goes outside. The event of this
    // jump is cleared at the start of the loop.
    view->jumpToBottom();
    struct Step {
        Vec2 delta;
        float y;
        Log expected;
    } steps[] = {
        {Vec2(0, 20), 20, {"BOUNCED_BOTTOM", "CONTAINER_MOVED", "SCROLLING", "REACHED_BOTTOM"}},
        {Vec2(0, 20), 30, {"BOUNCED_BOTTOM", "CONTAINER_MOVED", "SCROLLING", "REACHED_BOTTOM"}},
        // Back in, still halved while outside.
        {Vec2(0, -40), 10, {"BOUNCED_BOTTOM", "CONTAINER_MOVED", "SCROLLING"}},
        // A sideways tremble of a vertical view moves nothing.
        {Vec2(-30, 0), 10, {}},
    };
    // REACHED_BOTTOM appears only while the drag pushes outwards; the third step is still outside
    // but heads back in, and raises BOUNCED_BOTTOM without it.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.y);
        events.clear();
        view->dragInnerContainer(step.delta);
        EXPECT_EQ(events, step.expected);
        EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, step.y));
    }
    // A drag never springs back by itself.
    EXPECT_FALSE(view->isAutoScrolling());
}

// The view covers x from 100 to 300 and y from 100 to 200, and holds no children here, so the
// touch goes to the view itself.
TEST_F(ScrollViewBasics, TheFingerDragsTheContainerAlongTheViewsAxis)
{
    Finger finger(dispatcher, kHeight);
    finger.down(Vec2(200, 150));
    EXPECT_TRUE(view->isPressed());
    // The finger travels (30, 40), but a vertical view drops the sideways part: y goes from -200
    // to -160 and x stays 0.
    finger.move(Vec2(230, 190));
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -160));
    EXPECT_EQ(events, (Log{"CONTAINER_MOVED", "SCROLLING"}));
    // A move leaving the view is ignored.
    finger.move(Vec2(230, 260));
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -160));
    // Switched off before the finger lifts, because the release could otherwise start an inertia
    // scroll and the last check of this part would not hold. The release itself is outside the
    // view and must still end the press.
    view->setInertiaScrollEnabled(false);
    finger.up(Vec2(230, 260));
    EXPECT_FALSE(view->isPressed());
    EXPECT_FALSE(view->isAutoScrolling());

    view->setDirection(Direction::NONE);
    // Resizing puts the container back at (0, -200) and gives it room sideways. The finger's
    // travel of (-10, 20) then leads to (-10, -180).
    view->setInnerContainerSize(Size(400, 300));
    finger.down(Vec2(200, 150));
    finger.move(Vec2(190, 170));
    finger.up(Vec2(190, 170));
    // Through the projection and back: equal within rounding.
    EXPECT_LT(view->getInnerContainerPosition().distance(Vec2(-10, -180)), 1e-3f) << "NONE drags on both axes";
}

// The travel is compared in inches, not points, so the limit in points depends on the screen: at
// 160 dots per inch it is 7 points. There 5.6 points leave the touch with the child and 8.4 points
// hand it to the view.
TEST_F(ScrollViewBasics, AChildLosesItsTouchOnceTheFingerTravelsFarEnough)
{
    // The distance in points that makes 0.04375 inch on this screen (design
    // and frame are the same size here).
    const float limit = 0.04375f * static_cast<float>(Device::getDPI());
    // Guards the conversion above. If points and frame pixels had different scales, the multiples
    // of limit in the table would fall on the wrong side of the threshold.
    ASSERT_NEAR(view->pointsToInches(Vec2(0, limit)), 0.04375f, 1e-6f);

    // With BOTH the length of the diagonal counts: 0.8 on each axis makes about 1.13 times the
    // limit, enough to take over. With NONE the child keeps its touch at any of these distances,
    // although a finger directly on the view does drag it.
    struct Case {
        Direction direction;
        Vec2 offset;
        bool takenOver;
    } cases[] = {
        {Direction::VERTICAL, Vec2(0, 0.8f * limit), false},  {Direction::VERTICAL, Vec2(0, 1.2f * limit), true},
        {Direction::VERTICAL, Vec2(3 * limit, 0), false}, // measured on its axis only
        {Direction::HORIZONTAL, Vec2(1.2f * limit, 0), true}, {Direction::BOTH, Vec2(0.8f * limit, 0.8f * limit), true},
        {Direction::NONE, Vec2(0, 3 * limit), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.offset) + " direction " +
                     std::to_string(static_cast<int>(c.direction)));
        view->setDirection(c.direction);
        // Leaves 200 points of room on both axes, so a takeover is able to move the container
        // whichever direction the case uses.
        view->setInnerContainerSize(Size(400, 300));
        // The finger moves left and down: the container has room that way.
        view->setInnerContainerPosition(Vec2::ZERO);
        Widget* child = Widget::create();
        child->setContentSize(Size(60, 60));
        child->setPosition(Vec2(100, 50));
        child->setTouchEnabled(true);
        view->addChild(child);
        // The child's callbacks hold this log by reference, and it lives for one pass of the loop
        // only. The child is therefore taken out of the view before the pass ends.
        Log touches;
        child->addTouchEventListener([&touches](Ref*, Widget::TouchEventType type) {
            touches.push_back(std::to_string(static_cast<int>(type)));
        });
        child->addClickEventListener([&touches](Ref*) { touches.push_back("click"); });

        const Vec2 start(200, 150); // on the child
        // Read before the finger goes down, so any movement during the touch counts as a takeover.
        const Vec2 before = view->getInnerContainerPosition();
        Finger finger(dispatcher, kHeight);
        finger.down(start);
        EXPECT_TRUE(child->isHighlighted());
        finger.move(start - c.offset);
        EXPECT_EQ(child->isHighlighted(), !c.takenOver);
        EXPECT_EQ(view->getInnerContainerPosition() != before, c.takenOver);
        finger.up(start - c.offset);
        // A click is logged after the touch codes, so it is the last entry when the child kept its
        // touch. The check for an empty log must come first, as back() on an empty vector is
        // undefined.
        const bool clicked = !touches.empty() && touches.back() == "click";
        EXPECT_EQ(clicked, !c.takenOver);
        EXPECT_FALSE(view->isIntercepting()) << "the child swallows: the view forgets the touch";
        view->removeChild(child);
    }
}

TEST_F(ScrollViewBasics, JumpsGoToTheEdgesAndPercentagesOfTheirDirection)
{
    using Jump = void (*)(ScrollView*);
    // A vertical percentage runs from the top at y = -200 to the bottom at 0, so 25 gives -200 +
    // 50 = -150. A horizontal one runs from 0 to -200, so 50 gives -100. Jumps to a corner or by
    // both percentages need BOTH and are ignored in a vertical view.
    struct Case {
        const char* what;
        Direction direction;
        Jump jump;
        Vec2 position;
    } cases[] = {
        {"percent 0 is the top", Direction::VERTICAL, [](ScrollView* v) { v->jumpToPercentVertical(0); },
         Vec2(-50, -200)},
        {"percent 100 is the bottom", Direction::VERTICAL, [](ScrollView* v) { v->jumpToPercentVertical(100); },
         Vec2(-50, 0)},
        {"percent 25", Direction::VERTICAL, [](ScrollView* v) { v->jumpToPercentVertical(25); }, Vec2(-50, -150)},
        {"bottom", Direction::VERTICAL, [](ScrollView* v) { v->jumpToBottom(); }, Vec2(-50, 0)},
        {"top-left in a vertical view", Direction::VERTICAL, [](ScrollView* v) { v->jumpToTopLeft(); }, Vec2(-50, -50)},
        {"bottom-right in a vertical view", Direction::VERTICAL, [](ScrollView* v) { v->jumpToBottomRight(); },
         Vec2(-50, -50)},
        {"both percentages in a vertical view", Direction::VERTICAL,
         [](ScrollView* v) { v->jumpToPercentBothDirection(Vec2(100, 100)); }, Vec2(-50, -50)},
        {"a horizontal jump in a vertical view", Direction::VERTICAL, [](ScrollView* v) { v->jumpToRight(); },
         Vec2(-50, -50)},
        {"right", Direction::HORIZONTAL, [](ScrollView* v) { v->jumpToRight(); }, Vec2(-200, -50)},
        {"horizontal percent 50", Direction::HORIZONTAL, [](ScrollView* v) { v->jumpToPercentHorizontal(50); },
         Vec2(-100, -50)},
        {"top-right", Direction::BOTH, [](ScrollView* v) { v->jumpToTopRight(); }, Vec2(-200, -200)},
        {"bottom-left", Direction::BOTH, [](ScrollView* v) { v->jumpToBottomLeft(); }, Vec2(0, 0)},
        {"both percentages", Direction::BOTH, [](ScrollView* v) { v->jumpToPercentBothDirection(Vec2(50, 50)); },
         Vec2(-100, -100)},
    };
    view->setInnerContainerSize(Size(400, 300));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts at (-50, -50), which is on no edge, so an axis that the jump must
        // leave alone is recognised by its -50. The case's own direction is set only after that.
        view->setDirection(Direction::BOTH);
        view->setInnerContainerPosition(Vec2(-50, -50));
        view->setDirection(c.direction);
        c.jump(view);
        EXPECT_EQ(view->getInnerContainerPosition(), c.position);
    }

    // A container as tall as the view: both ends are 0.
    view->setInnerContainerSize(Size(200, 100));
    // The range is 100 - 100 = 0 here, so every percentage has to land on the same position.
    view->setDirection(Direction::VERTICAL);
    view->jumpToPercentVertical(0);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
    view->jumpToPercentVertical(100);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
}

TEST_F(ScrollViewBasics, TheHistoryKeepsTheLastFiveMovesWithTheirTimes)
{
    view->setBounceEnabled(true); // so that no move is cut at an edge
    Finger finger(dispatcher, kHeight);
    // The moves add up to 30 points and end at y = 180, below the view's upper edge at 200. Beyond
    // that edge they would be ignored and would not enter the history.
    Vec2 at(200, 150);
    finger.down(at);
    // A slow first move, then five quick ones: the sixth move drops the
    // first together with its time.
    clock.clock.advance(0.2);
    at += Vec2(0, 20);
    finger.move(at);
    // Five moves of 2 points in 0.01 seconds each make 10 / 0.05 = 200 points per second. With the
    // first move kept it would be 30 / 0.25 = 120, and with only its time kept 10 / 0.25 = 40, so
    // the check below catches both mistakes.
    for (int i = 0; i < 5; ++i) {
        clock.clock.advance(0.01);
        at += Vec2(0, 2);
        finger.move(at);
    }
    EXPECT_NEAR(view->computeTouchVelocity().y, 200.0f, 1.0f);

    // Lifted after a rest: the history spans the threshold.
    clock.clock.advance(0.5);
    // Keeps the release from starting a scroll of its own, so only the computed velocity is
    // tested. The rest alone is as long as the default threshold of 0.5 seconds, and the velocity
    // must then be exactly zero.
    view->setInertiaScrollEnabled(false);
    finger.up(at);
    EXPECT_EQ(view->computeTouchVelocity(), Vec2::ZERO);
}

TEST_F(ScrollViewBasics, ChildrenLiveInTheContainerAndTheBarsStayWhenTheyAreRemoved)
{
    // The bars are attached to the view and not to its container, so they must not show up in the
    // child counts below or go away with the children.
    view->setScrollBarEnabled(true);
    Widget* a = Widget::create();
    Widget* b = Widget::create();
    view->addChild(a, 3, 7);
    view->addChild(b, 0, "b");
    EXPECT_EQ(a->getParent(), view->getInnerContainer());
    EXPECT_EQ(view->getChildrenCount(), 2);
    EXPECT_EQ(view->getChildByTag(7), a);
    EXPECT_EQ(view->getChildByName("b"), b);
    EXPECT_EQ(a->getLocalZOrder(), 3);
    view->setLayoutType(ui::Layout::Type::VERTICAL);
    EXPECT_EQ(view->getInnerContainer()->getLayoutType(), ui::Layout::Type::VERTICAL);

    // Stops the test here if there is no bar, since the bar is dereferenced after the removal.
    ASSERT_NE(view->verticalBar(), nullptr);
    view->removeAllChildren();
    EXPECT_EQ(view->getChildrenCount(), 0);
    EXPECT_EQ(view->verticalBar()->getParent(), view);
    EXPECT_EQ(view->getInnerContainer()->getParent(), view);
}

// The search does more than name the next widget: it also moves the focus there, which the second
// check of each case confirms. The children are stacked in the order they were added, so b follows
// a in both layouts.
TEST_F(ScrollViewBasics, FocusMovesAlongTheChildrenOfAStackingContainer)
{
    struct Case {
        ui::Layout::Type type;
        Widget::FocusDirection along;
    } cases[] = {
        {ui::Layout::Type::VERTICAL, Widget::FocusDirection::DOWN},
        {ui::Layout::Type::HORIZONTAL, Widget::FocusDirection::RIGHT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Removes the pair of the previous case, which would otherwise come before the new widgets
        // in the stack.
        view->removeAllChildren();
        view->setLayoutType(c.type);
        Widget* a = Widget::create();
        Widget* b = Widget::create();
        view->addChild(a);
        view->addChild(b);
        a->requestFocus();
        EXPECT_EQ(view->findNextFocusedWidget(c.along, a), b);
        EXPECT_TRUE(b->isFocused());
    }
}

// The view passes bar settings on to whichever bars exist. NONE gets both bars, in line with its
// dragging on both axes.
TEST_F(ScrollViewBasics, ScrollBarsFollowTheDirectionAndMissingBarsGiveDefaults)
{
    struct Case {
        Direction direction;
        bool vertical;
        bool horizontal;
    } cases[] = {
        {Direction::VERTICAL, true, false},
        {Direction::HORIZONTAL, false, true},
        {Direction::BOTH, true, true},
        {Direction::NONE, true, true},
    };
    // Enabled once before the loop, so each change of direction has to create the bars it needs
    // and drop the others by itself.
    view->setScrollBarEnabled(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        view->setDirection(c.direction);
        EXPECT_EQ(view->verticalBar() != nullptr, c.vertical);
        EXPECT_EQ(view->horizontalBar() != nullptr, c.horizontal);
    }

    // Leaves only the horizontal bar. Setting the corner position for both bars then reaches just
    // this one, and the shared getters have to take their values from it.
    view->setDirection(Direction::HORIZONTAL);
    view->setScrollBarPositionFromCorner(Vec2(30, 10));
    EXPECT_EQ(view->getScrollBarPositionFromCornerForHorizontal(), Vec2(30, 10));
    // The vertical bar is missing: nothing happens and zero comes back.
    view->setScrollBarPositionFromCornerForVertical(Vec2(5, 5));
    EXPECT_EQ(view->getScrollBarPositionFromCornerForVertical(), Vec2::ZERO);
    view->setScrollBarWidth(8);
    view->setScrollBarColor(Color3B(200, 10, 10));
    view->setScrollBarOpacity(180);
    view->setScrollBarAutoHideTime(0.6f);
    EXPECT_FLOAT_EQ(view->getScrollBarWidth(), 8);
    EXPECT_EQ(view->getScrollBarColor(), Color3B(200, 10, 10));
    EXPECT_EQ(view->getScrollBarOpacity(), 180);
    EXPECT_FLOAT_EQ(view->getScrollBarAutoHideTime(), 0.6f);

    // Now both bars are gone, and the getters must answer with fixed defaults and not with the
    // values set above. The setter that follows has nothing to store its position in.
    view->setScrollBarEnabled(false);
    EXPECT_EQ(view->horizontalBar(), nullptr);
    EXPECT_FLOAT_EQ(view->getScrollBarWidth(), 0);
    EXPECT_EQ(view->getScrollBarColor(), Color3B::WHITE);
    EXPECT_EQ(view->getScrollBarOpacity(), 255);
    EXPECT_FALSE(view->isScrollBarAutoHideEnabled());
    EXPECT_FLOAT_EQ(view->getScrollBarAutoHideTime(), 0);
    view->setScrollBarPositionFromCorner(Vec2(1, 1));
    EXPECT_EQ(view->getScrollBarPositionFromCornerForHorizontal(), Vec2::ZERO);
}

// The callback takes the view out of the scene while setInnerContainerPosition is still running,
// so the view has to get through the rest of that call without its parent.
TEST_F(ScrollViewBasics, AGenericListenerGetsTheSameCodesAndACallbackMayRemoveTheView)
{
    std::vector<int> codes;
    view->addGenericEventListener([&codes](Ref*, int code) { codes.push_back(code); });
    view->addEventListener([](Ref* sender, ScrollEvent) { static_cast<Node*>(sender)->removeFromParent(); });
    view->setInnerContainerPosition(Vec2(0, -100));
    // 9 is the numeric value of CONTAINER_MOVED, counting from 0. The move from y = -200 to -100
    // stays inside the edges, so it is the only code.
    EXPECT_EQ(codes, (std::vector<int>{9}));
    EXPECT_EQ(view->getParent(), nullptr);
}

// The values differ from the defaults and from one another, so a setting that is left out or
// swapped, such as the two bar positions, shows up in the copy.
TEST_F(ScrollViewBasics, ACloneHasTheSettingsContainerChildrenAndBars)
{
    view->setDirection(Direction::BOTH);
    view->setBounceEnabled(true);
    view->setInertiaScrollEnabled(false);
    view->setTouchTotalTimeThreshold(0.3f);
    view->setInnerContainerSize(Size(400, 300));
    // Set after the size, because resizing the container would put it back at its top-left corner.
    view->setInnerContainerPosition(Vec2(-100, -50));
    view->setLayoutType(ui::Layout::Type::HORIZONTAL);
    // Has to come before the bar settings, which do nothing while a bar is missing. BOTH above
    // makes sure that both bars exist.
    view->setScrollBarEnabled(true);
    view->setScrollBarPositionFromCornerForVertical(Vec2(7, 9));
    view->setScrollBarPositionFromCornerForHorizontal(Vec2(11, 13));
    view->setScrollBarWidth(4);
    view->setScrollBarColor(Color3B(1, 2, 3));
    view->setScrollBarAutoHideTime(1.5f);
    view->addChild(Widget::create());

    auto* copy = dynamic_cast<ScrollView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDirection(), Direction::BOTH);
    EXPECT_TRUE(copy->isBounceEnabled());
    EXPECT_FALSE(copy->isInertiaScrollEnabled());
    EXPECT_FLOAT_EQ(copy->getTouchTotalTimeThreshold(), 0.3f);
    EXPECT_EQ(copy->getInnerContainerSize(), Size(400, 300));
    EXPECT_EQ(copy->getLayoutType(), ui::Layout::Type::HORIZONTAL);
    EXPECT_EQ(copy->getChildrenCount(), 1);
    EXPECT_TRUE(copy->isScrollBarEnabled());
    EXPECT_EQ(copy->getScrollBarPositionFromCornerForVertical(), Vec2(7, 9));
    EXPECT_EQ(copy->getScrollBarPositionFromCornerForHorizontal(), Vec2(11, 13));
    EXPECT_FLOAT_EQ(copy->getScrollBarWidth(), 4);
    EXPECT_EQ(copy->getScrollBarColor(), Color3B(1, 2, 3));
    EXPECT_FLOAT_EQ(copy->getScrollBarAutoHideTime(), 1.5f);
    // The callback came along.
    events.clear();
    // The copied callback writes to the same log as the original's, hence the clearing just
    // before. The jump goes to (0, 0), on the edge but not past it, so no BOUNCED event joins in
    // although bounce is on.
    copy->jumpToBottomLeft();
    EXPECT_EQ(events, (Log{"CONTAINER_MOVED"}));
}

} // namespace
} // namespace fw::test
