// The effects engine of the simple audio engine: source groups and their
// turn order, the growing buffer table, durations, the master gain and mute,
// blocked groups, the file readers, and life beside the playback engine.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>

#include "AudioTestSupport.h"
#include "audio/ALContextScope.h"
#include "audio/CDAudioFileReaders.h"
#include "audio/CDNotificationCenter.h"
#include "audio/CDSoundEngine.h"
#include "base/AutoreleasePool.h"
#include "platform/FileUtils.h"

namespace fw::test {
namespace {

using namespace Resonance;
using experimental::ALContextScope;

// One second of 16-bit mono silence at 8 kHz.
std::vector<short> silence(size_t frames = 8000)
{
    return std::vector<short>(frames, 0);
}

// Works on an engine made directly by CDSoundEngine::create, without the facade or the manager.
// The helpers load `pcm` under an id, play it and ask OpenAL itself what the source is doing, so
// the engine's answers are checked against the real source state.
class SoundEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = CDSoundEngine::create();
        ASSERT_TRUE(engine);
        ASSERT_TRUE(engine->functioning()) << "no OpenAL device (ALSOFT_DRIVERS=null)";
        // The tests on turn order and groups count on exactly this many sources; with another
        // number their expected ids and refusals would not hold.
        ASSERT_EQ(engine->sourceTotal(), CD_SOURCE_LIMIT);
        pcm = silence();
    }
    void TearDown() override
    {
        // Sound sources still in the pool must go while the engine that owns their OpenAL sources
        // is alive, hence the clearing before the reset.
        PoolManager::getInstance()->getCurrentPool()->clear();
        engine.reset();
        CDNotificationCenter::destroyInstance();
    }

    // The size is given in bytes: the default 8000 samples make 16000 bytes, one second at 8000
    // Hz. A test changes the sound by assigning `pcm` before it calls this.
    bool load(int soundId)
    {
        return engine->loadBufferFromData(soundId, pcm.data(), AL_FORMAT_MONO16,
                                          static_cast<int>(pcm.size() * sizeof(short)), 8000);
    }
    // Plays loop by default, so a source stays busy until something stops or takes it. The result
    // is an OpenAL source id, or a code from kCDPlayRefused up when the play fails.
    uint32_t play(int soundId = 0, int group = 0, bool loop = true)
    {
        return engine->playSound(soundId, group, 1.0f, 0.0f, 1.0f, loop);
    }
    ALint sourceState(uint32_t source)
    {
        ALContextScope scope(engine->openALContext());
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state;
    }
    // 0 means that no buffer is attached. The start value -1 is neither that nor a buffer name, so
    // a query that wrote nothing is not mistaken for a detached source.
    ALint attachedBuffer(uint32_t source)
    {
        ALContextScope scope(engine->openALContext());
        ALint buffer = -1;
        alGetSourcei(source, AL_BUFFER, &buffer);
        return buffer;
    }
    std::string sound(const std::string& name, const SoundSpec& spec = SoundSpec())
    {
        std::string path = folder.path(name);
        EXPECT_TRUE(writeSound(path, spec)) << path;
        return path;
    }

    std::shared_ptr<CDSoundEngine> engine;
    std::vector<short> pcm;
    ScratchFolder folder;
};

TEST_F(SoundEngineTest, AnInterruptibleGroupHandsOutItsSourcesInTurnAndThenCutsTheOldest)
{
    ASSERT_TRUE(load(0));
    std::vector<uint32_t> sources;
    // A new engine has all its sources in group 0, and looping plays keep them busy, so no source
    // comes free by itself during the turn.
    for (int i = 0; i < CD_SOURCE_LIMIT; ++i) {
        sources.push_back(play());
        ASSERT_LT(sources.back(), kCDPlayRefused) << "play " << i;
    }
    // A copy is sorted because `sources` has to keep the order of play for the checks below.
    // std::unique returns the end when it finds no equal neighbours, which in a sorted list means
    // no duplicates.
    std::vector<uint32_t> distinct(sources);
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end()) << "32 different sources";
    EXPECT_EQ(play(), sources[0]) << "the 33rd play takes source 0 again";
    EXPECT_EQ(play(), sources[1]);
    EXPECT_EQ(sourceState(sources[0]), AL_PLAYING);
}

