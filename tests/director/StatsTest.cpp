// The statistics labels: their texts, smoothing and placement. They need a GL
// context: the character map is uploaded as a texture.
#include <gtest/gtest.h>

#include "2d/LabelAtlas.h"
#include "2d/core/StatsFont.h"
#include "DirectorTestSupport.h"
#include "platform/Image.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace fw::test {
namespace {

class StatsTest : public GLDirectorTest {
protected:
    void SetUp() override
    {
        GLDirectorTest::SetUp();
        if (!director) {
            return;
        }
        director->setDisplayStats(true);
        director->runWithScene(Scene::create());
        // Drawing "takes" frameCost: the clock moves before the swap.
        director->getEventDispatcher()->addCustomEventListener(
            Director::EVENT_AFTER_DRAW, [this](EventCustom*) { clock.clock.advance(frameCost); });
    }
    // Frames that take 20 ms from start to swap, and so start 20 ms apart.
    void steadyFrames(int count)
    {
        frameCost = 0.020;
        for (int i = 0; i < count; ++i) {
            frame();
        }
        frameCost = 0.0;
    }
    // Every frame counts `*batches` draws of six vertices each.
    void countDraws(const int* batches)
    {
        director->getEventDispatcher()->addCustomEventListener(
            Director::EVENT_AFTER_VISIT, [this, batches](EventCustom*) {
                director->getRenderer()->addDrawnBatches(static_cast<uint64_t>(*batches));
                director->getRenderer()->addDrawnVertices(static_cast<uint64_t>(*batches) * 6);
            });
    }
    double frameCost = 0.0;
};

TEST_F(StatsTest, TextsStartAtZeroes)
{
    frame();
    ASSERT_NE(director->getFPSLabel(), nullptr);
    EXPECT_EQ(director->getFPSLabel()->getString(), "00.0");
    EXPECT_EQ(director->getDrawnBatchesLabel()->getString(), "000");
    EXPECT_EQ(director->getDrawnVerticesLabel()->getString(), "00000");
    EXPECT_NE(director->getTextureCache()->getTextureForKey("/fw_fps_images"), nullptr);
}

TEST_F(StatsTest, SteadyTwentyMillisecondFramesSettleAtFifty)
{
    steadyFrames(3);
    EXPECT_EQ(director->getFPSLabel()->getString(), "00.0") << "refreshed only after more than 0.1 s";
    steadyFrames(200);
    EXPECT_EQ(director->getFPSLabel()->getString(), "50.0 / 0.020");
    EXPECT_NEAR(director->getFrameRate(), 50.0f, 0.01f);
    EXPECT_NEAR(director->getSecondsPerFrame(), 0.020f, 1e-5f);
}

TEST_F(StatsTest, DrawCountsShowWhenTheyChange)
{
    int batches = 7;
    countDraws(&batches);
    frame(0.02);
    EXPECT_EQ(director->getDrawnBatchesLabel()->getString(), "GL calls:     7");
    EXPECT_EQ(director->getDrawnVerticesLabel()->getString(), "GL verts:    42");
    batches = 12;
    frame(0.02);
    EXPECT_EQ(director->getDrawnBatchesLabel()->getString(), "GL calls:    12");
    EXPECT_EQ(director->getDrawnVerticesLabel()->getString(), "GL verts:    72");
}

TEST_F(StatsTest, ANewDirectorsLabelsShowTheCountsTheyAreFirstGiven)
{
    const int batches = 7;
    countDraws(&batches);
    frame(0.02);
    ASSERT_EQ(director->getDrawnBatchesLabel()->getString(), "GL calls:     7");

    // The next director starts with fresh labels: the same counts must show
    // on them rather than count as already shown.
    purgeDirector();
    // The purge deleted the view's frame buffer with the default one.
    gl.close();
    ASSERT_TRUE(gl.open(960, 640));
    director = Director::getInstance();
    view = new TestGLView(context.get());
    view->setFrameSize(960, 640);
    director->setOpenGLView(view);
    view->release();
    director->setDisplayStats(true);
    director->runWithScene(Scene::create());
    countDraws(&batches);
    frame(0.02);
    EXPECT_EQ(director->getDrawnBatchesLabel()->getString(), "GL calls:     7");
    EXPECT_EQ(director->getDrawnVerticesLabel()->getString(), "GL verts:    42");
}

TEST_F(StatsTest, LabelsSitAtTheVisibleOriginAndFollowTheScaleFactor)
{
    frame();
    EXPECT_EQ(director->getFPSLabel()->getPosition(), Vec2(0, 0));
    EXPECT_EQ(director->getDrawnBatchesLabel()->getPosition(), Vec2(0, 22));
    EXPECT_EQ(director->getDrawnVerticesLabel()->getPosition(), Vec2(0, 44));

    steadyFrames(10);
    const std::string fpsText = director->getFPSLabel()->getString();
    ASSERT_NE(fpsText, "00.0");
    LabelAtlas* before = director->getFPSLabel();
    before->retain();

    director->setContentScaleFactor(3.0f);
    frame();
    LabelAtlas* after = director->getFPSLabel();
    EXPECT_NE(after, before) << "rebuilt";
    EXPECT_EQ(after->getString(), fpsText) << "keeps its text";
    EXPECT_FLOAT_EQ(after->getScaleX(), 1.0f / 3.0f);
    // trunc(22 / 3) = 7
    EXPECT_EQ(director->getDrawnBatchesLabel()->getPosition(), Vec2(0, 7));
    EXPECT_EQ(director->getDrawnVerticesLabel()->getPosition(), Vec2(0, 14));
    before->release();
}

TEST_F(StatsTest, CharacterMapHasTwelveByThirtyTwoGlyphsFromFullStop)
{
    Image* image = new Image();
    ASSERT_TRUE(image->initWithImageData(getStatsFontPng(), static_cast<ssize_t>(getStatsFontPngSize())));
    EXPECT_EQ(image->getHeight(), 32);
    EXPECT_EQ(image->getWidth() % 12, 0);
    EXPECT_GE(image->getWidth() / 12, 'v' - '.' + 1) << "room up to the letters of the texts";

    // '1' has its vertical stroke down the middle of its cell; ' ' and
    // unused cells are empty.
    const int cellOne = ('1' - '.') * 12;
    auto alphaAt = [&](int x, int y) { return image->getData()[(y * image->getWidth() + x) * 4 + 3]; };
    int inked = 0;
    for (int y = 0; y < 32; ++y) {
        inked += alphaAt(cellOne + 5, y) != 0 ? 1 : 0;
    }
    EXPECT_GE(inked, 10);
    const int cellAt = ('@' - '.') * 12;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 12; ++x) {
            ASSERT_EQ(alphaAt(cellAt + x, y), 0);
        }
    }
    image->release();
}

TEST_F(StatsTest, StatisticsTextureIsUploadedAsRGBA4444AndTheDefaultRestored)
{
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA8888);
    frame();
    Texture2D* texture = director->getTextureCache()->getTextureForKey("/fw_fps_images");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGBA4444);
    EXPECT_NE(texture->getName(), 0u);
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), PixelFormat::RGBA8888);
}

// Without a GL view there is no context to upload the character map to, so
// no labels are built and nothing fails.
TEST_F(DirectorTest, StatisticsWithoutAViewBuildNoLabels)
{
    director->setDisplayStats(true);
    director->runWithScene(Scene::create());
    frame();
    frame(0.2);
    EXPECT_EQ(director->getFPSLabel(), nullptr);
}

} // namespace
} // namespace fw::test
