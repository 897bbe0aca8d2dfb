/*
 * Checks the tween that carries a bone through the key frames of a movement. A play has two
 * phases, a transition into the first key frame and then the movement itself, and the tests step
 * the clock with run and read the progress or the bone's tween data. boneMovement turns short Key
 * lists into frame data, and heroArm supplies a new bone for each case. Some tests skip the clock
 * and call locateKeyFrames, setSegment or applyTweenTo directly, to look at one step of the
 * calculation alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ArmatureTestSupport.h"
#include "editor-support/atelier/armature/ArmatureAnimation.h"
#include "editor-support/atelier/armature/DisplayManager.h"
#include "editor-support/atelier/armature/Tween.h"

namespace armature_tween_test {

namespace {

using namespace armaturetest;

using TweenTest = ManagerTest<fw::test::DirectorTest>;

// One update with this delta moves the clock by one frame, so the frame counts passed to run can
// be read as frames.
constexpr float kFrame = 1.0f / 60.0f;
// This easing squares the position within a segment: 0.5 becomes 0.25.
constexpr int kQuadEaseIn = 4;

struct Key {
    // The defaults let a key be written as just {index, x}: display 0, no easing, tweened and
    // without an event.
    Key(int index, float x, int display = 0, int easing = 0, bool tweened = true, std::string event = {})
        : index(index), x(x), display(display), easing(easing), tweened(tweened), event(std::move(event))
    {
    }
    int index;
    float x;
    int display;
    int easing;
    bool tweened;
    std::string event;
};

MovementBoneData* boneMovement(const std::vector<Key>& keys, float duration, float delay = 0.0f)
{
    MovementBoneData* movement = MovementBoneData::create();
    // The name has to match the bone that heroArm and the tests register, since a movement played
    // by an armature finds its track by bone name.
    movement->name = "arm";
    movement->duration = duration;
    movement->delay = delay;
    for (const Key& key : keys) {
        FrameData* frame = FrameData::create();
        frame->frameIndex = key.index;
        frame->x = key.x;
        frame->displayIndex = key.display;
        frame->easing = key.easing;
        frame->tweened = key.tweened;
        frame->eventName = key.event;
        movement->addFrameData(frame);
    }
    return movement;
}

// The bone "arm" of a fresh armature "hero", whose tween the tests drive.
Bone* heroArm()
{
    // Each call makes another armature, so no clock, display or tween data passes from one table
    // row to the next.
    registerArmature("hero", {{"arm", "", {}}});
    return Armature::create("hero")->getBone("arm");
}

void run(Tween* tween, int frames, float delta = kFrame)
{
    for (int i = 0; i < frames; ++i) {
        tween->update(delta);
    }
}

TEST_F(TweenTest, TheClockCountsFramesOfTheIntervalAndDropsLongStalls)
{
    struct Row {
        float delta;
        float progress; // after one update of a 10-frame transition
    };
    // A thirtieth of a second is two frames, a linear 0.2 of the ten-frame transition, which the
    // sine curve turns into about 0.309. A delta of 1.5 seconds would be 90 frames; it is
    // discarded whole, not cut down to some maximum.
    const Row rows[] = {
        {1.0f / 30.0f, static_cast<float>(std::sin(0.2 * 1.5707963267948966))}, // two frames
        {1.5f, 0.0f},                                                           // dropped
    };
    for (const Row& row : rows) {
        Tween* tween = heroArm()->getTween();
        tween->play(boneMovement({{0, 0}, {20, 20}}, 21), 10, 21, 1, 0);
        tween->update(row.delta);
        EXPECT_FLOAT_EQ(tween->getProgress(), row.progress) << row.delta;
    }
}

TEST_F(TweenTest, ATransitionEasesOutAndRaisesNoFrameEventsUntilTheMovementStarts)
{
    // Registration comes first, because the movement is added to the animation data looked up
    // under this name.
    registerArmature("hero", {{"arm", "", {}}});
    MovementData* walk = MovementData::create();
    walk->name = "walk";
    walk->duration = 21;
    walk->transitionFrames = 10;
    walk->tweenFrames = 21;
    walk->loop = true;
    walk->addMovementBoneData(boneMovement({{0, 0, 0, 0, true, "step"}, {20, 20}}, 21));
    ArmatureDataManager::getInstance()->getAnimationData("hero")->addMovement(walk);
    Armature* armature = Armature::create("hero");
    std::vector<std::string> events;
    armature->getAnimation()->setFrameEventCallFunc(
        [&](Bone*, const std::string& name, int, int) { events.push_back(name); });
    armature->getAnimation()->play("walk");
    Tween* tween = armature->getBone("arm")->getTween();

    for (int i = 0; i < 5; ++i) {
        armature->update(kFrame);
    }
    // Five of ten frames are a linear 0.5, and the sine of half of pi / 2 is about 0.707.
    EXPECT_NEAR(tween->getProgress(), std::sin(3.141592653589793 / 4), 1e-6);
    // Nine updates leave the transition one frame short of its end, so the event on key frame 0
    // must not be out yet. The tenth ends the transition and lands on that frame.
    for (int i = 0; i < 4; ++i) {
        armature->update(kFrame);
    }
    EXPECT_TRUE(events.empty());
    armature->update(kFrame);
    EXPECT_EQ(events, std::vector<std::string>{"step"});
}

TEST_F(TweenTest, EachKeyFramesEventIsRaisedOncePerPass)
{
    Bone* arm = heroArm();
    std::vector<std::string> events;
    ArmatureAnimation* animation = arm->getArmature()->getAnimation();
    animation->setFrameEventCallFunc([&](Bone* bone, const std::string& name, int origin, int current) {
        EXPECT_EQ(bone, arm);
        // The text keeps the key frame's own index next to the frame the clock had reached, so an
        // event raised late would show as two different numbers.
        events.push_back(name + " " + std::to_string(origin) + " " + std::to_string(current));
    });
    Tween* tween = arm->getTween();
    tween->play(boneMovement({{0, 0, 0, 0, true, "a"}, {10, 10, 0, 0, true, "b"}, {20, 20, 0, 0, true, "c"}}, 21), 0,
                21, 1, 0);
    // The first update ends the empty transition at frame 0; frame 20 is the
    // last of a pass, then the next pass starts again at frame 0.
    run(tween, 23);
    // A delta of zero lets the armature handle what the tween has recorded without moving the
    // clock on.
    arm->getArmature()->update(0.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"a 0 0", "b 10 10", "c 20 20", "a 0 0"}));
}

TEST_F(TweenTest, APlayOnceMovementStopsOnItsLastKeyFrame)
{
    Bone* arm = heroArm();
    Tween* tween = arm->getTween();
    // Loop 0 asks for a single pass. Twelve updates are enough for the empty transition and the
    // eleven frames, and the bone must end exactly on the last key frame.
    tween->play(boneMovement({{0, 0}, {10, 10}}, 11), 0, 11, 0, 0);
    run(tween, 12);
    EXPECT_FLOAT_EQ(tween->getProgress(), 1.0f);
    EXPECT_TRUE(tween->isCompleted());
    EXPECT_FALSE(tween->isPlaying());
    EXPECT_FLOAT_EQ(arm->getTweenData()->x, 10.0f);

    // No key frame holds -3, so the value survives only if the finished tween has stopped writing
    // to the bone.
    arm->getTweenData()->x = -3;
    run(tween, 3);
    EXPECT_FLOAT_EQ(arm->getTweenData()->x, -3.0f);
}

TEST_F(TweenTest, PositionWithinASegmentFollowsTheKeyFramesAndTheirEasing)
{
    struct Row {
        int keyEasing;      // of the key frame at 10
        int movementEasing; // given to play
        float position;     // at progress 0.75: frame 15 of 10..20
    };
    // A movement of 21 frames runs from 0 to 20, so progress 0.75 is frame 15, halfway between the
    // keys at 10 and 20. That linear 0.5 is squared to 0.25 when an easing applies. The key
    // frame's easing comes before the movement's, and a hold counts as one, so the last row does
    // not fall back to the movement's curve.
    const Row rows[] = {
        {0, 0, 0.5f},                            // linear
        {kQuadEaseIn, 0, 0.25f},                 // the key frame's own easing
        {0, kQuadEaseIn, 0.25f},                 // else the movement's
        {Tween::EASING_HOLD, kQuadEaseIn, 0.5f}, // a held frame is not eased
    };
    for (const Row& row : rows) {
        Tween* tween = heroArm()->getTween();
        tween->play(boneMovement({{0, 0}, {10, 10, 0, row.keyEasing}, {20, 30}}, 21), 0, 21, 1, row.movementEasing);
        EXPECT_FLOAT_EQ(tween->locateKeyFrames(0.75f), row.position) << row.keyEasing << " " << row.movementEasing;
    }
    Bone* arm = heroArm();
    arm->getTween()->play(boneMovement({{0, 0}, {10, 10}, {20, 30}}, 21), 0, 21, 1, 0);
    // Halfway from x 10 to x 30 is 20. Interpolating over the whole track instead would give 0.75
    // * 30 = 22.5, so the uneven x steps tell the two apart.
    arm->getTween()->applyTweenTo(arm->getTween()->locateKeyFrames(0.75f));
    EXPECT_FLOAT_EQ(arm->getTweenData()->x, 20.0f);
}

TEST_F(TweenTest, HeldAndUntweenedKeyFramesKeepTheBoneStill)
{
    struct Row {
        Key first;
        float xMidway; // at frame 5 of 0..10, after the bone was moved to 42
    };
    const Row rows[] = {
        {{0, 0}, 5.0f},
        {{0, 0, 0, Tween::EASING_HOLD}, 42.0f}, // nothing is applied while it lasts
        {{0, 0, 0, 0, false}, 0.0f},            // the key frame's own values hold
    };
    for (const Row& row : rows) {
        Bone* arm = heroArm();
        Tween* tween = arm->getTween();
        tween->play(boneMovement({row.first, {10, 10}, {20, 10}}, 21), 0, 20, 1, 0);
        tween->update(kFrame); // the empty transition ends on frame 0
        // No key frame produces 42, so it shows what the tween wrote: the linear row overwrites it
        // with 5, the hold leaves it alone, and the untweened row puts back the key frame's 0.
        arm->getTweenData()->x = 42;
        run(tween, 5);
        EXPECT_FLOAT_EQ(arm->getTweenData()->x, row.xMidway) << row.first.easing << " " << row.first.tweened;
    }
}

TEST_F(TweenTest, ASegmentIntoOrOutOfAHiddenFrameHoldsOrJumps)
{
    struct Row {
        int fromDisplay;
        int toDisplay;
        float x; // halfway from x 0 to x 10
    };
    // Between two shown displays x is interpolated to 5. Going into a hidden frame, index -1, the
    // bone stays at the start value 0; coming out of one it takes the target's 10 at once. So a
    // visible bone does not slide to or from the place of a frame in which it is hidden.
    const Row rows[] = {{0, 1, 5.0f}, {2, -1, 0.0f}, {-1, 2, 10.0f}};
    for (const Row& row : rows) {
        Bone* arm = heroArm();
        MovementBoneData* keys = boneMovement({{0, 0, row.fromDisplay}, {10, 10, row.toDisplay}}, 11);
        arm->getTween()->setSegment(keys->getFrameData(0), keys->getFrameData(1), false);
        arm->getTween()->applyTweenTo(0.5f);
        EXPECT_FLOAT_EQ(arm->getTweenData()->x, row.x) << row.fromDisplay << " -> " << row.toDisplay;
    }
}

TEST_F(TweenTest, ColourChannelsAreTruncated)
{
    Bone* arm = heroArm();
    FrameData* from = FrameData::create();
    FrameData* to = FrameData::create();
    from->hasColor = true;
    // Red falls while green rises, so both directions are covered. Each channel ends at 127.5,
    // which truncation makes 127 and rounding would make 128.
    from->setColor(fw::Color4B(255, 0, 255, 255));
    to->hasColor = true;
    to->setColor(fw::Color4B(0, 255, 0, 0));
    arm->getTween()->setSegment(from, to, false);
    arm->getTween()->applyTweenTo(0.5f);
    const FrameData& data = *arm->getTweenData();
    EXPECT_EQ(data.r, 127);
    EXPECT_EQ(data.g, 127);
    EXPECT_EQ(data.b, 127);
    EXPECT_EQ(data.a, 127);
}

TEST_F(TweenTest, ADelayedBoneStartsOnlyItsFirstLoopPartWay)
{
    Tween* tween = heroArm()->getTween();
    // A delay of 0.25 starts the first loop at 1 - 0.25 = 0.75, which is frame 15 of 20. Six more
    // frames make 21, one past the loop's length, so the second loop stands at 1/20. Applying the
    // delay again there would give 0.8.
    tween->play(boneMovement({{0, 0}, {19, 19}}, 20, 0.25f), 10, 20, 1, 0);
    run(tween, 10);
    EXPECT_FLOAT_EQ(tween->getProgress(), 0.75f);
    run(tween, 6);
    EXPECT_FLOAT_EQ(tween->getProgress(), 1.0f / 20.0f);
}

TEST_F(TweenTest, KeyFramesSwitchTheBonesDisplayUnlessItIsForced)
{
    for (bool forced : {false, true}) {
        Bone* arm = heroArm();
        for (int i = 0; i < 2; ++i) {
            arm->addDisplay(fw::Node::create(), i);
        }
        arm->changeDisplayWithIndex(0, forced);
        Tween* tween = arm->getTween();
        // Both key frames ask for display 1 while the bone shows 0. The check follows play
        // directly, without an update, so an unforced bone has to switch as soon as the movement
        // starts.
        tween->play(boneMovement({{0, 0, 1}, {10, 10, 1}}, 11), 0, 11, 1, 0);
        EXPECT_EQ(arm->getDisplayManager()->getCurrentDisplayIndex(), forced ? 0 : 1) << forced;
    }
}

TEST_F(TweenTest, KeyFramesOutOfOrderOrMissingNeverHangOrCrash)
{
    // In turn: no key frames, one that does not start at 0, descending order, several on the same
    // frame, and indexes outside the movement's duration. The search for a segment has to end for
    // each of them, also when a segment has no length.
    const std::vector<std::vector<Key>> lists = {
        {}, {{5, 5}}, {{10, 10}, {0, 0}, {20, 20}}, {{0, 0}, {0, 0}, {0, 0}}, {{-5, 0}, {100, 1}},
    };
    for (const auto& keys : lists) {
        Tween* tween = heroArm()->getTween();
        tween->play(boneMovement(keys, 21), 0, 21, 1, 0);
        // Fifty updates take a 21-frame loop through its wrap more than once; the jump to frame 7
        // then makes the search start again in the middle.
        run(tween, 50);
        tween->gotoAndPlay(7);
        run(tween, 5);
    }
    // A tween without a bone has nowhere to write, yet playing and updating it must still work.
    Tween* loose = Tween::create(nullptr);
    ASSERT_NE(loose, nullptr);
    loose->play(boneMovement({{0, 0}, {10, 10}}, 11), 0, 11, 1, 0);
    run(loose, 20);
}

TEST_F(TweenTest, GotoPlacesTheClockOnTheFrameAndPauseHoldsIt)
{
    Tween* tween = heroArm()->getTween();
    tween->play(boneMovement({{0, 0}, {20, 20}}, 21), 0, 21, 1, 0);
    tween->update(kFrame);
    tween->gotoAndPause(5);
    // Frame 5 of the 20 steps between frames 0 and 20 is 0.25. The updates that follow must not
    // move a paused clock.
    EXPECT_FLOAT_EQ(tween->getProgress(), 0.25f);
    EXPECT_TRUE(tween->isPaused());
    run(tween, 3);
    EXPECT_FLOAT_EQ(tween->getProgress(), 0.25f);
}

TEST_F(TweenTest, GotoOnAMovementOfOneFrameOrLessStaysAtItsStart)
{
    // A jump divides the frame by the duration less one, which is -1 or 0 here. Progress therefore
    // has to stay at 0, even for frame 3, instead of becoming negative or infinite.
    for (const float duration : {0.0f, 1.0f}) {
        for (const int frame : {0, 3}) {
            SCOPED_TRACE(std::to_string(duration) + " " + std::to_string(frame));
            Bone* arm = heroArm();
            Tween* tween = arm->getTween();
            tween->play(boneMovement({{0, 5}}, duration), 0, 11, 1, 0);
            tween->gotoAndPlay(frame);
            EXPECT_EQ(tween->getProgress(), 0.0f);
            EXPECT_FALSE(tween->isPaused());
            run(tween, 3);
            EXPECT_TRUE(std::isfinite(tween->getProgress()));
            // A value that is not finite would spread from the progress into the bone's placement,
            // so both are checked after further updates.
            EXPECT_TRUE(std::isfinite(arm->getTweenData()->x));
        }
    }
}

TEST_F(TweenTest, ABoneWithOneKeyFrameTakesItsDisplayIndexAtOnceAndTheKeyFrameAfterTheTransition)
{
    for (int loop : {0, 1}) {
        Bone* arm = heroArm();
        for (int i = 0; i < 2; ++i) {
            arm->addDisplay(fw::Node::create(), i);
        }
        arm->changeDisplayWithIndex(0, false);
        Tween* tween = arm->getTween();
        tween->play(boneMovement({{0, 7, 1}}, 11), 10, 11, loop, 0);
        // The display index is in the tween data right after play, but the manager goes on showing
        // display 0 until the ten transition frames are over. Only then do the switch and the key
        // frame's x of 7 arrive. A track with two key frames switches its display at once, as
        // tested above.
        EXPECT_EQ(arm->getTweenData()->displayIndex, 1) << loop;
        EXPECT_EQ(arm->getDisplayManager()->getCurrentDisplayIndex(), 0) << loop;
        run(tween, 10);
        EXPECT_EQ(arm->getDisplayManager()->getCurrentDisplayIndex(), 1) << loop;
        EXPECT_FLOAT_EQ(arm->getTweenData()->x, 7.0f) << loop;
        // One key frame has no passes to play: played once, the movement
        // ends with its transition.
        EXPECT_EQ(tween->isCompleted(), loop == 0) << loop;
    }
}

} // namespace

} // namespace armature_tween_test
