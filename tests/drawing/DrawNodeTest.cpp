// The draw node: what each shape appends, how its buffers grow, what it
// queues and uploads per frame, and the pixels it draws, with and without
// vertex-array objects.
#include <gtest/gtest.h>

#include <functional>
#include <new>

#include "2d/DrawNode.h"
#include "2d/actions/ActionSpline.h"
#include "DrawingTestSupport.h"
#include "GLCallRecorder.h"
#include "renderer/Renderer.h"

namespace fw::test {
namespace {

// Shows the three buffers' counts and capacities.
class DrawNodeProbe : public DrawNode {
public:
    // The node is autoreleased: a test that needs it beyond the next pool clear must put it in a
    // scene or retain it.
    static DrawNodeProbe* create(float lineWidth = DEFAULT_LINE_WIDTH)
    {
        auto* node = new (std::nothrow) DrawNodeProbe(lineWidth);
        node->init();
        node->autorelease();
        return node;
    }
    explicit DrawNodeProbe(float lineWidth) : DrawNode(lineWidth) {}

    struct Counts {
        size_t triangles;
        size_t lines;
        size_t points;
        // EXPECT_EQ compares whole sets of counts through this, so a shape that adds vertices to
        // the wrong buffer fails as surely as one that adds too few.
        bool operator==(const Counts& o) const
        {
            return triangles == o.triangles && lines == o.lines && points == o.points;
        }
    };
    // Counts are vertices in use, capacities the vertices there is room for; neither is in bytes
    // or in shapes.
    Counts counts() const { return {_triangles.count, _lines.count, _points.count}; }
    Counts capacities() const { return {_triangles.capacity, _lines.capacity, _points.capacity}; }
    const V2F_C4B_T2F& triangleVertex(size_t i) const { return _triangles.vertices[i]; }
    bool usesVAO() const { return _usesVAO; }
};

// GoogleTest finds this by argument lookup and prints the three numbers when a comparison fails,
// instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const DrawNodeProbe::Counts& c)
{
    return out << "{" << c.triangles << " triangle, " << c.lines << " line, " << c.points << " point vertices}";
}

const Color4F kRed(1, 0, 0, 1);
const Color4F kGreen(0, 1, 0, 1);
const Color4F kBlue(0, 0, 1, 1);
// Alpha 0 matters more than the black: a polygon given this as its border colour is expected to
// append no border vertices.
const Color4F kClear(0, 0, 0, 0);

// The parameter says whether vertex-array objects are used, so each test body runs once per mode
// and must hold in both.
class DrawNodeTest : public DrawingTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be asked for
        // again here before anything touches a GL context that may not exist.
        if (IsSkipped()) {
            return;
        }
        // This comes before any test creates a node, because a node created afterwards is expected
        // to report the chosen mode through usesVAO().
        if (!useVertexArrayObjects(GetParam())) {
            GTEST_SKIP() << "this context has no vertex-array objects";
        }
    }
    // A scene holding only the node, drawn for one frame.
    void show(Node* node)
    {
        // This only hands the scene to the director. Nothing is drawn until the test calls
        // frame().
        Scene* scene = Scene::create();
        scene->addChild(node);
        director->runWithScene(scene);
    }
};

