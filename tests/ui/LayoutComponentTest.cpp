// The layout component: a node placed and sized against its parent by edges,
// margins, percents and stretching; how it records what it is given, how
// refreshLayout applies it and flows down the tree, and how a widget using it
// hands its percent size and position over.
#include <functional>
#include <string>

#include "UiTestSupport.h"
#include "ui/Helper.h"
#include "ui/LayoutComponent.h"

namespace fw::test {
namespace {

using ui::Helper;
using ui::LayoutComponent;
using HEdge = LayoutComponent::HorizontalEdge;
using VEdge = LayoutComponent::VerticalEdge;
using Arrange = std::function<void(LayoutComponent*)>;

// A parent of the given size holding a 20 x 10 node at (30, 30), anchored in
// its middle, that carries a layout component.
class LayoutComponentTest : public UiTest {
protected:
    // Builds a new pair on every call and points the members at it, so a loop of cases never
    // inherits state from the case before. The parent stays outside the scene, and the returned
    // component belongs to its node.
    LayoutComponent* attach(const Size& parentSize)
    {
        parent = Node::create();
        parent->setContentSize(parentSize);
        owner = Node::create();
        owner->setContentSize(Size(20, 10));
        owner->setAnchorPoint(Vec2(0.5f, 0.5f));
        owner->setPosition(Vec2(30, 30));
        parent->addChild(owner);
        return LayoutComponent::bindLayoutComponent(owner);
    }

    // Plain pointers without a reference of their own: the pool and the tree keep the nodes alive
    // while a test runs no frame.
    Node* parent = nullptr;
    Node* owner = nullptr;
};

// The layout system switch is class-wide: restored whatever a test does.
class LayoutSystemSwitch {
public:
    // A destructor also runs when an assertion leaves the test early, so later tests find the
    // system switched on.
    ~LayoutSystemSwitch() { Helper::changeLayoutSystemActiveState(true); }
};

TEST_F(LayoutComponentTest, BindingGivesTheNodesOneComponentUnderItsName)
{
    LayoutComponent* component = attach(Size(200, 100));
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->getName(), "__ui_layout");
    EXPECT_EQ(owner->getComponent("__ui_layout"), component);
    // Binding again finds the component by its name and returns it, so callers may bind whenever
    // they need access.
    EXPECT_EQ(LayoutComponent::bindLayoutComponent(owner), component);
    EXPECT_EQ(LayoutComponent::bindLayoutComponent(nullptr), nullptr);

