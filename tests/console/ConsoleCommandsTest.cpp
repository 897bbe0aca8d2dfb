// The console's engine commands: replies from the main thread, director and
// view changes, simulated touches, and uploads into the writable folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "2d/core/ConsoleCommands.h"
#include "ConsoleTestSupport.h"
#include "base/Configuration.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/TextureCache.h"

namespace fw::test {
namespace {

namespace fs = std::filesystem;

// ------------------------------------------------- simulated touch plans

using Phase = SimulatedTouchEvent::Phase;

std::string describe(const std::vector<SimulatedTouchEvent>& events)
{
    std::string out;
    for (const SimulatedTouchEvent& e : events) {
        char buffer[64];
        const char phase = e.phase == Phase::Begin ? 'b' : (e.phase == Phase::Move ? 'm' : 'e');
        std::snprintf(buffer, sizeof(buffer), "%c(%g,%g) ", phase, e.x, e.y);
        out += buffer;
    }
    return out;
}

TEST(SimulatedTouchTest, SwipesWalkOnePixelAlongTheLongerAxis)
{
    struct Case {
        const char* args;
        const char* events;
    };
    const Case cases[] = {
        {"tap 3 4.5", "b(3,4.5) e(3,4.5) "},
        {"swipe 0 0 10 0", "b(0,0) m(1,0) m(2,0) m(3,0) m(4,0) m(5,0) m(6,0) m(7,0) m(8,0) m(9,0) e(10,0) "},
        {"swipe 0 0 10 5", "b(0,0) m(1,0.5) m(2,1) m(3,1.5) m(4,2) m(5,2.5) m(6,3) m(7,3.5) m(8,4) m(9,4.5) e(10,5) "},
        {"swipe 10 5 0 0", "b(10,5) m(9,4.5) m(8,4) m(7,3.5) m(6,3) m(5,2.5) m(4,2) m(3,1.5) m(2,1) m(1,0.5) e(0,0) "},
        {"swipe 0 0 2 4", "b(0,0) m(0.5,1) m(1,2) m(1.5,3) e(2,4) "},
        {"swipe 7 7 7 7", "b(7,7) e(7,7) "},
        {"swipe 0 0 1 1", "b(0,0) e(1,1) "},
    };
    for (const Case& c : cases) {
        std::vector<SimulatedTouchEvent> events;
        ASSERT_TRUE(planSimulatedTouch(c.args, &events)) << c.args;
        EXPECT_EQ(describe(events), c.events) << c.args;
    }
}

// Covers a missing or extra number, a word, a doubled space that makes an empty word, and values
// that are not finite. Very large coordinates are refused as well: at one event per pixel, a swipe
// to 1e9 would need about a billion of them. A refused line must leave the event list empty.
TEST(SimulatedTouchTest, RefusesWhatNamesNoPoint)
{
    for (const char* args : {"tap 1", "tap 1 x", "tap 1 2 3", "tap  1 2", "swipe 0 0 1", "tap nan 1", "swipe 0 0 inf 0",
                             "swipe 0 0 1e9 0", "swipe 0 -1e7 0 0", "drag 1 2", ""}) {
        std::vector<SimulatedTouchEvent> events;
        EXPECT_FALSE(planSimulatedTouch(args, &events)) << args;
        EXPECT_TRUE(events.empty()) << args;
    }
}

// The leading space is accepted, as the first case shows. Refused are fewer than three numbers, a
// word, a width of zero, a negative height, and the policies -1 and 5.
TEST(ResolutionArgsTest, ReadsThreeIntegersNamingASizeAndAPolicy)
{
    int w = 0, h = 0, p = 0;
    EXPECT_TRUE(parseResolutionArgs(" 480 320 2", &w, &h, &p));
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 320);
    EXPECT_EQ(p, 2);
    for (const char* args : {"", "480", "480 320", "480 x 2", "0 320 2", "480 -1 2", "480 320 5", "480 320 -1"}) {
        EXPECT_FALSE(parseResolutionArgs(args, &w, &h, &p)) << args;
    }
}

// ------------------------------------------------- main-thread replies

TEST_F(ConsoleTest, MainThreadRepliesFollowTheLinePrompt)
{
    auto client = connect();
    client->send("config\n");
    // The listener thread sends this prompt as soon as it has handed the command over. The reply
    // itself waits until the main thread's queue is pumped, so the client sees the prompt, then
    // the reply, then a second prompt.
    EXPECT_EQ(client->readUntilEndsWith("> "), "> ") << "the line's prompt comes first";
    const std::string expected = Configuration::getInstance()->getInfo() + "> ";
    // Reading by length does not depend on where "> " might turn up inside the configuration text.
    EXPECT_EQ(client->readBytes(expected.size(), pumper()), expected);

    client->send("fps\n");
    EXPECT_EQ(client->readBytes(2), "> ");
    EXPECT_EQ(client->readUntilEndsWith("> ", pumper()), "FPS is: off\n> ");

    // A word that names no projection changes nothing and falls back to printing the current one.
    client->send("projection nonsense\n");
    EXPECT_EQ(client->readBytes(2), "> ");
    EXPECT_EQ(client->readUntilEndsWith("> ", pumper()), "Current projection: 3d\n> ");
}

TEST_F(ConsoleTest, FpsOnAndOffRunOnTheMainThread)
{
    auto client = connect();
    client->send("fps on\r\n");
    client->readUntilEndsWith("> ");
    EXPECT_FALSE(director->isDisplayStats()) << "nothing changes off the main thread";
    pump();
    EXPECT_TRUE(director->isDisplayStats());

    // The first word picks the sub-command, but the text handed on is "on extra". As that is not
    // exactly "on", the statistics are switched off.
    client->send("fps on extra\n");
    client->readUntilEndsWith("> ");
    pump();
    EXPECT_FALSE(director->isDisplayStats());
}

TEST_F(ConsoleTest, DirectorSubCommandsActOnTheMainThread)
{
    struct Case {
        const char* line;
        bool paused;
        bool valid;
    };
    director->startAnimation();
    // The order matters, as each line starts from the state the one before it left. Stop changes
    // only validity, and start brings it back while the director stays unpaused.
    const Case cases[] = {
        {"director pause\n", true, true},
        {"director resume\n", false, true},
        {"director stop\n", false, false},
        {"director start\n", false, true},
    };
    auto client = connect();
    for (const Case& c : cases) {
        client->send(c.line);
        client->readUntilEndsWith("> ");
        pump();
        EXPECT_EQ(director->isPaused(), c.paused) << c.line;
        EXPECT_EQ(director->isValid(), c.valid) << c.line;
    }
}

TEST_F(ConsoleTest, DirectorEndPurgesTheDirectorAndItsConsole)
{
    auto client = connect();
    client->send("director end\n");
    client->readUntilEndsWith("> ");
    // Pumping runs the command, but that only asks the director to end. The purge waits for the
    // next mainLoop, after which the client gets no further text, just the closed connection.
    pump();
    director->mainLoop(); // the purge: the console goes with the director
    EXPECT_EQ(client->readUntilClosed(), "");
    EXPECT_TRUE(client->closedByPeer());
}

TEST_F(ConsoleTest, SceneGraphDumpWalksTheRunningScene)
{
    auto client = connect();
    client->send("scenegraph\n");
    // Takes the listener's prompt off first. Otherwise the next read, which stops at "> ", would
    // end on it and miss the dump.
    client->readBytes(2);
    EXPECT_EQ(client->readUntilEndsWith("> ", pumper()), "\nTotal Nodes: 0\n> ") << "no running scene";

    Scene* scene = Scene::create();
    Node* parent = Node::create();
    parent->setTag(1);
    Node* child = Node::create();
    child->setTag(2);
    Node* sibling = Node::create();
    sibling->setTag(3);
    parent->addChild(child);
    scene->addChild(parent);
    scene->addChild(sibling);
    director->runWithScene(scene);
    // The scene passed to runWithScene is the running one only after a pass of the main loop, and
    // the dump starts from the running scene.
    director->mainLoop();
    ASSERT_EQ(director->getRunningScene(), scene);

    client->send("scenegraph\n");
    client->readBytes(2);
    // The scene's default camera is its first child.
    ASSERT_EQ(scene->getChildren().size(), 3u);
    const std::string camera = scene->getChildren().at(0)->getDescription();
    // Depth is shown by dashes: none for the scene, one for its children, two for the grandchild.
    // The walk goes down before it goes sideways, so the child comes before the sibling. The total
    // counts the scene itself: scene, camera, parent, child and sibling make 5.
    const std::string expected = "\n " + scene->getDescription() + "\n- " + camera + "\n- " + parent->getDescription() +
                                 "\n-- " + child->getDescription() + "\n- " + sibling->getDescription() +
                                 "\nTotal Nodes: 5\n> ";
    EXPECT_EQ(client->readUntilEndsWith("Total Nodes: 5\n> ", pumper()), expected);
}

TEST_F(ConsoleTest, FileUtilsDumpAndFlush)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("fw-console-search-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "found.txt") << "x";
    FileUtils* utils = FileUtils::getInstance();
    // The true argument puts the folder at the front, which is why the dump is expected to list it
    // first.
    utils->addSearchPath(folder.string() + "/", true);
    // This lookup is needed for its side effect: it fills the full path cache that the dump prints
    // and the flush empties.
    ASSERT_FALSE(utils->fullPathForFilename("found.txt").empty());
    ASSERT_FALSE(utils->getFullPathCache().empty());

    auto client = connect();
    client->send("fileutils\n");
    client->readBytes(2);
    const std::string dump = client->readUntilEndsWith("> ", pumper());
    EXPECT_EQ(dump.rfind("\nSearch Paths:\n" + folder.string() + "/\n", 0), 0u) << dump;
    EXPECT_NE(dump.find("\nResolution Order:\n"), std::string::npos);
    EXPECT_NE(dump.find("\nWritable Path:\n" + utils->getWritablePath() + "\n"), std::string::npos);
    // The heading, the one entry and the closing prompt are matched as a single run of text, so
    // found.txt has to be the only path in the cache.
    EXPECT_NE(dump.find("\nFull Path Cache:\nfound.txt -> " + (folder / "found.txt").string() + "\n> "),
              std::string::npos)
        << dump;

    client->send("fileutils flush\n");
    client->readUntilEndsWith("> ");
    EXPECT_FALSE(utils->getFullPathCache().empty()) << "the cache belongs to the main thread";
    pump();
    EXPECT_TRUE(utils->getFullPathCache().empty());
    fs::remove_all(folder);
}

TEST_F(ConsoleTest, RepliesToAClientThatLeftGoNowhere)
{
    auto leaving = connect();
    // The reply is now queued for the main thread, and the client leaves before anything pumps the
    // queue.
    leaving->send("config\n");
    leaving->readBytes(2);
    leaving->send("exit\n");
    leaving->readUntilClosed();
    auto next = connect(); // may be given the descriptor the first one had
    // Only now does the queued command run. If its reply were tied to nothing but the descriptor
    // number, it would land in the new connection whenever that number had been reused.
    pump();
    EXPECT_EQ(next->drain(), "") << "the first client's reply must not reach the next one";
}

// ----------------------------------------------------------- with a view

TEST_F(GLConsoleTest, ProjectionAndResolution)
{
    auto client = connect();
    client->send("projection 2d\n");
    client->readUntilEndsWith("> ");
    pump();
    EXPECT_EQ(director->getProjection(), Director::Projection::_2D);
    client->send("projection\n");
    client->readBytes(2);
    EXPECT_EQ(client->readUntilEndsWith("> ", pumper()), "Current projection: 2d\n> ");

    client->send("resolution 480 320 2\n");
    client->readUntilEndsWith("> ");
    pump();
    EXPECT_EQ(view->getDesignResolutionSize().width, 480.0f);
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::SHOW_ALL);

