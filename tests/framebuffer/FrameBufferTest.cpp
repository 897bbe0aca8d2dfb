/*
 * Checks how frame buffers are made, bound and cleared by drawing into a real GL target and
 * reading pixels back. Depth and stencil cannot be read directly in GLES2, so the tests draw quads
 * that pass only against the expected values and look at the colour that results. Buffers are
 * first filled with values that no expected clear would leave, so a clear that does nothing is
 * noticed. GL state carries over from step to step, which makes the order of binds, masks and
 * draws matter.
 */
#include <gtest/gtest.h>

#include <array>

#include "StencilTestSupport.h"
#include "renderer/FrameBuffer.h"
#include "renderer/Renderer.h"

namespace fw::test {
namespace {

using experimental::FrameBuffer;

class FrameBufferTest : public StencilDirectorTest {};

TEST_F(FrameBufferTest, DefaultFrameBufferIsMadeOnceFromTheViewsBinding)
{
    FrameBuffer* first = FrameBuffer::getOrCreateDefaultFBO(view);
    ASSERT_NE(first, nullptr);
    // A second request for the same view has to give the same object, not another wrapper around
    // the same binding.
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(view), first);
    EXPECT_TRUE(first->isDefaultFBO());
    EXPECT_EQ(first->getFBO(), frameBuffer);
}

TEST_F(FrameBufferTest, ClearAllClearsColourDepthAndStencilAndKeepsTheBinding)
{
    FrameBuffer* fbo = FrameBuffer::getOrCreateDefaultFBO(view);
    ASSERT_NE(fbo, nullptr);
    fbo->setClearColor(Color4F(0.0f, 0.0f, 1.0f, 1.0f));

    // Dirty every buffer, then bind something else.
    glDisable(GL_SCISSOR_TEST);
    // White, depth 0 and stencil 0x5A all differ from what the clear should leave, which is blue,
    // depth 1 and stencil 0. The masks are opened because glClear obeys them.
    glClearColor(1, 1, 1, 1);
    glClearDepthf(0.0f);
    glClearStencil(0x5A);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    GLuint other = 0;
    glGenFramebuffers(1, &other);
    // Another frame buffer is bound so that clearAllFBOs has to switch to the view's and then back
    // again.
    glBindFramebuffer(GL_FRAMEBUFFER, other);

    FrameBuffer::clearAllFBOs();

    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), other);
    // The view's buffer is bound before the other is deleted, since deleting the bound frame
    // buffer would fall back to binding 0. The pixel reads below need the view's buffer.
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glDeleteFramebuffers(1, &other);

    EXPECT_EQ(pixel(5, 5), (std::array<int, 4>{0, 0, 255, 255}));
    // A quad at depth 0.5 passes a LESS test only against depth 1.0, and an
    // EQUAL 0 stencil test only against stencil 0.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    // Green appears only if both tests pass, so this one quad checks the depth and the stencil
    // together.
    fillPixels(0, 0, kSize, kSize, 0, 1, 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    EXPECT_EQ(pixel(5, 5), (std::array<int, 4>{0, 255, 0, 255}));
}

// What the frame's clears leave in the view's frame buffer and the GL: its
// colour, whether depth is 1 and stencil 3 there, and the clear values.
struct ClearOutcome {
    std::array<int, 4> colour;
    bool depthOne;
    bool stencilThree;
    std::array<float, 6> clearValues; // colour, depth, stencil

    bool operator==(const ClearOutcome& other) const
    {
        // The clear values are compared exactly. Both outcomes come from the same queries on the
        // same settings, so no tolerance is needed.
        return colour == other.colour && depthOne == other.depthOne && stencilThree == other.stencilThree &&
               clearValues == other.clearValues;
    }
};

