// fw.DrawPrimitives from scripts: the texts its checks raise, the point lists
// read up to a count, and what a GL node's draw handler paints with it in a
// frame of a running scene (read back from the frame, y from the bottom).
#include <string>

#include "ScriptSceneTest.h"

namespace fw::test {
namespace {

class DrawPrimitivesBindingsTest : public ScriptSceneTest {
protected:
    // Runs one frame whose GL node draws `body` (DP is fw.DrawPrimitives) over a
    // black background.
    void drawWith(const std::string& body)
    {
        run("director = fw.Director:getInstance() director:setClearColor({r = 0, g = 0, b = 0, a = 1})\n"
            "DP = fw.DrawPrimitives\n"
            "painter = painter or fw.GLNode:create() if not painter:getParent() then scene:addChild(painter) end\n"
            "painter:registerScriptDrawHandler(function() " +
            body + " end)");
        Director::getInstance()->mainLoop();
    }
    static std::string colour(int x, int y)
    {
        const auto p = HeadlessGL::pixel(x, y);
        return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
    }
};

TEST_F(DrawPrimitivesBindingsTest, TheTableHoldsItsFunctions)
{
    EXPECT_EQ(value("(function() local n = 0 for _ in pairs(fw.DrawPrimitives) do n = n + 1 end return n end)()"),
              "16");
    for (const char* name : {"drawPoint", "drawPoints", "drawLine", "drawRect", "drawSolidRect", "drawPoly",
                             "drawSolidPoly", "drawCircle", "drawSolidCircle", "drawQuadBezier", "drawCubicBezier",
                             "drawCatmullRom", "drawCardinalSpline", "drawColor4B", "drawColor4F", "setPointSize"}) {
        EXPECT_EQ(value(std::string("type(fw.DrawPrimitives.") + name + ")"), "function") << name;
    }
}

TEST_F(DrawPrimitivesBindingsTest, ChecksAndPointListsRaiseTheFunctionsTexts)
{
    run("DP = fw.DrawPrimitives p = {x = 1, y = 1}");
    const struct {
        const char* call;
        const char* error;
    } cases[] = {
        {"DP.drawPoint()", "error in function 'drawPoint'.\n     argument #1"},
        {"DP.drawLine(p, p, p)", "error in function 'drawLine'.\n     argument #3"},
        {"DP.drawSolidRect(p, p, 'red')", "error in function 'drawSolidRect'.\n     argument #3"},
        // A count past the list raises at its first missing element.
        {"DP.drawPoints({p}, 2)", "error in function 'drawPoints'.\n     element 2 of argument #1 is nil"},
        {"DP.drawSolidPoly({p, 'q'}, 2, {r = 1})",
         "error in function 'drawSolidPoly'.\n     element 2 of argument #1 is string"},
        // drawPoly reports under its own name.
        {"DP.drawPoly({p}, 1, 'closed')", "error in function 'fwDrawPoly'.\n     argument #3"},
        {"DP.drawPoly({}, 1, true)", "error in function 'fwDrawPoly'.\n     element 1"},
        {"DP.drawCircle(p, 5, 0, 10, 'yes')", "error in function 'drawCircle'.\n     argument #5"},
        {"DP.drawCircle(p, 5, 0, 10, true, 1, 1, 1)", "error in function 'drawCircle'.\n     argument #8"},
        {"DP.drawSolidCircle(p, 5, 0, 1e9)",
         "error in function 'drawSolidCircle'.\n     argument #4 asks for 1000000000 segments"},
        {"DP.drawCatmullRom({p}, 2 ^ 20)",
         "error in function 'drawCatmullRom'.\n     argument #2 asks for 1048576 segments"},
        {"DP.drawColor4B(1, 2, 3)", "error in function 'drawColor4B'.\n     argument #4"},
        {"DP.setPointSize()", "error in function 'setPointSize'.\n     argument #1"},
    };
    for (const auto& c : cases) {
        const std::string error = errorOf(c.call);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.call << ": " << error;
    }
    // A count of 0 reads nothing and draws nothing; a spline of no points has
    // nothing to draw.
    EXPECT_EQ(errorOf("DP.drawPoints({1, 'x'}, 0) DP.drawPoly({}, 0, false) DP.drawCatmullRom({}, 8)"), "");
}

TEST_F(DrawPrimitivesBindingsTest, AHandlerPaintsShapesInTheirColours)
{
    drawWith(R"(
        DP.drawSolidRect({x = 2, y = 2}, {x = 20, y = 20}, {r = 1, g = 0, b = 0, a = 1})
        -- 256 is its low byte, 0: green.
        DP.drawColor4B(256, 255, 0, 255)
        DP.drawSolidCircle({x = 40, y = 40}, 6, 0, 24)
        DP.drawColor4F(0, 0, 1, 1)
        DP.drawSolidCircle({x = 70, y = 40}, 6, 0, 24, 2, 1)
        DP.drawColor4F(1, 1, 0, 1)
        DP.drawSolidPoly({{x = 30, y = 2}, {x = 50, y = 2}, {x = 50, y = 20}, {x = 30, y = 20}, 'past the count'}, 4,
                         {r = 1, g = 0, b = 1, a = 1})
    )");
    EXPECT_EQ(colour(10, 10), "255 0 0");
    EXPECT_EQ(colour(40, 40), "0 255 0");
    // Without scales the circle keeps its radius; scaled by 2 across, it reaches
    // twice as far.
    EXPECT_EQ(colour(40 + 9, 40), "0 0 0");
    EXPECT_EQ(colour(70 + 9, 40), "0 0 255");
    EXPECT_EQ(colour(40, 10), "255 0 255");
}

TEST_F(DrawPrimitivesBindingsTest, LinesAndCurvesUseTheDrawColour)
{
    drawWith(R"(
        DP.drawColor4F(1, 1, 1, 1)
        -- The rim of a circle with the line to its centre: without scales, 10 long.
        DP.drawCircle({x = 20, y = 32.5}, 10, 0, 32, true)
        DP.drawLine({x = 50, y = 10.5}, {x = 90, y = 10.5})
        DP.drawQuadBezier({x = 50, y = 50.5}, {x = 70, y = 50.5}, {x = 90, y = 50.5}, 8)
    )");
    EXPECT_EQ(colour(25, 32), "255 255 255");
    EXPECT_EQ(colour(5, 20), "0 0 0");
    EXPECT_EQ(colour(70, 10), "255 255 255");
    EXPECT_EQ(colour(70, 50), "255 255 255");
}

TEST_F(DrawPrimitivesBindingsTest, AHandlerDrawsInItsNodesSpaceOnceItLoadsItsTransform)
{
    run(R"(
        DP = fw.DrawPrimitives
        fw.Director:getInstance():setClearColor({r = 0, g = 0, b = 0, a = 1})
        local node = fw.GLNode:create()
        node:setPosition(50, 20)
        node:setScale(2)
        scene:addChild(node)
        node:registerScriptDrawHandler(function(transform)
            kmGLPushMatrix()
            kmGLLoadMatrix(transform)
            DP.drawSolidRect({x = 0, y = 0}, {x = 10, y = 10}, {r = 1, g = 1, b = 1, a = 1})
            kmGLPopMatrix()
        end)
    )");
    Director::getInstance()->mainLoop();
    // The node's 10 x 10 points, scaled by 2, from (50, 20).
    EXPECT_EQ(colour(52, 22), "255 255 255");
    EXPECT_EQ(colour(68, 38), "255 255 255");
    EXPECT_EQ(colour(5, 5), "0 0 0");
    EXPECT_EQ(colour(72, 30), "0 0 0");
}

} // namespace
} // namespace fw::test