TEST_F(SoundEngineTest, ANonInterruptibleGroupSkipsPlayingSourcesAndRefusesWhenAllPlay)
{
    ASSERT_TRUE(load(0));
    // The two sizes add up to the 32 sources there are; group 0 is small enough to be filled by
    // two plays.
    engine->defineSourceGroups(std::vector<int>{2, 30});
    ASSERT_EQ(engine->sourceGroupTotal(), 2);
    engine->setSourceGroupNonInterruptible(0, true);
    uint32_t first = play(0, 0);
    uint32_t second = play(0, 0);
    ASSERT_LT(first, kCDPlayRefused);
    ASSERT_LT(second, kCDPlayRefused);
    EXPECT_NE(first, second);
    // A group with all its sources busy answers kCDNoFreeSource, a different code from the
    // kCDPlayRefused of a play that is not allowed at all.
    EXPECT_EQ(play(0, 0), kCDNoFreeSource);

    engine->stopSound(second);
    EXPECT_EQ(play(0, 0), second) << "the stopped source is free again";
    EXPECT_LT(play(0, 1), kCDPlayRefused) << "the other group is untouched";
}

TEST_F(SoundEngineTest, SourcesHeldBySoundSourcesAreNeverTaken)
{
    ASSERT_TRUE(load(0));
    // With two sources in the group, holding one leaves exactly one for plain plays, and holding
    // both leaves none.
    engine->defineSourceGroups(std::vector<int>{2});
    CDSoundSource* held = engine->soundSourceForSound(0, 0);
    ASSERT_NE(held, nullptr);
    // The sound source comes back autoreleased, so the test takes its own reference to control
    // when the object goes.
    held->retain();
    EXPECT_EQ(held->soundId(), 0);
    EXPECT_FLOAT_EQ(held->pitch(), 1.0f);
    EXPECT_FLOAT_EQ(held->gain(), 1.0f);
    EXPECT_FLOAT_EQ(held->pan(), 0.0f);
    EXPECT_FALSE(held->looping());

    // The group is interruptible, so the three looping plays cut each other on the one source
    // left. The held source stays out of the turn although it is not playing yet.
    for (int i = 0; i < 3; ++i) {
        uint32_t source = play(0, 0);
        ASSERT_LT(source, kCDPlayRefused);
        EXPECT_NE(source, held->sourceId());
    }
    CDSoundSource* other = engine->soundSourceForSound(0, 0);
    ASSERT_NE(other, nullptr);
    other->retain();
    EXPECT_EQ(play(0, 0), kCDNoFreeSource) << "every source of the group is held";
    EXPECT_EQ(engine->soundSourceForSound(0, 0), nullptr);

    EXPECT_TRUE(held->play());
    EXPECT_TRUE(held->isPlaying());
    held->setMute(true);
    EXPECT_FLOAT_EQ(held->gain(), 1.0f) << "the gain to return to";
    // While muted, gain() reports the stored gain rather than the silence, and setGain changes
    // that stored value; unmuting then brings back 0.4, not the earlier 1.
    held->setGain(0.4f);
    held->setMute(false);
    EXPECT_FLOAT_EQ(held->gain(), 0.4f);

    const uint32_t heldSource = held->sourceId();
    // This gives up the test's reference, but the pool still has one; the object goes, and its
    // source comes free, when the pool is cleared.
    held->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(play(0, 0), heldSource) << "a released sound source frees its source";
    // The pool's reference went with the clearing above, so this is the last one and the source is
    // given back before the engine is reset.
    other->release();
}

