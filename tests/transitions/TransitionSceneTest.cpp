// The transition base: it takes over the two scenes' exit and entry from the
// director, keeps input away while it runs, draws the two scenes in its
// order and hands over to the incoming scene after finish. Every kind of
// transition ends with both scenes back at rest.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/actions/ActionTransform.h"
#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "2d/transitions/TransitionFade.h"
#include "2d/transitions/TransitionFlip.h"
#include "2d/transitions/TransitionGrid.h"
#include "2d/transitions/TransitionMoving.h"
#include "2d/transitions/TransitionProgress.h"
#include "TransitionsTestSupport.h"
#include "base/EventListenerTouch.h"
#include "base/ScriptSupport.h"

namespace fw::test {
namespace {

// Counts the garbage-collection requests it is given.
class CountingScriptEngine : public ScriptEngineProtocol {
public:
    // The count lives in the test, which can read it after handing the engine itself to the
    // manager.
    explicit CountingScriptEngine(int* collections) : _collections(collections) {}
    int sendEvent(ScriptEvent*) override { return 0; }
    void garbageCollect() override { ++*_collections; }

private:
    int* _collections;
};

// A transition that draws the incoming scene under the outgoing one.
class InUnderTransition : public TransitionScene {
public:
    static InUnderTransition* create(float t, Scene* scene)
    {
        auto* transition = new InUnderTransition();
        // Initialisation fails for a null or already running scene; the half-made object is then
        // deleted here, as it has not reached the autorelease pool yet.
        if (!transition->initWithDuration(t, scene)) {
            delete transition;
            return nullptr;
        }
        transition->autorelease();
        return transition;
    }

protected:
    // Only the drawing order differs from the base, which keeps the incoming scene on top.
    void chooseSceneOrder() override { _isInSceneOnTop = false; }
};

using TransitionSceneTest = TransitionTest;

TEST_F(TransitionSceneTest, AReplaceHandsOverAfterFinishAndCleansTheOutgoingScene)
{
    RecordingScene* in = greenScene();
    TransitionScene* transition = keep(TransitionScene::create(0.5f, in));
    // Drops what the outgoing scene logged when SetUp entered it, so the log holds only what the
    // transition causes.
    calls.clear();
    start(transition);
    // Each scene gets only the first half of its exit or entry here; onExit and
    // onEnterTransitionDidFinish wait for the hand-over.
    EXPECT_EQ(calls, (Log{"out:onExitTransitionDidStart", "in:onEnter"}));
    EXPECT_FALSE(director->getEventDispatcher()->isEnabled());

    // Nothing ends a bare transition but finish.
    for (int i = 0; i < 3; ++i) {
        // Three steps make 1.5 seconds, well past the duration of 0.5, and the transition must
        // still be running.
        step(0.5);
    }
    EXPECT_EQ(director->getRunningScene(), transition);

    calls.clear();
    transition->finish();
    EXPECT_FALSE(outScene->isVisible()) << "finish hides the outgoing scene";
    // runUntil returns its limit when the scene never comes up, so a result below 3 proves that
    // the hand-over happened within two frames.
    ASSERT_LT(runUntil(in, 1.0 / 60, 3), 3) << "the hand-over follows at the next tick";
    EXPECT_EQ(calls, (Log{"out:onExit", "in:onEnterTransitionDidFinish", "out:cleanup"}));
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    EXPECT_TRUE(outScene->isVisible()) << "shown again once handed over";
    EXPECT_EQ(director->getSceneStack().back(), in);

    calls.clear();
    step(1.0 / 60);
    EXPECT_TRUE(calls.empty()) << "the incoming scene is entered once";
}

TEST_F(TransitionSceneTest, APushLeavesTheOutgoingSceneToComeBackTo)
{
    RecordingScene* in = greenScene();
    // The slide finishes by itself after about six frames of a sixtieth; the limit of 200 below
    // only keeps a stuck transition from looping for ever.
    TransitionScene* transition = TransitionSlideInL::create(0.1f, in);
    director->pushScene(transition);
    frames(1);
    calls.clear();
    ASSERT_LT(runUntil(in, 1.0 / 60), 200);
    EXPECT_EQ(calls, (Log{"out:onExit", "in:onEnterTransitionDidFinish"})) << "no cleanup after a push";
    // The incoming scene takes over the transition's own place on the stack instead of adding one,
    // so the outgoing scene still lies directly beneath it, at index 1.
    ASSERT_EQ(director->getSceneStack().size(), 3);
    EXPECT_EQ(director->getSceneStack().at(1), outScene);

    calls.clear();
    director->popScene();
    frames(1);
    EXPECT_EQ(director->getRunningScene(), outScene);
    // The popped scene is cleaned up because nothing can return to it, while the outgoing scene is
    // entered again in full, having had its onExit at the hand-over.
    EXPECT_EQ(calls, (Log{"in:onExitTransitionDidStart", "in:onExit", "in:cleanup", "out:onEnter",
                          "out:onEnterTransitionDidFinish"}));
    EXPECT_TRUE(outScene->isVisible());
    EXPECT_EQ(at(32, 32), kRed) << "the outgoing scene is drawn where it was";
}

TEST_F(TransitionSceneTest, NoTouchReachesEitherSceneUntilTheHandOver)
{
    RecordingScene* in = greenScene();
    Log touched;
    // The name is captured by value because the callback outlives this call, while the log is
    // shared by reference. The listener sits on the scene's last child, the rectangle that fills
    // the view, so a tap in the middle hits whichever scene is allowed to receive it.
    auto listen = [&touched](Scene* scene, const std::string& name) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [&touched, name](Touch*, Event*) {
            touched.push_back(name);
            return true;
        };
        scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene->getChildren().back());
    };
    listen(outScene, "out");
    listen(in, "in");
    // A begin and an end with the same id, so no touch is left open to disturb the next tap.
    auto tap = [this] {
        intptr_t id = 1;
        float x = 32.0f;
        float y = 32.0f;
        view->handleTouchesBegin(1, &id, &x, &y);
        view->handleTouchesEnd(1, &id, &x, &y);
    };

