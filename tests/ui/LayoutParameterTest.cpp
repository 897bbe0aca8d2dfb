// Layout parameters: clones keep their class and values, and copying between
// kinds takes only what both kinds have.
#include <gtest/gtest.h>

#include "base/AutoreleasePool.h"
#include "ui/LayoutParameter.h"

namespace fw::test {
namespace {

using ui::LayoutParameter;
using ui::LinearLayoutParameter;
using ui::Margin;
using ui::RelativeLayoutParameter;
using Gravity = LinearLayoutParameter::LinearGravity;
using Align = RelativeLayoutParameter::RelativeAlign;

// The four sides are compared exactly, which works because the margins used here are small whole
// numbers that a float holds without rounding. The checks do not stop the test, so a mix-up of two
// sides shows both wrong values at once.
void expectMargin(const Margin& m, float left, float top, float right, float bottom)
{
    EXPECT_EQ(m.left, left);
    EXPECT_EQ(m.top, top);
    EXPECT_EQ(m.right, right);
    EXPECT_EQ(m.bottom, bottom);
}

class LayoutParameters : public ::testing::Test {
protected:
    // The tests never release what create() and clone() hand them; emptying the pool after each
    // test drops those references. No pointer from one test may be kept for the next.
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }
};

TEST_F(LayoutParameters, NewParametersStartEmptyUnderTheirKind)
{
    struct Case {
        LayoutParameter* parameter;
        LayoutParameter::Type type;
    } cases[] = {
        {LayoutParameter::create(), LayoutParameter::Type::NONE},
        {LinearLayoutParameter::create(), LayoutParameter::Type::LINEAR},
        {RelativeLayoutParameter::create(), LayoutParameter::Type::RELATIVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        ASSERT_NE(c.parameter, nullptr);
        EXPECT_EQ(c.parameter->getLayoutType(), c.type);
        expectMargin(c.parameter->getMargin(), 0, 0, 0, 0);
    }
    auto* relative = RelativeLayoutParameter::create();
    EXPECT_EQ(relative->getAlign(), Align::NONE);
    EXPECT_FALSE(relative->isPlaced());
    EXPECT_EQ(LinearLayoutParameter::create()->getGravity(), Gravity::NONE);
}

TEST_F(LayoutParameters, CloneIsANewObjectOfTheSameClassWithTheSameValues)
{
    auto* linear = LinearLayoutParameter::create();
    linear->setMargin(Margin(1, 2, 3, 4));
    linear->setGravity(Gravity::CENTER_VERTICAL);
    // clone() is reached through the base type, so the cast is what proves the class: a copy made
    // as a plain parameter would give null here, and the assertion stops before it is used.
    auto* linearCopy = dynamic_cast<LinearLayoutParameter*>(linear->clone());
    ASSERT_NE(linearCopy, nullptr);
    EXPECT_NE(linearCopy, linear);
    expectMargin(linearCopy->getMargin(), 1, 2, 3, 4);
    EXPECT_EQ(linearCopy->getGravity(), Gravity::CENTER_VERTICAL);

    auto* relative = RelativeLayoutParameter::create();
    relative->setMargin(Margin(5, 6, 7, 8));
    relative->setAlign(Align::BELOW_RIGHT);
    relative->setRelativeName("me");
    relative->setRelativeToWidgetName("sibling");
    // Set to true so that the false expected of the copy shows the flag being left out, while the
    // other values are carried over.
    relative->setPlaced(true);
    auto* relativeCopy = dynamic_cast<RelativeLayoutParameter*>(relative->clone());
    ASSERT_NE(relativeCopy, nullptr);
    expectMargin(relativeCopy->getMargin(), 5, 6, 7, 8);
    EXPECT_EQ(relativeCopy->getAlign(), Align::BELOW_RIGHT);
    EXPECT_EQ(relativeCopy->getRelativeName(), "me");
    EXPECT_EQ(relativeCopy->getRelativeToWidgetName(), "sibling");
    EXPECT_FALSE(relativeCopy->isPlaced()) << "the placed flag belongs to a layout pass";

    auto* plain = LayoutParameter::create();
    LayoutParameter* plainCopy = plain->clone();
    EXPECT_EQ(plainCopy->getLayoutType(), LayoutParameter::Type::NONE);
    EXPECT_EQ(dynamic_cast<LinearLayoutParameter*>(plainCopy), nullptr);
}

TEST_F(LayoutParameters, CopyingBetweenKindsTakesOnlyTheMargin)
{
    // The two sources have different margins, 1 and 2, so each copy below can be told from the one
    // before it.
    auto* plain = LayoutParameter::create();
    plain->setMargin(Margin(1, 1, 1, 1));
    auto* linear = LinearLayoutParameter::create();
    linear->setMargin(Margin(2, 2, 2, 2));
    linear->setGravity(Gravity::RIGHT);

    auto* relative = RelativeLayoutParameter::create();
    // Alignment and name get values other than the defaults first; a copy that reset them would
    // otherwise go unnoticed.
    relative->setAlign(Align::PARENT_CENTER);
    relative->setRelativeName("kept");
    relative->copyProperties(plain);
    expectMargin(relative->getMargin(), 1, 1, 1, 1);
    EXPECT_EQ(relative->getAlign(), Align::PARENT_CENTER);
    EXPECT_EQ(relative->getRelativeName(), "kept");

    relative->copyProperties(linear);
    expectMargin(relative->getMargin(), 2, 2, 2, 2);
    EXPECT_EQ(relative->getAlign(), Align::PARENT_CENTER);

    auto* other = LinearLayoutParameter::create();
    // The source holds margin 2 by now, taken from the linear parameter, so the value has passed
    // through two kinds. Its alignment has no counterpart here, and the gravity keeps its default.
    other->copyProperties(relative);
    EXPECT_EQ(other->getGravity(), Gravity::NONE);
    // A null source is accepted and changes nothing: the margin is still the 2 copied just before.
    other->copyProperties(nullptr);
    expectMargin(other->getMargin(), 2, 2, 2, 2);
}

} // namespace
} // namespace fw::test