TEST_F(SoundEngineTest, TheBufferTableGrowsInStepsOfSixteen)
{
    // 64 slots hold the ids 0 to 63, so id 64 is the first to need more room: 64 + 16 = 80. Id 80
    // in turn is just past that table and takes it to 96.
    EXPECT_EQ(engine->bufferTotal(), 64);
    ASSERT_TRUE(load(64));
    EXPECT_EQ(engine->bufferTotal(), 80);
    ASSERT_TRUE(load(80));
    EXPECT_EQ(engine->bufferTotal(), 96);
    EXPECT_TRUE(engine->validateBufferId(80));
    EXPECT_LT(play(80), kCDPlayRefused);
    EXPECT_FALSE(load(-1));
}

TEST_F(SoundEngineTest, ReloadingAnIdReplacesTheSoundAndDetachesItsSources)
{
    ASSERT_TRUE(load(0));
    uint32_t source = play(0);
    ASSERT_LT(source, kCDPlayRefused);
    ASSERT_EQ(sourceState(source), AL_PLAYING);

    // 4000 samples of two bytes give the 8000 bytes expected below, half the size of the first
    // sound.
    pcm = silence(4000);
    ASSERT_TRUE(load(0));
    EXPECT_EQ(engine->bufferSizeInBytes(0), 8000);
    // OpenAL refuses new data for a buffer that is attached to a source, so a reload has to stop
    // the source and detach the buffer first.
    EXPECT_EQ(sourceState(source), AL_STOPPED);
    EXPECT_EQ(attachedBuffer(source), 0);
    EXPECT_LT(play(0), kCDPlayRefused);
}

TEST_F(SoundEngineTest, DurationFollowsTheFormat)
{
    // The seconds are size / (frequency x channels x bytes per sample): 176400 / (44100 x 2 x 2) =
    // 1 for 16-bit stereo, and 22050 / 44100 = 0.5 for 8-bit mono.
    struct Case {
        int format;
        int size;
        int frequency;
        float seconds;
    } cases[] = {
        {AL_FORMAT_STEREO16, 176400, 44100, 1.0f},
        {AL_FORMAT_MONO16, 88200, 44100, 1.0f},
        {AL_FORMAT_STEREO8, 88200, 44100, 1.0f},
        {AL_FORMAT_MONO8, 22050, 44100, 0.5f},
    };
    // As long as the largest case; the shorter ones use its beginning. All cases load into id 3,
    // so the numbers must also follow a reload.
    std::vector<unsigned char> data(176400, 0);
    for (const Case& c : cases) {
        ASSERT_TRUE(engine->loadBufferFromData(3, data.data(), c.format, c.size, c.frequency)) << c.format;
        EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(3), c.seconds) << c.format;
        EXPECT_EQ(engine->bufferSizeInBytes(3), c.size);
        EXPECT_EQ(engine->bufferFrequencyInHertz(3), c.frequency);
    }
    // Id 4 is in the table but holds nothing, -1 lies before it and 500 beyond its 64 slots. All
    // three must answer -1 without reading outside the table.
    for (int id : {4, -1, 500}) {
        EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(id), -1.0f) << id;
        EXPECT_EQ(engine->bufferSizeInBytes(id), -1) << id;
        EXPECT_EQ(engine->bufferFrequencyInHertz(id), -1) << id;
    }
}

TEST_F(SoundEngineTest, TheMasterGainSurvivesMuting)
{
    engine->setMasterGain(0.5f);
    engine->setMute(true);
    EXPECT_TRUE(engine->mute());
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    {
        // masterGain() reports the stored gain even when muted, so the silence can only be seen on
        // the listener of the engine's own context.
        ALContextScope scope(engine->openALContext());
        float listener = -1.0f;
        alGetListenerf(AL_GAIN, &listener);
        EXPECT_FLOAT_EQ(listener, 0.0f) << "muted means silent";
    }
    engine->setMute(false);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);

    engine->setMute(true);
    engine->setMasterGain(0.3f);
    {
        ALContextScope scope(engine->openALContext());
        float listener = -1.0f;
        alGetListenerf(AL_GAIN, &listener);
        EXPECT_FLOAT_EQ(listener, 0.0f) << "a gain set while muted waits";
    }
    engine->setMute(false);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.3f);
}

