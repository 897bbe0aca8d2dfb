// The ease actions: which curve each hands its inner action, what its reverse
// and copy are, and how it starts, steps and stops the inner action.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <typeinfo>

#include "2d/Node.h"
#include "2d/actions/ActionEase.h"
#include "2d/actions/ActionTransform.h"
#include "ActionsTestSupport.h"

namespace fw::test {
namespace {

using namespace tweenfunc;

// An inner action that reports the time it was handed last and, on stop,
// whether its ease was still running.
class Probe : public ActionInterval {
public:
    // The pool owns the probe unless something retains it. Clones and reverses are made here too,
    // so they begin with their own unset time and without the stop hook.
    static Probe* create(float duration)
    {
        auto* a = new Probe();
        a->initWithDuration(duration);
        a->autorelease();
        return a;
    }
    Probe* clone() const override { return create(_duration); }
    // Nothing runs backwards here. The flag only lets a test tell the inner action's reverse from
    // a plain copy of it.
    Probe* reverse() const override
    {
        Probe* back = create(_duration);
        back->reversed = true;
        return back;
    }
    void update(float t) override { last = t; }
    void stop() override
    {
        // The hook runs before the base class stops, so it sees the state in which the ease called
        // its inner action.
        if (onStop) {
            onStop();
        }
        ActionInterval::stop();
    }
    // NAN equals nothing, not even itself, so comparing this value before an update has arrived
    // fails.
    float last = NAN;
    bool reversed = false;
    std::function<void()> onStop;
};

// Gives null when the ease has no inner action or when that action is not a Probe, so tests assert
// the result before using it.
Probe* innerOf(ActionEase* ease)
{
    return dynamic_cast<Probe*>(ease->getInnerAction());
}

class EaseActionTest : public ActionsTest {
protected:
    Node* node = Node::create();
};

// One ease under test: how to wrap an inner action, the exact class its reverse must have, and the
// curve its updates must follow.
struct CurveRow {
    const char* name;
    std::function<ActionEase*(ActionInterval*)> make;
    // A type_info cannot be copied, but the object that typeid refers to lives until the program
    // ends, so holding a reference is fine.
    const std::type_info& reverseType;
    std::function<float(float)> curve;
};

// Builds a row for eases whose create needs only the inner action. Those that also take a rate or
// a period do not fit this form and are written out in the table.
template <class T, class Reverse>
CurveRow row(const char* name, float (*curve)(float))
{
    return {name, [](ActionInterval* inner) -> ActionEase* { return T::create(inner); }, typeid(Reverse), curve};
}

TEST_F(EaseActionTest, EachEaseHandsItsCurveOnAndReversesIntoItsPartner)
{
    const CurveRow rows[] = {
        row<EaseExponentialIn, EaseExponentialOut>("EaseExponentialIn", expoEaseIn),
        row<EaseExponentialOut, EaseExponentialIn>("EaseExponentialOut", expoEaseOut),
        row<EaseExponentialInOut, EaseExponentialInOut>("EaseExponentialInOut", expoEaseInOut),
        row<EaseSineIn, EaseSineOut>("EaseSineIn", sineEaseIn),
        row<EaseSineOut, EaseSineIn>("EaseSineOut", sineEaseOut),
        row<EaseSineInOut, EaseSineInOut>("EaseSineInOut", sineEaseInOut),
        row<EaseBounceIn, EaseBounceOut>("EaseBounceIn", bounceEaseIn),
        row<EaseBounceOut, EaseBounceIn>("EaseBounceOut", bounceEaseOut),
        row<EaseBounceInOut, EaseBounceInOut>("EaseBounceInOut", bounceEaseInOut),
        row<EaseBackIn, EaseBackOut>("EaseBackIn", backEaseIn),
        row<EaseBackOut, EaseBackIn>("EaseBackOut", backEaseOut),
        row<EaseBackInOut, EaseBackInOut>("EaseBackInOut", backEaseInOut),
        // The polynomial and circular eases keep their class: an in stays an in.
        row<EaseQuadraticActionIn, EaseQuadraticActionIn>("EaseQuadraticActionIn", quadEaseIn),
        row<EaseQuadraticActionOut, EaseQuadraticActionOut>("EaseQuadraticActionOut", quadEaseOut),
        row<EaseQuadraticActionInOut, EaseQuadraticActionInOut>("EaseQuadraticActionInOut", quadEaseInOut),
        row<EaseQuarticActionIn, EaseQuarticActionIn>("EaseQuarticActionIn", quartEaseIn),
        row<EaseQuarticActionOut, EaseQuarticActionOut>("EaseQuarticActionOut", quartEaseOut),
        row<EaseQuarticActionInOut, EaseQuarticActionInOut>("EaseQuarticActionInOut", quartEaseInOut),
        row<EaseQuinticActionIn, EaseQuinticActionIn>("EaseQuinticActionIn", quintEaseIn),
        row<EaseQuinticActionOut, EaseQuinticActionOut>("EaseQuinticActionOut", quintEaseOut),
        row<EaseQuinticActionInOut, EaseQuinticActionInOut>("EaseQuinticActionInOut", quintEaseInOut),
        row<EaseCircleActionIn, EaseCircleActionIn>("EaseCircleActionIn", circEaseIn),
        row<EaseCircleActionOut, EaseCircleActionOut>("EaseCircleActionOut", circEaseOut),
        row<EaseCircleActionInOut, EaseCircleActionInOut>("EaseCircleActionInOut", circEaseInOut),
        row<EaseCubicActionIn, EaseCubicActionIn>("EaseCubicActionIn", cubicEaseIn),
        row<EaseCubicActionOut, EaseCubicActionOut>("EaseCubicActionOut", cubicEaseOut),
        row<EaseCubicActionInOut, EaseCubicActionInOut>("EaseCubicActionInOut", cubicEaseInOut),
        {"EaseIn rate 3", [](ActionInterval* a) -> ActionEase* { return EaseIn::create(a, 3); }, typeid(EaseIn),
         [](float t) { return easeIn(t, 3); }},
        {"EaseOut rate 3", [](ActionInterval* a) -> ActionEase* { return EaseOut::create(a, 3); }, typeid(EaseOut),
         [](float t) { return easeOut(t, 3); }},
        {"EaseInOut rate 3", [](ActionInterval* a) -> ActionEase* { return EaseInOut::create(a, 3); },
         typeid(EaseInOut), [](float t) { return easeInOut(t, 3); }},
        {"EaseElasticIn", [](ActionInterval* a) -> ActionEase* { return EaseElasticIn::create(a, 0.4f); },
         typeid(EaseElasticOut), [](float t) { return elasticEaseIn(t, 0.4f); }},
        {"EaseElasticOut", [](ActionInterval* a) -> ActionEase* { return EaseElasticOut::create(a, 0.4f); },
         typeid(EaseElasticIn), [](float t) { return elasticEaseOut(t, 0.4f); }},
        {"EaseElasticInOut", [](ActionInterval* a) -> ActionEase* { return EaseElasticInOut::create(a, 0.4f); },
         typeid(EaseElasticInOut), [](float t) { return elasticEaseInOut(t, 0.4f); }},
    };
    for (const CurveRow& r : rows) {
        Probe* inner = Probe::create(2.0f);
        ActionEase* ease = r.make(inner);
        ASSERT_NE(ease, nullptr) << r.name;
        EXPECT_EQ(ease->getDuration(), 2.0f) << r.name;
        EXPECT_EQ(ease->getInnerAction(), inner) << r.name;
        ease->startWithTarget(node);
        // One time from each half, because an in-out curve may use a different formula on either
        // side of 0.5. The results are compared exactly, as the ease should make the same call
        // with the same input.
        for (float t : {0.2f, 0.65f}) {
            ease->update(t);
            EXPECT_EQ(inner->last, r.curve(t)) << r.name << " at " << t;
        }

        ActionEase* back = dynamic_cast<ActionEase*>(ease->reverse());
        ASSERT_NE(back, nullptr) << r.name;
        // The typeid of the object itself gives its exact class, whereas the cast above would
        // accept any kind of ActionEase.
        EXPECT_EQ(typeid(*back), r.reverseType) << r.name;
        ASSERT_NE(innerOf(back), nullptr) << r.name;
        EXPECT_TRUE(innerOf(back)->reversed) << r.name << ": the reverse runs over the inner reverse";

        ActionEase* copy = dynamic_cast<ActionEase*>(ease->clone());
        ASSERT_NE(copy, nullptr) << r.name;
        EXPECT_EQ(typeid(*copy), typeid(*ease)) << r.name;
        ASSERT_NE(innerOf(copy), nullptr) << r.name;
        // With a shared inner action, running the copy would also move the original, so the copy
        // needs its own.
        EXPECT_NE(innerOf(copy), inner) << r.name << ": the copy has a copy of the inner action";
        copy->startWithTarget(node);
        // Matching classes do not prove that a rate or period was carried over, but the value at
        // 0.65 depends on it.
        copy->update(0.65f);
        EXPECT_EQ(innerOf(copy)->last, r.curve(0.65f)) << r.name << ": the copy keeps the curve";
    }
}

TEST_F(EaseActionTest, RateEasesInvertTheirRateWhenReversed)
{
    Probe* inner = Probe::create(1.0f);
    EaseIn* ease = EaseIn::create(inner, 2.0f);
    ease->startWithTarget(node);
    // The zero-length step stands for the first frame, and the next one brings the 1 s action to
    // half time, where rate 2 gives 0.5 squared = 0.25.
    ease->step(0.0f);
    ease->step(0.5f);
    EXPECT_FLOAT_EQ(inner->last, 0.25f) << "rate 2 at half time";

    auto* back = dynamic_cast<EaseIn*>(ease->reverse());
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->getRate(), 0.5f);
    back->startWithTarget(node);
    back->update(0.25f);
    // The reverse has rate 1 / 2, and 0.25 to the power 0.5 is 0.5, which undoes the forward
    // result above.
    EXPECT_FLOAT_EQ(innerOf(back)->last, 0.5f);

