// The scroll view: its start state, zoom and offset limits, the move
// threshold, the glide after a fling and the spring back, which touches it
// refuses, and the scissor it draws its content under.
#include "extensions/views/ScrollView.h"

#include <GLES2/gl2.h>

#include "2d/ClippingRectangleNode.h"
#include "ScrollViewTestSupport.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"

namespace fw::test {
namespace {

using Code = EventTouch::EventCode;
using Direction = ScrollView::Direction;

// A view of 40 x 40 at (10, 10) of the scene onto 100 x 100 of content:
// the container may sit between (-60, -60) and (0, 0).
class ScrollViewTest : public ScrollSceneTest {
protected:
    // Returns the view already placed in the scene at (10, 10), so a scene point minus (10, 10) is
    // a point of the view: a finger at (30, 40) touches the view at (20, 30). The touch, animation
    // and drawing tests go through here; tests that only set an offset or zoom directly build a
    // bare view instead.
    ScrollView* shownView(Direction direction = Direction::BOTH)
    {
        ScrollView* view = ScrollView::create(Size(40, 40));
        view->setContentSize(Size(100, 100));
        view->setDirection(direction);
        view->setDelegate(&delegate);
        view->setPosition(Vec2(10, 10));
        scene->addChild(view);
        return view;
    }