    client->send("resolution 480 x\n");
    // No pumping is needed here: bad arguments are turned down on the listener thread, so the
    // message comes before the line's prompt instead of after it.
    EXPECT_EQ(client->readUntilEndsWith("> "), "resolution: invalid arguments.\n> ");

    client->send("resolution\n");
    client->readBytes(2);
    const Size win = director->getWinSize();
    const float scale = director->getContentScaleFactor();
    const Rect visible = view->getVisibleRect();
    char expected[512];
    // The casts cut fractions off rather than rounding them, so a width of 426.7 points would have
    // to appear as 426.
    std::snprintf(expected, sizeof(expected),
                  "Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t480 x 320 (design resolution)\n"
                  "Resolution Policy: 2\nVisible Rect:\n\torigin: %d x %d\n\tsize: %d x %d\n> ",
                  static_cast<int>(win.width), static_cast<int>(win.height), static_cast<int>(win.width * scale),
                  static_cast<int>(win.height * scale), static_cast<int>(visible.origin.x),
                  static_cast<int>(visible.origin.y), static_cast<int>(visible.size.width),
                  static_cast<int>(visible.size.height));
    EXPECT_EQ(client->readUntilEndsWith("> ", pumper()), expected);
}

TEST_F(GLConsoleTest, TouchesReachTheViewOnTheMainThread)
{
    auto client = connect();
    client->send("touch swipe 0 0 10 5\n");
    client->readUntilEndsWith("> ");
    EXPECT_TRUE(view->events.empty()) << "queued, not run";
    pump();
    // The longer axis covers 10 pixels, which gives a begin, nine moves and an end: 11 events.
    ASSERT_EQ(view->events.size(), 11u);
    EXPECT_EQ(view->events.front().phase, 'b');
    EXPECT_EQ(view->events[1].phase, 'm');
    EXPECT_FLOAT_EQ(view->events[1].y, 0.5f);
    EXPECT_EQ(view->events.back().phase, 'e');
    EXPECT_FLOAT_EQ(view->events.back().x, 10.0f);
    // One touch must keep one id from begin to end, and the id is the one held in the console's
    // cell.
    for (const auto& event : view->events) {
        EXPECT_EQ(event.id, console->getSimulatedTouchIdCell()->load());
    }

    // Emptied so that the tap is counted alone: a begin and an end at the same point, with no
    // moves.
    view->events.clear();
    client->send("touch tap 3 4\n");
    client->readUntilEndsWith("> ");
    pump();
    ASSERT_EQ(view->events.size(), 2u);
    EXPECT_EQ(view->events[0].phase, 'b');
    EXPECT_EQ(view->events[1].phase, 'e');
    EXPECT_FLOAT_EQ(view->events[1].y, 4.0f);
}

