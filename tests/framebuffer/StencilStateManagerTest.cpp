/*
 * Takes stencil clipping layers through their three steps, onBeforeVisit, onAfterDrawStencil and
 * onAfterVisit, on a 64 x 64 frame buffer with an 8-bit stencil. Shapes are filled in red between
 * the first two steps and content in green between the last two, so a pixel read back tells which
 * side of a clip it was on. The current layer is shared by all managers through a static getter,
 * so nested layers are closed innermost first. GL queries after a step check the state it left
 * behind.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "StencilTestSupport.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/StencilStateManager.h"

namespace fw::test {
namespace {

using Pixel = std::array<int, 4>;
const Pixel kGreen{0, 255, 0, 255};
const Pixel kBlack{0, 0, 0, 255};
// Half of kSize. The sampled coordinates 10 and 50 lie on either side of it.
constexpr int kHalf = 32;

GLint getInt(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

class StencilStateManagerTest : public StencilDirectorTest {
protected:
    void SetUp() override
    {
        StencilDirectorTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the GL
        // calls below would run with no usable context.
        if (IsSkipped()) {
            return;
        }
        // With scissor, depth and blending off, the stencil alone decides which pixels change and
        // what colour they get.
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glClearColor(0, 0, 0, 1);
        glClearStencil(0);
        // glClear obeys the stencil write mask, so all eight bits must be open before the clear.
        glStencilMask(0xFF);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
};

TEST_F(StencilStateManagerTest, NestedLayerUsesTheNextBitAndDrawsWhereBothShapesDrew)
{
    StencilStateManager outer;
    StencilStateManager inner;
    outer.onBeforeVisit();
    EXPECT_EQ(getInt(GL_STENCIL_WRITEMASK), 1);
    fillPixels(0, 0, kHalf, kSize, 1, 0, 0); // left half
    outer.onAfterDrawStencil();
    EXPECT_EQ(getInt(GL_STENCIL_FUNC), GL_EQUAL);
    // Layer 0 owns bit 0, so both its reference and its mask are 1.
    EXPECT_EQ(getInt(GL_STENCIL_REF), 1);
    EXPECT_EQ(getInt(GL_STENCIL_VALUE_MASK), 1);

    inner.onBeforeVisit();
    // Layer 1 owns the next bit, 1 << 1 = 2, and its shape must leave the outer layer's bit alone.
    EXPECT_EQ(getInt(GL_STENCIL_WRITEMASK), 2);
    EXPECT_EQ(StencilStateManager::getCurrentLayer(), 1);
    fillPixels(0, 0, kSize, kHalf, 1, 0, 0); // bottom half
    inner.onAfterDrawStencil();
    // Content of the inner layer has to match both bits: 1 | 2 = 3.
    EXPECT_EQ(getInt(GL_STENCIL_REF), 3);
    EXPECT_EQ(getInt(GL_STENCIL_VALUE_MASK), 3);
    fillPixels(0, 0, kSize, kSize, 0, 1, 0);
    inner.onAfterVisit();
    outer.onAfterVisit();
    EXPECT_EQ(StencilStateManager::getCurrentLayer(), -1);

    // The shapes themselves leave no colour; the content only the overlap.
    EXPECT_EQ(pixel(10, 10), kGreen);
    // (10, 50) is in the left half only, (50, 10) in the bottom half only and (50, 50) in neither.
    EXPECT_EQ(pixel(10, 50), kBlack);
    EXPECT_EQ(pixel(50, 10), kBlack);
    EXPECT_EQ(pixel(50, 50), kBlack);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(StencilStateManagerTest, InvertedLayerDrawsOutsideItsShape)
{
    StencilStateManager manager;
    manager.setInverted(true);
    manager.onBeforeVisit();
    fillPixels(0, 0, kHalf, kSize, 1, 0, 0);
    manager.onAfterDrawStencil();
    fillPixels(0, 0, kSize, kSize, 0, 1, 0);
    manager.onAfterVisit();
    EXPECT_EQ(pixel(10, 10), kBlack);
    EXPECT_EQ(pixel(50, 10), kGreen);
}

TEST_F(StencilStateManagerTest, ClearQuadCountsInTheRenderersStatistics)
{
    Renderer* renderer = director->getRenderer();
    ASSERT_NE(renderer, nullptr);
    // The counters may already hold earlier draws, so the test compares differences. Nothing is
    // filled between the steps: the one batch of four vertices comes from the manager itself.
    const auto batches = renderer->getDrawnBatches();
    const auto vertices = renderer->getDrawnVertices();
    StencilStateManager manager;
    manager.onBeforeVisit();
    manager.onAfterDrawStencil();
    manager.onAfterVisit();
    EXPECT_EQ(renderer->getDrawnBatches(), batches + 1);
    EXPECT_EQ(renderer->getDrawnVertices(), vertices + 4);
}

struct SavedState {
    bool stencilTest;
    GLenum func;
    GLint ref;
    GLuint valueMask;
    GLenum fail, depthFail, depthPass;
    GLuint writeMask;
    bool depthWrite;
};

TEST_F(StencilStateManagerTest, ThirdStepPutsBackTheStateOfBeforeTheFirst)
{
    // The second case differs from the first in every field, so a manager that merely reset
    // everything to the first case's values would fail it.
    const SavedState cases[] = {
        {false, GL_ALWAYS, 0, 0xFF, GL_KEEP, GL_KEEP, GL_KEEP, 0xFF, true},
        {true, GL_LEQUAL, 5, 0x0F, GL_INCR, GL_DECR, GL_INVERT, 0xF0, false},
    };
    for (const SavedState& c : cases) {
        SCOPED_TRACE(c.stencilTest ? "stencil on" : "stencil off");
        if (c.stencilTest) {
            glEnable(GL_STENCIL_TEST);
        } else {
            glDisable(GL_STENCIL_TEST);
        }
        glStencilFunc(c.func, c.ref, c.valueMask);
        glStencilOp(c.fail, c.depthFail, c.depthPass);
        glStencilMask(c.writeMask);
        glDepthMask(c.depthWrite ? GL_TRUE : GL_FALSE);

        StencilStateManager manager;
        manager.onBeforeVisit();
        // Depth writes are off only while the shape is drawn; the second step already brings them
        // back for the content.
        EXPECT_FALSE(RenderState::StateBlock::getDefault()->isDepthWrite());
        manager.onAfterDrawStencil();
        EXPECT_EQ(RenderState::StateBlock::getDefault()->isDepthWrite(), c.depthWrite);
        manager.onAfterVisit();

        EXPECT_EQ(glIsEnabled(GL_STENCIL_TEST) == GL_TRUE, c.stencilTest);
        EXPECT_EQ(getInt(GL_STENCIL_FUNC), static_cast<GLint>(c.func));
        EXPECT_EQ(getInt(GL_STENCIL_REF), c.ref);
        // Only the eight bits that the stencil buffer has are compared.
        EXPECT_EQ(static_cast<GLuint>(getInt(GL_STENCIL_VALUE_MASK)) & 0xFF, c.valueMask);
        EXPECT_EQ(getInt(GL_STENCIL_FAIL), static_cast<GLint>(c.fail));
        EXPECT_EQ(getInt(GL_STENCIL_PASS_DEPTH_FAIL), static_cast<GLint>(c.depthFail));
        EXPECT_EQ(getInt(GL_STENCIL_PASS_DEPTH_PASS), static_cast<GLint>(c.depthPass));
        EXPECT_EQ(static_cast<GLuint>(getInt(GL_STENCIL_WRITEMASK)) & 0xFF, c.writeMask);
        GLboolean depthWrite = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
        EXPECT_EQ(depthWrite == GL_TRUE, c.depthWrite);
    }
    // The second case ends with a write mask of 0xF0 and depth writes off, so both are opened
    // again.
    glStencilMask(0xFF);
    glDepthMask(GL_TRUE);
}

TEST_F(StencilStateManagerTest, LayerBeyondTheStencilBitsIsRefusedAndLeavesTheOuterClipping)
{
    // The layer count depends on this: layers 0 to 7 take the bits 1 to 128, and layer 8 would
    // need 256.
    ASSERT_EQ(getInt(GL_STENCIL_BITS), 8);
    LogCapture log;
    // Eight full-screen layers use every bit; the left-half ninth has none.
    std::vector<std::unique_ptr<StencilStateManager>> layers;
    for (int i = 0; i < 9; ++i) {
        layers.push_back(std::make_unique<StencilStateManager>());
        layers.back()->onBeforeVisit();
        fillPixels(0, 0, i < 8 ? kSize : kHalf, kSize, 1, 0, 0);
        layers.back()->onAfterDrawStencil();
    }
    fillPixels(0, 0, kSize, kSize, 0, 1, 0);
    for (int i = 8; i >= 0; --i) {
        layers[i]->onAfterVisit();
    }
    EXPECT_EQ(StencilStateManager::getCurrentLayer(), -1);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    // Were the ninth layer clipping, (50, 10) would lie outside its left-half shape and miss the
    // green.
    EXPECT_EQ(pixel(10, 10), kGreen);
    EXPECT_EQ(pixel(50, 10), kGreen);
    ASSERT_EQ(LogCapture::lines().size(), 1u);
    // Layers count from zero, so the ninth is layer 8. One line is expected for the whole nest.
    EXPECT_NE(LogCapture::lines()[0].find("clipping layer 8"), std::string::npos);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(StencilStateManagerTest, RefusedLayerInsideAClippedOneKeepsTheOuterShape)
{
    std::vector<std::unique_ptr<StencilStateManager>> layers;
    for (int i = 0; i < 9; ++i) {
        layers.push_back(std::make_unique<StencilStateManager>());
        layers.back()->onBeforeVisit();
        // The outermost clips to the bottom half; the refused ninth draws no shape.
        fillPixels(0, 0, kSize, i == 0 ? kHalf : kSize, 1, 0, 0);
        layers.back()->onAfterDrawStencil();
    }
    fillPixels(0, 0, kSize, kSize, 0, 1, 0);
    for (int i = 8; i >= 0; --i) {
        layers[i]->onAfterVisit();
    }
    // Black at (10, 50) shows that neither the ninth layer's fill nor the content got past the
    // outermost shape.
    EXPECT_EQ(pixel(10, 10), kGreen);
    EXPECT_EQ(pixel(10, 50), kBlack);
}

} // namespace
} // namespace fw::test
