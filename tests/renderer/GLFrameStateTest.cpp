// The frame state on the test context: setters reach the GL and queries read
// it, clears put the frame's clear values and depth mask back, a forced depth
// clear reaches a buffer whose writes are off, and read-back returns a known
// pattern row for row.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "FrameStateTestSupport.h"
#include "GLCallRecorder.h"
#include "renderer/OffscreenTarget.h"

namespace fw::test {
namespace {

using GLFrameStateTest = FrameStateTest;
using GLFrameState::DepthWrite;

// Turns the GL's answer into a bool that can be compared directly with the value a switch was set
// to.
bool glEnabled(GLenum cap)
{
    return glIsEnabled(cap) == GL_TRUE;
}

TEST_F(GLFrameStateTest, SettersReachTheGLAndQueriesReadIt)
{
    // Four different numbers, so that x and y, or width and height, passed in the wrong order
    // would show.
    const GLFrameState::Viewport viewport{1, 2, 7, 5};
    GLFrameState::setViewport(viewport);
    const GLFrameState::Viewport read = GLFrameState::getViewport();
    EXPECT_EQ(read.x, 1);
    EXPECT_EQ(read.y, 2);
    EXPECT_EQ(read.width, 7);
    EXPECT_EQ(read.height, 5);

    // The test's frame buffer need not be 0, so its name is read from the GL and bound again at
    // the end of this step.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLFrameState::getFrameBuffer(), static_cast<GLuint>(bound));
    GLFrameState::bindFrameBuffer(0);
    EXPECT_EQ(GLFrameState::getFrameBuffer(), 0u);
    GLFrameState::bindFrameBuffer(static_cast<GLuint>(bound));
    EXPECT_EQ(GLFrameState::getFrameBuffer(), static_cast<GLuint>(bound));

    // The round ends on GL_LESS, the GL's default, so the depth function is left as a fresh
    // context has it.
    for (GLenum func : {GL_ALWAYS, GL_GEQUAL, GL_LESS}) {
        GLFrameState::setDepthFunc(func);
        EXPECT_EQ(GLFrameState::getDepthFunc(), func);
    }
    EXPECT_GT(GLFrameState::getMaxTextureSize(), 0);

    GLFrameState::setClearColor(Color4F(0.25f, 0.5f, 0.75f, 1.0f));
    const Color4F clear = GLFrameState::getClearColor();
    EXPECT_FLOAT_EQ(clear.r, 0.25f);
    EXPECT_FLOAT_EQ(clear.g, 0.5f);
    EXPECT_FLOAT_EQ(clear.b, 0.75f);
    EXPECT_FLOAT_EQ(clear.a, 1.0f);
}

// Each switch is turned on and off, and the GL is asked each time.
TEST_F(GLFrameStateTest, SwitchesReachTheGL)
{
    // Channel 0 answers for the whole mask; the expectation inside reports a mask whose channels
    // differ, which the single bool could not show.
    auto colorWrite = []() {
        GLboolean mask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        EXPECT_TRUE(mask[0] == mask[1] && mask[1] == mask[2] && mask[2] == mask[3]) << "all channels alike";
        return mask[0] == GL_TRUE;
    };
    // Compares the low eight bits alone, so the GL's default mask of all ones counts as on just as
    // 0xFF does. A partly set mask such as 0x0F counts as off.
    auto stencilWrite = []() {
        GLint mask = 0;
        glGetIntegerv(GL_STENCIL_WRITEMASK, &mask);
        return (mask & 0xFF) == 0xFF;
    };
    // One row per switch: set goes through the frame state, glState asks the GL, and query is left
    // empty where the row checks the GL's answer alone.
    struct Switch {
        const char* name;
        std::function<void(bool)> set;
        std::function<bool()> glState;
        std::function<bool()> query;
    };
    const Switch switches[] = {
        {"scissor test", GLFrameState::setScissorTest, [] { return glEnabled(GL_SCISSOR_TEST); }, nullptr},
        {"depth test", GLFrameState::setDepthTest, [] { return glEnabled(GL_DEPTH_TEST); },
         GLFrameState::isDepthTestEnabled},
        {"depth write", GLFrameState::setDepthWrite,
         [] {
             GLboolean write = GL_FALSE;
             glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
             return write == GL_TRUE;
         },
         GLFrameState::isDepthWriteEnabled},
        {"colour write", GLFrameState::setColorWrite, colorWrite, nullptr},
        {"stencil write", [](bool on) { GLFrameState::setStencilWriteMask(on ? 0xFFu : 0u); }, stencilWrite, nullptr},
    };
    for (const Switch& s : switches) {
        // Whatever the switch was before, at least the second and third step change it, so a
        // setter that does nothing fails. The switches end up on, and the fixture's TearDown puts
        // the defaults back.
        for (bool on : {true, false, true}) {
            s.set(on);
            EXPECT_EQ(s.glState(), on) << s.name;
            if (s.query) {
                EXPECT_EQ(s.query(), on) << s.name;
            }
        }
    }
}

// One clear to try. The name becomes the end of the test's name, so it must be unique in the table
// and made of letters, digits or underscores.
struct ClearCase {
    const char* name;
    GLbitfield mask;
    DepthWrite depthWrite;
};

class GLFrameStateClearTest : public FrameStateTest, public ::testing::WithParamInterface<ClearCase> {};

// The frame's clear values and a depth mask left off by a 2D frame, before
// every clear: whatever it clears, they are there after it.
TEST_P(GLFrameStateClearTest, OnlyTheMaskIsClearedAndTheFrameClearValuesComeBack)
{
    const ClearCase& c = GetParam();
    const Color4F frameColor(0.2f, 0.4f, 0.6f, 0.8f);
    constexpr float kFrameDepth = 0.25f;
    constexpr GLint kFrameStencil = 5;

    // Paints the buffer red first: a clear that leaves colour out must keep the red, and one that
    // includes it must give the green set below.
    GLFrameState::setClearColor(Color4F(1.0f, 0.0f, 0.0f, 1.0f));
    GLFrameState::clearBuffers(GL_COLOR_BUFFER_BIT);
    GLFrameState::setClearColor(frameColor);
    // Depth 0.25 and stencil 5 differ from the GL's defaults (1 and 0) and from the values passed
    // to the clear (0.75 and 9), so neither a reset to the defaults nor a leftover can pass for a
    // restored value.
    glClearDepthf(kFrameDepth);
    glClearStencil(kFrameStencil);
    GLFrameState::setDepthWrite(false);
    // Emptied after the set-up, so that the glDepthMask count below covers the clear alone.
    GLCallRecorder::clear();

    GLFrameState::ClearValues values;
    values.color = Color4F(0.0f, 1.0f, 0.0f, 1.0f);
    values.depth = 0.75f;
    values.stencil = 9;
    GLFrameState::clear(c.mask, values, c.depthWrite);

    const Color4F color = GLFrameState::getClearColor();
    EXPECT_FLOAT_EQ(color.r, frameColor.r);
    EXPECT_FLOAT_EQ(color.g, frameColor.g);
    EXPECT_FLOAT_EQ(color.b, frameColor.b);
    EXPECT_FLOAT_EQ(color.a, frameColor.a);
    GLfloat depth = 0.0f;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_FLOAT_EQ(depth, kFrameDepth);
    GLint stencil = 0;
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencil);
    EXPECT_EQ(stencil, kFrameStencil);
    EXPECT_FALSE(GLFrameState::isDepthWriteEnabled());

