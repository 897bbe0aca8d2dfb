/*
 * Runs an effect in which a slave technique answers the emissions of a master technique. The slave
 * emitter finds its master by name among the effect's children and listens to it; each master
 * particle that passes the emitter name filter then starts one slave particle, whose behaviour
 * points back at that master particle. Because the slave side holds pointers into the master's
 * pool, several tests take one side away first and check that neither keeps a link to the other.
 * The fixture starts the effect and updates both techniques once before a test forces any
 * emission.
 */
#include <gtest/gtest.h>

#include <set>

#include "RandomSeed.h"
#include "base/AutoreleasePool.h"
#include "extensions/Particle3D/PA/behaviours/PASlaveBehaviour.h"
#include "extensions/Particle3D/PA/emitters/FWPABoxEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAPointEmitter.h"
#include "extensions/Particle3D/PA/emitters/PASlaveEmitter.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeFixed.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace {

using fw::PAParticle3D;
using fw::PAParticleSystem3D;
using fw::PASlaveBehaviour;
using fw::PASlaveEmitter;
using fw::Vec3;

using fw::pa_component::fixedAttribute;

PASlaveBehaviour* slaveOf(const PAParticle3D* particle)
{
    // The cast is unchecked: it holds because the fixture gives the slave technique one behaviour
    // template, a slave behaviour, so the front entry is of that type. A particle without
    // behaviours gives null.
    return particle->behaviours.empty() ? nullptr : static_cast<PASlaveBehaviour*>(particle->behaviours.front());
}

// An effect of two techniques: "master", whose box emitter "a" emits at
// random places, and "slave", whose slave emitter listens to "master" and
// whose particles carry a slave behaviour.
class PASlaveEmitterTest : public testing::Test {
protected:
    void SetUp() override
    {
        fw::test::seedRandom(3);
        // Only the effect and what it holds keep the parts alive, so a
        // removed technique goes at once.
        fw::AutoreleasePool scope;
        effect = PAParticleSystem3D::create();
        // This reference outlives the scope's pool and is given back in TearDown. The techniques,
        // emitters and behaviour need none, because they are held through the effect.
        effect->retain();
        master = technique("master");
        slave = technique("slave");
        box = fw::FWPABoxEmitter::create();
        box->setName("a");
        // At rate 0 the box emits nothing by itself, so the counts in the tests come from
        // forceEmission or from a rate set by the test.
        box->setDynEmissionRate(fixedAttribute(0.0f));
        master->addEmitter(box);
        emitter = PASlaveEmitter::create();
        emitter->setMasterTechniqueName("master");
        slave->addEmitter(emitter);
        PASlaveBehaviour* behaviour = PASlaveBehaviour::create();
        behaviour->setBehaviourType("Slave");
        slave->addBehaviourTemplate(behaviour);
        effect->startParticleSystem();
        // Updates of zero length get both techniques ready without letting time pass. The
        // unprepare test uses the same call to make the master usable again.
        slave->update(0.0f);
        master->update(0.0f);
    }

    void TearDown() override { effect->release(); }

    PAParticleSystem3D* technique(const std::string& name)
    {
        PAParticleSystem3D* made = PAParticleSystem3D::create();
        made->setName(name);
        // The quota leaves room above the largest count a test expects, 20, so a missing particle
        // is not a matter of a full pool.
        made->setParticleQuota(40);
        effect->addChild(made);
        return made;
    }

    PAParticleSystem3D* effect = nullptr;
    PAParticleSystem3D* master = nullptr;
    PAParticleSystem3D* slave = nullptr;
    fw::FWPABoxEmitter* box = nullptr;
    PASlaveEmitter* emitter = nullptr;
};

TEST_F(PASlaveEmitterTest, EmitsOneParticleAtEachMasterParticleInTheSameUpdate)
{
    EXPECT_EQ(emitter->getMasterTechnique(), master);
    box->setDynEmissionRate(fixedAttribute(200.0f));
    // 200 particles a second over 0.1 s make 20. The slave is not updated here, so its 20
    // particles must come from the master's own update.
    master->update(0.1f);
    ASSERT_EQ(master->getAliveParticleCount(), 20);
    EXPECT_EQ(slave->getAliveParticleCount(), 20);

    std::set<const PAParticle3D*> masters;
    for (const fw::Particle3D* record : slave->getParticlePool().getActiveParticleList()) {
        auto* particle = static_cast<const PAParticle3D*>(record);
        PASlaveBehaviour* behaviour = slaveOf(particle);
        ASSERT_NE(behaviour, nullptr);
        const PAParticle3D* masterParticle = behaviour->getMasterParticle();
        ASSERT_NE(masterParticle, nullptr);
        EXPECT_EQ(particle->emissionPosition, masterParticle->emissionPosition);
        EXPECT_EQ(particle->emittedBy, emitter);
        masters.insert(masterParticle);
    }
    // Twenty different masters for twenty slaves: if two slaves shared one, the set would be
    // smaller.
    EXPECT_EQ(masters.size(), 20u);
    EXPECT_FALSE(emitter->isEnabled());
}

