// The movie player stand-in: its state changes and ends reach observers as
// notifications on the main loop's next turn, with the player as sender.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "plat/MainLoop.h"
#include "plat/MainQueue.h"
#include "plat/NotificationCenter.h"
#include "plat/ui/MoviePlayerController.h"

namespace {

using plat::ui::MoviePlaybackState;
using plat::ui::MoviePlayerController;

class MoviePlayerStandIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The loop is reset before observing starts, so that nothing queued earlier is heard here.
        plat::MainLoop::reset(plat::MainLoop::Clock::Virtual);
        auto& center = plat::NotificationCenter::defaultCenter();
        // The fixture's address is the observer's identity, and with no sender given the handler
        // hears any player.
        center.addObserver(this, MoviePlayerController::kPlaybackStateDidChange, [this](const plat::Notification& n) {
            auto* sender = static_cast<const MoviePlayerController*>(n.object);
            // The state is asked of the sender on delivery, not stored when it changed, so several
            // changes before one drain all show the last state.
            heard.push_back("state " + std::to_string(static_cast<int>(sender->playbackState())));
        });
        center.addObserver(this, MoviePlayerController::kPlaybackDidFinish, [this](const plat::Notification& n) {
            // A missing reason shows as "end -1", which no test expects, so it fails the
            // comparison instead of passing unseen.
            heard.push_back(
                "end " + std::to_string(n.userInfo.find(MoviePlayerController::kFinishReasonKey)
                                            ? n.userInfo.find(MoviePlayerController::kFinishReasonKey)->integerValue()
                                            : -1));
        });
    }
    void TearDown() override
    {
        // The default center outlives the fixture and both handlers capture this, so they have to
        // go before the fixture does; leaving out the name removes the two together.
        plat::NotificationCenter::defaultCenter().removeObserver(this);
        plat::MainLoop::reset(plat::MainLoop::Clock::Real);
    }

    std::vector<std::string> heard;
};

TEST_F(MoviePlayerStandIn, CommandsAreHeardOnTheNextTurn)
{
    auto player = MoviePlayerController::createWithContentURL("file:///movies/intro.mp4");
    player->play();
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Playing);
    EXPECT_TRUE(heard.empty()) << "never inside the call";
    plat::MainQueue::drain();
    player->play(); // no change, no news
    player->pause();
    player->stop();
    plat::MainQueue::drain();
    // The first drain gives "state 1". pause() and stop() then queue a change each, and both read
    // 0, the state stop() left; the end follows with reason 2.
    EXPECT_EQ(heard, (std::vector<std::string>{"state 1", "state 0", "state 0", "end 2"}))
        << "each state is read when heard";
}

TEST_F(MoviePlayerStandIn, TheHostEndsThePlaybackWithoutChangingTheState)
{
    auto player = MoviePlayerController::createWithContentURL("file:///movies/intro.mp4");
    player->play();
    player->finishPlayback(plat::ui::MovieFinishReason::PlaybackEnded);
    player->changePlaybackState(MoviePlaybackState::SeekingForward);
    plat::MainQueue::drain();
    // Both changes read 4, the state set last, though the first was queued by play(). The end
    // keeps its place between them and brings no change notification of its own.
    EXPECT_EQ(heard, (std::vector<std::string>{"state 4", "end 0", "state 4"}));
}

TEST_F(MoviePlayerStandIn, NothingPlaysWithoutAMovieAndAGonePlayerIsNotHeard)
{
    auto empty = MoviePlayerController::create();
    empty->play();
    EXPECT_EQ(empty->playbackState(), MoviePlaybackState::Stopped);
    auto player = MoviePlayerController::createWithContentURL("file:///movies/intro.mp4");
    player->play();
    // The change from play() is still queued when the player goes; delivering it would have the
    // handler read a destroyed sender.
    player.reset();
    plat::MainQueue::drain();
    EXPECT_TRUE(heard.empty());
}

TEST_F(MoviePlayerStandIn, TheViewKnowsItsPlayer)
{
    auto player = MoviePlayerController::create();
    EXPECT_EQ(player->view()->controller(), player);
    player->setCurrentPlaybackTime(-3.0);
    EXPECT_EQ(player->currentPlaybackTime(), 0.0);
}

} // namespace
