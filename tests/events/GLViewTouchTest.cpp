// End to end: fingers handed to the GL view reach the listeners in
// dispatch order, with locations converted from frame pixels to view and
// GL coordinates. Runs on a headless GL context.
#include <GLES2/gl2.h>

#include <cmath>
#include <memory>

#include "DirectorFixture.h"
#include "EventsTestSupport.h"
#include "HeadlessGL.h"
#include "HeadlessGLView.h"
#include "base/EventListenerTouch.h"
#include "base/EventMouse.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "platform/GLView.h"
#include "platform/linux-host/GLContext.h"

namespace fw::test {
namespace {

// The view the fixture hands to the director.
using HeadlessView = HeadlessGLView;

// Fixture with a 960x640 frame over a 480x320 design, so each unit covers two pixels. A finger at
// frame (200,100) is at (100,50) in the view and, with y counted from the bottom, at (100,270) in
// GL coordinates.
class GLViewTouch : public EventsTest {
protected:
    void SetUp() override
    {
        // The context has to open before anything else is built. On failure the skip leaves SetUp
        // at once, so the base setup never runs and view and scene stay null.
        if (!gl.open(960, 640)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << gl.why << ")";
        }
        EventsTest::SetUp();
        view = new HeadlessView();
        view->setFrameSize(960, 640);
        director->setOpenGLView(view);
        view->release(); // the director holds it now
        // Two frame pixels per design unit.
        view->setDesignResolutionSize(480, 320, ResolutionPolicy::SHOW_ALL);
        scene = runScene();
    }
    void TearDown() override
    {
        // TearDown also runs after a skip, and then there is no base setup to undo. The base
        // teardown goes first, so that whatever it releases goes while the context is still open.
        if (context) {
            EventsTest::TearDown();
            gl.close();
        }
    }

    // Rounds to whole units so that small float errors from scaling cannot change the expected
    // text.
    static std::string point(const Vec2& p)
    {
        return "(" + std::to_string(static_cast<int>(std::lround(p.x))) + "," +
               std::to_string(static_cast<int>(std::lround(p.y))) + ")";
    }

