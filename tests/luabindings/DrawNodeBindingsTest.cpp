// fw.DrawNode's generated rows as scripts see them: the text each signature
// shape raises, the line width new starts with, and shapes a script draws
// reaching the frame.
#include <array>
#include <string>

#include "2d/DrawNode.h"
#include "2d/Scene.h"
#include "GLBindingTestSupport.h"
#include "LuaTestHelpers.h"

namespace fw::test {
namespace {

class DrawNodeBindingsTest : public GLBindingTest {
protected:
    void SetUp() override
    {
        GLBindingTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        run("p = function(x, y) return {x = x, y = y} end\n"
            "red = {r = 1, g = 0, b = 0, a = 1}\n"
            "identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}");
        let("dn", "fw.DrawNode:create()");
    }

    // Draws a frame of a scene holding the global `dn`, in view points (2D
    // projection: one point is one pixel, y from the bottom).
    void drawFrame()
    {
        Director* director = Director::getInstance();
        director->setProjection(Director::Projection::_2D);
        Scene* scene = Scene::create();
        scene->addChild(object<DrawNode>("dn"));
        director->runWithScene(scene);
        director->mainLoop();
        director->mainLoop();
    }

    std::array<int, 4> pixel(int x, int y)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, gl.frameBuffer);
        return HeadlessGL::pixel(x, y);
    }
};

TEST_F(DrawNodeBindingsTest, EachSignatureShapeRaisesItsOwnText)
{
    const struct {
        const char* call;
        std::string error;
    } cases[] = {
        {"dn:drawLine(p(0, 0), p(1, 1))", wrongCountText("fw.DrawNode:drawLine", 2, 3, " \n")},
        {"dn:drawLine(p(0, 0), 1, red)", "invalid arguments in function 'lua_fw_DrawNode_drawLine'"},
        // Overloads: a form whose conversion fails ends in the count text.
        {"dn:drawRect(p(0, 0), p(1, 0), p(1, 1), p(0, 1), 'red')", wrongCountText("fw.DrawNode:drawRect", 5, 3, " \n")},
        {"dn:drawRect(p(0, 0), p(1, 1))", wrongCountText("fw.DrawNode:drawRect", 2, 3, " \n")},
        {"dn:drawCircle(p(0, 0), 5, 0, 8, false, 1, red)", wrongCountText("fw.DrawNode:drawCircle", 7, 8, " \n")},
        {"dn:drawSolidCircle(p(0, 0), 5, 0, 8, 1, red)", wrongCountText("fw.DrawNode:drawSolidCircle", 6, 7, " \n")},
        {"dn:onDraw({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0}, 0)",
         "invalid arguments in function 'lua_fw_DrawNode_onDraw'"},
        {"dn:onDrawGLLine(identity)", wrongCountText("fw.DrawNode:onDrawGLLine", 1, 2, " \n")},
        {"fw.DrawNode:new('wide')", "invalid arguments in function 'lua_fw_DrawNode_constructor'"},
        {"fw.DrawNode:new(1, 2)", wrongCountText("fw.DrawNode:DrawNode", 2, 0, " \n")},
        {"fw.DrawNode:create('wide')", "invalid arguments in function 'lua_fw_DrawNode_create'"},
        {"fw.DrawNode:create(1, 2)", wrongCountText("fw.DrawNode:create", 2, 0, "\n ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }
}

TEST_F(DrawNodeBindingsTest, NewStartsWithTheLineWidthGivenOrTwoAndNoBuffers)
{
    EXPECT_EQ(number("return fw.DrawNode:new():getLineWidth()"), 2);
    EXPECT_EQ(number("return fw.DrawNode:new('3'):getLineWidth()"), 3);
    // clear goes back to the width the node was made with.
    EXPECT_EQ(number("return fw.DrawNode:new(5):setLineWidth(9):clear():getLineWidth()"), 5);
    EXPECT_EQ(text("return tolua.type(fw.DrawNode:new())"), "fw.DrawNode");
    // A node new made has no GL buffers yet: shapes are kept, nothing is drawn.
    EXPECT_EQ(errorOf("fw.DrawNode:new():drawDot(p(1, 1), 2, red):onDraw(identity, 0):onDrawGLLine(identity, 0)"), "");
}

TEST_F(DrawNodeBindingsTest, ShapesAScriptDrawsReachTheFrame)
{
    // A red line along row 10, a green square from (40, 40) to (50, 50), and
    // a blue rim of radius 8 around (16, 48) with the short circle form (scale 1).
    run("dn:drawLine(p(0, 10.5), p(64, 10.5), red)"
        ":drawSolidRect(p(40, 40), p(50, 50), {r = 0, g = 1, b = 0, a = 1})"
        ":drawCircle(p(16, 48), 8, 0, 32, false, {r = 0, g = 0, b = 1, a = 1})");
    drawFrame();
    EXPECT_EQ(pixel(32, 10), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(45, 45), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(24, 48)[2], 255) << "the rim, 8 to the right of the centre";
    EXPECT_EQ(pixel(16, 48)[2], 0) << "inside the rim";

    run("dn:clear()");
    Director::getInstance()->mainLoop();
    EXPECT_EQ(pixel(45, 45)[1], 0) << "clear empties the node";
}

} // namespace
} // namespace fw::test
