// Colour and gradient layers: their defaults and sizing, the corner colours
// of a gradient, and what a frame really draws.
#include <GLES2/gl2.h>

#include <cmath>
#include <utility>
#include <vector>

#include "2d/menus/LayerColor.h"
#include "LayersTestSupport.h"
#include "renderer/Renderer.h"

namespace fw::test {
namespace {

// Exposes the corners a layer hands to the GL.
class ProbeGradient : public LayerGradient {
public:
    // The layer comes back autoreleased, so the tests don't delete it. One that must outlive the
    // current pool has to be retained or added to a parent.
    static ProbeGradient* make(const Color4B& start, const Color4B& end, const Vec2& direction)
    {
        auto* layer = new ProbeGradient();
        layer->initWithColor(start, end, direction);
        layer->autorelease();
        return layer;
    }
    // The index runs from 0 to 3 and isn't checked. The colour is the one computed for the GL,
    // with opacity already worked in, so it changes with the layer's setters.
    const Color4F& corner(int i) const { return _squareColors[i]; }
    const Vec2& vertex(int i) const { return _squareVertices[i]; }
};

// The test's frame buffer keeps 4 bits a channel: values come in steps of 17.
constexpr int kStep = 17;

// Holds the channels as int, so failures print as numbers and not as characters.
struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// googletest finds this operator through the type's namespace and uses it to print both sides of a
// failed comparison.
std::ostream& operator<<(std::ostream& out, const Rgba& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

class LayerColorTest : public GLDirectorTest {
protected:
    // Runs a scene holding the node and draws one frame.
    void show(Node* node)
    {
        Scene* scene = Scene::create();
        scene->addChild(node);
        director->runWithScene(scene);
        // Running the scene only hands it to the director. The frame draws it, so a test may read
        // pixels and batch counts as soon as show() returns.
        frame(0.02);
    }
    // One pixel of the frame, in GL coordinates (origin bottom left).
    Rgba pixel(int x, int y)
    {
        // Zeroed because a failed read leaves the array untouched; the result is then transparent
        // black and not random bytes.
        unsigned char p[4] = {0, 0, 0, 0};
        // Drawing may have left another frame buffer bound, and glReadPixels reads from the bound
        // one.
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }
};

// Compares with a small tolerance, as the corners come from float arithmetic. A failure is
// reported at these lines, so callers add a SCOPED_TRACE to tell which case and corner it was.
void expectColor(const Color4F& got, const Color4F& want)
{
    EXPECT_NEAR(got.r, want.r, 1e-5f);
    EXPECT_NEAR(got.g, want.g, 1e-5f);
    EXPECT_NEAR(got.b, want.b, 1e-5f);
    EXPECT_NEAR(got.a, want.a, 1e-5f);
}

TEST_F(LayerColorTest, APlainColourLayerIsTransparentBlackAndWindowSized)
{
    LayerColor* layer = LayerColor::create();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getDisplayedColor(), Color3B(0, 0, 0));
    EXPECT_EQ(layer->getDisplayedOpacity(), 0);
    EXPECT_EQ(layer->getContentSize(), Size(960, 640));
    EXPECT_EQ(layer->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    layer->setTag(3);
    EXPECT_EQ(layer->getDescription(), "<LayerColor | Tag = 3>");

    // The fourth channel becomes the layer's opacity, apart from its colour. Without a size the
    // layer takes the window's, as the one made without a colour does.
    LayerColor* red = LayerColor::create(Color4B(255, 0, 0, 200));
    EXPECT_EQ(red->getColor(), Color3B(255, 0, 0));
    EXPECT_EQ(red->getOpacity(), 200);
    EXPECT_EQ(red->getContentSize(), Size(960, 640));
}

// Each call changes only its own side: 100 x 50 becomes 30 x 50, then 30 x 20. The vertices must
// follow, or the layer would be drawn at its old size; a gradient is used because its probe can
// show them.
TEST_F(LayerColorTest, ResizingKeepsTheOtherSideAndMovesTheCorners)
{
    auto* layer = ProbeGradient::make(Color4B::RED, Color4B::BLUE, Vec2(0.0f, -1.0f));
    layer->changeWidthAndHeight(100.0f, 50.0f);
    EXPECT_EQ(layer->getContentSize(), Size(100, 50));
    layer->changeWidth(30.0f);
    EXPECT_EQ(layer->getContentSize(), Size(30, 50));
    layer->changeHeight(20.0f);
    EXPECT_EQ(layer->getContentSize(), Size(30, 20));
    EXPECT_EQ(layer->vertex(0), Vec2(0.0f, 0.0f));
    EXPECT_EQ(layer->vertex(1), Vec2(30.0f, 0.0f));
    EXPECT_EQ(layer->vertex(2), Vec2(0.0f, 20.0f));
    EXPECT_EQ(layer->vertex(3), Vec2(30.0f, 20.0f));
}

TEST_F(LayerColorTest, GradientCornersMixStartAndEndAlongTheDirection)
{
    const Color4F S(1.0f, 0.0f, 0.0f, 1.0f);
    const Color4F E(0.0f, 0.0f, 1.0f, 1.0f);
    const Color4F mid(0.5f, 0.0f, 0.5f, 1.0f);
    // (1.41421 + 1) / 2.82843 is 0.85355. Without compression a straight gradient reaches only
    // this share of a pure colour at its sides, so the corners hold about 85 and 15 percent.
    // Compressed, they hold the pure colours. The diagonal reaches them either way.
    const float k = 0.85355339f; // (sqrt 2 + 1) / (2 sqrt 2)
    const Color4F mostlyS(k, 0.0f, 1.0f - k, 1.0f);
    const Color4F mostlyE(1.0f - k, 0.0f, k, 1.0f);
    // Corners in the order (0, 0), (w, 0), (0, h), (w, h).
    const struct {
        const char* name;
        Vec2 direction;
        bool compressed;
        Color4F corners[4];
    } cases[] = {
        {"downwards, compressed", Vec2(0.0f, -1.0f), true, {E, E, S, S}},
        {"downwards, not compressed", Vec2(0.0f, -1.0f), false, {mostlyE, mostlyE, mostlyS, mostlyS}},
        {"diagonal, compressed", Vec2(1.0f, 1.0f), true, {S, mid, mid, E}},
        {"diagonal, not compressed", Vec2(1.0f, 1.0f), false, {S, mid, mid, E}},
        {"to the left", Vec2(-3.0f, 0.0f), true, {E, S, E, S}},
        {"no direction", Vec2(0.0f, 0.0f), true, {S, S, S, S}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made with a direction that none of the cases has, so the expected corners can only come
        // from the setters that follow. The length of the direction doesn't matter, as (-3, 0)
        // shows, and a zero one gives the start colour everywhere.
        auto* layer = ProbeGradient::make(Color4B::RED, Color4B::BLUE, Vec2(0.0f, 1.0f));
        layer->setCompressedInterpolation(c.compressed);
        layer->setVector(c.direction);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            expectColor(layer->corner(i), c.corners[i]);
        }
    }
}

TEST_F(LayerColorTest, GradientOpacitiesScaleWithTheLayersOwn)
{
    // The gradient runs downwards, so corners 0 and 1 at the bottom show the end and corners 2 and
    // 3 the start. An opacity of 102 is 102 / 255 = 0.4.
    auto* layer = ProbeGradient::make(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 102), Vec2(0.0f, -1.0f));
    EXPECT_EQ(layer->getStartOpacity(), 255);
    EXPECT_EQ(layer->getEndOpacity(), 102);
    EXPECT_NEAR(layer->corner(0).a, 0.4f, 1e-5f);
    EXPECT_NEAR(layer->corner(2).a, 1.0f, 1e-5f);

    layer->setStartOpacity(0);
    EXPECT_NEAR(layer->corner(2).a, 0.0f, 1e-5f) << "the start side turns transparent";
    EXPECT_NEAR(layer->corner(0).a, 0.4f, 1e-5f) << "the end side keeps its opacity";

    // The layer's displayed opacity scales both ends, also through a parent.
    Node* parent = Node::create();
    // Without cascading, the parent's opacity wouldn't reach the layer. 51 / 255 is 0.2, and the
    // end's 0.4 times 0.2 gives the 0.08 expected below.
    parent->setCascadeOpacityEnabled(true);
    parent->addChild(layer);
    parent->setOpacity(51);
    EXPECT_NEAR(layer->corner(0).a, 0.08f, 1e-5f);

    layer->setStartColor(Color3B(0, 255, 0));
    layer->setEndColor(Color3B(0, 0, 0));
    EXPECT_EQ(layer->getStartColor(), Color3B(0, 255, 0));
    // Green is full although the start's opacity is 0: the colour channels aren't multiplied by
    // opacity.
    EXPECT_NEAR(layer->corner(2).g, 1.0f, 1e-5f);
    EXPECT_NEAR(layer->corner(0).g, 0.0f, 1e-5f);
    layer->setTag(4);
    EXPECT_EQ(layer->getDescription(), "<LayerGradient | Tag = 4>");
}

TEST_F(LayerColorTest, AFrameFillsTheLayersRectangleInOneBatchOfFourVertices)
{
    // The rectangle spans x from 10 to 110 and y from 20 to 70. The pixels read below lie two or
    // three inside its edges, or two outside, so rounding at an edge doesn't matter.
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 255), 100.0f, 50.0f);
    layer->setPosition(10.0f, 20.0f);
    show(layer);

    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1u);
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 4u);
    EXPECT_EQ(pixel(12, 22), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(107, 67), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(8, 22).r, 0) << "left of the layer";
    EXPECT_EQ(pixel(12, 72).r, 0) << "above the layer";

    // A half-transparent layer blends over what lies below.
    layer->setOpacity(128);
    frame(0.02);
    // Half-opaque red over black is about 128, which lies between the steps 119 and 136 of a 4-bit
    // channel; either is within the tolerance.
    EXPECT_NEAR(pixel(50, 40).r, 128, kStep);
}

