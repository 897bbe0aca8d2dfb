// Switching scenes through the director's stack.
#include <gtest/gtest.h>

#include "DirectorTestSupport.h"
#include "base/Scheduler.h"

namespace fw::test {
namespace {

// Checks how the director moves between scenes and which lifecycle callbacks each scene receives,
// in order. A run, push, pop or replace only records the request, and the running scene changes
// during a later frame. The tests therefore clear the shared log, make the request, run a frame
// and compare the log. Stack contents, by contrast, change at the call, and the notification node
// is handled at once without a frame.
class SceneStackTest : public DirectorTest {
protected:
    // All scenes of a test write to one log, so the order between scenes can be compared as well
    // as the order within one. Hand the result to the director before the next frame, which
    // empties the autorelease pool.
    RecordingScene* scene(const std::string& name) { return RecordingScene::create(name, &calls); }
    Log calls;
};

TEST_F(SceneStackTest, PushedSceneRunsFromTheNextFrameAfterItsUpdate)
{
    RecordingScene* a = scene("A");
    director->runWithScene(a);
    frame();
    ASSERT_EQ(director->getRunningScene(), a);

    RecordingScene* b = scene("B");
    director->pushScene(b);
    EXPECT_EQ(director->getRunningScene(), a) << "not at the call";
    Scene* seenDuringUpdate = nullptr;
    // Runs inside the frame that performs the switch and notes which scene is running then. It
    // sees A, because scheduled updates come before the pending scene is taken over.
    director->getScheduler()->schedulePerFrame([&](float) { seenDuringUpdate = director->getRunningScene(); }, this, 0,
                                               false);
    calls.clear();
    frame(0.016);
    EXPECT_EQ(seenDuringUpdate, a);
    EXPECT_EQ(director->getRunningScene(), b);
    // Pushing keeps the covered scene: it exits but is not cleaned up.
    EXPECT_EQ(calls, (Log{"A:onExitTransitionDidStart", "A:onExit", "B:onEnter", "B:onEnterTransitionDidFinish"}));
    // The callback holds a reference to a local variable, so it must be gone before the test body
    // ends.
    director->getScheduler()->unscheduleUpdate(this);

    calls.clear();
    // Unlike the push, the pop takes B off the stack, so B is cleaned up after its exit. A was
    // only covered and simply enters again.
    director->popScene();
    frame(0.016);
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_EQ(calls, (Log{"B:onExitTransitionDidStart", "B:onExit", "B:cleanup", "A:onEnter",
                          "A:onEnterTransitionDidFinish"}));
}

TEST_F(SceneStackTest, TransitionScenesTakeOverTheNeighboursExitAndEnter)
{
    RecordingScene* a = scene("A");
    director->runWithScene(a);
    frame();

    RecordingScene* b = scene("B");
    // The transition is given B as its incoming scene, while A is still the running one. Entering
    // T starts A's exit and enters B, but A:onExit waits until T itself exits.
    auto* t = RecordingTransition::create("T", &calls, b);
    calls.clear();
    director->replaceScene(t);
    frame(0.016);
    // The director leaves A's exit and B's entry to the transition.
    EXPECT_EQ(calls, (Log{"T:onEnter", "A:onExitTransitionDidStart", "B:onEnter", "T:onEnterTransitionDidFinish"}));
    EXPECT_FALSE(director->getEventDispatcher()->isEnabled()) << "no events while a transition runs";

    calls.clear();
    // Stands for the end of the transition: the director is handed the incoming scene that T
    // already entered. T's exit completes both neighbours before T is cleaned up.
    director->replaceScene(b);
    frame(0.016);
    EXPECT_EQ(calls,
              (Log{"T:onExitTransitionDidStart", "T:onExit", "A:onExit", "B:onEnterTransitionDidFinish", "T:cleanup"}))
        << "B gets no second entry from the director";
    EXPECT_EQ(director->getRunningScene(), b);
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
}

TEST_F(SceneStackTest, PopSceneOnTheLastSceneEndsTheDirector)
{
    director->runWithScene(scene("A"));
    frame();
    bool reset = false;
    director->getEventDispatcher()->addCustomEventListener(Director::EVENT_RESET, [&](EventCustom*) { reset = true; });
    // Emptying the stack only marks the director to end. The reset event is sent by the next main
    // loop, hence the check on both sides of it.
    director->popScene();
    EXPECT_FALSE(reset);
    director->mainLoop();
    EXPECT_TRUE(reset);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), 0u) << "a fresh director";
    // The fixture's pointer still names the ended director, so it is moved to the new instance for
    // whatever runs after this body.
    director = Director::getInstance();
}

