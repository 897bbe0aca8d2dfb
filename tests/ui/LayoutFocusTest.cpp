// Direction keys moving the focus through layouts: along a layout's stacking
// direction, out through its edges to the enclosing layouts, around when a
// layout loops, and into a layout to the child nearest to (or farthest from)
// the widget that had the focus.
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "base/EventKeyboard.h"
#include "ui/LayoutBoxes.h"

namespace fw::test {
namespace {

using Direction = Widget::FocusDirection;
using KeyCode = EventKeyboard::KeyCode;
using ui::HBox;
using ui::Layout;
using ui::VBox;

class LayoutFocus : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        runScene();
        followFocus();
    }

    Widget* leaf(const std::string& name, Node* parent, const Size& size = Size(40, 40))
    {
        Widget* w = Widget::create();
        w->setName(name);
        w->setContentSize(size);
        parent->addChild(w);
        return w;
    }
    template <class Box>
    Box* box(const std::string& name, Node* parent, const Size& size)
    {
        Box* layout = Box::create(size);
        layout->setName(name);
        parent->addChild(layout);
        return layout;
    }
    // Lays out every layout of the tree, as the next frame's visit would.
    static void layOut(Node* node)
    {
        if (auto* layout = dynamic_cast<Layout*>(node)) {
            layout->forceDoLayout();
        }
        for (Node* child : node->getChildren()) {
            layOut(child);
        }
    }
    // Starts navigation from the widget, with no focus events recorded yet.
    void focusOn(Widget* w)
    {
        w->requestFocus();
        Widget::enableDpadNavigation(true);
        focusEvents.clear();
    }
    void release(KeyCode key)
    {
        EventKeyboard event(key, false);
        dispatcher->dispatchEvent(&event);
    }
    static std::string focusedName()
    {
        Widget* w = Widget::getCurrentFocusedWidget();
        return w ? w->getName() : "-";
    }

    // One key after another: the widget focused after it and the focus
    // events it caused.
    struct Step {
        KeyCode key;
        const char* focused;
        Log events;
    };
    void play(const std::vector<Step>& steps)
    {
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            focusEvents.clear();
            release(steps[i].key);
            EXPECT_EQ(focusedName(), steps[i].focused);
            EXPECT_EQ(focusEvents, steps[i].events);
        }
    }
};

constexpr KeyCode kLeft = KeyCode::KEY_DPAD_LEFT;
constexpr KeyCode kRight = KeyCode::KEY_DPAD_RIGHT;
constexpr KeyCode kUp = KeyCode::KEY_DPAD_UP;
constexpr KeyCode kDown = KeyCode::KEY_DPAD_DOWN;

TEST_F(LayoutFocus, FocusStepsAlongARowSkippingDisabledChildrenAndStaysAtItsEnds)
{
    HBox* row = box<HBox>("row", scene, Size(200, 40));
    Widget* a = leaf("a", row);
    leaf("b", row)->setFocusEnabled(false);
    leaf("c", row);
    layOut(row);
    focusOn(a);
    play({
        {kRight, "c", {"a>c"}},
        {kRight, "c", {}}, // the last child, and no layout above
        {kUp, "c", {}},    // across the row: out of it, and nothing is there
        {kLeft, "a", {"c>a"}},
        {kLeft, "a", {}},
    });

    row->setLoopFocus(true);
    play({
        {kLeft, "c", {"a>c"}},
        {kRight, "a", {"c>a"}},
    });

    // A direction outside the four moves nothing.
    EXPECT_EQ(row->findNextFocusedWidget(static_cast<Direction>(7), a), a);
    EXPECT_EQ(focusedName(), "a");
}

TEST_F(LayoutFocus, ALoopingColumnWrapsToTheLastFocusableChild)
{
    VBox* column = box<VBox>("column", scene, Size(40, 200));
    Widget* a = leaf("a", column);
    leaf("b", column);
    leaf("c", column)->setFocusEnabled(false);
    column->setLoopFocus(true);
    layOut(column);
    focusOn(a);
    play({
        {kUp, "b", {"a>b"}},
        {kDown, "a", {"b>a"}},
        {kDown, "b", {"a>b"}},
    });
}

