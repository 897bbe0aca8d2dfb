// The stacking and relative managers that place a layout's children on a
// pass, and the boxes that preset a layout's type.
#include <iterator>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "ui/LayoutBoxes.h"

namespace fw::test {
namespace {

using ui::HBox;
using ui::Layout;
using ui::LinearLayoutParameter;
using ui::Margin;
using ui::RelativeBox;
using ui::RelativeLayoutParameter;
using ui::VBox;
using Gravity = LinearLayoutParameter::LinearGravity;
using Align = RelativeLayoutParameter::RelativeAlign;
using LayoutManagers = UiTest;

// Positions in these tests are where the anchor lies, so the anchor decides how to read an
// expected value: with Vec2::ZERO it is the lower left corner, with (0.5, 0.5) the centre. The
// widget comes back without a parent, and the caller adds it to a layout.
Widget* sized(const Size& size, const Vec2& anchor)
{
    Widget* w = Widget::create();
    w->setContentSize(size);
    w->setAnchorPoint(anchor);
    return w;
}

// The parameter the layout gave the widget when it was added.
LinearLayoutParameter* linear(Widget* w)
{
    // The cast gives null when the widget carries another kind of parameter. Callers dereference
    // the result unchecked, so call this after adding the widget to a horizontal or vertical box.
    return dynamic_cast<LinearLayoutParameter*>(w->getLayoutParameter());
}
// The counterpart for relative boxes, with the same condition: the widget must already be in the
// box, and its parameter must not have been replaced by another kind.
RelativeLayoutParameter* relative(Widget* w)
{
    return dynamic_cast<RelativeLayoutParameter*>(w->getLayoutParameter());
}

// Each case builds a fresh box, runs one pass and compares positions. In the horizontal margin
// case the first child sits at x = 5 and y = 100 - 20 = 80. The second starts at 5 + 50 + 7 = 62,
// and its bottom gravity gives y = 0, which the top margin lowers to -3. In the last vertical case
// the first child's centre is at 300 - 10 = 290; the second's is at 300 - 20 - 5 - 10 = 265, with
// x = 50 + 2 = 52.
TEST_F(LayoutManagers, StackingPlacesEachWidgetAfterTheOneBeforeByGravityAndMargin)
{
    struct Child {
        Size size;
        Vec2 anchor;
        Gravity gravity;
        // Margin takes left, top, right, bottom, in that order.
        Margin margin;
    };
    struct Case {
        const char* name;
        Layout::Type type;
        Size layoutSize;
        std::vector<Child> children;
        // Runs parallel to children: entry i is the position of child i, so both lists need the
        // same length.
        std::vector<Vec2> expected;
    } cases[] = {
        {"horizontal, default gravity (top)",
         Layout::Type::HORIZONTAL,
         Size(300, 100),
         {{Size(50, 20), Vec2(0.5f, 0.5f), Gravity::NONE, {}}, {Size(50, 20), Vec2(0.5f, 0.5f), Gravity::NONE, {}}},
         {Vec2(25, 90), Vec2(75, 90)}},
        {"horizontal, bottom",
         Layout::Type::HORIZONTAL,
         Size(300, 100),
         {{Size(50, 20), Vec2(0.5f, 0.5f), Gravity::NONE, {}}, {Size(50, 20), Vec2(0.5f, 0.5f), Gravity::BOTTOM, {}}},
         {Vec2(25, 90), Vec2(75, 10)}},
        {"horizontal, centred vertically",
         Layout::Type::HORIZONTAL,
         Size(300, 100),
         {{Size(50, 20), Vec2(0.5f, 0.5f), Gravity::NONE, {}},
          {Size(50, 20), Vec2(0.5f, 0.5f), Gravity::CENTER_VERTICAL, {}}},
         {Vec2(25, 90), Vec2(75, 50)}},
        {"horizontal, margins: left and right advance, top lowers, bottom is ignored",
         Layout::Type::HORIZONTAL,
         Size(300, 100),
         {{Size(50, 20), Vec2::ZERO, Gravity::NONE, Margin(5, 0, 7, 0)},
          {Size(50, 20), Vec2::ZERO, Gravity::BOTTOM, Margin(0, 3, 0, 9)}},
         {Vec2(5, 80), Vec2(62, -3)}},
        {"vertical, top margins",
         Layout::Type::VERTICAL,
         Size(100, 300),
         {{Size(40, 20), Vec2::ZERO, Gravity::NONE, Margin(0, 10, 0, 0)},
          {Size(40, 20), Vec2::ZERO, Gravity::NONE, Margin(0, 10, 0, 0)}},
         {Vec2(0, 270), Vec2(0, 240)}},
        {"vertical, right and centred; the bottom margin advances, the right one is ignored",
         Layout::Type::VERTICAL,
         Size(100, 300),
         {{Size(40, 20), Vec2(0.5f, 0.5f), Gravity::RIGHT, Margin(0, 0, 9, 5)},
          {Size(40, 20), Vec2(0.5f, 0.5f), Gravity::CENTER_HORIZONTAL, Margin(2, 0, 0, 0)}},
         {Vec2(80, 290), Vec2(52, 265)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // HBox* and VBox* have no common type for the conditional operator, so both branches are
        // cast to the base class.
        Layout* layout = c.type == Layout::Type::HORIZONTAL ? static_cast<Layout*>(HBox::create(c.layoutSize))
                                                            : static_cast<Layout*>(VBox::create(c.layoutSize));
        std::vector<Widget*> widgets;
        for (const Child& child : c.children) {
            Widget* w = sized(child.size, child.anchor);
            layout->addChild(w);
            // The parameter exists only once addChild has run, so gravity and margin are set after
            // it and before the pass that reads them.
            linear(w)->setGravity(child.gravity);
            linear(w)->setMargin(child.margin);
            widgets.push_back(w);
        }
        layout->forceDoLayout();
        for (size_t i = 0; i < widgets.size(); ++i) {
            EXPECT_EQ(widgets[i]->getPosition(), c.expected[i]) << "child " << i;
        }
        EXPECT_EQ(widgets[0]->getContentSize(), c.children[0].size) << "sizes are never changed";
    }
}

// With the skipped nodes taking no room, the last widget lands at x = 50, right after the first.
// Counting the plain node would push it to 150, counting the foreign widget to 100.
TEST_F(LayoutManagers, StackingSkipsPlainNodesAndWidgetsWithAnotherKindOfParameter)
{
    HBox* box = HBox::create(Size(300, 100));
    Widget* first = sized(Size(50, 20), Vec2::ZERO);
    Node* plain = Node::create();
    plain->setContentSize(Size(100, 100));
    plain->setPosition(Vec2(7, 7));
    Widget* foreign = sized(Size(50, 20), Vec2::ZERO);
    foreign->setPosition(Vec2(9, 9));
    Widget* last = sized(Size(50, 20), Vec2::ZERO);
    box->addChild(first);
    box->addChild(plain);
    box->addChild(foreign);
    box->addChild(last);
    // Set after addChild, so that it replaces the linear parameter the box gave.
    foreign->setLayoutParameter(RelativeLayoutParameter::create());
    box->forceDoLayout();

    EXPECT_EQ(plain->getPosition(), Vec2(7, 7));
    EXPECT_EQ(foreign->getPosition(), Vec2(9, 9));
    EXPECT_EQ(last->getPosition(), Vec2(50, 80)) << "the skipped ones take no room";
}

// One row per align value: a 20 x 10 widget with anchor (0.25, 0.5) and
// margins left 1, top 2, right 3, bottom 4, in a 200 x 100 layout, placed
// against the parent or against a 40 x 30 sibling whose box is (150, 50) to
// (190, 80). The widget comes before the sibling in child order.
TEST_F(LayoutManagers, EachAlignPlacesTheWidgetAndAppliesTheMarginsOfItsSides)
{
    // The index is the align value, so rows must stay in numeric order. The anchor lies (5, 5)
    // inside the widget. Row 3: the right edge is at 200 - 3 = 197, the left at 177, the anchor at
    // 182; the top is at 98, the anchor at 93. Row 10: x = 150 + 1 + 5 = 156 and y = 80 + 4 + 5 =
    // 89, the bottom margin being the gap to the sibling. A centred axis takes no margin: row 11
    // has x = 170 - 10 + 5 = 165.
    const Vec2 expected[] = {
        {6, 93},   // 0 none, as top-left
        {6, 93},   // 1 parent top-left
        {95, 93},  // 2 parent top centre
        {182, 93}, // 3 parent top-right
        {6, 50},   // 4 parent left centre
        {95, 50},  // 5 parent centre
        {182, 50}, // 6 parent right centre
        {6, 9},    // 7 parent bottom-left
        {95, 9},   // 8 parent bottom centre
        {182, 9},  // 9 parent bottom-right
        {156, 89}, // 10 above, left edges
        {165, 89}, // 11 above, centred
        {172, 89}, // 12 above, right edges
        {132, 73}, // 13 left of, top edges
        {132, 65}, // 14 left of, centred
        {132, 59}, // 15 left of, bottom edges
        {196, 73}, // 16 right of, top edges
        {196, 65}, // 17 right of, centred
        {196, 59}, // 18 right of, bottom edges
        {156, 43}, // 19 below, left edges
        {165, 43}, // 20 below, centred
        {172, 43}, // 21 below, right edges
        {0, 0},    // 22 unknown: nothing, not even a margin
    };
    for (int align = 0; align < static_cast<int>(std::size(expected)); ++align) {
        SCOPED_TRACE("align " + std::to_string(align));
        RelativeBox* box = RelativeBox::create(Size(200, 100));
        Widget* w = sized(Size(20, 10), Vec2(0.25f, 0.5f));
        // A start that matches no expected row. The last row expects (0, 0), so even an unknown
        // align overwrites the old position.
        w->setPosition(Vec2(-50, -50));
        Widget* sibling = sized(Size(40, 30), Vec2::ZERO);
        // Added ahead of the sibling, so for rows 10 to 21 the pass has to place the sibling
        // before it can place this widget.
        box->addChild(w);
        box->addChild(sibling);
        relative(sibling)->setRelativeName("sibling");
        relative(sibling)->setAlign(Align::PARENT_TOP_RIGHT);
        // Puts the sibling's lower left corner at x = 200 - 10 - 40 = 150 and y = 100 - 20 - 30 =
        // 50.
        relative(sibling)->setMargin(Margin(0, 20, 10, 0));
        relative(w)->setAlign(static_cast<Align>(align));
        // Set for the parent aligns too, where the expected rows show that the name has no
        // influence.
        relative(w)->setRelativeToWidgetName("sibling");
        relative(w)->setMargin(Margin(1, 2, 3, 4));
        box->forceDoLayout();
        // Rows 10 to 21 are measured from this box, so the test stops here if it is elsewhere.
        ASSERT_EQ(sibling->getPosition(), Vec2(150, 50));
        EXPECT_EQ(w->getPosition(), expected[align]);
    }
}

TEST_F(LayoutManagers, AWidgetPlacedAgainstASiblingFollowsItWhateverTheChildOrder)
{
    for (bool dependentFirst : {false, true}) {
        SCOPED_TRACE(dependentFirst ? "dependent first" : "sibling first");
        RelativeBox* box = RelativeBox::create(Size(200, 100));
        Widget* corner = sized(Size(20, 10), Vec2::ZERO);
        Widget* above = sized(Size(20, 10), Vec2::ZERO);
        box->addChild(dependentFirst ? above : corner);
        box->addChild(dependentFirst ? corner : above);
        relative(corner)->setRelativeName("corner");
        relative(corner)->setAlign(Align::PARENT_BOTTOM_RIGHT);
        relative(corner)->setMargin(Margin(0, 0, 5, 0));
        relative(above)->setRelativeToWidgetName("corner");
        relative(above)->setAlign(Align::ABOVE_LEFT);
        box->forceDoLayout();
        EXPECT_EQ(corner->getPosition(), Vec2(175, 0));
        // Left edges match at 200 - 5 - 20 = 175, and the widget stands on the corner's top edge,
        // at y = 10.
        EXPECT_EQ(above->getPosition(), Vec2(175, 10));

        // Every pass places everything afresh.
        relative(corner)->setAlign(Align::PARENT_TOP_LEFT);
        box->forceDoLayout();
        EXPECT_EQ(corner->getPosition(), Vec2(0, 90));
        // The corner's top edge is now at 90 + 10 = 100, so the dependent widget lies wholly above
        // the 100 high layout: positions are not clamped to it.
        EXPECT_EQ(above->getPosition(), Vec2(0, 100));
    }
}

TEST_F(LayoutManagers, AWidgetWhoseSiblingIsMissingOrNeverPlacedKeepsOnlyWhatItCanBe)
{
    RelativeBox* box = RelativeBox::create(Size(200, 100));
    Widget* orphan = sized(Size(20, 10), Vec2::ZERO);
    Widget* ping = sized(Size(20, 10), Vec2::ZERO);
    Widget* pong = sized(Size(20, 10), Vec2::ZERO);
    Widget* narcissus = sized(Size(20, 10), Vec2::ZERO);
    Widget* foreign = sized(Size(20, 10), Vec2::ZERO);
    Widget* placed = sized(Size(20, 10), Vec2::ZERO);
    for (Widget* w : {orphan, ping, pong, narcissus, foreign, placed}) {
        // A start away from (0, 0) tells a widget the pass left alone from one it placed at the
        // origin.
        w->setPosition(Vec2(33, 33));
        box->addChild(w);
    }
    // Against a name no sibling carries: at (0, 0) moved by its margin.
    relative(orphan)->setAlign(Align::ABOVE_LEFT);
    relative(orphan)->setRelativeToWidgetName("nobody");
    relative(orphan)->setMargin(Margin(3, 0, 0, 4));
    // A cycle and a widget against itself are never placed.
    relative(ping)->setRelativeName("ping");
    // Ping waits for pong and pong for ping, so neither ever has a placed sibling to be measured
    // from. The pass must still come to an end.
    relative(ping)->setRelativeToWidgetName("pong");
    relative(ping)->setAlign(Align::BELOW_LEFT);
    relative(pong)->setRelativeName("pong");
    relative(pong)->setRelativeToWidgetName("ping");
    relative(pong)->setAlign(Align::RIGHT_OF_TOP);
    relative(narcissus)->setRelativeName("me");
    // The name does match a widget here, unlike the orphan's, but that widget is itself and still
    // unplaced, so it is left where it was.
    relative(narcissus)->setRelativeToWidgetName("me");
    relative(narcissus)->setAlign(Align::ABOVE_CENTER);
    // Another kind of parameter set after the layout gave its own: left
    // alone, and no sibling can be placed against it.
    foreign->setLayoutParameter(LinearLayoutParameter::create());
    // Last in child order, behind the ones that cannot be placed, to show that they do not keep
    // the others from their places: (200 - 20) / 2 = 90 and (100 - 10) / 2 = 45.
    relative(placed)->setAlign(Align::PARENT_CENTER);

    box->forceDoLayout();
    EXPECT_EQ(orphan->getPosition(), Vec2(3, 4));
    EXPECT_EQ(ping->getPosition(), Vec2(33, 33));
    EXPECT_EQ(pong->getPosition(), Vec2(33, 33));
    EXPECT_EQ(narcissus->getPosition(), Vec2(33, 33));
    EXPECT_EQ(foreign->getPosition(), Vec2(33, 33));
    EXPECT_EQ(placed->getPosition(), Vec2(90, 45));
}

// The checks after the loop pick entries 0 and 3 by index, one box made without a size and one
// made with Size(30, 40), so keep those places when adding cases.
TEST_F(LayoutManagers, BoxesAreLayoutsWithTheirTypePreset)
{
    struct Case {
        Layout* box;
        Layout::Type type;
    } cases[] = {
        {HBox::create(), Layout::Type::HORIZONTAL},
        {VBox::create(), Layout::Type::VERTICAL},
        {RelativeBox::create(), Layout::Type::RELATIVE},
        {HBox::create(Size(30, 40)), Layout::Type::HORIZONTAL},
        {VBox::create(Size(30, 40)), Layout::Type::VERTICAL},
        {RelativeBox::create(Size(30, 40)), Layout::Type::RELATIVE},
    };
    for (const Case& c : cases) {
        // Stops the test on a null box, which the next lines would dereference.
        ASSERT_NE(c.box, nullptr);
        EXPECT_EQ(c.box->getLayoutType(), c.type);
        // The same text for all three kinds, so the layout type is what tells them apart here.
        EXPECT_EQ(c.box->getDescription(), "Layout");
        EXPECT_EQ(c.box->getAnchorPoint(), Vec2::ZERO);
    }
    EXPECT_EQ(cases[0].box->getContentSize(), Size::ZERO);
    EXPECT_EQ(cases[3].box->getContentSize(), Size(30, 40));
}

} // namespace
} // namespace fw::test
