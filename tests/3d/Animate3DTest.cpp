// The action that plays a skeletal animation: its settings and windows, how
// it drives bones and named nodes, cross-fades and key-frame events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/core/EventDispatcher.h"
#include "3d/Animate3D.h"
#include "3d/Skeleton3D.h"
#include "Sprite3DTestSupport.h"
#include "base/EventCustom.h"

namespace fw::test {
namespace {

// Animations made in code: "hip" moves along x from 0 to 10 over the whole
// animation, "prop" (a node, not a bone) likewise.
class AnimationProbe : public Animation3D {
public:
    static Animation3D* make(float duration)
    {
        Animation3DData data;
        data.totalTime = duration;
        for (const char* name : {"hip", "prop"}) {
            // Key times are fractions of the whole animation, so the same two keys serve any
            // duration.
            data.translationKeys[name] = {{0.0f, Vec3(0, 0, 0)}, {1.0f, Vec3(10, 0, 0)}};
        }
        data.rotationKeys["hip"] = {};
        auto* animation = new AnimationProbe();
        animation->init(data);
        animation->autorelease();
        return animation;
    }
};

class Animate3DTest : public Sprite3DTest {
protected:
    void SetUp() override
    {
        Sprite3DTest::SetUp();
        // A skip in the base SetUp() only returns from that call, so this one has to stop by
        // itself.
        if (IsSkipped()) {
            return;
        }
        ModelRecords records;
        addQuadMesh(records, {"a"}, false);
        // The skeleton has the single bone "hip", and the mesh is skinned to it.
        records.nodes.skeleton.push_back(nodeRecord("hip", {}));
        records.nodes.nodes.push_back(nodeRecord("skin", {"a"}, {"hip"}));
        sprite = Sprite3DProbe::create(records);
        // A plain child that the animation can find only by its name, as no bone is called "prop".
        Node* prop = Node::create();
        prop->setName("prop");
        sprite->addChild(prop);
        scene->addChild(sprite);
        hip = sprite->getSkeleton()->getBoneByName("hip");
    }

    void TearDown() override
    {
        // The transition time is static and outlives a test, so it is put back for those that
        // follow.
        Animate3D::setTransitionTime(0.1f);
        Sprite3DTest::TearDown();
    }

    // The bone's x after the samples written so far are blended.
    float hipX()
    {
        // Marked dirty so that the matrix is worked out again from the new samples instead of
        // being answered from before. Element 12 is the x translation.
        hip->setWorldDirty(true);
        return hip->getWorldMatrix().m[12];
    }

    Sprite3D* sprite = nullptr;
    Bone3D* hip = nullptr;
};

TEST_F(Animate3DTest, SettingsKeepTheirMagnitudes)
{
    Animate3D* action = Animate3D::create(AnimationProbe::make(1.0f));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getQuality(), Animate3DQuality::Low) << "the configured quality";
    action->setSpeed(-2.0f);
    EXPECT_FLOAT_EQ(action->getSpeed(), -2.0f);
    // The duration follows the size of the speed, not its sign: 1 second at -2 takes 0.5. The
    // original interval stays 1.
    EXPECT_FLOAT_EQ(action->getDuration(), 0.5f);
    EXPECT_FLOAT_EQ(action->getOriginInterval(), 1.0f);
    action->setWeight(-0.5f);
    EXPECT_FLOAT_EQ(action->getWeight(), 0.5f);
    Animate3D::setTransitionTime(0.25f);
    // A negative time is ignored rather than made positive, unlike the weight above, so 0.25
    // stands.
    Animate3D::setTransitionTime(-1.0f);
    EXPECT_FLOAT_EQ(Animate3D::getTransitionTime(), 0.25f);
    EXPECT_EQ(Animate3D::create(nullptr), nullptr);
}

TEST_F(Animate3DTest, WindowsAreCutToTheAnimation)
{
    Animation3D* twoSeconds = AnimationProbe::make(2.0f);
    struct Case {
        const char* what;
        Animate3D* action;
        // Start and last are fractions of the whole two seconds, duration is in seconds.
        float start, last, duration;
    } cases[] = {
        {"frames 0-30 at 30", Animate3D::createWithFrames(twoSeconds, 0, 30, 30.0f), 0.0f, 0.5f, 1.0f},
        {"1.5 s for 1 s", Animate3D::create(twoSeconds, 1.5f, 1.0f), 0.75f, 0.25f, 0.5f},
        {"0.5 s for 1 s", Animate3D::create(twoSeconds, 0.5f, 1.0f), 0.25f, 0.5f, 1.0f},
        {"frames 15-45 at 15", Animate3D::createWithFrames(twoSeconds, 15, 45, 15.0f), 0.5f, 0.5f, 1.0f},
        {"start past the end", Animate3D::create(twoSeconds, 3.0f, 1.0f), 1.5f, 0.0f, 0.0f},
        {"whole", Animate3D::create(twoSeconds), 0.0f, 1.0f, 2.0f},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.action, nullptr) << c.what;
        EXPECT_FLOAT_EQ(c.action->getStart(), c.start) << c.what;
        EXPECT_FLOAT_EQ(c.action->getLast(), c.last) << c.what;
        EXPECT_NEAR(c.action->getDuration(), c.duration, 1e-6f) << c.what;
    }
    EXPECT_EQ(Animate3D::createWithFrames(twoSeconds, 0, 30, 0.0f), nullptr) << "no frame rate";
}

