/*
 * Tests the base behaviour of particle affectors through a subclass that logs which hooks were
 * reached: weighting by age, skipping excluded emitters, copying settings, deriving a position
 * from the owning system, and lookup by name. Most tests call the affector directly on particles
 * made on the stack; a particle system is created where position or lookup depends on it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extensions/Particle3D/PA/affectors/PAAffector.h"
#include "extensions/Particle3D/PA/emitters/PAPointEmitter.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace {

using fw::PAAffector;
using fw::PAParticle3D;
using fw::Vec3;

// Logs which hooks a particle reached.
struct LoggingAffector : PAAffector {
    // The object is handed to the autorelease pool, so tests use the pointer without deleting it.
    static LoggingAffector* create()
    {
        auto* affector = new LoggingAffector();
        affector->autorelease();
        return affector;
    }
    void affectParticle(PAParticle3D*, float) override { log.push_back("affect"); }
    void onFirstParticle(PAParticle3D*, float) override { log.push_back("first"); }
    std::vector<std::string> log;
};

TEST(PAAffector, SpecialisationWeightsByAge)
{
    struct Case {
        PAAffector::AffectSpecialisation specialisation;
        float lifeFraction;
        float factor;
    };
    // TTL_INCREASE gives the life fraction itself and TTL_DECREASE gives one minus it, so 0.99
    // becomes 0.01. DEFAULT ignores age.
    const Case cases[] = {
        {PAAffector::DEFAULT, 0.3f, 1.0f},        {PAAffector::TTL_INCREASE, 0.0f, 0.0f},
        {PAAffector::TTL_INCREASE, 0.99f, 0.99f}, {PAAffector::TTL_DECREASE, 0.0f, 1.0f},
        {PAAffector::TTL_DECREASE, 0.99f, 0.01f},
    };
    LoggingAffector* affector = LoggingAffector::create();
    for (const Case& c : cases) {
        affector->setAffectSpecialisation(c.specialisation);
        PAParticle3D particle;
        particle.lifeFraction = c.lifeFraction;
        EXPECT_NEAR(affector->specialisationFactor(&particle), c.factor, 1e-6f) << c.specialisation;
        // With no particle to read an age from, the factor is 1 under each specialisation.
        EXPECT_EQ(affector->specialisationFactor(nullptr), 1.0f);
    }
}

TEST(PAAffector, ExcludedEmittersSkipTheRuleButNotTheFirstParticleHook)
{
    LoggingAffector* affector = LoggingAffector::create();
    affector->excludeEmitter("a");
    affector->excludeEmitter("b");
    // Naming an emitter twice keeps one entry, and the order of first mention stays.
    affector->excludeEmitter("a");
    EXPECT_EQ(affector->getExcludedEmitters(), (std::vector<std::string>{"a", "b"}));

    fw::PAPointEmitter* b = fw::PAPointEmitter::create();
    b->setName("b");
    fw::PAPointEmitter* c = fw::PAPointEmitter::create();
    // Differs from the excluded "b" in case alone, which is enough for its particles to be
    // affected.
    c->setName("B");
    PAParticle3D fromB;
    fromB.emittedBy = b;
    PAParticle3D fromC;
    fromC.emittedBy = c;
    PAParticle3D orphan;
    // The exclusion stops "affect" but not "first", so this call logs one entry and the next logs
    // none. The last two calls log "affect" each; the orphan has no emitter that could be
    // excluded.
    affector->processParticle(&fromB, true, 0.1f);
    affector->processParticle(&fromB, false, 0.1f);
    affector->processParticle(&fromC, false, 0.1f);
    affector->processParticle(&orphan, false, 0.1f);
    EXPECT_EQ(affector->log, (std::vector<std::string>{"first", "affect", "affect"}));
}

TEST(PAAffector, CopyTakesTheSettingsButNotTheMass)
{
    LoggingAffector* affector = LoggingAffector::create();
    affector->setName("wind");
    affector->setTypeName("Gravity");
    affector->setPosition(Vec3(1, 2, 3));
    affector->setEnabled(false);
    affector->setMass(5.0f);
    affector->setAffectSpecialisation(PAAffector::TTL_DECREASE);
    affector->excludeEmitter("spray");
    affector->handleRescale(Vec3(2, 2, 2));
    LoggingAffector* copy = LoggingAffector::create();
    affector->copyInto(copy);
    EXPECT_EQ(copy->getName(), "wind");
    EXPECT_EQ(copy->getAffectorType(), "Gravity");
    EXPECT_EQ(copy->getLocalPosition(), Vec3(1, 2, 3));
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_EQ(copy->getAffectSpecialisation(), PAAffector::TTL_DECREASE);
    EXPECT_EQ(copy->getExcludedEmitters(), (std::vector<std::string>{"spray"}));
    EXPECT_EQ(copy->getAffectorScale(), Vec3(2, 2, 2));
    // The source was given 5, yet the copy keeps its own mass of 1.
    EXPECT_EQ(copy->getMass(), 1.0f);
    // Copying an affector into itself must keep the list; emptying the target before reading the
    // source would lose "spray".
    affector->copyInto(affector);
    EXPECT_EQ(affector->getExcludedEmitters(), (std::vector<std::string>{"spray"}));
}

TEST(PAAffector, DerivedPositionFollowsTheSystem)
{
    LoggingAffector* affector = LoggingAffector::create();
    affector->setPosition(Vec3(1, 0, 0));
    // Not yet attached to a system, so the derived position is the local one.
    EXPECT_EQ(affector->updateDerivedPosition(), Vec3(1, 0, 0));
    fw::PAParticleSystem3D* system = fw::PAParticleSystem3D::create();
    system->setPosition3D(Vec3(0, 0, 5));
    system->setRotationQuat(fw::Quaternion(Vec3(0, 0, 1), static_cast<float>(M_PI / 2)));
    system->addAffector(affector);
    affector->handleRescale(Vec3(3, 3, 3));
    // The offset (1, 0, 0) is scaled to (3, 0, 0), turned a quarter circle about z to (0, 3, 0)
    // and moved by the system's position to (0, 3, 5).
    const Vec3 derived = affector->updateDerivedPosition();
    EXPECT_NEAR(derived.x, 0.0f, 1e-5f);
    EXPECT_NEAR(derived.y, 3.0f, 1e-5f);
    EXPECT_NEAR(derived.z, 5.0f, 1e-5f);
}

TEST(PAAffector, SystemFindsTheFirstOfTwoWithOneName)
{
    fw::PAParticleSystem3D* system = fw::PAParticleSystem3D::create();
    LoggingAffector* first = LoggingAffector::create();
    LoggingAffector* second = LoggingAffector::create();
    first->setName("same");
    second->setName("same");
    system->addAffector(first);
    system->addAffector(second);
    // Both are in the system under the same name; the one added earlier is found.
    EXPECT_EQ(system->getAffector("same"), first);
}

} // namespace
