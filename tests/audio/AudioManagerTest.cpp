// The simple audio engine's audio manager: modes and the audio session, the
// background-music channel, the buffer manager, interruptions, resigning and
// the shared mute and enable switches.
#include <gtest/gtest.h>

#include <atomic>

#include "AudioTestSupport.h"
#include "audio/CDAudioManager.h"
#include "audio/CDNotificationCenter.h"

namespace fw::test {
namespace {

using namespace Resonance;
using experimental::AudioSessionStandIn;

class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One test has activation refused eleven times in a row; with the 0.5 s interval that
        // TearDown puts back, that would cost seconds.
        CDAudioManager::setActivationRetryInterval(0.0f);
        CDAudioManager::configure(kAudioModeMusicUnlessOtherAudio);
    }
    void TearDown() override
    {
        // The manager ends first, while the session and the notification center it works with
        // still exist.
        CDAudioManager::end();
        CDAudioManager::setActivationRetryInterval(0.5f);
        AudioSessionStandIn::destroyInstance();
        CDNotificationCenter::destroyInstance();
        main.pump(); // finishes a removed player left queued
    }

    AudioSessionStandIn* session() const { return AudioSessionStandIn::getInstance(); }
    // Makes the manager when there is none, so the first call in a test, or the first after end(),
    // is the moment the configured mode is applied.
    CDAudioManager* manager() const { return CDAudioManager::sharedManager(); }
    // A short music file: a tenth of a second.
    std::string music(const std::string& name = "music.wav", uint32_t frames = 4410, int sampleRate = 44100)
    {
        SoundSpec spec;
        spec.frames = frames;
        spec.sampleRate = sampleRate;
        std::string path = folder.path(name);
        EXPECT_TRUE(writeSound(path, spec)) << path;
        return path;
    }
    // Ten seconds at a low rate, so that it plays all through a test.
    std::string longMusic() { return music("long.wav", 80000, 8000); }

    ScratchFolder folder;
    MainThread main;
};

// One row: the mode and whether other audio is playing, then the category and the music permission
// expected from the two together.
struct ModeCase {
    int mode;
    bool otherAudio;
    const char* category;
    bool music;
};

TEST_F(AudioManagerTest, TheModeChoosesTheCategoryAndWhetherMusicPlays)
{
    // The fixed modes give the same result whatever else plays; only
    // kAudioModeMusicUnlessOtherAudio needs a row for each case. The out-of-range -3 and 9 act
    // like that mode: ambient without music beside other audio, solo ambient with music otherwise.
    const ModeCase cases[] = {
        {kAudioModeAmbient, false, AudioSessionStandIn::CATEGORY_AMBIENT, false},
        {kAudioModeSoloAmbient, true, AudioSessionStandIn::CATEGORY_SOLO_AMBIENT, true},
        {kAudioModeMusicUnlessOtherAudio, true, AudioSessionStandIn::CATEGORY_AMBIENT, false},
        {kAudioModeMusicUnlessOtherAudio, false, AudioSessionStandIn::CATEGORY_SOLO_AMBIENT, true},
        {kAudioModePlayback, true, AudioSessionStandIn::CATEGORY_PLAYBACK, true},
        {kAudioModePlayAndRecord, false, AudioSessionStandIn::CATEGORY_PLAY_AND_RECORD, true},
        {-3, true, AudioSessionStandIn::CATEGORY_AMBIENT, false},
        {9, false, AudioSessionStandIn::CATEGORY_SOLO_AMBIENT, true},
    };
    for (const ModeCase& c : cases) {
        // Other audio has to be set before setMode(), which decides from it. One manager goes
        // through all the rows, so each call must also replace what the row before left.
        session()->setOtherAudioPlaying(c.otherAudio);
        manager()->setMode(c.mode);
        // The number is kept as given, even when it is out of range: -3 reads back as -3.
        EXPECT_EQ(manager()->mode(), c.mode);
        EXPECT_EQ(session()->getCategory(), c.category) << c.mode << " " << c.otherAudio;
        EXPECT_EQ(manager()->willPlayBackgroundMusic(), c.music) << c.mode << " " << c.otherAudio;
    }
}