    // The casts give both list elements the same pointer type, which the loop needs. Rate 4
    // becomes 1 / 4 = 0.25 in the reverse, while a copy keeps 4.
    for (EaseRateAction* rate : {static_cast<EaseRateAction*>(EaseOut::create(inner, 4.0f)),
                                 static_cast<EaseRateAction*>(EaseInOut::create(inner, 4.0f))}) {
        auto* reversed = dynamic_cast<EaseRateAction*>(rate->reverse());
        ASSERT_NE(reversed, nullptr);
        EXPECT_FLOAT_EQ(reversed->getRate(), 0.25f);
        EXPECT_EQ(typeid(*reversed), typeid(*rate));
        EXPECT_FLOAT_EQ(dynamic_cast<EaseRateAction*>(rate->clone())->getRate(), 4.0f);
    }
}

TEST_F(EaseActionTest, ElasticEasesKeepTheirPeriod)
{
    EaseElasticOut* out = EaseElasticOut::create(Probe::create(1.0f));
    ASSERT_NE(out, nullptr);
    EXPECT_FLOAT_EQ(out->getPeriod(), 0.3f) << "the default period";
    // An elastic out reverses into an elastic in, and the period goes along unchanged, unlike a
    // rate, which is inverted.
    auto* in = dynamic_cast<EaseElasticIn*>(out->reverse());
    ASSERT_NE(in, nullptr);
    EXPECT_FLOAT_EQ(in->getPeriod(), 0.3f);

    // Reverse and clone must read the period at the time they are called, not the one given at
    // creation.
    out->setPeriod(0.7f);
    EXPECT_FLOAT_EQ(dynamic_cast<EaseElastic*>(out->reverse())->getPeriod(), 0.7f);
    EXPECT_FLOAT_EQ(dynamic_cast<EaseElastic*>(out->clone())->getPeriod(), 0.7f);
    EXPECT_FLOAT_EQ(EaseElasticInOut::create(Probe::create(1.0f), 0.45f)->getPeriod(), 0.45f);
}

TEST_F(EaseActionTest, BezierEaseRunsItsValuesBackwardsWhenReversed)
{
    EaseBezierAction* ease = EaseBezierAction::create(Probe::create(1.0f));
    ASSERT_NE(ease, nullptr);
    ease->startWithTarget(node);
    ease->update(0.5f);
    EXPECT_EQ(innerOf(ease)->last, 0.0f) << "all four values start at 0";

    // Uneven values, looked at a quarter of the way, tell forwards from backwards.
    ease->setBezierParamer(0.0f, 0.2f, 0.8f, 1.0f);
    ease->update(0.25f);
    const float forward = innerOf(ease)->last;
    EXPECT_FLOAT_EQ(forward, bezieratFunction(0.0f, 0.2f, 0.8f, 1.0f, 0.25f));

    EaseBezierAction* back = ease->reverse();
    ASSERT_NE(back, nullptr);
    back->startWithTarget(node);
    back->update(0.25f);
    // The reverse takes the four values in opposite order and runs them over the inner action's
    // reverse.
    EXPECT_FLOAT_EQ(innerOf(back)->last, bezieratFunction(1.0f, 0.8f, 0.2f, 0.0f, 0.25f));
    EXPECT_TRUE(innerOf(back)->reversed);

    EaseBezierAction* copy = ease->clone();
    ASSERT_NE(copy, nullptr);
    copy->startWithTarget(node);
    copy->update(0.25f);
    // The copy is made after the reverse, so this match also shows that reversing left the
    // original's values alone.
    EXPECT_FLOAT_EQ(innerOf(copy)->last, forward) << "the copy has the same values";
}

TEST_F(EaseActionTest, ExponentialInStopsAThousandthShortOfTheGoal)
{
    // Each ease drives a move of 1000 units, which turns a shortfall of a thousandth into one
    // whole unit: 1000 * 0.999 = 999. That is far above the tolerance of 1e-3. The other two eases
    // reach the full distance.
    struct Case {
        const char* name;
        std::function<ActionInterval*(ActionInterval*)> wrap;
        float endX;
    };
    const Case cases[] = {
        {"EaseExponentialIn", [](ActionInterval* a) -> ActionInterval* { return EaseExponentialIn::create(a); },
         999.0f},
        {"EaseExponentialOut", [](ActionInterval* a) -> ActionInterval* { return EaseExponentialOut::create(a); },
         1000.0f},
        {"EaseSineInOut", [](ActionInterval* a) -> ActionInterval* { return EaseSineInOut::create(a); }, 1000.0f},
    };
    for (const Case& c : cases) {
        Node* mover = Node::create();
        mover->onEnter();
        mover->runAction(c.wrap(MoveBy::create(1.0f, Vec2(1000.0f, 0.0f))));
        // Twelve frames of 0.1 s run past the 1 s duration, so the position checked is the one
        // left after the last update.
        for (int frame = 0; frame < 12; ++frame) {
            manager()->update(0.1f);
        }
        EXPECT_EQ(mover->getNumberOfRunningActions(), 0) << c.name;
        EXPECT_NEAR(mover->getPositionX(), c.endX, 1e-3f) << c.name;
        mover->onExit();
    }
}

TEST_F(EaseActionTest, StopStopsTheInnerActionFirst)
{
    Probe* inner = Probe::create(1.0f);
    EaseSineOut* ease = EaseSineOut::create(inner);
    bool easeStillRunning = false;
    // The ease still having its target while the inner action stops means that it has not yet
    // stopped itself. The flag starts as false, so the test also fails if the hook is never
    // called.
    inner->onStop = [&] { easeStillRunning = ease->getTarget() == node; };
    ease->startWithTarget(node);
    EXPECT_EQ(inner->getTarget(), node) << "started together";
    ease->stop();
    EXPECT_TRUE(easeStillRunning);
    EXPECT_EQ(inner->getTarget(), nullptr);
    EXPECT_EQ(ease->getTarget(), nullptr);
}

TEST_F(EaseActionTest, BaseEasesPassTimeUnchangedAndHaveNoCopy)
{
    Probe* inner = Probe::create(1.0f);
    EaseRateAction* rate = EaseRateAction::create(inner, 5.0f);
    ASSERT_NE(rate, nullptr);
    EXPECT_FLOAT_EQ(rate->getRate(), 5.0f);
    rate->startWithTarget(node);
    // Despite its rate of 5 the base class applies no curve, so 0.3 arrives as 0.3. Rate eases
    // with a curve derive from it and supply their own clone and reverse, where the base returns
    // null.
    rate->update(0.3f);
    EXPECT_FLOAT_EQ(inner->last, 0.3f);
    EXPECT_EQ(rate->clone(), nullptr);
    EXPECT_EQ(rate->reverse(), nullptr);

    // Creating an ease around null gives null, so a caller has to check the result before running
    // it.
    EXPECT_EQ(EaseRateAction::create(nullptr, 2.0f), nullptr);
    EXPECT_EQ(EaseSineIn::create(nullptr), nullptr);
    EXPECT_EQ(EaseIn::create(nullptr, 2.0f), nullptr);
    EXPECT_EQ(EaseElasticIn::create(nullptr), nullptr);
    EXPECT_EQ(EaseBezierAction::create(nullptr), nullptr);
}

TEST_F(EaseActionTest, AnEaseWithoutAnInnerActionIsRefusedAndEnds)
{
    LogCapture capture;
    // Constructing the ease directly bypasses create and its null check, which is how an ease
    // without an inner action can come about.
    auto* bare = new EaseCubicActionIn();
    bare->autorelease();
    EXPECT_EQ(bare->getInnerAction(), nullptr);
    EXPECT_EQ(bare->clone(), nullptr);
    EXPECT_EQ(bare->reverse(), nullptr);
    bare->startWithTarget(node);
    EXPECT_EQ(bare->getTarget(), nullptr) << "not started";
    // Neither call may touch the missing inner action, and neither logs: the two lines expected
    // below come from the two refused starts.
    bare->update(0.5f);
    bare->stop();

    Probe* inner = Probe::create(1.0f);
    EaseCubicActionIn* ease = EaseCubicActionIn::create(inner);
    // Here the inner action exists but the node is missing. The ease must refuse before it starts
    // the inner action, whose target therefore stays null.
    ease->startWithTarget(nullptr);
    EXPECT_EQ(inner->getTarget(), nullptr);
    EXPECT_EQ(LogCapture::lines(), (Log{"ActionEase::startWithTarget error: target or _inner is nullptr!",
                                        "ActionEase::startWithTarget error: target or _inner is nullptr!"}));

    // Run on a node (scripts make them with "new"), it ends at once and lets
    // go of the node.
    node->onEnter();
    // This part comes after the log comparison, so messages from running the action do not affect
    // the expected lines.
    auto* script = new EaseBounceOut();
    script->autorelease();
    node->runAction(script);
    manager()->update(0.1f);
    // A single frame must be enough for the manager to drop the action. One that never counted as
    // done would go on running on the node.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    node->onExit();
}

} // namespace
} // namespace fw::test
