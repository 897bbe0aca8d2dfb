// Interruptions and the application's activity: the OpenAL context is
// detached while audio is interrupted and attached again afterwards, and the
// director is paused or resumed; the app shell's hooks are called by hand.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"

namespace fw::test {
namespace {

using experimental::AudioSessionStandIn;

class AudioSessionTest : public AudioTest {
protected:
    void SetUp() override
    {
        // The base class starts the engine, which makes the context recorded next. A fatal failure
        // in there only returns from that function, so the null check below is what stops this
        // SetUp when there is no device.
        AudioTest::SetUp();
        context = alcGetCurrentContext();
        ASSERT_NE(context, nullptr);
        // Drops what the engine's start wrote, so that a test can compare the whole list of lines
        // with its own events.
        log.clear();
    }
    void TearDown() override
    {
        // The director outlives the test, and one that fails halfway can leave it paused for the
        // tests that follow; the base teardown does not resume it.
        if (Director::getInstance()->isPaused()) {
            Director::getInstance()->resume();
        }
        AudioTest::TearDown();
    }

    bool attached() const { return alcGetCurrentContext() == context; }
    // Means no current context at all, which is stricter than not being attached.
    bool detached() const { return alcGetCurrentContext() == nullptr; }
    // Debug lines only: the prefix leaves out errors, which begin with E/ and are looked up
    // separately.
    std::vector<std::string> lines() const { return log.starting("D/AudioEngine-inl"); }

    AudioSessionStandIn* session() const { return AudioSessionStandIn::getInstance(); }
    ALCcontext* context = nullptr;
};

TEST_F(AudioSessionTest, AnInterruptionWhileActiveDetachesAtResignAndAttachesWhenActiveAgain)
{
    session()->beginInterruption();
    EXPECT_TRUE(attached()) << "the game keeps its sound until it resigns";
    session()->applicationWillResignActive();
    EXPECT_TRUE(detached());
    session()->endInterruption();
    EXPECT_TRUE(detached()) << "ended in the background: nothing until active";
    session()->applicationDidBecomeActive();
    EXPECT_TRUE(attached());
    EXPECT_EQ(session()->getCategory(), AudioSessionStandIn::CATEGORY_AMBIENT);
    EXPECT_TRUE(session()->isActive());

    // The whole list is compared, so an extra line or another order fails as well. The end of the
    // interruption logs only that resuming waits; the context is set again under the activation
    // that follows.
    EXPECT_EQ(lines(),
              (std::vector<std::string>{
                  "D/AudioEngine-inl (117): AVAudioSessionInterruptionTypeBegan, application == "
                  "UIApplicationStateActive, pauseOnResignActive = true",
                  "D/AudioEngine-inl (147): UIApplicationWillResignActiveNotification",
                  "D/AudioEngine-inl (151): UIApplicationWillResignActiveNotification, alcMakeContextCurrent(nullptr)",
                  "D/AudioEngine-inl (140): AVAudioSessionInterruptionTypeEnded, application != "
                  "UIApplicationStateActive, resumeOnBecomingActive = true",
                  "D/AudioEngine-inl (157): UIApplicationDidBecomeActiveNotification",
                  "D/AudioEngine-inl (161): UIApplicationDidBecomeActiveNotification, "
                  "alcMakeContextCurrent(s_ALContext)",
              }));
}

TEST_F(AudioSessionTest, AnInterruptionEndingWhileActiveAttachesAndResumesAPausedDirector)
{
    session()->applicationWillResignActive();
    session()->beginInterruption();
    EXPECT_TRUE(detached()) << "began in the background: detached at once";
    // Becoming active is not enough during an interruption: the context stays away, and the
    // director is paused until the interruption ends.
    session()->applicationDidBecomeActive();
    EXPECT_TRUE(Director::getInstance()->isPaused()) << "still interrupted";
    session()->endInterruption();
    EXPECT_TRUE(attached());
    EXPECT_TRUE(session()->isActive());
    EXPECT_FALSE(Director::getInstance()->isPaused());

    // The context is attached before the director is resumed, so a running game finds its sound
    // back.
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "D/AudioEngine-inl (147): UIApplicationWillResignActiveNotification",
                           "D/AudioEngine-inl (112): AVAudioSessionInterruptionTypeBegan, application != "
                           "UIApplicationStateActive, alcMakeContextCurrent(nullptr)",
                           "D/AudioEngine-inl (157): UIApplicationDidBecomeActiveNotification",
                           "D/AudioEngine-inl (173): Audio session is still interrupted, pause director!",
                           "D/AudioEngine-inl (128): AVAudioSessionInterruptionTypeEnded, application == "
                           "UIApplicationStateActive, alcMakeContextCurrent(s_ALContext)",
                           "D/AudioEngine-inl (134): AVAudioSessionInterruptionTypeEnded, director was paused, try to "
                           "resume it.",
                       }));
}

TEST_F(AudioSessionTest, ARefusedCategoryLeavesTheContextDetached)
{
    session()->applicationWillResignActive();
    session()->beginInterruption();
    session()->endInterruption();
    // Refused only now, after the interruption has ended in the background, so that the activation
    // below is the step that fails. It attaches the context only once the category has been
    // accepted.
    session()->setCategoryRefused(true);
    session()->applicationDidBecomeActive();
    EXPECT_TRUE(detached());
    EXPECT_TRUE(log.has("E/AudioEngine-inl (165): Fail to set audio session."));

    session()->postInterruption(7); // neither began nor ended: ignored
    EXPECT_TRUE(detached());
}

TEST_F(AudioSessionTest, ASoundThatEndsWhileDetachedFinishesOnceTheContextIsBack)
{
    std::string path = sound("blip.wav");
    bool finished = false;
    int id = playStarted(path);
    Engine::setFinishCallback(id, [&](int, const std::string&) { finished = true; });
    // Resigning first makes the interruption detach at once, while the sound is still playing.
    session()->applicationWillResignActive();
    session()->beginInterruption();

    // Its state cannot be read without a context: it counts as playing, for
    // longer than the sound lasts.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    // Each pump lets the engine's update come due, so a sound wrongly taken as ended would be
    // finished within this loop.
    while (std::chrono::steady_clock::now() < until) {
        main.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(finished);
    EXPECT_EQ(Engine::getState(id), State::PLAYING);

    // Ending in the background changes nothing yet; the activation attaches the context, and a
    // later update can then read that the source has stopped and call the callback.
    session()->endInterruption();
    session()->applicationDidBecomeActive();
    EXPECT_TRUE(main.pumpUntil([&] { return finished; }));
}

} // namespace
} // namespace fw::test
