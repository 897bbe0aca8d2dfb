// Touches reach widgets through the event dispatcher and the scene's camera:
// which touches a widget takes, the phases and callbacks it reports, the
// phases handed up to ancestor widgets, swallowing, and callbacks that remove
// the widget or move the focus.
#include <functional>
#include <utility>
#include <vector>

#include "2d/Camera.h"
#include "UiTestSupport.h"
#include "base/EventListenerTouch.h"
#include "base/EventTouch.h"
#include "base/Touch.h"

namespace fw::test {
namespace {

using Code = EventTouch::EventCode;
using Type = Widget::TouchEventType;

// Any phase other than the first three reads as CANCELLED, and the default gives every path a
// return value.
const char* typeName(Type type)
{
    switch (type) {
    case Type::BEGAN:
        return "BEGAN";
    case Type::MOVED:
        return "MOVED";
    case Type::ENDED:
        return "ENDED";
    default:
        return "CANCELLED";
    }
}

// One event of a gesture: the phase and the place of the finger at that moment.
struct Step {
    Code code;
    Vec2 at; // GL coordinates
};

// Feeds touch events to the dispatcher and gathers what widgets report in log. A test places a
// widget with box, enables its touches, hooks it up with record and then plays a gesture.
class WidgetTouch : public UiGLTest {
protected:
    // A finger's whole gesture, one event per step.
    void gesture(const std::vector<Step>& steps)
    {
        // One Touch object serves all the steps, so the later phases belong to the finger that
        // began.
        Touch finger;
        for (const Step& step : steps) {
            send(finger, step);
        }
    }
    void send(Touch& finger, const Step& step)
    {
        // Touch input counts y from the top of the screen while steps count it from the bottom,
        // hence the flip: a step at y 0 is sent as kHeight.
        finger.setTouchInfo(0, step.at.x, kHeight - step.at.y);
        EventTouch event;
        event.setEventCode(step.code);
        event.setTouches({&finger});
        // The listeners run before this call returns. That is why the event can live on the stack
        // and a test can read the log right after a gesture.
        dispatcher->dispatchEvent(&event);
    }
    void tap(const Vec2& at) { gesture({{Code::BEGAN, at}, {Code::ENDED, at}}); }

    // A touchable widget of the size, anchored at its lower left corner.
    static Widget* box(Node* parent, const Vec2& position, const Size& size)
    {
        // A new widget takes no touches; each test enables them itself, at the moment that suits
        // it.
        Widget* w = Widget::create();
        // The area then runs from position to position plus size: at (190, 110) with 100 x 100 it
        // covers x 190 to 290 and y 110 to 210 of the parent.
        w->setAnchorPoint(Vec2::ZERO);
        w->setContentSize(size);
        w->setPosition(position);
        parent->addChild(w);
        return w;
    }
    // Logs each phase, marked "*" while the widget looks pressed, and clicks.
    void record(Widget* w)
    {
        w->addTouchEventListener([this, w](Ref* sender, Type type) {
            EXPECT_EQ(sender, w);
            // The highlight is read inside the callback, so the mark shows the state at that
            // phase. By ENDED the widget has already dropped it, so a tap gives "BEGAN*" and then
            // a bare "ENDED".
            log.push_back(std::string(typeName(type)) + (w->isHighlighted() ? "*" : ""));
        });
        w->addClickEventListener([this](Ref*) { log.push_back("click"); });
    }

    Log log;
};

// A widget that took BEGAN keeps getting phases after the finger leaves it. Moving out and in only
// drops and restores the highlight; the place of the last event decides between ENDED with a click
// and CANCELLED. One widget serves all rows, so each gesture must leave it unhighlighted for the
// next.
TEST_F(WidgetTouch, PhasesFollowTheFingerAndAClickNeedsItToEndOnTheWidget)
{
    // The centre of the widget, which spans 190 to 290 by 110 to 210; the other point lies well
    // outside it.
    const Vec2 in(240, 160);
    const Vec2 out(400, 300);
    struct Case {
        const char* what;
        std::vector<Step> steps;
        Log expected;
    } cases[] = {
        {"tap", {{Code::BEGAN, in}, {Code::ENDED, in}}, {"BEGAN*", "ENDED", "click"}},
        {"leave", {{Code::BEGAN, in}, {Code::MOVED, out}, {Code::ENDED, out}}, {"BEGAN*", "MOVED", "CANCELLED"}},
        {"leave and return",
         {{Code::BEGAN, in}, {Code::MOVED, out}, {Code::MOVED, in}, {Code::ENDED, in}},
         {"BEGAN*", "MOVED", "MOVED*", "ENDED", "click"}},
        {"cancelled", {{Code::BEGAN, in}, {Code::CANCELLED, in}}, {"BEGAN*", "CANCELLED"}},
        {"begun elsewhere", {{Code::BEGAN, out}, {Code::MOVED, in}, {Code::ENDED, in}}, {}},
    };
    Widget* w = box(scene, Vec2(190, 110), Size(100, 100));
    w->setTouchEnabled(true);
    record(w);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        gesture(c.steps);
        EXPECT_EQ(log, c.expected);
        EXPECT_FALSE(w->isHighlighted());
    }

