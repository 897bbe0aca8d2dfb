// The audio engine as scripts use it: ids, records and their states, the
// instance limits and profiles, the finish function, the source pool and the
// engine's update, on OpenAL's null device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "AudioTestSupport.h"
#include "ManualClock.h"
#include "audio/AudioEngineImpl.h"
#include "platform/FileUtils.h"

namespace fw::test {
namespace {

using experimental::AudioProfile;

// 0.05 s: ends long before any wait gives up.
SoundSpec blip()
{
    SoundSpec spec;
    spec.frames = 2205;
    return spec;
}

// The tests take the scratch folder, the log capture and helpers such as sound() and playStarted()
// from the base class. They call main.pump() themselves to run the main thread's queued work, so a
// test can look at the engine before and after such a pass.
class AudioEngineTest : public AudioTest {};

TEST_F(AudioEngineTest, PlayingAMissingFileFailsSilently)
{
    // Cleared so that lines logged during the set-up do not count against the check below.
    log.clear();
    EXPECT_EQ(Engine::play2d(folder.path("missing.wav")), Engine::INVALID_AUDIO_ID);
    EXPECT_TRUE(log.all().empty());
}

// Looping sounds fill the limit of 24, because a loop does not end by itself and the number of
// live sounds changes only when the test stops one.
TEST_F(AudioEngineTest, TheGlobalLimitRefusesStartsBeyondTheMaximum)
{
    std::string path = sound("loop.wav");
    std::vector<int> ids;
    for (int i = 0; i < 24; ++i) {
        ids.push_back(Engine::play2d(path, true));
        ASSERT_NE(ids.back(), Engine::INVALID_AUDIO_ID);
    }
    EXPECT_EQ(Engine::play2d(path), Engine::INVALID_AUDIO_ID);
    EXPECT_TRUE(log.has("Fail to play " + path + " cause by limited max instance of AudioEngine"));

    // Values just outside the range, 0 and 25, and a negative one. A refused value must leave the
    // old limit in place.
    for (int refused : {0, 25, -1}) {
        EXPECT_FALSE(Engine::setMaxAudioInstance(refused)) << refused;
    }
    EXPECT_EQ(Engine::getMaxAudioInstance(), 24);

    // Lowering the limit does not stop sounds that already play; it only refuses new ones until
    // fewer than 10 are live. After the 14th stop 24 - 13 - 1 = 10 remain, which is still too
    // many, and the next stop leaves 9.
    EXPECT_TRUE(Engine::setMaxAudioInstance(10));
    for (int i = 0; i < 14; ++i) {
        Engine::stop(ids[i]);
        EXPECT_EQ(Engine::play2d(path), Engine::INVALID_AUDIO_ID) << "still " << 24 - i - 1 << " live";
    }
    Engine::stop(ids[14]);
    // Two passes, because the first pass of the update only starts its clock.
    main.pump();
    main.pump(); // the update gives the stopped players' sources back
    EXPECT_NE(Engine::play2d(path), Engine::INVALID_AUDIO_ID) << "9 live";
}

// Both sounds loop so that they keep their places under the profile until the test stops one.
TEST_F(AudioEngineTest, AProfileLimitsItsLiveInstances)
{
    std::string path = sound("a.wav");
    AudioProfile profile;
    profile.name = "ui";
    profile.maxInstances = 2;
    int first = Engine::play2d(path, true, 1.0f, &profile);
    EXPECT_NE(first, Engine::INVALID_AUDIO_ID);
    EXPECT_NE(Engine::play2d(path, true, 1.0f, &profile), Engine::INVALID_AUDIO_ID);
    EXPECT_EQ(Engine::play2d(path, true, 1.0f, &profile), Engine::INVALID_AUDIO_ID);
    EXPECT_TRUE(log.has("Fail to play " + path + " cause by limited max instance of AudioProfile"));

    EXPECT_NE(Engine::play2d(path), Engine::INVALID_AUDIO_ID) << "a sound without a profile is not limited";
    // The place under the profile is free as soon as the sound is stopped, with no pump in
    // between. The source itself is given back later, but here plenty of others are unused.
    Engine::stop(first);
    EXPECT_NE(Engine::play2d(path, true, 1.0f, &profile), Engine::INVALID_AUDIO_ID);

    // Another profile object of the same name: its values govern the name.
    AudioProfile wider;
    wider.name = "ui";
    wider.maxInstances = 3;
    // Two "ui" sounds are live at this point, so this third start fits only if the new limit of 3
    // has replaced the old limit of 2.
    EXPECT_NE(Engine::play2d(path, true, 1.0f, &wider), Engine::INVALID_AUDIO_ID);
    EXPECT_EQ(Engine::getProfile("ui")->maxInstances, 3u);
    EXPECT_EQ(Engine::getProfile(first), nullptr) << "a stopped sound has no record";
    EXPECT_EQ(Engine::getProfile("unknown"), nullptr);
}

TEST_F(AudioEngineTest, AProfileKeepsAMinimumDelayBetweenStarts)
{
    // Time as the engine sees it now moves only through advance(), so the delays below are exact
    // and need no real waiting.
    ManualClock::Installed clock;
    clock.clock.advance(100.0);
    std::string path = sound("a.wav");
    AudioProfile profile;
    profile.name = "steps";
    profile.minDelay = 0.5;

    EXPECT_NE(Engine::play2d(path, false, 1.0f, &profile), Engine::INVALID_AUDIO_ID) << "the first start never waits";
    clock.clock.advance(0.2);
    EXPECT_EQ(Engine::play2d(path, false, 1.0f, &profile), Engine::INVALID_AUDIO_ID);
    EXPECT_TRUE(log.has("Fail to play " + path + " cause by limited minimum delay"));
    // The delay runs from the last start that succeeded: 0.2 + 0.31 = 0.51 s, just over the
    // minimum of 0.5. If the refused attempt had restarted the count, only 0.31 s would have
    // passed and this start would fail too.
    clock.clock.advance(0.31);
    EXPECT_NE(Engine::play2d(path, false, 1.0f, &profile), Engine::INVALID_AUDIO_ID);
}

TEST_F(AudioEngineTest, TheDefaultProfileLimitsSoundsWithoutAProfileOnceItExists)
{
    std::string path = sound("a.wav");
    int before = Engine::play2d(path, true);
    EXPECT_EQ(Engine::getProfile(before), nullptr);

    // The default profile comes into being with this call. The sound started before it keeps no
    // profile, and later calls return the same record.
    AudioProfile* defaults = Engine::getDefaultProfile();
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(Engine::getDefaultProfile(), defaults);
    // The pointer leads to the engine's own record, so the change takes effect at once without
    // handing the profile back.
    defaults->maxInstances = 1;
    int limited = Engine::play2d(path, true);
    EXPECT_NE(limited, Engine::INVALID_AUDIO_ID) << "the earlier sound is not counted under it";
    EXPECT_EQ(Engine::getProfile(limited), defaults);
    EXPECT_EQ(Engine::play2d(path, true), Engine::INVALID_AUDIO_ID);
    // Naming the default profile outright counts against the same record as giving no profile, so
    // this is refused as well.
    EXPECT_EQ(Engine::play2d(path, true, 1.0f, defaults), Engine::INVALID_AUDIO_ID);
}

// Follows one sound across the pass that tells the engine it has started. Before that pass its
// length is unknown, its position is 0, and seeking or pausing has no effect.
TEST_F(AudioEngineTest, ASoundIsInitialisingUntilTheMainThreadLearnsItStarted)
{
    SoundSpec spec;
    spec.frames = 44100;
    std::string path = sound("second.wav", spec);
    // Loads the data first; otherwise the start would also have to wait for the file.
    ASSERT_TRUE(preloaded(path));

    int id = Engine::play2d(path, true);
    // Loaded before, so the source started inside play2d; the record waits
    // for the main thread's next pass.
    EXPECT_EQ(Engine::getState(id), State::INITIALIZING);
    EXPECT_EQ(Engine::getDuration(id), Engine::TIME_UNKNOWN);
    EXPECT_EQ(Engine::getCurrentTime(id), 0.0f);
    EXPECT_FALSE(Engine::setCurrentTime(id, 0.1f));
    Engine::pause(id);
    EXPECT_EQ(Engine::getState(id), State::INITIALIZING);

    main.pump();
    EXPECT_EQ(Engine::getState(id), State::PLAYING);
    EXPECT_FLOAT_EQ(Engine::getDuration(id), 1.0f);
    EXPECT_TRUE(Engine::setCurrentTime(id, 0.5f));
    // Not an exact comparison, since the sound plays on between the two calls.
    EXPECT_GE(Engine::getCurrentTime(id), 0.5f);
}

// Uses playStarted so that both sounds are past the initialising state, in which a pause is
// ignored.
TEST_F(AudioEngineTest, PauseAndResumeMoveOnlyStartedSounds)
{
    std::string path = sound("a.wav");
    int a = playStarted(path, true);
    int b = playStarted(path, true);

    Engine::pause(a);
    EXPECT_EQ(Engine::getState(a), State::PAUSED);
    Engine::resume(b);
    EXPECT_EQ(Engine::getState(b), State::PLAYING) << "resuming a playing sound changes nothing";
    Engine::pauseAll();
    EXPECT_EQ(Engine::getState(b), State::PAUSED);
    // Resuming one sound must leave the other paused, which is why b is left for resumeAll to
    // wake.
    Engine::resume(a);
    EXPECT_EQ(Engine::getState(a), State::PLAYING);
    Engine::resumeAll();
    EXPECT_EQ(Engine::getState(b), State::PLAYING);
    // An id without a record reports ERROR, the same answer that stopped and failed sounds give in
    // later tests.
    EXPECT_EQ(Engine::getState(12345), State::ERROR);
}

TEST_F(AudioEngineTest, RecordsKeepVolumeAndLoopAndReportUnknownIds)
{
    std::string path = sound("a.wav");
    int id = Engine::play2d(path, false, 7.0f);
    EXPECT_EQ(Engine::getVolume(id), 1.0f) << "clamped when started";

    // Values outside 0 to 1 are held at the nearer end, so -3 becomes 0 and 2 becomes 1. NaN is
    // neither below nor above any bound, so it needs its own row; it must end up as 1 and not be
    // stored.
    struct Case {
        float given;
        float kept;
    } volumes[] = {{0.25f, 0.25f}, {-3.0f, 0.0f}, {2.0f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
    for (const Case& c : volumes) {
        Engine::setVolume(id, c.given);
        EXPECT_EQ(Engine::getVolume(id), c.kept) << c.given;
    }
    Engine::setLoop(id, true);
    EXPECT_TRUE(Engine::isLoop(id));

    log.clear();
    EXPECT_FALSE(Engine::isLoop(12345));
    EXPECT_EQ(Engine::getVolume(12345), 0.0f);
    // The whole log is compared, in call order, so each query on an unknown id must log one line
    // and no more. The values returned with it are false and 0.
    EXPECT_EQ(log.all(),
              (std::vector<std::string>{"AudioEngine::isLoop-->The audio instance 12345 is non-existent",
                                        "AudioEngine::getVolume-->The audio instance 12345 is non-existent"}));
}

// The sound is started by its bare file name and found through a search path. The finish function
// must receive that bare name and not the full path it was resolved to.
TEST_F(AudioEngineTest, TheFinishFunctionRunsOnceWithThePathAsGivenAfterTheIdIsGone)
{
    sound("finish-blip.wav", blip());
    // The search paths belong to a shared FileUtils object, so they are saved here and put back at
    // the end for the sake of other tests.
    std::vector<std::string> searchPaths = FileUtils::getInstance()->getSearchPaths();
    FileUtils::getInstance()->addSearchPath(folder.root().string());

    struct Call {
        int id;
        std::string path;
        State stateInside;
    };
    std::vector<Call> calls;
    int id = Engine::play2d("finish-blip.wav");
    ASSERT_NE(id, Engine::INVALID_AUDIO_ID);
    Engine::setFinishCallback(id, [&](int finished, const std::string& path) {
        // The state is asked for inside the call, because ERROR at that moment shows the record
        // was removed before the function ran.
        calls.push_back({finished, path, Engine::getState(finished)});
    });
    EXPECT_TRUE(main.pumpUntil([&] { return !calls.empty(); }));
    // Further passes give a wrong second call the chance to arrive before the calls are counted.
    main.pump();
    main.pump();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].id, id);
    EXPECT_EQ(calls[0].path, "finish-blip.wav");
    EXPECT_EQ(calls[0].stateInside, State::ERROR);

    FileUtils::getInstance()->setSearchPaths(searchPaths);
}

TEST_F(AudioEngineTest, StoppedUncachedAndLoopingSoundsNeverFinish)
{
    // The stopped and uncached sounds last a second, so that on a loaded
    // machine neither can end by itself while the next one is starting; the
    // marker outlasts them.
    SoundSpec second;
    // At 44100 frames to the second these sounds last 1 s, and the marker's 52920 frames last 1.2
    // s.
    second.frames = 44100;
    SoundSpec longer;
    longer.frames = 52920;
    std::string stopped = sound("stopped.wav", second);
    std::string uncached = sound("uncached.wav", second);
    std::string looping = sound("looping.wav", blip());
    std::string marker = sound("marker.wav", longer);
    std::vector<int> finished;
    // All four sounds share this function, so the list of ids shows exactly which of them reported
    // a finish.
    auto record = [&](int id, const std::string&) { finished.push_back(id); };

    int loop = playStarted(looping, true);
    Engine::setFinishCallback(loop, record);
    int a = playStarted(stopped);
    Engine::setFinishCallback(a, record);
    int b = playStarted(uncached);
    Engine::setFinishCallback(b, record);
    Engine::stop(a);
    Engine::uncache(uncached);
    EXPECT_EQ(Engine::getState(a), State::ERROR);
    EXPECT_EQ(Engine::getState(b), State::ERROR);

    // By the time a later, longer sound has ended, the others would have
    // ended too.
    int m = playStarted(marker);
    Engine::setFinishCallback(m, record);
    EXPECT_TRUE(main.pumpUntil([&] { return !finished.empty(); }));
    main.pump();
    // Only the marker may be in the list. The 0.05 s loop has gone past its end more than twenty
    // times by now, and it must still be playing.
    EXPECT_EQ(finished, std::vector<int>{m});
    EXPECT_EQ(Engine::getState(loop), State::PLAYING);
}

// Stopping removes a sound's record at once, but its source returns to the pool only when the
// update runs. With 24 loops all the sources are taken, so the gap between the two can be seen.
TEST_F(AudioEngineTest, AStoppedSoundsSourceIsFreeOnlyAfterTheNextUpdate)
{
    std::string path = sound("loop.wav");
    std::vector<int> ids;
    for (int i = 0; i < 24; ++i) {
        ids.push_back(Engine::play2d(path, true));
    }
    auto* playback = Engine::getPlaybackEngine();
    EXPECT_TRUE(playback->isUpdateScheduled());
    main.pump(); // the update's first pass only starts its clock

    Engine::stop(ids[0]);
    log.clear();
    EXPECT_EQ(Engine::play2d(path, true), Engine::INVALID_AUDIO_ID) << "all 24 sources still held";
    // Only 23 sounds are live, so the instance limit does not apply and its message must not
    // appear. The start fails for want of a source, and does so silently.
    EXPECT_TRUE(log.all().empty());
    main.pump();
    EXPECT_NE(Engine::play2d(path, true), Engine::INVALID_AUDIO_ID);

    // With no player left the update takes itself off the schedule; the next start must put it
    // back, or stopped sources would no longer be collected.
    Engine::stopAll();
    main.pump();
    EXPECT_FALSE(playback->isUpdateScheduled()) << "unscheduled once no player is left";
    EXPECT_NE(Engine::play2d(path, true), Engine::INVALID_AUDIO_ID);
    EXPECT_TRUE(playback->isUpdateScheduled());
}

// Covers both ways to drop a sound early. Whether the load has finished by then or not, neither
// sound may start later or call its finish function.
TEST_F(AudioEngineTest, StoppingOrUncachingASoundWhoseFileIsStillLoadingNeverStartsIt)
{
    SoundSpec spec;
    spec.channels = 2;
    // In 16-bit stereo this is 262144 * 4 bytes, or 1 MiB, which makes it more likely that the
    // load is still running when the sound is dropped.
    spec.frames = 262144;
    std::string stopped = sound("stopped.wav", spec);
    std::string uncached = sound("uncached.wav", spec);
    bool finished = false;
    auto record = [&](int, const std::string&) { finished = true; };

    int a = Engine::play2d(stopped);
    Engine::setFinishCallback(a, record);
    Engine::stop(a); // waits for a load under way, so the start sees the stop
    int b = Engine::play2d(uncached);
    Engine::setFinishCallback(b, record);
    Engine::uncache(uncached); // waits for the load, then drops the data
    EXPECT_EQ(Engine::getState(a), State::ERROR);
    EXPECT_EQ(Engine::getState(b), State::ERROR);

    // Stopping a sound does not spoil its file: the data can still be loaded and used.
    EXPECT_TRUE(preloaded(stopped));
    main.pump();
    main.pump();
    EXPECT_FALSE(Engine::getPlaybackEngine()->isUpdateScheduled()) << "both players are gone";
    EXPECT_FALSE(finished);
    // Uncaching is not final either; the same file must load afresh and play.
    playStarted(uncached);
}

// A file with three channels exists but is refused by the decoder, so play2d hands out an id and
// the failure shows only later. The record then goes away without a call to the finish function,
// since nothing was played.
TEST_F(AudioEngineTest, ASoundWhoseFileFailsToLoadIsDroppedWithoutFinishing)
{
    SoundSpec threeChannels;
    threeChannels.channels = 3;
    std::string path = sound("three.wav", threeChannels);
    bool finished = false;
    int id = Engine::play2d(path);
    ASSERT_NE(id, Engine::INVALID_AUDIO_ID) << "the file exists; its load fails later";
    Engine::setFinishCallback(id, [&](int, const std::string&) { finished = true; });
    EXPECT_TRUE(main.pumpUntil([&] { return Engine::getState(id) == State::ERROR; }));
    EXPECT_FALSE(finished);
    EXPECT_TRUE(log.has("D/AudioEngine-inl (423): AudioEngineImpl::_play2d, cache was destroyed or not ready!"));

    // The failure is kept: a preload reports it at once.
    int result = -1;
    Engine::preload(path, [&](bool ok) { result = ok; });
    EXPECT_EQ(result, 0);
}

TEST_F(AudioEngineTest, PreloadReportsTheLoadOnTheMainThread)
{
    SoundSpec threeChannels;
    threeChannels.channels = 3;
    std::string bad = sound("three.wav", threeChannels);
    std::string good = sound("good.wav");

    struct Case {
        std::string path;
        bool ok;
    } cases[] = {{good, true}, {bad, false}};
    // The good file shares the loop with the bad one, so that a preload which gave every file the
    // same answer would fail.
    for (const Case& c : cases) {
        EXPECT_EQ(preloaded(c.path), c.ok) << c.path;
    }
    EXPECT_TRUE(log.has("E/AudioDecoder (72): (fileFormat.mChannelsPerFrame > 2) failed, message: "
                        "Unsupported Format, channel count is greater than stereo!"));

    int missing = -1;
    // There is nothing to load for a missing file, so the answer comes during the call, without a
    // pump.
    Engine::preload(folder.path("missing.wav"), [&](bool ok) { missing = ok; });
    EXPECT_EQ(missing, 0) << "at once";
}

// Ids restart at 0 with each new engine, so a message left over from the old engine would carry
// the id of a new sound. The test sets up just that clash and checks that the message is dropped.
TEST_F(AudioEngineTest, EndForgetsTheOldIdsAndTheNextEngineStartsAfresh)
{
    std::string good = sound("good.wav");
    ASSERT_TRUE(preloaded(good));
    int old = Engine::play2d(good, true);
    EXPECT_EQ(old, 0);
    // The old sound's "started" news is still queued for the main thread.
    Engine::end();
    // From here until the next play2d the engine has ended, and calls with its old id or path must
    // be harmless.
    EXPECT_EQ(Engine::getState(old), State::ERROR);
    Engine::uncache(good);
    Engine::stop(old);

    // This file cannot be decoded, so the new sound can never reach PLAYING by itself. If it did,
    // only the old sound's message could have caused it.
    SoundSpec threeChannels;
    threeChannels.channels = 3;
    int fresh = Engine::play2d(sound("three.wav", threeChannels));
    EXPECT_EQ(fresh, 0) << "ids start again at 0";
    main.pump();
    EXPECT_NE(Engine::getState(fresh), State::PLAYING) << "the old engine's news does not reach the new id";
}

// The observer below captures nothing, so it collects the profiles in this shared list, which must
// be cleared before each use.
std::vector<AudioProfile*>& releasedProfiles()
{
    static std::vector<AudioProfile*> released;
    return released;
}

TEST_F(AudioEngineTest, EndTellsTheObserverAboutEveryProfileRecordItFrees)
{
    std::string path = sound("a.wav");
    AudioProfile ui;
    ui.name = "ui";
    ASSERT_NE(Engine::play2d(path, true, 1.0f, &ui), Engine::INVALID_AUDIO_ID);
    // The pointers are fetched while the engine still owns the records. After end() they are only
    // compared as addresses and must not be followed.
    AudioProfile* named = Engine::getProfile("ui");
    ASSERT_NE(named, nullptr);
    EXPECT_NE(named, &ui) << "the engine keeps its own record";
    AudioProfile* defaults = Engine::getDefaultProfile();

    releasedProfiles().clear();
    Engine::setProfileReleaseObserver([](AudioProfile* profile) { releasedProfiles().push_back(profile); });
    Engine::end();
    // Taken off again so that a later end() does not report to this test's list.
    Engine::setProfileReleaseObserver(nullptr);
    // Two records: the engine's copy of "ui" and the default profile. The caller's own object is
    // not among them, since the engine does not free it.
    EXPECT_EQ(releasedProfiles().size(), 2u);
    EXPECT_NE(std::find(releasedProfiles().begin(), releasedProfiles().end(), named), releasedProfiles().end());
    EXPECT_NE(std::find(releasedProfiles().begin(), releasedProfiles().end(), defaults), releasedProfiles().end());
    EXPECT_EQ(Engine::getProfile("ui"), nullptr);
}

// Both functions change the engine while it is in the middle of reporting a finish: the first adds
// a sound, the second ends the engine itself. The code that calls them must therefore not rely on
// records or an engine it held before the call.
TEST_F(AudioEngineTest, AFinishFunctionMayStartAnotherSoundOrEndTheEngine)
{
    std::string first = sound("first.wav", blip());
    std::string next = sound("next.wav", blip());
    int started = Engine::INVALID_AUDIO_ID;
    int id = Engine::play2d(first);
    Engine::setFinishCallback(id, [&](int, const std::string&) { started = Engine::play2d(next); });
    EXPECT_TRUE(main.pumpUntil([&] { return started != Engine::INVALID_AUDIO_ID; }));
    // Waits until the second sound really plays, which shows that a start made inside a finish
    // function goes through as usual.
    EXPECT_TRUE(main.pumpUntil([&] { return Engine::getState(started) == State::PLAYING; }));

    bool ended = false;
    Engine::setFinishCallback(started, [&](int, const std::string&) {
        Engine::end();
        ended = true;
    });
    EXPECT_TRUE(main.pumpUntil([&] { return ended; }));
    // Asking for the playback engine after end() gives null and does not create a new one; only
    // the play2d that follows does.
    EXPECT_EQ(Engine::getPlaybackEngine(), nullptr);
    EXPECT_NE(Engine::play2d(first), Engine::INVALID_AUDIO_ID) << "a new engine on the next call";
}

} // namespace
} // namespace fw::test
