// Transform actions: rotation, movement, skew, jumps, Bezier curves and
// scale, their stacking, copies and reverses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <new>

#include "2d/Node.h"
#include "2d/actions/ActionInterval.h"
#include "2d/actions/ActionTransform.h"
#include "ActionsTestSupport.h"

namespace fw::test {
namespace {

// Records which rotation setters an action used.
class RotationProbe : public Node {
public:
    // The node is autoreleased, so tests neither delete nor release it.
    static RotationProbe* create()
    {
        auto* node = new (std::nothrow) RotationProbe();
        node->init();
        node->autorelease();
        return node;
    }
    // The name is logged before the call is passed on to Node, so the getters still report real
    // values. Node::setRotation must not go through the two skew setters, or a turn as one would
    // log more than "rotation".
    void setRotation(float rotation) override
    {
        calls.push_back("rotation");
        Node::setRotation(rotation);
    }
    void setRotationSkewX(float angle) override
    {
        calls.push_back("skewX");
        Node::setRotationSkewX(angle);
    }
    void setRotationSkewY(float angle) override
    {
        calls.push_back("skewY");
        Node::setRotationSkewY(angle);
    }
    // Names in call order. Setting up a pose logs as well, so tests clear this before they start
    // the action.
    Log calls;
};

// The transform of a node, to compare two runs.
struct Pose {
    Vec3 position;
    Vec3 rotation;
    float rotationSkewX;
    float rotationSkewY;
    float skewX;
    float skewY;
    Vec3 scale;

