// Files above 1 MiB of PCM play through three buffers that the player's own
// thread refills: it ends, loops, seeks and stops with the sound.
#include <gtest/gtest.h>

#include <optional>

#include "AudioTestSupport.h"
#include "audio/ALContextScope.h"
#include "audio/AudioCache.h"
#include "audio/AudioEngineImpl.h"
#include "audio/AudioPlayer.h"

namespace fw::test {
namespace {

using experimental::AudioPlayer;

// Starves every streamed source: the streaming threads reach OpenAL through
// the process's current context, which is taken away, so they refill
// nothing, while this thread's calls (the engine's too) go through a context
// of its own. The sources play what they hold and stop.
class StreamsHeldBack {
public:
    // Making a context current clears the thread's own: the scope comes after.
    StreamsHeldBack() : _context(alcGetCurrentContext())
    {
        alcMakeContextCurrent(nullptr);
        _scope.emplace(_context);
    }
    ~StreamsHeldBack() { release(); }
    StreamsHeldBack(const StreamsHeldBack&) = delete;
    StreamsHeldBack& operator=(const StreamsHeldBack&) = delete;

    bool ok() const { return _scope && _scope->ok(); }
    void release()
    {
        if (_scope) {
            _scope.reset();
            alcMakeContextCurrent(_context);
        }
    }

private:
    ALCcontext* _context;
    std::optional<experimental::ALContextScope> _scope;
};

// A streamed file of ten 0.1 s buffers.
SoundSpec oneSecondStream()
{
    SoundSpec spec = shortStream();
    spec.frames = 768000;
    return spec;
}

class AudioStreamingTest : public AudioTest {
protected:
    static AudioPlayer* player(int id) { return Engine::getPlaybackEngine()->findPlayer(id); }
    static ALint sourceState(int id)
    {
        ALint state = 0;
        if (AudioPlayer* p = player(id)) {
            alGetSourcei(p->getSource(), AL_SOURCE_STATE, &state);
        }
        return state;
    }
    // Waits without running the main thread, so the engine removes no player.
    template <class Pred>
    static bool waitFor(Pred done)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
};

TEST_F(AudioStreamingTest, AStreamThatDoesNotLoopEndsAndIsFinishedByTheUpdate)
{
    std::string path = sound("stream.wav", shortStream());
    std::vector<std::string> finished;
    int id = Engine::play2d(path);
    Engine::setFinishCallback(id, [&](int, const std::string& file) { finished.push_back(file); });
    EXPECT_TRUE(main.pumpUntil([&] { return Engine::getState(id) == State::PLAYING; }));
    EXPECT_NEAR(Engine::getDuration(id), 262145.0f / 768000.0f, 1e-6);
    EXPECT_TRUE(main.pumpUntil([&] { return !finished.empty(); }));
    EXPECT_EQ(finished, std::vector<std::string>{path});
    EXPECT_EQ(Engine::getState(id), State::ERROR);
}

TEST_F(AudioStreamingTest, ALoopingStreamWrapsItsTimeAndEndsOnlyWhenTheLoopIsTurnedOff)
{
    std::string path = sound("stream.wav", shortStream());
    bool finished = false;
    int id = playStarted(path, true);
    Engine::setFinishCallback(id, [&](int, const std::string&) { finished = true; });

    // The time counts up a tenth of a second per buffer and starts again at
    // 0.0 once it passes the duration.
    float highest = 0.0f;
    bool wrapped = false;
    EXPECT_TRUE(main.pumpUntil([&] {
        float now = Engine::getCurrentTime(id);
        wrapped = highest > 0.25f && now < highest;
        highest = std::max(highest, now);
        return wrapped;
    }));
    EXPECT_LE(highest, Engine::getDuration(id));
    EXPECT_FALSE(finished);
    EXPECT_EQ(Engine::getState(id), State::PLAYING);

    Engine::setLoop(id, false);
    EXPECT_TRUE(main.pumpUntil([&] { return finished; }));
}

TEST_F(AudioStreamingTest, AStreamWhoseSourceRanDryPlaysOnAndEndsOnlyAtItsEnd)
{
    std::string path = sound("stream.wav", oneSecondStream());
    ASSERT_TRUE(preloaded(path));
    for (bool loop : {true, false}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        bool finished = false;
        int id = Engine::INVALID_AUDIO_ID;
        {
            StreamsHeldBack held;
            ASSERT_TRUE(held.ok());
            id = Engine::play2d(path, loop);
            Engine::setFinishCallback(id, [&](int, const std::string&) { finished = true; });
            ASSERT_TRUE(main.pumpUntil([&] { return finished || sourceState(id) == AL_STOPPED; }));
            // A stopped source whose thread is still reading has not ended.
            main.pump();
            main.pump();
            EXPECT_FALSE(finished);
            ASSERT_EQ(Engine::getState(id), State::PLAYING);
            EXPECT_EQ(Engine::getCurrentTime(id), 0.0f) << "nothing refilled while held";
        }
        // Its thread refills the three played buffers (0.3 s) and starts the
        // source again, which plays them: a fourth buffer is refilled.
        EXPECT_TRUE(waitFor([&] { return Engine::getCurrentTime(id) > 0.35f; }));
        EXPECT_FALSE(finished);
        EXPECT_EQ(Engine::getState(id), State::PLAYING);
        if (loop) {
            Engine::setLoop(id, false);
        }
        EXPECT_TRUE(main.pumpUntil([&] { return finished; }));
    }
}

TEST_F(AudioStreamingTest, AStreamPausedOrStoppedWhileItsSourceWasDryStaysSo)
{
    std::string path = sound("stream.wav", oneSecondStream());
    ASSERT_TRUE(preloaded(path));
    int finished = 0;
    int paused = Engine::INVALID_AUDIO_ID;
    int running = Engine::INVALID_AUDIO_ID;
    uint32_t stoppedSource = 0;
    {
        StreamsHeldBack held;
        ASSERT_TRUE(held.ok());
        paused = Engine::play2d(path, true);
        running = Engine::play2d(path, true);
        const int stopped = Engine::play2d(path, true);
        for (int id : {paused, running, stopped}) {
            Engine::setFinishCallback(id, [&](int, const std::string&) { ++finished; });
        }
        ASSERT_TRUE(main.pumpUntil([&] {
            return Engine::getState(paused) == State::PLAYING && sourceState(paused) == AL_STOPPED &&
                   sourceState(running) == AL_STOPPED && sourceState(stopped) == AL_STOPPED;
        }));
        Engine::pause(paused);
        stoppedSource = player(stopped)->getSource();
        Engine::stop(stopped);
    }
    // By the time the running stream has played on, the others' threads
    // have come round too (their sleep is the same): neither starts again.
    ASSERT_TRUE(waitFor([&] { return Engine::getCurrentTime(running) > 0.35f; }));
    EXPECT_EQ(sourceState(paused), AL_STOPPED);
    EXPECT_EQ(Engine::getCurrentTime(paused), 0.0f);
    ALint state = 0;
    alGetSourcei(stoppedSource, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
    main.pump();
    EXPECT_EQ(Engine::getState(paused), State::PAUSED);
    EXPECT_EQ(finished, 0);

    Engine::resume(paused);
    EXPECT_TRUE(waitFor([&] { return Engine::getCurrentTime(paused) > 0.35f; }));
    EXPECT_EQ(Engine::getState(paused), State::PLAYING);
    EXPECT_EQ(finished, 0);
}

TEST_F(AudioStreamingTest, SeekingAStreamAcceptsOnlyTimesInsideIt)
{
    std::string path = sound("stream.wav", shortStream());
    int id = playStarted(path, true);
    float duration = Engine::getDuration(id);

    struct Case {
        float seconds;
        bool accepted;
    } cases[] = {{-0.01f, false}, {duration, false}, {duration + 1.0f, false}, {0.0f, true}, {duration / 2, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(Engine::setCurrentTime(id, c.seconds), c.accepted) << c.seconds;
    }
}

TEST_F(AudioStreamingTest, EndingTheEngineStopsAPlayingStream)
{
    std::string path = sound("stream.wav", shortStream());
    int id = playStarted(path, true);
    Engine::end();
    EXPECT_EQ(Engine::getState(id), State::ERROR);
}

TEST_F(AudioStreamingTest, ADestroyedPlayerRefusesLoopAndSeek)
{
    AudioPlayer player;
    player.destroy();
    player.destroy();
    EXPECT_TRUE(player.isRemoveRequested());
    EXPECT_FALSE(player.setLoop(true));
    EXPECT_FALSE(player.setTime(0.0f));
    EXPECT_FALSE(player.play2d()) << "no start after destroy";
}

} // namespace
} // namespace fw::test
