/*
 * Checks screen capture from the request to the file on disk and the answer on the main thread. A
 * scene painting two known colours is shown, a request is made, and frames are pumped until the
 * callback has run. The fixture keeps the temporary folder, the answers received and the number
 * still owed. Its tear-down waits for that number to reach zero, so a test whose request is
 * dropped must lower it by hand.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <thread>

#include "2d/fwUtils2d.h"
#include "StencilTestSupport.h"
#include "base/AsyncTaskPool.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"

namespace fw::test {
namespace {

namespace fs = std::filesystem;

// Paints the top half of the screen red and the bottom half green.
class SplitNode : public Node {
public:
    static SplitNode* create()
    {
        auto* node = new SplitNode();
        node->autorelease();
        return node;
    }
    void draw(Renderer* renderer, const Mat4&, uint32_t) override
    {
        _command.init(0.0f);
        _command.func = [] {
            glEnable(GL_SCISSOR_TEST);
            // Scissor boxes count from the lower left corner, so y 32 to 64 is the top half;
            // glClear respects the box.
            glScissor(0, 32, 64, 32);
            glClearColor(1, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glScissor(0, 0, 64, 32);
            glClearColor(0, 1, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            // Left on, the test would confine later drawing and clearing to the bottom half.
            glDisable(GL_SCISSOR_TEST);
        };
        renderer->addCommand(&_command);
    }

private:
    // A member, because the renderer gets a pointer and runs the command after draw has returned.
    CustomCommand _command;
};

struct Answer {
    bool ok;
    std::string path;
    bool onMainThread;
};

class CaptureScreenTest : public StencilDirectorTest {
protected:
    void SetUp() override
    {
        StencilDirectorTest::SetUp();
        // A skip in the base set-up does not leave this function, so it has to return before using
        // the director.
        if (IsSkipped()) {
            return;
        }
        // The process id keeps test processes running side by side out of each other's folder.
        dir = fs::temp_directory_path() / ("fw_capture_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        FileUtils::getInstance()->setWritablePath(dir.string() + "/");
        Scene* scene = Scene::create();
        scene->addChild(SplitNode::create());
        director->runWithScene(scene);
        mainThread = std::this_thread::get_id();
    }
    void TearDown() override
    {
        // GoogleTest calls this even after a skipped set-up, when there is nothing to wait for or
        // delete.
        if (context) {
            // Let a capture still being written finish before the director goes.
            pumpUntil([this] { return pending == 0; });
            fs::remove_all(dir);
        }
        StencilDirectorTest::TearDown();
    }

    std::function<void(bool, const std::string&)> recorder()
    {
        // Counted when the callback is made, so call this once for each capture.
        ++pending;
        return [this](bool ok, const std::string& path) {
            answers.push_back({ok, path, std::this_thread::get_id() == mainThread});
            --pending;
        };
    }

    // Frames until done() holds; the bound, far above what a loaded machine
    // needs, keeps a broken capture from hanging.
    template <class Pred>
    bool pumpUntil(Pred done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < until) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asks once more, so a condition met by the very last frame still counts.
        return done();
    }

    fs::path dir;
    std::vector<Answer> answers;
    int pending = 0;
    std::thread::id mainThread;
};

TEST_F(CaptureScreenTest, RelativeNameGoesToTheWritableFolderRightSideUp)
{
    utils::captureScreen(recorder(), "shot.png");
    ASSERT_TRUE(pumpUntil([this] { return !answers.empty(); }));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].ok);
    EXPECT_TRUE(answers[0].onMainThread);
    EXPECT_EQ(answers[0].path, (dir / "shot.png").string());

    auto* image = new Image();
    ASSERT_TRUE(image->initWithImageFile(answers[0].path));
    EXPECT_EQ(image->getWidth(), kSize);
    EXPECT_EQ(image->getHeight(), kSize);
    // Saved as RGB: three bytes a pixel, the first row is the top (red).
    const int bpp = image->hasAlpha() ? 4 : 3;
    const unsigned char* first = image->getData();
    // The last row begins kSize - 1 rows in. An image saved bottom up, as GL reads pixels, would
    // have green first and red here.
    const unsigned char* last = image->getData() + static_cast<size_t>(kSize - 1) * kSize * bpp;
    EXPECT_EQ(first[0], 255);
    EXPECT_EQ(first[1], 0);
    EXPECT_EQ(last[0], 0);
    EXPECT_EQ(last[1], 255);
    image->release();
}

TEST_F(CaptureScreenTest, TwoRequestsInOneFrameGiveOneFileAndOneAnswer)
{
    const std::string first = (dir / "first.png").string();
    const std::string second = (dir / "second.png").string();
    utils::captureScreen(recorder(), first);
    utils::captureScreen(recorder(), second);
    --pending; // the dropped request never answers
    ASSERT_TRUE(pumpUntil([this] { return pending == 0; }));
    // Gives a late second answer or file a few frames to show up before they are counted.
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].path, first);
    EXPECT_TRUE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));

    // Once answered, a new capture is accepted.
    utils::captureScreen(recorder(), second);
    ASSERT_TRUE(pumpUntil([this] { return answers.size() == 2; }));
    EXPECT_TRUE(answers[1].ok);
    EXPECT_TRUE(fs::exists(second));
}

TEST_F(CaptureScreenTest, FailedWriteAnswersFalseWithThePathOnTheMainThread)
{
    // The folder "missing" is not created, so the file cannot be opened for writing.
    const std::string path = (dir / "missing" / "shot.png").string();
    utils::captureScreen(recorder(), path);
    ASSERT_TRUE(pumpUntil([this] { return !answers.empty(); }));
    EXPECT_FALSE(answers[0].ok);
    EXPECT_EQ(answers[0].path, path);
    EXPECT_TRUE(answers[0].onMainThread);
}

TEST_F(CaptureScreenTest, CaptureRequestedWhileAFileIsWrittenIsAnsweredFalse)
{
    // Hold the writer queue so the first file stays unwritten.
    std::promise<void> release;
    // Shared because std::function needs a copyable callable, and a plain future can only be
    // moved.
    std::shared_future<void> gate = release.get_future().share();
    AsyncTaskPool::getInstance()->enqueue(
        AsyncTaskPool::TaskQueue::LOADING, [](void*) {}, nullptr, [gate] { gate.wait(); });
    utils::captureScreen(recorder(), "a.png");
    // This frame takes the first picture and queues its file behind the blocked task, so the next
    // request meets a capture still in progress.
    frame();
    utils::captureScreen(recorder(), "b.png");
    frame();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].ok);
    // A refusal carries the name as it was given, while the written file is answered with its full
    // path.
    EXPECT_EQ(answers[0].path, "b.png");

    // Must come before the wait, or the queue would stay blocked until pumpUntil gives up.
    release.set_value();
    ASSERT_TRUE(pumpUntil([this] { return answers.size() == 2; }));
    EXPECT_TRUE(answers[1].ok);
    EXPECT_EQ(answers[1].path, (dir / "a.png").string());
}

} // namespace
} // namespace fw::test
