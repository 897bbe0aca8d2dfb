/*
 * Plays movements on small hand-built armatures and checks the clock, the events and the state of
 * the bones' tweens. Movement data goes into the shared ArmatureDataManager first, then an
 * armature is created from it, a movement is played, and update is called by hand in steps of one
 * frame. Events reach the tests through callbacks set on the animation, and most timing checks
 * count the step in which an event arrives. Because the data manager is shared, tests that
 * register "hero" again inside a loop destroy it first. The rest covers playlists, jumps, pausing,
 * and objects that are removed or released during playback.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "2d/Scene.h"
#include "ArmatureTestSupport.h"
#include "editor-support/atelier/armature/ArmatureAnimation.h"
#include "editor-support/atelier/armature/DisplayManager.h"
#include "editor-support/atelier/armature/Tween.h"

namespace armature_armature_animation_test {

namespace {

using namespace armaturetest;

using ArmatureAnimationTest = ManagerTest<fw::test::DirectorTest>;

// The time of one movement frame at speed 1, so the number of updates can be read directly as a
// number of frames.
constexpr float kFrame = 1.0f / 60.0f;

// The settings of one movement, with lengths in frames. durationTo is the blend-in before the
// movement proper, and scale multiplies the playback speed.
struct MovementRow {
    std::string name;
    int duration;
    int durationTo;
    int durationTween;
    bool loop;
    float scale = 1.0f;
};

// Registers "hero" with bones "arm" (one key frame at x 7 in every movement)
// and "idle" (no key frames), and the given movements.
void registerHero(const std::vector<MovementRow>& rows)
{
    registerArmature("hero", {{"arm", "", {}}, {"idle", "", {}}});
    // The animation data exists only after registerArmature has run, so this lookup has to follow
    // it.
    AnimationData* animation = ArmatureDataManager::getInstance()->getAnimationData("hero");
    for (const MovementRow& row : rows) {
        MovementData* movement = MovementData::create();
        movement->name = row.name;
        movement->duration = row.duration;
        movement->transitionFrames = row.durationTo;
        movement->tweenFrames = row.durationTween;
        movement->loop = row.loop;
        movement->scale = row.scale;
        MovementBoneData* bone = MovementBoneData::create();
        bone->name = "arm";
        FrameData* frame = FrameData::create();
        // 7 differs from the 0 the bone is given in the pose test, so a bone that took the key
        // frame can be told from one that did not.
        frame->x = 7;
        bone->addFrameData(frame);
        movement->addMovementBoneData(bone);
        animation->addMovement(movement);
    }
}

// One delivered event and the step it came in. Comparing whole lists of these checks order, timing
// and count at once, so an additional event fails as surely as a missing one.
struct Seen {
    int step;
    MovementEventType type;
    std::string id;
    bool operator==(const Seen& o) const { return step == o.step && type == o.type && id == o.id; }
};

// Lets GoogleTest print the entries readably when two lists differ. It stands in the same
// namespace as Seen so that it is found by argument lookup.
std::ostream& operator<<(std::ostream& out, const Seen& s)
{
    return out << "{" << s.step << ", " << static_cast<int>(s.type) << ", " << s.id << "}";
}

// Records movement events by the step (1-based frame) they were delivered in.
struct Recorder {
    int step = 0;
    std::vector<Seen> seen;
    void attach(ArmatureAnimation* animation)
    {
        // The callback holds a pointer to this recorder, so the recorder must not be moved or
        // destroyed while the armature is still being updated.
        animation->setMovementEventCallFunc([this](Armature*, MovementEventType type, const std::string& id) {
            seen.push_back({step, type, id});
        });
    }
    void run(Armature* armature, int frames, float delta = kFrame)
    {
        for (int i = 0; i < frames; ++i) {
            // Counted before the update, so an event raised by the first update is recorded as
            // step 1. The count carries on over several calls to run; updates made directly on the
            // armature are not counted.
            ++step;
            armature->update(delta);
        }
    }
};

TEST_F(ArmatureAnimationTest, MovementEventsFollowTheBlendInAndEachPass)
{
    using T = MovementEventType;
    struct Case {
        bool loop;
        std::vector<Seen> expected;
    };
    // The blend-in takes 10 steps, so the start comes in step 10 and the first pass of 30 frames
    // ends in step 40. A looping movement then reports every 30 steps.
    const std::vector<Case> cases = {
        {true,
         {{10, T::STARTED, "walk"},
          {40, T::LOOP_COMPLETED, "walk"},
          {70, T::LOOP_COMPLETED, "walk"},
          {100, T::LOOP_COMPLETED, "walk"}}},
        {false, {{10, T::STARTED, "walk"}, {40, T::COMPLETED, "walk"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loop);
        // Drops the "hero" of the previous pass, so that the next one is built with its own loop
        // flag.
        ArmatureDataManager::destroyInstance();
        registerHero({{"walk", 30, 10, 30, c.loop}});
        Armature* armature = Armature::create("hero");
        Recorder recorder;
        recorder.attach(armature->getAnimation());
        armature->getAnimation()->play("walk");
        EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "walk");
        // 110 steps take in the pass that ends at 100 and stop short of the one that would end at
        // 130.
        recorder.run(armature, 110);
        EXPECT_EQ(recorder.seen, c.expected);
        // A movement that has completed clears its ID, while a looping one is still the current
        // movement.
        EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), c.loop ? "walk" : "");
    }
}

TEST_F(ArmatureAnimationTest, TheLoopArgumentOverridesTheMovementsFlagAndDurationToMinusOneTakesItsOwn)
{
    registerHero({{"walk", 30, 10, 30, true}});
    Armature* armature = Armature::create("hero");
    Recorder recorder;
    recorder.attach(armature->getAnimation());
    // A blend-in of 4 frames replaces the movement's own 10, and 0 turns looping off. The start
    // moves to step 4 and the end to 4 + 30 = 34, reported as COMPLETED; with the movement's own
    // flag it would be LOOP_COMPLETED.
    armature->getAnimation()->play("walk", 4, 0);
    recorder.run(armature, 60);
    EXPECT_EQ(recorder.seen,
              (std::vector<Seen>{{4, MovementEventType::STARTED, "walk"}, {34, MovementEventType::COMPLETED, "walk"}}));
}

TEST_F(ArmatureAnimationTest, AZeroFrameMovementPosesAtOnceOnlyWithoutATransitionAndReportsNothing)
{
    registerHero({{"snap", 0, 0, 0, false}, {"still", 0, 10, 0, false}});
    struct Row {
        const char* movement;
        float x; // the key frame holds x 7; the bone stood at 0
    };
    // A movement without frames has no clock to run: its transition never
    // starts, so the bone stays where it stood.
    for (const Row& row : {Row{"snap", 7.0f}, Row{"still", 0.0f}}) {
        Armature* armature = Armature::create("hero");
        // Puts the bone at a known place, so that the 7 of the key frame can only have come from
        // play.
        armature->getBone("arm")->getTweenData()->x = 0;
        Recorder recorder;
        recorder.attach(armature->getAnimation());
        armature->getAnimation()->play(row.movement);
        // Read before any update: "snap" must have posed the bone inside play itself. The same
        // check after 100 steps shows that nothing moves it later.
        EXPECT_FLOAT_EQ(armature->getBone("arm")->getTweenData()->x, row.x) << row.movement;
        recorder.run(armature, 100);
        EXPECT_FLOAT_EQ(armature->getBone("arm")->getTweenData()->x, row.x) << row.movement;
        EXPECT_TRUE(recorder.seen.empty()) << row.movement;
    }
}

TEST_F(ArmatureAnimationTest, BonesWithoutKeyFramesHideAndStopUnlessTheyIgnoreTheMovement)
{
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore);
        ArmatureDataManager::destroyInstance();
        registerHero({{"walk", 30, 10, 30, true}});
        // The display is added to the data before Armature::create, so that the new bone has a
        // display at index 0 to show and to lose.
        ArmatureDataManager::getInstance()->getArmatureData("hero")->getBoneData("idle")->addDisplayData(
            ParticleDisplayData::create());
        Armature* armature = Armature::create("hero");
        Bone* idle = armature->getBone("idle");
        idle->setIgnoreMovementBoneData(ignore);
        // Show the display and start the tween first, because hiding and stopping can be seen only
        // on a bone that was visible and running.
        idle->changeDisplayWithIndex(0, true);
        idle->getTween()->play(0, 0, 0, 0); // running from before
        armature->getAnimation()->play("walk");
        // An index of -1 means that no display is shown. "walk" has no key frames for "idle", so
        // the bone is hidden and its tween ended, unless it ignores the movement and keeps both.
        EXPECT_EQ(idle->getDisplayManager()->getCurrentDisplayIndex(), ignore ? 0 : -1);
        EXPECT_EQ(idle->getTween()->isCompleted(), !ignore);
        // The bone that does have a key frame goes on playing in either case.
        EXPECT_FALSE(armature->getBone("arm")->getTween()->isCompleted());
    }
}

TEST_F(ArmatureAnimationTest, SpeedScaleSpeedsTheClockEveryTweenAndChildArmatures)
{
    registerArmature("inner", {{"x", "", {}}});
    registerHero({{"walk", 30, 10, 30, true, 1.5f}});
    // "arm" shows another armature as its display, which makes that one a child whose speed has to
    // follow. As with other display data, it is added before the parent is created.
    ArmatureDisplayData* display = ArmatureDisplayData::create();
    display->displayName = "inner";
    ArmatureDataManager::getInstance()->getArmatureData("hero")->getBoneData("arm")->addDisplayData(display);
    Armature* armature = Armature::create("hero");
    ArmatureAnimation* animation = armature->getAnimation();
    Recorder recorder;
    recorder.attach(animation);
    animation->play("walk");
    // Set after play, so the new speed has to reach tweens that are already running.
    animation->setSpeedScale(2.0f);

    EXPECT_FLOAT_EQ(animation->getSpeedScale(), 2.0f);
    // The movement's own scale of 1.5 times the speed scale of 2 gives 3. The child armature
    // receives this product as its speed scale, not the plain 2.
    EXPECT_FLOAT_EQ(animation->getTimeScale(), 3.0f);
    EXPECT_FLOAT_EQ(armature->getBone("arm")->getTween()->getTimeScale(), 3.0f);
    Armature* child = armature->getBone("arm")->getChildArmature();
    ASSERT_NE(child, nullptr);
    EXPECT_FLOAT_EQ(child->getAnimation()->getSpeedScale(), 3.0f);

    // Blend-in of 10 frames at three frames a step: started in the fourth.
    recorder.run(armature, 4);
    // Three steps cover 9 of the 10 blend-in frames and the fourth reaches 12, so the start is the
    // only event so far.
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0], (Seen{4, MovementEventType::STARTED, "walk"}));
}

TEST_F(ArmatureAnimationTest, ALongStallOrAnInvalidDeltaIsNotApplied)
{
    registerHero({{"walk", 30, 10, 30, true}});
    Armature* armature = Armature::create("hero");
    ArmatureAnimation* animation = armature->getAnimation();
    Recorder recorder;
    recorder.attach(animation);
    animation->play("walk");
    // None of these may move the clock. A single NaN or infinity added to it would stay in every
    // later sum, so the steps after this loop also show that the clock is still usable.
    for (float delta : {1.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        armature->update(delta);
        EXPECT_FLOAT_EQ(animation->getProgress(), 0.0f);
    }
    recorder.run(armature, 10);
    ASSERT_EQ(recorder.seen.size(), 1u);
    // The start comes in step 10, as if the three rejected updates had not happened; the recorder
    // did not count them, as they went straight to the armature.
    EXPECT_EQ(recorder.seen[0].step, 10);
}

TEST_F(ArmatureAnimationTest, PlaylistsPlayEachEntryOnceInTurnAndLoopOnlyWhenAsked)
{
    struct Case {
        bool loop;
        bool byIndex;
        std::vector<std::string> completed;
    };
    const std::vector<Case> cases = {
        {false, false, {"a", "b"}},
        {true, false, {"a", "b", "a", "b", "a"}},
        {false, true, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.loop) + " " + std::to_string(c.byIndex));
        ArmatureDataManager::destroyInstance();
        // Both loop on their own: a playlist entry plays once all the same.
        registerHero({{"a", 10, 2, 10, true}, {"b", 10, 2, 10, true}});
        Armature* armature = Armature::create("hero");
        ArmatureAnimation* animation = armature->getAnimation();
        std::vector<std::string> completed;
        animation->setMovementEventCallFunc([&](Armature*, MovementEventType type, const std::string& id) {
            // Only COMPLETED is collected. An entry that looped by its own flag would report
            // LOOP_COMPLETED, leave the list short and never give way to the next one.
            if (type == MovementEventType::COMPLETED) {
                completed.push_back(id);
            }
        });
        if (c.byIndex) {
            // Indexes outside the list are dropped.
            animation->playWithIndexes({7, 0, -1, 1}, -1, c.loop);
        } else {
            animation->playWithNames({"a", "b"}, -1, c.loop);
        }
        // Each entry takes 2 frames of blend-in and 10 of playing, 12 in all, so 60 steps hold
        // five entries. The -1 passed above keeps the movements' own blend-in of 2.
        for (int i = 0; i < 5 * 12; ++i) {
            armature->update(kFrame);
        }
        EXPECT_EQ(completed, c.completed);
        // The looping list has just finished its fifth entry, "a", and has already gone on to "b".
        // The other lists ended after 24 steps and left no current movement.
        EXPECT_EQ(animation->getCurrentMovementID(), c.loop ? "b" : "");
    }
}

TEST_F(ArmatureAnimationTest, BadIndexesUnknownNamesAndMissingDataLeaveThePlaybackAlone)
{
    registerHero({{"walk", 30, 10, 30, true}});
    Armature* armature = Armature::create("hero");
    ArmatureAnimation* animation = armature->getAnimation();
    animation->playWithIndex(0);
    EXPECT_EQ(animation->getCurrentMovementID(), "walk");
    // "walk" is the only movement, so 1 is the first index past the end.
    for (int index : {-1, 1, 1000}) {
        animation->playWithIndex(index);
        EXPECT_EQ(animation->getCurrentMovementID(), "walk");
        EXPECT_NE(animation->getCurrentMovement(), nullptr);
    }
    // An empty name is ignored entirely, unlike the unknown name below, which clears the current
    // movement.
    animation->play("");
    EXPECT_NE(animation->getCurrentMovement(), nullptr);

    // An unknown name forgets the record only: the clock and tweens run on.
    animation->play("fly");
    EXPECT_EQ(animation->getCurrentMovement(), nullptr);
    EXPECT_EQ(animation->getCurrentMovementID(), "walk");
    EXPECT_FALSE(armature->getBone("arm")->getTween()->isCompleted());
    const float progress = animation->getProgress();
    // Without a current movement there is no length to place the frame in, so the jump does
    // nothing and the progress stays the same.
    animation->gotoAndPlay(3);
    EXPECT_FLOAT_EQ(animation->getProgress(), progress);

    // From here on there is no data to look anything up in; counting and the three ways of playing
    // must cope with that and set no movement.
    animation->setAnimationData(nullptr);
    EXPECT_EQ(animation->getMovementCount(), 0);
    animation->play("walk");
    animation->playWithIndex(0);
    animation->playWithIndexes({0});
    EXPECT_EQ(animation->getCurrentMovement(), nullptr);
}

TEST_F(ArmatureAnimationTest, GotoAndPlayJumpsInsideTheMovementOnly)
{
    struct Case {
        int duration;
        int frame;
        float progress; // negative: unchanged
    };
    // Progress is the frame divided by the last frame's index: in 31 frames, 15 / 30 = 0.5 and 30
    // / 30 = 1. Frame 31 is already outside. With a single frame the same division would be 0 / 0,
    // and the expected progress is 0.
    const std::vector<Case> cases = {
        {31, 15, 0.5f}, {31, 30, 1.0f}, {31, 0, 0.0f}, {31, 31, -1.0f}, {31, -1, -1.0f}, {1, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.duration) + " " + std::to_string(c.frame));
        ArmatureDataManager::destroyInstance();
        registerHero({{"walk", c.duration, 0, 0, true}});
        Armature* armature = Armature::create("hero");
        ArmatureAnimation* animation = armature->getAnimation();
        animation->play("walk");
        armature->update(kFrame);
        const float before = animation->getProgress();
        // Paused first, so that the two outcomes differ: an accepted jump resumes playback and a
        // rejected one leaves the pause in place.
        animation->pause();
        animation->gotoAndPlay(c.frame);
        if (c.progress < 0) {
            EXPECT_FLOAT_EQ(animation->getProgress(), before);
            EXPECT_TRUE(animation->isPaused());
        } else {
            EXPECT_FLOAT_EQ(animation->getProgress(), c.progress);
            EXPECT_FALSE(animation->isPaused());
            EXPECT_TRUE(std::isfinite(animation->getProgress()));
        }
    }
}

TEST_F(ArmatureAnimationTest, PauseFreezesTheClockAndTweensResumeGoesOnAndStopEndsTheMovement)
{
    registerHero({{"walk", 30, 10, 30, true}});
    Armature* armature = Armature::create("hero");
    ArmatureAnimation* animation = armature->getAnimation();
    Tween* tween = armature->getBone("arm")->getTween();
    Recorder recorder;
    recorder.attach(animation);
    animation->play("walk");
    recorder.run(armature, 5);
    animation->gotoAndPause(0);
    EXPECT_TRUE(tween->isPaused());
    // Pausing again while already paused must be harmless: one resume below is enough to undo
    // both.
    animation->pause();
    // Taken after the jump, which may itself have moved the progress, so the comparison covers
    // only the 50 paused steps.
    const float progress = animation->getProgress();
    recorder.run(armature, 50);
    EXPECT_FLOAT_EQ(animation->getProgress(), progress);
    EXPECT_TRUE(recorder.seen.empty());
    animation->resume();
    EXPECT_FALSE(tween->isPaused());
    recorder.run(armature, 30);
    // 30 steps after resuming bring one event, none of it left over from the paused time.
    EXPECT_EQ(recorder.seen.size(), 1u);
    animation->stop();
    // stop ends the bones' tweens as well as clearing the current movement, whereas pause leaves
    // them unfinished.
    EXPECT_TRUE(tween->isCompleted());
    EXPECT_EQ(animation->getCurrentMovementID(), "");
}

TEST_F(ArmatureAnimationTest, FrameEventsAreDeliveredBeforeMovementEventsAndOnlyWithACallback)
{
    registerHero({{"walk", 30, 10, 30, true}});
    Armature* armature = Armature::create("hero");
    ArmatureAnimation* animation = armature->getAnimation();
    Bone* arm = armature->getBone("arm");
    std::vector<std::string> order;

    // Without callbacks nothing is kept for later.
    animation->queueFrameEvent(arm, "early", 1, 2);
    animation->queueMovementEvent(armature, MovementEventType::STARTED, "early");

    animation->setFrameEventCallFunc([&](Bone* bone, const std::string& name, int origin, int current) {
        EXPECT_EQ(bone, arm);
        order.push_back("frame " + name + " " + std::to_string(origin) + " " + std::to_string(current));
    });
    animation->setMovementEventCallFunc(
        [&](Armature*, MovementEventType, const std::string& id) { order.push_back("movement " + id); });
    // Queued ahead of the frame events on purpose: it must still be delivered after them, while f1
    // and f2 keep their own order.
    animation->queueMovementEvent(armature, MovementEventType::STARTED, "m1");
    animation->queueFrameEvent(arm, "f1", 3, 4);
    animation->queueFrameEvent(arm, "f2", 5, 6);
    // A zero step delivers what is queued without moving any clock. No movement is playing, so the
    // list holds only the events queued here.
    armature->update(0.0f);
    EXPECT_EQ(order, (std::vector<std::string>{"frame f1 3 4", "frame f2 5 6", "movement m1"}));
}

TEST_F(ArmatureAnimationTest, AFrameCallbackThatJumpsRaisesNoFurtherFrameEvents)
{
    registerHero({{"walk", 30, 10, 30, true}});
    Armature* armature = Armature::create("hero");
    ArmatureAnimation* animation = armature->getAnimation();
    Bone* arm = armature->getBone("arm");
    animation->play("walk");
    std::vector<std::string> names;
    animation->setFrameEventCallFunc([&](Bone*, const std::string& name, int, int) {
        names.push_back(name);
        // Checked before the jump, so the suppression is shown to come from being inside a frame
        // callback and not from gotoAndPlay.
        EXPECT_TRUE(animation->isSuppressingFrameEvents());
        animation->gotoAndPlay(5);
        // Dropped rather than put off. If it were queued, it would call this callback again, which
        // would queue another one, and so on with each update.
        animation->queueFrameEvent(arm, "from callback", 0, 0);
    });
    animation->queueFrameEvent(arm, "first", 0, 0);
    armature->update(kFrame);
    EXPECT_FALSE(animation->isSuppressingFrameEvents());
    // A second update, in case the event raised in the callback had been kept for the next frame.
    armature->update(kFrame);
    EXPECT_EQ(names, std::vector<std::string>{"first"});

    // Outside a callback events flow again.
    animation->queueFrameEvent(arm, "later", 0, 0);
    armature->update(kFrame);
    EXPECT_EQ(names, (std::vector<std::string>{"first", "later"}));
}

TEST_F(ArmatureAnimationTest, AnArmatureRemovedByAMovementCallbackLivesToTheEndOfTheFrame)
{
    registerHero({{"walk", 30, 0, 30, false}});
    fw::Scene* scene = fw::Scene::create();
    // The scene needs a hold of its own, since clearing the pool below would otherwise free it
    // together with the armature.
    scene->retain();
    Armature* armature = Armature::create("hero");
    scene->addChild(armature);
    fw::PoolManager::getInstance()->getCurrentPool()->clear(); // only the scene holds it now
    ArmatureAnimation* animation = armature->getAnimation();
    std::vector<MovementEventType> types;
    animation->setMovementEventCallFunc([&](Armature* owner, MovementEventType type, const std::string&) {
        types.push_back(type);
        // This takes away the scene's hold, the only one left, while the armature is still inside
        // its own update. The second event calls it again on an armature that no longer has a
        // parent.
        owner->removeFromParent();
    });
    animation->play("walk");
    // The pool is not cleared inside this loop, so all 40 updates count as one frame for the
    // armature's lifetime. That is enough for the 30-frame movement to complete after the removal.
    for (int i = 0; i < 40; ++i) {
        armature->update(kFrame);
    }
    // Still whole after the removal: the second event came after it.
    EXPECT_EQ(types, (std::vector<MovementEventType>{MovementEventType::STARTED, MovementEventType::COMPLETED}));
    EXPECT_EQ(armature->getParent(), nullptr);
    EXPECT_EQ(animation->getCurrentMovementID(), "");
    scene->release();
}

TEST_F(ArmatureAnimationTest, ARemovedBonesTweenLeavesThePlayback)
{
    registerHero({{"walk", 30, 10, 30, true}});
    Armature* armature = Armature::create("hero");
    ArmatureAnimation* animation = armature->getAnimation();
    animation->play("walk");
    armature->update(kFrame);
    // Keeps the armature through the clearing of the pool further down; released at the end of the
    // test.
    armature->retain();
    // Kept past its removal so that its tween can be watched.
    Bone* arm = armature->getBone("arm");
    arm->retain();
    Tween* tween = arm->getTween();
    ASSERT_TRUE(tween->isPlaying());
    const float progress = tween->getProgress();
    armature->removeBone(arm, true);
    for (int i = 0; i < 3; ++i) {
        armature->update(kFrame);
    }
    // Compared exactly, not approximately: a tween that has left the playback must not be advanced
    // at all.
    EXPECT_EQ(tween->getProgress(), progress);
    // Pausing the animation pauses the tweens it plays, so a tween that stays unpaused is no
    // longer among them.
    animation->pause();
    EXPECT_FALSE(tween->isPaused());
    EXPECT_TRUE(tween->isPlaying());

    // Once freed, the playback does not reach it either.
    animation->resume();
    // Gives up the test's hold, and clearing the pool drops any that is left there. Neither arm
    // nor tween may be used after this point.
    arm->release();
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    for (int i = 0; i < 3; ++i) {
        armature->update(kFrame);
    }
    // Updating, pausing and stopping all go over the tweens being played, so each is tried once
    // the bone is gone.
    animation->pause();
    animation->stop();
    EXPECT_EQ(animation->getCurrentMovementID(), "");
    armature->release();
}

TEST_F(ArmatureAnimationTest, TheUserObjectIsHeldWhileSet)
{
    registerHero({});
    Armature* armature = Armature::create("hero");
    fw::Ref* object = fw::Node::create();
    // Counts are compared with this starting value because the new object already has a reference
    // that belongs to the pool.
    const unsigned int before = object->getReferenceCount();
    armature->getAnimation()->setUserObject(object);
    EXPECT_EQ(object->getReferenceCount(), before + 1);
    EXPECT_EQ(armature->getAnimation()->getUserObject(), object);
    armature->getAnimation()->setUserObject(object); // the same again keeps one hold
    EXPECT_EQ(object->getReferenceCount(), before + 1);
    armature->getAnimation()->setUserObject(nullptr);
    EXPECT_EQ(object->getReferenceCount(), before);
    EXPECT_EQ(armature->getAnimation()->getUserObject(), nullptr);
}

} // namespace

} // namespace armature_armature_animation_test
