// The simple audio engine's facade (nothing acts before a file name starts
// it, clamped volumes, refused effects, a fresh engine after end) and the
// property modifiers that fade, pan and bend its sounds.
#include <gtest/gtest.h>

#include <cmath>

#include "AudioTestSupport.h"
#include "audio/ALContextScope.h"
#include "audio/CDAudioManager.h"
#include "audio/CDNotificationCenter.h"
#include "audio/CDPropertyModifier.h"
#include "audio/SimpleAudioEngine.h"
#include "base/AutoreleasePool.h"

namespace fw::test {
namespace {

using namespace Resonance;

// The observer in SetUp is registered before anything can make an audio manager, so `started`
// counts managers from the first one on. A test can then tell a call that did nothing from one
// that started the engine.
class SimpleAudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDAudioManager::configure(kAudioModeMusicUnlessOtherAudio);
        CDNotificationCenter::getInstance()->addObserver(this, kCDN_AudioManagerInitialised, [this] { ++started; });
        audio = SimpleAudioEngine::getInstance();
        ASSERT_NE(audio, nullptr);
    }
    void TearDown() override
    {
        // The pool is emptied while the engine still exists, so sound sources waiting in it go
        // before the engine they play on. The notification centre goes after the engine, and with
        // it the observer that holds this fixture's `this`.
        PoolManager::getInstance()->getCurrentPool()->clear();
        SimpleAudioEngine::end();
        experimental::AudioSessionStandIn::destroyInstance();
        CDNotificationCenter::destroyInstance();
        main.pump();
    }
    // Writes a file into the scratch folder and returns its full path; the default 4410 frames at
    // 44100 Hz last 0.1 s. The write is checked with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    std::string sound(const std::string& name, uint32_t frames = 4410, int sampleRate = 44100)
    {
        SoundSpec spec;
        spec.frames = frames;
        spec.sampleRate = sampleRate;
        std::string path = folder.path(name);
        EXPECT_TRUE(writeSound(path, spec)) << path;
        return path;
    }
    ALint sourceState(uint32_t source)
    {
        // OpenAL answers source queries for the current context, so the engine's own context is
        // made current while its source is asked.
        experimental::ALContextScope scope(CDAudioManager::sharedManager()->soundEngine()->openALContext());
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state;
    }

    SimpleAudioEngine* audio = nullptr;
    int started = 0;
    ScratchFolder folder;
    MainThread main;
};

TEST_F(SimpleAudioEngineTest, NothingActsBeforeAFileNameStartsTheEngine)
{
    audio->stopBackgroundMusic();
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    audio->rewindBackgroundMusic();
    audio->pauseEffect(1);
    audio->resumeEffect(1);
    audio->stopEffect(1);
    audio->pauseAllEffects();
    audio->resumeAllEffects();
    audio->stopAllEffects();
    audio->setEffectsVolume(0.5f);
    audio->setBackgroundMusicVolume(0.5f);
    // The file is really written here, so it is not a missing file that keeps unloadEffect from
    // starting the engine.
    audio->unloadEffect(sound("a.wav").c_str());
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_FALSE(audio->willPlayBackgroundMusic());
    EXPECT_EQ(audio->getEffectsVolume(), 0.0f);
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 0.0f);
    EXPECT_EQ(started, 0) << "no audio manager was made";

    // The file already exists from the unload above; naming it to preloadEffect is what makes the
    // manager.
    audio->preloadEffect(folder.path("a.wav").c_str());
    EXPECT_EQ(started, 1);
    // The 0.5 set on both volumes before the start was dropped, not kept for later: a started
    // engine begins at 1.
    EXPECT_EQ(audio->getEffectsVolume(), 1.0f);
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 1.0f);
    EXPECT_TRUE(audio->willPlayBackgroundMusic());
}

