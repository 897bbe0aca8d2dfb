// The layout's drawing: its background behind its children, the stencil shape
// that lives exactly while stencil clipping is on, nested stencil and scissor
// layouts read back pixel by pixel, and the clipping rectangles they compute.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "2d/DrawNode.h"
#include "2d/menus/LayerColor.h"
#include "UiDrawTestSupport.h"
#include "renderer/StencilStateManager.h"
#include "ui/Layout.h"

namespace fw::test {
namespace {

using ui::Layout;
using Clipping = Layout::ClippingType;

// Opens the layout's stencil node to the tests, which otherwise have no access to it. Apart from
// that it behaves as a plain layout.
class StencilProbe : public Layout {
public:
    static StencilProbe* create()
    {
        auto* layout = new (std::nothrow) StencilProbe();
        layout->init();
        // The autorelease pool holds the new layout until a parent takes its own reference.
        layout->autorelease();
        return layout;
    }
    // Borrowed from the layout and null while there is no shape. Ask again after a change of
    // clipping, because the shape may have been dropped or replaced.
    DrawNode* stencil() const { return _clippingStencil; }
};

class LayoutClippingTest : public UiSceneTest {
protected:
    // The position is the lower left corner, as a layout's anchor is (0, 0) unless a test sets
    // another.
    static Layout* layoutAt(float x, float y, float width, float height)
    {
        Layout* layout = Layout::create();
        layout->setPosition(x, y);
        layout->setContentSize(Size(width, height));
        return layout;
    }
    static LayerColor* fill(const Color4B& colour, float x, float y, float width, float height)
    {
        LayerColor* layer = LayerColor::create(colour, width, height);
        layer->setPosition(x, y);
        return layer;
    }
    // Needs a current GL context and suits only states made of one integer, since there is room
    // for one. A query that GL rejects leaves the 0.
    static GLint getInt(GLenum what)
    {
        GLint value = 0;
        glGetIntegerv(what, &value);
        return value;
    }
};

// These colours fill layers and pictures. The constants without the final B are the ones compared
// with pixels read back.
const Color4B kGreenB(0, 255, 0, 255);
const Color4B kBlueB(0, 0, 255, 255);
const Color4B kRedB(255, 0, 0, 255);

TEST_F(LayoutClippingTest, TheBackgroundDrawsBehindTheChildren)
{
    ScratchFolder folder;
    Layout* layout = layoutAt(0, 0, 64, 64);
    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    layout->setBackGroundColor(Color3B(0, 0, 255));
    // Centred in the 64 x 64 layout, the 20 x 20 picture covers 22 to 42 on both axes. So (50, 5)
    // shows the colour alone, (32, 32) the picture, and (4, 32) the child, which is 8 wide.
    layout->setBackGroundImage(folder.png("red.png", 20, 20, kRedB));
    layout->addChild(fill(kGreenB, 0, 0, 8, 64));
    scene->addChild(layout);
    frames();
    EXPECT_EQ(at(50, 5), kBlue);
    EXPECT_EQ(at(32, 32), kRed) << "the image, centred, over the colour";
    EXPECT_EQ(at(4, 32), kGreen) << "the child over both";
}

TEST_F(LayoutClippingTest, AStencilShapeLivesExactlyWhileStencilClippingIsOn)
{
    StencilProbe* layout = StencilProbe::create();
    layout->setContentSize(Size(30, 20));
    scene->addChild(layout);

    // The layout is already in the running scene, so the shape made here gets no later enter call
    // from its parent and has to be entered when it is created.
    layout->setClippingEnabled(true);
    ASSERT_NE(layout->stencil(), nullptr);
    EXPECT_TRUE(layout->stencil()->isRunning()) << "entered with a running layout";

    layout->setClippingType(Clipping::SCISSOR);
    EXPECT_EQ(layout->stencil(), nullptr);
    EXPECT_TRUE(layout->isClippingEnabled());

    layout->setClippingType(Clipping::STENCIL);
    ASSERT_NE(layout->stencil(), nullptr);
    // The test runs no frame of its own, so the pool's reference from create() keeps the layout
    // alive once the parent has dropped its own.
    layout->removeFromParent();
    EXPECT_FALSE(layout->stencil()->isRunning()) << "follows the layout out";
    scene->addChild(layout);
    EXPECT_TRUE(layout->stencil()->isRunning());

    layout->setClippingEnabled(false);
    EXPECT_EQ(layout->stencil(), nullptr);
    // Going through the other type makes the next call a real change of type, the one case in
    // which switching to stencil could build a shape.
    layout->setClippingType(Clipping::SCISSOR);
    layout->setClippingType(Clipping::STENCIL);
    EXPECT_EQ(layout->stencil(), nullptr) << "no shape while clipping is off";

    // Neither stencil nor scissor: refused, the layout keeps drawing.
    LogCapture captured;
    layout->setClippingType(static_cast<Clipping>(2));
    EXPECT_EQ(layout->getClippingType(), Clipping::STENCIL);
    // The capture starts just before the refused call, so the single line is the report of that
    // refusal.
    EXPECT_EQ(LogCapture::lines().size(), 1u);
}

// Outer: the left half; inner, inside it: the bottom half; a green fill in
// the inner one and a blue band along the top of the outer one, drawn after
// the inner one.
TEST_F(LayoutClippingTest, NestedLayoutsDrawOnlyWhereBothClipAndPutTheStateBack)
{
    // Both ways of clipping must give the same picture, so one scene and one set of expected
    // pixels serve for the two.
    for (Clipping type : {Clipping::STENCIL, Clipping::SCISSOR}) {
        SCOPED_TRACE(type == Clipping::STENCIL ? "stencil" : "scissor");
        Layout* outer = layoutAt(0, 0, 32, 64);
        outer->setClippingType(type);
        outer->setClippingEnabled(true);
        Layout* inner = layoutAt(0, 0, 64, 32);
        inner->setClippingType(type);
        inner->setClippingEnabled(true);
        inner->addChild(fill(kGreenB, 0, 0, 64, 64));
        outer->addChild(inner);
        // The band is 64 wide and so reaches past the outer layout's edge at 32. That lets it show
        // two things: the outer clip still cuts at (50, 50), and the inner clip no longer hides
        // what is above 32.
        outer->addChild(fill(kBlueB, 0, 40, 64, 24), 1);
        scene->addChild(outer);
        frames();
        EXPECT_EQ(at(10, 10), kGreen);
        EXPECT_EQ(at(50, 10), kBlack) << "outside the outer layout";
        // Inside the outer layout, above the inner one's edge at 32 and below the band that starts
        // at 40, so only the inner clip can make this pixel black.
        EXPECT_EQ(at(10, 36), kBlack) << "outside the inner layout";
        EXPECT_EQ(at(10, 50), kBlue) << "the outer clip is back after the inner children";
        EXPECT_EQ(at(50, 50), kBlack);

        // Read after whole frames: whatever clipping switched on has to be off again, or it would
        // cut nodes drawn later that have nothing to do with these layouts.
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
        EXPECT_EQ(StencilStateManager::getCurrentLayer(), -1);
        EXPECT_EQ(getInt(GL_STENCIL_FUNC), GL_ALWAYS);
        // Only the low eight bits are compared, because a mask of all ones may be reported with
        // more bits than the stencil buffer has.
        EXPECT_EQ(getInt(GL_STENCIL_WRITEMASK) & 0xFF, 0xFF);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // Leaves the scene empty for the second type, whose pixels would otherwise mix with these.
        outer->removeFromParent();
    }
}

TEST_F(LayoutClippingTest, AScissorRectangleIsCutToTheClippingLayoutAbove)
{
    // The outer layout covers (10, 10) to (40, 40). Over the bottom left, the inner one spans (5,
    // -5) to (25, 15), and the shared part is 15 x 5 at (10, 10). Apart, nothing is shared: the
    // size becomes 0 and not negative, while the origin stays the inner layout's.
    struct Case {
        const char* what;
        Vec2 innerAt;
        Vec2 anchor;
        bool outerClips;
        bool plainNodeBetween;
        Rect expected;
    } cases[] = {
        {"anchored in the middle, alone", Vec2(32, 32), Vec2(0.5f, 0.5f), false, false, Rect(22, 22, 20, 20)},
        {"inside", Vec2(5, 5), Vec2::ZERO, true, false, Rect(15, 15, 20, 20)},
        {"over the top right", Vec2(20, 20), Vec2::ZERO, true, false, Rect(30, 30, 10, 10)},
        {"over the bottom left", Vec2(-5, -15), Vec2::ZERO, true, false, Rect(10, 10, 15, 5)},
        {"apart", Vec2(40, 40), Vec2::ZERO, true, false, Rect(50, 50, 0, 0)},
        {"under a plain node", Vec2(20, 20), Vec2::ZERO, true, true, Rect(30, 30, 20, 20)},
        {"outer not clipping", Vec2(20, 20), Vec2::ZERO, false, false, Rect(30, 30, 20, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layout* outer = layoutAt(10, 10, 30, 30);
        outer->setClippingType(Clipping::SCISSOR);
        outer->setClippingEnabled(c.outerClips);
        Layout* inner = layoutAt(c.innerAt.x, c.innerAt.y, 20, 20);
        inner->setAnchorPoint(c.anchor);
        inner->setClippingType(Clipping::SCISSOR);
        inner->setClippingEnabled(true);
        // A plain node in between hides the outer layout from the inner one's search for a
        // clipping parent, so the rectangle stays uncut although the outer one clips.
        if (c.plainNodeBetween) {
            Node* node = Node::create();
            outer->addChild(node);
            node->addChild(inner);
        } else {
            outer->addChild(inner);
        }
        // No frame is needed: the rectangle is worked out on request from the tree, which isn't
        // even in the scene.
        EXPECT_TRUE(near(inner->getClippingRect(), c.expected));
    }
}

TEST_F(LayoutClippingTest, AMovedScissorLayoutClipsAtItsNewPlace)
{
    Layout* layout = layoutAt(0, 0, 32, 64);
    layout->setClippingType(Clipping::SCISSOR);
    layout->setClippingEnabled(true);
    layout->addChild(fill(kGreenB, 0, 0, 64, 64));
    scene->addChild(layout);
    frames();
    EXPECT_EQ(at(10, 10), kGreen);
    EXPECT_EQ(at(50, 10), kBlack);

    // The first frames have already used a rectangle for the old place. Keeping it would leave
    // (10, 10) green, so the move has to lead to a new one.
    layout->setPosition(32, 0);
    frames();
    EXPECT_EQ(at(10, 10), kBlack);
    EXPECT_EQ(at(50, 10), kGreen);

    // A change of size must renew the rectangle too: it now runs from 32 to 48, with 40 inside and
    // 50 outside.
    layout->setContentSize(Size(16, 64));
    frames();
    EXPECT_EQ(at(40, 10), kGreen);
    EXPECT_EQ(at(50, 10), kBlack);
}

TEST_F(LayoutClippingTest, ALayoutMovedUnderAnotherFindsItsNewClippingParent)
{
    Layout* first = layoutAt(0, 0, 32, 64);
    first->setClippingType(Clipping::SCISSOR);
    first->setClippingEnabled(true);
    Layout* inner = layoutAt(0, 0, 64, 64);
    inner->setClippingType(Clipping::SCISSOR);
    inner->setClippingEnabled(true);
    inner->addChild(fill(kGreenB, 0, 0, 64, 64));
    first->addChild(inner);
    scene->addChild(first);
    frames();
    // The inner layout is 64 wide itself, so only the first layout's edge at 32 can hide this
    // pixel.
    EXPECT_EQ(at(50, 10), kBlack);

    // Into a plain node: nothing above clips it any more, and the first
    // layout may go.
    Node* holder = Node::create();
    scene->addChild(holder);
    // After the frames above the parent's reference may be the last one, so removal would destroy
    // the layout. This reference bridges the gap until the holder has its own.
    inner->retain();
    inner->removeFromParent();
    holder->addChild(inner);
    inner->release();
    // The scene's reference goes here. A clipping parent remembered from the earlier frames would
    // now point to a layout that may be gone, so the inner one has to look again.
    first->removeFromParent();
    frames();
    EXPECT_EQ(at(50, 10), kGreen);
}

} // namespace
} // namespace fw::test