    // GoogleTest builds a new fixture for each test, so both counters start from zero and the
    // tests can compare exact counts.
    CountingScrollDelegate delegate;
};

TEST_F(ScrollViewTest, AFreshViewStartsWithItsDefaults)
{
    ScrollView* view = ScrollView::create();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewSize(), Size(200, 200));
    EXPECT_EQ(view->getDirection(), Direction::BOTH);
    EXPECT_TRUE(view->isBounceable());
    EXPECT_TRUE(view->isClippingToBounds());
    EXPECT_TRUE(view->isTouchEnabled());
    EXPECT_EQ(view->getMinScale(), 1.0f);
    EXPECT_EQ(view->getMaxScale(), 1.0f);
    Node* container = view->getContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getParent(), view);
    EXPECT_EQ(container->getPosition(), Vec2(0, 0));
    EXPECT_EQ(container->getAnchorPoint(), Vec2(0, 0));
    EXPECT_FALSE(container->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(view->getDelegate(), nullptr);
}

TEST_F(ScrollViewTest, ChildrenGoIntoTheContainerWhichOutlivesTheirRemoval)
{
    ScrollView* view = ScrollView::create();
    scene->addChild(view);
    Node* container = view->getContainer();
    Node* child = Node::create();
    view->addChild(child);
    EXPECT_EQ(child->getParent(), container);
    view->removeChild(child);
    EXPECT_EQ(child->getParent(), nullptr);

    // This overload also passes a local z order and a name, and must put the child in the
    // container just as the plain one does.
    view->addChild(Node::create(), 1, "named");
    view->removeAllChildren();
    // Zero here means that the container itself was detached too, not just emptied.
    EXPECT_EQ(view->getChildrenCount(), 0);
    EXPECT_EQ(container->getChildrenCount(), 0);
    // Detached but still held: the view's own calls on it stay sound.
    drainPool();
    EXPECT_EQ(view->getContainer(), container);
    // Bouncing is on by default, so this offset is taken as given and not held to the limits.
    view->setContentOffset(Vec2(-5, -5));
    EXPECT_EQ(container->getPosition(), Vec2(-5, -5));

    // A null container is ignored and the old one stays in place.
    view->setContainer(nullptr);
    EXPECT_EQ(view->getContainer(), container);
    Node* replacement = Node::create();
    view->setContainer(replacement);
    EXPECT_EQ(view->getContainer(), replacement);
    EXPECT_EQ(replacement->getParent(), view);
    EXPECT_EQ(replacement->getAnchorPoint(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, ZoomIsClampedAndStillReported)
{
    ScrollView* view = ScrollView::create(Size(40, 40));
    view->setContentSize(Size(100, 100));
    view->setDelegate(&delegate);
    // Both scale limits start at 1, so asking for 2 lands on 1. The delegate is told although the
    // scale did not change.
    view->setZoomScale(2.0f);
    EXPECT_EQ(view->getZoomScale(), 1.0f);
    EXPECT_EQ(delegate.zooms, 1);
    // Already at the asked scale: nothing to do, nothing told.
    view->setZoomScale(1.0f);
    EXPECT_EQ(delegate.zooms, 1);

    // Zooming in keeps the view's centre over the same content.
    view->setMaxScale(4.0f);
    // The middle of the 40 x 40 view, in the view's own coordinates.
    const Vec2 centre(20, 20);
    // Goes from view to world to container space, which gives the content point lying under the
    // view's centre. It has to be read before the zoom to have something to compare with.
    const Vec2 before = view->getContainer()->convertToNodeSpace(view->convertToWorldSpace(centre));
    view->setZoomScale(2.0f);
    EXPECT_EQ(view->getZoomScale(), 2.0f);
    const Vec2 after = view->getContainer()->convertToNodeSpace(view->convertToWorldSpace(centre));
    EXPECT_NEAR(after.x, before.x, 1e-4f);
    EXPECT_NEAR(after.y, before.y, 1e-4f);
    // Content point (20, 20) lies 40 from the container's origin at scale 2. To stay under the
    // view's centre at 20 the container has to move to 20 - 40 = -20 on both axes.
    EXPECT_EQ(view->getContentOffset(), Vec2(-20, -20));
}

TEST_F(ScrollViewTest, AnimatedZoomTweensToTheScale)
{
    ScrollView* view = shownView();
    view->setMaxScale(3.0f);
    view->setZoomScale(2.0f, true);
    // Starting the tween changes nothing by itself; the scale only moves as frames run.
    EXPECT_EQ(view->getZoomScale(), 1.0f);
    frames(4);
    // Four frames must land strictly between the start and the target, which tells a tween from a
    // jump.
    EXPECT_GT(view->getZoomScale(), 1.0f);
    EXPECT_LT(view->getZoomScale(), 2.0f);
    frames(12);
    // Compared exactly: the tween has to finish on the asked scale, not just near it.
    EXPECT_EQ(view->getZoomScale(), 2.0f);
    // Each step of the tween reports a zoom, where a zoom without animation reports once.
    EXPECT_GT(delegate.zooms, 2);
    // No time given: at once.
    view->setZoomScaleInDuration(3.0f, 0.0f);
    EXPECT_EQ(view->getZoomScale(), 3.0f);
}

TEST_F(ScrollViewTest, WithoutBounceAnOffsetStopsAtTheLimits)
{
    ScrollView* view = ScrollView::create(Size(40, 40));
    view->setContentSize(Size(100, 100));
    // The lower limit is view size minus content size, 40 - 100 = -60 on each axis. There the
    // content's far edge meets the view's far edge.
    EXPECT_EQ(view->minContainerOffset(), Vec2(-60, -60));
    EXPECT_EQ(view->maxContainerOffset(), Vec2(0, 0));
    view->setBounceable(false);
    struct Case {
        // Each axis is clamped on its own: in the last case x stays at -10, inside the limits,
        // while y goes from 5 back to 0.
        Vec2 asked, landed;
    } cases[] = {{Vec2(30, 12), Vec2(0, 0)}, {Vec2(-80, -100), Vec2(-60, -60)}, {Vec2(-10, 5), Vec2(-10, 0)}};
    for (const Case& c : cases) {
        view->setContentOffset(c.asked);
        EXPECT_EQ(view->getContentOffset(), c.landed);
    }
    // The first offset of the table again: with bouncing on, it may stay past the limit.
    view->setBounceable(true);
    view->setContentOffset(Vec2(30, 12));
    EXPECT_EQ(view->getContentOffset(), Vec2(30, 12));
}

TEST_F(ScrollViewTest, AnimatedOffsetArrivesAndReportsEachFrame)
{
    ScrollView* view = shownView();
    view->setContentOffset(Vec2(-30, -40), true);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    frames(20);
    EXPECT_EQ(view->getContentOffset(), Vec2(-30, -40));
    EXPECT_GT(delegate.scrolls, 5);
    // Once the offset has arrived the reports must stop, so three more frames may not change the
    // count.
    const int told = delegate.scrolls;
    frames(3);
    EXPECT_EQ(delegate.scrolls, told);
}

TEST_F(ScrollViewTest, SmallMovesDoNothingThenTheFirstBigOneOnlyStartsTheDrag)
{
    ScrollView* view = shownView();
    // The distances are rounded to whole points, so check that they still lie on either side of
    // the threshold. With 160 dpi and a view scale of 1 the threshold is 7, below() gives 6 and
    // beyond() gives 9.
    ASSERT_LT(below(), threshold());
    ASSERT_GT(beyond(), threshold());
    Touch touch;
    finger(touch, 0, Code::BEGAN, Vec2(30, 40));
    EXPECT_TRUE(view->isDragging());
    finger(touch, 0, Code::MOVED, Vec2(30, 40 - below()));
    EXPECT_FALSE(view->isTouchMoved());
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    EXPECT_EQ(delegate.scrolls, 0);

    finger(touch, 0, Code::MOVED, Vec2(30, 40 - beyond()));
    EXPECT_TRUE(view->isTouchMoved());
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));

    // The drag counts from the point where the threshold was crossed, not from where the finger
    // went down: 27 - 30 = -3 across and -5 down. Counting from the start would add beyond() to
    // the second number.
    finger(touch, 0, Code::MOVED, Vec2(27, 40 - beyond() - 5));
    EXPECT_EQ(view->getContentOffset(), Vec2(-3, -5));
    finger(touch, 0, Code::CANCELLED, Vec2(27, 40 - beyond() - 5));
    EXPECT_FALSE(view->isDragging());
    EXPECT_FALSE(view->isTouchMoved());
}

TEST_F(ScrollViewTest, DirectionKeepsOnlyItsAxisAndPastTheEdgeTheDragIsDamped)
{
    ScrollView* view = shownView(Direction::VERTICAL);
    Touch touch;
    finger(touch, 0, Code::BEGAN, Vec2(30, 30));
    finger(touch, 0, Code::MOVED, Vec2(30, 30 + beyond()));
    // Up by 10 from (0, 0) takes the container past its upper limit...
    finger(touch, 0, Code::MOVED, Vec2(40, 40 + beyond()));
    // The finger also went 10 to the right, which a vertical view drops. The 10 upwards count in
    // full because the container was still at its limit when the move began.
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 10));
    // ...where the next 10 count for 3.5.
    finger(touch, 0, Code::MOVED, Vec2(50, 50 + beyond()));
    // The container is already past its limit, so the move is scaled by 0.35: 10 + 10 * 0.35 =
    // 13.5.
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 13.5f);
    EXPECT_EQ(view->getContentOffset().x, 0.0f);
    finger(touch, 0, Code::CANCELLED, Vec2(50, 50));
}

