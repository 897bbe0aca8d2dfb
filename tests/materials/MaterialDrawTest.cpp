/*
 * Draws materials loaded from text onto one quad through the renderer, then checks the middle
 * pixel, the draw counts and the render state left behind. The drawing tests run twice, with
 * batching allowed and with it skipped. Control goes from load through bindQuad to draw: bindings
 * need the passes and program states that loading makes, and the command needs the fixture's quad
 * buffers. A separate test fills one MeshCommand three times without rendering, to see what each
 * init clears.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>

#include "MaterialTestSupport.h"
#include "renderer/GLProgramState.h"
#include "renderer/MeshCommand.h"

namespace fw::test {
namespace {

// Batched and drawn alone.
class MaterialDrawTest : public MaterialTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it is tested here before
        // any renderer or buffer is made.
        if (IsSkipped()) {
            return;
        }
        makeMaterialRenderer();
        // The fixture keeps plain pointers; autorelease leaves the initial references to the pool,
        // so no teardown has to release them.
        _vertices = new QuadVertexData();
        _vertices->autorelease();
        _indices = new QuadIndexData(_vertices);
        _indices->autorelease();
    }

    // Gives every pass of the current technique its binding to the quad.
    void bindQuad(Material* material)
    {
        // A binding joins the quad to one pass's own program state, so passes cannot share one.
        // The return type is void because ASSERT_NE leaves by a plain return.
        for (Pass* pass : material->getTechnique()->getPasses()) {
            VertexAttribBinding* binding = VertexAttribBinding::create(_indices, pass->getGLProgramState());
            ASSERT_NE(binding, nullptr);
            pass->setVertexAttribBinding(binding);
        }
    }

    // Clears to transparent black, renders the material on the quad and
    // returns the middle pixel.
    std::array<int, 4> draw(Material* material)
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // The renderer is handed the address of this local, so render() has to run before the
        // function returns.
        MeshCommand command;
        command.init(0, material, _vertices->getVertexBuffer()->getVBO(), _indices->getIndexBuffer()->getVBO(),
                     GL_TRIANGLES, GL_UNSIGNED_SHORT, 6, Mat4::IDENTITY, 0);
        command.setTransparent(false);
        command.setSkipBatching(GetParam());
        renderer->addCommand(&command);
        // Clearing just before render() makes later counts cover this frame's calls alone.
        GLCallRecorder::clear();
        renderer->render();
        return GLTestContext::pixel(GLTestContext::kSize / 2, GLTestContext::kSize / 2);
    }

    QuadVertexData* _vertices = nullptr;
    QuadIndexData* _indices = nullptr;
};

TEST_P(MaterialDrawTest, AMaterialFileDrawsItsShaderUniformsAndSampler)
{
    writeImage("orange.png", {200, 100, 40, 255});
    Material* material =
        load("material m { technique t { pass {\n" +
             shader(" u_tint = 0.5, 1, 1, 1\n u_gain = 1\n"
                    " sampler u_image {\n  path = " +
                    std::string("orange.png") + "\n  magFilter = NEAREST\n  minFilter = NEAREST\n }\n") +
             "} } }\n");
    ASSERT_NE(material, nullptr);
    bindQuad(material);

    const std::array<int, 4> pixel = draw(material);
    // The image's colour times the tint and a gain of 1: 200 * 0.5 = 100, 100 * 1 = 100 and 40 * 1
    // = 40. One step either way is allowed for rounding.
    EXPECT_NEAR(pixel[0], 100, 1);
    EXPECT_NEAR(pixel[1], 100, 1);
    EXPECT_NEAR(pixel[2], 40, 1);
    EXPECT_EQ(pixel[3], 255);
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    // Vertices are counted by the index count given to init.
    EXPECT_EQ(renderer->getDrawnVertices(), 6u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(MaterialDrawTest, EveryPassDrawsWithItsOwnState)
{
    // The second pass adds green onto the first pass's red.
    Material* material = load("material m { technique t {\n"
                              " pass red {\n" +
                              shader(" u_tint = 1, 0, 0, 1\n u_gain = 1\n"
                                     " sampler u_image { path = " +
                                     std::string("white.png") + " }\n") +
                              " }\n"
                              " pass green {\n" +
                              shader(" u_tint = 0, 1, 0, 1\n u_gain = 1\n"
                                     " sampler u_image { path = " +
                                     std::string("white.png") + " }\n") +
                              "  renderState { blendSrc = ONE\n blendDst = ONE }\n }\n"
                              "} }\n");
    ASSERT_NE(material, nullptr);
    bindQuad(material);

    // The first pass leaves (255, 0, 0, 255). With both factors ONE the second adds (0, 255, 0,
    // 255), and alpha, 510 in sum, is clamped to 255.
    EXPECT_EQ(draw(material), (std::array<int, 4>{255, 255, 0, 255}));
    // Passes differ in state, so even the batched run needs one call for each.
    EXPECT_EQ(GLCallRecorder::count("glDrawElements"), 2u);
    EXPECT_EQ(renderer->getDrawnBatches(), 2u);
    EXPECT_EQ(RenderState::StateBlock::getDefault()->getBits() & RenderState::StateBlock::RS_BLEND_FUNC, 0)
        << "the pass's blend factors were put back";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(MaterialDrawTest, AMaterialWithoutTechniquesDrawsNothing)
{
    Material* material = load("material m {}\n");
    ASSERT_NE(material, nullptr);
    // bindQuad is left out because it walks the current technique's passes. The pixel is still the
    // clear colour.
    EXPECT_EQ(draw(material), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(renderer->getDrawnBatches(), 0u);
}

// Bool() yields false and true, which draw() passes to setSkipBatching.
INSTANTIATE_TEST_SUITE_P(Draws, MaterialDrawTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "Alone" : "Batched");
});

TEST(MeshCommandForms, EachInitialisationKeepsOnlyItsOwnForm)
{
    Material material;
    // The test only compares this pointer, so a recognisable address is enough.
    GLProgramState* state = reinterpret_cast<GLProgramState*>(&material);
    RenderState::StateBlock block;
    MeshCommand command;

    command.init(3, &material, 1, 2, GL_TRIANGLES, GL_UNSIGNED_SHORT, 6, Mat4::IDENTITY, 0);
    EXPECT_EQ(command.getMaterial(), &material);
    EXPECT_TRUE(command.is3D()) << "3D whatever the flags";
    EXPECT_EQ(command.getGlobalOrder(), 3);
    EXPECT_EQ(command.getVertexBuffer(), 1u);

    command.init(0, 7, state, &block, 1, 2, GL_TRIANGLES, GL_UNSIGNED_SHORT, 6, Mat4::IDENTITY, 0);
    EXPECT_EQ(command.getMaterial(), nullptr);
    EXPECT_EQ(command.getGLProgramState(), state);

    // The same command still holds texture 7, the state and the block from the call before; this
    // form has to reset all three.
    command.init(0, &material, 1, 2, GL_TRIANGLES, GL_UNSIGNED_SHORT, 6, Mat4::IDENTITY, 0);
    EXPECT_EQ(command.getGLProgramState(), nullptr);
    EXPECT_EQ(command.getStateBlock(), nullptr);
    EXPECT_EQ(command.getTextureID(), 0u);
}

} // namespace
} // namespace fw::test
