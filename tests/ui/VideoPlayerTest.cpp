// The video player widget over the headless movie player: commands before a
// source, the resolved file path, the node's pause, the aspect setting, the
// native frame, the play events and clones with native views of their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "2d/actions/ActionTransform.h"
#include "NativeViewTestSupport.h"
#include "platform/FileUtils.h"
#include "ui/nativeviews/VideoPlayer.h"

namespace fw::test {
namespace {

using experimental::ui::VideoPlayer;
using plat::ui::MoviePlaybackState;
using plat::ui::MovieScalingMode;

// Adds a listener that keeps the play events as numbers, in order of arrival. As the tests below
// show, 0 is reported for playing, 1 for paused, 2 for stopped and 3 for a movie that ran to its
// end.
class VideoPlayerTest : public NativeViewTest {
protected:
    // 200 x 100 at the centre of the 960 x 640 window, its events recorded.
    VideoPlayer* addPlayer()
    {
        VideoPlayer* player = VideoPlayer::create();
        // Must come before the size is set, or the widget would go on using its natural size.
        player->ignoreContentAdaptWithSize(false);
        player->setContentSize(Size(200.0f, 100.0f));
        player->setPosition(Vec2(kWidth / 2, kHeight / 2));
        // The callback writes into the fixture and not into the player, so a clone that carries
        // the listener along reports into the same two lists.
        player->addEventListener([this](Ref* sender, VideoPlayer::EventType event) {
            senders.push_back(sender);
            events.push_back(static_cast<int>(event));
        });
        scene->addChild(player);
        return player;
    }

