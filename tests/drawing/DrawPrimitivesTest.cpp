// Immediate drawing: what each helper sends to the GL, the shared colour and
// point size, and fetching the program again after it was let go.
#include <gtest/gtest.h>

#include <functional>

#include "2d/DrawPrimitives.h"
#include "2d/actions/ActionSpline.h"
#include "DrawingTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"

namespace fw::test {
namespace {

// The helpers draw at once, outside any frame of the director, so the fixture itself prepares the
// target they draw into and puts the shared drawing state back afterwards.
class DrawPrimitivesTest : public DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // pixelAt() reads from this same framebuffer, so the draws have to land in it. The
        // viewport matches the 960 x 640 design size, one pixel to a point.
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glViewport(0, 0, 960, 640);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // With the depth test on, a shape could be rejected against old depth values, since only
        // colour is cleared above.
        glDisable(GL_DEPTH_TEST);
    }
    void TearDown() override
    {
        // Colour and point size are shared by all callers and would carry over into the next test.
        // GoogleTest runs TearDown after a skipped SetUp too, so this part is reached either way.
        DrawPrimitives::setDrawColor4F(1, 1, 1, 1);
        DrawPrimitives::setPointSize(1);
        DrawingTest::TearDown();
    }
    // Returns whatever the cache holds under the key at the moment, which need not be the program
    // the helpers are still holding.
    GLProgram* sharedProgram()
    {
        return GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    }
    // The value of a float uniform of the program in use.
    static std::vector<float> uniform(const char* name, int components)
    {
        // The program is taken from the GL and not from the cache, so this must follow the draw
        // whose values are wanted.
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        // Room for a vec4, the largest uniform asked for here; the unused tail is cut off
        // afterwards so the vector compares equal to a list of the expected length.
        std::vector<float> values(4, 0.0f);
        glGetUniformfv(static_cast<GLuint>(program), glGetUniformLocation(static_cast<GLuint>(program), name),
                       values.data());
        values.resize(static_cast<size_t>(components));
        return values;
    }
};