TEST_F(ScrollViewTest, AFlingGlidesAtNineteenTwentiethsAndSpringsBack)
{
    ScrollView* view = shownView(Direction::VERTICAL);
    Touch touch;
    finger(touch, 0, Code::BEGAN, Vec2(30, 45));
    finger(touch, 0, Code::MOVED, Vec2(30, 45 - beyond()));
    // The last move before the release sets the speed of the glide, here 5 points down a frame.
    finger(touch, 0, Code::MOVED, Vec2(30, 45 - beyond() - 5));
    finger(touch, 0, Code::ENDED, Vec2(30, 45 - beyond() - 5));
    ASSERT_EQ(view->getContentOffset(), Vec2(0, -5));

    // The glide starts with the next tick of the scheduler.
    frames(1);
    float last = view->getContentOffset().y;
    // The first tick may fall in this frame or the next, so give it one more frame if nothing has
    // moved. The offsets are whole numbers here, so the exact comparison holds.
    if (last == -5.0f) {
        frames(1);
        last = view->getContentOffset().y;
    }
    // The first step of the glide is the whole last move, -5 - 5 = -10; only later steps are
    // slowed.
    EXPECT_EQ(last, -10.0f);
    // The second step, 5 * 0.95. The loop then expects 4.5125, about 4.287 and about 4.073.
    float step = -4.75f;
    for (int i = 0; i < 4; ++i) {
        frames(1);
        const float y = view->getContentOffset().y;
        EXPECT_NEAR(y - last, step, 1e-3f) << "frame " << i;
        last = y;
        step *= 0.95f;
    }
    // The glide passes the lower bounce limit (-68) before it slows to a
    // point a frame, then springs back to the limit in 0.15 s.
    frames(40);
    // The resting place is the limit 40 - 100 = -60.
    EXPECT_NEAR(view->getContentOffset().y, -60.0f, 1e-4f);
    const int told = delegate.scrolls;
    frames(2);
    EXPECT_EQ(delegate.scrolls, told);
}

