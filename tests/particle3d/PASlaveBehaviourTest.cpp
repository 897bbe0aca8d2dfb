/*
 * Checks how a slave behaviour ties one particle to another: each update copies the master's
 * position and direction until the master carries the expired bit. The second test goes through a
 * whole technique, where prepare() fills the pool and every record gets its own copy of the
 * behaviour template. Copies, whether made for the pool or by clone(), start without a master,
 * since that link belongs to a single particle.
 */
#include <gtest/gtest.h>

#include <set>

#include "extensions/Particle3D/PA/behaviours/PABehaviourRegistry.h"
#include "extensions/Particle3D/PA/behaviours/PASlaveBehaviour.h"
#include "extensions/Particle3D/PA/emitters/PAPointEmitter.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace {

using fw::PAParticle3D;
using fw::PASlaveBehaviour;
using fw::Vec3;

TEST(PASlaveBehaviour, FollowsItsMasterUntilTheMasterExpires)
{
    PASlaveBehaviour* slave = PASlaveBehaviour::create();
    PAParticle3D particle;
    particle.position = Vec3(1, 1, 1);
    // With no master set, the update must leave the particle where it is.
    slave->updateBehaviour(&particle, 0.1f);
    EXPECT_EQ(particle.position, Vec3(1, 1, 1));

    PAParticle3D master;
    master.position = Vec3(5, 0, 0);
    master.direction = Vec3(0, 2, 0);
    slave->setMasterParticle(&master);
    slave->updateBehaviour(&particle, 0.1f);
    EXPECT_EQ(particle.position, Vec3(5, 0, 0));
    EXPECT_EQ(particle.direction, Vec3(0, 2, 0));

    // The master moves after it expires, so a copy that still followed it would show (9, 9, 9)
    // instead of the last position taken, (5, 0, 0).
    master.eventBits |= PAParticle3D::EVENT_EXPIRED;
    master.position = Vec3(9, 9, 9);
    slave->updateBehaviour(&particle, 0.1f);
    EXPECT_EQ(particle.position, Vec3(5, 0, 0));
}

TEST(PASlaveBehaviour, EveryRecordCarriesItsOwnCopyWithoutAMaster)
{
    fw::PAParticleSystem3D* technique = fw::PAParticleSystem3D::create();
    technique->setParticleQuota(5);
    technique->addEmitter(fw::PAPointEmitter::create());
    fw::PABehaviour* made = fw::PABehaviourRegistry::getInstance()->createBehaviour("Slave");
    ASSERT_NE(made, nullptr);
    auto* slaveTemplate = static_cast<PASlaveBehaviour*>(made);
    slaveTemplate->setBehaviourType("Slave");
    PAParticle3D master;
    // The template gets a master on purpose: only then does a null master in the copies show that
    // the pointer was left out.
    slaveTemplate->setMasterParticle(&master);
    technique->addBehaviourTemplate(slaveTemplate);
    technique->prepare();

    std::set<fw::PABehaviour*> copies;
    int records = 0;
    for (fw::Particle3D* record : technique->getParticlePool().getFreeParticleList()) {
        auto* particle = static_cast<PAParticle3D*>(record);
        ASSERT_EQ(particle->behaviours.size(), 1u);
        auto* copy = dynamic_cast<PASlaveBehaviour*>(particle->behaviours.front());
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, slaveTemplate);
        EXPECT_EQ(copy->getMasterParticle(), nullptr);
        EXPECT_EQ(copy->getBehaviourType(), "Slave");
        EXPECT_EQ(copy->getParticleSystem(), technique);
        // A set drops duplicates, so five entries for five records mean that no two particles
        // share a behaviour.
        copies.insert(copy);
        ++records;
    }
    EXPECT_EQ(records, 5);
    EXPECT_EQ(copies.size(), 5u);

    fw::PAParticleSystem3D* copy = technique->clone();
    ASSERT_EQ(copy->getBehaviourTemplates().size(), 1u);
    auto* copiedTemplate = dynamic_cast<PASlaveBehaviour*>(copy->getBehaviourTemplates().front());
    ASSERT_NE(copiedTemplate, nullptr);
    EXPECT_NE(copiedTemplate, slaveTemplate);
    EXPECT_EQ(copiedTemplate->getMasterParticle(), nullptr);
}

} // namespace