    // Another kind of component under the name is not taken for one.
    Node* other = Node::create();
    Component* foreign = Component::create();
    // Named before it is added, since the node files its components by name.
    foreign->setName("__ui_layout");
    other->addComponent(foreign);
    // The name is taken by another type, so binding gives null and leaves the stranger where it
    // is. Callers have to expect null even for a real node.
    EXPECT_EQ(LayoutComponent::bindLayoutComponent(other), nullptr);
    EXPECT_EQ(other->getComponent("__ui_layout"), foreign);
}

TEST_F(LayoutComponentTest, APositionIsRecordedAsPercentsAndMargins)
{
    LayoutComponent* component = attach(Size(200, 100));
    // The 20 x 10 node then covers 40 to 60 across and 35 to 45 up. In the 200 x 100 parent that
    // leaves 200 - 60 = 140 on the right and 100 - 45 = 55 on top; the percents are 50 / 200 and
    // 40 / 100.
    component->setPosition(Vec2(50, 40));
    EXPECT_EQ(owner->getPosition(), Vec2(50, 40));
    EXPECT_EQ(component->getPositionPercentX(), 0.25f);
    EXPECT_EQ(component->getPositionPercentY(), 0.4f);
    EXPECT_EQ(component->getLeftMargin(), 40);
    EXPECT_EQ(component->getRightMargin(), 140);
    EXPECT_EQ(component->getBottomMargin(), 35);
    EXPECT_EQ(component->getTopMargin(), 55);

    // Against a parent without width or height the percent is 0, and an
    // axis placed by percent or centred is pinned to 0 as well.
    struct Case {
        const char* name;
        Arrange setup;
        Vec2 expected;
    } cases[] = {
        {"no percent, no edge", [](LayoutComponent*) {}, Vec2(50, 40)},
        {"percent X", [](LayoutComponent* c) { c->setPositionPercentXEnabled(true); }, Vec2(0, 40)},
        {"centred horizontally", [](LayoutComponent* c) { c->setHorizontalEdge(HEdge::Center); }, Vec2(0, 40)},
        {"percent Y", [](LayoutComponent* c) { c->setPositionPercentYEnabled(true); }, Vec2(50, 0)},
        {"centred vertically", [](LayoutComponent* c) { c->setVerticalEdge(VEdge::Center); }, Vec2(50, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutComponent* flat = attach(Size::ZERO);
        // Starting from 0.5 shows that the zeros checked below are written by setPosition and
        // aren't just the initial values.
        flat->setPositionPercentX(0.5f);
        flat->setPositionPercentY(0.5f);
        c.setup(flat);
        flat->setPosition(Vec2(50, 40));
        EXPECT_EQ(owner->getPosition(), c.expected);
        EXPECT_EQ(flat->getPositionPercentX(), 0.0f);
        EXPECT_EQ(flat->getPositionPercentY(), 0.0f);
    }

    // Without a parent the node only moves.
    auto* loose = LayoutComponent::bindLayoutComponent(Node::create());
    // With no parent there is nothing to measure against, so the percent keeps its initial 0.
    loose->setPosition(Vec2(7, 8));
    EXPECT_EQ(loose->getPosition(), Vec2(7, 8));
    EXPECT_EQ(loose->getPositionPercentX(), 0.0f);
}

TEST_F(LayoutComponentTest, PercentAndStretchExcludeEachOtherAndPercentsApplyOnlyWhileInUse)
{
    LayoutComponent* component = attach(Size(200, 100));
    // The value is kept without touching the node, so a percent may be prepared before it is put
    // in use.
    component->setPercentWidth(0.5f);
    EXPECT_EQ(owner->getContentSize(), Size(20, 10)) << "not in use: only stored";
    EXPECT_EQ(component->getPercentWidth(), 0.5f);

    component->setPercentWidthEnabled(true);
    // Now in use, the same value is applied at once: 0.5 x 200 = 100. Centred on x 30, the node
    // spans -20 to 80, hence a left margin of -20 and a right one of 200 - 80 = 120.
    component->setPercentWidth(0.5f);
    EXPECT_EQ(owner->getContentSize(), Size(100, 10));
    EXPECT_EQ(component->getLeftMargin(), -20) << "the margins follow";
    EXPECT_EQ(component->getRightMargin(), 120);

    // Both would decide the width, so turning one on turns the other off and the last call wins.
    component->setStretchWidthEnabled(true);
    EXPECT_FALSE(component->isPercentWidthEnabled());
    component->setPercentWidthEnabled(true);
    EXPECT_FALSE(component->isStretchWidthEnabled());
    // Puts the percents of both axes in use, so the next call sets the width to 0.1 x 200 = 20 and
    // the height to 0.5 x 100 = 50.
    component->setUsingPercentContentSize(true);
    EXPECT_TRUE(component->getUsingPercentContentSize());
    component->setPercentContentSize(Vec2(0.1f, 0.5f));
    EXPECT_EQ(owner->getContentSize(), Size(20, 50));

    component->setPositionPercentXEnabled(true);
    // An edge and a position percent compete for the same coordinate in the same way: setting an
    // edge clears the flag, and setting the flag clears the edge.
    component->setHorizontalEdge(HEdge::Right);
    EXPECT_FALSE(component->isPositionPercentXEnabled());
    component->setPositionPercentXEnabled(true);
    EXPECT_EQ(component->getHorizontalEdge(), HEdge::None);
    component->setPositionPercentYEnabled(true);
    component->setVerticalEdge(VEdge::Top);
    EXPECT_FALSE(component->isPositionPercentYEnabled());
}

TEST_F(LayoutComponentTest, RefreshingPlacesAndSizesTheNodeByItsEdgesPercentsAndStretching)
{
    // Parent 200 x 100; the node 20 x 10 at (30, 30), anchored in its middle.
    struct Case {
        const char* name;
        Arrange setup;
        Vec2 position;
        Size size;
    } cases[] = {
        {"left edge",
         [](LayoutComponent* c) {
             c->setHorizontalEdge(HEdge::Left);
             // The margin is measured to the node's side and not to its anchor: 10 + half of 20 =
             // 20.
             c->setLeftMargin(10);
         },
         Vec2(20, 30), Size(20, 10)},
        {"left edge, percent width",
         [](LayoutComponent* c) {
             c->setHorizontalEdge(HEdge::Left);
             c->setPercentWidthEnabled(true);
             c->setPercentWidth(0.25f);
             // Set last, because applying a percent width rewrites the margins. The width comes
             // first in the refresh as well: 0.25 x 200 = 50, then x = 10 + 25 = 35.
             c->setLeftMargin(10);
         },
         Vec2(35, 30), Size(50, 10)},
        {"right edge",
         [](LayoutComponent* c) {
             c->setHorizontalEdge(HEdge::Right);
             // Counted back from the parent's right side: 200 - 10 - 10 = 180.
             c->setRightMargin(10);
         },
         Vec2(180, 30), Size(20, 10)},
        {"centred, stretched between the margins",
         [](LayoutComponent* c) {
             c->setHorizontalEdge(HEdge::Center);
             c->setStretchWidthEnabled(true);
             c->setLeftMargin(10);
             // What the margins leave is the width, 200 - 10 - 30 = 160, and the middle lies at 10
             // + 80 = 90.
             c->setRightMargin(30);
         },
         Vec2(90, 30), Size(160, 10)},
        {"centred, margins wider than the parent",
         [](LayoutComponent* c) {
             c->setHorizontalEdge(HEdge::Center);
             c->setStretchWidthEnabled(true);
             c->setLeftMargin(150);
             // The margins add up to 250 in a parent of 200. The width stops at 0 instead of
             // becoming -50, and the node stays at its left margin.
             c->setRightMargin(100);
         },
         Vec2(150, 30), Size(0, 10)},
        {"centred at its position percent, flag or not",
         [](LayoutComponent* c) {
             c->setHorizontalEdge(HEdge::Center);
             // A centred node without stretching uses the position percent even though its flag is
             // off: 0.25 x 200 = 50.
             c->setPositionPercentX(0.25f);
         },
         Vec2(50, 30), Size(20, 10)},
        {"no edge, percents",
         [](LayoutComponent* c) {
             c->setPositionPercentXEnabled(true);
             c->setPositionPercentX(0.75f);
             c->setPercentWidthEnabled(true);
             // Without an edge the two percents work independently: x = 0.75 x 200 = 150 and width
             // = 0.2 x 200 = 40.
             c->setPercentWidth(0.2f);
         },
         Vec2(150, 30), Size(40, 10)},
        {"no edge, stretched by the percent width from the left margin",
         [](LayoutComponent* c) {
             c->setPercentWidth(0.5f);
             c->setStretchWidthEnabled(true);
             // When it isn't centred, stretching takes its width from the percent and not from the
             // margins: 0.5 x 200 = 100, so x = 4 + 50 = 54. The right margin plays no part.
             c->setLeftMargin(4);
         },
         Vec2(54, 30), Size(100, 10)},
        {"percent only: an edge does nothing",
         [](LayoutComponent* c) {
             c->setHorizontalEdge(HEdge::Left);
             c->setPercentWidthEnabled(true);
             c->setPercentWidth(0.5f);
             // On an axis with an edge, percent only holds back the percent width as well as the
             // margin, so the refresh leaves the node 20 wide at x 30.
             c->setPercentOnlyEnabled(true);
             c->setLeftMargin(10);
             c->setVerticalEdge(VEdge::Top);
             c->setTopMargin(3);
         },
         Vec2(30, 30), Size(20, 10)},
        {"percent only: no stretching, percents still apply",
         [](LayoutComponent* c) {
             c->setPercentWidth(0.5f);
             c->setStretchWidthEnabled(true);
             c->setPercentOnlyEnabled(true);
             c->setPositionPercentYEnabled(true);
             // Only the vertical position has a percent in use, and it gives 0.9 x 100 = 90. The
             // width stays 20, since the stretching that would have used the 0.5 is left out.
             c->setPositionPercentY(0.9f);
         },
         Vec2(30, 90), Size(20, 10)},
        {"top edge",
         [](LayoutComponent* c) {
             c->setVerticalEdge(VEdge::Top);
             // Top margins count down from the parent's height: 100 - 10 - 5 = 85.
             c->setTopMargin(10);
         },
         Vec2(30, 85), Size(20, 10)},
        {"bottom edge, stretched by the percent height",
         [](LayoutComponent* c) {
             c->setVerticalEdge(VEdge::Bottom);
             c->setPercentHeight(0.5f);
             c->setStretchHeightEnabled(true);
             // The height is 0.5 x 100 = 50, and half of it above the margin gives y = 2 + 25 =
             // 27.
             c->setBottomMargin(2);
         },
         Vec2(30, 27), Size(20, 50)},
        {"centred vertically, stretched",
         [](LayoutComponent* c) {
             c->setVerticalEdge(VEdge::Center);
             c->setStretchHeightEnabled(true);
             c->setBottomMargin(10);
             // Works as it does across: the height is 100 - 10 - 20 = 70 and y = 10 + 35 = 45.
             c->setTopMargin(20);
         },
         Vec2(30, 45), Size(20, 70)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutComponent* component = attach(Size(200, 100));
        c.setup(component);
        // Some set-up calls already move or resize the node. Resetting it directly, past the
        // component, keeps the recorded margins and percents, so the result below comes from
        // refreshLayout alone.
        owner->setPosition(Vec2(30, 30));
        owner->setContentSize(Size(20, 10));
        component->refreshLayout();
        EXPECT_EQ(owner->getPosition(), c.position);
        EXPECT_EQ(owner->getContentSize(), c.size);
    }
}

TEST_F(LayoutComponentTest, AnInactiveOrParentlessComponentIgnoresRefreshing)
{
    LayoutComponent* component = attach(Size(200, 100));
    component->setHorizontalEdge(HEdge::Right);
    // The flag guards the component's own node: with an edge set, the refresh still leaves the
    // position alone.
    component->setActiveEnabled(false);
    component->refreshLayout();
    EXPECT_EQ(owner->getPosition(), Vec2(30, 30));

    component->setActiveEnabled(true);
    // Edges and percents mean nothing without a parent, so an active component has to do nothing
    // here too. The pool still holds the node after its removal.
    owner->removeFromParent();
    component->refreshLayout();
    EXPECT_EQ(owner->getPosition(), Vec2(30, 30));

    // Not attached at all: every operation is safe and changes nothing.
    LayoutComponent* detached = LayoutComponent::create();
    detached->setPosition(Vec2(1, 2));
    detached->setSize(Size(3, 4));
    detached->setSizeWidth(5);
    detached->setAnchorPosition(Vec2(1, 1));
    detached->refreshLayout();
    // The values given above aren't stored for a later node either: without an owner the getters
    // report zero.
    EXPECT_EQ(detached->getSize(), Size::ZERO);
    EXPECT_EQ(detached->getPosition(), Vec2::ZERO);
}

TEST_F(LayoutComponentTest, ChangingTheAnchorKeepsTheNodesBoxInPlace)
{
    LayoutComponent* component = attach(Size(200, 100));
    owner->setPosition(Vec2(50, 50));
    // Taken before the anchor changes; at this point the box runs from (40, 45) to (60, 55).
    const Rect box = owner->getBoundingBox();
    // Going from the middle to the corner shifts the anchor by half the size, so the position
    // drops by (10, 5) to make up for it. The percent is then recorded anew as 40 / 200 = 0.2.
    component->setAnchorPosition(Vec2::ZERO);
    EXPECT_EQ(component->getAnchorPosition(), Vec2::ZERO);
    EXPECT_EQ(owner->getPosition(), Vec2(40, 45));
    EXPECT_EQ(owner->getBoundingBox(), box);
    EXPECT_EQ(component->getPositionPercentX(), 0.2f);
    EXPECT_EQ(component->getLeftMargin(), 40);
}

TEST_F(LayoutComponentTest, ASizeIsRecordedAsPercentsAndAZeroParentPinsWhatFollowsIt)
{
    LayoutComponent* component = attach(Size(200, 100));
    // Percents are recorded although none is in use: 50 / 200 = 0.25 and 20 / 100 = 0.2. The node
    // grows around x 30, so its right side ends up at 55.
    component->setSize(Size(50, 20));
    EXPECT_EQ(component->getSize(), Size(50, 20));
    EXPECT_EQ(component->getPercentContentSize(), Vec2(0.25f, 0.2f));
    EXPECT_EQ(component->getRightMargin(), 200 - (30 + 25));

    // With a parent of width 0 the percent is recorded as 0, and a width that follows the percent
    // becomes 0 too. The two setters differ on stretching: setSize pins the stretched width unless
    // the node is centred, while setSizeWidth pins it only for a percent width.
    struct Case {
        const char* name;
        Arrange setup;
        bool widthOnly; // setSizeWidth instead of setSize
        float expectedWidth;
    } cases[] = {
        {"nothing in use", [](LayoutComponent*) {}, false, 50},
        {"percent width", [](LayoutComponent* c) { c->setPercentWidthEnabled(true); }, false, 0},
        {"stretched from an edge", [](LayoutComponent* c) { c->setStretchWidthEnabled(true); }, false, 0},
        {"stretched and centred",
         [](LayoutComponent* c) {
             c->setStretchWidthEnabled(true);
             // A centred stretch is sized by its margins and not by the percent, so the zero
             // percent has no hold on the width.
             c->setHorizontalEdge(HEdge::Center);
         },
         false, 50},
        {"width only, percent width", [](LayoutComponent* c) { c->setPercentWidthEnabled(true); }, true, 0},
        {"width only, stretched", [](LayoutComponent* c) { c->setStretchWidthEnabled(true); }, true, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the width is missing, so the cases test that axis alone.
        LayoutComponent* flat = attach(Size(0, 100));
        c.setup(flat);
        if (c.widthOnly) {
            flat->setSizeWidth(50);
        } else {
            flat->setSize(Size(50, 20));
        }
        EXPECT_EQ(owner->getContentSize().width, c.expectedWidth);
        EXPECT_EQ(flat->getPercentWidth(), 0.0f);
    }
}

TEST_F(LayoutComponentTest, RefreshingFlowsDownTheTreeWhileTheLayoutSystemIsOn)
{
    // Declared before the system is switched off, so that the switch is restored however the test
    // ends.
    LayoutSystemSwitch restore;
    Node* root = Node::create();
    root->setContentSize(Size(200, 100));
    // Each node half the size of its parent.
    auto halfOf = [](Node* parentNode) {
        Node* node = Node::create();
        // Added to its parent before the percents are set, because they are measured against the
        // parent at that moment.
        parentNode->addChild(node);
        LayoutComponent* component = LayoutComponent::bindLayoutComponent(node);
        // Has to come before the percent size, which would otherwise be stored without being
        // applied.
        component->setUsingPercentContentSize(true);
        component->setPercentContentSize(Vec2(0.5f, 0.5f));
        return node;
    };
    Node* child = halfOf(root);
    Node* grandchild = halfOf(child);
    // A child without a component, which the pass over the root's children has to cope with.
    Node* plain = Node::create();
    root->addChild(plain);

    root->setContentSize(Size(400, 200));
    // The new size travels down level by level: 400 x 200 gives 200 x 100 for the child, and that
    // gives 100 x 50 for the grandchild. A child has to be sized before its own children are.
    Helper::doLayout(root);
    EXPECT_EQ(child->getContentSize(), Size(200, 100));
    EXPECT_EQ(grandchild->getContentSize(), Size(100, 50));

    Helper::changeLayoutSystemActiveState(false);
    root->setContentSize(Size(40, 20));
    Helper::doLayout(root);
    EXPECT_EQ(child->getContentSize(), Size(200, 100)) << "switched off: nothing";
    // The switch stops doLayout and the step down to the children, but not a direct refresh: the
    // child becomes half of 40 x 20, while the grandchild keeps a size that no longer matches its
    // parent.
    LayoutComponent::bindLayoutComponent(child)->refreshLayout();
    EXPECT_EQ(child->getContentSize(), Size(20, 10)) << "the component's own node is still laid out";
    EXPECT_EQ(grandchild->getContentSize(), Size(100, 50)) << "but not what is below it";
}

TEST_F(LayoutComponentTest, AWidgetUsingTheComponentKeepsItsPercentsThere)
{
    runScene();
    Widget* parentWidget = Widget::create();
    parentWidget->setContentSize(Size(200, 100));
    scene->addChild(parentWidget);
    Widget* w = Widget::create();
    // A widget that ignores custom sizes would keep choosing its own, and the percent would have
    // no effect.
    w->ignoreContentAdaptWithSize(false);
    w->setAnchorPoint(Vec2::ZERO);
    // Enabled before the size and position types are set, so that those calls reach the component.
    w->setLayoutComponentEnabled(true);
    parentWidget->addChild(w);

    w->setSizeType(Widget::SizeType::PERCENT);
    // Since a node has one component under the name, this is the one the widget itself uses, and
    // changes made through either side can be compared.
    LayoutComponent* component = LayoutComponent::bindLayoutComponent(w);
    ASSERT_NE(component, nullptr);
    EXPECT_TRUE(component->getUsingPercentContentSize());
    w->setSizePercent(Vec2(0.5f, 0.25f));
    // Applied at once against the 200 x 100 parent: 0.5 x 200 = 100 and 0.25 x 100 = 25.
    EXPECT_EQ(w->getContentSize(), Size(100, 25));
    EXPECT_EQ(w->getSizePercent(), Vec2(0.5f, 0.25f));
    // Changed without the widget's knowledge. A copy kept in the widget would still say (0.5,
    // 0.25).
    component->setPercentContentSize(Vec2(0.1f, 0.1f));
    EXPECT_EQ(w->getSizePercent(), Vec2(0.1f, 0.1f)) << "read from the component";

    // One position type on the widget covers both axes, so it has to set the component's two
    // separate flags.
    w->setPositionType(Widget::PositionType::PERCENT);
    EXPECT_TRUE(component->isPositionPercentXEnabled());
    EXPECT_TRUE(component->isPositionPercentYEnabled());
    w->setPositionPercent(Vec2(0.25f, 0.5f));
    // With its anchor at (0, 0), the widget's corner lands on 0.25 x 200 and 0.5 x 100.
    EXPECT_EQ(w->getPosition(), Vec2(50, 50));
    component->setPositionPercentX(0.5f);
    EXPECT_EQ(w->getPositionPercent(), Vec2(0.5f, 0.5f));

    // Going back to absolute has to clear the flags in the component too, or a later refresh would
    // still move and resize the widget by its percents.
    w->setPositionType(Widget::PositionType::ABSOLUTE);
    w->setSizeType(Widget::SizeType::ABSOLUTE);
    EXPECT_FALSE(component->isPositionPercentXEnabled());
    EXPECT_FALSE(component->getUsingPercentContentSize());
}

} // namespace
} // namespace fw::test