TEST_F(PASlaveEmitterTest, AMasterEmitterNameFiltersTheMastersParticles)
{
    fw::PAPointEmitter* other = fw::PAPointEmitter::create();
    other->setName("b");
    master->addEmitter(other);
    // The name is set after the start and still takes effect on the next emission: five particles
    // of "b" get no answer, three of "a" get three.
    emitter->setMasterEmitterName("a");
    master->forceEmission(other, 5);
    EXPECT_EQ(slave->getAliveParticleCount(), 0);
    master->forceEmission(box, 3);
    EXPECT_EQ(slave->getAliveParticleCount(), 3);
}

TEST_F(PASlaveEmitterTest, StaysDisabledAcrossRestarts)
{
    EXPECT_FALSE(emitter->isEnabled());
    // A restart could switch emitters back on; a slave emitter must stay off, as it emits in
    // answer to its master and not by a rate of its own.
    effect->startParticleSystem();
    EXPECT_FALSE(emitter->isEnabled());
    slave->update(0.1f);
    EXPECT_FALSE(emitter->isEnabled());
    EXPECT_EQ(slave->getAliveParticleCount(), 0);
}

TEST_F(PASlaveEmitterTest, SlaveParticlesForgetMastersWhoseTechniqueUnpreparesOrGoes)
{
    master->forceEmission(box, 4);
    ASSERT_EQ(slave->getAliveParticleCount(), 4);
    // Unpreparing takes the master's records away while the four slave particles live on, so their
    // master pointers have to be cleared.
    master->unprepare();
    for (const fw::Particle3D* record : slave->getParticlePool().getActiveParticleList()) {
        EXPECT_EQ(slaveOf(static_cast<const PAParticle3D*>(record))->getMasterParticle(), nullptr);
    }

    master->update(0.0f);
    master->forceEmission(box, 4);
    // Four particles from before and four new ones: the earlier slaves outlived their masters.
    ASSERT_EQ(slave->getAliveParticleCount(), 8);
    // The master's records are deleted with it; the slave's particles must
    // not follow them afterwards.
    effect->removeChild(master);
    EXPECT_EQ(emitter->getMasterTechnique(), nullptr);
    for (const fw::Particle3D* record : slave->getParticlePool().getActiveParticleList()) {
        EXPECT_EQ(slaveOf(static_cast<const PAParticle3D*>(record))->getMasterParticle(), nullptr);
    }
    // An update after the removal runs the slave behaviours with no master, which must neither
    // fail nor end the particles.
    slave->update(0.1f);
    EXPECT_EQ(slave->getAliveParticleCount(), 8);
}

TEST_F(PASlaveEmitterTest, ASlaveThatGoesFirstLeavesNoListenerBehind)
{
    ASSERT_EQ(master->getListeners().size(), 1u);
    // The fixture's autorelease pool is already gone, so the removal destroys the slave technique
    // and its emitter at once. A listener left on the master would be called by the next
    // forceEmission.
    effect->removeChild(slave);
    EXPECT_TRUE(master->getListeners().empty());
    master->forceEmission(box, 2);
    EXPECT_EQ(master->getAliveParticleCount(), 2);
}

TEST_F(PASlaveEmitterTest, AnEmitterKeptAfterItsTechniqueGoesNoLongerEmits)
{
    // The extra reference lets the emitter outlive its technique. It must then know of no
    // technique, so that the master's emission finds nothing to emit into.
    emitter->retain();
    effect->removeChild(slave);
    EXPECT_EQ(emitter->getParticleSystem3D(), nullptr);
    master->forceEmission(box, 2);
    EXPECT_EQ(master->getAliveParticleCount(), 2);
    emitter->release();
    // The last release destroys the emitter, after which the master must hold no listener.
    EXPECT_TRUE(master->getListeners().empty());
}

TEST_F(PASlaveEmitterTest, ASlaveOfItsOwnTechniqueAnswersOnlyOtherEmittersParticles)
{
    fw::AutoreleasePool scope;
    PASlaveEmitter* own = PASlaveEmitter::create();
    own->setMasterTechniqueName("master");
    master->addEmitter(own);
    // The new emitter joined a running technique, so the technique is started and updated again to
    // let it find its master, here the technique it sits in.
    master->startParticleSystem();
    master->update(0.0f);
    master->forceEmission(box, 3);
    // Three of the box, three answers; the answers start no more.
    EXPECT_EQ(master->getAliveParticleCount(), 6);
}

TEST_F(PASlaveEmitterTest, ANameMatchingNoSiblingLeavesTheSlaveSilent)
{
    fw::AutoreleasePool scope;
    PAParticleSystem3D* lone = technique("lone");
    PASlaveEmitter* silent = PASlaveEmitter::create();
    silent->setMasterTechniqueName("nobody");
    lone->addEmitter(silent);
    lone->startParticleSystem();
    lone->update(0.1f);
    EXPECT_EQ(silent->getMasterTechnique(), nullptr);
    EXPECT_FALSE(silent->isEnabled());
    EXPECT_EQ(lone->getAliveParticleCount(), 0);

    // The copy takes the configured name but not the technique found through it, since it belongs
    // to no effect yet and has to look for itself.
    PASlaveEmitter* copy = static_cast<PASlaveEmitter*>(emitter->clone());
    EXPECT_EQ(copy->getMasterTechniqueName(), "master");
    EXPECT_FALSE(copy->isMasterEmitterNameSet());
    EXPECT_EQ(copy->getMasterTechnique(), nullptr);
}

} // namespace
