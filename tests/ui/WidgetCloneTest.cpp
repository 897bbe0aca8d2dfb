// Cloning: the copy has the model's class, its settings (but not those that
// belong to one object), copies of its layout parameters, and clones of its
// child widgets only.
#include "UiTestSupport.h"
#include "ui/LayoutParameter.h"

namespace fw::test {
namespace {

using ui::LayoutParameter;
using ui::LinearLayoutParameter;
using ui::RelativeLayoutParameter;
using WidgetClone = UiTest;

// Where settings share a type they get different values, such as scales 2 and 3 or skews 10 and
// 20, so a clone that swaps two of them fails as surely as one that drops them.
TEST_F(WidgetClone, TheCopyIsOfTheModelsClassWithItsSettings)
{
    RecordingWidget* model = RecordingWidget::create("m");
    model->setEnabled(false);
    model->setVisible(false);
    model->setTouchEnabled(true);
    // The false reaches the listener the model already has from enabling touch. The copy is still
    // expected to swallow, since it gets a listener of its own.
    model->setSwallowTouches(false);
    model->setLocalZOrder(3);
    model->setTag(7);
    model->setName("model");
    model->setActionTag(9);
    // With this flag on, the content size would stay the renderer's and the 40 by 30 would show up
    // only as the custom size.
    model->ignoreContentAdaptWithSize(false);
    model->setContentSize(Size(40, 30));
    // The model is in no scene, so percents are stored without being applied. That is why the copy
    // can be expected to hold both the percents and the plain size (40, 30) and position (5, 6).
    model->setSizeType(Widget::SizeType::PERCENT);
    model->setSizePercent(Vec2(0.5f, 0.25f));
    model->setPositionType(Widget::PositionType::PERCENT);
    model->setPositionPercent(Vec2(0.1f, 0.2f));
    model->setPosition(Vec2(5, 6));
    model->setAnchorPoint(Vec2(0.2f, 0.3f));
    model->setScale(2, 3);
    model->setFlippedX(true);
    model->setRotationSkewX(10);
    model->setRotationSkewY(20);
    model->setColor(Color3B(1, 2, 3));
    model->setOpacity(44);
    model->setCascadeColorEnabled(true);
    model->setCascadeOpacityEnabled(true);
    model->addTouchEventListener([](Ref*, Widget::TouchEventType) {});
    model->addClickEventListener([](Ref*) {});
    model->setFocusEnabled(false);
    model->setPropagateTouchEvents(false);
    model->extra = 42;
    // Not copied: they belong to the one object.
    model->addGenericEventListener([](Ref*, int) {});
    // These get values other than the ones expected of the copy, so the closing checks fail if any
    // of them is carried over.
    model->setCallbackName("onTap");
    model->setCallbackType("Click");
    model->setUnifySizeEnabled(true);
    model->setLayoutComponentEnabled(true);

    auto* copy = dynamic_cast<RecordingWidget*>(model->clone());
    ASSERT_NE(copy, nullptr) << "the clone has the subclass's class";
    EXPECT_NE(copy, model);
    EXPECT_FALSE(copy->isEnabled());
    // The test does not set brightness itself; disabling the model is what turns it off.
    EXPECT_FALSE(copy->isBright());
    EXPECT_FALSE(copy->isVisible());
    EXPECT_TRUE(copy->isTouchEnabled());
    EXPECT_TRUE(copy->isSwallowTouches()) << "its own listener starts swallowing";
    EXPECT_EQ(copy->getLocalZOrder(), 3);
    EXPECT_EQ(copy->getTag(), 7);
    EXPECT_EQ(copy->getName(), "model");
    EXPECT_EQ(copy->getActionTag(), 9);
    EXPECT_FALSE(copy->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(copy->getContentSize(), Size(40, 30));
    EXPECT_EQ(copy->getCustomSize(), Size(40, 30));
    EXPECT_EQ(copy->getSizeType(), Widget::SizeType::PERCENT);
    EXPECT_EQ(copy->getSizePercent(), Vec2(0.5f, 0.25f));
    EXPECT_EQ(copy->getPositionType(), Widget::PositionType::PERCENT);
    EXPECT_EQ(copy->getPositionPercent(), Vec2(0.1f, 0.2f));
    EXPECT_EQ(copy->getPosition(), Vec2(5, 6));
    EXPECT_EQ(copy->getAnchorPoint(), Vec2(0.2f, 0.3f));
    EXPECT_EQ(copy->getScaleX(), 2);
    EXPECT_EQ(copy->getScaleY(), 3);
    EXPECT_TRUE(copy->isFlippedX());
    // The widget reports the scale it was given, 2, while the node stores it with the sign of the
    // flip, -2. A clone that took the node's -2 as the scale and then flipped would end up at 2
    // here.
    EXPECT_EQ(copy->Node::getScaleX(), -2);
    EXPECT_EQ(copy->getRotationSkewX(), 10);
    EXPECT_EQ(copy->getRotationSkewY(), 20);
    EXPECT_EQ(copy->getColor(), Color3B(1, 2, 3));
    EXPECT_EQ(copy->getOpacity(), 44);
    EXPECT_TRUE(copy->isCascadeColorEnabled());
    EXPECT_TRUE(copy->isCascadeOpacityEnabled());
    EXPECT_TRUE(copy->hasTouchCallback());
    EXPECT_TRUE(copy->hasClickCallback());
    EXPECT_FALSE(copy->isFocusEnabled());
    EXPECT_FALSE(copy->isPropagateTouchEvents());
    EXPECT_EQ(copy->extra, 42) << "the subclass copies its own state";

    EXPECT_FALSE(copy->hasGenericCallback());
    EXPECT_EQ(copy->getCallbackName(), "");
    EXPECT_EQ(copy->getCallbackType(), "");
    EXPECT_FALSE(copy->isUnifySizeEnabled());
    EXPECT_FALSE(copy->isLayoutComponentEnabled());
}

// A widget holds one parameter of each kind, and the one set last is current. Running both orders
// catches a clone that copies the kinds in a fixed order: it would get the current one right in
// one round and wrong in the other.
TEST_F(WidgetClone, LayoutParametersAreCopiedAndTheCurrentKindStaysCurrent)
{
    using Type = LayoutParameter::Type;
    for (bool relativeLast : {true, false}) {
        SCOPED_TRACE(relativeLast ? "relative set last" : "linear set last");
        RecordingWidget* model = RecordingWidget::create();
        auto* linear = LinearLayoutParameter::create();
        linear->setGravity(LinearLayoutParameter::LinearGravity::BOTTOM);
        auto* relative = RelativeLayoutParameter::create();
        relative->setRelativeName("r");
        // The cast gives both branches of the conditional a common pointer type; the two parameter
        // classes do not convert to each other.
        model->setLayoutParameter(relativeLast ? static_cast<LayoutParameter*>(linear) : relative);
        model->setLayoutParameter(relativeLast ? static_cast<LayoutParameter*>(relative) : linear);

        auto* copy = static_cast<RecordingWidget*>(model->clone());
        EXPECT_EQ(copy->getLayoutParameter()->getLayoutType(), relativeLast ? Type::RELATIVE : Type::LINEAR);
        // Looked up by kind, because getLayoutParameter answers only with the current one and
        // would miss a lost second parameter.
        auto* copiedLinear = dynamic_cast<LinearLayoutParameter*>(copy->layoutParameterOf(Type::LINEAR));
        auto* copiedRelative = dynamic_cast<RelativeLayoutParameter*>(copy->layoutParameterOf(Type::RELATIVE));
        ASSERT_NE(copiedLinear, nullptr);
        ASSERT_NE(copiedRelative, nullptr);
        // Different pointers but equal values: the copy owns separate parameters, so changing the
        // model's later leaves it alone.
        EXPECT_NE(copiedLinear, linear);
        EXPECT_NE(copiedRelative, relative);
        EXPECT_EQ(copiedLinear->getGravity(), LinearLayoutParameter::LinearGravity::BOTTOM);
        EXPECT_EQ(copiedRelative->getRelativeName(), "r");
    }

    Widget* w = Widget::create();
    EXPECT_EQ(w->getLayoutParameter(), nullptr);
    w->setLayoutParameter(LinearLayoutParameter::create());
    w->setLayoutParameter(nullptr);
    EXPECT_NE(w->getLayoutParameter(), nullptr) << "null is ignored";
}

TEST_F(WidgetClone, OnlyChildWidgetsAreCloned)
{
    RecordingWidget* model = RecordingWidget::create("m");
    RecordingWidget* child = RecordingWidget::create("child");
    child->setTag(1);
    child->addChild(Widget::create());
    model->addChild(child);
    // A plain node among the ordinary children and another among the protected ones: neither is a
    // widget, so the copy should end up with one child out of these three.
    model->addChild(Node::create());
    model->addProtectedChild(Node::create());

    Widget* copy = model->clone();
    // Asserted rather than expected, because the next step reads index 0 and needs a child there.
    ASSERT_EQ(copy->getChildrenCount(), 1);
    auto* copiedChild = dynamic_cast<RecordingWidget*>(copy->getChildren().at(0));
    ASSERT_NE(copiedChild, nullptr);
    EXPECT_NE(copiedChild, child);
    EXPECT_EQ(copiedChild->getTag(), 1);
    EXPECT_EQ(copiedChild->getChildrenCount(), 1) << "grandchildren come along";
    EXPECT_TRUE(copy->getProtectedChildren().empty());
}

} // namespace
} // namespace fw::test