TEST_F(ScrollViewTest, ASlowFlingStopsWhereItSlowsInsideTheLimits)
{
    ScrollView* view = shownView(Direction::VERTICAL);
    Touch touch;
    finger(touch, 0, Code::BEGAN, Vec2(30, 45));
    finger(touch, 0, Code::MOVED, Vec2(30, 45 - beyond()));
    finger(touch, 0, Code::MOVED, Vec2(30, 45 - beyond() - 2));
    finger(touch, 0, Code::ENDED, Vec2(30, 45 - beyond() - 2));
    frames(60);
    // Steps of 2 * 0.95^k until one is at most 1: fourteen of them.
    float expected = -2.0f;
    float step = 2.0f;
    // The fourteenth step is 2 * 0.95^13, about 1.03, and the next would be about 0.98. The sum
    // ends near -22.49, well inside the limit of -60, so nothing springs back.
    for (int k = 0; k < 14; ++k) {
        expected -= step;
        step *= 0.95f;
    }
    EXPECT_NEAR(view->getContentOffset().y, expected, 1e-3f);
}

TEST_F(ScrollViewTest, RefusedTouches)
{
    ScrollView* view = shownView();
    Touch outside;
    // The view covers 10 to 50 on both axes, so (5, 5) misses it.
    finger(outside, 9, Code::BEGAN, Vec2(5, 5));
    EXPECT_TRUE(view->getActiveTouches().empty());
    finger(outside, 9, Code::ENDED, Vec2(5, 5));

    Touch a, b, c, d;
    finger(a, 0, Code::BEGAN, Vec2(20, 20));
    finger(b, 1, Code::BEGAN, Vec2(30, 30));
    finger(c, 2, Code::BEGAN, Vec2(40, 40));
    EXPECT_EQ(view->getActiveTouches().size(), 3u);
    // Inside the view, but three touches are already held and a fourth is not taken.
    finger(d, 3, Code::BEGAN, Vec2(45, 45));
    EXPECT_EQ(view->getActiveTouches().size(), 3u);
    finger(a, 0, Code::ENDED, Vec2(20, 20));
    finger(b, 1, Code::ENDED, Vec2(30, 30));
    finger(c, 2, Code::ENDED, Vec2(40, 40));
    finger(d, 3, Code::ENDED, Vec2(45, 45));
    EXPECT_TRUE(view->getActiveTouches().empty());

    // A drag under way keeps the view to itself until it ends.
    finger(a, 0, Code::BEGAN, Vec2(20, 40));
    finger(a, 0, Code::MOVED, Vec2(20, 40 - beyond()));
    // Unlike the three resting fingers above, the first one has passed the threshold, so a second
    // finger is turned away.
    finger(b, 1, Code::BEGAN, Vec2(30, 30));
    EXPECT_EQ(view->getActiveTouches().size(), 1u);
    finger(a, 0, Code::ENDED, Vec2(20, 40 - beyond()));
    EXPECT_TRUE(view->getActiveTouches().empty());
    finger(b, 1, Code::ENDED, Vec2(30, 30));
    // With the drag over, a new finger is accepted again.
    finger(c, 2, Code::BEGAN, Vec2(30, 30));
    EXPECT_EQ(view->getActiveTouches().size(), 1u);
    finger(c, 2, Code::ENDED, Vec2(30, 30));

    // Hidden, or turned off, it takes nothing.
    view->setVisible(false);
    finger(a, 0, Code::BEGAN, Vec2(30, 30));
    EXPECT_TRUE(view->getActiveTouches().empty());
    view->setVisible(true);
    view->setTouchEnabled(false);
    finger(b, 1, Code::BEGAN, Vec2(30, 30));
    EXPECT_TRUE(view->getActiveTouches().empty());
}