TEST_F(Animate3DTest, DrivesBonesAndNamedNodesWithTheNearerKey)
{
    Animate3D* action = Animate3D::create(AnimationProbe::make(1.0f));
    action->startWithTarget(sprite);
    struct Case {
        float speed, t, x;
    } cases[] = {
        // Low quality: the nearer key, not the interpolation.
        {1.0f, 0.4f, 0.0f},
        {1.0f, 0.6f, 10.0f},
        {-1.0f, 0.4f, 10.0f},
        {-1.0f, 0.9f, 0.0f},
    };
    for (const Case& c : cases) {
        action->setSpeed(c.speed);
        action->update(c.t);
        EXPECT_FLOAT_EQ(hipX(), c.x) << "speed " << c.speed << " t " << c.t;
        // The node has no samples to blend, so its own transform is read, and it must agree with
        // the bone.
        EXPECT_FLOAT_EQ(sprite->getChildByName("prop")->getNodeToParentTransform().m[12], c.x)
            << "speed " << c.speed << " t " << c.t;
    }
    // High quality interpolates: a quarter of the way from 0 to 10 is 2.5.
    action->setQuality(Animate3DQuality::High);
    action->setSpeed(1.0f);
    action->update(0.25f);
    EXPECT_FLOAT_EQ(hipX(), 2.5f);
}

TEST_F(Animate3DTest, ASecondAnimationCrossFadesWithTheFirst)
{
    // Five seconds is far longer than the fade, so neither animation ends by itself while the
    // weights are watched.
    Animate3D* first = Animate3D::create(AnimationProbe::make(5.0f));
    sprite->runAction(first);
    frame(0.02);
    frame(0.02);
    Animate3D* second = Animate3D::create(AnimationProbe::make(5.0f));
    sprite->runAction(second);
    EXPECT_EQ(first->getState(), Animate3D::State::FadeOut);
    EXPECT_EQ(second->getState(), Animate3D::State::FadeIn);
    EXPECT_EQ(second->getWeight(), 0.0f);

    // The sprite lets go of the first animation when its fade ends; this hold keeps it readable
    // for the checks after the loop.
    first->retain();
    float seconds = 0.0f;
    float firstWeight = 1.0f;
    float secondWeight = 0.0f;
    // The limit of one second ends the loop even if the fade never completes.
    while (second->getState() != Animate3D::State::Running && seconds < 1.0f) {
        frame(0.01);
        seconds += 0.01f;
        // Neither weight may turn back on the way: the first only falls and the second only rises.
        EXPECT_LE(first->getWeight(), firstWeight);
        EXPECT_GE(second->getWeight(), secondWeight);
        firstWeight = first->getWeight();
        secondWeight = second->getWeight();
    }
    // The fades count from their second step on, in action time.
    EXPECT_NEAR(seconds, 0.12f, 0.015f);
    EXPECT_EQ(second->getWeight(), 1.0f);
    EXPECT_EQ(first->getWeight(), 0.0f);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1) << "the faded animation is removed";
    first->release();
}

TEST_F(Animate3DTest, WithoutTransitionBothAnimationsDriveTheBonesFully)
{
    // Zero is accepted, unlike a negative time, and turns fading off: both actions run at full
    // weight from their start.
    Animate3D::setTransitionTime(0.0f);
    Animate3D* first = Animate3D::create(AnimationProbe::make(1.0f));
    Animate3D* second = Animate3D::create(AnimationProbe::make(1.0f));
    first->startWithTarget(sprite);
    second->startWithTarget(sprite);
    for (Animate3D* action : {first, second}) {
        EXPECT_EQ(action->getState(), Animate3D::State::Running);
        EXPECT_EQ(action->getWeight(), 1.0f);
        action->update(0.5f);
    }
    // Each update left its own sample on the bone, so the second action did not replace the first
    // one's.
    EXPECT_EQ(hip->getAnimationSampleCount(), 2);
}