TEST_F(SceneStackTest, PopToLevelOneOnThreeScenes)
{
    // Each frame empties the autorelease pool: scenes are made as they are pushed.
    RecordingScene* bottom = scene("bottom");
    director->runWithScene(bottom);
    frame();
    director->pushScene(scene("middle"));
    frame(0.016);
    RecordingScene* top = scene("top");
    director->pushScene(top);
    frame(0.016);
    ASSERT_EQ(director->getRunningScene(), top);

    top->retain(); // to watch it after it leaves the stack
    calls.clear();
    // The stack shrinks from three scenes to one at the call, but the top scene is still running
    // and keeps its exit and cleanup for the next frame.
    director->popToSceneStackLevel(1);
    EXPECT_EQ(director->getSceneStack().size(), 1);
    EXPECT_EQ(director->getSceneStack().at(0), bottom);
    // This flag carries the decision to the next frame, where it shows up as top:cleanup.
    EXPECT_TRUE(director->isSendCleanupToScene());
    // The middle scene is not running (the top one covers it): cleanup only.
    EXPECT_EQ(calls, (Log{"middle:cleanup"}));

    calls.clear();
    frame(0.016);
    EXPECT_EQ(director->getRunningScene(), bottom);
    EXPECT_EQ(calls, (Log{"top:onExitTransitionDidStart", "top:onExit", "top:cleanup", "bottom:onEnter",
                          "bottom:onEnterTransitionDidFinish"}));
    // The one reference left is the test's own retain from above.
    EXPECT_EQ(top->getReferenceCount(), 1u) << "released by the stack and the director";
    top->release();
}

TEST_F(SceneStackTest, ReplaceDropsAPendingSceneAndCleansTheOutgoingOne)
{
    RecordingScene* a = scene("A");
    director->runWithScene(a);
    frame();
    RecordingScene* pending = scene("pending");
    RecordingScene* c = scene("C");
    calls.clear();
    // The pending scene takes A's place on the stack while A goes on running. The second replace
    // then throws it out before any frame could enter it.
    director->replaceScene(pending);
    director->replaceScene(c);
    EXPECT_EQ(calls, (Log{"pending:cleanup"})) << "a pending scene never entered gets only cleanup";
    calls.clear();
    frame(0.016);
    EXPECT_EQ(director->getRunningScene(), c);
    EXPECT_EQ(director->getSceneStack().size(), 1);
    EXPECT_EQ(calls, (Log{"A:onExitTransitionDidStart", "A:onExit", "A:cleanup", "C:onEnter",
                          "C:onEnterTransitionDidFinish"}));
}

TEST_F(SceneStackTest, CallerMistakesAreLoggedAndIgnored)
{
    LogCapture capture;
    director->runWithScene(scene("A"));
    frame();
    director->pushScene(nullptr);
    director->replaceScene(nullptr);
    director->runWithScene(nullptr);
    director->popToSceneStackLevel(-1);
    // A further frame shows that none of the refused calls left a switch behind: A is still
    // running and alone on the stack.
    frame(0.016);
    EXPECT_EQ(director->getSceneStack().size(), 1);
    EXPECT_NE(director->getRunningScene(), nullptr);
    EXPECT_EQ(
        LogCapture::lines(),
        (Log{"Director::pushScene: the scene is null", "Director::replaceScene: the scene is null",
             "Director::runWithScene: the scene is null", "Director::popToSceneStackLevel: the level -1 is negative"}));
}

TEST_F(SceneStackTest, NotificationNodeEntersAndLeavesWithItsPlace)
{
    RecordingNode* first = RecordingNode::create("N1", &calls);
    RecordingNode* second = RecordingNode::create("N2", &calls);
    director->setNotificationNode(first);
    EXPECT_TRUE(first->isRunning());
    // Each change takes effect at the call. The old node is exited and cleaned up completely
    // before the new one enters, so N1:cleanup precedes N2:onEnter, and passing null removes N2
    // the same way.
    director->setNotificationNode(second);
    director->setNotificationNode(nullptr);
    EXPECT_EQ(calls, (Log{"N1:onEnter", "N1:onEnterTransitionDidFinish", "N1:onExitTransitionDidStart", "N1:onExit",
                          "N1:cleanup", "N2:onEnter", "N2:onEnterTransitionDidFinish", "N2:onExitTransitionDidStart",
                          "N2:onExit", "N2:cleanup"}));
    EXPECT_EQ(director->getNotificationNode(), nullptr);
}

} // namespace
} // namespace fw::test
