/*
 * Checks how script text for colliders and force affectors turns into settings on typed affector
 * objects. The tests take one of two paths. The first compiles a whole section into a technique
 * and fetches the finished affector by its name, which shows that accepted words reach the
 * getters. The second hands the properties of a compiled section singly to the translator
 * registered for the type and collects a flag for each, so refused words can be held against the
 * target's untouched defaults. Translators come from the shared PAAffectorRegistry, which one test
 * checks on its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "ScriptTestSupport.h"
#include "extensions/Particle3D/PA/affectors/PAAffectorRegistry.h"
#include "extensions/Particle3D/PA/affectors/PABoxCollider.h"
#include "extensions/Particle3D/PA/affectors/PAForceFieldAffector.h"
#include "extensions/Particle3D/PA/affectors/PAGravityAffector.h"
#include "extensions/Particle3D/PA/affectors/PAJetAffector.h"
#include "extensions/Particle3D/PA/affectors/PALinearForceAffector.h"
#include "extensions/Particle3D/PA/affectors/PAParticle3DInterParticleCollider.h"
#include "extensions/Particle3D/PA/affectors/PAPlaneCollider.h"
#include "extensions/Particle3D/PA/affectors/PASineForceAffector.h"
#include "extensions/Particle3D/PA/affectors/PASphereCollider.h"
#include "extensions/Particle3D/PA/affectors/PAVortexAffector.h"
#include "extensions/Particle3D/PA/system/PADynamicAttribute.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace {

using fw::PAAffector;
using fw::PABaseCollider;
using fw::Vec3;

// Translates "affector <type> a { settings }" inside a technique and hands
// back what it made, or offers a section's properties one by one to the
// type's translator.
class PAForceColliderTranslatorTest : public testing::Test {
protected:
    // A null result means that the technique got no affector called a. Callers assert on that
    // before they use the object, which they cast to the class that goes with the type name.
    PAAffector* affector(const std::string& type, const std::string& settings)
    {
        // Each text is compiled under a name of its own: a compiler keeps
        // the first tree of a name.
        fw::PAScriptCompiler own;
        // For type Gravity and settings "gravity 9.5" the text reads "affector Gravity a { gravity
        // 9.5 }", with the braces on lines of their own. The name a is fixed because the lookup
        // below depends on it.
        fw::PAParticleSystem3D* technique =
            fw::test::translateTechnique(own, "affector " + type + " a\n{\n" + settings + "\n}\n");
        PAAffector* made = technique->getAffector("a");
        if (made) {
            EXPECT_EQ(made->getAffectorType(), type);
            // Retain followed by autorelease adds a reference that lasts until the current pool is
            // cleared, so the caller can go on using the affector after the local compiler is gone
            // and whatever becomes of the technique.
            made->retain();
            made->autorelease();
        }
        return made;
    }

    // The result holds one flag for each child of the section in script order, true where the
    // translator took the property. A missing or extra child changes the length and so fails the
    // caller's comparison too. If the text gives no nodes or the type has no translator, a failure
    // is recorded and the vector comes back empty.
    std::vector<bool> offer(const std::string& type, PAAffector* target, const std::string& lines)
    {
        std::vector<bool> taken;
        // The compiler member serves several calls within a test, so a repeated name would bring
        // back the tree of an earlier text. The counter gives offer0.pu, offer1.pu and so on.
        const std::string name = "offer" + std::to_string(serial++) + ".pu";
        const fw::PAAbstractNodeList* nodes =
            fw::test::compileText(compiler, "affector " + type + " a\n{\n" + lines + "\n}\n", name);
        fw::PAScriptTranslator* translator = fw::PAAffectorRegistry::getInstance()->getTranslator(type);
        if (!nodes || !translator) {
            ADD_FAILURE() << type;
            return taken;
        }
        auto* section = static_cast<fw::PAObjectAbstractNode*>(nodes->front());
        // translateChildProperty has no parameter for the object to change, so the target is put
        // in the context of the section that holds the properties.
        section->context = target;
        for (fw::PAAbstractNode* child : section->children) {
            taken.push_back(translator->translateChildProperty(&compiler, child));
        }
        // The tree stays with the compiler after this call, so the pointer is taken out again and
        // cannot outlast the target there.
        section->context = nullptr;
        return taken;
    }

    // Used by offer; affector makes a fresh compiler for each call instead.
    fw::PAScriptCompiler compiler;
    // Numbers the texts given to the compiler member. Both start anew with each test, as the
    // framework builds a new fixture object every time.
    int serial = 0;
};

// The registry must know each name in two ways, as a translator for the script and as a maker of
// objects. The two names at the end have the first but not the second.
TEST_F(PAForceColliderTranslatorTest, RegistryMakesEveryColliderAndForceButNotTheBases)
{
    fw::PAAffectorRegistry* registry = fw::PAAffectorRegistry::getInstance();
    for (const char* name : {"PlaneCollider", "BoxCollider", "SphereCollider", "InterParticleCollider", "LinearForce",
                             "SineForce", "Gravity", "Vortex", "Jet", "ForceField"}) {
        EXPECT_NE(registry->getTranslator(name), nullptr) << name;
        PAAffector* made = registry->createAffector(name);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_EQ(made->getAffectorType(), name);
        // Two calls with the same name must give objects of one class, and copyInto is run on such
        // a pair before the classes are compared.
        PAAffector* copy = registry->createAffector(name);
        made->copyInto(copy);
        EXPECT_EQ(typeid(*copy), typeid(*made)) << name;
    }
    // A translator is found for these names although createAffector gives null, so having a
    // translator is no proof that an object can be made.
    for (const char* name : {"Dummy01", "Dummy02"}) {
        EXPECT_NE(registry->getTranslator(name), nullptr) << name;
        EXPECT_EQ(registry->createAffector(name), nullptr) << name;
    }
}

TEST_F(PAForceColliderTranslatorTest, ColliderKeywordsAndTheirAliasesSetTheirValues)
{
    // The three sides get different numbers, so a keyword wired to the wrong side would show. 0.5
    // and 0.25 have exact binary forms, which suits the exact comparison.
    auto* box = static_cast<fw::PABoxCollider*>(
        affector("BoxCollider", "box_width 1\nbox_collider_height 2\nbox_depth 3\ninner_collision true\n"
                                "collision_friction 0.5\nbouncyness 0.25\nintersection box\ncollision_type flow"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getWidth(), 1.0f);
    EXPECT_EQ(box->getHeight(), 2.0f);
    EXPECT_EQ(box->getDepth(), 3.0f);
    EXPECT_TRUE(box->isInnerCollision());
    EXPECT_EQ(box->getFriction(), 0.5f);
    EXPECT_EQ(box->getBouncyness(), 0.25f);
    EXPECT_EQ(box->getIntersectionType(), PABaseCollider::BOX);
    EXPECT_EQ(box->getCollisionType(), PABaseCollider::FLOW);

    // The shorter word friction sets the same value as collision_friction does for the box. The 2
    // is kept as given and not cut down to 1.
    auto* plane =
        static_cast<fw::PAPlaneCollider*>(affector("PlaneCollider", "plane_collider_normal 0 1 0\nfriction 2"));
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->getNormal(), Vec3(0, 1, 0));
    EXPECT_EQ(plane->getFriction(), 2.0f);

    auto* sphere = static_cast<fw::PASphereCollider*>(
        affector("SphereCollider", "sphere_collider_radius 9\ninner_collision true\ncollision_intersection point"));
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->getRadius(), 9.0f);
    EXPECT_TRUE(sphere->isInnerCollision());

    // A new collider starts with AVERAGE_VELOCITY, as the test of refused words shows, so this
    // result can only come from the script.
    auto* inter = static_cast<fw::PAParticle3DInterParticleCollider*>(
        affector("InterParticleCollider", "ip_adjustment 4\ncollision_response angle_based_velocity"));
    ASSERT_NE(inter, nullptr);
    EXPECT_EQ(inter->getAdjustment(), 4.0f);
    EXPECT_EQ(inter->getCollisionResponse(), fw::PAParticle3DInterParticleCollider::ANGLE_BASED_VELOCITY);
}

TEST_F(PAForceColliderTranslatorTest, ForceKeywordsAndTheirAliasesSetTheirValues)
{
    auto* linear = static_cast<fw::PALinearForceAffector*>(
        affector("LinearForce", "force_aff_vector 0 -10 0\nforce_application average"));
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(linear->getForceVector(), Vec3(0, -10, 0));
    EXPECT_EQ(linear->getForceApplication(), fw::PABaseForceAffector::AVERAGE);

    auto* sine = static_cast<fw::PASineForceAffector*>(
        affector("SineForce", "sinef_aff_frequency_max 3\nmin_frequency 1\nforce_vector 1 0 0"));
    ASSERT_NE(sine, nullptr);
    EXPECT_EQ(sine->getFrequencyMax(), 3.0f);
    EXPECT_EQ(sine->getFrequencyMin(), 1.0f);
    EXPECT_EQ(sine->getForceVector(), Vec3(1, 0, 0));

    auto* gravity = static_cast<fw::PAGravityAffector*>(affector("Gravity", "gravity 9.5"));
    ASSERT_NE(gravity, nullptr);
    EXPECT_EQ(gravity->getGravity(), 9.5f);

    auto* vortex = static_cast<fw::PAVortexAffector*>(affector("Vortex", "vortex_aff_vector 0 1 0\nrotation_speed 2"));
    ASSERT_NE(vortex, nullptr);
    EXPECT_EQ(vortex->getRotationVector(), Vec3(0, 1, 0));
    // A plain number still ends up in an attribute object, so it is read back through getValue.
    // The time passed in makes no difference to a constant.
    EXPECT_EQ(vortex->getRotationSpeed()->getValue(0.0f), 2.0f);

    auto* jet = static_cast<fw::PAJetAffector*>(affector("Jet", "jet_aff_accel 4"));
    ASSERT_NE(jet, nullptr);
    EXPECT_EQ(jet->getDynAcceleration()->getValue(0.5f), 4.0f);
}

// Here the word after the keyword chooses the kind of attribute and the braces hold its
// parameters, where the test above gives a bare number.
TEST_F(PAForceColliderTranslatorTest, AttributeSectionsSetTheVortexSpeedAndTheJetAcceleration)
{
    auto* vortex =
        static_cast<fw::PAVortexAffector*>(affector("Vortex", "vortex_aff_speed dyn_random\n{\nmin 2\nmax 2\n}"));
    ASSERT_NE(vortex, nullptr);
    EXPECT_EQ(vortex->getRotationSpeed()->getKind(), fw::PADynamicAttribute::Random);

    auto* jet = static_cast<fw::PAJetAffector*>(
        affector("Jet", "acceleration dyn_curved_linear\n{\ncontrol_point 0 0\ncontrol_point 1 10\n}"));
    ASSERT_NE(jet, nullptr);
    EXPECT_EQ(jet->getDynAcceleration()->getKind(), fw::PADynamicAttribute::Curved);
    // The control points are (0, 0) and (1, 10), so halfway between them the line gives 0 + 10 *
    // 0.5 = 5. The tolerance leaves room for rounding in the interpolation.
    EXPECT_NEAR(jet->getDynAcceleration()->getValue(0.5f), 5.0f, 1e-4f);
}

TEST_F(PAForceColliderTranslatorTest, FailedChecksAndUnknownWordsAreUnreadAndChangeNothing)
{
    fw::PABoxCollider* box = fw::PABoxCollider::create();
    // In order: x is no number, inner_collision takes a single word, sphere and stick are not
    // among the accepted words, friction takes a single number, and radius is not a property of
    // this type. The last line is taken, so earlier refusals do not stop later properties.
    EXPECT_EQ(offer("BoxCollider", box,
                    "box_width x\ninner_collision true false\nintersection sphere\ncollision_type stick\nfriction 1 2\n"
                    "radius 3\nbox_height 7"),
              (std::vector<bool>{false, false, false, false, false, false, true}));
    EXPECT_EQ(box->getWidth(), 100.0f);
    EXPECT_FALSE(box->isInnerCollision());
    EXPECT_EQ(box->getIntersectionType(), PABaseCollider::POINT);
    EXPECT_EQ(box->getCollisionType(), PABaseCollider::BOUNCE);
    EXPECT_EQ(box->getFriction(), 0.0f);
    EXPECT_EQ(box->getHeight(), 7.0f);

    // The inter-particle collider reads none of the other colliders' words.
    fw::PAParticle3DInterParticleCollider* inter = fw::PAParticle3DInterParticleCollider::create();
    EXPECT_EQ(offer("InterParticleCollider", inter, "friction 0.5\ncollision_response sideways\nadjustment 2"),
              (std::vector<bool>{false, false, true}));
    EXPECT_EQ(inter->getFriction(), 0.0f);
    EXPECT_EQ(inter->getCollisionResponse(), fw::PAParticle3DInterParticleCollider::AVERAGE_VELOCITY);

    fw::PASineForceAffector* sine = fw::PASineForceAffector::create();
    // The vector lacks its third number, push is not an accepted word, max_frequency has no value,
    // and gravity is not a property of this type.
    EXPECT_EQ(offer("SineForce", sine, "force_vector 1 2\nforce_application push\nmax_frequency\ngravity 2"),
              (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(sine->getForceVector(), Vec3::ZERO);
    EXPECT_EQ(sine->getForceApplication(), fw::PABaseForceAffector::ADD);
    EXPECT_EQ(sine->getFrequencyMax(), 1.0f);

    fw::PAVortexAffector* vortex = fw::PAVortexAffector::create();
    EXPECT_EQ(offer("Vortex", vortex, "rotation_axis 1\nrotation_speed fast"), (std::vector<bool>{false, false}));
    EXPECT_EQ(vortex->getRotationVector(), Vec3::ZERO);
    // The speed attribute exists before any script sets it and gives 1, so callers can ask for its
    // value without a null check on this path.
    EXPECT_EQ(vortex->getRotationSpeed()->getValue(0.0f), 1.0f);
}

TEST_F(PAForceColliderTranslatorTest, ForceFieldKeywordsStoreTheirValuesWithoutBuildingTheField)
{
    // 65538 is 65536 + 2, so its low 16 bits leave the 2 expected for the octaves.
    auto* field = static_cast<fw::PAForceFieldAffector*>(
        affector("ForceField", "forcefield_type matrix\ndelta 0.5\nforce 20\noctaves 65538\nfrequency 2\n"
                               "amplitude 3\npersistence 4\nforcefield_size 8\nworldsize 10 20 30\n"
                               "ignore_negative_x true\nignore_negative_y true\nignore_negative_z true\n"
                               "movement 0 0 0\nmovement_frequency 2"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getForceFieldType(), fw::PAForceField::MATRIX);
    EXPECT_EQ(field->getDelta(), 0.5f);
    EXPECT_EQ(field->getForceScale(), 20.0f);
    // Cut to 16 bits.
    EXPECT_EQ(field->getOctaves(), 2);
    EXPECT_EQ(field->getFrequency(), 2.0);
    EXPECT_EQ(field->getAmplitude(), 3.0);
    EXPECT_EQ(field->getPersistence(), 4.0);
    EXPECT_EQ(field->getForceFieldSize(), 8u);
    EXPECT_EQ(field->getWorldSize(), Vec3(10, 20, 30));
    EXPECT_TRUE(field->isIgnoreNegativeX());
    EXPECT_TRUE(field->isIgnoreNegativeY());
    EXPECT_TRUE(field->isIgnoreNegativeZ());
    // The later of the two swing settings decides.
    EXPECT_TRUE(field->isMovementSet());
    // The settings stay in the affector. The field object inside it still has no factory and keeps
    // its own world size of 500 on each axis, although the affector already holds 10, 20, 30.
    EXPECT_EQ(field->getForceField().getFactory(), nullptr);
    EXPECT_EQ(field->getForceField().getOctaves(), 2);
    EXPECT_EQ(field->getForceField().getWorldSize(), Vec3(500, 500, 500));

    fw::PAForceFieldAffector* target = fw::PAForceFieldAffector::create();
    // The first six lines fail on an unknown word, on text in place of a number, on a vector with
    // two parts, or on a missing value. Only force 2 is taken, and the checks below expect
    // defaults for the rest.
    EXPECT_EQ(offer("ForceField", target,
                    "forcefield_type grid\noctaves many\ndelta x\nworldsize 1 2\nignore_negative_x\nmovement\n"
                    "force 2"),
              (std::vector<bool>{false, false, false, false, false, false, true}));
    EXPECT_EQ(target->getForceFieldType(), fw::PAForceField::REALTIME);
    EXPECT_EQ(target->getOctaves(), 2);
    EXPECT_EQ(target->getDelta(), 1.0f);
    EXPECT_EQ(target->getWorldSize(), Vec3(500, 500, 500));
    EXPECT_EQ(target->getForceScale(), 2.0f);
}

} // namespace