TEST_F(DrawPrimitivesTest, EachHelperDrawsOnceWithItsVertexCount)
{
    PointArray* three = PointArray::create(3);
    for (const Vec2& p : {Vec2(0, 0), Vec2(10, 5), Vec2(20, 0)}) {
        three->addControlPoint(p);
    }
    const Vec2 square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case {
        const char* what;
        std::function<void()> draw;
        uint64_t batches;
        uint64_t vertices;
    };
    // Curves and circles send one vertex more than their segments: 10 segments make 11, and the
    // centre line makes 12. The outline rectangle is the exception to a single batch, being four
    // separate lines of 2 vertices, 4 batches and 8 vertices. Input with no points or segments
    // must not reach the GL at all, hence 0 and 0.
    const Case cases[] = {
        {"circle of 10", [] { DrawPrimitives::drawCircle(Vec2(50, 50), 20, 0, 10, false); }, 1, 11},
        {"circle of 10 with the centre", [] { DrawPrimitives::drawCircle(Vec2(50, 50), 20, 0, 10, true, 1, 2); }, 1,
         12},
        {"solid circle of 10", [] { DrawPrimitives::drawSolidCircle(Vec2(50, 50), 20, 0, 10); }, 1, 11},
        {"point", [] { DrawPrimitives::drawPoint(Vec2(5, 5)); }, 1, 1},
        {"points", [&] { DrawPrimitives::drawPoints(square, 4); }, 1, 4},
        {"line", [] { DrawPrimitives::drawLine(Vec2(), Vec2(5, 5)); }, 1, 2},
        {"outline rectangle", [] { DrawPrimitives::drawRect(Vec2(), Vec2(5, 5)); }, 4, 8},
        {"solid rectangle", [] { DrawPrimitives::drawSolidRect(Vec2(), Vec2(5, 5), Color4F(1, 0, 0, 1)); }, 1, 4},
        {"closed polygon", [&] { DrawPrimitives::drawPoly(square, 4, true); }, 1, 4},
        {"quadratic curve of 6", [] { DrawPrimitives::drawQuadBezier(Vec2(), Vec2(5, 9), Vec2(10, 0), 6); }, 1, 7},
        {"cubic curve of 6", [] { DrawPrimitives::drawCubicBezier(Vec2(), Vec2(1, 9), Vec2(9, 9), Vec2(10, 0), 6); }, 1,
         7},
        {"spline of 8", [&] { DrawPrimitives::drawCatmullRom(three, 8); }, 1, 9},
        {"spline of no points", [] { DrawPrimitives::drawCardinalSpline(PointArray::create(0), 0.5f, 8); }, 0, 0},
        {"circle of 0 segments", [] { DrawPrimitives::drawCircle(Vec2(), 5, 0, 0, true); }, 0, 0},
        {"polygon of no points", [] { DrawPrimitives::drawPoly(nullptr, 3, false); }, 0, 0},
    };
    Renderer* renderer = director->getRenderer();
    for (const Case& c : cases) {
        // The statistics add up from draw to draw, so each case starts them afresh.
        renderer->clearDrawStats();
        c.draw();
        EXPECT_EQ(renderer->getDrawnBatches(), c.batches) << c.what;
        EXPECT_EQ(renderer->getDrawnVertices(), c.vertices) << c.what;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DrawPrimitivesTest, PointSizeIsInPixels)
{
    director->setContentScaleFactor(2.0f);
    DrawPrimitives::setPointSize(2.0f);
    DrawPrimitives::drawPoint(Vec2(10, 10));
    // The size is set in points and sent in pixels: 2 points at a scale factor of 2 give 4.
    EXPECT_EQ(uniform("u_pointSize", 1), std::vector<float>{4.0f});
    director->setContentScaleFactor(1.0f);
}

TEST_F(DrawPrimitivesTest, SolidShapesKeepTheSharedDrawColour)
{
    // Red is the shared colour; the rectangle below brings its own blue, which must not replace
    // it.
    DrawPrimitives::setDrawColor4B(255, 0, 0, 255);
    DrawPrimitives::drawSolidRect(Vec2(100, 100), Vec2(200, 200), Color4F(0, 0, 1, 1));
    EXPECT_TRUE(isColour(pixelAt(150, 150), false, false, true)) << "the rectangle in its own colour";
    // The half pixel puts the line in the middle of pixel row 300, the row read below.
    DrawPrimitives::drawLine(Vec2(300, 300.5f), Vec2(400, 300.5f));
    EXPECT_EQ(uniform("u_color", 4), (std::vector<float>{1, 0, 0, 1})) << "the line in the shared colour";
    EXPECT_TRUE(isColour(pixelAt(350, 300), true, false, false));

    DrawPrimitives::setDrawColor4F(0, 1, 0, 1);
    // This helper takes no colour, so unlike the rectangle it must come out in the shared one.
    DrawPrimitives::drawSolidCircle(Vec2(600, 400), 50, 0, 16);
    EXPECT_TRUE(isColour(pixelAt(600, 400), false, true, false));
}

TEST_F(DrawPrimitivesTest, FreeLetsGoAndTheNextDrawFetchesTheProgramAgain)
{
    GLProgram* original = sharedProgram();
    ASSERT_NE(original, nullptr);
    // Makes the helpers fetch and hold the original program before the cache entry is exchanged.
    DrawPrimitives::drawPoint(Vec2(1, 1));
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), original->getProgram());

    // Another program under the same key: only a fetch after free finds it.
    original->retain();
    // Declares the same position attribute and the colour and point size uniforms, so the point
    // can be drawn with it just as with the original.
    GLProgram* other = GLProgram::createWithByteArrays(
        "attribute vec4 a_position; uniform vec4 u_color; uniform float u_pointSize; varying vec4 v;"
        " void main() { gl_Position = FW_MVPMatrix * a_position; gl_PointSize = u_pointSize; v = u_color; }",
        "varying lowp vec4 v; void main() { gl_FragColor = v; }");
    ASSERT_NE(other, nullptr);
    GLProgramCache::getInstance()->addGLProgram(other, GLProgram::SHADER_NAME_POSITION_U_COLOR);
    DrawPrimitives::drawPoint(Vec2(1, 1));
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), original->getProgram()) << "still the program it holds";

    // Drops the held program, so the next draw has to ask the cache and gets the one now under the
    // key.
    DrawPrimitives::free();
    DrawPrimitives::drawPoint(Vec2(1, 1));
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), other->getProgram());

    // The original goes back under its key before the extra reference is given up; in the other
    // order it could be destroyed first. Later users of the cache then find the usual program.
    GLProgramCache::getInstance()->addGLProgram(original, GLProgram::SHADER_NAME_POSITION_U_COLOR);
    original->release();
}

} // namespace
} // namespace fw::test