TEST_F(ScrollViewTest, TwoFingersPinchTheZoom)
{
    ScrollView* view = shownView();
    view->setMaxScale(3.0f);
    Touch a, b;
    finger(a, 0, Code::BEGAN, Vec2(20, 30));
    finger(b, 1, Code::BEGAN, Vec2(40, 30));
    // A second finger turns the drag into a pinch.
    EXPECT_FALSE(view->isDragging());
    finger(b, 1, Code::MOVED, Vec2(60, 30));
    // The fingers move from 20 to 40 points apart, so the scale becomes 1 * 40 / 20 = 2, below the
    // maximum of 3.
    EXPECT_FLOAT_EQ(view->getZoomScale(), 2.0f);
    EXPECT_EQ(delegate.zooms, 1);
    finger(a, 0, Code::ENDED, Vec2(20, 30));
    finger(b, 1, Code::ENDED, Vec2(60, 30));
}

// Reads the scissor state when the renderer reaches it.
class ScissorProbe : public Node {
public:
    // The probe is autoreleased: add it to a parent before the pool drains, or it is gone.
    static ScissorProbe* create()
    {
        auto* probe = new ScissorProbe();
        probe->init();
        probe->autorelease();
        return probe;
    }
    // Only queues the command. The GL state is read later, when the renderer runs it, so the
    // fields hold results only after a frame has been drawn.
    void draw(Renderer* renderer, const Mat4&, uint32_t) override
    {
        _command.init(_globalZOrder);
        renderer->addCommand(&_command);
    }

    bool enabled = false;
    GLint box[4] = {0, 0, 0, 0};

private:
    ScissorProbe()
    {
        // The callback keeps a pointer to this probe, so the probe has to stay alive until the
        // renderer has run the command.
        _command.func = [this]() {
            enabled = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
            glGetIntegerv(GL_SCISSOR_BOX, box);
        };
    }
    // A member and not a local of draw(), because the renderer is given its address and uses it
    // after draw() has returned.
    CustomCommand _command;
};

void expectBox(const ScissorProbe* probe, bool enabled, GLint x, GLint y, GLint w, GLint h)
{
    EXPECT_EQ(probe->enabled, enabled);
    // GL keeps the last box even while the scissor test is off, so the numbers mean nothing then
    // and are not compared.
    if (enabled) {
        EXPECT_EQ(probe->box[0], x);
        EXPECT_EQ(probe->box[1], y);
        EXPECT_EQ(probe->box[2], w);
        EXPECT_EQ(probe->box[3], h);
    }
}

