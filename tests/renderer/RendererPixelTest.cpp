// Two textured quads with different model-views drawn by the renderer into a
// real frame buffer: one draw call, each quad where its own transform puts it.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "RenderTestSupport.h"
#include "renderer/GLProgramState.h"
#include "renderer/TrianglesCommand.h"

namespace fw::test {
namespace {

class RendererPixelTest : public RenderTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        if (GetParam()) {
            gatherGPUInfo();
            if (!Configuration::getInstance()->supportsShareableVAO()) {
                GTEST_SKIP() << "this context has no vertex-array objects";
            }
        }
        makeRenderer();
        glGenTextures(1, &_texture);
        GL::bindTexture2D(_texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        const unsigned char texel[4] = {200, 100, 50, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    }

    void TearDown() override
    {
        if (_texture) {
            GL::deleteTexture(_texture);
        }
        RenderTest::TearDown();
    }

    GLuint _texture = 0;
};

// A quad from (0, 0) to (0.5, 0.5) in its own space, white, the whole texture.
V3F_C4B_T2F_Quad unitQuad()
{
    const Color4B white(255, 255, 255, 255);
    V3F_C4B_T2F_Quad quad;
    quad.tl = {Vec3(0.0f, 0.5f, 0.0f), white, Tex2F(0, 0)};
    quad.bl = {Vec3(0.0f, 0.0f, 0.0f), white, Tex2F(0, 1)};
    quad.tr = {Vec3(0.5f, 0.5f, 0.0f), white, Tex2F(1, 0)};
    quad.br = {Vec3(0.5f, 0.0f, 0.0f), white, Tex2F(1, 1)};
    return quad;
}

void expectNear(const std::array<int, 4>& actual, const std::array<int, 4>& expected, const char* where)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_LE(std::abs(actual[i] - expected[i]), 1) << where << " channel " << i;
    }
}

