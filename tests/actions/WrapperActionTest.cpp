// Repeat, RepeatForever, ReverseTime, TargetedAction and ActionFloat.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "2d/Node.h"
#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionInterval.h"
#include "2d/actions/ActionTransform.h"
#include "2d/actions/ActionWrappers.h"
#include "ActionsTestSupport.h"

namespace fw::test {
namespace {

// An interval action that cannot be copied.
class NoCopy : public ActionInterval {
public:
    // The object is autoreleased, so the caller does not release it. It gets a valid duration,
    // which leaves the missing copy as the reason why ReverseTime::create turns it down.
    static NoCopy* make()
    {
        auto* a = new NoCopy();
        a->initWithDuration(1);
        a->autorelease();
        return a;
    }
};

class WrapperActionTest : public ActionsTest {
protected:
    Node* node = Node::create();
    Log log;

    // The recorder writes through a pointer to log, so log.clear() between steps leaves it
    // attached and the next entries belong to the next step alone.
    Recorder* rec(float duration) { return Recorder::create(duration, "r", &log); }
};

// update takes the fraction of the whole 3 s, so the runs end at 1/3, 2/3 and 1. The expected logs
// pin the order of calls on the inner action, not just the final state.
TEST_F(WrapperActionTest, RepeatFinishesEachRunAndCarriesTheRest)
{
    Repeat* repeat = Repeat::create(rec(1), 3);
    EXPECT_FLOAT_EQ(repeat->getDuration(), 3);
    repeat->startWithTarget(node);
    repeat->update(0.5f);
    // The first run ends (update 1, stop, restart); 0.5 - 1/3 into the next.
    EXPECT_EQ(log, (Log{"r start", "r 1", "r stop", "r start", "r 0.1667"}));
    log.clear();
    // 0.6 lies inside the second run, which ends at 2/3, so the inner action gets the fraction of
    // its own run: 0.6 * 3 = 1.8, less the finished run gives 0.8. The update before it crossed a
    // boundary and passed on the plain difference, 0.1667.
    repeat->update(0.6f);
    EXPECT_EQ(log, (Log{"r 0.8"}));
    EXPECT_FALSE(repeat->isDone());
    log.clear();
    // The jump to 1 ends the two remaining runs. The last one is restarted too and then stopped,
    // so over the three logs starts and stops balance at four each, while "r 1" appears three
    // times.
    repeat->update(1.0f);
    EXPECT_EQ(log, (Log{"r 1", "r stop", "r start", "r 1", "r stop", "r start", "r stop"}));
    EXPECT_TRUE(repeat->isDone());
}

TEST_F(WrapperActionTest, RepeatsThroughTheManager)
{
    struct Case {
        const char* what;
        unsigned int times;
        int firstStepCalls;
    };
    // Instant runs all happen in the first step, each once.
    const Case cases[] = {{"five instants", 5, 5}, {"none", 0, 0}, {"one", 1, 1}};
    for (const Case& c : cases) {
        int calls = 0;
        node->onEnter();
        // The function refers to the local calls, so the action has to be finished before the loop
        // body ends; the check for zero running actions covers that.
        node->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), c.times));
        manager()->update(0.1f);
        EXPECT_EQ(calls, c.firstStepCalls) << c.what;
        EXPECT_EQ(node->getNumberOfRunningActions(), 0) << c.what;
        node->onExit();
    }

    // Zero runs of an interval action: one update at 0, then done.
    node->onEnter();
    node->runAction(Repeat::create(rec(1), 0));
    manager()->update(0.1f);
    EXPECT_EQ(log, (Log{"r start", "r 0", "r stop"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);

    // A move repeated twice travels twice.
    node->setPosition(0, 0);
    node->runAction(Repeat::create(MoveBy::create(0.5f, Vec2(10, 0)), 2));
    // The first step counts as time 0, so 12 steps of 0.1 s reach 1.1 s, past the 2 * 0.5 s that
    // the repeat lasts.
    for (int frame = 0; frame < 12; ++frame) {
        manager()->update(0.1f);
    }
    // The second run starts where the first ended: 0 + 10 + 10 = 20. Starting again from the first
    // origin would end at 10.
    EXPECT_NEAR(node->getPositionX(), 20.0f, 1e-4);
    node->onExit();

    EXPECT_EQ(Repeat::create(nullptr, 3), nullptr);
}

TEST_F(WrapperActionTest, RepeatForeverCarriesTheTimePastEachRun)
{
    RepeatForever* forever = RepeatForever::create(rec(1));
    forever->startWithTarget(node);
    forever->step(0.0f);
    // 1.25 s overruns the 1 s run by 0.25 s. The run is brought to 1, the action is started again,
    // and the rest is played as a step at 0 and one at 0.25, so no time is lost at the seam.
    // Unlike with Repeat, no stop is logged between runs.
    forever->step(1.25f);
    EXPECT_EQ(log, (Log{"r start", "r 0", "r 1", "r start", "r 0", "r 0.25"}));
    EXPECT_FALSE(forever->isDone());

    // A step longer than several runs keeps only the remainder.
    log.clear();
    // 0.25 + 3.5 = 3.75 s, which leaves 0.75 of a run. Just the last entry is compared, so the
    // number of restarts is left open.
    forever->step(3.5f);
    EXPECT_EQ(log.back(), "r 0.75");

    LogCapture capture;
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(LogCapture::lines(), (Log{"RepeatForever::initWithAction error:action is nullptr!"}));
}

TEST_F(WrapperActionTest, ReverseTimeRunsACopyBackwards)
{
    MoveBy* move = MoveBy::create(1, Vec2(100, 0));
    // Taken before create: a wrapper that kept this very action would add a reference.
    const unsigned int references = move->getReferenceCount();
    ReverseTime* back = ReverseTime::create(move);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(move->getReferenceCount(), references) << "it holds a copy";
    back->startWithTarget(node);
    // The copy is updated with 1 - t: 0 becomes 1 and puts the node at 100, and 1 becomes 0 and
    // brings it back to 0.
    back->update(0.0f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100) << "starts at the move's end";
    back->update(1.0f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0) << "ends at its start";
    back->stop();

    // The given action is untouched and runs on its own.
    Node* other = Node::create();
    move->startWithTarget(other);
    move->update(1.0f);
    EXPECT_FLOAT_EQ(other->getPositionX(), 100);

    // Reversing the reversal gives a plain MoveBy, not a second ReverseTime around the first.
    EXPECT_NE(dynamic_cast<MoveBy*>(back->reverse()), nullptr);
    EXPECT_NE(back->clone(), nullptr);
    LogCapture capture;
    EXPECT_EQ(ReverseTime::create(nullptr), nullptr);
    EXPECT_EQ(ReverseTime::create(NoCopy::make()), nullptr) << "an action without a copy";
    // Two calls are refused but one line is expected, so one of them returns null without a
    // message.
    EXPECT_EQ(LogCapture::lines(),
              (Log{"ReverseTime::initWithAction error: action is null or action equal to _other"}));
}

TEST_F(WrapperActionTest, TargetedActionChangesItsForcedTarget)
{
    Node* other = Node::create();
    const unsigned int references = other->getReferenceCount();
    TargetedAction* targeted = TargetedAction::create(other, MoveBy::create(1, Vec2(0, 30)));
    ASSERT_NE(targeted, nullptr);
    EXPECT_EQ(other->getReferenceCount(), references + 1) << "kept alive";
    node->onEnter();
    // node carries the action and the manager steps it there, while the movement lands on other,
    // which is not entered itself.
    node->runAction(targeted);
    for (int frame = 0; frame < 12; ++frame) {
        manager()->update(0.1f);
    }
    EXPECT_FLOAT_EQ(other->getPositionY(), 30);
    EXPECT_FLOAT_EQ(node->getPositionY(), 0);
    node->onExit();

    // Starting again without an update leaves other at y 30, the position from which the reversed
    // action below sets out.
    targeted->startWithTarget(node);
    EXPECT_EQ(targeted->getTarget(), node);
    EXPECT_EQ(targeted->getForcedTarget(), other);
    targeted->stop();
    EXPECT_EQ(targeted->getTarget(), node) << "its own target stays set";

    TargetedAction* back = targeted->reverse();
    ASSERT_NE(back, nullptr);
    // The reversed action keeps the forced target: started on node, it moves other by -30, from 30
    // to 0.
    back->startWithTarget(node);
    back->update(1.0f);
    EXPECT_FLOAT_EQ(other->getPositionY(), 0);
    EXPECT_EQ(TargetedAction::create(other, MoveTo::create(1, Vec2()))->reverse(), nullptr);

    LogCapture capture;
    EXPECT_EQ(TargetedAction::create(other, nullptr), nullptr);
}

TEST_F(WrapperActionTest, ActionFloatHandsOverValuesFromFromToTo)
{
    std::vector<float> values;
    ActionFloat* count = ActionFloat::create(1, 10, 20, [&](float v) { values.push_back(v); });
    node->onEnter();
    node->runAction(count);
    // The steps fall at 0, 0.5 and 1 s, and the middle one gives 10 + 0.5 * (20 - 10) = 15. These
    // values are exact in float, so whole vectors can be compared.
    for (int frame = 0; frame < 3; ++frame) {
        manager()->update(0.5f);
    }
    EXPECT_EQ(values, (std::vector<float>{10, 15, 20}));

    values.clear();
    // The reversed action swaps the two ends and keeps the function, so its values land in the
    // same vector.
    node->runAction(count->reverse());
    for (int frame = 0; frame < 3; ++frame) {
        manager()->update(0.5f);
    }
    EXPECT_EQ(values, (std::vector<float>{20, 15, 10}));

    node->runAction(ActionFloat::create(1, 0, 1, nullptr)); // no function: it just runs
    for (int frame = 0; frame < 3; ++frame) {
        manager()->update(0.5f);
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    node->onExit();
}

} // namespace
} // namespace fw::test