TEST_P(DrawNodeTest, EachShapeAppendsItsVertices)
{
    const Vec2 pentagon[] = {{0, 0}, {10, 0}, {12, 8}, {5, 12}, {-2, 8}};
    PointArray* three = PointArray::create(3);
    for (const Vec2& p : {Vec2(0, 0), Vec2(10, 5), Vec2(20, 0)}) {
        three->addControlPoint(p);
    }
    struct Case {
        const char* what;
        std::function<void(DrawNode*)> draw;
        // In the order triangles, lines, points, counted in vertices.
        DrawNodeProbe::Counts expected;
    };
    // Lines cost two vertices per segment: an open polyline of 5 points has 4 segments, so 8, and
    // a closed one 5, so 10. A circle of 4 segments is a closed loop of 5 points, hence 10, and
    // the centre adds a sixth point, hence 12. Filled shapes cost three per triangle: 5 corners
    // make 3 triangles, so 9, and a visible border adds 6 vertices for each of the 5 edges, 9 + 30
    // = 39. Empty, null or too short input must leave all three buffers untouched.
    const Case cases[] = {
        {"circle of 4 segments", [](DrawNode* n) { n->drawCircle(Vec2(), 10, 0, 4, false, kRed); }, {0, 10, 0}},
        {"circle with a line to the centre",
         [](DrawNode* n) { n->drawCircle(Vec2(), 10, 0, 4, true, 2, 1, kRed); },
         {0, 12, 0}},
        {"circle of 0 segments", [](DrawNode* n) { n->drawCircle(Vec2(), 10, 0, 0, true, kRed); }, {0, 0, 0}},
        {"open polyline of 5", [&](DrawNode* n) { n->drawPoly(pentagon, 5, false, kRed); }, {0, 8, 0}},
        {"closed polyline of 5", [&](DrawNode* n) { n->drawPoly(pentagon, 5, true, kRed); }, {0, 10, 0}},
        {"outline rectangle", [](DrawNode* n) { n->drawRect(Vec2(0, 0), Vec2(5, 5), kRed); }, {0, 8, 0}},
        {"quadratic curve of 10",
         [](DrawNode* n) { n->drawQuadBezier(Vec2(), Vec2(5, 9), Vec2(10, 0), 10, kRed); },
         {0, 20, 0}},
        {"cubic curve of 0",
         [](DrawNode* n) { n->drawCubicBezier(Vec2(), Vec2(1, 1), Vec2(2, 1), Vec2(3, 0), 0, kRed); },
         {0, 0, 0}},
        {"spline of 6", [&](DrawNode* n) { n->drawCardinalSpline(three, 0.2f, 6, kRed); }, {0, 12, 0}},
        {"spline of no points", [](DrawNode* n) { n->drawCatmullRom(PointArray::create(0), 6, kRed); }, {0, 0, 0}},
        {"spline of no list", [](DrawNode* n) { n->drawCatmullRom(nullptr, 6, kRed); }, {0, 0, 0}},
        {"dot", [](DrawNode* n) { n->drawDot(Vec2(), 3, kRed); }, {6, 0, 0}},
        {"segment", [](DrawNode* n) { n->drawSegment(Vec2(), Vec2(9, 9), 2, kRed); }, {18, 0, 0}},
        {"zero-length segment", [](DrawNode* n) { n->drawSegment(Vec2(4, 4), Vec2(4, 4), 2, kRed); }, {18, 0, 0}},
        {"triangle", [](DrawNode* n) { n->drawTriangle(Vec2(), Vec2(1, 0), Vec2(0, 1), kRed); }, {3, 0, 0}},
        {"polygon with a transparent border",
         [&](DrawNode* n) { n->drawPolygon(pentagon, 5, kRed, 2, kClear); },
         {9, 0, 0}},
        {"polygon with a border", [&](DrawNode* n) { n->drawPolygon(pentagon, 5, kRed, 2, kBlue); }, {39, 0, 0}},
        {"polygon with a zero border width",
         [&](DrawNode* n) { n->drawPolygon(pentagon, 5, kRed, 0, kBlue); },
         {9, 0, 0}},
        {"polygon of two points", [&](DrawNode* n) { n->drawPolygon(pentagon, 2, kRed, 2, kBlue); }, {0, 0, 0}},
        {"polygon of no points", [](DrawNode* n) { n->drawPolygon(nullptr, 5, kRed, 2, kBlue); }, {0, 0, 0}},
        {"polygon of a negative count", [&](DrawNode* n) { n->drawPolygon(pentagon, -4, kRed, 2, kBlue); }, {0, 0, 0}},
        {"solid rectangle", [](DrawNode* n) { n->drawSolidRect(Vec2(), Vec2(4, 4), kRed); }, {6, 0, 0}},
        {"solid polygon of 5", [&](DrawNode* n) { n->drawSolidPoly(pentagon, 5, kRed); }, {9, 0, 0}},
        {"solid circle of 8", [](DrawNode* n) { n->drawSolidCircle(Vec2(), 5, 0, 8, kRed); }, {18, 0, 0}},
        {"point", [](DrawNode* n) { n->drawPoint(Vec2(), 4, kRed); }, {0, 0, 1}},
        {"points", [&](DrawNode* n) { n->drawPoints(pentagon, 3, kRed); }, {0, 0, 3}},
    };
    for (const Case& c : cases) {
        // A fresh node per case, so the counts start from zero and show one shape alone.
        DrawNodeProbe* node = DrawNodeProbe::create();
        c.draw(node);
        EXPECT_EQ(node->counts(), c.expected) << c.what;
    }
}

TEST_P(DrawNodeTest, BuffersGrowAtLeastGeometrically)
{
    DrawNodeProbe* node = DrawNodeProbe::create();
    EXPECT_EQ(node->usesVAO(), GetParam());
    EXPECT_EQ(node->capacities(), (DrawNodeProbe::Counts{512, 256, 64}));

    for (int i = 0; i < 171; ++i) { // 513 vertices
        node->drawTriangle(Vec2(), Vec2(1, 0), Vec2(0, 1), kRed);
    }
    // One vertex too many for 512 doubles the buffer. Both growth checks fit one rule, adding the
    // larger of the present capacity and the request: 512 + max(512, 3) = 1024.
    EXPECT_EQ(node->capacities().triangles, 1024u);

    // A request larger than the buffer grows by the request.
    std::vector<Vec2> many(1000);
    node->drawPoints(many.data(), 1000, kRed);
    // The buffer held no points, yet the request is added to the old capacity instead of replacing
    // it: 64 + max(64, 1000) = 1064.
    EXPECT_EQ(node->capacities().points, 64u + 1000u);

    // The circle's corners: point 4 repeats point 0.
    node->drawCircle(Vec2(10, 10), 5, 0, 4, false, kRed);
    // Five points closed into a loop make five segments of two vertices each; the closing one,
    // from point 4 back to point 0, has no length but is still appended.
    EXPECT_EQ(node->counts().lines, 10u);
}

