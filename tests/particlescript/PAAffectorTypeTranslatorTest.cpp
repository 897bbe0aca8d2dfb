/*
 * Checks how the affector script translators turn compiled text into settings on affector objects.
 * Tests use two routes: one compiles an affector section inside a technique and lets the
 * dispatcher build the object, the other offers the lines of a section one by one to a type's
 * translator, with an existing object as the target. The first shows which values arrive; the
 * second also shows which lines are refused and that refused lines leave the starting values
 * alone. Both routes share one compiler, and both put their target into a node's context before
 * translating and clear it afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "ScriptTestSupport.h"
#include "extensions/Particle3D/PA/affectors/PAAffectorRegistry.h"
#include "extensions/Particle3D/PA/affectors/PAAlignAffector.h"
#include "extensions/Particle3D/PA/affectors/PACollisionAvoidanceAffector.h"
#include "extensions/Particle3D/PA/affectors/PAColorAffector.h"
#include "extensions/Particle3D/PA/affectors/PAFlockCenteringAffector.h"
#include "extensions/Particle3D/PA/affectors/PAGeometryRotator.h"
#include "extensions/Particle3D/PA/affectors/PALineAffector.h"
#include "extensions/Particle3D/PA/affectors/PAParticleFollower.h"
#include "extensions/Particle3D/PA/affectors/PAPathFollower.h"
#include "extensions/Particle3D/PA/affectors/PARandomiser.h"
#include "extensions/Particle3D/PA/affectors/PAScaleAffector.h"
#include "extensions/Particle3D/PA/affectors/PAScaleVelocityAffector.h"
#include "extensions/Particle3D/PA/affectors/PATextureAnimator.h"
#include "extensions/Particle3D/PA/affectors/PATextureRotator.h"
#include "extensions/Particle3D/PA/affectors/PAVelocityMatchingAffector.h"
#include "extensions/Particle3D/PA/system/PADynamicAttribute.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace {

using fw::PAAffector;
using fw::PADynamicAttribute;
using fw::Vec3;
using fw::Vec4;

// Compiles affector sections inside a technique and hands them on as the
// technique's translator does, or offers a section's properties one by one
// to a type's translator.
class PAAffectorTypeTranslatorTest : public testing::Test {
protected:
    // Treats a null result and an empty list alike: it records a failure that shows the script and
    // returns null. Callers that have checked for null may therefore take front() without a
    // further test.
    const fw::PAAbstractNodeList* compile(const std::string& text)
    {
        // The counter gives each text its own file name, affectors0.pu, then affectors1.pu, so two
        // scripts compiled in one test never share a name.
        const fw::PAAbstractNodeList* nodes =
            fw::test::compileText(compiler, text, "affectors" + std::to_string(serial++) + ".pu");
        if (!nodes || nodes->empty()) {
            ADD_FAILURE() << text;
            return nullptr;
        }
        return nodes;
    }

    // The affector the section "affector <header> { settings }" makes.
    PAAffector* affector(const std::string& header, const std::string& settings)
    {
        fw::PAParticleSystem3D* technique = fw::PAParticleSystem3D::create();
        // The section is always named a, because the lookup after translation asks the technique
        // for that name.
        const fw::PAAbstractNodeList* nodes =
            compile("technique t\n{\naffector " + header + " a\n{\n" + settings + "\n}\n}\n");
        if (!nodes) {
            return nullptr;
        }
        auto* top = static_cast<fw::PAObjectAbstractNode*>(nodes->front());
        // The loop below passes only the compiler and the child, so this context is how the
        // technique reaches the translators. It has to be set before the first child is processed.
        top->context = technique;
        fw::PAScriptTranslator dispatcher;
        for (fw::PAAbstractNode* child : top->children) {
            dispatcher.processNode(&compiler, child);
        }
        // Cleared once the children are done, so that the node tree does not keep a pointer to the
        // technique.
        top->context = nullptr;
        // Null when the section added no affector. The type check is then skipped, and each test
        // has to assert on the result before reading from it.
        PAAffector* made = technique->getAffector("a");
        if (made) {
            EXPECT_EQ(made->getAffectorType(), header);
        }
        return made;
    }

    // What the type's translator answers for each property of the lines.
    std::vector<bool> offer(const std::string& type, PAAffector* target, const std::string& lines)
    {
        std::vector<bool> taken;
        // Here the affector section stands at the top level with no technique around it, so the
        // front node is the section itself.
        const fw::PAAbstractNodeList* nodes = compile("affector " + type + " a\n{\n" + lines + "\n}\n");
        fw::PAScriptTranslator* translator = fw::PAAffectorRegistry::getInstance()->getTranslator(type);
        if (!nodes || !translator) {
            ADD_FAILURE() << type;
            return taken;
        }
        auto* section = static_cast<fw::PAObjectAbstractNode*>(nodes->front());
        // The existing object takes the place of one the dispatcher would have created, so
        // accepted lines change it directly and the test can read it afterwards.
        section->context = target;
        for (fw::PAAbstractNode* child : section->children) {
            // One answer per child in script order, so the position of a false tells which line
            // was refused.
            taken.push_back(translator->translateChildProperty(&compiler, child));
            // The same child is also offered as a nested object, and the translator must not claim
            // it that way.
            EXPECT_FALSE(translator->translateChildObject(&compiler, child));
        }
        section->context = nullptr;
        return taken;
    }

    // GoogleTest builds a new fixture for each test, so neither the compiler nor the counter
    // carries anything from one test to the next.
    fw::PAScriptCompiler compiler;
    int serial = 0;
};

// Each listed name must give both a translator and an object. Colour, Scale and the rotator and
// texture types are not in this list; later tests create them through script sections.
TEST_F(PAAffectorTypeTranslatorTest, RegistryMakesEveryType)
{
    const char* names[] = {
        "Align", "CollisionAvoidance", "FlockCentering", "VelocityMatching", "ParticleFollower", "PathFollower",
        "Line",  "Randomiser"};
    for (const char* name : names) {
        fw::PAAffectorRegistry* registry = fw::PAAffectorRegistry::getInstance();
        EXPECT_NE(registry->getTranslator(name), nullptr) << name;
        PAAffector* made = registry->createAffector(name);
        ASSERT_NE(made, nullptr) << name;
        PAAffector* copy = registry->createAffector(name);
        made->copyInto(copy);
        // typeid on a dereferenced polymorphic object gives its runtime type, so this compares the
        // classes really made and not the PAAffector pointers.
        EXPECT_EQ(typeid(*copy), typeid(*made)) << name;
    }
    // Type names are case-sensitive: Line gives an object, line gives null.
    EXPECT_EQ(fw::PAAffectorRegistry::getInstance()->createAffector("line"), nullptr);
}

// Prefixed keywords such as follower_min_distance and plain ones such as max_distance are mixed,
// sometimes within one section, and both forms must reach the object.
TEST_F(PAAffectorTypeTranslatorTest, MotionKeywordsAndTheirAliasesSetTheirValues)
{
    // The downcast is unchecked here and below, so the type name in the header and the class in
    // the cast have to be changed together.
    auto* align = static_cast<fw::PAAlignAffector*>(affector("Align", "align_aff_resize true"));
    ASSERT_NE(align, nullptr);
    EXPECT_TRUE(align->isResize());

    auto* avoid = static_cast<fw::PACollisionAvoidanceAffector*>(affector("CollisionAvoidance", "avoidance_radius 7"));
    ASSERT_NE(avoid, nullptr);
    EXPECT_EQ(avoid->getRadius(), 7.0f);

    auto* match =
        static_cast<fw::PAVelocityMatchingAffector*>(affector("VelocityMatching", "velocity_matching_radius 3"));
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->getRadius(), 3.0f);

    auto* follower =
        static_cast<fw::PAParticleFollower*>(affector("ParticleFollower", "follower_min_distance 2\nmax_distance 8"));
    ASSERT_NE(follower, nullptr);
    EXPECT_EQ(follower->getMinDistance(), 2.0f);
    EXPECT_EQ(follower->getMaxDistance(), 8.0f);

    auto* path = static_cast<fw::PAPathFollower*>(
        affector("PathFollower", "path_follower_point 0 0 0\npath_follower_point 1 2 3\npath_follower_point 4 4 4"));
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->getSpline().getNumPoints(), 3);
    // Points are appended in line order and counted from 0, so index 1 is the second line, 1 2 3.
    EXPECT_EQ(path->getSpline().getPoint(1), Vec3(1, 2, 3));

    auto* line = static_cast<fw::PALineAffector*>(
        affector("Line", "line_aff_max_deviation 3\ntime_step 0.25\nend 0 1 0\nline_aff_drift 0.4"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getMaxDeviation(), 3.0f);
    EXPECT_EQ(line->getTimeStep(), 0.25f);
    EXPECT_EQ(line->getEnd(), Vec3(0, 1, 0));
    // 0.4 has no exact binary form, so this holds only if the script number is rounded to the same
    // float as the literal.
    EXPECT_EQ(line->getDrift(), 0.4f);

    auto* randomiser = static_cast<fw::PARandomiser*>(affector(
        "Randomiser", "max_deviation_x 1\nrand_aff_max_deviation_y 2\nmax_deviation_z 3\nrand_aff_time_step 0.5\n"
                      "use_direction false"));
    ASSERT_NE(randomiser, nullptr);
    EXPECT_EQ(randomiser->getMaxDeviationX(), 1.0f);
    EXPECT_EQ(randomiser->getMaxDeviationY(), 2.0f);
    EXPECT_EQ(randomiser->getMaxDeviationZ(), 3.0f);
    EXPECT_EQ(randomiser->getTimeStep(), 0.5f);
    // A new randomiser starts with this flag true, as the next test shows, so false here proves
    // that the line took effect.
    EXPECT_FALSE(randomiser->isRandomDirection());
}

TEST_F(PAAffectorTypeTranslatorTest, FailedChecksAndUnknownKeywordsAreUnreadAndChangeNothing)
{
    fw::PALineAffector* line = fw::PALineAffector::create();
    // Only max_deviation 2 fits. drift has one value too many, end has one too few, x is not a
    // number and step is no keyword of this type.
    EXPECT_EQ(offer("Line", line, "drift 1 2\nend 1 2\ntime_step x\nmax_deviation 2\nstep 3"),
              (std::vector<bool>{false, false, false, true, false}));
    EXPECT_EQ(line->getDrift(), 0.0f);
    EXPECT_EQ(line->getEnd(), Vec3::ZERO);
    EXPECT_EQ(line->getTimeStep(), 0.1f);

    fw::PARandomiser* randomiser = fw::PARandomiser::create();
    // A keyword without a value, one with two values where one is wanted, and one this type does
    // not know are all refused.
    EXPECT_EQ(offer("Randomiser", randomiser, "use_direction\nmax_deviation_x 1 1\nradius 3"),
              (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(randomiser->isRandomDirection());

    fw::PAFlockCenteringAffector* flock = fw::PAFlockCenteringAffector::create();
    // Both lines are refused here, although other affectors in these tests do have a radius or a
    // resize setting.
    EXPECT_EQ(offer("FlockCentering", flock, "radius 3\nresize true"), (std::vector<bool>{false, false}));

    fw::PAPathFollower* path = fw::PAPathFollower::create();
    // A point needs three numbers. The short line adds nothing, not even a partly filled point, so
    // the spline ends with one point.
    EXPECT_EQ(offer("PathFollower", path, "path_follower_point 1 2\npath_follower_point 1 2 3"),
              (std::vector<bool>{false, true}));
    EXPECT_EQ(path->getSpline().getNumPoints(), 1);
}

TEST_F(PAAffectorTypeTranslatorTest, ColourLinesAddKeysWithAlphaZeroWhenMissing)
{
    auto* colour = static_cast<fw::PAColorAffector*>(
        affector("Colour", "time_colour 1 0 0 1\ncolour_aff_time_colour 0.5 1 0 0 1\ntime_colour 0.5 0 1 0 0.5\n"
                           "time_colour 0.2 x 1 1 1\ncolour_operation multiply"));
    ASSERT_NE(colour, nullptr);
    // The first number of a line is its time. Four lines give three keys because two share time
    // 0.5, and the keys are ordered by time, 0.2, 0.5, 1, not by their place in the script.
    const auto& keys = colour->getColorMap();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].first, 0.2f);
    EXPECT_EQ(keys[0].second, Vec4(0, 1, 1, 1)); // an unreadable component stays 0
    EXPECT_EQ(keys[1].first, 0.5f);
    EXPECT_EQ(keys[1].second, Vec4(0, 1, 0, 0.5f)); // the later line of a time wins
    // time_colour 1 0 0 1 reads as time 1 with red 0, green 0 and blue 1. No fourth component
    // follows, so alpha is 0 and not 1.
    EXPECT_EQ(keys[2].second, Vec4(0, 0, 1, 0));
    EXPECT_EQ(colour->getColorOperation(), fw::PAColorAffector::MULTIPLY);
}

TEST_F(PAAffectorTypeTranslatorTest, ColourLinesThatDoNotFitAreUnread)
{
    fw::PAColorAffector* colour = fw::PAColorAffector::create();
    // A line needs a time and three or four components, so three or six values are refused. An
    // unreadable time refuses the whole line, unlike an unreadable component. NaN compares false
    // with every number and could not be placed among keys ordered by time.
    EXPECT_EQ(offer("Colour", colour,
                    "time_colour 0 1 1\ntime_colour 0 1 1 1 1 1\ntime_colour late 1 1 1\ntime_colour nan 1 1 1\n"
                    "colour_operation add\ncolour_operation set"),
              (std::vector<bool>{false, false, false, false, false, true}));
    EXPECT_TRUE(colour->getColorMap().empty());
}

TEST_F(PAAffectorTypeTranslatorTest, RatesComeAsNumbersOrAttributeSections)
{
    // The y and xyz rates are left out on purpose: their flags must stay false while x and z are
    // set, which shows that each rate is tracked separately.
    auto* scale = static_cast<fw::PAScaleAffector*>(
        affector("Scale", "x_scale 2\nz_scale dyn_random\n{\nmin 1\nmax 2\n}\nsince_start_system true"));
    ASSERT_NE(scale, nullptr);
    EXPECT_TRUE(scale->isDynScaleXSet());
    EXPECT_FALSE(scale->isDynScaleYSet());
    EXPECT_TRUE(scale->isDynScaleZSet());
    EXPECT_FALSE(scale->isDynScaleXYZSet());
    // A plain number is stored as an attribute too, so it is read through getValue like the
    // others.
    EXPECT_EQ(scale->getDynScaleX()->getValue(0.0f), 2.0f);
    // A random attribute has no fixed value to compare, so only its kind is checked.
    EXPECT_EQ(scale->getDynScaleZ()->getKind(), PADynamicAttribute::Random);
    EXPECT_TRUE(scale->isSinceStartSystem());

    auto* velocity = static_cast<fw::PAScaleVelocityAffector*>(
        affector("ScaleVelocity", "velocity_scale dyn_oscillate\n{\noscillate_base 3\n}\nstop_at_flip true"));
    ASSERT_NE(velocity, nullptr);
    EXPECT_EQ(velocity->getDynScaleVelocity()->getKind(), PADynamicAttribute::Oscillate);
    EXPECT_TRUE(velocity->isStopAtFlip());
    EXPECT_FALSE(velocity->isSinceStartSystem());

    auto* texture =
        static_cast<fw::PATextureRotator*>(affector("TextureRotator", "tex_rot_use_own_rotation true\nrotation 0.5\n"
                                                                      "tex_rot_speed dyn_random\n{\nmin 1\nmax 2\n}"));
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->isUseOwnRotationSpeed());
    EXPECT_EQ(texture->getRotation()->getValue(0.0f), 0.5f);
    EXPECT_EQ(texture->getRotationSpeed()->getKind(), PADynamicAttribute::Random);

    auto* geometry = static_cast<fw::PAGeometryRotator*>(
        affector("GeometryRotator", "geom_rot_axis 0 1 0\nrotation_speed dyn_random\n{\nmin 1\nmax 2\n}\n"
                                    "geom_rot_use_own_rotation true"));
    ASSERT_NE(geometry, nullptr);
    // Whether an axis was given is kept apart from its value; the test of refused values relies on
    // this flag staying false.
    EXPECT_TRUE(geometry->isRotationAxisSet());
    EXPECT_EQ(geometry->getRotationAxis(), Vec3(0, 1, 0));
    EXPECT_EQ(geometry->getRotationSpeed()->getKind(), PADynamicAttribute::Random);
    EXPECT_TRUE(geometry->isUseOwnRotationSpeed());
}

TEST_F(PAAffectorTypeTranslatorTest, VisualValuesThatFailTheirChecksAreUnread)
{
    fw::PAScaleAffector* scale = fw::PAScaleAffector::create();
    // Two values for a single rate, a word in place of a number and an unknown keyword are
    // refused, and the flags below show that no attribute was stored.
    EXPECT_EQ(offer("Scale", scale, "xyz_scale 1 2\nx_scale big\nscale 2"), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(scale->isDynScaleXYZSet());
    EXPECT_FALSE(scale->isDynScaleXSet());

    fw::PAGeometryRotator* geometry = fw::PAGeometryRotator::create();
    // An axis needs three numbers and a speed only one. rotation belongs to TextureRotator, so
    // this type does not take it.
    EXPECT_EQ(offer("GeometryRotator", geometry, "rotation_axis 1 2\nrotation_speed 1 2\nrotation 3"),
              (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(geometry->isRotationAxisSet());
}

TEST_F(PAAffectorTypeTranslatorTest, TextureAnimatorKeepsTheLowSixteenBitsOfFrames)
{
    auto* animator = static_cast<fw::PATextureAnimator*>(
        affector("TextureAnimator", "texture_coords_start 3\ntexture_coords_end 65537\n"
                                    "texture_animation_type up_down\ntime_step 0\ntexture_start_random false"));
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->getTextureCoordsStart(), 3);
    // 65537 is 65536 + 1, so its low sixteen bits leave 1.
    EXPECT_EQ(animator->getTextureCoordsEnd(), 1);
    EXPECT_EQ(animator->getTextureAnimationType(), fw::PATextureAnimator::UP_DOWN);
    // A step of 0 still counts as set, so the flag and not the value tells whether the script gave
    // one.
    EXPECT_TRUE(animator->isAnimationTimeStepSet());
    EXPECT_EQ(animator->getAnimationTimeStep(), 0.0f);
    EXPECT_FALSE(animator->isStartRandom());

    fw::PATextureAnimator* other = fw::PATextureAnimator::create();
    // A word for a frame number, an unknown animation type and a second step value are refused.
    // The last line is still taken, so a refused line does not stop those after it.
    EXPECT_EQ(offer("TextureAnimator", other,
                    "end_texture_coords_range last\ntexture_animation_type spin\ntime_step_animation 1 2\n"
                    "start_texture_coords_range 7"),
              (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(other->getTextureCoordsEnd(), 0);
    EXPECT_EQ(other->getTextureCoordsStart(), 7);
    EXPECT_EQ(other->getTextureAnimationType(), fw::PATextureAnimator::LOOP);
    EXPECT_FALSE(other->isAnimationTimeStepSet());
}

} // namespace
