/*
 * Plays action timelines by hand-made ticks and checks which frame they reach, which callbacks run
 * and which nodes they drive. Most tests build a root tagged 1 with one timeline under the same
 * tag; starting the action on that root binds the two, and probe frames then write what happens to
 * them into a log. Ticks are given in multiples of a sixtieth of a second, the length of one frame
 * at normal speed. The later tests cover named ranges, cloning, events, nested timelines and the
 * node that adopts a root.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TimelineTestSupport.h"
#include "editor-support/atelier/ActionTimeline/ActionTimeline.h"
#include "editor-support/atelier/ActionTimeline/ActionTimelineData.h"
#include "editor-support/atelier/ActionTimeline/ActionTimelineNode.h"
#include "editor-support/atelier/ActionTimeline/EventFrame.h"
#include "editor-support/atelier/ActionTimeline/InnerActionFrame.h"
#include "editor-support/atelier/ActionTimeline/RotationFrame.h"
#include "editor-support/atelier/ActionTimeline/Timeline.h"
#include "editor-support/atelier/ComExtensionData.h"

namespace fw::test {
namespace editorsupport_action_timeline_test {

namespace {

using namespace atelier::timeline;
using atelier::ComExtensionData;
using Log = std::vector<std::string>;

// Many ticks below are 1.01 of this instead of exactly 1, so that rounding in the float sums
// cannot leave the time just short of the next frame.
constexpr float kFrame = 1.0f / 60.0f;

// Gives a node the extension data that carries an action tag.
void tagNode(Node* node, int actionTag)
{
    auto* data = ComExtensionData::create();
    data->setActionTag(actionTag);
    // Any earlier data goes first, since components are kept by name; tagging a node again thus
    // replaces its tag.
    node->removeComponent(ComExtensionData::COMPONENT_NAME);
    node->addComponent(data);
}

// An action timeline of `duration` frames with one probe timeline (frames at
// each index given) under action tag 1, started on a root tagged 1.
struct Played {
    // The pointers are borrowed: nothing here retains or releases them.
    Node* root = nullptr;
    ActionTimeline* action = nullptr;
    Timeline* timeline = nullptr;
    // The probe frames keep the address of this log, so a Played must not be copied or moved after
    // build() and must outlive the playing.
    Log log;
};

// With start false the action has its timeline but no target yet, for tests that look at that
// state or start it in another way.
void build(Played& p, int duration, const std::vector<unsigned int>& frames, bool start = true)
{
    p.root = TimelineRecordingNode::create();
    tagNode(p.root, 1);
    p.action = ActionTimeline::create();
    p.action->setDuration(duration);
    p.timeline = Timeline::create();
    // The same tag as the root's, so the root itself is the node this timeline is bound to.
    p.timeline->setActionTag(1);
    for (unsigned int index : frames) {
        p.timeline->addFrame(ProbeFrame::create(index, &p.log));
    }
    p.action->addTimeline(p.timeline);
    if (start) {
        p.action->startWithTarget(p.root);
    }
}

TEST_F(TimelineTest, AFreshActionTimelineIgnoresTicksUntilItCanPlay)
{
    struct Case {
        const char* name;
        int duration;
        bool withTimeline;
        bool play;
    };
    // Each case lacks exactly one of the three things needed to play: the resume, a timeline or a
    // duration.
    const std::vector<Case> cases = {
        {"not playing", 60, true, false},
        {"no timeline", 60, false, true},
        {"no duration", 0, true, true},
    };
    for (const Case& c : cases) {
        auto* action = ActionTimeline::create();
        action->setDuration(c.duration);
        if (c.withTimeline) {
            action->addTimeline(Timeline::create());
        }
        if (c.play) {
            action->resume();
        }
        // A full second is 60 frame lengths, so an action that took the tick into account would
        // have left frame 0.
        action->step(1.0f);
        EXPECT_EQ(action->getCurrentFrame(), 0) << c.name;
    }
}

TEST_F(TimelineTest, TicksShorterThanAFrameChangeNothingAndALongTickSkipsFrames)
{
    Played p;
    build(p, 60, {0, 30});
    Log ran;
    // One callback on each frame the ticks could touch; those missing from the final log show
    // which frames were jumped over.
    for (int frame : {1, 2, 3, 4}) {
        p.action->addFrameEndCallFunc(frame, "k", [&ran, frame] { ran.push_back("end " + std::to_string(frame)); });
    }
    p.action->gotoFrameAndPlay(0, false);
    // Going to frame 0 already applies the frames and fills the log; what counts is what the ticks
    // add.
    p.log.clear();
    p.action->step(kFrame * 0.5f);
    // 0.5 + 0.4 is 0.9 of a frame, so the time is kept but nothing is applied. The next 0.2 brings
    // it to 1.1 and frame 1.
    p.action->step(kFrame * 0.4f);
    EXPECT_EQ(p.action->getCurrentFrame(), 0);
    EXPECT_TRUE(p.log.empty());
    p.action->step(kFrame * 0.2f);
    EXPECT_EQ(p.action->getCurrentFrame(), 1);
    // From 1.1 to 4.1 in one tick: frame 4 is entered directly, and the callbacks of 2 and 3 do
    // not run.
    p.action->step(kFrame * 3.0f);
    EXPECT_EQ(p.action->getCurrentFrame(), 4);
    EXPECT_EQ(ran, (Log{"end 1", "end 4"}));
}

TEST_F(TimelineTest, FrameEndCallbacksRunInKeyOrderFromACopy)
{
    Played p;
    build(p, 60, {0});
    Log ran;
    // This callback changes the list it is being called from. In the first pass "c" still runs and
    // "d" does not, because the pass goes through a copy; the changes show in the second pass.
    p.action->addFrameEndCallFunc(1, "b", [&] {
        ran.push_back("b");
        p.action->removeFrameEndCallFunc(1, "c");
        p.action->addFrameEndCallFunc(1, "d", [&] { ran.push_back("d"); });
    });
    p.action->addFrameEndCallFunc(1, "c", [&] { ran.push_back("c"); });
    // Registered after "b" but run before it: the keys sort by character code, capitals first.
    p.action->addFrameEndCallFunc(1, "B", [&] { ran.push_back("B"); });
    // Calling an empty std::function throws, so an entry without a function has to be passed over.
    p.action->addFrameEndCallFunc(1, "empty", nullptr);
    p.action->gotoFrameAndPlay(0, false);
    p.action->step(kFrame * 1.01f);
    EXPECT_EQ(ran, (Log{"B", "b", "c"}));
    p.action->gotoFrameAndPlay(0, false);
    ran.clear();
    p.action->step(kFrame * 1.01f);
    EXPECT_EQ(ran, (Log{"B", "b", "d"}));
}

TEST_F(TimelineTest, ANonLoopingRangeStopsOnItsEndFrameAndTellsOnce)
{
    Played p;
    build(p, 60, {0});
    int lastFrames = 0;
    p.action->setLastFrameCallFunc([&] { ++lastFrames; });
    p.action->gotoFrameAndPlay(2, 5, false);
    // Three frames lead from 2 to 5; the many ticks left over must neither move the action nor
    // call the function again.
    for (int i = 0; i < 20; ++i) {
        p.action->step(kFrame);
    }
    EXPECT_EQ(p.action->getCurrentFrame(), 5);
    EXPECT_FALSE(p.action->isPlaying());
    EXPECT_EQ(lastFrames, 1);
    // Reaching the end pauses the action but does not finish it. A manager removes actions that
    // are done, and this one must remain available to be played again.
    EXPECT_FALSE(p.action->isDone());
}

TEST_F(TimelineTest, ALoopingRangeRestartsOneFramePastItsEnd)
{
    Played p;
    build(p, 60, {0});
    p.action->gotoFrameAndPlay(2, 4, true);
    // Starting from 2, the time runs 3.01, 4.02, 5.03: the end frame 4 is shown for its full
    // length, and the restart comes when the time reaches 5, not on arrival at 4.
    std::vector<int> frames;
    for (int i = 0; i < 5; ++i) {
        p.action->step(kFrame * 1.01f);
        frames.push_back(p.action->getCurrentFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{3, 4, 2, 3, 4}));
    EXPECT_TRUE(p.action->isPlaying());
}

TEST_F(TimelineTest, StopOnlyPausesAndTheManagerKeepsTheAction)
{
    Played p;
    // Not started by build(), as the manager is given the target here.
    build(p, 60, {0}, false);
    manager()->addAction(p.action, p.root, false);
    p.action->start();
    EXPECT_TRUE(p.action->isPlaying());
    static_cast<PlayableProtocol*>(p.action)->stop();
    EXPECT_FALSE(p.action->isPlaying());
    // A timeline cannot be reversed, and says so with null.
    EXPECT_EQ(p.action->reverse(), nullptr);
    p.action->resume();
    // Two and a half frames end on frame 2. The tick goes through the manager, which shows that
    // stop() did not take the action off it.
    manager()->update(kFrame * 2.5f);
    EXPECT_EQ(p.action->getCurrentFrame(), 2);
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(p.root), 1);
    // Takes the action off the manager again, so nothing from this test goes on running.
    manager()->removeAllActionsFromTarget(p.root);
}

TEST_F(TimelineTest, StartingBindsTimelinesToTaggedDescendantsLastVisitedWins)
{
    // The children are visited depth first: a, then deep below it, then b. Both deep and b carry
    // action tag 6, so the timeline for 6 is bound twice and keeps the later node. A child without
    // extension data is passed over.
    auto* root = TimelineRecordingNode::create();
    root->setTag(77);
    auto* a = Node::create();
    auto* b = Node::create();
    auto* deep = Node::create();
    auto* untagged = Node::create();
    root->addChild(a);
    root->addChild(b);
    a->addChild(deep);
    root->addChild(untagged);
    tagNode(a, 5);
    tagNode(deep, 6);
    tagNode(b, 6);
    auto* action = ActionTimeline::create();
    action->setDuration(10);
    Timeline* five = Timeline::create();
    five->setActionTag(5);
    Timeline* six = Timeline::create();
    six->setActionTag(6);
    Timeline* nine = Timeline::create();
    nine->setActionTag(9);
    for (Timeline* t : {five, six, nine}) {
        t->addFrame(RotationFrame::create());
        action->addTimeline(t);
    }
    action->startWithTarget(root);
    // 77 is the root's ordinary tag, which the action takes over at the start; it is separate from
    // the action tags that bind the timelines.
    EXPECT_EQ(action->getTag(), 77);
    EXPECT_EQ(five->getNode(), a);
    EXPECT_EQ(six->getNode(), b); // deep is visited before b
    // No node carries 9, so that timeline stays unbound and the start goes through all the same.
    EXPECT_EQ(nine->getNode(), nullptr);
    // Binding a timeline passes the node on to the frames it already has.
    EXPECT_EQ(six->getFrames().at(0)->getNode(), b);
}

TEST_F(TimelineTest, GotoFrameOnTimelinesWaitsForATarget)
{
    Played p;
    build(p, 60, {0, 10}, false);
    // Without a target there is no node to apply anything to, so the probe frames must not be
    // entered.
    p.action->gotoFrameAndPause(5);
    EXPECT_TRUE(p.log.empty());
    p.action->startWithTarget(p.root);
    p.action->gotoFrameAndPause(5);
    // Frame 5 lies halfway between the key frames 0 and 10, hence 0.5. The log was not cleared, so
    // this also shows that the start itself applies nothing.
    EXPECT_EQ(p.log, (Log{"enter 0 next 10 at 5", "apply 0.5"}));
}

TEST_F(TimelineTest, TimelinesAreKeptOncePerTagAndReleasedOnRemoval)
{
    auto* action = ActionTimeline::create();
    Timeline* t = Timeline::create();
    t->setActionTag(3);
    action->addTimeline(t);
    // Adding the same timeline twice keeps one entry, and removing it twice does no harm.
    action->addTimeline(t);
    EXPECT_EQ(action->getTimelines().size(), 1);
    EXPECT_EQ(t->getActionTimeline(), action);
    action->removeTimeline(t);
    action->removeTimeline(t);
    EXPECT_TRUE(action->getTimelines().empty());
    EXPECT_EQ(t->getActionTimeline(), nullptr);

    // This reference keeps the timeline alive past its owner, so its link back can still be read
    // once the owner is gone.
    t->retain();
    auto* owner = new ActionTimeline();
    owner->addTimeline(t);
    // The owner was made with new and drops its single reference here. Its destruction must clear
    // the timeline's pointer to it, which would otherwise dangle.
    owner->release();
    EXPECT_EQ(t->getActionTimeline(), nullptr);
    t->release();
}

TEST_F(TimelineTest, NamedAnimationsPlayTheirRangeAndTheFirstNameStays)
{
    Played p;
    build(p, 60, {0});
    int walkEnds = 0;
    AnimationInfo walk("walk", 10, 12);
    walk.endCallback = [&] { ++walkEnds; };
    p.action->addAnimationInfo(walk);
    // A second entry under a taken name is ignored: the end stays 12 and does not become 50.
    p.action->addAnimationInfo(AnimationInfo("walk", 0, 50));
    EXPECT_EQ(p.action->getAnimationInfo("walk").endIndex, 12);
    // Asking for an unknown name gives an entry with an empty name, so existence is better asked
    // for separately, as below.
    EXPECT_EQ(p.action->getAnimationInfo("run").name, "");
    EXPECT_FALSE(p.action->IsAnimationInfoExists("run"));

    p.action->play("run", false);
    EXPECT_FALSE(p.action->isPlaying());
    p.action->play("walk", false);
    EXPECT_EQ(p.action->getStartFrame(), 10);
    EXPECT_EQ(p.action->getEndFrame(), 12);
    EXPECT_EQ(p.action->getCurrentFrame(), 10);
    // Two ticks reach frame 12 and a third passes it; the others show that the end is reported
    // once.
    for (int i = 0; i < 6; ++i) {
        p.action->step(kFrame * 1.01f);
    }
    EXPECT_EQ(p.action->getCurrentFrame(), 12);
    EXPECT_EQ(walkEnds, 1);

    // 40 is within the action's 60 frames but outside the range being played, 10 to 12, so the
    // call changes nothing.
    p.action->setCurrentFrame(40);
    EXPECT_EQ(p.action->getCurrentFrame(), 12);
    // The end callback goes with the name: playing it afterwards starts nothing and the count
    // stays at 1.
    p.action->removeAnimationInfo("walk");
    p.action->play("walk", false);
    p.action->step(kFrame * 3.0f);
    EXPECT_EQ(walkEnds, 1);
}

TEST_F(TimelineTest, CloneKeepsTimelinesAndAnimationsButNoListeners)
{
    Played p;
    build(p, 60, {0, 5});
    Timeline* other = Timeline::create();
    // Added second but with the lower tag, so its place in the copy shows the order by tag.
    other->setActionTag(0);
    p.action->addTimeline(other);
    int animationEnds = 0;
    int strayEnds = 0;
    int lastFrames = 0;
    AnimationInfo info("blink", 1, 2);
    // This callback belongs to the animation entry and is cloned with it, unlike the two set on
    // the action itself below.
    info.endCallback = [&] { ++animationEnds; };
    p.action->addAnimationInfo(info);
    p.action->addFrameEndCallFunc(2, "stray", [&] { ++strayEnds; });
    p.action->setLastFrameCallFunc([&] { ++lastFrames; });
    p.action->setTimeSpeed(2.0f);

    ActionTimeline* copy = p.action->clone();
    EXPECT_EQ(copy->getDuration(), 60);
    EXPECT_FLOAT_EQ(copy->getTimeSpeed(), 2.0f);
    ASSERT_EQ(copy->getTimelines().size(), 2);
    EXPECT_EQ(copy->getTimelines().at(0)->getActionTag(), 0); // ordered by tag
    EXPECT_EQ(copy->getTimelines().at(1)->getFrames().size(), 2);
    EXPECT_FALSE(copy->isPlaying());

    copy->startWithTarget(p.root);
    copy->play("blink", false);
    // At speed 2 a tick of 1.01 frames moves 2.02, from frame 1 past the end at 2. The second tick
    // must not report the end again.
    copy->step(kFrame * 1.01f);
    copy->step(kFrame * 1.01f);
    EXPECT_EQ(animationEnds, 1);
    EXPECT_EQ(strayEnds, 0);
    EXPECT_EQ(lastFrames, 0);
}

TEST_F(TimelineTest, EventFramesReportWithinTheRangeEvenWhenPassed)
{
    Played p;
    build(p, 60, {0});
    Timeline* events = Timeline::create();
    events->setActionTag(1);
    for (unsigned int index : {0u, 3u, 5u, 8u}) {
        auto* f = EventFrame::create();
        f->setFrameIndex(index);
        f->setEvent("e" + std::to_string(index));
        events->addFrame(f);
    }
    p.action->addTimeline(events);
    // The event timeline was added after build() had started the action, so a second start is
    // needed to bind it.
    p.action->startWithTarget(p.root);
    Log fired;
    p.action->setFrameEventCallFunc([&](Frame* f) { fired.push_back(static_cast<EventFrame*>(f)->getEvent()); });
    // Frame 1 lies in the span of the event at 0, but 0 is outside the range from 1 to 7 and must
    // not be reported.
    p.action->gotoFrameAndPlay(1, 7, false);
    p.action->step(kFrame * 5.5f); // to 6, passing 3 and landing in 5's span
    p.action->step(kFrame * 5.0f); // past the end: 8 lies outside the range
    EXPECT_EQ(fired, (Log{"e3", "e5"}));
}

TEST_F(TimelineTest, InnerActionFramesDriveTheNestedTimelineWithinWhatIsLeft)
{
    struct Case {
        const char* name;
        int type;
        bool withName;
        std::string animation;
        int start;
        int end;
        unsigned int frameIndex;
        int expectedStart;
        int expectedEnd;
        bool expectedPlaying;
    };
    // With the outer duration of 100, a frame at 90 leaves 10 frames, so the range 2 to 40 is cut
    // to 2 + 10 = 12. The name for all frames gives the whole inner duration, 0 to 30, and "wave"
    // its own 4 to 9. An unknown name uses the indices, here both 0. The single frame takes its
    // own index, 7, in place of the start given.
    const std::vector<Case> cases = {
        {"all of it", InnerActionFrame::LoopAction, true, "-- ALL --", 0, 0, 0, 0, 30, true},
        {"a named range", InnerActionFrame::NoLoopAction, true, "wave", 0, 0, 0, 4, 9, true},
        {"an unknown name falls back to the indices", InnerActionFrame::NoLoopAction, true, "nope", 0, 0, 0, 0, 0,
         true},
        {"indices", InnerActionFrame::LoopAction, false, "", 2, 6, 0, 2, 6, true},
        {"cut to what is left after the frame", InnerActionFrame::LoopAction, false, "", 2, 40, 90, 2, 12, true},
        {"a single frame pauses", InnerActionFrame::SingleFrame, false, "", 2, 6, 0, 7, 0, false},
    };
    for (const Case& c : cases) {
        auto* outerRoot = Node::create();
        auto* child = Node::create();
        // The nested action takes this tag when it starts, so node and action both end up with 21.
        child->setTag(21);
        outerRoot->addChild(child);
        tagNode(child, 4);

        auto* inner = ActionTimeline::create();
        inner->setDuration(30);
        inner->addAnimationInfo(AnimationInfo("wave", 4, 9));
        manager()->addAction(inner, child, false);
        inner->startWithTarget(child); // takes the child's tag

        auto* frame = InnerActionFrame::create();
        frame->setFrameIndex(c.frameIndex);
        frame->setInnerActionType(c.type);
        frame->setSingleFrameIndex(7);
        frame->setStartFrameIndex(c.start);
        frame->setEndFrameIndex(c.end);
        frame->setEnterWithName(c.withName);
        frame->setAnimationName(c.animation);
        Timeline* timeline = Timeline::create();
        timeline->setActionTag(4);
        timeline->addFrame(frame);
        auto* outer = ActionTimeline::create();
        outer->setDuration(100);
        outer->addTimeline(timeline);
        // Binds the frame to the child through action tag 4; without that it would have no node on
        // which to reach the nested action.
        outer->startWithTarget(outerRoot);
        // Entered by hand at its own index, so the outer action need not be ticked to get there.
        frame->onFrameEnter(frame, static_cast<int>(c.frameIndex));

        EXPECT_EQ(inner->getStartFrame(), c.expectedStart) << c.name;
        // For the paused case there is no range to play, so its end is not compared.
        if (c.expectedPlaying) {
            EXPECT_EQ(inner->getEndFrame(), c.expectedEnd) << c.name;
        }
        EXPECT_EQ(inner->isPlaying(), c.expectedPlaying) << c.name;
        // Each case puts its own nested action on the manager, and this takes it off before the
        // next.
        manager()->removeAllActionsFromTarget(child);
    }
}

TEST_F(TimelineTest, ActionTimelineNodeAdoptsTheRoot)
{
    auto* oldParent = Node::create();
    // Keeps the old parent through the pool clear below, which would otherwise destroy it together
    // with the root.
    oldParent->retain();
    auto* root = Node::create();
    oldParent->addChild(root);
    PoolManager::getInstance()->getCurrentPool()->clear(); // the old parent alone holds the root
    auto* action = ActionTimeline::create();
    // Moving the root must hold on to it while it leaves the old parent: that parent has the last
    // reference, and letting go of it first would destroy the root halfway.
    auto* node = ActionTimelineNode::create(root, action);
    oldParent->release();
    EXPECT_EQ(root->getParent(), node);
    EXPECT_EQ(node->getRoot(), root);
    EXPECT_EQ(node->getActionTimeline(), action);
    EXPECT_FALSE(action->isPlaying());

    auto* other = Node::create();
    // Unlike create(), setRoot() does not attach the node it is given: the new root is left
    // without a parent.
    node->setRoot(other);
    EXPECT_EQ(other->getParent(), nullptr);
}

TEST_F(TimelineTest, ExtensionDataCarriesTheActionTag)
{
    auto* data = ComExtensionData::create();
    EXPECT_EQ(data->getActionTag(), 0);
    EXPECT_EQ(data->getName(), "ComExtensionData");
    // Negative tags are kept as they are, and setting the custom property leaves the tag alone.
    data->setActionTag(-9);
    data->setCustomProperty("boss=1");
    EXPECT_EQ(data->getActionTag(), -9);
    EXPECT_EQ(data->getCustomProperty(), "boss=1");
    EXPECT_EQ(ActionTimelineData::create(12)->getActionTag(), 12);
}

} // namespace
} // namespace editorsupport_action_timeline_test

} // namespace fw::test