TEST_F(SimpleAudioEngineTest, VolumesAreClampedAndNaNBecomesFull)
{
    // The preload starts the engine; before that the setters have no effect and both getters
    // answer 0.
    audio->preloadEffect(sound("a.wav").c_str());
    // NaN fails every comparison, so a plain clamp could let it through; it has to come out as 1.
    // The kept values 0, 0.25 and 1 are exact in a float, which allows EXPECT_EQ.
    const struct {
        float given;
        float kept;
    } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {NAN, 1.0f}, {0.25f, 0.25f}};
    for (const auto& c : cases) {
        audio->setBackgroundMusicVolume(c.given);
        EXPECT_EQ(audio->getBackgroundMusicVolume(), c.kept) << c.given;
        audio->setEffectsVolume(c.given);
        EXPECT_EQ(audio->getEffectsVolume(), c.kept) << c.given;
    }
}

TEST_F(SimpleAudioEngineTest, EffectsPlayOnGroupZeroAndAMissingFileIsRefused)
{
    const std::string path = sound("blip.wav");
    EXPECT_EQ(audio->playEffect(folder.path("missing.wav").c_str()), kCDPlayRefused);
    EXPECT_EQ(audio->playEffect(""), kCDPlayRefused);
    // Looping keeps the 0.1 s sound from running out between the state checks.
    const unsigned int effect = audio->playEffect(path.c_str(), true);
    // A usable effect id lies below kCDPlayRefused and is the OpenAL source itself, which is why
    // sourceState can take it directly.
    ASSERT_LT(effect, kCDPlayRefused);
    EXPECT_EQ(sourceState(effect), AL_PLAYING);
    audio->pauseEffect(effect);
    EXPECT_EQ(sourceState(effect), AL_PAUSED);
    audio->resumeEffect(effect);
    EXPECT_EQ(sourceState(effect), AL_PLAYING);
    audio->stopEffect(effect);
    EXPECT_EQ(sourceState(effect), AL_STOPPED);
    audio->stopEffect(kCDPlayRefused); // an id that names nothing is ignored

    audio->unloadEffect(path.c_str());
    const unsigned int again = audio->playEffect(path.c_str());
    EXPECT_LT(again, kCDPlayRefused) << "loaded anew";
}

TEST_F(SimpleAudioEngineTest, EndLeavesAFreshEngineForTheNextUse)
{
    const std::string path = sound("blip.wav");
    ASSERT_LT(audio->playEffect(path.c_str()), kCDPlayRefused);
    auto firstEngine = CDAudioManager::sharedManager()->soundEngine();
    SimpleAudioEngine::end();
    // Asking the facade after end() must not bring the manager back; that waits for the playEffect
    // below, which raises `started` to 2.
    EXPECT_FALSE(SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying());
    EXPECT_EQ(started, 1) << "not started again before a file name";

    audio = SimpleAudioEngine::getInstance();
    EXPECT_LT(audio->playEffect(path.c_str()), kCDPlayRefused);
    EXPECT_EQ(started, 2);
    EXPECT_NE(CDAudioManager::sharedManager()->soundEngine(), firstEngine);
}

