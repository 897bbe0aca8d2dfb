// Off-screen targets on the test context: making one or changing its colour
// leaves the frame's bindings alone, binding hands back the frame buffer it
// replaced, read-back puts it back, and the tile flush clears its own texture
// and not the target's.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "FrameStateTestSupport.h"
#include "renderer/OffscreenTarget.h"

namespace fw::test {
namespace {

using OffscreenTargetTest = FrameStateTest;

// Side of each target and texture in pixels; the buffer size and offset in targetPixel are worked
// out from it.
constexpr GLsizei kSide = 4;

// Asks about the frame buffer bound at the moment, so the target must be bound first. If the query
// fails, the GL leaves the value alone and the result is 0.
GLint attachment(GLenum point, GLenum what)
{
    GLint value = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, point, what, &value);
    return value;
}

// Reads the binding from the GL itself, so a change made behind any cache is seen as well.
GLuint boundRenderBuffer()
{
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    return static_cast<GLuint>(bound);
}

// The pixel (1, 1) of the target's colour, read through the target.
std::array<int, 4> targetPixel(const OffscreenTarget& target)
{
    std::vector<unsigned char> pixels(kSide * kSide * 4);
    target.readPixels(kSide, kSide, pixels.data());
    // Four bytes a pixel and rows without gaps: one row of 4 pixels plus one pixel is 5, so the
    // pixel starts at byte 20.
    const size_t at = (kSide + 1) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

// One depth-stencil format and the attachments it should produce. A format of 0 asks for colour
// only. The name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
struct FormatCase {
    const char* name;
    GLenum format;
    bool depth;
    bool stencil;
};

class OffscreenTargetFormatTest : public FrameStateTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(OffscreenTargetFormatTest, MakingATargetAttachesItsBuffersAndLeavesTheFrameBindingsAlone)
{
    const FormatCase& c = GetParam();
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Only the packed format depends on the extension; the other cases run without it.
    if (c.stencil && (!extensions || !std::strstr(extensions, "GL_OES_packed_depth_stencil"))) {
        GTEST_SKIP() << "this context has no packed depth-stencil buffers";
    }
    // A render buffer of the test's own is bound because 0 would prove little: a create that
    // simply unbinds would pass the check below.
    GLuint frameRenderBuffer = 0;
    glGenRenderbuffers(1, &frameRenderBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, frameRenderBuffer);
    const GLuint frameBuffer = GLFrameState::getFrameBuffer();
    const GLuint texture = makeTexture(kSide, kSide);

    OffscreenTarget target;
    EXPECT_EQ(target.create(texture, kSide, kSide, c.format), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(GLFrameState::getFrameBuffer(), frameBuffer);
    EXPECT_EQ(boundRenderBuffer(), frameRenderBuffer);
    ASSERT_NE(target.getFrameBuffer(), 0u);
    EXPECT_NE(target.getFrameBuffer(), frameBuffer);
    // Depth and stencil share one render buffer, so a single name tells whether either was made.
    EXPECT_EQ(target.getDepthStencilBuffer() != 0, c.depth);

    target.bind();
    EXPECT_EQ(attachment(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME), static_cast<GLint>(texture));
    const GLint none = GL_NONE;
    const auto renderBuffer = static_cast<GLint>(target.getDepthStencilBuffer());
    EXPECT_EQ(attachment(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), c.depth ? GL_RENDERBUFFER : none);
    // With nothing attached, ES 2.0 answers a query for the object's name with an error, so the
    // name is asked for only where depth is expected.
    if (c.depth) {
        EXPECT_EQ(attachment(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME), renderBuffer);
    }
    EXPECT_EQ(attachment(GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE),
              c.stencil ? GL_RENDERBUFFER : none);
    // Deleting the bound frame buffer would make the GL fall back to 0, so the frame's own is
    // bound again before the target is destroyed.
    GLFrameState::bindFrameBuffer(frameBuffer);

    target.destroy();
    EXPECT_EQ(target.getFrameBuffer(), 0u);
    EXPECT_EQ(target.getDepthStencilBuffer(), 0u);
    glDeleteRenderbuffers(1, &frameRenderBuffer);
    GL::deleteTexture(texture);
}

const FormatCase kFormats[] = {
    {"ColourOnly", 0, false, false},
    {"Depth16", GL_DEPTH_COMPONENT16, true, false},
    {"PackedDepthStencil", GL_DEPTH24_STENCIL8_OES, true, true},
};
// Takes the test suffix from each case's name instead of its index, so a failure shows the format.
INSTANTIATE_TEST_SUITE_P(Formats, OffscreenTargetFormatTest, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

TEST_F(OffscreenTargetTest, BindingHandsBackTheFrameBufferItReplacedAndLeavesTheViewportAlone)
{
    const GLuint texture = makeTexture(kSide, kSide);
    OffscreenTarget target;
    ASSERT_EQ(target.create(texture, kSide, kSide, 0), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    const GLuint frameBuffer = GLFrameState::getFrameBuffer();
    // These numbers match neither the target's 4 x 4 nor the context's 16 x 16, so a bind that set
    // its own viewport would show.
    GLFrameState::setViewport({1, 2, 3, 2});

    const GLuint previous = target.bind();
    EXPECT_EQ(previous, frameBuffer);
    EXPECT_EQ(GLFrameState::getFrameBuffer(), target.getFrameBuffer());
    const GLFrameState::Viewport viewport = GLFrameState::getViewport();
    EXPECT_EQ(viewport.x, 1);
    EXPECT_EQ(viewport.y, 2);
    EXPECT_EQ(viewport.width, 3);
    EXPECT_EQ(viewport.height, 2);

    GLFrameState::ClearValues blue;
    blue.color = Color4F(0.0f, 0.0f, 1.0f, 1.0f);
    // A GL clear is not limited by the viewport. Pixel (1, 1), read back below, lies under the
    // viewport's lower edge at y = 2 and still has to turn blue.
    GLFrameState::clear(GL_COLOR_BUFFER_BIT, blue, GLFrameState::DepthWrite::AsIs);
    GLFrameState::bindFrameBuffer(previous);

    EXPECT_EQ(targetPixel(target), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(GLFrameState::getFrameBuffer(), frameBuffer) << "read-back puts the frame's buffer back";
    GL::deleteTexture(texture);
}

TEST_F(OffscreenTargetTest, AttachingAnotherColourKeepsTheBindingAndDrawsIntoIt)
{
    const GLuint first = makeTexture(kSide, kSide);
    const GLuint second = makeTexture(kSide, kSide);
    OffscreenTarget target;
    // Makes the frame buffer alone, with no texture; attachColor needs it to exist, as the empty
    // target at the end shows.
    ASSERT_TRUE(target.createFrameBuffer());
    EXPECT_EQ(target.attachColor(first), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    const GLuint frameBuffer = GLFrameState::getFrameBuffer();

    struct Fill {
        GLuint texture;
        Color4F color;
    };
    // Attaches each texture while the frame's buffer is bound, then fills it through the target:
    // red into the first, green into the second.
    for (const Fill& fill :
         {Fill{first, Color4F(1.0f, 0.0f, 0.0f, 1.0f)}, Fill{second, Color4F(0.0f, 1.0f, 0.0f, 1.0f)}}) {
        EXPECT_EQ(target.attachColor(fill.texture), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        EXPECT_EQ(GLFrameState::getFrameBuffer(), frameBuffer);
        const GLuint previous = target.bind();
        GLFrameState::setClearColor(fill.color);
        GLFrameState::clearBuffers(GL_COLOR_BUFFER_BIT);
        GLFrameState::bindFrameBuffer(previous);
    }
    EXPECT_EQ(targetPixel(target), (std::array<int, 4>{0, 255, 0, 255}));
    // Putting the first texture back must show its red again; green here would mean that the
    // second attachColor had not changed the attachment.
    target.attachColor(first);
    EXPECT_EQ(targetPixel(target), (std::array<int, 4>{255, 0, 0, 255})) << "the second fill left the first alone";

    OffscreenTarget empty;
    // With no frame buffer made, attaching must report something other than complete and must not
    // make one on the side.
    EXPECT_NE(empty.attachColor(first), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE))
        << "no frame buffer, no attachment";
    EXPECT_EQ(empty.getFrameBuffer(), 0u);
    GL::deleteTexture(first);
    GL::deleteTexture(second);
}

// The flush texture is cleared with the clear colour in force on each bind;
// the target's own texture keeps what was drawn and is the one attached.
TEST_F(OffscreenTargetTest, TheTileFlushClearsItsOwnTextureAndAttachesTheTargetsAgain)
{
    const GLuint texture = makeTexture(kSide, kSide);
    const GLuint flush = makeTexture(kSide, kSide);
    OffscreenTarget target;
    ASSERT_EQ(target.create(texture, kSide, kSide, 0), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // The target's own texture is filled with yellow before the flush texture is set, so any later
    // clear that hits the wrong texture changes this colour.
    GLuint previous = target.bind();
    GLFrameState::setClearColor(Color4F(1.0f, 1.0f, 0.0f, 1.0f));
    GLFrameState::clearBuffers(GL_COLOR_BUFFER_BIT);
    GLFrameState::bindFrameBuffer(previous);

    target.setTileFlushTexture(flush);
    GLFrameState::setClearColor(Color4F(0.0f, 0.0f, 1.0f, 1.0f));
    // This bind should attach the flush texture, clear it to blue, and attach the target's own
    // again, all before it returns.
    previous = target.bind();
    EXPECT_EQ(attachment(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME), static_cast<GLint>(texture));
    // Read directly because the target is still bound: yellow shows that the blue clear went
    // elsewhere.
    EXPECT_EQ(GLTestContext::pixel(1, 1), (std::array<int, 4>{255, 255, 0, 255}));
    GLFrameState::bindFrameBuffer(previous);

    // Flushing is switched off before the flush texture becomes the target's colour, so that
    // looking at it can't clear it again. Its blue proves that the clear took place.
    target.setTileFlushTexture(0);
    target.attachColor(flush);
    EXPECT_EQ(targetPixel(target), (std::array<int, 4>{0, 0, 255, 255}));
    GL::deleteTexture(texture);
    GL::deleteTexture(flush);
}

} // namespace
} // namespace fw::test