TEST_F(Animate3DTest, StartingTheRunningAnimationAgainChangesNothing)
{
    Animate3D* action = Animate3D::create(AnimationProbe::make(1.0f));
    action->startWithTarget(sprite);
    // An unusual weight serves as a mark: a real restart would fade or go back to 1 and lose it.
    action->setWeight(0.3f);
    action->startWithTarget(sprite);
    EXPECT_EQ(action->getState(), Animate3D::State::Running);
    EXPECT_FLOAT_EQ(action->getWeight(), 0.3f);
}

TEST_F(Animate3DTest, KeyFramesFireWhenTheirTimeIsPassedOnEveryLoop)
{
    std::vector<std::string> fired;
    director->getEventDispatcher()->addCustomEventListener(Animate3D::kDisplayedEventName, [&](EventCustom* event) {
        auto* info = static_cast<Animate3D::KeyFrameEventInfo*>(event->getUserData());
        EXPECT_EQ(info->target, sprite);
        fired.push_back(std::to_string(info->frame) + ":" + info->userInfo->at("name").asString());
    });
    Animate3D* action = Animate3D::create(AnimationProbe::make(1.0f));
    action->setKeyFrameUserInfo(10, {{"name", Value("old")}});
    // A second info for the same frame replaces the first, so "old" must not turn up below.
    action->setKeyFrameUserInfo(10, {{"name", Value("ten")}});
    action->setKeyFrameUserInfo(20, {{"name", Value("twenty")}});
    action->startWithTarget(sprite);
    // Frames count 30 to the second here: frame 10 lies at 1/3 and frame 20 at 2/3 of the
    // one-second animation.
    struct Step {
        float t;
        std::vector<std::string> fired;
    } steps[] = {
        {0.0f, {}},          {0.3f, {}},
        {1.0f / 3.0f, {}}, // exactly on the frame: the next update fires it
        {0.34f, {"10:ten"}}, {0.9f, {"20:twenty"}},
        {1.0f, {}},
    };
    for (int loop = 0; loop < 2; ++loop) {
        action->startWithTarget(sprite); // as a repeat does
        for (const Step& s : steps) {
            // Emptied before each update, so a step is compared with its own events only and an
            // empty list proves that nothing fired.
            fired.clear();
            action->update(s.t);
            EXPECT_EQ(fired, s.fired) << "loop " << loop << " t " << s.t;
        }
    }
    // Backwards, both at once: the later frame first.
    action->setSpeed(-1.0f);
    action->startWithTarget(sprite);
    // Gives the backward run its starting point at the animation's end; what this update fires is
    // thrown away.
    action->update(0.0f);
    fired.clear();
    // The time runs from 1.0 down to 0.05 in one update, passing 2/3 before 1/3.
    action->update(0.95f);
    EXPECT_EQ(fired, (std::vector<std::string>{"20:twenty", "10:ten"}));

    Animate3D* copy = action->clone();
    EXPECT_EQ(copy->getKeyFrameUserInfo(10), nullptr) << "a clone drops the user infos";
    EXPECT_FLOAT_EQ(copy->getSpeed(), -1.0f);
    // Reversing flips the sign of the speed the action has now, so -1 becomes 1.
    EXPECT_FLOAT_EQ(action->reverse()->getSpeed(), 1.0f);
}

TEST_F(Animate3DTest, AListenerMayStopTheAnimationItHears)
{
    Animate3D* action = Animate3D::create(AnimationProbe::make(1.0f));
    // At 30 frames a second these lie at 0.1 and 0.5 seconds, both well within the 20 frames of
    // 0.05 seconds played below.
    action->setKeyFrameUserInfo(3, {});
    action->setKeyFrameUserInfo(15, {});
    int heard = 0;
    director->getEventDispatcher()->addCustomEventListener(Animate3D::kDisplayedEventName, [&](EventCustom*) {
        ++heard;
        // Takes the action off the sprite while the update that sent the event is still under way.
        sprite->stopAction(action);
    });
    sprite->runAction(action);
    // Ends early once the sprite runs no action; the count keeps a failed stop from looping on.
    for (int i = 0; i < 20 && sprite->getNumberOfRunningActions() > 0; ++i) {
        frame(0.05);
    }
    EXPECT_EQ(heard, 1) << "a stopped animation fires no later frame";
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0);
}

} // namespace
} // namespace fw::test
