// Sequence and Spawn: how one progress is split between two actions, the
// chains built from lists, padding and the refusals of missing actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>

#include "2d/Node.h"
#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionInterval.h"
#include "ActionsTestSupport.h"

namespace fw::test {
namespace {

// The node is not entered here. Tests that step through the manager enter and leave it themselves;
// the others call startWithTarget and update on the action, which needs no running node.
class SequenceSpawnTest : public ActionsTest {
protected:
    Node* node = Node::create();
    Log log;

    // Each recorder writes its start, its progress values and its stop under its name to the
    // shared log, so one comparison covers both the order and the split.
    Recorder* rec(float duration, const char* name) { return Recorder::create(duration, name, &log); }
};

TEST_F(SequenceSpawnTest, SequenceSplitsProgressBetweenItsActions)
{
    struct Case {
        const char* what;
        float firstDuration;
        float secondDuration;
        std::vector<float> updates; // the sequence's own progress, after its start
        Log expected;
    };
    // The split lies at first / total. For 1 s + 3 s that is 0.25, so progress 0.5 first completes
    // and stops a, then gives b (0.5 - 0.25) / 0.75 = 0.3333. For 1 s + 1 s it is 0.5, so 0.75
    // gives b 0.5.
    const Case cases[] = {
        {"a quarter for the first of 1 s + 3 s",
         1.0f,
         3.0f,
         {0.0f, 0.5f},
         {"a start", "a 0", "a 1", "a stop", "b start", "b 0.3333"}},
        {"a jump past the split still completes the first",
         1.0f,
         1.0f,
         {0.75f},
         {"a start", "a 1", "a stop", "b start", "b 0.5"}},
        {"time running backwards undoes the second",
         1.0f,
         1.0f,
         {0.75f, 0.25f},
         {"a start", "a 1", "a stop", "b start", "b 0.5", "b 0", "b stop", "a start", "a 0.5"}},
    };
    for (const Case& c : cases) {
        log.clear();
        Sequence* seq = Sequence::create(rec(c.firstDuration, "a"), rec(c.secondDuration, "b"), nullptr);
        ASSERT_NE(seq, nullptr);
        EXPECT_FLOAT_EQ(seq->getDuration(), c.firstDuration + c.secondDuration) << c.what;
        seq->startWithTarget(node);
        EXPECT_TRUE(log.empty()) << c.what << ": children start lazily";
        // The values are fed in as they stand, backwards too: going from 0.75 to 0.25 sets b to 0
        // and stops it, then starts a again at 0.25 / 0.5 = 0.5.
        for (float t : c.updates) {
            seq->update(t);
        }
        EXPECT_EQ(log, c.expected) << c.what;
    }
}

TEST_F(SequenceSpawnTest, SequenceStepsThroughTheManagerAndStopsTheRunningChild)
{
    node->onEnter();
    node->runAction(Sequence::create(rec(1.0f, "a"), rec(1.0f, "b"), rec(1.0f, "c"), nullptr));
    // Elapsed time runs 0, 0.5, 1.0 and so on. At exactly 1.0 a ends and b starts at 0 in the same
    // update, and likewise for c at 2.0. The seventh update reaches 3.0 and ends the sequence, so
    // the eighth adds nothing.
    for (int frame = 0; frame < 8; ++frame) {
        manager()->update(0.5f);
    }
    const Log expected = {"a start", "a 0",    "a 0.5",   "a 1", "a stop", "b start", "b 0",   "b 0.5",
                          "b 1",     "b stop", "c start", "c 0", "c 0.5",  "c 1",     "c stop"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);

    // Removed half way, the sequence stops the child that runs.
    log.clear();
    Sequence* seq = Sequence::create(rec(1.0f, "a"), rec(1.0f, "b"), nullptr);
    seq->startWithTarget(node);
    // The split is at 0.5, so b is the child that runs when stop is called.
    seq->update(0.75f);
    seq->stop();
    EXPECT_EQ(log.back(), "b stop");
    node->onExit();
}

TEST_F(SequenceSpawnTest, SequenceOfTwoInstantsRunsBothInItsFirstStep)
{
    int first = 0;
    int second = 0;
    node->onEnter();
    Sequence* seq = Sequence::create(CallFunc::create([&] { ++first; }), CallFunc::create([&] { ++second; }), nullptr);
    // Two instants add up to no time, but the sequence reports FLT_EPSILON, which can still divide
    // an elapsed time. The first update then covers the whole length and runs both calls.
    EXPECT_FLOAT_EQ(seq->getDuration(), FLT_EPSILON);
    node->runAction(seq);
    manager()->update(0.1f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    manager()->update(0.1f);
    EXPECT_EQ(first, 1) << "neither runs twice";
    EXPECT_EQ(second, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    node->onExit();
}

TEST_F(SequenceSpawnTest, ListsBuildLeftNestedChainsAndOneActionIsPadded)
{
    // One action: padded with an empty action, as long as the action.
    Sequence* single = Sequence::create(rec(2.0f, "a"), nullptr);
    ASSERT_NE(single, nullptr);
    EXPECT_FLOAT_EQ(single->getDuration(), 2.0f);
    single->startWithTarget(node);
    // The padding takes no time, so the split lies at 2 / 2 = 1 and the progress reaches a
    // unchanged.
    single->update(0.5f);
    EXPECT_EQ(log, (Log{"a start", "a 0.5"}));

    Vector<FiniteTimeAction*> one{rec(2.0f, "v")};
    Sequence* fromVector = Sequence::create(one);
    ASSERT_NE(fromVector, nullptr);
    EXPECT_FLOAT_EQ(fromVector->getDuration(), 2.0f);

    // Four from a vector: ((a, b), c), d, the same run as the list form.
    log.clear();
    Vector<FiniteTimeAction*> four{rec(1, "a"), rec(1, "b"), rec(1, "c"), rec(1, "d")};
    Sequence* chain = Sequence::create(four);
    ASSERT_NE(chain, nullptr);
    EXPECT_FLOAT_EQ(chain->getDuration(), 4.0f);
    chain->startWithTarget(node);
    chain->update(0.99f);
    // 0.99 of 4 s is 3.96 s. The outermost split is at 0.75, so d gets (0.99 - 0.75) / 0.25 =
    // 0.96.
    EXPECT_EQ(log.back(), "d 0.96");

    EXPECT_EQ(Sequence::create(Vector<FiniteTimeAction*>()), nullptr);
    // The cast makes the null the first action of the list form, which therefore ends before it
    // has begun.
    EXPECT_EQ(Sequence::create(static_cast<FiniteTimeAction*>(nullptr), nullptr), nullptr);
    EXPECT_EQ(Spawn::create(Vector<FiniteTimeAction*>()), nullptr);

    // Scripts make a sequence with "new" and give it a list.
    auto* made = new Sequence();
    made->autorelease();
    EXPECT_TRUE(made->init(Vector<FiniteTimeAction*>{rec(1, "x"), rec(1, "y")}));
    EXPECT_FLOAT_EQ(made->getDuration(), 2.0f);
}

TEST_F(SequenceSpawnTest, MissingActionsAreRefusedWithTheirTexts)
{
    struct Case {
        const char* what;
        // Ref is the common return type that lets one table hold both the sequence and the spawn
        // makers.
        std::function<Ref*()> make;
        const char* text;
    };
    const Case cases[] = {
        {"sequence, second missing", [&] { return Sequence::createWithTwoActions(rec(1, "a"), nullptr); },
         "Sequence::initWithTwoActions error: action is nullptr!!"},
        {"sequence, first missing", [&] { return Sequence::createWithTwoActions(nullptr, rec(1, "a")); },
         "Sequence::initWithTwoActions error: action is nullptr!!"},
        {"spawn, second missing", [&] { return Spawn::createWithTwoActions(rec(1, "a"), nullptr); },
         "Spawn::initWithTwoActions error: action is nullptr!"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each row, so the one line expected is that row's own. The texts are
        // compared in full, down to the number of exclamation marks.
        LogCapture capture;
        EXPECT_EQ(c.make(), nullptr) << c.what;
        ASSERT_EQ(LogCapture::lines().size(), 1u) << c.what;
        EXPECT_EQ(LogCapture::lines()[0], c.text) << c.what;
    }

    // An uninitialised sequence or spawn starts nothing, with a log.
    LogCapture capture;
    auto* empty = new Sequence();
    empty->startWithTarget(node);
    // An update after the refused start must do nothing and log nothing: the two lines expected
    // below both come from startWithTarget.
    empty->update(0.5f);
    empty->release();
    auto* emptySpawn = new Spawn();
    emptySpawn->startWithTarget(node);
    emptySpawn->release();
    EXPECT_EQ(LogCapture::lines(), (Log{"Sequence::startWithTarget error: _actions[0] or _actions[1] is nullptr!",
                                        "Spawn::startWithTarget error: _one or _two is nullptr!"}));

    // Run as they are (scripts can make them with "new"), they end at once
    // and let go of the node.
    node->onEnter();
    auto* bareSequence = new Sequence();
    bareSequence->autorelease();
    auto* bareSpawn = new Spawn();
    bareSpawn->autorelease();
    node->runAction(bareSequence);
    node->runAction(bareSpawn);
    // Such an action has to count as done in its first step; otherwise it would stay registered
    // and hold on to the node.
    manager()->update(0.1f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    node->onExit();
}

TEST_F(SequenceSpawnTest, CloneAndReverseKeepTheOrder)
{
    Sequence* seq = Sequence::create(rec(1, "a"), rec(3, "b"), nullptr);
    Sequence* copy = seq->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->getDuration(), 4.0f);
    // Copied recorders mark their names with ' and reversed ones with -, so the log shows which
    // objects ran. The split of 1 s + 3 s carries over to the copy.
    copy->startWithTarget(node);
    copy->update(0.5f);
    EXPECT_EQ(log, (Log{"a' start", "a' 1", "a' stop", "b' start", "b' 0.3333"}));

    log.clear();
    Sequence* back = seq->reverse();
    ASSERT_NE(back, nullptr);
    back->startWithTarget(node);
    // Reversed, the 3 s part comes first and the split moves to 0.75, so halfway is still inside
    // it: 0.5 / 0.75 = 0.6667.
    back->update(0.5f);
    EXPECT_EQ(log, (Log{"-b start", "-b 0.6667"})) << "the reversed second comes first";

    // No reverse of a part, no reverse of the whole.
    Slide* plain = Slide::create(1, 1);
    // With this set the action gives no reverse, and the sequence answers null instead of building
    // one with a part left out.
    plain->reversible = false;
    LogCapture capture;
    EXPECT_EQ(Sequence::create(rec(1, "a"), plain, nullptr)->reverse(), nullptr);
}

TEST_F(SequenceSpawnTest, SpawnPadsTheShorterActionSoBothEndTogether)
{
    struct Case {
        float d1;
        float d2;
        float progress;
        Log expected;
    };
    // The padded one is a sequence, which starts its first part only when
    // the progress reaches it.
    const Case cases[] = {
        {1, 3, 0.5f, {"b start", "a start", "a 1", "a stop", "b 0.5"}},
        {3, 1, 0.5f, {"a start", "a 0.5", "b start", "b 1", "b stop"}},
        {2, 2, 0.5f, {"a start", "b start", "a 0.5", "b 0.5"}},
    };
    for (const Case& c : cases) {
        log.clear();
        Spawn* spawn = Spawn::create(rec(c.d1, "a"), rec(c.d2, "b"), nullptr);
        ASSERT_NE(spawn, nullptr);
        EXPECT_FLOAT_EQ(spawn->getDuration(), std::max(c.d1, c.d2));
        spawn->startWithTarget(node);
        // In the first row the total is 3 s, and a is padded with 2 s, so its split lies at 1/3.
        // Progress 0.5 is past that: a gets 1 and stops while b is at 0.5. Equal lengths need no
        // padding, so both start together in startWithTarget.
        spawn->update(c.progress);
        EXPECT_EQ(log, c.expected) << c.d1 << " + " << c.d2;
    }

    // A spawn of three is ((a, b), c), all stopped together.
    log.clear();
    Spawn* three = Spawn::create(rec(1, "a"), rec(1, "b"), rec(1, "c"), nullptr);
    three->startWithTarget(node);
    three->update(1.0f);
    three->stop();
    // Looked up by name instead of comparing the whole log, so the order among the three is left
    // open.
    for (const char* name : {"a", "b", "c"}) {
        EXPECT_NE(std::find(log.begin(), log.end(), std::string(name) + " 1"), log.end()) << name;
        EXPECT_NE(std::find(log.begin(), log.end(), std::string(name) + " stop"), log.end()) << name;
    }
}

TEST_F(SequenceSpawnTest, ExtraActionIsAnEmptyFinishedAction)
{
    ExtraAction* extra = ExtraAction::create();
    EXPECT_EQ(extra->getDuration(), 0.0f);
    EXPECT_TRUE(extra->isDone());
    // Stepped and updated without having been started, so neither call may rely on a target.
    extra->step(1.0f);
    extra->update(0.5f);
    // Padded sequences contain one of these, and a part without a reverse makes the whole reverse
    // null, so both copies must exist.
    EXPECT_NE(extra->clone(), nullptr);
    EXPECT_NE(extra->reverse(), nullptr);
}

} // namespace
} // namespace fw::test