TEST_F(SoundEngineTest, ABlockedGroupRefusesEveryPlayUntilUnblocked)
{
    ASSERT_TRUE(load(0));
    uint32_t playing = play(0);
    // Passing true blocks the group and false opens it again; the getter likewise answers true for
    // a blocked group.
    engine->setSourceGroupEnabled(0, true);
    EXPECT_TRUE(engine->sourceGroupEnabled(0));
    EXPECT_EQ(sourceState(playing), AL_STOPPED) << "blocking stops the group";
    EXPECT_EQ(play(0), kCDPlayRefused);
    // Asked twice, because a refused play must not lift the block.
    EXPECT_EQ(play(0), kCDPlayRefused);
    engine->setSourceGroupEnabled(0, false);
    EXPECT_LT(play(0), kCDPlayRefused);
}

TEST_F(SoundEngineTest, RefusedPlaysAndDisabling)
{
    EXPECT_EQ(play(0), kCDPlayRefused) << "nothing loaded";
    ASSERT_TRUE(load(0));
    // Without a call to defineSourceGroups there is only group 0, so group 7 has to be turned down
    // rather than looked up.
    EXPECT_EQ(play(0, 7), kCDPlayRefused) << "no such group";
    uint32_t source = play(0);
    engine->setEnabled(false);
    EXPECT_EQ(sourceState(source), AL_STOPPED);
    EXPECT_EQ(play(0), kCDPlayRefused);
    engine->setEnabled(true);
    EXPECT_FALSE(engine->loadBuffer(1, folder.path("missing.wav")));
    EXPECT_EQ(play(1), kCDPlayRefused) << "a failed load leaves the record failed";

    // The first 20 sources fit; another 20 would make 40 of 32, so the second group is dropped
    // while the first stays.
    engine->defineSourceGroups(std::vector<int>{20, 20});
    EXPECT_EQ(engine->sourceGroupTotal(), 1) << "groups beyond the 32 sources are refused";
}

TEST_F(SoundEngineTest, LoadsFilesBesideTheResourceFolderAndInTheBackground)
{
    SoundSpec spec;
    spec.frames = 2000;
    sound("a.wav", spec);
    sound("b.ogg", SoundSpec{SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 22050, 2000});
    // The resource root is shared by the whole process, so it is kept here and put back at the end
    // for the tests that follow.
    const std::string previousRoot = FileUtils::getInstance()->getDefaultResourceRootPath();
    FileUtils::getInstance()->setDefaultResourceRootPath(folder.root().string());
    // A relative name is completed when the file lies in the resource root; a name not found there
    // and an absolute path come back unchanged.
    EXPECT_EQ(CDUtilities::fullPathFromRelativePath("a.wav"), folder.path("a.wav"));
    EXPECT_EQ(CDUtilities::fullPathFromRelativePath("none.wav"), "none.wav");
    EXPECT_EQ(CDUtilities::fullPathFromRelativePath("/abs/x.wav"), "/abs/x.wav");
    ASSERT_TRUE(engine->loadBuffer(0, "a.wav"));

    // Atomic because the loop below reads it while the load is still running, and nothing in that
    // loop runs a main-thread queue for the notice.
    std::atomic<bool> complete{false};
    CDNotificationCenter::getInstance()->addObserver(this, kCDN_AsynchLoadComplete, [&] { complete = true; });
    // Ids 1 and 2 fit the first 64 slots; 200 makes the loader grow the table while the main
    // thread is using it.
    engine->loadBuffersAsynchronously(
        {CDBufferLoadRequest(1, "a.wav"), CDBufferLoadRequest(2, "b.ogg"), CDBufferLoadRequest(200, "b.ogg")});
    // The main thread plays on while the loader grows the table.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The time limit turns a notice that does not come into a failed assertion instead of a test
    // that hangs. Id 200 is asked for over and over, its answer ignored, to read the table while
    // it may be growing.
    while (!complete.load() && std::chrono::steady_clock::now() < deadline) {
        EXPECT_LT(play(0, 0, false), kCDPlayRefused);
        engine->validateBufferId(200);
    }
    ASSERT_TRUE(complete.load());
    EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
    // Steps of 16 from 64 pass id 200 first at 64 + 9 x 16 = 208.
    EXPECT_EQ(engine->bufferTotal(), 208);
    for (int id : {1, 2, 200}) {
        EXPECT_TRUE(engine->validateBufferId(id)) << id;
    }
    EXPECT_EQ(engine->bufferFrequencyInHertz(2), 22050);
    FileUtils::getInstance()->setDefaultResourceRootPath(previousRoot);
    // The observer refers to the local `complete`, so it has to be gone before the function
    // returns.
    CDNotificationCenter::getInstance()->removeAllObservers(this);
}