TEST_F(AudioManagerTest, WithOtherAudioPlayingTheMusicIsLoadedButNotPlayed)
{
    // Comes before the first manager() call, so that the manager already finds other audio when it
    // is made and picks the ambient category.
    session()->setOtherAudioPlaying(true);
    ASSERT_NE(manager(), nullptr);
    EXPECT_EQ(session()->getCategory(), AudioSessionStandIn::CATEGORY_AMBIENT);
    EXPECT_FALSE(manager()->willPlayBackgroundMusic());
    manager()->playBackgroundMusic(longMusic(), true);
    EXPECT_NE(manager()->backgroundMusic()->audioSourcePlayer(), nullptr) << "loaded";
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());

    // The next manager() call makes a new manager, which looks at other audio afresh. There is no
    // second configure(), so the mode from SetUp carries over the end.
    CDAudioManager::end();
    session()->setOtherAudioPlaying(false);
    EXPECT_EQ(manager()->audioSessionCategory(), AudioSessionStandIn::CATEGORY_SOLO_AMBIENT);
    manager()->playBackgroundMusic(longMusic(), true);
    EXPECT_TRUE(manager()->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, MusicWithoutLoopPlaysOnceAndTellsTheListener)
{
    int finished = 0;
    manager()->setBackgroundMusicCompletionListener([&] { ++finished; });
    manager()->playBackgroundMusic(music(), false);
    EXPECT_TRUE(manager()->isBackgroundMusicPlaying());
    // The file lasts 4410 / 44100 = 0.1 s, far inside the 20 s that pumpUntil allows.
    EXPECT_TRUE(main.pumpUntil([&] { return finished == 1; }));
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    EXPECT_EQ(finished, 1);
}