// With no direction given, the gradient runs from the top of the window to the bottom. Row 639 is
// the top one, as GL counts rows from below.
TEST_F(LayerColorTest, AGradientIsDrawnFromItsStartToItsEnd)
{
    LayerGradient* layer = LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255));
    show(layer);
    const Rgba top = pixel(480, 639);
    const Rgba bottom = pixel(480, 0);
    EXPECT_GE(top.r, 255 - kStep);
    EXPECT_LE(top.b, kStep);
    EXPECT_LE(bottom.r, kStep);
    EXPECT_GE(bottom.b, 255 - kStep);
    const Rgba middle = pixel(480, 320);
    EXPECT_NEAR(middle.r, 128, kStep);
    EXPECT_NEAR(middle.b, 128, kStep);
}

// Squares of 40 points whose sides lie between pixel centres, some near the
// window's sides, where a projection that is slightly off moves edges the
// most. Under either projection a square covers the 40 columns and rows whose
// centres it holds.
TEST_F(LayerColorTest, TheDefaultProjectionCoversThePixelsThe2DOneDoes)
{
    struct Corner {
        float x, y;
    };
    // The fractions are all .25 or .75, so no side falls on a pixel centre at .5, where rounding
    // would decide. The last square ends at 955.25 and 635.25, still inside the 960 x 640 window.
    const Corner corners[] = {{5.25f, 4.75f}, {163.75f, 300.25f}, {562.25f, 120.75f}, {915.25f, 595.25f}};
    Scene* scene = Scene::create();
    for (const Corner& c : corners) {
        LayerColor* square = LayerColor::create(Color4B(255, 0, 0, 255), 40.0f, 40.0f);
        square->setPosition(c.x, c.y);
        scene->addChild(square);
    }
    director->runWithScene(scene);

    // The first red pixel at or after `from` along a row (or a column) and
    // how many follow it.
    const auto redRun = [this](bool alongRow, int line, int from) {
        const int length = alongRow ? 960 : 640;
        std::vector<unsigned char> pixels(static_cast<size_t>(length) * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        if (alongRow) {
            glReadPixels(0, line, length, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        } else {
            glReadPixels(line, 0, 1, length, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        }
        const auto red = [&](int i) { return pixels[i * 4] > 128 && pixels[i * 4 + 2] < 64; };
        int start = from;
        // Both loops stop at the window's side. If there is no red pixel, the start equals the
        // length and the run is 0, which fails the comparison without reading past the buffer.
        while (start < length && !red(start)) {
            ++start;
        }
        int end = start;
        while (end < length && red(end)) {
            ++end;
        }
        return std::make_pair(start, end - start);
    };

    for (const Director::Projection projection : {Director::Projection::_3D, Director::Projection::_2D}) {
        director->setProjection(projection);
        // The projection shows only in a newly drawn frame, so each one gets its own before any
        // pixels are read.
        frame(0.02);
        for (const Corner& c : corners) {
            SCOPED_TRACE(testing::Message() << (projection == Director::Projection::_3D ? "3D" : "2D") << " square at "
                                            << c.x << ", " << c.y);
            // Pixel n has its centre at n + 0.5, so the first one covered is the smallest n with n
            // + 0.5 >= x. For 5.25 that is ceil(4.75) = 5, and the side at 45.25 makes column 44
            // the last: 40 columns.
            const int firstColumn = static_cast<int>(std::ceil(c.x - 0.5f));
            const int firstRow = static_cast<int>(std::ceil(c.y - 0.5f));
            // The line runs 20 pixels into the square, clear of its other sides. The search starts
            // 5 pixels early, so a side that moved outwards is noticed too; the smallest first
            // column and row are 5, so it doesn't start below 0.
            EXPECT_EQ(redRun(true, firstRow + 20, firstColumn - 5), std::make_pair(firstColumn, 40));
            EXPECT_EQ(redRun(false, firstColumn + 20, firstRow - 5), std::make_pair(firstRow, 40));
        }
    }
}

} // namespace
} // namespace fw::test