    gesture({{Code::BEGAN, Vec2(200, 120)}, {Code::MOVED, Vec2(210, 130)}, {Code::ENDED, Vec2(220, 140)}});
    // Through the projection and back: equal within rounding.
    EXPECT_LT(w->getTouchBeganPosition().distance(Vec2(200, 120)), 1e-3f);
    EXPECT_LT(w->getTouchMovePosition().distance(Vec2(210, 130)), 1e-3f);
    EXPECT_LT(w->getTouchEndPosition().distance(Vec2(220, 140)), 1e-3f);

    Vec3 hit;
    EXPECT_TRUE(w->hitTest(Vec2(200, 150), scene->getDefaultCamera(), &hit));
    // The hit is given in the widget's own space: (200, 150) less its corner (190, 110) is (10,
    // 40).
    EXPECT_NEAR(hit.x, 10, 1e-3);
    EXPECT_NEAR(hit.y, 40, 1e-3);
}

// On the screen Q covers x 150 to 350 and y 100 to 300, P covers 200 to 260 by 120 to 180, and T
// covers 200 to 300 by 120 to 220. T sticks out of P, so a point can hit T and still be cut off by
// P once P clips.
TEST_F(WidgetTouch, OnlyAVisibleEnabledWidgetInsideEveryClippingLayoutTakesATouch)
{
    // A (widget) <- N (plain node) <- Q (clipping layout) <- P (clipping layout) <- T
    struct Tree {
        Widget* a;
        Node* n;
        ui::Layout* q;
        ui::Layout* p;
        Widget* t;
    };
    const Vec2 inside(210, 130);
    const Vec2 outsideP(280, 200); // inside T and Q only
    struct Case {
        const char* what;
        std::function<void(Tree&)> change;
        Vec2 at;
        bool taken;
    } cases[] = {
        {"plain", [](Tree&) {}, inside, true},
        {"outside a layout that does not clip", [](Tree&) {}, outsideP, true},
        {"outside a clipping layout", [](Tree& t) { t.p->setClippingEnabled(true); }, outsideP, false},
        {"inside a clipping layout", [](Tree& t) { t.p->setClippingEnabled(true); }, inside, true},
        {"cut by an outer clipping layout",
         [](Tree& t) {
             t.q->setClippingEnabled(true);
             // Q's right edge moves from x 350 to 205. The tap at x 210 now misses Q though it
             // still lies inside P and T.
             t.q->setContentSize(Size(55, 200));
         },
         inside, false},
        {"inside the inner, outside the outer",
         [](Tree& t) {
             t.p->setClippingEnabled(true);
             t.q->setClippingEnabled(true);
             t.q->setContentSize(Size(55, 200));
         },
         inside, false},
        {"inside both clipping layouts",
         [](Tree& t) {
             t.p->setClippingEnabled(true);
             t.q->setClippingEnabled(true);
             // The tap at x 202 falls between P's left edge at 200 and Q's new right edge at 205,
             // so neither layout cuts it.
             t.q->setContentSize(Size(55, 200));
         },
         Vec2(202, 130), true},
        {"invisible", [](Tree& t) { t.t->setVisible(false); }, inside, false},
        {"disabled", [](Tree& t) { t.t->setEnabled(false); }, inside, false},
        {"disabled ancestor layout", [](Tree& t) { t.q->setEnabled(false); }, inside, false},
        {"disabled ancestor through a plain node", [](Tree& t) { t.a->setEnabled(false); }, inside, false},
        {"invisible plain ancestor", [](Tree& t) { t.n->setVisible(false); }, inside, false},
        {"invisible ancestor widget", [](Tree& t) { t.a->setVisible(false); }, inside, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree;
        tree.a = box(scene, Vec2::ZERO, Size(kWidth, kHeight));
        tree.n = Node::create();
        tree.a->addChild(tree.n);
        tree.q = ui::Layout::create();
        tree.q->setAnchorPoint(Vec2::ZERO);
        tree.q->setContentSize(Size(200, 200));
        tree.q->setPosition(Vec2(150, 100));
        tree.n->addChild(tree.q);
        tree.p = ui::Layout::create();
        tree.p->setAnchorPoint(Vec2::ZERO);
        tree.p->setContentSize(Size(60, 60));
        tree.p->setPosition(Vec2(50, 20));
        tree.q->addChild(tree.p);
        tree.t = box(tree.p, Vec2::ZERO, Size(100, 100));
        tree.t->setTouchEnabled(true);
        record(tree.t);
        // Runs last, so each row alters an otherwise finished tree that would take the touch.
        c.change(tree);

        log.clear();
        tap(c.at);
        EXPECT_EQ(!log.empty(), c.taken);
        // The tree goes before the next row, or its widget could still log the next tap.
        tree.a->removeFromParent();
    }
}

// T sits in P and P in G. A tap has two phases, so the numbers 0 and 2 in the log are BEGAN and
// ENDED. The nearest ancestor hears each phase first, and both are told that T is the sender.
TEST_F(WidgetTouch, PhasesClimbTheAncestorWidgetsWithTheOriginalSender)
{
    Log intercepted;
    RecordingWidget* g = RecordingWidget::create("G", &intercepted);
    RecordingWidget* p = RecordingWidget::create("P", &intercepted);
    RecordingWidget* t = RecordingWidget::create("T"); // its own looks are not of interest
    scene->addChild(g);
    g->addChild(p);
    p->addChild(t);
    // A widget that adapts to its content takes the renderer's size, so this must be off for the
    // 100 x 100 to hold.
    t->ignoreContentAdaptWithSize(false);
    t->setContentSize(Size(100, 100));
    t->setPosition(Vec2(240, 160));
    t->setTouchEnabled(true);

    intercepted.clear();
    tap(Vec2(240, 160));
    EXPECT_EQ(intercepted, (Log{"P:intercept 0 from T with camera", "G:intercept 0 from T with camera",
                                "P:intercept 2 from T with camera", "G:intercept 2 from T with camera"}));
    EXPECT_EQ(p->hittingCamera(), nullptr) << "lent for the call only";
    EXPECT_EQ(t->hittingCamera(), scene->getDefaultCamera());

    t->setPropagateTouchEvents(false);
    intercepted.clear();
    tap(Vec2(240, 160));
    EXPECT_TRUE(intercepted.empty());

    // A container that takes itself (and the touched widget) out of the
    // scene while it intercepts.
    t->setPropagateTouchEvents(true);
    bool gone = false;
    p->destroyed = &gone;
    // P leaves the scene, with T inside it, while BEGAN is still climbing. G must still hear that
    // phase although P is no longer its child, and no ENDED follows.
    p->onIntercept = [p] { p->removeFromParent(); };
    // Drops the references still waiting in the autorelease pool. Left there, they would keep P
    // alive and hide whether the delivery itself holds on to it.
    drainPool();
    intercepted.clear();
    tap(Vec2(240, 160));
    EXPECT_EQ(intercepted, (Log{"P:intercept 0 from T with camera", "G:intercept 0 from T with camera"}));
    EXPECT_TRUE(gone);
}

TEST_F(WidgetTouch, TheCameraATouchBeganThroughMayGoAwayBeforeItEnds)
{
    Camera* camera = Camera::create();
    camera->setCameraFlag(CameraFlag::USER1);
    // The greater depth puts this camera ahead of the default one, so BEGAN comes through it. The
    // reference count checked at the end relies on that.
    camera->setDepth(1);
    scene->addChild(camera);
    Widget* w = box(scene, Vec2(190, 110), Size(100, 100));
    // Shown by both: the later phases come through the default camera.
    w->setCameraMask(static_cast<unsigned short>(CameraFlag::DEFAULT) | static_cast<unsigned short>(CameraFlag::USER1));
    w->setTouchEnabled(true);
    record(w);
    drainPool(); // the scene alone holds the camera

    Touch finger;
    send(finger, {Code::BEGAN, Vec2(240, 160)});
    // In the middle of the gesture the scene gives up its reference. Without a hold of the
    // widget's own the camera would be destroyed here, and the widget would be left with a
    // dangling pointer.
    camera->removeFromParent();
    send(finger, {Code::MOVED, Vec2(250, 160)});
    send(finger, {Code::ENDED, Vec2(250, 160)});
    EXPECT_EQ(log, (Log{"BEGAN*", "MOVED*", "ENDED", "click"}));
    EXPECT_EQ(camera->getReferenceCount(), 1u) << "the widget keeps the camera it was hit through";
}

// The swallow flag lives in the listener that enabling touches creates. Set earlier it finds no
// listener and is lost, and the new listener starts out swallowing; so the order of the two calls
// decides whether the touch gets through.
TEST_F(WidgetTouch, SwallowingIsAPropertyOfTheCurrentListenerOnly)
{
    struct Case {
        const char* what;
        bool setBeforeEnabling;
        bool lowerGetsIt;
    } cases[] = {
        {"set before enabling", true, false},
        {"set after enabling", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool lower = false;
        auto* below = EventListenerTouchOneByOne::create();
        // The assignment is also the return value: it notes the touch and claims it.
        below->onTouchBegan = [&lower](Touch*, Event*) { return lower = true; };
        // Positive fixed priorities come after the scene graph listeners, so this one stands below
        // the widget.
        dispatcher->addEventListenerWithFixedPriority(below, 1);

        Widget* w = box(scene, Vec2(190, 110), Size(100, 100));
        if (c.setBeforeEnabling) {
            w->setSwallowTouches(false);
            EXPECT_FALSE(w->isSwallowTouches()) << "no listener, nothing to ask";
            w->setTouchEnabled(true);
            EXPECT_TRUE(w->isSwallowTouches());
        } else {
            w->setTouchEnabled(true);
            w->setSwallowTouches(false);
        }
        tap(Vec2(240, 160));
        EXPECT_EQ(lower, c.lowerGetsIt);
        // A listener with a fixed priority belongs to no node, so removing the widget would not
        // take it away. It must go before lower, which it captures by reference, ends with this
        // row.
        dispatcher->removeEventListener(below);
        w->removeFromParent();
    }
}

TEST_F(WidgetTouch, ACallbackMayRemoveTheWidgetItIsCalledFor)
{
    bool destroyed = false;
    RecordingWidget* w = RecordingWidget::create("w");
    w->destroyed = &destroyed;
    w->ignoreContentAdaptWithSize(false);
    w->setContentSize(Size(100, 100));
    w->setPosition(Vec2(240, 160));
    w->setTouchEnabled(true);
    scene->addChild(w);
    drainPool(); // the scene alone holds it
    // The removal drops the last reference held outside the delivery, and the click listener has
    // yet to run on the same widget. The delivery must therefore keep the widget alive across both
    // callbacks.
    w->addTouchEventListener([this, w](Ref*, Type type) {
        if (type == Type::ENDED) {
            w->removeFromParent();
            log.push_back("removed");
        }
    });
    w->addClickEventListener([this, &destroyed](Ref* sender) {
        log.push_back(destroyed ? "click on a freed widget" : "click");
        // Writes to the widget after its removal, which needs the object to be still there.
        static_cast<Widget*>(sender)->setName("still usable");
    });
    tap(Vec2(240, 160));
    EXPECT_EQ(log, (Log{"removed", "click"}));
    EXPECT_TRUE(destroyed) << "let go once the delivery is over";
}

TEST_F(WidgetTouch, ATapMovesTheFocusBeforeTheCallbacksRun)
{
    Widget* focusable = box(scene, Vec2(0, 0), Size(100, 100));
    Widget* unfocusable = box(scene, Vec2(200, 0), Size(100, 100));
    unfocusable->setFocusEnabled(false);
    for (Widget* w : {focusable, unfocusable}) {
        w->setTouchEnabled(true);
        w->addTouchEventListener([this, w](Ref*, Type type) {
            if (type == Type::ENDED) {
                // The shared pointer and the widget's own flag must agree, and both are read
                // during ENDED, so a focus that moved only after the callbacks would log "not
                // focused".
                log.push_back(Widget::getCurrentFocusedWidget() == w && w->isFocused() ? "focused" : "not focused");
            }
        });
    }
    tap(Vec2(50, 50));
    tap(Vec2(250, 50));
    EXPECT_EQ(log, (Log{"focused", "not focused"}));
    // Tapping the widget that cannot take the focus leaves it with the first one instead of
    // clearing it.
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), focusable);
}

} // namespace
} // namespace fw::test