    // Copies the values out of the node, so a Pose taken before a run stays as it was while the
    // node moves on.
    explicit Pose(const Node* n)
        : position(n->getPosition3D()), rotation(n->getRotation3D()), rotationSkewX(n->getRotationSkewX()),
          rotationSkewY(n->getRotationSkewY()), skewX(n->getSkewX()), skewY(n->getSkewY()),
          scale(n->getScaleX(), n->getScaleY(), n->getScaleZ())
    {
    }
    // Compares thirteen numbers, each within 0.001. The arrays pair up by position: a new field
    // has to go into both, at the same place, or unrelated values are compared.
    bool near(const Pose& o) const
    {
        const float a[] = {position.x,    position.y, position.z, rotation.x, rotation.y, rotation.z, rotationSkewX,
                           rotationSkewY, skewX,      skewY,      scale.x,    scale.y,    scale.z};
        const float b[] = {o.position.x, o.position.y,    o.position.z,    o.rotation.x, o.rotation.y,
                           o.rotation.z, o.rotationSkewX, o.rotationSkewY, o.skewX,      o.skewY,
                           o.scale.x,    o.scale.y,       o.scale.z};
        // The bound comes from the first array alone, so the second must have the same length.
        for (size_t i = 0; i < sizeof(a) / sizeof(a[0]); ++i) {
            if (std::fabs(a[i] - b[i]) > 1e-3f) {
                return false;
            }
        }
        return true;
    }
};

// Most tests here skip the manager and drive an action by hand: startWithTarget() first, then
// update() with a progress from 0 to 1. Frames from the manager are used only where several
// actions run together on an entered node.
class TransformActionTest : public ActionsTest {
protected:
    // A node in a fixed, non-trivial pose.
    static Node* posed()
    {
        // The values differ per axis, so a copy or reverse that swaps x with y, or forgets z, ends
        // in a different pose.
        Node* n = Node::create();
        n->setPosition3D(Vec3(10, 20, 3));
        n->setRotation(15);
        n->setSkewX(5);
        n->setSkewY(-5);
        n->setScaleX(1.5f);
        n->setScaleY(0.5f);
        n->setScaleZ(2.0f);
        return n;
    }
    // Runs the action to its end directly.
    static void runToEnd(ActionInterval* action, Node* target)
    {
        // Starting has to come first, because the action reads the node's current values there and
        // later updates build on them.
        action->startWithTarget(target);
        // The stop at 0.3 makes the last update start from a half-done state. An action that added
        // its full change again at each update would overshoot.
        action->update(0.3f);
        action->update(1.0f);
    }
};

TEST_F(TransformActionTest, CopiesEndWhereTheOriginalsEnd)
{
    const BezierConfig curve{Vec2(100, 50), Vec2(20, 80), Vec2(70, -30)};
    // The list has one entry per create() overload, since an overload may fill other fields that
    // clone() must copy as well. Failure messages print the position in this list, counted from 0.
    const std::function<ActionInterval*()> makers[] = {
        [] { return RotateTo::create(1, 350); },
        [] { return RotateTo::create(1, 30, 60); },
        [] { return RotateTo::create(1, Vec3(10, 20, 30)); },
        [] { return RotateBy::create(1, 90); },
        [] { return RotateBy::create(1, 10, -20); },
        [] { return RotateBy::create(1, Vec3(5, 6, 7)); },
        [] { return MoveBy::create(1, Vec2(30, -40)); },
        [] { return MoveBy::create(1, Vec3(1, 2, 3)); },
        [] { return MoveTo::create(1, Vec2(300, 200)); },
        [] { return MoveTo::create(1, Vec3(3, 2, 1)); },
        [] { return SkewTo::create(1, 40, -70); },
        [] { return SkewBy::create(1, 40, -70); },
        [] { return JumpBy::create(1, Vec2(100, 10), 50, 3); },
        [] { return JumpTo::create(1, Vec2(-100, 10), 50, 3); },
        [&] { return BezierBy::create(1, curve); },
        [&] { return BezierTo::create(1, curve); },
        [] { return ScaleTo::create(1, 3); },
        [] { return ScaleTo::create(1, 2, 4); },
        [] { return ScaleBy::create(1, 2, 4, 0.5f); },
    };
    int index = 0;
    for (const auto& make : makers) {
        ActionInterval* original = make();
        ASSERT_NE(original, nullptr) << index;
        // The copy is made before the original has run, so it carries the settings only and no
        // start state.
        ActionInterval* copy = original->clone();
        ASSERT_NE(copy, nullptr) << index;
        // typeid on the dereferenced pointers gives the dynamic class, which catches a clone()
        // that falls back to a base class.
        EXPECT_EQ(typeid(*copy), typeid(*original)) << index;
        // Two equal nodes are needed, as running both actions on one would let the second start
        // where the first ended.
        Node* a = posed();
        Node* b = posed();
        runToEnd(original, a);
        runToEnd(copy, b);
        EXPECT_TRUE(Pose(a).near(Pose(b))) << index;
        ++index;
    }
}

TEST_F(TransformActionTest, ByFormsReverseBackToTheStart)
{
    // Only relative actions are listed: their reverse can be built from the change alone, without
    // knowing where the node started.
    const std::function<ActionInterval*()> makers[] = {
        [] { return RotateBy::create(1, 90); },
        [] { return RotateBy::create(1, 10, -20); },
        [] { return RotateBy::create(1, Vec3(5, 6, 7)); },
        [] { return MoveBy::create(1, Vec3(30, -40, 2)); },
        [] { return SkewBy::create(1, 40, -70); },
        [] { return JumpBy::create(1, Vec2(100, 10), 50, 3); },
        [] {
            return BezierBy::create(1, BezierConfig{Vec2(100, 50), Vec2(20, 80), Vec2(70, -30)});
        },
        [] { return ScaleBy::create(1, 2, 4, 0.5f); },
    };
    int index = 0;
    for (const auto& make : makers) {
        ActionInterval* forward = make();
        Node* n = posed();
        const Pose before(n);
        runToEnd(forward, n);
        // Guards the check below. An action that did nothing, with a reverse that did nothing,
        // would also end at the start.
        EXPECT_FALSE(Pose(n).near(before)) << index << ": it moved";
        ActionInterval* back = forward->reverse();
        ASSERT_NE(back, nullptr) << index;
        EXPECT_EQ(typeid(*back), typeid(*forward)) << index;
        // The reverse starts from the moved node. For ScaleBy, the scale (1.5, 0.5, 2) times (2,
        // 4, 0.5) gives (3, 2, 1), and the factors (0.5, 0.25, 2) lead back.
        runToEnd(back, n);
        EXPECT_TRUE(Pose(n).near(before)) << index;
        ++index;
    }
    // The curve also works the other way round: its reverse first.
    BezierBy* bezier = BezierBy::create(1, BezierConfig{Vec2(100, 50), Vec2(20, 80), Vec2(70, -30)});
    Node* n = posed();
    // The reverse first takes the node from (10, 20) to (-90, -30), and the forward curve returns
    // it. The reverse is taken from an action that has not run, so reverse() may not depend on a
    // start.
    runToEnd(bezier->reverse(), n);
    runToEnd(bezier, n);
    EXPECT_TRUE(Pose(n).near(Pose(posed())));
}

TEST_F(TransformActionTest, ToFormsHaveNoReverse)
{
    // A zeroed curve is enough, since these actions are never started.
    const BezierConfig curve{};
    ActionInterval* toForms[] = {RotateTo::create(1, 10),    MoveTo::create(1, Vec2(1, 1)),
                                 SkewTo::create(1, 1, 1),    JumpTo::create(1, Vec2(1, 1), 1, 1),
                                 BezierTo::create(1, curve), ScaleTo::create(1, 2)};
    // A caller that reverses an arbitrary action must be ready for null. The spline To actions
    // differ: they hold their whole path and can reverse it.
    for (ActionInterval* action : toForms) {
        EXPECT_EQ(action->reverse(), nullptr) << typeid(*action).name();
    }
}

TEST_F(TransformActionTest, RotateToTurnsTheShortWay)
{
    struct Case {
        float start;
        float destination;
        float half;
        float end;
    };
    // From 10 to 350 the difference is 340. Being above 180 it loses 360 and becomes -20, so the
    // half is 0 and the end -10. From 350 to 10, -340 becomes 20. The end therefore equals the
    // destination only up to whole turns. In the last row 750 is first reduced to 30.
    const Case cases[] = {
        {10, 350, 0, -10},      // backwards through 0
        {350, 10, 360, 370},    // forwards through 360
        {-90, 90, 0, 90},       // exactly half a turn goes the positive way
        {720 + 30, 60, 45, 60}, // whole turns are dropped first
    };
    for (const Case& c : cases) {
        Node* n = Node::create();
        n->setRotation(c.start);
        RotateTo* rotate = RotateTo::create(1, c.destination);
        rotate->startWithTarget(n);
        rotate->update(0.5f);
        EXPECT_NEAR(n->getRotation(), c.half, 1e-3) << c.start << " to " << c.destination;
        rotate->update(1.0f);
        EXPECT_NEAR(n->getRotation(), c.end, 1e-3) << c.start << " to " << c.destination;
    }
}

TEST_F(TransformActionTest, EqualSkewRotationsTurnAsOneAndDifferentOnesApart)
{
    RotationProbe* same = RotationProbe::create();
    same->setRotation(10);
    // Drops the entry from the set-up. Clearing before the start also means that startWithTarget()
    // may not call a setter itself.
    same->calls.clear();
    RotateTo* to = RotateTo::create(1, 90);
    to->startWithTarget(same);
    to->update(0.5f);
    EXPECT_EQ(same->calls, (Log{"rotation"}));

    RotationProbe* apart = RotationProbe::create();
    // Unequal values, 10 and 30, rule out a single rotation. Each must get its own 90 added,
    // giving 100 and 120, where setRotation() would make both the same.
    apart->setRotationSkewX(10);
    apart->setRotationSkewY(30);
    apart->calls.clear();
    RotateBy* by = RotateBy::create(1, 90);
    by->startWithTarget(apart);
    by->update(1.0f);
    EXPECT_EQ(apart->calls, (Log{"skewX", "skewY"}));
    EXPECT_FLOAT_EQ(apart->getRotationSkewX(), 100);
    EXPECT_FLOAT_EQ(apart->getRotationSkewY(), 120);
}

TEST_F(TransformActionTest, PositionActionsStackWithEachOtherAndWithScripts)
{
    Node* n = Node::create();
    n->onEnter();
    // Both moves write the same position. If each wrote its own start plus its progress, the last
    // writer would win and the node would end at (0, 100) or (100, 0).
    n->runAction(MoveBy::create(1, Vec2(100, 0)));
    n->runAction(MoveBy::create(1, Vec2(0, 100)));
    // Six frames of 0.25 make 1.5 seconds, enough for both one-second moves to end.
    for (int frame = 0; frame < 6; ++frame) {
        manager()->update(0.25f);
    }
    EXPECT_TRUE(n->getPosition().equals(Vec2(100, 100)));

    // A script move during a MoveTo is kept: the end is shifted by it.
    n->setPosition(0, 0);
    // The distance of (100, 0) is fixed at the start. Halfway the node is at (50, 0), the script
    // lifts it to (50, 50), and the second half adds (50, 0). The end is (100, 50), not the given
    // destination.
    MoveTo* to = MoveTo::create(1, Vec2(100, 0));
    to->startWithTarget(n);
    to->update(0.5f);
    n->setPosition(n->getPosition() + Vec2(0, 50));
    to->update(1.0f);
    EXPECT_TRUE(n->getPosition().equals(Vec2(100, 50)));

    // A jump and a move on one node add up too.
    n->setPosition(0, 0);
    JumpBy* jump = JumpBy::create(1, Vec2(0, 0), 40, 1);
    MoveBy* move = MoveBy::create(1, Vec2(60, 0));
    jump->startWithTarget(n);
    move->startWithTarget(n);
    // The updates alternate on one node, so each action sees the other's step as outside movement.
    // The jump gives its full height of 40 at half time and the move half of 60.
    jump->update(0.5f);
    move->update(0.5f);
    EXPECT_TRUE(n->getPosition().equals(Vec2(30, 40)));
    n->onExit();
}

TEST_F(TransformActionTest, JumpsTouchTheGroundBetweenHops)
{
    struct Case {
        int jumps;
        float t;
        Vec2 expected;
    };
    // The x value is linear in time. For y, take the fraction f of t * jumps: the height is 50 * 4
    // * f * (1 - f). With two jumps at 0.25, f is 0.5 and y is 50; at 0.5, f is 0 and the node is
    // on the ground. Zero jumps is a plain move.
    const Case cases[] = {
        {2, 0.25f, {25, 50}}, {2, 0.5f, {50, 0}}, {2, 0.75f, {75, 50}}, {2, 1.0f, {100, 0}},
        {0, 0.25f, {25, 0}},  {0, 0.5f, {50, 0}}, {1, 0.5f, {50, 50}},
    };
    for (const Case& c : cases) {
        Node* n = Node::create();
        JumpBy* jump = JumpBy::create(1, Vec2(100, 0), 50, c.jumps);
        jump->startWithTarget(n);
        jump->update(c.t);
        EXPECT_TRUE(n->getPosition().equals(c.expected))
            << c.jumps << " jumps at " << c.t << ": (" << n->getPositionX() << ", " << n->getPositionY() << ")";
    }

    LogCapture capture;
    // Zero is a valid number of jumps, as the table shows; only a negative one makes create()
    // return null, so callers have to check.
    EXPECT_EQ(JumpBy::create(1, Vec2(1, 1), 10, -1), nullptr);
    EXPECT_EQ(JumpTo::create(1, Vec2(1, 1), 10, -1), nullptr);
    // The messages are compared as whole strings, and the two differ in the space after "error:".
    EXPECT_EQ(LogCapture::lines(), (Log{"JumpBy::initWithDuration error: Number of jumps must be >= 0",
                                        "JumpTo::initWithDuration error:Number of jumps must be >= 0"}));
}

TEST_F(TransformActionTest, SkewAndScaleStartFromTheNode)
{
    Node* n = Node::create();
    // The two axes are reduced by different moduli and keep their sign: 270 modulo 180 is 90, and
    // -400 modulo 360 is -40.
    n->setSkewX(270);
    n->setSkewY(-400);
    SkewTo* skew = SkewTo::create(1, 0, 0);
    skew->startWithTarget(n);
    // An update at 0 writes the reduced start values to the node, which makes them readable here
    // before any progress.
    skew->update(0);
    EXPECT_FLOAT_EQ(n->getSkewX(), 90) << "reduced modulo 180";
    EXPECT_FLOAT_EQ(n->getSkewY(), -40) << "reduced modulo 360";
    skew->update(0.5f);
    EXPECT_FLOAT_EQ(n->getSkewX(), 45) << "a difference of -90";
    // The way from -40 to 0 is 40, and half of it is added: -40 + 20 = -20.
    EXPECT_FLOAT_EQ(n->getSkewY(), -20);

    n->setScale(1.5f);
    ScaleBy* scale = ScaleBy::create(1, 2);
    runToEnd(scale, n);
    EXPECT_FLOAT_EQ(n->getScaleX(), 3);
    EXPECT_FLOAT_EQ(n->getScaleY(), 3);
    // The factor 2 becomes 1 / 2, so the scale goes 1.5, 3, 1.5.
    ScaleBy* back = scale->reverse();
    runToEnd(back, n);
    EXPECT_FLOAT_EQ(n->getScaleX(), 1.5f) << "the reverse scales by 0.5";

    // Two factors leave the depth scale alone.
    n->setScaleZ(4);
    runToEnd(ScaleTo::create(1, 2, 3), n);
    // The expected z is 1, not the 4 set above: ScaleTo with two factors also drives the depth
    // scale, towards 1.
    EXPECT_EQ(Vec3(n->getScaleX(), n->getScaleY(), n->getScaleZ()), Vec3(2, 3, 1));
}

TEST_F(TransformActionTest, UpdatesWithoutATargetChangeNothing)
{
    ActionInterval* actions[] = {RotateTo::create(1, 10),
                                 RotateBy::create(1, 10),
                                 MoveBy::create(1, Vec2(1, 1)),
                                 MoveTo::create(1, Vec2(1, 1)),
                                 SkewTo::create(1, 1, 1),
                                 SkewBy::create(1, 1, 1),
                                 JumpBy::create(1, Vec2(1, 1), 1, 1),
                                 JumpTo::create(1, Vec2(1, 1), 1, 1),
                                 BezierBy::create(1, BezierConfig{}),
                                 BezierTo::create(1, BezierConfig{}),
                                 ScaleTo::create(1, 2),
                                 ScaleBy::create(1, 2)};
    for (ActionInterval* action : actions) {
        // Starting on null must neither read start values nor fail, and the update that follows
        // has to check the target before it writes.
        action->startWithTarget(nullptr);
        action->update(0.5f);
        EXPECT_EQ(action->getTarget(), nullptr);
    }
}

} // namespace
} // namespace fw::test