    TransitionScene* transition = TransitionMoveInR::create(0.2f, in);
    start(transition);
    // Six frames cover 0.1 of the 0.2 seconds, so the taps fall while the transition runs; the
    // second condition stops the loop should it hand over early.
    for (int i = 0; i < 6 && director->getRunningScene() == transition; ++i) {
        tap();
        step(1.0 / 60);
    }
    // The message is evaluated only when the check fails, and then the log has an entry, so front
    // is not called on an empty one.
    EXPECT_TRUE(touched.empty()) << touched.front();

    ASSERT_LT(runUntil(in, 1.0 / 60), 200);
    // With the dispatcher enabled again the same tap reaches the incoming scene alone, which also
    // shows that the outgoing scene's listener no longer takes part.
    tap();
    EXPECT_EQ(touched, (Log{"in"}));
}

TEST_F(TransitionSceneTest, TheSceneOnTopIsDrawnLast)
{
    struct Case {
        const char* name;
        std::function<TransitionScene*(Scene*)> make;
        Pixel whileRunning;
    };
    // Both scenes fill the view, so the middle pixel has the colour of whichever is drawn last:
    // green for the incoming scene, red for the outgoing one.
    const Case cases[] = {
        {"incoming on top", [](Scene* in) { return TransitionScene::create(1.0f, in); }, kGreen},
        {"incoming under", [](Scene* in) { return InUnderTransition::create(1.0f, in); }, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingScene* in = greenScene();
        TransitionScene* transition = c.make(in);
        start(transition);
        step(1.0 / 60);
        EXPECT_EQ(at(32, 32), c.whileRunning);
        // The transition goes on running with the outgoing scene hidden, so green must show in
        // both orders, even where red was on top.
        transition->hideOutShowIn();
        step(1.0 / 60);
        EXPECT_EQ(at(32, 32), kGreen) << "the outgoing scene hidden";

        // Back to a red running scene for the next case.
        transition->finish();
        ASSERT_LT(runUntil(in, 1.0 / 60, 3), 3);
        // The fixture's own hold on the outgoing scene lets it run again here after the hand-over
        // has cleaned it up.
        director->replaceScene(outScene);
        frames(1);
    }
}

TEST_F(TransitionSceneTest, ATransitionReplacedHalfWayStopsItsAnimationAndNeverHandsOver)
{
    RecordingScene* first = greenScene();
    start(TransitionSlideInL::create(1.0f, first));
    // The short step begins the animation; the next one takes it about a quarter of the way, so
    // the incoming scene is caught off its resting place.
    step(1.0 / 60);
    step(0.25);

    RecordingScene* next = keep(recordingScene("next", kRedF));
    director->replaceScene(next);
    ASSERT_LT(runUntil(next, 0.25), 10);
    // Read only once the replacement runs. The steps below add two seconds to a one-second slide,
    // so an animation still alive would have moved the scene from here.
    const Vec2 stoppedAt = first->getPosition();
    // Well past the end of the transition's animation.
    for (int i = 0; i < 8; ++i) {
        step(0.25);
    }
    EXPECT_EQ(director->getRunningScene(), next);
    EXPECT_EQ(first->getPosition(), stoppedAt);
    EXPECT_EQ(first->getNumberOfRunningActions(), 0);
    EXPECT_EQ(outScene->getNumberOfRunningActions(), 0);
    // The transition turned input off on entry and must turn it back on even when it leaves
    // without handing over.
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
}

TEST_F(TransitionSceneTest, ATransitionGoneWithoutACleanupTakesItsAnimationWithIt)
{
    // A second transition takes the first as its outgoing scene (and, as
    // the director enters no transition that follows a transition, never
    // runs); dropping the second lets the first go, uncleaned, half way.
    RecordingScene* first = greenScene();
    start(TransitionSlideInL::create(0.5f, first));
    step(1.0 / 60);
    director->replaceScene(TransitionMoveInR::create(0.5f, keep(recordingScene("second", kGreenF))));
    step(1.0 / 60);
    // Guards the set-up: if the first animation had already stopped, the checks below would pass
    // without testing anything.
    ASSERT_GT(first->getNumberOfRunningActions(), 0);
    RecordingScene* last = keep(recordingScene("last", kRedF));
    director->replaceScene(last);
    step(1.0 / 60);
    ASSERT_EQ(director->getRunningScene(), last);
    EXPECT_EQ(first->getNumberOfRunningActions(), 0);
    EXPECT_EQ(outScene->getNumberOfRunningActions(), 0) << "paused, it would hold its scene for ever";
    // One more second, twice the first transition's duration, gives a surviving animation time to
    // finish and hand over by mistake.
    for (int i = 0; i < 4; ++i) {
        step(0.25);
    }
    EXPECT_EQ(director->getRunningScene(), last);
}

TEST_F(TransitionSceneTest, ATransitionThatNeverRunsLeavesTheScenesActionsAlone)
{
    // Ten-second rotations cannot run out within the single frame of this test, so a missing
    // action can only mean that something stopped it.
    outScene->runAction(RotateBy::create(10.0f, 90.0f));
    RecordingScene* in = greenScene();
    in->runAction(RotateBy::create(10.0f, 90.0f));
    // The transition is created but not kept or given to the director, so nothing beyond the
    // autorelease pool holds it.
    ASSERT_NE(TransitionSlideInL::create(1.0f, in), nullptr);
    step(1.0 / 60); // the frame's pool lets the transition go
    EXPECT_EQ(outScene->getNumberOfRunningActions(), 1);
    EXPECT_EQ(in->getNumberOfRunningActions(), 1);
    // Never entered, its paused action would hold it for ever.
    in->stopAllActions();
}

TEST_F(TransitionSceneTest, TheScriptEngineIsAskedToCollectWhenATransitionEnds)
{
    int collections = 0;
    ScriptEngineManager::getInstance()->setScriptEngine(new CountingScriptEngine(&collections));
    RecordingScene* in = greenScene();
    start(TransitionScene::create(1.0f, in));
    EXPECT_EQ(collections, 0);
    // start has checked that the running scene is the transition it was given, which is what the
    // downcast relies on.
    static_cast<TransitionScene*>(director->getRunningScene())->finish();
    ASSERT_LT(runUntil(in, 1.0 / 60, 3), 3);
    // Exactly one request for the whole transition: the count was still zero after entry, so it
    // comes with the ending.
    EXPECT_EQ(collections, 1);
}

TEST_F(TransitionSceneTest, EveryKindEndsWithBothScenesAtRestAndTheIncomingSceneEnteredOnce)
{
    using Make = std::function<TransitionScene*(float, Scene*)>;
    // Wrapping each create in a lambda gives all kinds one signature; the page turn needs a third
    // argument and so appears once for each direction. A new kind of transition is covered by
    // adding a row.
    const std::vector<std::pair<const char*, Make>> kinds = {
        {"roto-zoom", [](float t, Scene* s) { return TransitionRotoZoom::create(t, s); }},
        {"jump-zoom", [](float t, Scene* s) { return TransitionJumpZoom::create(t, s); }},
        {"move in L", [](float t, Scene* s) { return TransitionMoveInL::create(t, s); }},
        {"move in R", [](float t, Scene* s) { return TransitionMoveInR::create(t, s); }},
        {"move in T", [](float t, Scene* s) { return TransitionMoveInT::create(t, s); }},
        {"move in B", [](float t, Scene* s) { return TransitionMoveInB::create(t, s); }},
        {"slide in L", [](float t, Scene* s) { return TransitionSlideInL::create(t, s); }},
        {"slide in R", [](float t, Scene* s) { return TransitionSlideInR::create(t, s); }},
        {"slide in T", [](float t, Scene* s) { return TransitionSlideInT::create(t, s); }},
        {"slide in B", [](float t, Scene* s) { return TransitionSlideInB::create(t, s); }},
        {"shrink-grow", [](float t, Scene* s) { return TransitionShrinkGrow::create(t, s); }},
        {"flip X", [](float t, Scene* s) { return TransitionFlipX::create(t, s); }},
        {"flip Y", [](float t, Scene* s) { return TransitionFlipY::create(t, s); }},
        {"flip angular", [](float t, Scene* s) { return TransitionFlipAngular::create(t, s); }},
        {"zoom flip X", [](float t, Scene* s) { return TransitionZoomFlipX::create(t, s); }},
        {"zoom flip Y", [](float t, Scene* s) { return TransitionZoomFlipY::create(t, s); }},
        {"zoom flip angular", [](float t, Scene* s) { return TransitionZoomFlipAngular::create(t, s); }},
        {"fade", [](float t, Scene* s) { return TransitionFade::create(t, s); }},
        {"cross-fade", [](float t, Scene* s) { return TransitionCrossFade::create(t, s); }},
        {"turn off tiles", [](float t, Scene* s) { return TransitionTurnOffTiles::create(t, s); }},
        {"split columns", [](float t, Scene* s) { return TransitionSplitCols::create(t, s); }},
        {"split rows", [](float t, Scene* s) { return TransitionSplitRows::create(t, s); }},
        {"fade TR", [](float t, Scene* s) { return TransitionFadeTR::create(t, s); }},
        {"fade BL", [](float t, Scene* s) { return TransitionFadeBL::create(t, s); }},
        {"fade up", [](float t, Scene* s) { return TransitionFadeUp::create(t, s); }},
        {"fade down", [](float t, Scene* s) { return TransitionFadeDown::create(t, s); }},
        {"page turn", [](float t, Scene* s) { return TransitionPageTurn::create(t, s, false); }},
        {"page turn backwards", [](float t, Scene* s) { return TransitionPageTurn::create(t, s, true); }},
        {"radial CCW", [](float t, Scene* s) { return TransitionProgressRadialCCW::create(t, s); }},
        {"radial CW", [](float t, Scene* s) { return TransitionProgressRadialCW::create(t, s); }},
        {"horizontal", [](float t, Scene* s) { return TransitionProgressHorizontal::create(t, s); }},
        {"vertical", [](float t, Scene* s) { return TransitionProgressVertical::create(t, s); }},
        {"in-out", [](float t, Scene* s) { return TransitionProgressInOut::create(t, s); }},
        {"out-in", [](float t, Scene* s) { return TransitionProgressOutIn::create(t, s); }},
    };
    // The kinds run as a chain: the incoming scene of one is the outgoing scene of the next.
    // Anything a transition leaves behind on a scene is therefore carried into the following case,
    // and only the first case starts from red.
    RecordingScene* previous = outScene;
    std::string previousName = "out";
    for (const auto& [name, make] : kinds) {
        SCOPED_TRACE(name);
        // A name of its own for each scene keeps the counts below apart, since all scenes write to
        // the same log. Keeping the scene lets it be inspected after the next transition has
        // replaced it.
        RecordingScene* in = keep(recordingScene(std::string("in ") + name, kGreenF));
        // Must come before the start, so that the previous scene's entry is gone and its cleanup
        // is counted from this transition only.
        calls.clear();
        start(make(0.25f, in));
        ASSERT_LT(runUntil(in, 1.0 / 60), 200);
        for (Scene* scene : {static_cast<Scene*>(previous), static_cast<Scene*>(in)}) {
            EXPECT_TRUE(scene->isVisible());
            // The whole matrix is compared, within a tolerance, as it would also show a leftover
            // that the position, scale and rotation checks below miss, such as a skew.
            EXPECT_TRUE(near(scene->getNodeToParentTransform(), Mat4::IDENTITY, 1e-6f))
                << str(scene->getNodeToParentTransform());
            EXPECT_EQ(scene->getPosition(), Vec2::ZERO);
            EXPECT_EQ(scene->getScale(), 1.0f);
            EXPECT_EQ(scene->getRotation(), 0.0f);
        }
        EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
        const std::string inName = std::string("in ") + name;
        EXPECT_EQ(count(inName + ":onEnter"), 1);
        EXPECT_EQ(count(inName + ":onEnterTransitionDidFinish"), 1);
        EXPECT_EQ(count(previousName + ":cleanup"), 1) << "the replaced scene is cleaned up";
        frames(1);
        EXPECT_EQ(at(32, 32), kGreen);
        previous = in;
        previousName = inName;
    }
}

// ---------------------------------------------------------------- without a view

class TransitionCreationTest : public DirectorTest {
protected:
    // Outlives the scenes that write to it, which the director's purge exits.
    Log calls;
};

TEST_F(TransitionCreationTest, WithoutARunningSceneTheOutgoingSceneIsANewEmptyOne)
{
    // The precondition of this test: the director has no scene that the transition could take as
    // its outgoing one.
    ASSERT_EQ(director->getRunningScene(), nullptr);
    Scene* in = Scene::create();
    auto* transition = TransitionScene::create(1.0f, in);
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->getInScene(), in);
    EXPECT_FLOAT_EQ(transition->getDuration(), 1.0f);

    // Running it enters the incoming scene and hands over as usual.
    director->runWithScene(transition);
    // runWithScene only hands the scene over; it is this frame that enters the transition, and
    // with it the incoming scene.
    frame();
    EXPECT_TRUE(in->isRunning());
    transition->finish();
    // The loop gives the hand-over at most three frames and the check after it decides, so a
    // transition that does not hand over fails instead of hanging.
    for (int i = 0; i < 3 && director->getRunningScene() != in; ++i) {
        frame(0.016);
    }
    EXPECT_EQ(director->getRunningScene(), in);
}