TEST_F(SoundEngineTest, LivesBesideThePlaybackEngineWithoutTouchingItsContext)
{
    ASSERT_TRUE(experimental::AudioEngine::lazyInit());
    // From here on the playback engine's context is the current one, so the effects engine has to
    // switch to its own for its work and put this one back.
    ALCcontext* playbackContext = alcGetCurrentContext();
    ASSERT_NE(playbackContext, nullptr);
    ASSERT_NE(playbackContext, engine->openALContext());

    ASSERT_TRUE(load(0));
    uint32_t source = play(0);
    EXPECT_LT(source, kCDPlayRefused);
    EXPECT_EQ(sourceState(source), AL_PLAYING);
    EXPECT_EQ(alcGetCurrentContext(), playbackContext) << "the playback engine keeps its context";

    std::string path = sound("music.wav");
    int id = experimental::AudioEngine::play2d(path, true);
    EXPECT_NE(id, experimental::AudioEngine::INVALID_AUDIO_ID);
    MainThread main;
    // The sound reaches PLAYING some time after play2d returns, so the main thread's work is run
    // until it does.
    EXPECT_TRUE(main.pumpUntil(
        [&] { return experimental::AudioEngine::getState(id) == experimental::AudioEngine::AudioState::PLAYING; }));
    EXPECT_LT(play(0), kCDPlayRefused);
    // The playback engine is closed before the session it used, and the last pump runs what they
    // left for the main thread.
    experimental::AudioEngine::end();
    experimental::AudioSessionStandIn::destroyInstance();
    main.pump();
}

TEST_F(SoundEngineTest, APlayWithoutItsContextFailsAndAsksForItBack)
{
    ASSERT_TRUE(load(0));
    int notices = 0;
    CDNotificationCenter::getInstance()->addObserver(this, kCDN_BadAlContext, [&] { ++notices; });
    engine->setContextCurrent(false);
    // Without its context the play cannot get a source, so the answer is kCDNoFreeSource and not
    // kCDPlayRefused, and one kCDN_BadAlContext notice goes out.
    EXPECT_EQ(play(0), kCDNoFreeSource);
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(load(1));
    engine->setContextCurrent(true);
    EXPECT_LT(play(0), kCDPlayRefused);
    // Still one: neither the failed load nor the play after the context came back posted another.
    EXPECT_EQ(notices, 1);
    CDNotificationCenter::getInstance()->removeAllObservers(this);
}

// --- the file readers ---

struct ReaderCase {
    // The extension of this name is what the choice of reader depends on; the content is set by
    // `format` alone.
    const char* name;
    int format;
    int channels;
    bool read;
    // The OpenAL format expected of the data; not looked at when `read` is false, where the table
    // has 0.
    int alFormat;
};

class SoundFileReaders : public ::testing::TestWithParam<ReaderCase> {
protected:
    ScratchFolder folder;
};

