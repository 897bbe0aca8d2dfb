/*
 * Checks how a layout's clipping rectangle is worked out and how it is applied to the GL scissor.
 * The first group needs no drawing: it places layouts in small trees and compares rectangles,
 * including the cut by a clipping parent and the caching of the result. The second group calls the
 * before and after hooks around a draw and checks the scissor switch, the box and the number of
 * scissor calls. The hooks work in pairs, and nested layouts must close in the reverse of the
 * order in which they opened.
 */
#include <gtest/gtest.h>

#include <new>

#include "2d/ScissorClipping.h"
#include "StencilTestSupport.h"

namespace fw::test {
namespace {

// Stands in for a UI layout: a node carrying the scissor clipping state.
class TestLayout : public Node, public ScissorClipping {
public:
    // The layout is autoreleased, so tests hold plain pointers and never release them. A layout
    // added to a parent is also kept by that parent.
    static TestLayout* create(const Size& size, const Vec2& anchor, const Vec2& position, bool clipping = true)
    {
        auto* layout = new (std::nothrow) TestLayout();
        layout->setAnchorPoint(anchor);
        layout->setContentSize(size);
        layout->setPosition(position);
        layout->_clipping = clipping;
        layout->autorelease();
        return layout;
    }
    bool isClippingEnabled() const override { return _clipping; }

private:
    // Node comes first in the base list and so is already constructed when ScissorClipping
    // receives the pointer to it.
    TestLayout() : ScissorClipping(this) {}
    bool _clipping = true;
};

void expectRect(const Rect& r, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(r.origin.x, x);
    EXPECT_FLOAT_EQ(r.origin.y, y);
    EXPECT_FLOAT_EQ(r.size.width, w);
    EXPECT_FLOAT_EQ(r.size.height, h);
}

TEST(ScissorClippingRectTest, WithoutAClippingParentTheRectIsTheAnchorShiftedBox)
{
    // Anchor 0: the position is the origin; anchor 0.5: origin (10, 20) sits
    // half the size below the position.
    TestLayout* corner = TestLayout::create(Size(100, 50), Vec2(0, 0), Vec2(10, 20));
    expectRect(corner->getClippingRect(), 10, 20, 100, 50);
    TestLayout* centred = TestLayout::create(Size(100, 50), Vec2(0.5f, 0.5f), Vec2(60, 45));
    // The expected corner lies one whole size below the position: 60 - 100 = -40 and 45 - 50 = -5.
    // With anchor 0 there is no shift at all, which is why the other cases use it.
    expectRect(centred->getClippingRect(), -40, -5, 100, 50);
    EXPECT_EQ(centred->getClippingParent(), nullptr);
}

TEST(ScissorClippingRectTest, ClippingParentCutsTheRect)
{
    struct Case {
        Vec2 position;
        Size size;
        Rect expected;
    };
    // The parent covers 0 to 50 on both axes. In the first case x runs from 40 to 60 and is cut to
    // 40 to 50, width 10. In the second the child starts at 60, past the edge, and the width
    // becomes 0, not negative, with the origin kept. In the third x runs from -10 to 10 and is cut
    // to 0 to 10.
    const Case cases[] = {
        {Vec2(40, 30), Size(20, 30), Rect(40, 30, 10, 20)},
        {Vec2(60, 10), Size(20, 20), Rect(60, 10, 0, 20)},
        {Vec2(-10, -5), Size(20, 20), Rect(0, 0, 10, 15)},
    };
    for (const Case& c : cases) {
        // Fresh layouts for each case, because a rectangle once computed is cached.
        TestLayout* outer = TestLayout::create(Size(50, 50), Vec2(0, 0), Vec2(0, 0));
        TestLayout* inner = TestLayout::create(c.size, Vec2(0, 0), c.position);
        outer->addChild(inner);
        const Rect& r = inner->getClippingRect();
        SCOPED_TRACE(testing::Message() << c.position.x << "," << c.position.y);
        expectRect(r, c.expected.origin.x, c.expected.origin.y, c.expected.size.width, c.expected.size.height);
        EXPECT_EQ(inner->getClippingParent(), static_cast<ScissorClipping*>(outer));
    }
}

TEST(ScissorClippingRectTest, SearchGoesThroughNonClippingLayoutsButStopsAtPlainNodes)
{
    TestLayout* outer = TestLayout::create(Size(50, 50), Vec2(0, 0), Vec2(0, 0));
    // Its size of 200 plays no part: with clipping off it only passes the search on, and the inner
    // 100 is cut to the outer 50.
    TestLayout* passive = TestLayout::create(Size(200, 200), Vec2(0, 0), Vec2(0, 0), false);
    TestLayout* inner = TestLayout::create(Size(100, 100), Vec2(0, 0), Vec2(0, 0));
    outer->addChild(passive);
    passive->addChild(inner);
    expectRect(inner->getClippingRect(), 0, 0, 50, 50);

    // A plain node carries no clipping state and ends the search, so the outer layout above it has
    // no effect and the full 100 x 100 remains.
    Node* plain = Node::create();
    TestLayout* cutOff = TestLayout::create(Size(100, 100), Vec2(0, 0), Vec2(0, 0));
    outer->addChild(plain);
    plain->addChild(cutOff);
    expectRect(cutOff->getClippingRect(), 0, 0, 100, 100);
    EXPECT_EQ(cutOff->getClippingParent(), nullptr);
}

TEST(ScissorClippingRectTest, CachedRectStaysUntilMarkedDirty)
{
    TestLayout* layout = TestLayout::create(Size(10, 10), Vec2(0, 0), Vec2(1, 2));
    // Called only to fill the cache before the layout moves.
    layout->getClippingRect();
    // Moving the layout does not mark its rectangle dirty, so code that moves one must do that
    // itself to see the new place.
    layout->setPosition(Vec2(30, 40));
    expectRect(layout->getClippingRect(), 1, 2, 10, 10);
    layout->setClippingRectDirty();
    expectRect(layout->getClippingRect(), 30, 40, 10, 10);
    EXPECT_FALSE(layout->isClippingRectDirty());
}

TEST(ScissorClippingRectTest, ScaleEntersThroughTheDiagonalTerms)
{
    TestLayout* layout = TestLayout::create(Size(10, 20), Vec2(0, 0), Vec2(5, 5));
    layout->setScaleX(2.0f);
    layout->setScaleY(3.0f);
    // The size is scaled, 10 x 2 = 20 and 20 x 3 = 60, while the origin stays at the position.
    expectRect(layout->getClippingRect(), 5, 5, 20, 60);
}

// Reads the box back from the GL itself; i picks x, y, width or height in that order.
GLint scissorBox(int i)
{
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    return box[i];
}

class ScissorSwitchTest : public StencilDirectorTest {
protected:
    void SetUp() override
    {
        StencilDirectorTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before any GL call is made.
        if (IsSkipped()) {
            return;
        }
        glClearColor(0, 0, 0, 1);
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
        layout = TestLayout::create(Size(16, 16), Vec2(0, 0), Vec2(8, 8));
    }
    TestLayout* layout = nullptr;
};

TEST_F(ScissorSwitchTest, ScissorOffBeforeIsOffAfterAndTheBoxStaysAtTheLayout)
{
    layout->onBeforeVisitScissor();
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    // The fill covers the whole target, so only the scissor can limit it. The layout spans 8 to
    // 24: (10, 10) turns green and (30, 30) stays black.
    fillPixels(0, 0, kSize, kSize, 0, 1, 0);
    layout->onAfterVisitScissor();
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(scissorBox(0), 8);
    EXPECT_EQ(scissorBox(1), 8);
    EXPECT_EQ(scissorBox(2), 16);
    EXPECT_EQ(scissorBox(3), 16);
    EXPECT_EQ(pixel(10, 10), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(30, 30), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST_F(ScissorSwitchTest, ScissorOnBeforeGetsItsBoxBack)
{
    glEnable(GL_SCISSOR_TEST);
    view->setScissorInPoints(0, 0, 40, 40);
    // Reset after the test's own call, so that only the layout's calls count: one to set its box
    // and one to put the old box back.
    view->scissorCalls = 0;
    layout->onBeforeVisitScissor();
    layout->onAfterVisitScissor();
    EXPECT_EQ(view->scissorCalls, 2);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(scissorBox(2), 40);
    glDisable(GL_SCISSOR_TEST);
}

TEST_F(ScissorSwitchTest, EqualBoxesSetNoScissor)
{
    glEnable(GL_SCISSOR_TEST);
    // This is exactly the layout's box, so neither hook has anything to change.
    view->setScissorInPoints(8, 8, 16, 16);
    view->scissorCalls = 0;
    layout->onBeforeVisitScissor();
    layout->onAfterVisitScissor();
    EXPECT_EQ(view->scissorCalls, 0);
    glDisable(GL_SCISSOR_TEST);
}

TEST_F(ScissorSwitchTest, NestedLayoutsPutBackTheOuterBoxInReverseOrder)
{
    TestLayout* outer = TestLayout::create(Size(32, 32), Vec2(0, 0), Vec2(0, 0));
    outer->addChild(layout);
    outer->onBeforeVisitScissor();
    layout->onBeforeVisitScissor();
    EXPECT_EQ(scissorBox(0), 8);
    EXPECT_EQ(scissorBox(2), 16);
    // Closing the inner layout brings back the outer box of 32 and leaves the scissor on. Only the
    // outer layout found it off, so only its closing turns it off.
    layout->onAfterVisitScissor();
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(scissorBox(0), 0);
    EXPECT_EQ(scissorBox(2), 32);
    outer->onAfterVisitScissor();
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

} // namespace
} // namespace fw::test