    std::vector<int> events;
    // Runs parallel to events: the sender at an index sent the event at the same index. The
    // pointers are not retained, so after a player is gone they are good for comparison only.
    std::vector<Ref*> senders;
};

// Without a source there is no native view to command. Each call has to return quietly, and none
// may be saved up and reported by the frame that follows.
TEST_F(VideoPlayerTest, CommandsBeforeASourceDoNothing)
{
    VideoPlayer* player = addPlayer();
    player->play();
    player->pause();
    player->resume();
    player->seekTo(3.0f);
    player->stop();
    frame();
    EXPECT_TRUE(nativeViews().empty());
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->isFullScreenEnabled());
}

TEST_F(VideoPlayerTest, AFileIsFoundThroughTheSearchPaths)
{
    // mkdtemp replaces the X characters in place, so the string holds the real folder name
    // afterwards.
    std::string folder = (std::filesystem::temp_directory_path() / "movies.XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    // The stream is a temporary that closes at the end of the statement, so the file is on disk
    // before it is searched for.
    std::ofstream(folder + "/intro movie.mp4") << "not really a movie";
    FileUtils* files = FileUtils::getInstance();
    // FileUtils is one shared instance. Its paths are saved here and put back at the end, so that
    // later tests do not search the removed folder.
    const std::vector<std::string> paths = files->getSearchPaths();
    files->addSearchPath(folder, true);

    VideoPlayer* player = addPlayer();
    player->setFileName("intro movie.mp4");
    EXPECT_EQ(player->getURL(), folder + "/intro movie.mp4");
    EXPECT_EQ(player->getFileName(), player->getURL());
    ASSERT_NE(movie(), nullptr);
    // The widget keeps the plain path, while the movie gets a file URL in which the space is
    // written as %20.
    EXPECT_EQ(movie()->contentURL(), "file://" + folder + "/intro%20movie.mp4");
    EXPECT_EQ(movie()->movieSourceType(), plat::ui::MovieSourceType::File);

    // A file that is not there leaves no source: nothing plays.
    player->setFileName("missing.mp4");
    EXPECT_EQ(player->getURL(), "");
    EXPECT_TRUE(nativeViews().empty());
    player->play();
    frame();
    EXPECT_TRUE(events.empty());

    files->setSearchPaths(paths);
    // Lookups made during the test may be cached with paths into the folder that is about to be
    // deleted.
    files->purgeCachedEntries();
    std::filesystem::remove_all(folder);
}

// The native frame counts from the top left, the scene from the bottom left. A 200 x 100 player
// centred at (480, 320) has its left edge at 480 - 100 = 380 and its top at 640 - (320 + 50) =
// 270.
TEST_F(VideoPlayerTest, TheNativeFrameIsTheWidgetsScreenRectangle)
{
    VideoPlayer* player = addPlayer();
    player->setURL("https://cdn.test/trailer.m3u8");
    ASSERT_NE(movie(), nullptr);
    EXPECT_EQ(movie()->movieSourceType(), plat::ui::MovieSourceType::Streaming);
    frame();
    EXPECT_EQ(frameText(*movie()->view()), "380,270,200,100");

    // Kept while there is no player, and given to the next one on play.
    player->setPosition(Vec2(kWidth / 2 + 10.5f, kHeight / 2));
    player->setURL("https://cdn.test/other.m3u8");
    frame();
    // A new source brings a new native player, whose frame is empty until the widget hands its
    // rectangle over.
    player->setURL("https://cdn.test/third.m3u8");
    EXPECT_EQ(frameText(*movie()->view()), "0,0,0,0");
    player->play();
    // The left edge is 490.5 - 100 = 390.5, which is cut to 390.
    EXPECT_EQ(frameText(*movie()->view()), "390,270,200,100") << "each value truncated";
}

// A frame is run after the commands so that their news has arrived before the next step. Commands
// that do not fit the state, such as resuming a playing or a stopped movie, must add no event.
TEST_F(VideoPlayerTest, PlaybackNewsBecomesPlayEvents)
{
    VideoPlayer* player = addPlayer();
    player->setURL("https://cdn.test/trailer.m3u8");
    player->play();
    frame();
    EXPECT_TRUE(player->isPlaying());
    player->resume(); // playing: nothing
    player->seekTo(12.5f);
    frame();
    EXPECT_EQ(movie()->currentPlaybackTime(), 12.5);
    player->pause();
    frame();
    EXPECT_FALSE(player->isPlaying());
    player->resume();
    frame();
    movie()->changePlaybackState(MoviePlaybackState::Interrupted); // not reported
    frame();
    // The movie ran out while playing.
    movie()->changePlaybackState(MoviePlaybackState::Playing);
    movie()->finishPlayback(plat::ui::MovieFinishReason::PlaybackEnded);
    frame();
    // In order: play gives 0, pause 1, resume 0, the return from the interruption 0, and the
    // natural end 3. The seek and the interruption itself add nothing.
    EXPECT_EQ(events, (std::vector<int>{0, 1, 0, 0, 3}));
    EXPECT_EQ(senders.back(), player);

    // Stopping ends the playback too, but that is no completion.
    events.clear();
    // The lists start empty here, so a single 2 proves that stopping is not also reported as a
    // completed movie.
    player->stop();
    frame();
    player->resume(); // stopped: nothing
    frame();
    EXPECT_EQ(events, std::vector<int>{2});
    EXPECT_FALSE(player->isPlaying());
}

// The player's pause() is the video command and must not reach the node's actions, which a plain
// node's pause would freeze.
TEST_F(VideoPlayerTest, TheNodesPauseStopsOnlyTheVideo)
{
    VideoPlayer* player = addPlayer();
    player->setURL("https://cdn.test/trailer.m3u8");
    player->play();
    frame();
    player->runAction(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
    player->pause();
    frame();
    EXPECT_EQ(movie()->playbackState(), MoviePlaybackState::Paused);
    // Actions run on the hand-driven clock, so without this step the one-second move would get no
    // further.
    clock.clock.advance(0.5);
    frame();
    EXPECT_GT(player->getPositionX(), kWidth / 2) << "its actions still run";
    EXPECT_EQ(events, (std::vector<int>{0, 1}));
}

TEST_F(VideoPlayerTest, ActionsGivenBeforeEnteringRunOnceInTheScene)
{
    // Made without addPlayer(), because the action has to be given while the player is still
    // outside the scene.
    VideoPlayer* player = VideoPlayer::create();
    player->runAction(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
    scene->addChild(player);
    // Enters the scene with the clock unmoved, so that the half second that follows falls inside
    // the action.
    frame();
    clock.clock.advance(0.5);
    frame();
    EXPECT_GT(player->getPositionX(), 0.0f);
}

TEST_F(VideoPlayerTest, TheAspectSettingIsSentOnlyWhenItChanges)
{
    VideoPlayer* player = addPlayer();
    player->setKeepAspectRatioEnabled(true); // no player yet: kept for the next
    player->setURL("https://cdn.test/trailer.m3u8");
    EXPECT_EQ(movie()->scalingMode(), MovieScalingMode::AspectFit);
    // Changes the mode behind the widget's back. If the widget sent its unchanged setting again,
    // AspectFit would return and give it away.
    movie()->setScalingMode(MovieScalingMode::AspectFill);
    player->setKeepAspectRatioEnabled(true);
    EXPECT_EQ(movie()->scalingMode(), MovieScalingMode::AspectFill) << "the same value sends nothing";
    player->setKeepAspectRatioEnabled(false);
    EXPECT_EQ(movie()->scalingMode(), MovieScalingMode::Fill);
    EXPECT_FALSE(player->isKeepAspectRatioEnabled());
    player->setFullScreenEnabled(true);
    EXPECT_TRUE(player->isFullScreenEnabled());
}

TEST_F(VideoPlayerTest, ShowingWaitsForTheSceneHidingDoesNot)
{
    VideoPlayer* player = VideoPlayer::create();
    player->setURL("https://cdn.test/trailer.m3u8");
    // Taken once and kept, since the last check looks at the view after the player has left the
    // scene.
    auto view = movie()->view();
    player->setVisible(false);
    EXPECT_TRUE(view->isHidden());
    player->setVisible(true);
    // The widget is visible again but not running, so the native view waits; entering the scene is
    // what shows it.
    EXPECT_TRUE(view->isHidden());
    scene->addChild(player);
    EXPECT_FALSE(view->isHidden());
    player->removeFromParent();
    EXPECT_TRUE(view->isHidden());
}

// Removing the node drops the scene's reference and draining drops the pool's, all inside the
// callback. The dispatching code therefore cannot count on the player living on once the listener
// returns.
TEST_F(VideoPlayerTest, AListenerMayRemoveItsPlayer)
{
    VideoPlayer* player = addPlayer();
    player->setURL("https://cdn.test/trailer.m3u8");
    player->addEventListener([this](Ref* sender, VideoPlayer::EventType) {
        static_cast<Node*>(sender)->removeFromParent();
        drainPool();
    });
    player->play();
    frame();
    // Lets go of whatever was autoreleased while the event was being delivered, before the native
    // views are counted.
    drainPool();
    EXPECT_TRUE(nativeViews().empty());
}

TEST_F(VideoPlayerTest, AClonePlaysOnANativeViewOfItsOwn)
{
    VideoPlayer* model = addPlayer();
    model->setKeepAspectRatioEnabled(true);
    model->setURL("https://cdn.test/trailer.m3u8");
    model->play();
    frame();
    // Has to be fetched before the clone exists, because movie() later returns the clone's movie.
    auto modelMovie = movie();

    auto* copy = dynamic_cast<VideoPlayer*>(model->clone());
    ASSERT_NE(copy, nullptr);
    scene->addChild(copy);
    ASSERT_EQ(nativeViews().size(), 2u);
    auto cloneMovie = movie();
    EXPECT_NE(cloneMovie, modelMovie);
    EXPECT_EQ(cloneMovie->contentURL(), "https://cdn.test/trailer.m3u8");
    EXPECT_EQ(cloneMovie->scalingMode(), MovieScalingMode::AspectFit);
    EXPECT_EQ(copy->getURL(), model->getURL());
    // The source and settings are copied, the playback state is not: the model is playing at this
    // moment.
    EXPECT_FALSE(copy->isPlaying()) << "its own movie has not started";

    copy->play();
    frame();
    EXPECT_EQ(events, (std::vector<int>{0, 0})) << "the listener came along";
    EXPECT_EQ(senders, (std::vector<Ref*>{model, copy}));

    // Destroying the model must take only its own native view along and leave the clone's movie
    // playing.
    model->removeFromParent();
    drainPool();
    ASSERT_EQ(nativeViews().size(), 1u);
    EXPECT_EQ(movie(), cloneMovie);
    EXPECT_EQ(cloneMovie->playbackState(), MoviePlaybackState::Playing);
    copy->removeFromParent();
    drainPool();
    EXPECT_TRUE(nativeViews().empty());
}

} // namespace
} // namespace fw::test