TEST_F(SimpleAudioEngineTest, MusicPlaysThroughTheBackgroundChannel)
{
    // 80000 frames at 8000 Hz last 10 s, and the music loops, so it cannot end by itself during
    // the checks.
    const std::string path = sound("music.wav", 80000, 8000);
    audio->playBackgroundMusic(path.c_str(), true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic(true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // Rewinding also starts stopped music again, even after a stop that was given true.
    audio->rewindBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic(false);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

// --- property modifiers ---

TEST(CDFloatInterpolator, ShapesTheMoveFromStartToEnd)
{
    // Linear from 1 to 0 at 0.25 gives 0.75, and the S curve from 2 to 4 is at its middle, 3, at
    // 0.5. The rising exponential matches 2^-5 - 0.001 = 0.03025 halfway; at 0 that formula would
    // give about -0.00002, so the start value has to be met separately. The falling one is 2^-5 =
    // 0.03125 halfway. The unknown type 7 goes straight to its end value.
    const struct {
        int type;
        float start, end, t, value;
    } cases[] = {
        {kInterpolationLinear, 1.0f, 0.0f, 0.25f, 0.75f},
        {kInterpolationSCurve, 2.0f, 4.0f, 0.5f, 3.0f},
        {kInterpolationExponential, 0.0f, 1.0f, 0.0f, 0.0f},
        {kInterpolationExponential, 0.0f, 1.0f, 0.5f, 0.030250f},
        {kInterpolationExponential, 1.0f, 0.0f, 0.5f, 0.03125f},
        {kInterpolationExponential, 1.0f, 0.0f, 0.0f, 1.0f},
        {7, 1.0f, 0.0f, 0.5f, 0.0f},
    };
    for (const auto& c : cases) {
        CDFloatInterpolator interpolator(c.type, c.start, c.end);
        EXPECT_NEAR(interpolator.interpolate(c.t), c.value, 1e-6f) << c.type << " at " << c.t;
    }
    // From t = 1 on, and for NaN, the end value must come back exactly and not merely close,
    // whatever the type.
    for (int type : {0, 1, 2, 7}) {
        CDFloatInterpolator interpolator(type, 0.2f, 0.9f);
        for (float t : {1.0f, 1.5f, NAN}) {
            EXPECT_EQ(interpolator.interpolate(t), 0.9f) << type << " at " << t;
        }
    }
}

TEST_F(SimpleAudioEngineTest, AFaderStopsItsSourceAtTheEndWhenAsked)
{
    audio->preloadEffect(sound("blip.wav").c_str());
    auto* engine = platform::SimpleAudioEngine::sharedEngine();
    CDSoundSource* source = engine->soundSourceForFile(folder.path("blip.wav"));
    ASSERT_NE(source, nullptr);
    source->setLooping(true);
    ASSERT_TRUE(source->play());

    // The modifiers are driven by hand: modify takes the progress t, so no timer or action is
    // involved. At 0.25 the gain is 1 - 0.25 = 0.75.
    CDSoundSourceFader fader(source, kInterpolationLinear, 1.0f, 0.0f);
    fader.setStopTargetWhenComplete(true);
    fader.modify(0.25f);
    EXPECT_FLOAT_EQ(source->gain(), 0.75f);
    EXPECT_TRUE(source->isPlaying());
    // A t past the end must not carry the gain below its end value: 1 - 1.2 would be -0.2, but 0
    // is expected.
    fader.modify(1.2f);
    EXPECT_FLOAT_EQ(source->gain(), 0.0f);
    EXPECT_FALSE(source->isPlaying()) << "stopped at the first t >= 1";

    CDSoundSourcePanner panner(source, kInterpolationLinear, -1.0f, 1.0f);
    panner.modify(0.5f);
    EXPECT_FLOAT_EQ(source->pan(), 0.0f);
    CDSoundSourcePitchBender bender(source, kInterpolationLinear, 1.0f, 2.0f);
    // The new end value counts for the next modify: halfway from 1 to 3 is 2, where the end given
    // at construction would have led to 1.5.
    bender.setEndValue(3.0f);
    EXPECT_EQ(bender.endValue(), 3.0f);
    bender.modify(0.5f);
    EXPECT_FLOAT_EQ(source->pitch(), 2.0f);

    // This fader works on the gain of the whole engine, the value getEffectsVolume reads back.
    CDSoundEngineFader engineFader(CDAudioManager::sharedManager()->soundEngine(), kInterpolationLinear, 1.0f, 0.5f);
    engineFader.modify(1.0f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.5f);
}

TEST_F(SimpleAudioEngineTest, AMusicFaderPausesItsChannel)
{
    audio->playBackgroundMusic(sound("music.wav", 80000, 8000).c_str(), true);
    CDLongAudioSource* channel = CDAudioManager::sharedManager()->backgroundMusic();
    CDLongAudioSourceFader fader(channel, kInterpolationSCurve, 1.0f, 0.0f);
    // The same flag that stops a sound source only pauses a music channel, so
    // resumeBackgroundMusic is enough to go on afterwards.
    fader.setStopTargetWhenComplete(true);
    fader.modify(0.5f);
    EXPECT_FLOAT_EQ(channel->volume(), 0.5f);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    fader.modify(1.0f);
    EXPECT_FLOAT_EQ(channel->volume(), 0.0f);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(channel->paused()) << "paused, not stopped";
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
}

} // namespace
} // namespace fw::test
