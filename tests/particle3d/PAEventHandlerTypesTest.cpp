/*
 * Checks the particle event handlers, either by calling handle() directly or by letting an
 * observer run them during a technique's update. The simple handlers need only a particle on the
 * stack. Those that look up a component, stop the system or emit particles run in an effect with
 * two sibling techniques, and are mostly handed "a" while their target sits in "b". Tests that use
 * observers attach them first, then call start() so that the pools exist, and then force emissions
 * and step one technique by hand.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PAEventTestSupport.h"
#include "SceneGraphTestSupport.h"
#include "extensions/Particle3D/PA/affectors/PAAffector.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoAffectorEventHandler.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoEnableComponentEventHandler.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoExpireEventHandler.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoFreezeEventHandler.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoPlacementParticleEventHandler.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoScaleEventHandler.h"
#include "extensions/Particle3D/PA/eventhandlers/PADoStopSystemEventHandler.h"
#include "extensions/Particle3D/PA/eventhandlers/PAEventHandlerRegistry.h"
#include "extensions/Particle3D/PA/observers/PAOnEmissionObserver.h"
#include "extensions/Particle3D/PA/observers/PAOnExpireObserver.h"

namespace {

using fw::PADoPlacementParticleEventHandler;
using fw::PAParticle3D;
using fw::PAParticleSystem3D;
using Calls = std::vector<std::string>;

// Logs its hooks with the particle's life left (or "none").
struct LoggingAffector : fw::PAAffector {
    // The log is borrowed, so it must outlive the affector. The result is autoreleased: a caller
    // that wants to keep it has to add it to a technique.
    static LoggingAffector* create(const std::string& name, Calls* log)
    {
        auto* affector = new LoggingAffector();
        affector->setName(name);
        affector->log = log;
        affector->autorelease();
        return affector;
    }
    void beginUpdate(float) override { log->push_back("begin"); }
    void affectParticle(PAParticle3D* particle, float) override
    {
        // The life is cut to a whole number, so 4.0 gives "affect 4" and 0.05 would give "affect
        // 0". A null particle is logged rather than dereferenced, so a handler that passes one on
        // fails the comparison instead of crashing the test.
        log->push_back(particle ? "affect " + std::to_string(static_cast<int>(particle->timeToLive)) : "none");
    }
    void endUpdate(float) override { log->push_back("end"); }
    Calls* log = nullptr;
};

TEST(PAEventHandlerTypes, EveryTypeIsMadeFromItsScriptName)
{
    const char* const names[] = {"DoAffector",          "DoEnableComponent", "DoExpire",    "DoFreeze",
                                 "DoPlacementParticle", "DoScale",           "DoStopSystem"};
    auto* registry = fw::PAEventHandlerRegistry::getInstance();
    for (const char* name : names) {
        // Each script name has to be known twice: once to find the translator that reads the
        // script block, once to create the handler itself.
        EXPECT_NE(registry->getTranslator(name), nullptr) << name;
        EXPECT_NE(registry->createEventHandler(name), nullptr) << name;
    }
}

TEST(PAEventHandlerTypes, ScaleShortensLifeOrSpeedsUpByItsRatePerSecond)
{
    auto* handler = fw::PADoScaleEventHandler::create();
    PAParticle3D particle;
    particle.timeToLive = 8.0f;
    // The y part is negative to show that the velocity mode scales the vector: -20 grows to -22,
    // where adding a fixed amount would bring it nearer to zero.
    particle.direction.set(10.0f, -20.0f, 0.0f);
    handler->handle(nullptr, &particle, 0.5f); // 0.2 x 0.5: a tenth of the life left
    EXPECT_FLOAT_EQ(particle.timeToLive, 7.2f);
    EXPECT_EQ(particle.direction, fw::Vec3(10.0f, -20.0f, 0.0f));

    // Until this call the handler works on the time to live, its default. From here on the life
    // must stay at 7.2 while the direction grows by a tenth.
    handler->setScaleType(fw::PADoScaleEventHandler::VELOCITY);
    handler->handle(nullptr, &particle, 0.5f);
    EXPECT_FLOAT_EQ(particle.direction.x, 11.0f);
    EXPECT_FLOAT_EQ(particle.direction.y, -22.0f);
    EXPECT_FLOAT_EQ(particle.timeToLive, 7.2f);
    // There is nothing to compare here; the call passes by returning, as a run about the technique
    // has no particle.
    handler->handle(nullptr, nullptr, 0.5f);
}

TEST(PAEventHandlerTypes, ExpireAndFreezeActOnTheParticleOnly)
{
    PAParticle3D particle;
    fw::PADoExpireEventHandler::create()->handle(nullptr, &particle, 0.1f);
    EXPECT_EQ(particle.timeToLive, 0.0f);
    fw::PADoFreezeEventHandler::create()->handle(nullptr, &particle, 0.1f);
    EXPECT_TRUE(particle.frozen);
    // Both handlers must also accept a run without a particle, and do nothing then.
    fw::PADoExpireEventHandler::create()->handle(nullptr, nullptr, 0.1f);
    fw::PADoFreezeEventHandler::create()->handle(nullptr, nullptr, 0.1f);
}

// An effect with techniques "a" and "b", each with a forced-only emitter
// ("ea", "eb"), started.
class PAEventHandlerEffectTest : public fw::test::SceneGraphTest {
protected:
    // The effect is retained because nothing else holds it once the autorelease pool is cleared.
    // The techniques need no retain, since they are its children.
    void SetUp() override
    {
        SceneGraphTest::SetUp();
        effect = PAParticleSystem3D::create();
        effect->retain();
        a = technique("a");
        b = technique("b");
    }
    // The effect goes before the base fixture takes the scene down, so its destruction still finds
    // that environment in place.
    void TearDown() override
    {
        effect->release();
        SceneGraphTest::TearDown();
    }
    // The returned pointer is borrowed from the effect and stays good only while the technique is
    // its child. The emitter is named after it: "a" gets "ea".
    PAParticleSystem3D* technique(const std::string& name)
    {
        PAParticleSystem3D* t = PAParticleSystem3D::create();
        t->setName(name);
        t->addEmitter(fw::test::forcedOnlyEmitter("e" + name));
        effect->addChild(t);
        return t;
    }
    // Objects that only the autorelease pool holds go now.
    static void drainAutoreleased() { fw::PoolManager::getInstance()->getCurrentPool()->clear(); }
    // The updates take zero seconds, so nothing ages. Each technique is stepped on its own, which
    // lets a test later advance one and leave the other untouched. Call it after observers,
    // affectors and quotas are set.
    void start()
    {
        effect->startParticleSystem();
        a->update(0.0f); // prepares the pools
        b->update(0.0f);
    }
    // Copies the pointers out of the active list, so a caller can loop while the pool changes. The
    // copy does not follow later updates: take a new one after each step.
    std::vector<PAParticle3D*> alive(PAParticleSystem3D* t)
    {
        std::vector<PAParticle3D*> records;
        for (auto* p : t->getParticlePool().getActiveParticleList()) {
            records.push_back(static_cast<PAParticle3D*>(p));
        }
        return records;
    }

    // This is the one reference the fixture owns; the two technique pointers below are borrowed
    // through it.
    PAParticleSystem3D* effect = nullptr;
    PAParticleSystem3D* a = nullptr;
    PAParticleSystem3D* b = nullptr;
    Calls log;
};

// The handler only sets the life to zero and removes nothing itself. The three particles are
// therefore still counted after the step in which they are seen, and go in the expiry test of the
// following update.
TEST_F(PAEventHandlerEffectTest, ExpireOnEmissionKillsEachParticleAtTheNextExpiryTest)
{
    auto* observer = fw::PAOnEmissionObserver::create();
    observer->addEventHandler(fw::PADoExpireEventHandler::create());
    a->addObserver(observer);
    start();
    a->forceEmission(a->getEmitter("ea"), 3);
    a->update(0.1f); // the emission step: the observer sees them emitted
    EXPECT_EQ(a->getAliveParticleCount(), 3);
    for (PAParticle3D* p : alive(a)) {
        EXPECT_LE(p->timeToLive, 0.0f);
    }
    a->update(0.1f);
    EXPECT_EQ(a->getAliveParticleCount(), 0);
}

TEST_F(PAEventHandlerEffectTest, AffectorIsFoundInASiblingTechniqueAndGetsNoNullParticle)
{
    b->addAffector(LoggingAffector::create("push", &log));
    auto* handler = fw::PADoAffectorEventHandler::create();
    handler->setAffectorName("push");
    start();
    // start() has already updated "b" with the affector attached, which can log calls of its own.
    log.clear();
    PAParticle3D particle;
    particle.timeToLive = 4.0f;
    handler->handle(a, &particle, 0.1f);
    handler->handle(a, nullptr, 0.1f);
    // With this set, the handler wraps the particle call in beginUpdate() and endUpdate(); without
    // it, only affectParticle() runs. The log must hold one entry from the first run, none from
    // the null one and three from this one.
    handler->setPrePost(true);
    handler->handle(a, &particle, 0.1f);
    // The name changes after a successful search, so an affector remembered from before must not
    // be run under the new name.
    handler->setAffectorName("missing");
    handler->handle(a, &particle, 0.1f);
    EXPECT_EQ(log, (Calls{"affect 4", "begin", "affect 4", "end"}));
}

TEST_F(PAEventHandlerEffectTest, EnableComponentFindsEachKindByItsName)
{
    // An affector named like the technique must not be taken for it.
    auto* decoy = LoggingAffector::create("b", &log);
    // The decoy goes into "a", the technique handed to the handler, where a search by name alone
    // would meet it before reaching technique "b".
    a->addAffector(decoy);
    auto* watcher = fw::PAOnExpireObserver::create();
    watcher->setName("w");
    b->addObserver(watcher);
    start();

    struct Case {
        fw::PADoEnableComponentEventHandler::ComponentType type;
        const char* name;
        // A function rather than a value, because the state is read again after each run of the
        // handler.
        std::function<bool()> enabled;
    };
    const Case cases[] = {
        {fw::PADoEnableComponentEventHandler::TECHNIQUE_COMPONENT, "b", [&] { return b->isEnabled(); }},
        {fw::PADoEnableComponentEventHandler::EMITTER_COMPONENT, "eb",
         [&] { return b->getEmitter("eb")->isEnabled(); }},
        {fw::PADoEnableComponentEventHandler::AFFECTOR_COMPONENT, "b", [&] { return decoy->isEnabled(); }},
        {fw::PADoEnableComponentEventHandler::OBSERVER_COMPONENT, "w", [&] { return watcher->isEnabled(); }},
    };
    // Each component is switched off and then on again, so a handler that ignores the flag fails
    // one of the two checks. Three of the four targets sit in "b" although "a" is passed in; only
    // the affector belongs to "a".
    for (const Case& c : cases) {
        auto* handler = fw::PADoEnableComponentEventHandler::create();
        handler->setComponentType(c.type);
        handler->setComponentName(c.name);
        handler->setComponentEnabled(false);
        const bool decoyBefore = decoy->isEnabled();
        handler->handle(a, nullptr, 0.1f);
        EXPECT_FALSE(c.enabled()) << c.type;
        // Limited to the technique case because the affector case is meant to change the decoy.
        // The technique passed in must stay enabled too: it is where the search starts, not the
        // target.
        if (c.type == fw::PADoEnableComponentEventHandler::TECHNIQUE_COMPONENT) {
            EXPECT_EQ(decoy->isEnabled(), decoyBefore);
            EXPECT_TRUE(a->isEnabled());
        }
        handler->setComponentEnabled(true);
        handler->handle(a, nullptr, 0.1f);
        EXPECT_TRUE(c.enabled()) << c.type;
    }
}

TEST_F(PAEventHandlerEffectTest, StopSystemStopsTheEffectNotALoneTechnique)
{
    start();
    // The handler is given a child technique, yet the state that must change is that of the parent
    // effect.
    fw::PADoStopSystemEventHandler::create()->handle(a, nullptr, 0.1f);
    EXPECT_EQ(effect->getState(), static_cast<int>(fw::ParticleSystem3D::State::STOPPED));

    PAParticleSystem3D* lone = PAParticleSystem3D::create();
    lone->startParticleSystem();
    fw::PADoStopSystemEventHandler::create()->handle(lone, nullptr, 0.1f);
    EXPECT_EQ(lone->getState(), static_cast<int>(fw::ParticleSystem3D::State::RUNNING));
    // A system without a parent is left running by the handler, so the test stops it by hand.
    lone->stopParticleSystem();
}

// A handler on an OnExpire observer of "a" that emits from "eb".
PADoPlacementParticleEventHandler* placeOnExpiry(PAParticleSystem3D* a, unsigned int count)
{
    auto* observer = fw::PAOnExpireObserver::create();
    auto* handler = PADoPlacementParticleEventHandler::create();
    // This emitter belongs to "b", so the handler has to search beyond the technique it runs for.
    // A test may still set another name before the first run.
    handler->setForceEmitterName("eb");
    handler->setNumberOfParticles(count);
    observer->addEventHandler(handler);
    a->addObserver(observer);
    return handler;
}

TEST_F(PAEventHandlerEffectTest, PlacementEmitsAtEachDyingParticleAndOnlyForcedEmissionsInherit)
{
    PADoPlacementParticleEventHandler* handler = placeOnExpiry(a, 5);
    handler->_inheritTimeToLive = true;
    start();
    a->forceEmission(a->getEmitter("ea"), 2);
    std::vector<PAParticle3D*> dying = alive(a);
    dying[0]->position.set(10.0f, 0.0f, 0.0f);
    dying[1]->position.set(-10.0f, 5.0f, 0.0f);
    for (PAParticle3D* p : dying) {
        // A life of 0.05 s ends within the 0.1 s step, so both particles die in the same update.
        // With no direction they do not drift from the positions set above, which are compared
        // exactly below.
        p->timeToLive = 0.05f;
        p->direction.set(0.0f, 0.0f, 0.0f);
    }
    // Only "a" is stepped. The ten particles in "b", two deaths times five, thus come from the
    // handler alone and have not moved or aged since.
    a->update(0.1f);
    EXPECT_EQ(a->getAliveParticleCount(), 0);
    ASSERT_EQ(b->getAliveParticleCount(), 10);
    EXPECT_EQ(handler->getSystem(), b);
    int atFirst = 0;
    int atSecond = 0;
    for (PAParticle3D* p : alive(b)) {
        atFirst += p->position == fw::Vec3(10.0f, 0.0f, 0.0f) && p->emissionPosition == p->position;
        atSecond += p->position == fw::Vec3(-10.0f, 5.0f, 0.0f);
        // The emitter's own setting is 10 s, so a life below 0.1 can only have been inherited.
        EXPECT_LT(p->timeToLive, 0.1f); // the dying particle's life was handed on
    }
    EXPECT_EQ(atFirst, 5);
    EXPECT_EQ(atSecond, 5);

    // An emission the handler did not force inherits nothing.
    b->forceEmission(b->getEmitter("eb"), 1);
    for (PAParticle3D* p : alive(b)) {
        // Tells the new particle, with its 10 s, from the ten that inherited at most 0.05 s.
        if (p->timeToLive > 1.0f) {
            EXPECT_EQ(p->position, fw::Vec3::ZERO);
        }
    }
}

// Here the handler emits into the very pool whose dying particles are being processed, so the
// active list changes during the expiry pass.
TEST_F(PAEventHandlerEffectTest, PlacementIntoTheDyingParticlesOwnTechniqueKeepsItsPoolSound)
{
    PADoPlacementParticleEventHandler* handler = placeOnExpiry(a, 3);
    handler->setForceEmitterName("ea");
    // Set before start(), which prepares the pool. Four deaths ask for twelve particles, more than
    // the quota of eight allows.
    a->setParticleQuota(8);
    start();
    a->forceEmission(a->getEmitter("ea"), 4);
    for (PAParticle3D* p : alive(a)) {
        p->timeToLive = 0.05f;
    }
    a->update(0.1f); // four die, each asks for three more: the pool holds eight
    EXPECT_EQ(handler->getSystem(), a);
    EXPECT_LE(a->getAliveParticleCount(), 8);
    // Only bounds are checked, because the exact number depends on how many slots are free when
    // each death is handled.
    EXPECT_GT(a->getAliveParticleCount(), 0);
    for (int i = 0; i < 3; ++i) {
        a->update(0.1f);
    }
    EXPECT_LE(a->getAliveParticleCount(), 8);
}

TEST_F(PAEventHandlerEffectTest, ACopiedPlacementHandlerSearchesAgain)
{
    PADoPlacementParticleEventHandler* handler = placeOnExpiry(a, 1);
    handler->_inheritColour = true;
    start();
    PAParticle3D particle;
    // The first run does the search and makes the handler a listener of the technique it finds.
    handler->handle(a, &particle, 0.1f);
    ASSERT_TRUE(handler->isFound());

    auto* copy = PADoPlacementParticleEventHandler::create();
    handler->copyAttributesTo(copy);
    // Settings are copied, the search result is not. A copy that took over the pointer would not
    // be in the technique's listener list and would never hear of its end.
    EXPECT_FALSE(copy->isFound());
    EXPECT_EQ(copy->getSystem(), nullptr);
    EXPECT_EQ(copy->getForceEmitterName(), "eb");
    EXPECT_TRUE(copy->_inheritColour);
    copy->handle(a, &particle, 0.1f);
    EXPECT_EQ(copy->getSystem(), b);
    // The original and the copy are each registered once.
    EXPECT_EQ(b->getListeners().size(), 2u);
}

TEST_F(PAEventHandlerEffectTest, PlacementHandlerAndTechniqueNeverOutliveEachOthersListenerEntry)
{
    // The handler goes first: it leaves the technique it listens to.
    PAParticle3D particle;
    {
        auto* handler = PADoPlacementParticleEventHandler::create();
        handler->setForceEmitterName("eb");
        // After the drain below this is the last reference, so release() destroys the handler at a
        // known point, while "b" is still alive.
        handler->retain();
        start();
        handler->handle(a, &particle, 0.1f);
        ASSERT_EQ(b->getListeners().size(), 1u);
        drainAutoreleased();
        handler->release();
        EXPECT_TRUE(b->getListeners().empty());
        b->forceEmission(b->getEmitter("eb"), 1); // would reach a freed listener
    }
    // The technique goes first: the handler forgets it and searches again.
    auto* handler = PADoPlacementParticleEventHandler::create();
    handler->retain();
    handler->setForceEmitterName("eb");
    handler->handle(a, &particle, 0.1f);
    ASSERT_EQ(handler->getSystem(), b);
    effect->removeChild(b);
    // The fixture's pointer is cleared because the technique is destroyed by the time the drain is
    // done.
    b = nullptr;
    drainAutoreleased();
    EXPECT_EQ(handler->getSystem(), nullptr);
    EXPECT_FALSE(handler->isFound());
    // The emitter left with "b", so the repeated search must come back empty without touching the
    // old pointer.
    handler->handle(a, &particle, 0.1f);
    EXPECT_FALSE(handler->isFound());
    handler->release();
}

} // namespace