    // Two calls are expected because a forced clear turns the mask on and then off again.
    // ColourForced asks for the force without the depth bit and so expects none.
    const bool forcesDepthWrite = (c.mask & GL_DEPTH_BUFFER_BIT) && c.depthWrite == DepthWrite::Forced;
    EXPECT_EQ(GLCallRecorder::count("glDepthMask"), forcesDepthWrite ? 2u : 0u)
        << "the depth mask is touched only for a forced depth clear";
    const std::array<int, 4> expected =
        (c.mask & GL_COLOR_BUFFER_BIT) ? std::array<int, 4>{0, 255, 0, 255} : std::array<int, 4>{255, 0, 0, 255};
    EXPECT_EQ(GLTestContext::pixel(3, 3), expected);
}

// The forced and unforced rows for colour and depth show that the force matters just when the
// depth bit is in the mask.
const ClearCase kClearCases[] = {
    {"Colour", GL_COLOR_BUFFER_BIT, DepthWrite::AsIs},
    {"ColourForced", GL_COLOR_BUFFER_BIT, DepthWrite::Forced},
    {"Depth", GL_DEPTH_BUFFER_BIT, DepthWrite::AsIs},
    {"DepthForced", GL_DEPTH_BUFFER_BIT, DepthWrite::Forced},
    {"Stencil", GL_STENCIL_BUFFER_BIT, DepthWrite::AsIs},
    {"AllForced", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, DepthWrite::Forced},
};
INSTANTIATE_TEST_SUITE_P(Masks, GLFrameStateClearTest, ::testing::ValuesIn(kClearCases),
                         [](const ::testing::TestParamInfo<ClearCase>& info) { return info.param.name; });

// A depth buffer holding 1, its writes off, cleared to 0: only a forced clear
// reaches it, and then a quad at depth 0.5 fails the test.
TEST_F(GLFrameStateTest, OnlyAForcedDepthClearReachesABufferWhoseWritesAreOff)
{
    constexpr GLsizei kSide = 4;
    const GLuint texture = makeTexture(kSide, kSide);
    const Color4B green(0, 255, 0, 255);
    // With Forced the buffer holds 0, the quad's 0.5 is not less than 0, and the black background
    // stays. With AsIs it still holds 1, 0.5 is less than 1, and the quad turns the pixel green.
    struct Case {
        DepthWrite depthWrite;
        std::array<int, 4> expected;
    };
    for (const Case& c : {Case{DepthWrite::Forced, {0, 0, 0, 255}}, Case{DepthWrite::AsIs, rgba(green)}}) {
        OffscreenTarget target;
        ASSERT_EQ(target.create(texture, kSide, kSide, GL_DEPTH_COMPONENT16),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        const GLuint previous = target.bind();
        GLFrameState::setViewport({0, 0, kSide, kSide});
        GLFrameState::ClearValues background;
        background.color = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
        background.depth = 1.0f;
        // Forced here too, because the first round leaves depth writes off: without it the second
        // round's depth buffer would not get its starting value of 1.
        GLFrameState::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, background, DepthWrite::Forced);

        GLFrameState::setDepthWrite(false);
        GLFrameState::ClearValues nearest;
        nearest.depth = 0.0f;
        GLFrameState::clear(GL_DEPTH_BUFFER_BIT, nearest, c.depthWrite);

        GLFrameState::setDepthTest(true);
        GLFrameState::setDepthFunc(GL_LESS);
        fillViewport(green);
        GLFrameState::setDepthTest(false);
        EXPECT_EQ(GLTestContext::pixel(1, 1), c.expected);
        GLFrameState::bindFrameBuffer(previous);
    }
    GL::deleteTexture(texture);
}

// A rectangle in pixels, with its origin at the lower left as glReadPixels counts it.
struct Region {
    GLint x;
    GLint y;
    GLsizei width;
    GLsizei height;
};

// A 5 x 3 pattern with a value of its own in each pixel, read whole and in
// parts: the bytes come back rows bottom-up, packed, with no padding.
TEST_F(GLFrameStateTest, ReadBackReturnsAKnownPatternRowForRow)
{
    constexpr GLsizei kWidth = 5;
    constexpr GLsizei kHeight = 3;
    // Each channel follows a different rule, so swapped axes, rows or channels show. The largest
    // texel, (4, 2), is {167, 143, 14, 255}, so the values fit a byte without wrapping.
    auto texel = [](int x, int y) {
        return std::array<unsigned char, 4>{static_cast<unsigned char>(40 * x + 7),
                                            static_cast<unsigned char>(70 * y + 3),
                                            static_cast<unsigned char>(x + kWidth * y), 255};
    };
    std::vector<unsigned char> pattern;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const auto t = texel(x, y);
            pattern.insert(pattern.end(), t.begin(), t.end());
        }
    }
    const GLuint texture = makeTexture(kWidth, kHeight, pattern);
    OffscreenTarget target;
    ASSERT_EQ(target.create(texture, kWidth, kHeight, 0), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    const GLuint previous = target.bind();

    for (const Region& r :
         {Region{0, 0, kWidth, kHeight}, Region{1, 1, 3, 2}, Region{4, 2, 1, 1}, Region{0, 1, 5, 1}}) {
        // An alignment of 8 left behind by other code would pad rows of three
        // or five pixels (12 or 20 bytes); the read packs them. The bytes past
        // the region must stay untouched.
        glPixelStorei(GL_PACK_ALIGNMENT, 8);
        // Eight guard bytes follow the region. For the 3 x 2 region that is 24 + 8 = 32 bytes;
        // with rows padded to 8 the GL would write 16 + 12 = 28 and spoil four guard bytes.
        std::vector<unsigned char> read(static_cast<size_t>(r.width * r.height * 4) + 8, 0xEE);
        GLFrameState::readPixels(r.x, r.y, r.width, r.height, read.data());
        std::vector<unsigned char> expected;
        for (int y = r.y; y < r.y + r.height; ++y) {
            for (int x = r.x; x < r.x + r.width; ++x) {
                const auto t = texel(x, y);
                expected.insert(expected.end(), t.begin(), t.end());
            }
        }
        expected.insert(expected.end(), 8, 0xEE);
        EXPECT_EQ(read, expected) << "region at " << r.x << "," << r.y << " of " << r.width << " x " << r.height;
        GLint alignment = 0;
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        // The read leaves the alignment at 1 and does not put the 8 back, so code that needs
        // another value must set it after reading. TearDown restores the default of 4.
        EXPECT_EQ(alignment, 1);
    }
    // The earlier frame buffer is bound again before the target and its colour texture go, so that
    // the tests' buffer is current afterwards.
    GLFrameState::bindFrameBuffer(previous);
    target.destroy();
    GL::deleteTexture(texture);
}

} // namespace
} // namespace fw::test