TEST_P(SoundFileReaders, ChooseTheReaderByExtension)
{
    const ReaderCase& c = GetParam();
    SoundSpec spec;
    spec.format = c.format;
    spec.channels = c.channels;
    spec.frames = 1000;
    std::string path = folder.path(c.name);
    ASSERT_TRUE(writeSound(path, spec));
    CDAudioData data;
    ASSERT_EQ(CDReadAudioFileData(path, &data), c.read);
    // A refused file must leave no bytes behind, so a caller cannot take a partial result for
    // sound.
    if (!c.read) {
        EXPECT_TRUE(data.bytes.empty());
        return;
    }
    EXPECT_EQ(data.format, c.alFormat);
    EXPECT_EQ(data.frequency, 44100);
    // For 16-bit stereo, 1000 frames x 2 channels x 2 bytes make 4000 bytes.
    const size_t bytesPerSample = (c.alFormat == AL_FORMAT_MONO8 || c.alFormat == AL_FORMAT_STEREO8) ? 1 : 2;
    EXPECT_EQ(data.bytes.size(), 1000u * c.channels * bytesPerSample);
    // Only files written as 16-bit PCM keep the ramp exactly; 8-bit ones lose its low bits, even
    // when they are decoded to 16 bits.
    if (bytesPerSample == 2 && (c.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16) {
        short last = 0;
        // Copied because a byte vector promises no alignment for a short. The last sample shows
        // that nothing was cut or shifted: for stereo, (999 x 7 + 5003) - 15000 = -3004.
        std::memcpy(&last, data.bytes.data() + data.bytes.size() - 2, 2);
        EXPECT_EQ(last, sampleAt(999, c.channels - 1));
    }
}

// The .wav names and the one without extension keep 8 bits as they are, while 24-bit, float and
// three-channel wav files are refused. Three channels are refused for flac as well, since no
// OpenAL mono or stereo format fits them.
INSTANTIATE_TEST_SUITE_P(
    Files, SoundFileReaders,
    ::testing::Values(ReaderCase{"capital.WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, true, AL_FORMAT_MONO8},
                      ReaderCase{"stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, true, AL_FORMAT_STEREO16},
                      ReaderCase{"noextension", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, true, AL_FORMAT_STEREO8},
                      // A wav file under another name is decoded to 16 bits.
                      ReaderCase{"bytes.snd", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, true, AL_FORMAT_MONO16},
                      ReaderCase{"mono.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, true, AL_FORMAT_MONO16},
                      ReaderCase{"stereo.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, true, AL_FORMAT_STEREO16},
                      ReaderCase{"deep.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, false, 0},
                      ReaderCase{"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, false, 0},
                      ReaderCase{"three.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, false, 0},
                      ReaderCase{"three.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 3, false, 0}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) {
        // googletest accepts only letters, digits and underscores in a test name, so stereo.wav
        // becomes stereo_wav. The results must stay distinct, which the extensions ensure for
        // three.wav and three.flac.
        std::string name = info.param.name;
        for (char& ch : name) {
            if (ch == '.') {
                ch = '_';
            }
        }
        return name;
    });

TEST(SoundFileReaders, ATruncatedWavGivesWhatItHoldsAndJunkGivesNothing)
{
    ScratchFolder folder;
    SoundSpec spec;
    spec.frames = 5000;
    std::string path = folder.path("cut.wav");
    ASSERT_TRUE(writeSound(path, spec));
    // Leaves the 44-byte header, 1000 samples of two bytes and one odd byte. The header still
    // announces 5000 frames, so the reader has to go by the real length and drop the half sample.
    std::filesystem::resize_file(path, 44 + 2 * 1000 + 1);
    CDAudioData data;
    ASSERT_TRUE(CDReadPcmFile(path, &data));
    EXPECT_EQ(data.bytes.size(), 2000u) << "whole frames of what is there";

    std::string junk = folder.path("junk.wav");
    // The unnamed stream closes at the end of the statement, so the text is on disk before it is
    // read.
    std::ofstream(junk) << "RIFF but not really a sound file";
    EXPECT_FALSE(CDReadAudioFileData(junk, &data));
    EXPECT_FALSE(CDReadAudioFileData(folder.path("missing.ogg"), &data));
}

} // namespace
} // namespace fw::test