TEST_P(RendererPixelTest, TwoQuadsWithTheirOwnTransformsDrawInOneCall)
{
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    ASSERT_NE(state, nullptr);

    // The director's projection is the identity, so world space is clip space.
    V3F_C4B_T2F_Quad quads[2] = {unitQuad(), unitQuad()};
    unsigned short indices[6] = {0, 1, 2, 3, 2, 1};
    Mat4 lowerLeft;
    Mat4::createTranslation(-0.75f, -0.75f, 0.0f, &lowerLeft);
    Mat4 upperRight;
    Mat4::createTranslation(0.25f, 0.25f, 0.0f, &upperRight);

    TrianglesCommand first;
    first.init(0, _texture, state, BlendFunc::DISABLE, {&quads[0].tl, indices, 4, 6}, lowerLeft);
    TrianglesCommand second;
    second.init(0, _texture, state, BlendFunc::DISABLE, {&quads[1].tl, indices, 4, 6}, upperRight);
    ASSERT_EQ(first.getMaterialID(), second.getMaterialID());

    renderer->setClearColor(Color4F(0, 0, 0, 1));
    renderer->clear();
    renderer->addCommand(&first);
    renderer->addCommand(&second);
    renderer->render();

    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    EXPECT_EQ(renderer->getDrawnVertices(), 12u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Clip -0.75..-0.25 is pixels 2..5, clip 0.25..0.75 pixels 10..13 of 16.
    expectNear(GLTestContext::pixel(4, 4), {200, 100, 50, 255}, "lower-left quad");
    expectNear(GLTestContext::pixel(12, 12), {200, 100, 50, 255}, "upper-right quad");
    expectNear(GLTestContext::pixel(8, 8), {0, 0, 0, 255}, "between");
    expectNear(GLTestContext::pixel(4, 12), {0, 0, 0, 255}, "upper-left");
    // The quads' own arrays stay in local space.
    EXPECT_FLOAT_EQ(quads[0].tr.vertices.x, 0.5f);
}

// The quad lands where its model-view puts it, whether that is a 2D
// transform (moved as one), a 3D one, or the caller's own matrix read at draw
// time rather than copied. (Blended: the texels are opaque, and a blend that
// sets its function every time does not depend on the GL's blend state
// that earlier tests left.)
TEST_P(RendererPixelTest, EachKindOfModelViewPutsTheQuadWhereItsMatrixSays)
{
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    ASSERT_NE(state, nullptr);
    Mat4 turned;
    Mat4::createRotationZ(1.5707964f, &turned);
    // Not a 2D transform (z moves y), though the quad's own z of 0 keeps
    // it where the translation puts it.
    Mat4 lifted;
    Mat4::createTranslation(0.25f, 0.25f, 0.0f, &lifted);
    lifted.m[9] = 0.5f;
    Mat4 lowerRight;
    Mat4::createTranslation(0.25f, -0.75f, 0.0f, &lowerRight);
    struct Case {
        const char* name;
        Mat4 modelView;
        bool stable;
        int x, y; // a pixel the quad covers; (8, 8) is outside every one
    };
    const Case cases[] = {
        {"turned a quarter about z", turned, false, 6, 10},
        {"a 3D transform", lifted, false, 12, 12},
        {"read from the caller", lowerRight, true, 12, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        V3F_C4B_T2F_Quad quad = unitQuad();
        unsigned short indices[6] = {0, 1, 2, 3, 2, 1};
        const TrianglesCommand::Triangles triangles{&quad.tl, indices, 4, 6};
        Mat4 modelView = Mat4::IDENTITY;
        TrianglesCommand command;
        if (c.stable) {
            command.initWithStableModelView(0, 0, 0, state, BlendFunc::ALPHA_NON_PREMULTIPLIED, triangles, modelView,
                                            0);
            // Read when drawn, not when queued.
            modelView = c.modelView;
        } else {
            command.init(0, _texture, state, BlendFunc::ALPHA_NON_PREMULTIPLIED, triangles, c.modelView);
        }
        renderer->setClearColor(Color4F(0, 0, 1, 1));
        renderer->clear();
        renderer->addCommand(&command);
        renderer->render();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // The form given texture 0 samples that empty texture: black.
        const std::array<int, 4> drawn =
            c.stable ? std::array<int, 4>{0, 0, 0, 255} : std::array<int, 4>{200, 100, 50, 255};
        expectNear(GLTestContext::pixel(c.x, c.y), drawn, "covered");
        expectNear(GLTestContext::pixel(8, 8), {0, 0, 255, 255}, "outside");
        EXPECT_FLOAT_EQ(quad.tr.vertices.x, 0.5f) << "the quad's own array stays in local space";
    }
}

// A command that asks for no blending draws unblended in every frame, also
// when the frame's 2D pass has switched blending on behind the state cache
// and the cache still holds the "no blending" of the frame before.
TEST_P(RendererPixelTest, UnblendedCommandsStayUnblendedInTheNextFrame)
{
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    ASSERT_NE(state, nullptr);
    GLuint halfClear = 0;
    glGenTextures(1, &halfClear);
    GL::bindTexture2D(halfClear);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const unsigned char texel[4] = {200, 100, 50, 128};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);

    V3F_C4B_T2F_Quad quads[2] = {unitQuad(), unitQuad()};
    unsigned short indices[6] = {0, 1, 2, 3, 2, 1};
    Mat4 lowerLeft;
    Mat4::createTranslation(-0.75f, -0.75f, 0.0f, &lowerLeft);
    Mat4 upperRight;
    Mat4::createTranslation(0.25f, 0.25f, 0.0f, &upperRight);
    renderer->setClearColor(Color4F(0, 0, 0, 1));

    // The first frame blends one quad, then draws the other unblended.
    TrianglesCommand blended;
    blended.init(0, halfClear, state, BlendFunc::ALPHA_NON_PREMULTIPLIED, {&quads[0].tl, indices, 4, 6}, lowerLeft);
    TrianglesCommand unblended;
    unblended.init(0, halfClear, state, BlendFunc::DISABLE, {&quads[1].tl, indices, 4, 6}, upperRight);
    renderer->clear();
    renderer->addCommand(&blended);
    renderer->addCommand(&unblended);
    renderer->render();
    EXPECT_NEAR(GLTestContext::pixel(4, 4)[0], 100, 1) << "half of the texel over black";
    EXPECT_NEAR(GLTestContext::pixel(12, 12)[0], 200, 1) << "the texel as it is";

    // The second frame draws only the unblended quad.
    TrianglesCommand again;
    again.init(0, halfClear, state, BlendFunc::DISABLE, {&quads[1].tl, indices, 4, 6}, upperRight);
    renderer->clear();
    renderer->addCommand(&again);
    renderer->render();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_NEAR(GLTestContext::pixel(12, 12)[0], 200, 1) << "the texel as it is, not blended";

    GL::deleteTexture(halfClear);
}

// Batches of quads alone draw with the quad index pattern the renderer keeps;
// a command of other triangles among them makes it write every index. Each
// case is a frame after the one before, in the same buffers.
TEST_P(RendererPixelTest, QuadsAndOtherTrianglesDrawWhereTheirIndicesSay)
{
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    ASSERT_NE(state, nullptr);
    Mat4 lowerLeft;
    Mat4::createTranslation(-0.75f, -0.75f, 0.0f, &lowerLeft);
    Mat4 lowerRight;
    Mat4::createTranslation(0.25f, -0.75f, 0.0f, &lowerRight);
    Mat4 upperRight;
    Mat4::createTranslation(0.25f, 0.25f, 0.0f, &upperRight);
    unsigned short quadIndices[6] = {0, 1, 2, 3, 2, 1};
    // Top left, bottom left, top right: the quad's upper-left half.
    unsigned short halfIndices[3] = {0, 1, 2};
    struct Shape {
        bool half;
        const Mat4* where;
    };
    struct Case {
        const char* name;
        std::vector<Shape> shapes;
    };
    const Case cases[] = {
        {"quads", {{false, &lowerLeft}, {false, &upperRight}}},
        {"a half first", {{true, &lowerLeft}, {false, &upperRight}}},
        {"a half between quads", {{false, &lowerLeft}, {true, &lowerRight}, {false, &upperRight}}},
        {"quads again", {{false, &lowerRight}, {false, &lowerLeft}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<V3F_C4B_T2F_Quad> quads(c.shapes.size(), unitQuad());
        std::vector<TrianglesCommand> commands(c.shapes.size());
        renderer->setClearColor(Color4F(0, 0, 0, 1));
        renderer->clear();
        for (size_t i = 0; i < c.shapes.size(); ++i) {
            const Shape& shape = c.shapes[i];
            const TrianglesCommand::Triangles triangles{&quads[i].tl, shape.half ? halfIndices : quadIndices, 4,
                                                        shape.half ? 3 : 6};
            commands[i].init(0, _texture, state, BlendFunc::DISABLE, triangles, *shape.where);
            renderer->addCommand(&commands[i]);
        }
        renderer->render();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        // Each slot spans 4 pixels from its corner: (2, 2), (10, 2), (10, 10).
        const std::array<int, 4> texel{200, 100, 50, 255};
        const std::array<int, 4> black{0, 0, 0, 255};
        for (const auto& [where, x, y] :
             {std::tuple{&lowerLeft, 2, 2}, std::tuple{&lowerRight, 10, 2}, std::tuple{&upperRight, 10, 10}}) {
            const Shape* shape = nullptr;
            for (const Shape& s : c.shapes) {
                shape = s.where == where ? &s : shape;
            }
            // Upper left of the slot, then lower right: a half covers the first only.
            expectNear(GLTestContext::pixel(x, y + 3), shape ? texel : black, "upper left");
            expectNear(GLTestContext::pixel(x + 3, y), shape && !shape->half ? texel : black, "lower right");
        }
    }
}

// A command's tint multiplies the colours of the vertices it is batched
// with, and leaves it in the same draw as an untinted command.
TEST_P(RendererPixelTest, ATintMultipliesTheVertexColoursOfItsCommandOnly)
{
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    ASSERT_NE(state, nullptr);
    V3F_C4B_T2F_Quad quads[2] = {unitQuad(), unitQuad()};
    unsigned short indices[6] = {0, 1, 2, 3, 2, 1};
    Mat4 lowerLeft;
    Mat4::createTranslation(-0.75f, -0.75f, 0.0f, &lowerLeft);
    Mat4 upperRight;
    Mat4::createTranslation(0.25f, 0.25f, 0.0f, &upperRight);

    TrianglesCommand tinted;
    tinted.init(0, _texture, state, BlendFunc::DISABLE, {&quads[0].tl, indices, 4, 6}, lowerLeft);
    tinted.setColorTint(Color4B(128, 255, 51, 255));
    TrianglesCommand plain;
    plain.init(0, _texture, state, BlendFunc::DISABLE, {&quads[1].tl, indices, 4, 6}, upperRight);
    renderer->setClearColor(Color4F(0, 0, 0, 1));
    renderer->clear();
    renderer->addCommand(&tinted);
    renderer->addCommand(&plain);
    renderer->render();

    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    // The texel (200, 100, 50) times the tint: 200 x 128/255, 100, 50 x 51/255.
    expectNear(GLTestContext::pixel(4, 4), {100, 100, 10, 255}, "tinted");
    expectNear(GLTestContext::pixel(12, 12), {200, 100, 50, 255}, "plain");
    EXPECT_EQ(quads[0].tl.colors, Color4B(255, 255, 255, 255)) << "the command's own vertices keep their colour";

    // init forgets the tint.
    tinted.init(0, _texture, state, BlendFunc::DISABLE, {&quads[0].tl, indices, 4, 6}, lowerLeft);
    EXPECT_FALSE(tinted.isColorTinted());
}

INSTANTIATE_TEST_SUITE_P(VertexArrayObjects, RendererPixelTest, ::testing::Bool(), vaoCaseName);

} // namespace
} // namespace fw::test
