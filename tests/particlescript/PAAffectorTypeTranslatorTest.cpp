#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "extensions/Particle3D/PU/PAAffectorRegistry.h"
#include "extensions/Particle3D/PU/PAAlignAffector.h"
#include "extensions/Particle3D/PU/PACollisionAvoidanceAffector.h"
#include "extensions/Particle3D/PU/PAFlockCenteringAffector.h"
#include "extensions/Particle3D/PU/PALineAffector.h"
#include "extensions/Particle3D/PU/PAParticleFollower.h"
#include "extensions/Particle3D/PU/PAParticleSystem3D.h"
#include "extensions/Particle3D/PU/PAPathFollower.h"
#include "extensions/Particle3D/PU/PARandomiser.h"
#include "extensions/Particle3D/PU/PAVelocityMatchingAffector.h"

namespace {

using fw::PAAffector;
using fw::Vec3;

// Compiles affector sections inside a technique and hands them on as the
// technique's translator does, or offers a section's properties one by one
// to a type's translator.
class PAAffectorTypeTranslatorTest : public testing::Test {
protected:
    const fw::PAAbstractNodeList* compile(const std::string& text)
    {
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
        const fw::PAAbstractNodeList* nodes =
            compile("technique t\n{\naffector " + header + " a\n{\n" + settings + "\n}\n}\n");
        if (!nodes) {
            return nullptr;
        }
        auto* top = static_cast<fw::PAObjectAbstractNode*>(nodes->front());
        top->context = technique;
        fw::PAScriptTranslator dispatcher;
        for (fw::PAAbstractNode* child : top->children) {
            dispatcher.processNode(&compiler, child);
        }
        top->context = nullptr;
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
        const fw::PAAbstractNodeList* nodes = compile("affector " + type + " a\n{\n" + lines + "\n}\n");
        fw::PAScriptTranslator* translator = fw::PAAffectorRegistry::getInstance()->getTranslator(type);
        if (!nodes || !translator) {
            ADD_FAILURE() << type;
            return taken;
        }
        auto* section = static_cast<fw::PAObjectAbstractNode*>(nodes->front());
        section->context = target;
        for (fw::PAAbstractNode* child : section->children) {
            taken.push_back(translator->translateChildProperty(&compiler, child));
            EXPECT_FALSE(translator->translateChildObject(&compiler, child));
        }
        section->context = nullptr;
        return taken;
    }

    fw::PAScriptCompiler compiler;
    int serial = 0;
};

TEST_F(PAAffectorTypeTranslatorTest, RegistryMakesEveryMotionType)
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
        EXPECT_EQ(typeid(*copy), typeid(*made)) << name;
    }
    EXPECT_EQ(fw::PAAffectorRegistry::getInstance()->createAffector("line"), nullptr);
}

TEST_F(PAAffectorTypeTranslatorTest, MotionKeywordsAndTheirAliasesSetTheirValues)
{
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
    EXPECT_EQ(path->getSpline().getPoint(1), Vec3(1, 2, 3));

    auto* line = static_cast<fw::PALineAffector*>(
        affector("Line", "line_aff_max_deviation 3\ntime_step 0.25\nend 0 1 0\nline_aff_drift 0.4"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getMaxDeviation(), 3.0f);
    EXPECT_EQ(line->getTimeStep(), 0.25f);
    EXPECT_EQ(line->getEnd(), Vec3(0, 1, 0));
    EXPECT_EQ(line->getDrift(), 0.4f);

    auto* randomiser = static_cast<fw::PARandomiser*>(affector(
        "Randomiser", "max_deviation_x 1\nrand_aff_max_deviation_y 2\nmax_deviation_z 3\nrand_aff_time_step 0.5\n"
                      "use_direction false"));
    ASSERT_NE(randomiser, nullptr);
    EXPECT_EQ(randomiser->getMaxDeviationX(), 1.0f);
    EXPECT_EQ(randomiser->getMaxDeviationY(), 2.0f);
    EXPECT_EQ(randomiser->getMaxDeviationZ(), 3.0f);
    EXPECT_EQ(randomiser->getTimeStep(), 0.5f);
    EXPECT_FALSE(randomiser->isRandomDirection());
}

TEST_F(PAAffectorTypeTranslatorTest, FailedChecksAndUnknownKeywordsAreUnreadAndChangeNothing)
{
    fw::PALineAffector* line = fw::PALineAffector::create();
    EXPECT_EQ(offer("Line", line, "drift 1 2\nend 1 2\ntime_step x\nmax_deviation 2\nstep 3"),
              (std::vector<bool>{false, false, false, true, false}));
    EXPECT_EQ(line->getDrift(), 0.0f);
    EXPECT_EQ(line->getEnd(), Vec3::ZERO);
    EXPECT_EQ(line->getTimeStep(), 0.1f);

    fw::PARandomiser* randomiser = fw::PARandomiser::create();
    EXPECT_EQ(offer("Randomiser", randomiser, "use_direction\nmax_deviation_x 1 1\nradius 3"),
              (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(randomiser->isRandomDirection());

    fw::PAFlockCenteringAffector* flock = fw::PAFlockCenteringAffector::create();
    EXPECT_EQ(offer("FlockCentering", flock, "radius 3\nresize true"), (std::vector<bool>{false, false}));

    fw::PAPathFollower* path = fw::PAPathFollower::create();
    EXPECT_EQ(offer("PathFollower", path, "path_follower_point 1 2\npath_follower_point 1 2 3"),
              (std::vector<bool>{false, true}));
    EXPECT_EQ(path->getSpline().getNumPoints(), 1);
}

} // namespace