TEST_F(AudioManagerTest, MusicWithLoopPlaysOnAfterItsEnd)
{
    int finished = 0;
    manager()->setBackgroundMusicCompletionListener([&] { ++finished; });
    manager()->playBackgroundMusic(music(), true);
    // A count of -1 stands for endless looping.
    EXPECT_EQ(manager()->backgroundMusic()->numberOfLoops(), -1);
    // Three times the file's length.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    // Pumping all the while gives a wrongly reported end the chance to reach the listener, so that
    // a count of zero means something.
    while (std::chrono::steady_clock::now() < until) {
        main.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(manager()->isBackgroundMusicPlaying());
    EXPECT_EQ(finished, 0);
}

TEST_F(AudioManagerTest, LoadingTheLoadedPathRestartsItFromTheBeginning)
{
    const std::string path = longMusic();
    // Both ways of asking for a path that is already loaded are tried: first the preload, then the
    // play.
    for (bool viaPlay : {false, true}) {
        manager()->playBackgroundMusic(path, true);
        CDAudioFilePlayer* player = manager()->backgroundMusic()->audioSourcePlayer();
        ASSERT_NE(player, nullptr);
        // Six seconds into a ten-second file: a position below 5.0 afterwards can only come from a
        // restart, and the gap leaves room for the time that passes in between.
        player->setCurrentTime(6.0);
        EXPECT_GE(player->currentTime(), 6.0);
        manager()->pauseBackgroundMusic();
        if (viaPlay) {
            manager()->playBackgroundMusic(path, false);
        } else {
            manager()->preloadBackgroundMusic(path);
        }
        EXPECT_EQ(manager()->backgroundMusic()->audioSourcePlayer(), player) << "the same file stays";
        EXPECT_LT(player->currentTime(), 5.0);
        // Holds for the preload too: on the loaded path it starts the paused music again instead
        // of only getting it ready.
        EXPECT_TRUE(manager()->isBackgroundMusicPlaying());
    }
}

TEST_F(AudioManagerTest, ResumeFollowsPauseButNotStop)
{
    manager()->playBackgroundMusic(longMusic(), true);
    manager()->stopBackgroundMusic();
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    // Resume acts only on music that was paused, so after a stop it must change nothing.
    manager()->resumeBackgroundMusic();
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());

    // Rewinding starts even stopped music, which also gives the pause below something to act on.
    manager()->rewindBackgroundMusic();
    EXPECT_TRUE(manager()->isBackgroundMusicPlaying()) << "rewinding plays";
    manager()->pauseBackgroundMusic();
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    manager()->resumeBackgroundMusic();
    EXPECT_TRUE(manager()->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, AMutedChannelStaysSilentUntilUnmuted)
{
    CDLongAudioSource* channel = manager()->audioSourceLoad(longMusic(), kASC_Right);
    ASSERT_EQ(channel, manager()->audioSourceForChannel(kASC_Right));
    // The channels are 0 and 1. An index outside them gives null, here once from the lookup and
    // once from a load.
    EXPECT_EQ(manager()->audioSourceForChannel(2), nullptr);
    EXPECT_EQ(manager()->audioSourceLoad(longMusic(), -1), nullptr);
    channel->setMute(true);
    // A volume set while muted is only remembered: the player stays at 0.0 and gets the 0.3 when
    // the mute ends.
    channel->setVolume(0.3f);
    EXPECT_FLOAT_EQ(channel->audioSourcePlayer()->volume(), 0.0f);
    // A different path brings in a different player, which must take over the channel's mute
    // rather than start at the remembered 0.3.
    channel->load(music("other.wav"));
    EXPECT_FLOAT_EQ(channel->audioSourcePlayer()->volume(), 0.0f) << "a new file while muted";
    channel->setMute(false);
    EXPECT_FLOAT_EQ(channel->audioSourcePlayer()->volume(), 0.3f);
    EXPECT_FLOAT_EQ(channel->volume(), 0.3f);
}

TEST_F(AudioManagerTest, AMissingMusicFileLeavesTheChannelSilent)
{
    manager()->playBackgroundMusic(folder.path("missing.mp3"), true);
    EXPECT_EQ(manager()->backgroundMusic()->state(), 1);
    EXPECT_EQ(manager()->backgroundMusic()->audioSourcePlayer(), nullptr);
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    // With no player loaded both calls must simply return; nothing is checked after them, since a
    // crash would be the failure.
    manager()->rewindBackgroundMusic();
    manager()->resumeBackgroundMusic();
}

TEST_F(AudioManagerTest, TheBufferManagerReusesTheLastFreedId)
{
    CDBufferManager buffers(manager()->soundEngine());
    const std::string a = music("a.wav"), b = music("b.wav"), c = music("c.wav");
    // With true a file is loaded if need be; with false it is only looked up, and one that is not
    // loaded gives -1.
    EXPECT_EQ(buffers.bufferForFile(a, true), 0);
    EXPECT_EQ(buffers.bufferForFile(b, true), 1);
    EXPECT_EQ(buffers.bufferForFile(a, false), 0) << "loaded once";
    buffers.releaseBufferForFile(a);
    EXPECT_EQ(buffers.bufferForFile(a, false), -1);
    // Id 0 was freed by releasing the first file, so it is handed out again before the unused 2.
    EXPECT_EQ(buffers.bufferForFile(c, true), 0);

    // Ids 0 and 1 are taken at this point, so the failed load had 2 in hand. It must return it, or
    // the next file would get 3.
    EXPECT_EQ(buffers.bufferForFile(folder.path("missing.wav"), true), -1);
    const std::string d = music("d.wav");
    EXPECT_EQ(buffers.bufferForFile(d, true), 2) << "the failed file gave its id back";
    // Playing id 2 shows that the engine really holds a buffer under the id that was handed out; a
    // result below kCDPlayRefused counts as played.
    EXPECT_LT(manager()->soundEngine()->playSound(2, 0, 1.0f, 0.0f, 1.0f, false), kCDPlayRefused);
}

TEST_F(AudioManagerTest, AnInterruptionTakesTheContextAndItsEndRetriesActivation)
{
    auto engine = manager()->soundEngine();
    // Making the manager may already have asked for activation, so requests are counted from here.
    const int before = session()->getActivationRequests();
    manager()->audioSessionResumed();
    EXPECT_EQ(session()->getActivationRequests(), before) << "not interrupted: nothing";

    session()->beginInterruption();
    EXPECT_TRUE(manager()->interrupted());
    EXPECT_FALSE(engine->isContextCurrent());
    EXPECT_FALSE(session()->isActive());

    session()->setActivationRefused(true);
    session()->endInterruption();
    // While activation is refused, the end of the interruption asks eleven times in all and then
    // gives up.
    EXPECT_EQ(session()->getActivationRequests(), before + 11);
    // The interruption counts as over although the session never became active: interrupted() and
    // audioSessionActive() are separate answers.
    EXPECT_FALSE(manager()->interrupted());
    EXPECT_TRUE(engine->isContextCurrent()) << "the context comes back regardless";
    EXPECT_FALSE(manager()->audioSessionActive());
}

TEST_F(AudioManagerTest, AFailedPlayDuringAnInterruptionBringsTheContextBack)
{
    auto engine = manager()->soundEngine();
    CDBufferManager buffers(engine);
    // Loaded before the interruption, so that the play below can fail only for want of a context.
    const int soundId = buffers.bufferForFile(music(), true);
    ASSERT_EQ(soundId, 0);
    manager()->audioSessionInterrupted();
    // This sound is lost, but the failed attempt is what brings the context back, so the same call
    // succeeds at the end of the test.
    EXPECT_EQ(engine->playSound(soundId, 0, 1.0f, 0.0f, 1.0f, false), kCDNoFreeSource);
    EXPECT_FALSE(manager()->interrupted()) << "the bad-context notice resumed the session";
    EXPECT_TRUE(engine->isContextCurrent());
    EXPECT_TRUE(manager()->audioSessionActive());
    EXPECT_LT(engine->playSound(soundId, 0, 1.0f, 0.0f, 1.0f, false), kCDPlayRefused);
}

TEST_F(AudioManagerTest, PausedSourcesResumeWhenTheApplicationReturns)
{
    manager()->setResignBehavior(kResignPauseSources, true);
    manager()->playBackgroundMusic(longMusic(), true);
    ASSERT_TRUE(manager()->isBackgroundMusicPlaying());
    session()->applicationWillResignActive();
    EXPECT_EQ(session()->getCategory(), AudioSessionStandIn::CATEGORY_AMBIENT);
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    EXPECT_TRUE(manager()->backgroundMusic()->systemPaused());
    // Only the channel that was playing is marked as paused by the system; the idle one is not, so
    // the return has no reason to start it.
    EXPECT_FALSE(manager()->audioSourceForChannel(kASC_Right)->systemPaused());
    session()->applicationDidBecomeActive();
    EXPECT_EQ(session()->getCategory(), AudioSessionStandIn::CATEGORY_SOLO_AMBIENT);
    EXPECT_TRUE(manager()->isBackgroundMusicPlaying());
    EXPECT_FALSE(manager()->backgroundMusic()->systemPaused());

    // The music is playing again here, so the stop is a real one, and coming back must not undo
    // it.
    manager()->setResignBehavior(kResignStopSources, true);
    session()->applicationWillResignActive();
    session()->applicationDidBecomeActive();
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, MuteAndEnableReachTheEngineAndEveryChannel)
{
    manager()->setMute(true);
    EXPECT_TRUE(manager()->soundEngine()->mute());
    EXPECT_TRUE(manager()->audioSourceForChannel(0)->mute());
    EXPECT_TRUE(manager()->audioSourceForChannel(1)->mute());
    manager()->playBackgroundMusic(longMusic(), true);
    // Play is refused outright while muted, not run at zero volume.
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying()) << "a muted manager plays no music";
    manager()->setMute(false);

    manager()->setEnabled(false);
    EXPECT_FALSE(manager()->soundEngine()->enabled());
    EXPECT_FALSE(manager()->audioSourceForChannel(1)->enabled());
    // Goes to the channel itself, past the manager's own playBackgroundMusic(), so the channel's
    // disabled state must hold on its own.
    manager()->backgroundMusic()->play();
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());

    CDAudioInterruptTargetGroup group;
    // The engine was disabled just above; joining a group that is enabled by default is enough to
    // turn it on.
    group.addAudioInterruptTarget(manager()->soundEngine().get());
    group.addAudioInterruptTarget(manager()->audioSourceForChannel(1));
    EXPECT_TRUE(manager()->soundEngine()->enabled()) << "a target takes the group's switches";
    group.setMute(true);
    EXPECT_TRUE(manager()->soundEngine()->mute());
    EXPECT_TRUE(manager()->audioSourceForChannel(1)->mute());
    // A removed target keeps the switches it last had: the channel stays muted while the group's
    // unmute still reaches the engine.
    group.removeAudioInterruptTarget(manager()->audioSourceForChannel(1));
    group.setMute(false);
    EXPECT_FALSE(manager()->soundEngine()->mute());
    EXPECT_TRUE(manager()->audioSourceForChannel(1)->mute());
}