TEST_F(TransitionCreationTest, NoIncomingSceneOrTheRunningSceneItselfIsRefused)
{
    RecordingScene* running = RecordingScene::create("running", &calls);
    director->runWithScene(running);
    frame();
    // Forgets the running scene's own entry, so that any call logged from here on would come from
    // a refused transition.
    calls.clear();

    using Make = std::function<TransitionScene*(Scene*)>;
    // The creators differ in their extra arguments, an orientation, a colour or a direction, and
    // each must pass the base's refusal on as a null result.
    const std::vector<std::pair<const char*, Make>> creators = {
        {"base", [](Scene* s) { return TransitionScene::create(1.0f, s); }},
        {"oriented", [](Scene* s) { return TransitionSceneOriented::create(1.0f, s, 1); }},
        {"slide in L", [](Scene* s) { return TransitionSlideInL::create(1.0f, s); }},
        {"flip X", [](Scene* s) { return TransitionFlipX::create(1.0f, s); }},
        {"zoom flip Y with an orientation", [](Scene* s) { return TransitionZoomFlipY::create(1.0f, s, 0); }},
        {"fade with a colour", [](Scene* s) { return TransitionFade::create(1.0f, s, Color3B::WHITE); }},
        {"page turn", [](Scene* s) { return TransitionPageTurn::create(1.0f, s, true); }},
        {"progress", [](Scene* s) { return TransitionProgressInOut::create(1.0f, s); }},
    };
    for (const auto& [name, make] : creators) {
        SCOPED_TRACE(name);
        EXPECT_EQ(make(nullptr), nullptr);
        EXPECT_EQ(make(running), nullptr);
    }
    // Built with new because create would return null and leave nothing to inspect. The
    // orientation of 5 must not be stored when initialisation fails, and as the object was not
    // autoreleased the test deletes it itself.
    auto* blank = new TransitionSceneOriented();
    EXPECT_FALSE(blank->initWithDuration(1.0f, running, 5));
    EXPECT_EQ(blank->getOrientation(), 0) << "no orientation without a scene";
    delete blank;

    // A scene change takes effect in a frame, so this one would bring out any change that a
    // refused transition had queued.
    frame(0.016);
    EXPECT_EQ(director->getRunningScene(), running);
    EXPECT_TRUE(calls.empty()) << "the running scene is left alone";
}

} // namespace
} // namespace fw::test
