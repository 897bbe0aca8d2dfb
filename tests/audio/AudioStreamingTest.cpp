// Files above 1 MiB of PCM play through three buffers that the player's own
// thread refills: it ends, loops, seeks and stops with the sound.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "audio/AudioCache.h"
#include "audio/AudioPlayer.h"

namespace fw::test {
namespace {

using experimental::AudioPlayer;

class AudioStreamingTest : public AudioTest {};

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
