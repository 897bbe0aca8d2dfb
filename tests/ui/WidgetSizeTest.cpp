// Sizes and positions in points or as percents of the parent, the renderer's
// natural size, flipping, and what a widget does when it enters the scene.
#include <cmath>
#include <functional>

#include "UiTestSupport.h"

namespace fw::test {
namespace {

using SizeType = Widget::SizeType;
using PositionType = Widget::PositionType;
using WidgetSize = UiTest;

// Makes a widget whose position is its lower left corner, as the anchor is zero. Size and position
// are set before it is added, so a parent in the running scene sees the final values when the
// widget enters. With a null parent it stays detached and the caller adds it later.
Widget* sizedWidget(Node* parent, const Size& size, const Vec2& position = Vec2::ZERO)
{
    Widget* w = Widget::create();
    w->setAnchorPoint(Vec2::ZERO);
    w->setContentSize(size);
    w->setPosition(position);
    if (parent) {
        parent->addChild(w);
    }
    return w;
}

TEST_F(WidgetSize, TheSameSizeAgainChangesNothing)
{
    runScene();
    // The size is this small on purpose. Next to 0.5, neighbouring floats are about 6e-8 apart,
    // less than the float epsilon of about 1.2e-7, so two different sizes can count as equal. From
    // 2 upwards the next float is already further away than that.
    Widget* parent = sizedWidget(scene, Size(0.5f, 0.5f));
    Widget* child = Widget::create();
    child->setPositionType(PositionType::PERCENT);
    child->setPositionPercent(Vec2(1, 1));
    parent->addChild(child);
    ASSERT_EQ(child->getPosition(), Vec2(0.5f, 0.5f));
    // Moved past the widget's bookkeeping: a layout pass would put it back.
    child->Node::setPosition(Vec2(3, 3));

    // Within the float epsilon of the current size.
    parent->setContentSize(Size(std::nextafter(0.5f, 1.0f), 0.5f));
    // Compared as a bare float, which tells 0.5 from its neighbour; a comparison with a tolerance
    // could not.
    EXPECT_EQ(parent->getCustomSize().width, 0.5f) << "the custom size keeps its old value";
    EXPECT_EQ(child->getPosition(), Vec2(3, 3)) << "children are not laid out again";

    parent->setContentSize(Size(100, 40));
    EXPECT_EQ(child->getPosition(), Vec2(100, 40)) << "a real change lays them out";
}

TEST_F(WidgetSize, IgnoringTheSizeKeepsTheRenderersWhileTheRequestIsRecorded)
{
    RecordingWidget* w = RecordingWidget::create();
    ASSERT_TRUE(w->isIgnoreContentAdaptWithSize());
    w->setContentSize(Size(100, 50));
    EXPECT_EQ(w->getContentSize(), Size(30, 20));
    EXPECT_EQ(w->getCustomSize(), Size(100, 50));

    // Turning the flag off applies the recorded request at once, without another setContentSize.
    w->ignoreContentAdaptWithSize(false);
    EXPECT_EQ(w->getContentSize(), Size(100, 50));

    w->setUnifySizeEnabled(true);
    // The flag is false at this point, so a call that took effect would show as true.
    w->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(w->isIgnoreContentAdaptWithSize()) << "unify never changes the flag";
    w->setContentSize(Size(60, 60));
    EXPECT_EQ(w->getContentSize(), Size(60, 60)) << "unified, it takes the size it is given";

    // After the renderer's natural size changed.
    struct Case {
        bool unify;
        bool ignore;
        Size expected;
    } cases[] = {
        {false, false, Size(9, 9)},
        {false, true, Size(44, 33)},
        {true, false, Size(44, 33)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.unify) + std::to_string(c.ignore));
        RecordingWidget* r = RecordingWidget::create();
        // The flag has to be set before unify is switched on, because afterwards the call has no
        // effect.
        r->ignoreContentAdaptWithSize(c.ignore);
        r->setUnifySizeEnabled(c.unify);
        r->setContentSize(Size(9, 9));
        r->rendererSize = Size(44, 33);
        // Changing rendererSize alone does not resize the widget; this call offers it the new
        // size. The widget takes it if it ignores requested sizes or is unified, and otherwise
        // keeps its 9 by 9.
        r->fitContentSize(r->rendererSize);
        EXPECT_EQ(r->getContentSize(), c.expected);
    }
}

TEST_F(WidgetSize, UpdateAgainstTheParentFollowsTheTypes)
{
    struct Case {
        const char* what;
        SizeType sizeType;
        PositionType positionType;
        Size parent;
        Size size;            // content size for the expected row
        Vec2 sizePercent;     // expected
        Vec2 position;        // expected
        // A parent side of zero or less is handled differently for the two percents. The size
        // percent loses only that axis: 50 / 200 still gives 0.25 beside a height of 0. The
        // position percent becomes zero on both axes.
        Vec2 positionPercent; // expected
    } cases[] = {
        // Set up below: custom size (50, 20), size percent (0.5, 0.25),
        // position (40, 30), position percent (0.5, 0.5).
        {"absolute", SizeType::ABSOLUTE, PositionType::ABSOLUTE, Size(200, 100), Size(50, 20), Vec2(0.25f, 0.2f),
         Vec2(40, 30), Vec2(0.2f, 0.3f)},
        {"percent", SizeType::PERCENT, PositionType::PERCENT, Size(200, 100), Size(100, 25), Vec2(0.5f, 0.25f),
         Vec2(100, 50), Vec2(0.5f, 0.5f)},
        {"flat parent", SizeType::ABSOLUTE, PositionType::ABSOLUTE, Size(200, 0), Size(50, 20), Vec2(0.25f, 0),
         Vec2(40, 30), Vec2::ZERO},
        {"negative parent", SizeType::ABSOLUTE, PositionType::ABSOLUTE, Size(-10, 100), Size(50, 20), Vec2(0, 0.2f),
         Vec2(40, 30), Vec2::ZERO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Detached, so the size passed to updateSizeAndPosition is the only parent size that
        // counts.
        Widget* w = sizedWidget(nullptr, Size(50, 20), Vec2(40, 30));
        w->ignoreContentAdaptWithSize(false);
        w->setSizePercent(Vec2(0.5f, 0.25f));
        w->setPositionPercent(Vec2(0.5f, 0.5f));
        w->setSizeType(c.sizeType);
        w->setPositionType(c.positionType);
        // Absolute types keep the points and overwrite the percents: 50 / 200 = 0.25 and 20 / 100
        // = 0.2. Percent types keep the percents and overwrite the points: 0.5 * 200 = 100 and
        // 0.25 * 100 = 25. The custom size follows the content size either way.
        w->updateSizeAndPosition(c.parent);
        EXPECT_EQ(w->getContentSize(), c.size);
        EXPECT_EQ(w->getCustomSize(), c.size);
        EXPECT_EQ(w->getSizePercent(), c.sizePercent);
        EXPECT_EQ(w->getPosition(), c.position);
        EXPECT_EQ(w->getPositionPercent(), c.positionPercent);
    }
}

TEST_F(WidgetSize, PercentsAreAppliedOnEnteringAndFollowTheParentWidgetOnly)
{
    runScene();
    Widget* parent = sizedWidget(scene, Size(200, 100));

    Widget* w = Widget::create();
    w->setPositionType(PositionType::PERCENT);
    w->setPositionPercent(Vec2(0.5f, 0.25f));
    EXPECT_EQ(w->getPosition(), Vec2::ZERO) << "not running: only stored";
    parent->addChild(w);
    EXPECT_EQ(w->getPosition(), Vec2(100, 25)) << "applied on entering";
    // In the running scene a new position is turned back into a percent of the parent widget: 50 /
    // 200 and 50 / 100.
    w->setPosition(Vec2(50, 50));
    EXPECT_EQ(w->getPositionPercent(), Vec2(0.25f, 0.5f));
    w->setSizePercent(Vec2(0.1f, 0.1f));
    EXPECT_EQ(w->getCustomSize(), Size(20, 10)) << "running: against the parent";

    // A plain node parent places the widget on entering but is not followed.
    Node* plain = Node::create();
    plain->setContentSize(Size(200, 100));
    scene->addChild(plain);
    Widget* v = sizedWidget(nullptr, Size(10, 10), Vec2(20, 20));
    plain->addChild(v);
    EXPECT_EQ(v->getPositionPercent(), Vec2(0.1f, 0.2f));
    // Following this parent would have given (0.5, 0.5); the percent keeps the value worked out on
    // entering, 20 / 200 and 20 / 100.
    v->setPosition(Vec2(100, 50));
    EXPECT_EQ(v->getPositionPercent(), Vec2(0.1f, 0.2f));
    v->setContentSize(Size(20, 50));
    EXPECT_EQ(v->getSizePercent(), Vec2(0.1f, 0.5f)) << "sizes do measure against any parent";

    // A parent widget without width or height gives percents of 0.
    parent->setContentSize(Size(0, 100));
    // The missing width clears both position percents, while the size below keeps its height: 40 /
    // 100 = 0.4.
    w->setPosition(Vec2(30, 30));
    EXPECT_EQ(w->getPositionPercent(), Vec2::ZERO);
    w->setContentSize(Size(40, 40));
    EXPECT_EQ(w->getSizePercent(), Vec2(0, 0.4f));
}

TEST_F(WidgetSize, WithTheLayoutComponentInUseTheWidgetLeavesPlacementAlone)
{
    runScene();
    Widget* parent = sizedWidget(scene, Size(200, 100));
    Widget* w = sizedWidget(nullptr, Size(10, 10), Vec2(5, 5));
    // Switched on before the widget enters the scene, or entering would place it at half of 200 by
    // 100, which is (100, 50).
    w->setLayoutComponentEnabled(true);
    w->setPositionType(PositionType::PERCENT);
    w->setPositionPercent(Vec2(0.5f, 0.5f));
    Widget* child = Widget::create();
    child->ignoreContentAdaptWithSize(false);
    child->setSizeType(SizeType::PERCENT);
    child->setSizePercent(Vec2(0.5f, 0.5f));
    w->addChild(child);
    parent->addChild(w);
    EXPECT_EQ(w->getPosition(), Vec2(5, 5)) << "not placed on entering";

    w->setPosition(Vec2(1, 1));
    // Without the component this would record size percents of (0.2, 0.4) and stretch the child to
    // 20 by 20. The child keeps 5 by 5, half of the widget's first size.
    w->setContentSize(Size(40, 40));
    EXPECT_EQ(w->getPositionPercent(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(w->getSizePercent(), Vec2::ZERO);
    EXPECT_EQ(child->getContentSize(), Size(5, 5)) << "its children are not laid out with it";
}

// A flip is stored as a negative scale on the node, and the widget takes the sign out again when
// asked. The rows change the order of flipping and scaling, since both have to respect a sign or
// scale that is already there.
TEST_F(WidgetSize, FlippedWidgetsReportTheScaleTheyWereGiven)
{
    struct Case {
        const char* what;
        std::function<void(Widget*)> act;
        float x, y;         // what the widget reports
        float nodeX, nodeY; // what the node stores
    } cases[] = {
        {"flip after scaling",
         [](Widget* w) {
             w->setScaleX(2);
             w->setFlippedX(true);
         },
         2, 1, -2, 1},
        {"scale after flipping",
         [](Widget* w) {
             w->setFlippedY(true);
             w->setScale(3);
         },
         3, 3, 3, -3},
        {"both, two values",
         [](Widget* w) {
             w->setFlippedX(true);
             w->setFlippedY(true);
             w->setScale(2, 4);
         },
         2, 4, -2, -4},
        {"unflip",
         [](Widget* w) {
             w->setFlippedX(true);
             w->setScaleX(5);
             w->setFlippedX(false);
         },
         5, 1, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Widget* w = Widget::create();
        c.act(w);
        EXPECT_EQ(w->getScaleX(), c.x);
        // Asked for without an axis, the scale is the x value, even in rows where y differs, such
        // as 2 against 4.
        EXPECT_EQ(w->getScale(), c.x);
        EXPECT_EQ(w->getScaleY(), c.y);
        EXPECT_EQ(w->Node::getScaleX(), c.nodeX);
        EXPECT_EQ(w->Node::getScaleY(), c.nodeY);
    }
    Widget* w = Widget::create();
    w->setScale(6);
    EXPECT_EQ(w->getScaleZ(), 6) << "one value scales all three axes";
}

TEST_F(WidgetSize, BoundariesAndWorldPositionComeFromPositionAnchorAndSize)
{
    runScene();
    Node* holder = Node::create();
    holder->setPosition(Vec2(100, 200));
    scene->addChild(holder);
    Widget* w = Widget::create();
    w->setContentSize(Size(40, 20));
    w->setAnchorPoint(Vec2(0.25f, 0.5f));
    w->setPosition(Vec2(10, 10));
    w->setScale(3); // not part of the boundaries
    holder->addChild(w);
    // Left is 10 - 0.25 * 40 = 0 and bottom is 10 - 0.5 * 20 = 0; right and top add the unscaled
    // 40 and 20. With the scale counted in, the width would be 120.
    EXPECT_EQ(w->getLeftBoundary(), 0);
    EXPECT_EQ(w->getRightBoundary(), 40);
    EXPECT_EQ(w->getBottomBoundary(), 0);
    EXPECT_EQ(w->getTopBoundary(), 20);
    // The world position is that of the anchor point, not of a corner: (100, 200) from the holder
    // plus (10, 10).
    EXPECT_EQ(w->getWorldPosition(), Vec2(110, 210));
}

} // namespace
} // namespace fw::test
