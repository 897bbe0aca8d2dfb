// Background brushes drawing into a real frame buffer with depth and
// stencil: what they write, and the GL state they leave behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "2d/Camera.h"
#include "2d/CameraBackgroundBrush.h"
#include "CameraTestSupport.h"
#include "base/Configuration.h"
#include "platform/Image.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace fw::test {
namespace {

using Pixel = std::array<int, 4>;

class BrushTest : public CameraGLTest {
protected:
    void SetUp() override
    {
        CameraGLTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_SCISSOR_TEST);
        camera = Camera::create();
    }

    // Fills colour and depth (and sets the depth-test state the brush must
    // put back).
    void prepare(const Color4F& color, float depth)
    {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(color.r, color.g, color.b, color.a);
        glClearDepthf(depth);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    // Draws a green full-view quad at normalized depth z with depth test
    // LESS: it shows only where the stored depth is greater.
    void probeAt(float z)
    {
        CameraBackgroundColorBrush* probe = CameraBackgroundBrush::createColorBrush(Color4F(0, 1, 0, 1), z);
        ASSERT_NE(probe, nullptr);
        GLProgramState* state = probe->getGLProgramState();
        state->setUniformFloat("depth", z);
        state->apply(Mat4::IDENTITY);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_FALSE);
        GL::bindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
        static const float positions[] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
        static const uint8_t colors[] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, positions);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colors);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDepthMask(GL_TRUE);
    }

    Camera* camera = nullptr;
};

TEST_F(BrushTest, FactoriesAndTypes)
{
    EXPECT_EQ(CameraBackgroundBrush::createNoneBrush()->getBrushType(), CameraBackgroundBrush::BrushType::NONE);
    EXPECT_EQ(CameraBackgroundBrush::createDepthBrush(0.5f)->getDepth(), 0.5f);
    EXPECT_EQ(CameraBackgroundBrush::createColorBrush(Color4F::RED, 1)->getBrushType(),
              CameraBackgroundBrush::BrushType::COLOR);
    EXPECT_EQ(CameraBackgroundBrush::createSkyboxBrush("no/such/a.png", "b", "c", "d", "e", "f"), nullptr);
}

TEST_F(BrushTest, DepthBrushWritesDepthOneAndLeavesColour)
{
    prepare(Color4F(0, 0, 1, 1), 0.0f);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    camera->clearBackground(); // the default brush: depth 1

    EXPECT_EQ(pixel(10, 10), (Pixel{0, 0, 255, 255}));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_LEQUAL);
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(depthWrite, GL_FALSE);
    GLint stencilMask = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
    EXPECT_EQ(stencilMask & 0xFF, 0xFF);
    GLboolean colorMask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    EXPECT_TRUE(colorMask[0] && colorMask[1] && colorMask[2] && colorMask[3]);

    // Depth is now 1 everywhere: a quad at 0.5 passes LESS.
    probeAt(0.5f);
    EXPECT_EQ(pixel(40, 30), (Pixel{0, 255, 0, 255}));
}

TEST_F(BrushTest, DepthBrushAtHalfDepthHidesWhatLiesBehind)
{
    prepare(Color4F(0, 0, 1, 1), 1.0f);
    glEnable(GL_DEPTH_TEST);
    camera->setBackgroundBrush(CameraBackgroundBrush::createDepthBrush(0.0f)); // window depth 0.5
    camera->clearBackground();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    probeAt(0.5f);
    EXPECT_EQ(pixel(40, 30), (Pixel{0, 0, 255, 255}));
    probeAt(-0.5f);
    EXPECT_EQ(pixel(40, 30), (Pixel{0, 255, 0, 255}));
}