// Renderer::clearFrame makes one clear of the renderer's and the default
// frame buffer's where they cover the same target, and leaves what the two
// clears one after the other left.
TEST_F(FrameBufferTest, TheFramesClearLeavesWhatItsTwoClearsLeft)
{
    FrameBuffer* fbo = FrameBuffer::getOrCreateDefaultFBO(view);
    ASSERT_NE(fbo, nullptr);
    fbo->setClearColor(Color4F(0.0f, 0.0f, 1.0f, 1.0f));
    // This differs from the 1 that the renderer's clear writes, so the depth left behind tells
    // which clear wrote it. Against 0.25 the quad at 0.5 would fail LESS; the test expects it to
    // pass, so the renderer's depth has to survive.
    fbo->setClearDepth(0.25f);
    fbo->setClearStencil(3);
    ASSERT_EQ(fbo->getFBO(), frameBuffer) << "the two clears cover one target";
    Renderer* renderer = director->getRenderer();
    // Red here and blue above show which colour was written last: blue has to remain.
    renderer->setClearColor(Color4F(1.0f, 0.0f, 0.0f, 1.0f));

    // Both runs must start from the same state. The scissor and the masks are reset too, because
    // clearFrame's counterpart run may leave depth writes off, and glClear would then skip the
    // depth buffer.
    const auto dirty = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(1, 1, 1, 1);
        glClearDepthf(0.0f);
        glClearStencil(0x5A);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // The depth the renderer's clear writes.
        glClearDepthf(1.0f);
    };
    // The order matters: the colour and the clear values are read before the test quads paint over
    // the pixel. The stencil quad is drawn with the depth test off, so depth cannot affect it, and
    // in white, to stand out from the green one.
    const auto outcome = [&] {
        ClearOutcome out{};
        out.colour = pixel(5, 5);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, out.clearValues.data());
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &out.clearValues[4]);
        GLint stencil = 0;
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencil);
        out.clearValues[5] = static_cast<float>(stencil);
        // A quad at depth 0.5 passes LESS only against depth 1.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        fillPixels(0, 0, kSize, kSize, 0, 1, 0);
        glDisable(GL_DEPTH_TEST);
        out.depthOne = pixel(5, 5) == std::array<int, 4>{0, 255, 0, 255};
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_EQUAL, 3, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        fillPixels(0, 0, kSize, kSize, 1, 1, 1);
        glDisable(GL_STENCIL_TEST);
        out.stencilThree = pixel(5, 5) == std::array<int, 4>{255, 255, 255, 255};
        return out;
    };

    dirty();
    renderer->clear();
    FrameBuffer::clearAllFBOs();
    const ClearOutcome two = outcome();
    EXPECT_EQ(two.colour, (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_TRUE(two.depthOne);
    EXPECT_TRUE(two.stencilThree);

    dirty();
    renderer->clearFrame();
    const ClearOutcome one = outcome();
    // This comparison covers the two flags as well. The colours and clear values are compared
    // again below so that a failure prints them.
    EXPECT_TRUE(one == two);
    EXPECT_EQ(one.colour, two.colour);
    EXPECT_EQ(one.clearValues, two.clearValues);
    // Starts as GL_TRUE so that a query which wrote nothing would fail the check.
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(depthWrite, GL_FALSE);
}

TEST_F(FrameBufferTest, AnOffScreenBufferKeepsItsIdentifierAndSizeAndIsClearedOnlyOnceComplete)
{
    FrameBuffer* target = FrameBuffer::create(9, 4, 2);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getFID(), 9);
    EXPECT_EQ(target->getWidth(), 4u);
    EXPECT_EQ(target->getHeight(), 2u);
    EXPECT_FALSE(target->isDefaultFBO());
    EXPECT_NE(target->getFBO(), 0u);
    // Drains errors left by earlier calls, so that the next check sees only what clearAllFBOs
    // raises. Clearing an incomplete frame buffer would raise GL_INVALID_FRAMEBUFFER_OPERATION.
    while (glGetError() != GL_NO_ERROR) {
    }
    FrameBuffer::clearAllFBOs(); // nothing attached to it yet
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    GLuint colour = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB565, 4, 2);
    target->applyFBO();
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    // The attachment is painted white first, so the red byte must drop from 255 to 0 for the later
    // clear to count.
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    target->restoreFBO();
    target->setClearColor(Color4F(0.0f, 0.0f, 0.0f, 1.0f));
    FrameBuffer::clearAllFBOs();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The buffer has to be bound again for the read, because glReadPixels takes its pixels from
    // the current binding.
    target->applyFBO();
    unsigned char rgba[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    target->restoreFBO();
    EXPECT_EQ(rgba[0], 0);
    glDeleteRenderbuffers(1, &colour);
}

TEST_F(FrameBufferTest, DirectorClearColourReachesTheDefaultFrameBuffer)
{
    // The colour is set on the director alone and read from the frame buffer, so it must have been
    // passed on.
    director->setClearColor(Color4F(1.0f, 0.0f, 0.0f, 1.0f));
    FrameBuffer* fbo = FrameBuffer::getOrCreateDefaultFBO(view);
    ASSERT_NE(fbo, nullptr);
    EXPECT_EQ(fbo->getClearColor(), Color4F(1.0f, 0.0f, 0.0f, 1.0f));
}

// A director without a GL view has no default frame buffer.
class NoViewFrameBufferTest : public DirectorTest {};

TEST_F(NoViewFrameBufferTest, WithoutAViewNoneIsMade)
{
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), nullptr);
}

} // namespace
} // namespace fw::test