// Two rows of two, one above the other: a b over c d, 40 x 40 each.
TEST_F(LayoutFocus, AtARowsEndTheEnclosingLayoutsDecideAndEnteringPicksTheNearestChild)
{
    VBox* grid = box<VBox>("grid", scene, Size(80, 100));
    HBox* top = box<HBox>("top", grid, Size(80, 50));
    HBox* bottom = box<HBox>("bottom", grid, Size(80, 50));
    leaf("a", top);
    Widget* b = leaf("b", top);
    leaf("c", bottom);
    leaf("d", bottom);
    layOut(grid);
    focusOn(b);
    play({
        {kRight, "b", {}},     // the grid stacks the other way and loops nowhere
        {kDown, "d", {"b>d"}}, // into the bottom row, at the child below
        {kLeft, "c", {"d>c"}},
        {kLeft, "c", {}},
        {kUp, "a", {"c>a"}},
    });

    bottom->setLoopFocus(true);
    play({
        {kDown, "c", {"a>c"}},
        {kLeft, "d", {"c>d"}},
    });
}

// A row (a b) beside a widget e: leaving the row to the right reaches e;
// coming back in from the right picks the nearest child, wrapping around
// into it from the left side the farthest one (both measured from e).
TEST_F(LayoutFocus, FocusEnteringALayoutPicksNearestOrFarthestByTheSideItComesFrom)
{
    HBox* outer = box<HBox>("outer", scene, Size(200, 40));
    HBox* row = box<HBox>("row", outer, Size(80, 40));
    leaf("a", row);
    Widget* b = leaf("b", row);
    leaf("e", outer);
    layOut(outer);
    focusOn(b);
    play({
        {kRight, "e", {"b>e"}},
        {kLeft, "b", {"e>b"}},
        {kRight, "e", {"b>e"}},
    });

    outer->setLoopFocus(true);
    play({
        {kRight, "a", {"e>a"}},
    });
}

TEST_F(LayoutFocus, AmongChildrenAtTheSameDistanceTheFirstGetsTheFocus)
{
    // A column (a over b) beside e, whose middle is level with the gap
    // between a and b.
    HBox* outer = box<HBox>("outer", scene, Size(200, 80));
    VBox* column = box<VBox>("column", outer, Size(40, 80));
    leaf("a", column);
    leaf("b", column);
    Widget* e = leaf("e", outer, Size(40, 80));
    layOut(outer);
    focusOn(e);
    play({
        {kLeft, "a", {"e>a"}},
    });
}

TEST_F(LayoutFocus, ALayoutThatKeepsTheFocusToItselfStaysFocused)
{
    HBox* row = box<HBox>("row", scene, Size(80, 40));
    Widget* a = leaf("a", row);
    layOut(row);
    row->requestFocus();
    focusEvents.clear();

    row->setPassFocusToChild(false);
    EXPECT_EQ(row->findNextFocusedWidget(Direction::RIGHT, row), row);
    EXPECT_TRUE(focusEvents.empty());

    row->setPassFocusToChild(true);
    EXPECT_EQ(row->findNextFocusedWidget(Direction::RIGHT, row), a);
    EXPECT_EQ(focusEvents, (Log{"row>a"}));
}

TEST_F(LayoutFocus, SearchesThatCanOnlyComeBackEndWithTheFocusStaying)
{
    // Entering a row whose only child is an empty layout: nothing inside can
    // take the focus, and the row would be asked again and again.
    HBox* outer = box<HBox>("outer", scene, Size(200, 40));
    Widget* a = leaf("a", outer);
    HBox* inner = box<HBox>("inner", outer, Size(40, 40));
    box<HBox>("empty", inner, Size(20, 20));
    layOut(outer);
    focusOn(a);
    play({
        {kRight, "a", {}},
    });

    // A focused widget that turned its own focus off, behind a plain node:
    // the step back falls forward onto it again.
    HBox* row = box<HBox>("row", scene, Size(200, 40));
    leaf("x", row);
    row->addChild(Node::create());
    Widget* y = leaf("y", row);
    layOut(row);
    focusOn(y);
    y->setFocusEnabled(false);
    play({
        {kLeft, "y", {}},
    });
}

} // namespace
} // namespace fw::test