// A depth brush that lands on either end of the depth range writes its
// depth into the viewport's pixels within the scissor box only, and leaves
// the viewport, the scissor switch and its box as they were.
TEST_F(BrushTest, DepthBrushWritesOnlyTheViewportWithinTheScissorBox)
{
    const int half = kWidth / 2;
    struct Case {
        const char* name;
        float brushDepth; // normalized: 1 is window depth 1, -1 is 0
        float storedDepth;
        float probe;
        int viewportWidth;
        bool scissor;
    };
    const Case cases[] = {
        {"far end, left half as viewport", 1.0f, 0.0f, 0.5f, half, false},
        {"far end, left half as scissor box", 1.0f, 0.0f, 0.5f, kWidth, true},
        {"near end, left half as viewport", -1.0f, 1.0f, -0.5f, half, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(Color4F(0, 0, 1, 1), c.storedDepth);
        glViewport(0, 0, c.viewportWidth, kHeight);
        glScissor(0, 0, half, kHeight);
        if (c.scissor) {
            glEnable(GL_SCISSOR_TEST);
        }
        camera->setBackgroundBrush(CameraBackgroundBrush::createDepthBrush(c.brushDepth));
        camera->clearBackground();

        EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE, c.scissor);
        GLint box[4] = {};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        EXPECT_EQ(box[2], half);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], c.viewportWidth);

        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, kWidth, kHeight);
        // The probe passes LESS only where the brush wrote the far end; where
        // it wrote the near end nothing passes, and the stored depth stands
        // elsewhere.
        probeAt(c.probe);
        const bool farEnd = c.brushDepth > 0.0f;
        EXPECT_EQ(pixel(10, 30), farEnd ? (Pixel{0, 255, 0, 255}) : (Pixel{0, 0, 255, 255})) << "inside";
        EXPECT_EQ(pixel(kWidth - 10, 30), farEnd ? (Pixel{0, 0, 255, 255}) : (Pixel{0, 255, 0, 255})) << "outside";
    }
}

TEST_F(BrushTest, ColorBrushClearsColourAndDepth)
{
    prepare(Color4F(0, 0, 1, 1), 0.0f);
    camera->setBackgroundBrush(CameraBackgroundBrush::createColorBrush(Color4F(1, 0, 0, 1), 1.0f));
    camera->clearBackground();
    EXPECT_EQ(pixel(0, 0), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixel(kWidth - 1, kHeight - 1), (Pixel{255, 0, 0, 255}));
    probeAt(0.9f);
    EXPECT_EQ(pixel(50, 20), (Pixel{0, 255, 0, 255}));
}

// Six 2 x 2 faces of one colour each, written as PNG files by the test.
std::vector<std::string> writeFaces()
{
    const uint8_t colors[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
    std::vector<std::string> paths;
    for (int f = 0; f < 6; ++f) {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < 4; ++i) {
            rgba.insert(rgba.end(), {colors[f][0], colors[f][1], colors[f][2], 255});
        }
        Image image;
        EXPECT_TRUE(image.initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), 2, 2, 8));
        const std::string path = ::testing::TempDir() + "fw_sky_" + std::to_string(f) + ".png";
        EXPECT_TRUE(image.saveToFile(path, false));
        paths.push_back(path);
    }
    return paths;
}

class SkyBoxTest : public BrushTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        BrushTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        if (GetParam()) {
            Configuration::getInstance()->gatherGPUInfo();
            if (!Configuration::getInstance()->supportsShareableVAO()) {
                GTEST_SKIP() << "this context has no vertex-array objects";
            }
        }
    }
};

TEST_P(SkyBoxTest, DrawsTheCubeAndCountsOneBatch)
{
    const std::vector<std::string> f = writeFaces();
    CameraBackgroundSkyBoxBrush* sky = CameraBackgroundBrush::createSkyboxBrush(f[0], f[1], f[2], f[3], f[4], f[5]);
    ASSERT_NE(sky, nullptr);
    camera->setBackgroundBrush(sky);
    Renderer* renderer = director->getRenderer();
    renderer->clearDrawStats();

    prepare(Color4F(0, 0, 0, 1), 1.0f);
    sky->setActived(false);
    EXPECT_FALSE(sky->isValid());
    EXPECT_FALSE(camera->isBrushValid());
    camera->clearBackground();
    EXPECT_EQ(pixel(48, 32), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(renderer->getDrawnBatches(), 0u);

    sky->setActived(true);
    camera->clearBackground();
    // Some face of the cube now covers the view.
    EXPECT_NE(pixel(48, 32), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    EXPECT_EQ(renderer->getDrawnVertices(), 8u);
}

INSTANTIATE_TEST_SUITE_P(VertexArrays, SkyBoxTest, ::testing::Bool());

} // namespace
} // namespace fw::test
