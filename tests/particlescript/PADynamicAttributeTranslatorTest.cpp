/*
 * Turns one section of script text into a dynamic attribute and checks which kind it becomes,
 * which settings it takes and which it ignores. The tests get their attribute from translate(),
 * which compiles the text, runs the translator over the first node and takes the result out of
 * that node's context. They then compare the kind, the stored settings or the value given at a
 * point. The casts to a concrete class are checked by nothing at run time: they hold only while
 * the kind word in the text makes that class.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScriptTestSupport.h"
#include "extensions/Particle3D/PA/script/PADynamicAttributeTranslator.h"
#include "extensions/Particle3D/PA/system/PADynamicAttribute.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeCurved.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeOscillate.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeRandom.h"

namespace {

using fw::PADynamicAttribute;
using fw::PADynamicAttributeCurved;
using fw::PADynamicAttributeOscillate;
using fw::PADynamicAttributeRandom;

// The attribute one section of text makes; the caller owns it.
std::unique_ptr<PADynamicAttribute> translate(const std::string& text)
{
    fw::PAScriptCompiler compiler;
    const fw::PAAbstractNodeList* nodes = fw::test::compileText(compiler, text);
    if (!nodes || nodes->empty()) {
        ADD_FAILURE() << "no section in " << text;
        return nullptr;
    }
    fw::PADynamicAttributeTranslator translator;
    // Only the first section is translated, so a text with several would have the rest ignored.
    fw::PAAbstractNode* node = nodes->front();
    translator.translate(&compiler, node);
    std::unique_ptr<PADynamicAttribute> attribute(static_cast<PADynamicAttribute*>(node->context));
    // The attribute now belongs to the returned pointer, so the node must not go on pointing at an
    // object the caller will delete.
    node->context = nullptr;
    return attribute;
}

TEST(PADynamicAttributeTranslator, KindWordPicksTheAttributeUnknownGivesConstantZero)
{
    struct Case {
        std::string text;
        PADynamicAttribute::Kind kind;
    };
    // Kind words are matched by exact case: "Dyn_random" falls back to a fixed attribute just as
    // an unknown word or no word does. The min and max inside such a section do not feed the fixed
    // value, which stays 0.
    const Case cases[] = {
        {"velocity dyn_random { min 5 max 5 }", PADynamicAttribute::Random},
        {"velocity dyn_curved_linear { control_point 0 1 }", PADynamicAttribute::Curved},
        {"velocity dyn_curved_spline { control_point 0 1 }", PADynamicAttribute::Curved},
        {"velocity dyn_oscillate { }", PADynamicAttribute::Oscillate},
        {"velocity dyn_fixed { min 3 max 4 }", PADynamicAttribute::Fixed},
        {"velocity Dyn_random { min 3 max 4 }", PADynamicAttribute::Fixed},
        {"velocity { }", PADynamicAttribute::Fixed},
    };
    for (const Case& c : cases) {
        auto attribute = translate(c.text);
        ASSERT_TRUE(attribute) << c.text;
        EXPECT_EQ(attribute->getKind(), c.kind) << c.text;
        if (c.kind == PADynamicAttribute::Fixed) {
            EXPECT_EQ(attribute->getValue(1.0f), 0.0f) << c.text;
        }
    }
    // Both curve words give the kind Curved, so only the interpolation tells them apart.
    auto linear = translate("v dyn_curved_linear { control_point 0 1 }");
    EXPECT_EQ(static_cast<PADynamicAttributeCurved*>(linear.get())->getInterpolation(),
              PADynamicAttributeCurved::Linear);
    auto spline = translate("v dyn_curved_spline { control_point 0 1 }");
    EXPECT_EQ(static_cast<PADynamicAttributeCurved*>(spline.get())->getInterpolation(),
              PADynamicAttributeCurved::Spline);
}

TEST(PADynamicAttributeTranslator, RandomReadsItsEndsAndTheLastOfEachWins)
{
    // The second min replaces the first, giving 5. The line "max 3 4" has two values where one is
    // wanted, so it is dropped and 20 stays.
    auto attribute = translate("rate dyn_random\n{\n min 1\n min 5\n max 20\n max 3 4\n}");
    auto* random = static_cast<PADynamicAttributeRandom*>(attribute.get());
    EXPECT_EQ(random->getMin(), 5.0f);
    EXPECT_EQ(random->getMax(), 20.0f);
}

TEST(PADynamicAttributeTranslator, ControlPointsNeedTwoValuesAndAreSorted)
{
    auto attribute = translate(R"(rate dyn_curved_linear
{
    control_point 2 300
    control_point 0 100
    control_point 5
    control_point 6 7 8
    min 40
})");
    auto* curved = static_cast<PADynamicAttributeCurved*>(attribute.get());
    // Of the four points, "5" has one value and "6 7 8" has three, so two remain. The min line
    // belongs to another kind and adds nothing.
    ASSERT_EQ(curved->getControlPoints().size(), 2u);
    // Sorted, the points are (0, 100) and (2, 300), so halfway between them the line gives 200.
    // The range of 2 also shows that the dropped points at 5 and 6 left no trace.
    EXPECT_FLOAT_EQ(curved->getValue(1.0f), 200.0f);
    EXPECT_EQ(curved->getRange(), 2.0f);

    // The spline is read at its own control points, where it must give their exact values: 4 at 2
    // and 0 at 0.
    auto spline = translate("rate dyn_curved_spline\n{\n min 9\n control_point 0 0\n control_point 2 4\n}");
    EXPECT_FLOAT_EQ(spline->getValue(2.0f), 4.0f);
    EXPECT_FLOAT_EQ(spline->getValue(0.0f), 0.0f);
}

TEST(PADynamicAttributeTranslator, OscillationSettingsAndExactTypeWords)
{
    struct Case {
        std::string type;
        int oscillation;
    };
    // Type words are matched by exact case too, and one that is not known leaves the oscillation
    // at Sine.
    const Case cases[] = {
        {"square", PADynamicAttributeOscillate::Square},
        {"sine", PADynamicAttributeOscillate::Sine},
        {"Square", PADynamicAttributeOscillate::Sine},
        {"triangle", PADynamicAttributeOscillate::Sine},
    };
    for (const Case& c : cases) {
        auto attribute = translate("a dyn_oscillate { oscillate_type " + c.type + " }");
        EXPECT_EQ(static_cast<PADynamicAttributeOscillate*>(attribute.get())->getOscillation(), c.oscillation)
            << c.type;
    }
    // The min and control_point lines are settings of other kinds; if either were taken in, the
    // value below would move away from the plain sine.
    auto attribute = translate(R"(a dyn_oscillate
{
    oscillate_frequency 2
    oscillate_phase 0
    oscillate_base 10
    oscillate_amplitude 4
    min 100
    control_point 0 50
})");
    // 10 + 4 sin(2 pi * 2 * 0.0625) = 10 + 4 sin(pi / 4)
    EXPECT_NEAR(attribute->getValue(0.0625f), 10.0f + 4.0f * 0.70710678f, 1e-5f);
}

} // namespace