TEST_F(AudioManagerTest, TheSharedManagerIsMadeOnceAndAnnounced)
{
    int announced = 0;
    // Added before the first manager() call, or the announcement would be missed.
    CDNotificationCenter::getInstance()->addObserver(this, kCDN_AudioManagerInitialised, [&] { ++announced; });
    CDAudioManager* first = manager();
    EXPECT_EQ(manager(), first);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(CDAudioManager::sharedManagerState(), kAMStateInitialised);
    // The callback refers to the local count, so it has to go before the test returns.
    CDNotificationCenter::getInstance()->removeAllObservers(this);
}

TEST(AudioManagerStart, AnAsynchronousStartMakesTheManagerOnAThreadOfItsOwn)
{
    // A process of its own: the state of a first start stays for good.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code tells which step failed: 2 when the state was not fresh, 3 when the start was
    // not announced or not completed, 4 when music is not allowed. Solo ambient allows music and
    // ambient does not, so 0 also shows that the first mode was kept.
    EXPECT_EXIT(
        {
            std::atomic<bool> announced{false};
            CDNotificationCenter::getInstance()->addObserver(nullptr, kCDN_AudioManagerInitialised,
                                                             [&] { announced = true; });
            if (CDAudioManager::sharedManagerState() != kAMStateUninitialised) {
                std::exit(2);
            }
            CDAudioManager::initAsynchronously(kAudioModeSoloAmbient);
            CDAudioManager::initAsynchronously(kAudioModeAmbient); // ignored
            CDAudioManager::end();                                 // waits for the start, then ends it
            if (!announced.load() || CDAudioManager::sharedManagerState() != kAMStateInitialised) {
                // The state stays initialised after end(), and sharedManager() below then makes a
                // new manager with the mode kept from the start.
                std::exit(3);
            }
            bool music = CDAudioManager::sharedManager()->willPlayBackgroundMusic();
            CDAudioManager::end();
            std::exit(music ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace fw::test
