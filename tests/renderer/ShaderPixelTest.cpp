// Draws with the built-in programs into the test frame buffer and reads the
// pixels back: what the fragment texts compute, on a real GL.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "GLTestContext.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"

namespace fw::test {
namespace {

using Pixel = std::array<int, 4>;

// Draws a full-frame quad with a built-in program and compares pixels read back with values worked
// out by hand. A test makes the textures it needs, then calls drawQuad, which fills the fixture's
// vertex arrays, hands them to the program's shared state and draws. Making a texture also leaves
// it bound to unit 0, so the last one made is what the draw finds there unless the test binds
// again.
class ShaderPixelTest : public GLTest {
protected:
    void TearDown() override
    {
        if (_gl) {
            for (GLuint texture : _textures) {
                GL::deleteTexture(texture);
            }
            // The enabled attributes point into this fixture's vectors, which are destroyed with
            // it.
            GL::enableVertexAttribs(0);
        }
        GLTest::TearDown();
    }

    // A NEAREST-filtered RGBA texture of width x 1 texels.
    GLuint texture(const std::vector<unsigned char>& rgba)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        GL::bindTexture2DN(0, name);
        // The default minifying filter needs mipmaps; with level 0 alone the texture would be
        // incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Four bytes make a texel, so 8 bytes give a width of 2.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(rgba.size() / 4), 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
        _textures.push_back(name);
        return name;
    }

    // A full-frame quad through the program's shared state: positions in clip
    // space (the director's matrices are the identity), one colour, and
    // texture coordinates from (u0, v0) to (u1, v1) under the attribute name given.
    GLProgramState* drawQuad(const char* key, const float color[4], float u0 = 0, float v0 = 0, float u1 = 1,
                             float v1 = 1, const char* texCoordName = "a_texCoord")
    {
        GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(key);
        EXPECT_NE(state, nullptr) << key;
        if (!state) {
            return nullptr;
        }
        // Strip order: bottom left, bottom right, top left, top right; the texture coordinates
        // follow the same order.
        _positions = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
        _texCoords = {u0, v0, u1, v0, u0, v1, u1, v1};
        _colors.clear();
        for (int i = 0; i < 4; ++i) {
            _colors.insert(_colors.end(), color, color + 4);
        }
        // These are client-memory pointers read at the draw call, so the arrays are members that
        // outlive this function, not locals.
        state->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, 0, _positions.data());
        state->setVertexAttribPointer(texCoordName, 2, GL_FLOAT, GL_FALSE, 0, _texCoords.data());
        state->setVertexAttribPointer("a_color", 4, GL_FLOAT, GL_FALSE, 0, _colors.data());
        // Replaces the destination, so the pixel read back is the fragment's own output, alpha
        // included.
        GL::blendFunc(GL_ONE, GL_ZERO);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        state->apply(Mat4::IDENTITY);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << key;
        return state;
    }

    std::vector<GLuint> _textures;
    std::vector<float> _positions, _texCoords, _colors;
};

void expectNear(const Pixel& actual, const Pixel& expected)
{
    for (int i = 0; i < 4; ++i) {
        // One step of slack absorbs rounding: 0.5 * 255 = 127.5 may be stored as 127 or 128.
        EXPECT_LE(std::abs(actual[i] - expected[i]), 1)
            << "channel " << i << ": " << actual[0] << "," << actual[1] << "," << actual[2] << "," << actual[3];
    }
}

constexpr int kMid = GLTestContext::kSize / 2;

TEST_F(ShaderPixelTest, TextureColourIsColourTimesSample)
{
    texture({200, 100, 50, 255});
    const float color[4] = {0.5f, 1.0f, 1.0f, 1.0f};
    drawQuad("ShaderPositionTextureColor", color);
    expectNear(GLTestContext::pixel(kMid, kMid), {100, 100, 50, 255});
}

TEST_F(ShaderPixelTest, AlphaTestDiscardsTexelsAtOrBelowTheThreshold)
{
    // Left texel alpha 64, right texel alpha 200; the threshold is 0.5.
    texture({255, 255, 255, 64, 100, 200, 50, 200});
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColorAlphaTest");
    ASSERT_NE(program, nullptr);
    program->use();
    // A uniform is set on the program in use, hence the use() call first. Alpha 64/255 is about
    // 0.25 and is discarded, leaving the clear colour; 200/255 is about 0.78 and is kept.
    program->setUniformLocationF32(program->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE), 0.5f);
    const float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    drawQuad("ShaderPositionTextureColorAlphaTest", color);

    expectNear(GLTestContext::pixel(2, kMid), {0, 0, 0, 0});
    expectNear(GLTestContext::pixel(GLTestContext::kSize - 3, kMid), {100, 200, 50, 200});
}

TEST_F(ShaderPixelTest, LengthTextureColourFillsAPremultipliedDisc)
{
    const float color[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    // Coordinates from -1 to 1 put the origin mid-frame, so their length is 1 at the middle of
    // each edge and about 1.41 in the corners, which stay clear. Inside, red is 1.0 * 0.5 * 255,
    // about 128.
    drawQuad("ShaderPositionLengthTextureColor", color, -1, -1, 1, 1, "a_texcoord");
    expectNear(GLTestContext::pixel(kMid, kMid), {128, 0, 0, 128});
    expectNear(GLTestContext::pixel(kMid, GLTestContext::kSize - 2), {128, 0, 0, 128});
    expectNear(GLTestContext::pixel(0, 0), {0, 0, 0, 0});
    expectNear(GLTestContext::pixel(GLTestContext::kSize - 1, GLTestContext::kSize - 1), {0, 0, 0, 0});
}

TEST_F(ShaderPixelTest, GreyScaleWeighsTheTintedChannels)
{
    texture({100, 150, 200, 255});
    const float color[4] = {1.0f, 1.0f, 1.0f, 0.5f};
    // The grey stays 143 at half alpha: this output is not premultiplied.
    drawQuad("ShaderUIGrayScale", color);
    // 0.2126 * 100 + 0.7152 * 150 + 0.0722 * 200 = 142.98; alpha 255 * 0.5.
    expectNear(GLTestContext::pixel(kMid, kMid), {143, 143, 143, 128});
}

TEST_F(ShaderPixelTest, AlphaCompanionTakesAlphaFromTheSecondTexturesRed)
{
    const GLuint colorTexture = texture({200, 100, 50, 255});
    const GLuint alphaTexture = texture({128, 0, 0, 0});
    // The second texture() call left the alpha texture on unit 0, so the colour texture must be
    // bound there again. Red becomes 200 * 128 / 255, about 100.
    GL::bindTexture2DN(0, colorTexture);
    GL::bindTexture2DN(1, alphaTexture);
    const float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    drawQuad("#ShaderETC1ASPositionTextureColor", color);
    // Alpha 128/255, with the colour premultiplied by it.
    expectNear(GLTestContext::pixel(kMid, kMid), {100, 50, 25, 128});
}

} // namespace
} // namespace fw::test