TEST_F(ScrollViewTest, ContentIsDrawnOnlyInsideTheView)
{
    ScrollView* view = shownView();
    // Reaches past the view on each side, so red outside the view can only come from missing
    // clipping.
    view->addChild(rect(-20, -20, 80, 80, Color4F::RED));
    ScissorProbe* inside = ScissorProbe::create();
    view->addChild(inside);
    ScissorProbe* after = ScissorProbe::create();
    // Drawn after the view, so it sees the state the view leaves behind.
    after->setLocalZOrder(1);
    scene->addChild(after);
    frames(1);

    expectBox(inside, true, 10, 10, 40, 40);
    expectBox(after, false, 0, 0, 0, 0);
    // One point inside the view, then one to its left and one beyond its upper right corner, where
    // the clear colour must remain.
    EXPECT_EQ(at(30, 30), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(at(5, 30), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(at(55, 55), (Pixel{0, 0, 0, 255}));

    view->setClippingToBounds(false);
    frames(1);
    expectBox(inside, false, 0, 0, 0, 0);
    EXPECT_EQ(at(55, 55), (Pixel{255, 0, 0, 255}));
}

TEST_F(ScrollViewTest, AnOuterScissorIsNarrowedAndPutBack)
{
    // The expected box is the overlap of the outer rectangle with the view's own 10 to 50. In the
    // first case x runs from 10 to 30 and y from 10 to 50, which gives 20 x 40. In the last, x
    // would run from 52 to 50; the width is held at 0, since GL rejects a negative one.
    struct Case {
        Rect outer;
        GLint box[4];
    } cases[] = {
        {Rect(0, 0, 30, 64), {10, 10, 20, 40}},
        {Rect(20, 20, 10, 10), {20, 20, 10, 10}},
        // Boxes that do not meet leave nothing to draw.
        {Rect(52, 0, 12, 64), {52, 10, 0, 40}},
    };
    for (const Case& c : cases) {
        scene->removeAllChildren();
        auto* clipper = ClippingRectangleNode::create(c.outer);
        scene->addChild(clipper);
        ScrollView* view = ScrollView::create(Size(40, 40));
        view->setPosition(Vec2(10, 10));
        clipper->addChild(view);
        ScissorProbe* inside = ScissorProbe::create();
        view->addChild(inside);
        ScissorProbe* after = ScissorProbe::create();
        after->setLocalZOrder(1);
        // A sibling of the view under the same clipper, so it must find the outer box back in
        // force, not the scissor turned off.
        clipper->addChild(after);
        frames(1);
        SCOPED_TRACE(testing::Message() << c.outer.origin.x << "," << c.outer.origin.y);
        expectBox(inside, true, c.box[0], c.box[1], c.box[2], c.box[3]);
        expectBox(after, true, static_cast<GLint>(c.outer.origin.x), static_cast<GLint>(c.outer.origin.y),
                  static_cast<GLint>(c.outer.size.width), static_cast<GLint>(c.outer.size.height));
    }
}

TEST_F(ScrollViewTest, VisibleNodesAreThoseInTheWindowOntoTheContent)
{
    ScrollView* view = ScrollView::create(Size(40, 40));
    view->setContentSize(Size(100, 100));
    Node* near = Node::create();
    near->setContentSize(Size(10, 10));
    // With the offset at zero the window shows content from 0 to 40, which takes in 35 but not 70.
    near->setPosition(Vec2(35, 35));
    Node* far = Node::create();
    far->setContentSize(Size(10, 10));
    far->setPosition(Vec2(70, 70));
    view->addChild(near);
    view->addChild(far);
    EXPECT_TRUE(view->isNodeVisible(near));
    EXPECT_FALSE(view->isNodeVisible(far));
    // The window now shows content from 50 to 90, so the two nodes change roles.
    view->setContentOffset(Vec2(-50, -50));
    EXPECT_FALSE(view->isNodeVisible(near));
    EXPECT_TRUE(view->isNodeVisible(far));
}

} // namespace
} // namespace fw::test