TEST_P(DrawNodeTest, ClearKeepsCapacitiesAndRestoresTheDefaultLineWidth)
{
    // The width given at creation is the default that clear() must bring back.
    DrawNodeProbe* node = DrawNodeProbe::create(3.0f);
    EXPECT_EQ(node->getLineWidth(), 3.0f);
    // 200 dots of 6 vertices are 1200, well over the initial 512, so the capacities compared below
    // are grown ones and not the starting values.
    for (int i = 0; i < 200; ++i) {
        node->drawDot(Vec2(i, i), 1, kRed);
    }
    // Differs from the 3 given at creation, so the check after clear() can tell a restored width
    // from one left alone.
    node->setLineWidth(7.0f);
    const DrawNodeProbe::Counts grown = node->capacities();
    node->clear();
    EXPECT_EQ(node->counts(), (DrawNodeProbe::Counts{0, 0, 0}));
    EXPECT_EQ(node->capacities(), grown);
    EXPECT_EQ(node->getLineWidth(), 3.0f);

    node->drawTriangle(Vec2(5, 6), Vec2(1, 0), Vec2(0, 1), kGreen);
    EXPECT_EQ(node->counts().triangles, 3u);
    EXPECT_EQ(node->triangleVertex(0).vertices, Vec2(5, 6)) << "drawing starts over from the front";
    // The float colour is stored as bytes, 1.0 becoming 255.
    EXPECT_EQ(node->triangleVertex(0).colors, Color4B(0, 255, 0, 255));
}

// The steps build on one another: shapes stay in the node from step to step until the last one
// clears it.
TEST_P(DrawNodeTest, QueuesOneCommandPerNonEmptyBuffer)
{
    DrawNode* node = DrawNode::create();
    EXPECT_EQ(node->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    Renderer* renderer = director->getRenderer();
    struct Step {
        std::function<void()> draw;
        size_t commands;
    };
    // The segment leaves the number at 3 because it goes into the triangle buffer, which the dot
    // had already filled: commands follow the buffers in use, not the shapes.
    const Step steps[] = {
        {[] {}, 0},
        {[&] { node->drawDot(Vec2(), 2, kRed); }, 1},
        {[&] { node->drawPoint(Vec2(), 2, kRed); }, 2},
        {[&] { node->drawLine(Vec2(), Vec2(3, 3), kRed); }, 3},
        {[&] { node->drawSegment(Vec2(), Vec2(3, 3), 1, kRed); }, 3},
        {[&] { node->clear(); }, 0},
    };
    for (const Step& step : steps) {
        step.draw();
        // Called directly, without a scene or a frame, so the queue holds this node's commands and
        // no others.
        node->draw(renderer, Mat4::IDENTITY, 0);
        EXPECT_EQ(renderer->getRenderQueue(0).size(), step.commands);
        // Empties the queue; otherwise the next step would count this step's commands as well.
        renderer->clean();
    }
}

TEST_P(DrawNodeTest, UploadsOnlyChangedBuffersAndDrawsEachOnce)
{
    DrawNode* node = DrawNode::create();
    show(node);
    frame(0.02);
    // The cost of a frame in which the node is empty. The checks below subtract it, so they
    // measure the node's own draws whatever else the frame contains.
    const uint64_t batchesWithoutShapes = director->getRenderer()->getDrawnBatches();

    node->drawDot(Vec2(100, 100), 10, kRed);
    node->drawLine(Vec2(0, 0), Vec2(50, 50), kGreen);
    node->drawPoint(Vec2(200, 200), 3, kBlue);
    // Cleared after the shapes are added and right before the frame, so the count covers the
    // uploads of that frame.
    GLCallRecorder::clear();
    frame(0.02);
    EXPECT_EQ(GLCallRecorder::count("glBufferData"), 3u) << "each changed buffer once";
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), batchesWithoutShapes + 3);

    GLCallRecorder::clear();
    frame(0.02);
    EXPECT_EQ(GLCallRecorder::count("glBufferData"), 0u) << "an unchanged frame uploads nothing";
    // The figure is per frame and does not add up: the second frame again shows the baseline plus
    // 3, as unchanged buffers are drawn without being uploaded.
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), batchesWithoutShapes + 3);

    node->drawLine(Vec2(0, 10), Vec2(50, 60), kGreen);
    GLCallRecorder::clear();
    frame(0.02);
    EXPECT_EQ(GLCallRecorder::count("glBufferData"), 1u) << "only the line buffer changed";
}