    HeadlessGL gl;
    // The references bind to members of gl, so gl has to stay declared before them: members are
    // initialised in declaration order.
    std::unique_ptr<fw::host::GLContext>& context = gl.context;
    HeadlessView* view = nullptr;
    Scene* scene = nullptr;
    GLuint& frameBuffer = gl.frameBuffer;
    GLuint& colorBuffer = gl.colorBuffer;
};

TEST_F(GLViewTouch, FingersReachListenersInDispatchOrder)
{
    // A is drawn above B; A takes and swallows fingers on the left half.
    Node* below = addNode(scene);
    Node* above = addNode(scene);
    auto* a = EventListenerTouchOneByOne::create();
    a->setSwallowTouches(true);
    // The limit is half the design width. Finger 0 lies at x 100 and is claimed, finger 1 at x 350
    // is refused and passes on to B.
    a->onTouchBegan = [this](Touch* t, Event*) {
        got.push_back("A began " + std::to_string(t->getID()) + " at " + point(t->getLocation()));
        return t->getLocationInView().x < 240.0f;
    };
    a->onTouchEnded = [this](Touch* t, Event*) { got.push_back("A ended " + std::to_string(t->getID())); };
    dispatcher->addEventListenerWithSceneGraphPriority(a, above);

    auto* b = EventListenerTouchOneByOne::create();
    // B claims whatever it is offered, but finger 0 never gets this far because A swallows it.
    b->onTouchBegan = [this](Touch* t, Event*) {
        got.push_back("B began " + std::to_string(t->getID()));
        return true;
    };
    b->onTouchMoved = [this](Touch* t, Event*) {
        got.push_back("B moved " + std::to_string(t->getID()) + " by " + point(t->getDelta()));
    };
    b->onTouchEnded = [this](Touch* t, Event*) { got.push_back("B ended " + std::to_string(t->getID())); };
    dispatcher->addEventListenerWithSceneGraphPriority(b, below);

    auto* all = EventListenerTouchAllAtOnce::create();
    // One recorder serves the three phases and writes the event code as a number, which the
    // expected logs show as 0 for began, 1 for moved and 2 for ended.
    auto record = [this](const std::vector<Touch*>& touches, Event* e) {
        std::string text = "all " + std::to_string(static_cast<int>(static_cast<EventTouch*>(e)->getEventCode()));
        for (Touch* t : touches) {
            text += " " + std::to_string(t->getID());
        }
        got.push_back(text);
    };
    all->onTouchesBegan = record;
    all->onTouchesMoved = record;
    all->onTouchesEnded = record;
    dispatcher->addEventListenerWithFixedPriority(all, 1);

    // The ids 101 and 202 come from the platform side. The listeners see the view's own ids 0 and
    // 1 instead, in the order the fingers went down.
    intptr_t ids[] = {101, 202};
    float xs[] = {200.0f, 700.0f};
    float ys[] = {100.0f, 100.0f};
    view->handleTouchesBegin(2, ids, xs, ys);
    EXPECT_EQ(got, (Log{"A began 0 at (100,270)", "A began 1 at (350,270)", "B began 1", "all 0 1"}));

    got.clear();
    float movedXs[] = {720.0f};
    float movedYs[] = {140.0f};
    // Only finger 1 moves. 20 pixels right make 10 units, 40 pixels down make 20 units, and the
    // flip turns the latter into -20. A did not claim this finger and hears nothing.
    view->handleTouchesMove(1, &ids[1], movedXs, movedYs);
    EXPECT_EQ(got, (Log{"B moved 1 by (10,-20)", "all 1 1"})) << "view y grows down, GL y grows up";

    got.clear();
    // Both fingers lift in one call. Touch 0 is still A's and swallowed, so the all-at-once
    // listener is told of touch 1 alone.
    view->handleTouchesEnd(2, ids, xs, ys);
    EXPECT_EQ(got, (Log{"A ended 0", "B ended 1", "all 2 1"}));
    EXPECT_TRUE(a->getClaimedTouches().empty());
    EXPECT_TRUE(b->getClaimedTouches().empty());
    EXPECT_TRUE(view->getAllTouches().empty());
}

TEST_F(GLViewTouch, MouseDeltaFollowsTheFlipToGLCoordinates)
{
    // No dispatch is needed here: the event converts by itself, using the design height of 320.
    // View y 30 becomes 290, the start at y 20 becomes 300, and moving down by 10 reads as -10.
    EventMouse event(EventMouse::MouseEventType::MOUSE_MOVE);
    event.setCursorPosition(10.0f, 20.0f);
    event.setCursorPosition(15.0f, 30.0f);
    EXPECT_EQ(point(event.getLocation()), "(15,290)");
    EXPECT_EQ(point(event.getStartLocation()), "(10,300)");
    EXPECT_EQ(point(event.getDelta()), "(5,-10)");
}

} // namespace
} // namespace fw::test

namespace fw::test {
namespace {

// The view outlives the director that listened to it: its fingers and its
// geometry go on without anyone to tell, and a new director listens again.
TEST(GLViewDelegate, TheViewOutlivesTheDirectorItTalkedTo)
{
    // Asking for the director is enough to have a delegate set on GLView, and purging the director
    // clears it again.
    Director* director = Director::getInstance();
    EXPECT_NE(GLView::getDelegate(), nullptr);
    purgeDirector();
    EXPECT_EQ(GLView::getDelegate(), nullptr);

    auto* view = new HeadlessGLView();
    view->setFrameSize(100, 100);
    view->setDesignResolutionSize(50, 50, ResolutionPolicy::SHOW_ALL);
    intptr_t id = 7;
    float x = 10.0f;
    float y = 20.0f;
    view->handleTouchesBegin(1, &id, &x, &y);
    ASSERT_EQ(view->getAllTouches().size(), 1u);
    // A 100 pixel frame over a 50 unit design halves the coordinates, so (10,20) becomes (5,10).
    // Halves are exact in floats, which allows a plain comparison.
    EXPECT_EQ(view->getAllTouches()[0]->getLocationInView(), Vec2(5.0f, 10.0f));
    view->handleTouchesEnd(1, &id, &x, &y);
    EXPECT_TRUE(view->getAllTouches().empty());

    director = Director::getInstance();
    EXPECT_NE(GLView::getDelegate(), nullptr);
    // This view is never handed to the new director. The new size reaches it through the static
    // delegate alone.
    view->setDesignResolutionSize(25, 25, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(director->getWinSize(), Size(25, 25));
    view->release();
    purgeDirector();
}

} // namespace
} // namespace fw::test