TEST_F(GLConsoleTest, TextureInfoAndFlush)
{
    // 8 by 8 pixels at 4 bytes each make 256 bytes, the size that the image is told to read.
    std::vector<unsigned char> pixels(8 * 8 * 4, 200);
    auto* image = new Image();
    ASSERT_TRUE(image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 8, 8, 8));
    TextureCache* cache = director->getTextureCache();
    ASSERT_NE(cache->addImage(image, "console-texture"), nullptr);
    image->release();

    auto client = connect();
    client->send("texture\n");
    client->readBytes(2);
    // Taken before the main thread answers. Nothing touches the cache in between, so the reply
    // must be this same text.
    const std::string info = cache->getCachedTextureInfo();
    EXPECT_NE(info.find("console-texture"), std::string::npos);
    EXPECT_EQ(client->readUntilEndsWith("> ", pumper()), info + "> ");

    client->send("texture flush\n");
    client->readUntilEndsWith("> ");
    pump();
    EXPECT_EQ(cache->getTextureForKey("console-texture"), nullptr);
}

// --------------------------------------------------------------- upload

// The writable folder of the first upload is kept for the process, so every
// upload test shares one made for this run. It sits one level inside a folder
// of this run's own, so an escape to its parent is seen there and nowhere
// that other programs write.
const fs::path& uploadFolder()
{
    static const fs::path folder = [] {
        fs::path p = fs::temp_directory_path() / ("fw-console-upload-" + std::to_string(::getpid())) / "writable";
        fs::create_directories(p);
        return p;
    }();
    return folder;
}