TEST_P(DrawNodeTest, ShapesAreDrawnInNodeSpace)
{
    DrawNode* node = DrawNode::create();
    // Moves all the shapes below by (100, 100); the pixels read later are in screen coordinates.
    node->setPosition(100, 100);
    node->drawDot(Vec2(380, 220), 40, kRed);                   // centred at (480, 320) on screen
    node->drawSolidRect(Vec2(0, 0), Vec2(100, 60), kBlue);     // (100, 100) to (200, 160)
    node->drawSegment(Vec2(500, 0), Vec2(700, 0), 10, kGreen); // along y = 100 from x = 600 to 800
    show(node);
    frame(0.02);

    EXPECT_TRUE(isColour(pixelAt(480, 320), true, false, false)) << "the dot's centre";
    // 36 across and 36 up is about 51 from the centre, outside the radius of 40 but inside the
    // square around the dot, so a dot drawn as a plain square would fail here.
    EXPECT_TRUE(isColour(pixelAt(480 + 36, 320 + 36), false, false, false)) << "outside the round dot";
    EXPECT_TRUE(isColour(pixelAt(150, 130), false, false, true)) << "inside the rectangle";
    // The 10 given to drawSegment works as a radius: 4 above the axis is inside, 20 above it is
    // outside.
    EXPECT_TRUE(isColour(pixelAt(700, 104), false, true, false)) << "inside the segment";
    EXPECT_TRUE(isColour(pixelAt(700, 120), false, false, false)) << "beside the segment";
    // The segment starts at x = 600 on screen, so this is 6 before its end and within the cap's
    // radius of 10.
    EXPECT_TRUE(isColour(pixelAt(594, 100), false, true, false)) << "inside the round cap";
    // 8 before the end and 8 above the axis is about 11.3 away: beyond the radius, though a square
    // cap would cover it.
    EXPECT_TRUE(isColour(pixelAt(592, 108), false, false, false)) << "the cap is round";
}

TEST_P(DrawNodeTest, LinesAndPointsDrawnAfterAFrameShowInTheNext)
{
    DrawNode* node = DrawNode::create();
    show(node);
    // A frame with an empty node comes first, so the shapes that follow have to reach buffers that
    // have already been through a frame.
    frame(0.02);

    // Half-pixel coordinates put one-pixel lines on whole rows and columns.
    node->drawLine(Vec2(0, 100.5f), Vec2(960, 100.5f), kGreen);
    frame(0.02);
    EXPECT_TRUE(isColour(pixelAt(480, 100), false, true, false));

    // Left open, this gives one vertical edge at x = 300.5 and one horizontal edge at y = 400.5; a
    // pixel near the middle of each is read below.
    const Vec2 corner[] = {{300.5f, 300.5f}, {300.5f, 400.5f}, {400.5f, 400.5f}};
    node->drawPoly(corner, 3, false, kRed);
    node->drawPoint(Vec2(600.5f, 500.5f), 5, kBlue);
    frame(0.02);
    EXPECT_TRUE(isColour(pixelAt(300, 350), true, false, false)) << "the new polyline";
    EXPECT_TRUE(isColour(pixelAt(350, 400), true, false, false)) << "the new polyline";
    EXPECT_TRUE(isColour(pixelAt(600, 500), false, false, true)) << "the new point";
    // Nothing was cleared in between, so uploading the longer line buffer must keep its earlier
    // vertices.
    EXPECT_TRUE(isColour(pixelAt(480, 100), false, true, false)) << "the earlier line stays";
}

TEST_P(DrawNodeTest, LineWidthReachesTheGL)
{
    DrawNode* node = DrawNode::create(3.0f);
    node->drawLine(Vec2(0, 0), Vec2(10, 10), kRed);
    show(node);
    frame(0.02);
    GLfloat width = 0;
    // The GL keeps the last width set, so reading it after the frame shows what the node asked
    // for.
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 3.0f);

    // No shape changes here: a new width must reach the GL even when there is nothing to upload.
    node->setLineWidth(5.0f);
    frame(0.02);
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 5.0f);

    node->setLineWidth(0.0f); // refused by the GL: the call is not made
    frame(0.02);
    // glLineWidth with 0 would leave GL_INVALID_VALUE behind, which this call would return.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The generated names replace the default numbering of the instances, so a failure says which mode
// it happened in.
INSTANTIATE_TEST_SUITE_P(VertexArrays, DrawNodeTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "WithVAO" : "WithoutVAO";
});

} // namespace
} // namespace fw::test
