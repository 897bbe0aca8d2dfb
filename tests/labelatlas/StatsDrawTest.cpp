// The director's statistics labels really reach the frame buffer: a frame
// with statistics on lights pixels where the labels stand, and only there.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <vector>

#include "2d/LabelAtlas.h"
#include "LabelAtlasSupport.h"
#include "renderer/TextureAtlas.h"

namespace fw::test {
namespace {

class StatsDrawTest : public GLDirectorTest {
protected:
    // Pixels that are not black in a rectangle of the frame buffer.
    int litPixels(int x, int y, int w, int h)
    {
        std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int lit = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            lit += (rgba[i] | rgba[i + 1] | rgba[i + 2]) != 0 ? 1 : 0;
        }
        return lit;
    }
};

TEST_F(StatsDrawTest, StatisticsLabelsLightTheBottomLeftCorner)
{
    // As an application does: the design resolution sets the GL viewport.
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    director->runWithScene(Scene::create());
    director->setDisplayStats(false);
    frame(0.02);
    EXPECT_EQ(litPixels(0, 0, 200, 70), 0) << "nothing drawn without statistics";

    director->setDisplayStats(true);
    frame(0.02);
    frame(0.02);
    ASSERT_NE(director->getFPSLabel(), nullptr);
    EXPECT_EQ(director->getFPSLabel()->getTextureAtlas()->getTotalQuads(),
              static_cast<ssize_t>(director->getFPSLabel()->getString().size()));
    // Three rows of 32-pixel items, 22 pixels apart from the bottom; the
    // glyphs fill pixel rows 9 to 22 of their items, so each band below
    // holds one label's glyphs only.
    EXPECT_GT(litPixels(0, 0, 200, 20), 20) << "frame-rate label";
    EXPECT_GT(litPixels(0, 24, 200, 18), 20) << "draw-call label";
    EXPECT_GT(litPixels(0, 46, 200, 18), 20) << "vertex label";
    EXPECT_EQ(litPixels(400, 300, 200, 200), 0) << "the labels draw nowhere else";
}

} // namespace
} // namespace fw::test