// Google Test runs this after the last test, so the folder shared by the upload tests is removed
// once. If none of them ran, uploadFolder makes the folder first and it is then removed. The error
// code overload keeps a failed removal from throwing.
class UploadEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(uploadFolder().parent_path(), ignored);
    }
};
// Environments have to be registered before the tests start, which this static initialiser does.
// Google Test owns and deletes the object.
const auto* const kUploadEnvironment = ::testing::AddGlobalTestEnvironment(new UploadEnvironment());

class UploadTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        FileUtils::getInstance()->setWritablePath(uploadFolder().string() + "/");
    }
    // Opens the file as binary so that bytes such as 0xff come back unchanged. A file that does
    // not exist reads as an empty string and shows up as a failed comparison.
    static std::string contents(const std::string& name)
    {
        std::ifstream in(uploadFolder() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(UploadTest, DecodesCompleteGroupsIntoTheWritableFolder)
{
    auto client = connect();
    client->send("upload three.bin QUJD\n");
    EXPECT_EQ(client->readUntilEndsWith("> ", pumper()), "> ");
    EXPECT_EQ(contents("three.bin"), "ABC");

    // Two full groups give six bytes and the padded one gives a single 0xff, seven in all. The
    // last two characters do not fill a group of four, so they add nothing.
    client->send("upload cut.bin QUJDREVG/w==QQ\n"); // a trailing short group is dropped
    EXPECT_EQ(client->readUntilEndsWith("> ", pumper()), "> ");
    EXPECT_EQ(contents("cut.bin"), std::string("ABCDEF\xff", 7));

    // The new content is one byte long. Without emptying, the old tail would stay and the file
    // would read "DBC".
    client->send("upload three.bin RA==\n"); // an existing file is emptied first
    client->readUntilEndsWith("> ", pumper());
    EXPECT_EQ(contents("three.bin"), "D");
}

TEST_F(UploadTest, AnUploadSentInPiecesHoldsUpNoOtherClient)
{
    auto uploading = connect();
    auto other = connect();
    // The cut falls inside the first group of four characters, so the console has to keep the half
    // group until the rest arrives.
    uploading->send("upload pieces.bin QU");
    uploading->drain(3);
    other->send("version\n");
    // The answer has to come while the upload is still open, which shows that the listener is not
    // blocked waiting for the first client.
    EXPECT_EQ(other->readUntilEndsWith("> ", pumper()), "fw-3.14.1\n> ");
    uploading->send("JD\n");
    EXPECT_EQ(uploading->readUntilEndsWith("> ", pumper()), "> ");
    EXPECT_EQ(contents("pieces.bin"), "ABC");
}

TEST_F(UploadTest, RefusesBadNames)
{
    struct Case {
        const char* line;
        std::string reply;
    };
    // After a refusal the unread rest of the line is taken as a line of its own, so QUJD draws an
    // "Unknown command" and a second prompt. The first case has no rest. An empty name and ".."
    // pass the name check but cannot be opened as files, hence the different message.
    const Case cases[] = {
        {"upload name\n", "upload: invalid file name!\n> "},
        {"upload ../x QUJD\n", "upload: invalid file name!\n> Unknown command. Type 'help' for options\n> "},
        {"upload a\\b QUJD\n", "upload: invalid file name!\n> Unknown command. Type 'help' for options\n> "},
        {"upload  QUJD\n", "can't create file!\n> Unknown command. Type 'help' for options\n> "},
        {"upload .. QUJD\n", "can't create file!\n> Unknown command. Type 'help' for options\n> "},
    };
    auto client = connect();
    for (const Case& c : cases) {
        client->send(c.line);
        // Some replies hold two prompts, so reading up to the first "> " would stop too early. The
        // length of the expected text is used instead.
        EXPECT_EQ(client->readBytes(c.reply.size(), pumper()), c.reply) << c.line;
    }
    // This is where the "../x" upload would have ended up, one level above the writable folder.
    EXPECT_FALSE(fs::exists(uploadFolder().parent_path() / "x"));
}

} // namespace
} // namespace fw::test
