/*
 * Drives timelines of key frames through jumps, steps, edits and copies, and checks what each
 * frame was told. Most tests build a list of probe frames that share one text log, move the
 * timeline, and compare the log line by line, so both the calls and their order count. An "enter"
 * line shows a key frame becoming current or being passed, and an "apply" line shows how far the
 * timeline stands into the current span. The remaining tests use real frames and a recording node
 * to check the links between timeline, frame and node, and what happens to them when one side goes
 * away.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TimelineTestSupport.h"
#include "editor-support/atelier/ActionTimeline/AlphaFrame.h"
#include "editor-support/atelier/ActionTimeline/RotationFrame.h"
#include "editor-support/atelier/ActionTimeline/Timeline.h"

namespace fw::test {
namespace editorsupport_timeline_test {

namespace {

using namespace atelier::timeline;
using Log = std::vector<std::string>;

// A timeline of probe frames at the given indices; those in `passed` ask to
// be entered when a step passes over them.
Timeline* probeTimeline(const std::vector<unsigned int>& indices, Log* log,
                        const std::vector<unsigned int>& passed = {})
{
    // The frames keep the log pointer, so the caller's log has to outlive every move of the
    // timeline.
    auto* timeline = Timeline::create();
    for (unsigned int index : indices) {
        // The match is by index, not by position, so with duplicate indices each frame at a listed
        // index asks to be entered.
        bool enterWhenPassed = false;
        for (unsigned int p : passed) {
            enterWhenPassed = enterWhenPassed || p == index;
        }
        timeline->addFrame(ProbeFrame::create(index, log, enterWhenPassed));
    }
    return timeline;
}

// Each case starts from a fresh timeline with frames at 10 and 20. The percent is the distance
// into the span over its length: at 12 it is (12 - 10) / (20 - 10) = 0.2.
TEST_F(TimelineTest, GotoFrameEntersTheKeyFrameWhoseSpanHoldsTheIndex)
{
    struct Case {
        const char* name;
        std::vector<int> gotos;
        Log expected;
    };
    // Before the first frame the percent is the index over the first frame's index, so 5 gives 5 /
    // 10 = 0.5 and 3 gives 0.3. From the last frame on there is no span to divide by, and the
    // percent is 0.
    const std::vector<Case> cases = {
        {"before the first frame enters it as its own next", {5}, {"enter 10 next 10 at 5", "apply 0.5"}},
        {"past the last frame makes it current with no span", {25}, {"enter 20 next 20 at 25", "apply 0"}},
        {"between frames", {12}, {"enter 10 next 20 at 12", "apply 0.2"}},
        {"within one span enters once", {12, 15}, {"enter 10 next 20 at 12", "apply 0.2", "apply 0.5"}},
        {"back before the first after being past it enters again",
         {15, 3},
         {"enter 10 next 20 at 15", "apply 0.5", "enter 10 next 10 at 3", "apply 0.3"}},
        {"the last frame is not entered twice", {20, 30}, {"enter 20 next 20 at 20", "apply 0", "apply 0"}},
    };
    for (const Case& c : cases) {
        Log log;
        Timeline* timeline = probeTimeline({10, 20}, &log);
        for (int index : c.gotos) {
            timeline->gotoFrame(index);
        }
        EXPECT_EQ(log, c.expected) << c.name;
    }
}

// Unlike a jump, a step also enters the frames it passes if they ask for it. Those are entered at
// their own index and not applied; only the frame the step ends on is applied.
TEST_F(TimelineTest, StepToFrameEntersPassedFramesThatAskForItInOrder)
{
    struct Case {
        const char* name;
        std::vector<unsigned int> frames;
        std::vector<unsigned int> passed;
        std::vector<int> steps;
        Log expected;
    };
    // When a step runs beyond the last frame, that frame is entered at its own index: the first
    // case logs "at 30" for a step to 35, where gotoFrame would log "at 35". In the wrap case,
    // going from 15 to 5 enters 20 with frame 0 as its next, then enters 0 and applies 5 / 10 =
    // 0.5.
    const std::vector<Case> cases = {
        {"15 to 35 passes the event frame at 20",
         {0, 10, 20, 30},
         {20},
         {15, 35},
         {"enter 10 next 20 at 15", "apply 0.5", "enter 20 next 30 at 20", "enter 30 next 30 at 30", "apply 0"}},
        {"15 to 25 lands on the last frame with its own index",
         {0, 10, 20},
         {20},
         {15, 25},
         {"enter 10 next 20 at 15", "apply 0.5", "enter 20 next 20 at 20", "apply 0"}},
        {"the same index twice does nothing more",
         {0, 10, 20},
         {},
         {15, 15},
         {"enter 10 next 20 at 15", "apply 0.5", "apply 0.5"}},
        {"frames passed without asking are not entered",
         {0, 10, 20, 30},
         {},
         {5, 25},
         {"enter 0 next 10 at 5", "apply 0.5", "enter 20 next 30 at 25", "apply 0.5"}},
        {"a step back wraps through the end of the list",
         {0, 10, 20},
         {20},
         {15, 5},
         {"enter 10 next 20 at 15", "apply 0.5", "enter 20 next 0 at 20", "enter 0 next 10 at 5", "apply 0.5"}},
    };
    for (const Case& c : cases) {
        Log log;
        Timeline* timeline = probeTimeline(c.frames, &log, c.passed);
        for (int index : c.steps) {
            timeline->stepToFrame(index);
        }
        EXPECT_EQ(log, c.expected) << c.name;
    }
}

// Nothing sorts the frames on adding, so the searches have to end on any order, including {9, 9,
// 9}, where every span has length zero.
TEST_F(TimelineTest, FramesOutOfOrderEndEveryGoAndStep)
{
    const std::vector<std::vector<unsigned int>> orders = {{30, 10, 20}, {20, 20, 10}, {5, 40, 0, 25}, {9, 9, 9}};
    for (const auto& order : orders) {
        Log log;
        Timeline* timeline = probeTimeline(order, &log, order);
        // The targets go both forwards and backwards, and each is used for a step and then a jump,
        // which makes 18 moves per order.
        for (int index : {0, 7, 15, 22, 35, 50, 3, 22, 12}) {
            timeline->stepToFrame(index);
            timeline->gotoFrame(index);
        }
        // The exact log is left open for such lists. The limit only catches a move that circles
        // the list many times before it ends.
        EXPECT_LT(log.size(), 1000u);
    }
}

TEST_F(TimelineTest, RemovingTheCurrentKeyFrameForgetsIt)
{
    Log log;
    Timeline* timeline = probeTimeline({0, 10, 20}, &log);
    // Without this reference, clearing the pool on the next line would destroy the timeline too.
    timeline->retain();
    PoolManager::getInstance()->getCurrentPool()->clear(); // the timeline alone holds its frames
    timeline->gotoFrame(12);
    Frame* current = timeline->getFrames().at(1);
    timeline->removeFrame(current); // the last reference goes here
    EXPECT_EQ(timeline->getFrames().size(), 2);
    log.clear();
    timeline->stepToFrame(14); // would apply the removed frame if it were still current
    // With 10 gone, frame 0 spans up to 20, so 14 gives 14 / 20 = 0.7. The fresh "enter" line
    // shows that no frame was current any more.
    EXPECT_EQ(log, (Log{"enter 0 next 20 at 14", "apply 0.7"}));
    timeline->release();
}

TEST_F(TimelineTest, AFrameThatEditsItsTimelineWhileEnteredEndsTheStep)
{
    Log log;
    Timeline* timeline = probeTimeline({0, 10, 20, 30}, &log, {10, 20});
    auto* passed = static_cast<ProbeFrame*>(timeline->getFrames().at(1));
    // The frame at 20 goes first, while position 2 still means that frame; once `passed` is out,
    // position 2 would be the frame at 30. The pool is not cleared during the test, so `passed`
    // and the callback it is running outlive the removal.
    passed->onEnter = [timeline, passed] {
        timeline->removeFrame(timeline->getFrames().at(2));
        timeline->removeFrame(passed);
    };
    timeline->stepToFrame(5);
    timeline->stepToFrame(35);
    ASSERT_EQ(timeline->getFrames().size(), 2);
    // Only the end of the log is checked: of the two frames left, 0 and 30, the step to 35 must
    // finish on 30.
    EXPECT_EQ(log.back(), "apply 0");
    EXPECT_EQ(log[log.size() - 2], "enter 30 next 30 at 30");

    Log moved;
    Timeline* other = probeTimeline({0, 10, 20, 30}, &moved, {10});
    static_cast<ProbeFrame*>(other->getFrames().at(1))->onEnter = [other] { other->gotoFrame(2); };
    other->stepToFrame(5);
    other->stepToFrame(25); // the frame at 10 moves the timeline back: that move stands
    // The inner jump to 2 finds frame 0 still current, so it applies 2 / 10 = 0.2 without entering
    // it again. Nothing follows, because the outer step to 25 gives up once the timeline has been
    // moved under it.
    EXPECT_EQ(moved, (Log{"enter 0 next 10 at 5", "apply 0.5", "enter 10 next 20 at 10", "apply 0.2"}));
}

// setNode hands the node to the frames in the list at that moment. A frame inserted later gets its
// timeline link at once but no node until setNode is called again.
TEST_F(TimelineTest, NodeReachesOnlyTheFramesPresentWhenItIsSet)
{
    auto* node = TimelineRecordingNode::create();
    auto* timeline = Timeline::create();
    auto* early = RotationFrame::create();
    timeline->addFrame(early);
    timeline->setNode(node);
    auto* late = RotationFrame::create();
    timeline->insertFrame(late, 0);
    EXPECT_EQ(early->getNode(), node);
    EXPECT_EQ(late->getNode(), nullptr);
    EXPECT_EQ(late->getTimeline(), timeline);
    timeline->setNode(node);
    EXPECT_EQ(late->getNode(), node);
    EXPECT_EQ(timeline->getFrames().at(0), late);

    auto* appended = RotationFrame::create();
    // A position beyond the end appends instead of failing; the list holds two frames here.
    timeline->insertFrame(appended, 99);
    EXPECT_EQ(timeline->getFrames().back(), appended);
}

// The copy owns new frames that point back to it, and it has to be given a node before it can
// drive one.
TEST_F(TimelineTest, CloneCopiesTheTagAndFramesButNotTheBinding)
{
    Log log;
    Timeline* timeline = probeTimeline({0, 10}, &log);
    timeline->setActionTag(42);
    timeline->setNode(TimelineRecordingNode::create());
    Timeline* copy = timeline->clone();
    EXPECT_EQ(copy->getActionTag(), 42);
    EXPECT_EQ(copy->getNode(), nullptr);
    ASSERT_EQ(copy->getFrames().size(), 2);
    EXPECT_EQ(copy->getFrames().at(1)->getFrameIndex(), 10u);
    EXPECT_EQ(copy->getFrames().at(1)->getTimeline(), copy);
    EXPECT_NE(copy->getFrames().at(1), timeline->getFrames().at(1));
}

TEST_F(TimelineTest, FramesKeptAfterTheirTimelineIsGoneDoNotPointAtIt)
{
    // Made with new rather than create, so that the release below destroys it at once instead of
    // when the pool is cleared.
    auto* timeline = new Timeline();
    auto* frame = RotationFrame::create();
    frame->retain();
    timeline->addFrame(frame);
    timeline->release();
    EXPECT_EQ(frame->getTimeline(), nullptr);
    frame->release();

    auto* held = Timeline::create();
    auto* removed = AlphaFrame::create();
    held->addFrame(removed);
    held->removeFrame(AlphaFrame::create()); // not in the timeline: only unlinked
    EXPECT_EQ(held->getFrames().size(), 1);
}

} // namespace
} // namespace editorsupport_timeline_test

} // namespace fw::test
