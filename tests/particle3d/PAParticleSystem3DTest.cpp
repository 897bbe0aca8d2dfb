/*
 * Tests a technique from emission to expiry, with test doubles for its emitter, render, observer
 * and listeners that write to a shared log or count their calls. The usual path is to start the
 * system, update once so that the pools are filled, force an emission and then step on with chosen
 * frame times. Pools hold a fixed number of records that move between an active and a free list,
 * and many expectations compare those two sizes. Later tests cover effects with child techniques,
 * records that carry a copied emitter or technique, clones, and a system that is removed by its
 * own listener.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SceneGraphTestSupport.h"
#include "base/Scheduler.h"
#include "extensions/Particle3D/PA/affectors/PAAffector.h"
#include "extensions/Particle3D/PA/behaviours/PABehaviour.h"
#include "extensions/Particle3D/PA/emitters/PAEmitter.h"
#include "extensions/Particle3D/PA/observers/PAObserver.h"
#include "extensions/Particle3D/PA/renderers/PARender.h"
#include "extensions/Particle3D/PA/system/PAListener.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace {

using fw::PAEmitter;
using fw::PAParticle3D;
using fw::PAParticleSystem3D;
using Calls = std::vector<std::string>;
using State = fw::ParticleSystem3D::State;

// An emitter that asks for perFrame particles and sends them along +y at
// speed for ttl seconds; it logs its run hooks.
struct TestEmitter : PAEmitter {
    // The log is borrowed and may be null for tests that do not look at the run hooks.
    static TestEmitter* create(const std::string& name, Calls* log)
    {
        auto* emitter = new TestEmitter();
        emitter->setName(name);
        emitter->setEmitterType("Test");
        emitter->log = log;
        emitter->autorelease();
        return emitter;
    }
    PAEmitter* clone() override
    {
        TestEmitter* copy = create(_name, log);
        copyInto(copy);
        copy->perFrame = perFrame;
        copy->ttl = ttl;
        return copy;
    }
    void handleSystemStart() override { note("start"); }
    void handleSystemStop() override { note("stop"); }
    void handleSystemPause() override { note("pause"); }
    void handleSystemResume() override { note("resume"); }
    // Ignores the frame time, so the number asked for is the same in a frame of any length.
    unsigned int requestedParticleCount(float) override { return perFrame; }
    void initEmittedParticle(PAParticle3D* particle) override
    {
        // The base runs first, so the values set below are the ones that remain.
        PAEmitter::initEmittedParticle(particle);
        particle->position = _position;
        particle->direction = fw::Vec3(0, speed, 0);
        // Life left and total life start equal, so the particle begins at age zero.
        particle->timeToLive = particle->totalTimeToLive = ttl;
    }
    void note(const std::string& what)
    {
        if (log) {
            log->push_back(_name + ":" + what);
        }
    }
    unsigned short perFrame = 0;
    float ttl = 1.0f;
    float speed = 10.0f;
    Calls* log = nullptr;
};

struct TestRender : fw::PARender {
    // Unlike the emitter's log, this one must not be null: the render writes to it without asking.
    static TestRender* create(Calls* log)
    {
        auto* render = new TestRender();
        render->log = log;
        render->autorelease();
        return render;
    }
    void setAutoRotate(bool autoRotate) { _autoRotate = autoRotate; }
    fw::PARender* clone() override
    {
        TestRender* copy = create(log);
        copyAttributesTo(copy);
        return copy;
    }
    void render(fw::Renderer*, const fw::Mat4&, fw::ParticleSystem3D* system) override
    {
        log->push_back("render " + std::to_string(system->getAliveParticleCount()));
    }
    // Logs before calling the base, so the entry marks the moment at which the system reached the
    // render.
    void handleSystemStart() override
    {
        log->push_back("render:start");
        PARender::handleSystemStart();
    }
    void handleSystemStop() override
    {
        log->push_back("render:stop");
        PARender::handleSystemStop();
    }
    Calls* log = nullptr;
};

struct Listener : fw::PAListener {
    void onParticleEmitted(PAParticleSystem3D*, PAParticle3D*) override { ++emitted; }
    void onParticleExpired(PAParticleSystem3D*, PAParticle3D* particle) override
    {
        ++expired;
        // The flag must already be set when the listener is told, so that a listener can rely on
        // it.
        EXPECT_TRUE(particle->eventBits & PAParticle3D::EVENT_EXPIRED);
    }
    int emitted = 0;
    int expired = 0;
};

// Logs each particle it is shown, with its life left, whether it just
// expired and whether it came first in the step.
struct TestObserver : fw::PAObserver {
    static TestObserver* create(Calls* log)
    {
        auto* observer = new TestObserver();
        observer->log = log;
        observer->autorelease();
        return observer;
    }
    // Replaces the base update and with it the type filter, the interval and the handlers, so each
    // particle the technique shows is logged.
    void updateObserver(PAParticle3D* particle, float, bool firstParticle) override
    {
        const bool expired = (particle->eventBits & PAParticle3D::EVENT_EXPIRED) != 0;
        // Life is logged in whole tenths of a second, cut off: 0.5 s becomes 5.
        log->push_back(std::string("seen ") + std::to_string(static_cast<int>(particle->timeToLive * 10)) +
                       (expired ? " expired" : "") + (firstParticle ? " first" : ""));
    }
    bool observe(PAParticle3D*, float) override { return false; }
    Calls* log = nullptr;
};

// Logs expiries into the same log as the observer.
struct ExpiryLog : fw::PAListener {
    explicit ExpiryLog(Calls* log) : log(log) {}
    void onParticleEmitted(PAParticleSystem3D*, PAParticle3D*) override {}
    void onParticleExpired(PAParticleSystem3D*, PAParticle3D*) override { log->push_back("expired"); }
    Calls* log;
};

// A technique whose copies keep copies of its emitters, as they do once
// the emitter types are registered.
struct CopyingTechnique : PAParticleSystem3D {
    static CopyingTechnique* create()
    {
        auto* technique = new CopyingTechnique();
        technique->init();
        technique->autorelease();
        return technique;
    }
    PAParticleSystem3D* clone() override
    {
        CopyingTechnique* copy = create();
        // Copying the attributes replaces what the target held, so the emitters are added after
        // it.
        copyAttributesTo(copy);
        for (PAEmitter* emitter : getEmitters()) {
            copy->addEmitter(emitter->clone());
        }
        return copy;
    }
};

size_t activeCount(const fw::ParticlePool& pool)
{
    return pool.getActiveParticleList().size();
}

// Emission and expiry move records between the two lists, so their sum is the number of records
// the pool owns.
size_t recordCount(const fw::ParticlePool& pool)
{
    return pool.getActiveParticleList().size() + pool.getFreeParticleList().size();
}

class PAParticleSystem3DTest : public fw::test::SceneGraphTest {
protected:
    // Keeps an autoreleased system alive for the test.
    PAParticleSystem3D* make(const std::string& name = "")
    {
        PAParticleSystem3D* system = PAParticleSystem3D::create();
        system->setName(name);
        // The reference that TearDown gives back. Tests can therefore drop a system from its
        // parent and still use it.
        system->retain();
        _owned.push_back(system);
        return system;
    }

    void TearDown() override
    {
        // Released before the base fixture is taken down, while the scene graph support they were
        // made under is still there.
        for (PAParticleSystem3D* system : _owned) {
            system->release();
        }
        SceneGraphTest::TearDown();
    }

    Calls log;

private:
    std::vector<PAParticleSystem3D*> _owned;
};

TEST_F(PAParticleSystem3DTest, ANewSystemHasTheDocumentedDefaults)
{
    PAParticleSystem3D* system = make();
    EXPECT_EQ(system->getParticleQuota(), 500u);
    EXPECT_EQ(system->getEmittedEmitterQuota(), 50u);
    EXPECT_EQ(system->getEmittedSystemQuota(), 10u);
    EXPECT_EQ(system->getDefaultWidth(), 50.0f);
    EXPECT_EQ(system->getDefaultHeight(), 50.0f);
    EXPECT_EQ(system->getDefaultDepth(), 50.0f);
    EXPECT_EQ(system->getMaxVelocity(), 9999.0f);
    EXPECT_FALSE(system->isMaxVelocityInForce());
    EXPECT_EQ(system->getParticleSystemScaleVelocity(), 1.0f);
    EXPECT_EQ(system->getBlendFunc().src, 770u);
    EXPECT_EQ(system->getBlendFunc().dst, 771u);
    EXPECT_TRUE(system->isEnabled());
    EXPECT_FALSE(system->isKeepLocal());
    EXPECT_EQ(system->getState(), static_cast<int>(State::STOPPED));
    EXPECT_FALSE(system->isPrepared());

    system->setMaxVelocity(10.0f);
    // The limit is not in force on a new system although it has a value; setting one is what
    // switches it on.
    EXPECT_TRUE(system->isMaxVelocityInForce());
}

TEST_F(PAParticleSystem3DTest, AddOperationsIgnoreNullAndDuplicates)
{
    PAParticleSystem3D* system = make();
    TestEmitter* emitter = TestEmitter::create("e", nullptr);
    fw::PABehaviour* behaviour = fw::PABehaviour::create();
    Listener listener;
    Listener stranger;
    // The second round repeats each add and must change neither the lists nor the reference
    // counts.
    for (int i = 0; i < 2; ++i) {
        system->addEmitter(emitter);
        system->addBehaviourTemplate(behaviour);
        system->addListener(&listener);
    }
    system->addEmitter(nullptr);
    system->addBehaviourTemplate(nullptr);
    system->addListener(nullptr);
    EXPECT_EQ(system->getEmitters().size(), 1u);
    // One reference is the autorelease pool's and one the system's; a duplicate that was retained
    // again would make it 3.
    EXPECT_EQ(emitter->getReferenceCount(), 2u);
    EXPECT_EQ(emitter->getParticleSystem3D(), system);
    EXPECT_EQ(system->getBehaviourTemplates().size(), 1u);
    EXPECT_EQ(behaviour->getParticleSystem(), system);
    EXPECT_EQ(system->getListeners().size(), 1u);
    EXPECT_EQ(system->getEmitter("e"), emitter);
    EXPECT_EQ(system->getEmitter("f"), nullptr);

    // Removing a listener that was not added leaves the list as it is.
    system->removeListener(&stranger);
    EXPECT_EQ(system->getListeners().size(), 1u);
    system->removeListener(&listener);
    EXPECT_TRUE(system->getListeners().empty());
    system->removeAllEmitter();
    // The system has given up its reference and the pool's is left.
    EXPECT_EQ(emitter->getReferenceCount(), 1u);
}

// A technique with a render and one emitter that emits only when forced.
struct Technique {
    PAParticleSystem3D* system;
    TestEmitter* emitter;
    TestRender* render;
};

TEST_F(PAParticleSystem3DTest, StartingARunningSystemStopsItFullyFirst)
{
    Technique t{make("t"), TestEmitter::create("e", &log), TestRender::create(&log)};
    t.system->addEmitter(t.emitter);
    t.system->setRender(t.render);
    // Set before the first update, which makes as many records as the quota says.
    t.system->setParticleQuota(8);

    t.system->startParticleSystem();
    t.system->update(0.1f);
    ASSERT_TRUE(t.system->isPrepared());
    t.system->forceEmission(t.emitter, 5);
    EXPECT_EQ(t.system->getAliveParticleCount(), 5);

    log.clear();
    t.system->startParticleSystem();
    // The full stop comes before the start, and in both the render is told before the emitter.
    EXPECT_EQ(log, (Calls{"render:stop", "e:stop", "render:start", "e:start"}));
    EXPECT_EQ(t.system->getState(), static_cast<int>(State::RUNNING));
    EXPECT_FALSE(t.system->isPrepared());
    EXPECT_EQ(t.system->getAliveParticleCount(), 0);
    // The restart returned the five live particles to the free list. The eight records stay
    // although the system is no longer marked as prepared.
    EXPECT_EQ(recordCount(t.system->getParticlePool()), 8u);
}

// Stopping ends emission but not the life of particles. With 1 s of life, 0.5 s is left after the
// first step, which is less than the next 0.6 s, so the three die there.
TEST_F(PAParticleSystem3DTest, AStoppedSystemDrawsUntilItsLastParticleDiesThenStopsFully)
{
    Technique t{make("t"), TestEmitter::create("e", &log), TestRender::create(&log)};
    t.system->addEmitter(t.emitter);
    t.system->setRender(t.render);
    Listener listener;
    t.system->addListener(&listener);

    t.system->startParticleSystem();
    t.system->update(0.1f);
    t.system->forceEmission(t.emitter, 3);
    t.system->stopParticleSystem();
    log.clear();

    // Life 1 s: alive after 0.5 s, gone in the step of the next 0.6 s.
    t.system->update(0.5f);
    t.system->draw(nullptr, fw::Mat4::IDENTITY, 0);
    t.system->forceEmission(t.emitter, 2); // a stopped system emits nothing
    EXPECT_EQ(t.system->getAliveParticleCount(), 3);
    t.system->update(0.6f);
    t.system->draw(nullptr, fw::Mat4::IDENTITY, 0);
    // The second draw adds no entry: with no particle left the render is not called.
    EXPECT_EQ(log, (Calls{"render 3"}));
    EXPECT_EQ(listener.emitted, 3);
    EXPECT_EQ(listener.expired, 3);

    t.system->update(0.1f);
    // The render and the emitter hear of the stop one update after the last death, not when
    // stopParticleSystem was called.
    EXPECT_EQ(log, (Calls{"render 3", "render:stop", "e:stop"}));
    EXPECT_FALSE(t.system->isPrepared()); // The listener goes before the system: it leaves first.
    t.system->removeListener(&listener);
}

// Run state changes made on the effect are passed to the child techniques, whatever state the
// effect itself is in.
TEST_F(PAParticleSystem3DTest, ChildTechniquesFollowTheEffectsRunStates)
{
    PAParticleSystem3D* effect = make("fx");
    PAParticleSystem3D* a = make("a");
    PAParticleSystem3D* b = make("b");
    effect->addChild(a);
    effect->addChild(b);
    effect->addChild(fw::Node::create()); // other children are left alone

    effect->startParticleSystem();
    EXPECT_EQ(a->getParentParticleSystem(), effect);
    EXPECT_EQ(b->getState(), static_cast<int>(State::RUNNING));

    effect->stopParticleSystem();
    // Starts one child by itself, so that parent and child are in different states for the pause
    // and resume that follow.
    b->startParticleSystem();
    effect->pauseParticleSystem(); // the effect is stopped; its running child pauses
    EXPECT_EQ(effect->getState(), static_cast<int>(State::STOPPED));
    EXPECT_EQ(a->getState(), static_cast<int>(State::STOPPED));
    EXPECT_EQ(b->getState(), static_cast<int>(State::PAUSED));
    effect->resumeParticleSystem();
    // The resume reaches the child although the effect itself had not been paused.
    EXPECT_EQ(b->getState(), static_cast<int>(State::RUNNING));
}

// Two emitters name the same template, so their records end up together in the pool called
// "trail".
TEST_F(PAParticleSystem3DTest, EmittersOfOneEmittedNameShareOnePool)
{
    PAParticleSystem3D* system = make("t");
    TestEmitter* trail = TestEmitter::create("trail", nullptr);
    for (const char* name : {"a", "b"}) {
        TestEmitter* emitter = TestEmitter::create(name, nullptr);
        emitter->setEmitsType(PAEmitter::EmitsType::Emitter);
        emitter->setEmitsName("trail");
        system->addEmitter(emitter);
    }
    system->addEmitter(trail);
    system->setParticleQuota(4);

    system->startParticleSystem();
    // A step of zero length fills the pools without using up any time.
    system->update(0.0f);
    EXPECT_TRUE(trail->isMarkedForEmission());
    ASSERT_EQ(system->getEmittedEmitterParticlePools().size(), 1u);
    const fw::ParticlePool& pool = system->getEmittedEmitterParticlePools().at("trail");
    // Each of the two emitters adds the default emitted quota of 50.
    EXPECT_EQ(recordCount(pool), 100u);
    // The visual pool follows the particle quota and is not affected by the carriers.
    EXPECT_EQ(recordCount(system->getParticlePool()), 4u);
    for (const fw::Particle3D* record : pool.getFreeParticleList()) {
        auto* carrier = static_cast<const PAParticle3D*>(record);
        ASSERT_EQ(carrier->particleType, PAParticle3D::EMITTER);
        // A record carries a clone. The template stays in the technique and is not handed out
        // itself.
        EXPECT_NE(carrier->carriedEntity, trail);
        EXPECT_EQ(static_cast<PAEmitter*>(carrier->carriedEntity)->getName(), "trail");
    }

    // A name nobody fills gives an empty pool.
    EXPECT_EQ(recordCount(system->getEmittedEmitterParticlePool("nobody")), 0u);
}

// An effect whose technique "main" emits technique "sub" through emitter
// "e", and has a visual emitter "v" of its own.
struct EmittingEffect {
    // Plain pointers without ownership: the fixture keeps the techniques alive, and each technique
    // keeps the emitters added to it.
    PAParticleSystem3D* effect;
    PAParticleSystem3D* main;
    PAParticleSystem3D* sub;
    TestEmitter* carrier;
    TestEmitter* visual;
};

// The count covers the carriers and what they carry: 3 carriers, 7 visual particles and 3 * 20
// inside the carried techniques make 70.
TEST_F(PAParticleSystem3DTest, CarriedTechniquesAreMadeOnceAndCountTheirParticles)
{
    EmittingEffect fx{make("fx"), make("main"), make("sub"), TestEmitter::create("e", nullptr),
                      TestEmitter::create("v", nullptr)};
    fx.carrier->setEmitsType(PAEmitter::EmitsType::Technique);
    fx.carrier->setEmitsName("sub");
    fx.carrier->ttl = 5.0f;
    fx.main->addEmitter(fx.carrier);
    fx.main->addEmitter(fx.visual);
    fx.effect->addChild(fx.main);
    fx.effect->addChild(fx.sub);

    fx.effect->startParticleSystem();
    fx.main->update(0.0f);
    EXPECT_TRUE(fx.sub->isMarkedForEmission());
    // The reference is kept over the restart below, so it also shows that the pool is still the
    // same object.
    const fw::ParticlePool& pool = fx.main->getEmittedSystemParticlePools().at("sub");
    EXPECT_EQ(recordCount(pool), 10u);

    fx.main->forceEmission(fx.carrier, 3);
    fx.main->forceEmission(fx.visual, 7);
    for (const fw::Particle3D* record : pool.getActiveParticleList()) {
        auto* technique = static_cast<PAParticleSystem3D*>(static_cast<const PAParticle3D*>(record)->carriedEntity);
        EXPECT_NE(technique, fx.sub);
        // A carried technique is ready as soon as its carrier is emitted, so it can emit without
        // an update of its own.
        EXPECT_TRUE(technique->isPrepared());
        // The emitter passed here belongs to the main technique; it serves to set up the new
        // particles and does not have to be one of the carried technique's own.
        technique->forceEmission(fx.visual, 20);
    }
    EXPECT_EQ(fx.main->getAliveParticleCount(), 70);

    // The quota counts only for pools not filled yet.
    fx.main->setEmittedSystemQuota(2);
    fx.main->startParticleSystem();
    fx.main->update(0.0f);
    EXPECT_EQ(recordCount(pool), 10u);
    // The restart put the three active carriers back among the free records.
    EXPECT_EQ(activeCount(pool), 0u);
}

// Copying a technique that emits itself, or one that emits it back, could go on without end. Each
// case checks how deep the copies go by counting the records inside the copied techniques.
TEST_F(PAParticleSystem3DTest, TechniquesThatEmitEachOtherAreCopiedOnceEach)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> emits; // technique -> what its emitter emits
    };
    const Case cases[] = {
        {"itself", {{"t", "t"}}},
        {"each other", {{"a", "b"}, {"b", "a"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PAParticleSystem3D* effect = make("fx");
        std::vector<PAParticleSystem3D*> techniques;
        for (const auto& emits : c.emits) {
            // Used in place of the plain system because its clones keep their emitters; without
            // them a copy would have nothing to carry and the nested count would prove nothing.
            CopyingTechnique* technique = CopyingTechnique::create();
            technique->setName(emits.first);
            technique->setParticleQuota(2);
            technique->setEmittedSystemQuota(3);
            TestEmitter* emitter = TestEmitter::create("e", nullptr);
            emitter->setEmitsType(PAEmitter::EmitsType::Technique);
            emitter->setEmitsName(emits.second);
            technique->addEmitter(emitter);
            // The effect holds the technique from here on, so it needs no reference from the
            // fixture.
            effect->addChild(technique);
            techniques.push_back(technique);
        }
        effect->startParticleSystem();
        techniques.front()->update(0.0f);

        const std::string first = c.emits.front().second;
        const fw::ParticlePool& pool = techniques.front()->getEmittedSystemParticlePools().at(first);
        // The emitted system quota of 3, met by one emitter that names this technique.
        EXPECT_EQ(recordCount(pool), 3u);
        size_t nested = 0;
        for (const fw::Particle3D* record : pool.getFreeParticleList()) {
            auto* copy = static_cast<PAParticleSystem3D*>(static_cast<const PAParticle3D*>(record)->carriedEntity);
            // The pools inside a copy were filled along with the copy, so the nested records can
            // be counted before any carrier is emitted.
            for (const auto& inner : copy->getEmittedSystemParticlePools()) {
                nested += recordCount(inner.second);
            }
        }
        // Itself: its copies carry nothing. Each other: each copy of b
        // carries three copies of a, which carry no b.
        EXPECT_EQ(nested, c.emits.size() == 1 ? 0u : 9u);
    }
}

TEST_F(PAParticleSystem3DTest, ACloneCopiesSettingsAndTechniquesWithEmptyPools)
{
    PAParticleSystem3D* effect = make("fx");
    effect->setParticleSystemScaleVelocity(2.0f);
    for (const char* name : {"a", "b"}) {
        PAParticleSystem3D* technique = make(name);
        technique->setParticleQuota(12);
        technique->setMaterialName(std::string("mat-") + name);
        technique->setDefaultWidth(3.0f);
        technique->setMaxVelocity(4.0f);
        technique->setRender(TestRender::create(&log));
        technique->addBehaviourTemplate(fw::PABehaviour::create());
        effect->addChild(technique);
    }
    effect->startParticleSystem();
    effect->update(0.0f);
    // The effect and its first technique are prepared before cloning, so a copy that took over the
    // prepared mark or the records would fail below.
    static_cast<PAParticleSystem3D*>(effect->getChildren().at(0))->update(0.0f);

    PAParticleSystem3D* copy = effect->clone();
    EXPECT_EQ(copy->getName(), "fx");
    EXPECT_EQ(copy->getParticleSystemScaleVelocity(), 2.0f);
    std::vector<std::string> names;
    for (fw::Node* child : copy->getChildren()) {
        auto* technique = static_cast<PAParticleSystem3D*>(child);
        names.push_back(technique->getName());
        EXPECT_EQ(technique->getParticleQuota(), 12u);
        EXPECT_EQ(technique->getMaterialName(), "mat-" + technique->getName());
        EXPECT_EQ(technique->getDefaultWidth(), 3.0f);
        EXPECT_TRUE(technique->isMaxVelocityInForce());
        EXPECT_NE(technique->getPARender(), nullptr);
        EXPECT_EQ(technique->getBehaviourTemplates().size(), 1u);
        EXPECT_FALSE(technique->isPrepared());
        // The copied quota is a setting; the records for it are made by the copy's own first step,
        // checked two lines on.
        EXPECT_EQ(recordCount(technique->getParticlePool()), 0u);
        // The clone has not been started, and a forced step still fills its pool.
        technique->forceUpdate(0.0f);
        EXPECT_EQ(recordCount(technique->getParticlePool()), 12u);
    }
    // The children of a copy keep their order.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
}

// Ten particles asked for in 0.1 s are 0.01 s apart, but the pool holds four, so the first four
// are emitted and the rest are dropped. At speed 10 their heights are 0, 0.1, 0.2 and 0.3, doubled
// when the velocity scale is 2.
TEST_F(PAParticleSystem3DTest, EmissionSpreadsParticlesOverTheFrameUntilThePoolRunsOut)
{
    for (const float scaleVelocity : {1.0f, 2.0f}) {
        SCOPED_TRACE(scaleVelocity);
        PAParticleSystem3D* system = make("t");
        TestEmitter* emitter = TestEmitter::create("e", nullptr);
        emitter->perFrame = 10;
        system->addEmitter(emitter);
        system->setParticleQuota(4);
        system->setParticleSystemScaleVelocity(scaleVelocity);
        system->startParticleSystem();

        system->update(0.1f);
        std::vector<float> heights;
        for (const fw::Particle3D* record : system->getParticlePool().getActiveParticleList()) {
            heights.push_back(record->position.y);
            // The emission mark is cleared by the end of the update, so code that runs between
            // frames does not see it.
            EXPECT_EQ(static_cast<const PAParticle3D*>(record)->eventBits, 0u);
        }
        // Speed 10 along y, emitted 0, 0.01, 0.02 and 0.03 s into the frame.
        ASSERT_EQ(heights.size(), 4u);
        for (size_t i = 0; i < heights.size(); ++i) {
            EXPECT_NEAR(heights[i], 0.1f * scaleVelocity * static_cast<float>(i), 1e-5f);
        }

        // A paused system neither emits nor moves its particles.
        system->pauseParticleSystem();
        system->update(0.1f);
        // The last particle is still at 0.3 times the scale; one more step of 0.1 s would have
        // raised it by 1.0 times the scale.
        EXPECT_NEAR(system->getParticlePool().getActiveParticleList().back()->position.y, 0.3f * scaleVelocity, 1e-5f);
    }
}

// The enabled switch stops update and forceEmission, while forceUpdate runs the step regardless.
TEST_F(PAParticleSystem3DTest, ADisabledSystemSkipsItsUpdateButNotAForcedStep)
{
    PAParticleSystem3D* system = make("t");
    TestEmitter* emitter = TestEmitter::create("e", nullptr);
    emitter->perFrame = 2;
    system->addEmitter(emitter);
    system->startParticleSystem();
    system->setEnabled(false);

    system->update(0.1f);
    EXPECT_FALSE(system->isPrepared());
    system->forceEmission(emitter, 3);
    EXPECT_EQ(system->getAliveParticleCount(), 0);
    system->forceUpdate(0.1f);
    // These two come from the emitter's own request in the forced step; the three asked for
    // earlier were not kept for later.
    EXPECT_EQ(system->getAliveParticleCount(), 2);
    // The skipped update added nothing to the elapsed time.
    EXPECT_FLOAT_EQ(system->getTimeElapsedSinceStart(), 0.1f);
}

TEST_F(PAParticleSystem3DTest, CopyingOverAPreparedSystemDropsItsRecordsAndWhatTheyCarried)
{
    PAParticleSystem3D* target = make("target");
    TestEmitter* emitter = TestEmitter::create("a", nullptr);
    emitter->setEmitsType(PAEmitter::EmitsType::Emitter);
    emitter->setEmitsName("trail");
    target->addEmitter(emitter);
    target->addEmitter(TestEmitter::create("trail", nullptr));
    target->startParticleSystem();
    target->update(0.0f);
    const fw::ParticlePool& pool = target->getEmittedEmitterParticlePools().at("trail");
    // The records are about to be deleted, so the carried object is fetched first and retained to
    // keep its count readable.
    fw::Ref* carried = static_cast<const PAParticle3D*>(pool.getFreeParticleList().front())->carriedEntity;
    carried->retain();
    const unsigned int held = carried->getReferenceCount();

    // Without a check for itself as target, the copy would clear the very emitters and records it
    // is meant to copy.
    target->copyAttributesTo(target); // onto itself: nothing changes
    EXPECT_EQ(target->getEmitters().size(), 2u);
    EXPECT_EQ(recordCount(pool), 50u);

    PAParticleSystem3D* source = make("source");
    source->setParticleQuota(6);
    source->copyAttributesTo(target);
    // The record gave up exactly one reference when it was dropped. The test's own is released on
    // the next line.
    EXPECT_EQ(carried->getReferenceCount(), held - 1);
    carried->release();
    EXPECT_EQ(target->getName(), "source");
    EXPECT_EQ(target->getParticleQuota(), 6u);
    EXPECT_TRUE(target->getEmitters().empty());
    EXPECT_EQ(recordCount(pool), 0u);
    // Its pools were filled once; the copy does not fill them again.
    target->forceUpdate(0.0f);
    EXPECT_EQ(recordCount(target->getParticlePool()), 0u);
}

// The first step takes the life from 0.25 to 0. In the second, 0 is less than 0.25 and the
// particle expires.
TEST_F(PAParticleSystem3DTest, AParticleLivesTheFrameThatMatchesItsLifeAndDiesInTheNext)
{
    PAParticleSystem3D* system = make("t");
    TestEmitter* emitter = TestEmitter::create("e", nullptr);
    emitter->ttl = 0.25f;
    system->addEmitter(emitter);
    system->startParticleSystem();
    system->update(0.0f);
    system->forceEmission(emitter, 1);

    // Life left equal to the frame is not less than it: the particle lives
    // through this frame and dies in the next.
    system->update(0.25f);
    EXPECT_EQ(system->getAliveParticleCount(), 1);
    system->update(0.25f);
    EXPECT_EQ(system->getAliveParticleCount(), 0);
}

TEST_F(PAParticleSystem3DTest, TheSpeedLimitShortensTheDirection)
{
    PAParticleSystem3D* system = make("t");
    TestEmitter* emitter = TestEmitter::create("e", nullptr);
    emitter->speed = 20.0f;
    system->addEmitter(emitter);
    system->setMaxVelocity(10.0f);
    system->startParticleSystem();
    system->update(0.0f);
    system->forceEmission(emitter, 1);
    auto* particle = static_cast<PAParticle3D*>(system->getParticlePool().getActiveParticleList().front());
    particle->emissionSpeed = 20.0f;
    // Set by hand with the emission speed so that the computed speed is 20 * 20 / 20 = 20, twice
    // the limit of 10.
    particle->scaledDirectionLength = 20.0f;

    system->update(0.0f); // the frame of emission leaves the direction alone
    EXPECT_FLOAT_EQ(particle->direction.length(), 20.0f);
    system->update(0.1f);
    // The direction is halved before the particle moves, so it rises 10 * 0.1 = 1.0 and not 2.0.
    EXPECT_FLOAT_EQ(particle->direction.length(), 10.0f);
    EXPECT_NEAR(particle->position.y, 1.0f, 1e-5f);
}

// For one particle the expiry is reported to the listener first and shown to the observer
// afterwards, with its expired mark set.
TEST_F(PAParticleSystem3DTest, ObserversSeeEveryParticleOfTheStepAfterItsExpiry)
{
    PAParticleSystem3D* system = make("t");
    TestEmitter* emitter = TestEmitter::create("e", nullptr);
    system->addEmitter(emitter);
    system->addObserver(TestObserver::create(&log));
    ExpiryLog listener(&log);
    system->addListener(&listener);
    system->startParticleSystem();
    system->update(0.0f);
    // The life is changed between the two forced emissions, so one emitter gives a particle that
    // dies in the next step and one that outlives it.
    emitter->ttl = 0.1f;
    system->forceEmission(emitter, 1);
    emitter->ttl = 0.5f;
    system->forceEmission(emitter, 1);

    log.clear();
    system->update(0.2f);
    // Life is shown as it was before the step: 0.1 s is less than the frame of 0.2 s and expires,
    // and the other still reads 0.5 s. The particle that expired still counts as the first of the
    // step.
    EXPECT_EQ(log, (Calls{"expired", "seen 1 expired first", "seen 5"}));
    // The expired flag stays on the record; the others are cleared.
    const auto* dead = static_cast<const PAParticle3D*>(system->getParticlePool().getFreeParticleList().back());
    EXPECT_EQ(dead->eventBits, static_cast<uint32_t>(PAParticle3D::EVENT_EXPIRED));
    // The listener is a local, while the system lives until TearDown, so it has to be taken off
    // the list here.
    system->removeListener(&listener);
}

// The carried technique is placed at its carrier's position before the carrier moves, so it trails
// by one frame: after the first moving step the carrier is at 1.0 and the technique still at 0.
TEST_F(PAParticleSystem3DTest, ACarriedTechniqueFollowsItsCarrierAndEmptiesWhenItDies)
{
    EmittingEffect fx{make("fx"), make("main"), make("sub"), TestEmitter::create("e", nullptr),
                      TestEmitter::create("v", nullptr)};
    fx.carrier->setEmitsType(PAEmitter::EmitsType::Technique);
    fx.carrier->setEmitsName("sub");
    fx.carrier->ttl = 0.3f;
    fx.main->addEmitter(fx.carrier);
    fx.effect->addChild(fx.main);
    fx.effect->addChild(fx.sub);
    fx.effect->startParticleSystem();
    fx.main->update(0.0f);
    fx.main->forceEmission(fx.carrier, 1);

    const fw::ParticlePool& pool = fx.main->getEmittedSystemParticlePools().at("sub");
    auto* carrier = static_cast<PAParticle3D*>(pool.getActiveParticleList().front());
    auto* technique = static_cast<PAParticleSystem3D*>(carrier->carriedEntity);
    technique->forceEmission(fx.visual, 4);
    // One carrier and the four particles of the technique it carries.
    EXPECT_EQ(fx.main->getAliveParticleCount(), 5);

    fx.main->update(0.0f); // the frame of emission: the carrier does not move yet
    fx.main->update(0.1f);
    EXPECT_EQ(technique->getPosition3D(), fw::Vec3(0, 0, 0));
    EXPECT_NEAR(carrier->position.y, 1.0f, 1e-5f);
    fx.main->update(0.1f);
    EXPECT_NEAR(technique->getPosition3D().y, 1.0f, 1e-5f);
    EXPECT_TRUE(technique->isPrepared());

    fx.main->update(0.2f); // 0.1 s of life left: the carrier dies
    // The death of the carrier stops the carried technique fully and empties it, so the record can
    // be emitted again with a clean start.
    EXPECT_FALSE(technique->isPrepared());
    EXPECT_EQ(technique->getAliveParticleCount(), 0);
    EXPECT_EQ(fx.main->getAliveParticleCount(), 0);
}

TEST_F(PAParticleSystem3DTest, KeepLocalParticlesMoveWithTheSystem)
{
    PAParticleSystem3D* system = make("t");
    TestEmitter* emitter = TestEmitter::create("e", nullptr);
    // With no speed of its own, any movement of the particle comes from the system.
    emitter->speed = 0.0f;
    system->addEmitter(emitter);
    system->setKeepLocal(true);
    system->startParticleSystem();
    system->update(0.0f);
    system->forceEmission(emitter, 1);
    // Lets the frame of emission pass before the system is moved.
    system->update(0.0f);

    system->setPosition3D(fw::Vec3(3, 4, 5));
    system->update(0.1f);
    // The particle began at the origin and took over the whole movement of the system, 3, 4, 5.
    EXPECT_EQ(system->getParticlePool().getActiveParticleList().front()->position, fw::Vec3(3, 4, 5));

    // With keep local on, null is accepted and the answer is true. With it off, the answer is
    // false and the particle is left where it was.
    EXPECT_TRUE(system->makeParticleLocal(nullptr));
    system->setKeepLocal(false);
    PAParticle3D loose;
    EXPECT_FALSE(system->makeParticleLocal(&loose));
    EXPECT_EQ(loose.position, fw::Vec3(0, 0, 0));
}

// A quarter turn of the parent about z takes a particle at 1, 0, 0 to 0, 1, 0. When the child's
// render turns its particles itself, the position must stay, or the turn would be applied twice.
TEST_F(PAParticleSystem3DTest, AKeepLocalParentTurnsItsChildsParticlesUnlessTheRenderTurnsThemItself)
{
    const struct {
        bool autoRotate;
        fw::Vec3 position;
    } cases[] = {
        {false, fw::Vec3(0, 1, 0)},
        {true, fw::Vec3(1, 0, 0)},
    };
    for (const auto& c : cases) {
        PAParticleSystem3D* effect = make("fx");
        PAParticleSystem3D* child = make("t");
        effect->setKeepLocal(true);
        effect->addEmitter(TestEmitter::create("quiet", nullptr));
        TestEmitter* emitter = TestEmitter::create("e", nullptr);
        emitter->speed = 0.0f;
        emitter->setLocalPosition(fw::Vec3(1, 0, 0));
        child->addEmitter(emitter);
        TestRender* render = TestRender::create(&log);
        render->setAutoRotate(c.autoRotate);
        child->setRender(render);
        effect->addChild(child);
        effect->startParticleSystem();
        effect->update(0.0f);
        child->update(0.0f);
        child->forceEmission(emitter, 1);
        child->update(0.0f);

        // The angle is in radians, so pi / 2 is the quarter turn.
        effect->setRotationQuat(fw::Quaternion(fw::Vec3(0, 0, 1), static_cast<float>(M_PI / 2)));
        // The effect is stepped before its child, as in the zero steps above, so the child's step
        // comes after the parent has taken in its new rotation.
        effect->update(0.1f);
        child->update(0.1f);
        const fw::Vec3 position = child->getParticlePool().getActiveParticleList().front()->position;
        EXPECT_NEAR(position.x, c.position.x, 1e-5f) << c.autoRotate;
        EXPECT_NEAR(position.y, c.position.y, 1e-5f) << c.autoRotate;
        effect->removeChild(child);
    }
}

} // namespace

// Takes the system out of its parent when told of the chosen event.
struct LeavingListener : fw::PAListener {
    explicit LeavingListener(bool onExpiry) : onExpiry(onExpiry) {}
    void onParticleEmitted(PAParticleSystem3D* system, PAParticle3D*) override
    {
        if (!onExpiry) {
            leave(system);
        }
    }
    void onParticleExpired(PAParticleSystem3D* system, PAParticle3D*) override
    {
        if (onExpiry) {
            leave(system);
        }
    }
    void leave(PAParticleSystem3D* system)
    {
        // Once removed, the system has no parent, so a further event in the same frame does not
        // count or remove it again.
        if (system->getParent()) {
            ++left;
            system->removeFromParent();
        }
    }
    bool onExpiry;
    int left = 0;
};

// The listener is called from inside the system's own update. Removal drops the parent's
// reference, the last one the test leaves in place, and the update still has to finish on a live
// object.
TEST_F(PAParticleSystem3DTest, ASystemThatLeavesItsParentInItsOwnListenerLivesToTheEndOfTheFrame)
{
    for (const bool onExpiry : {false, true}) {
        SCOPED_TRACE(onExpiry ? "on expiry" : "on emission");
        fw::Node* stage = fw::Node::create();
        // Keeps the stage through the pool clears below, which would otherwise take its sole
        // reference.
        stage->retain();
        // The stage has to be running for the scheduler to step a system that is added to it.
        stage->onEnter();
        // Made without the fixture's helper, whose extra reference would keep the system alive and
        // leave nothing to test.
        auto* system = PAParticleSystem3D::create();
        TestEmitter* emitter = TestEmitter::create("e", nullptr);
        emitter->ttl = 0.1f;
        emitter->perFrame = 1;
        system->addEmitter(emitter);
        // Declared outside the frame loop, so the listener is still there whenever the system goes
        // and does not need to be removed.
        LeavingListener listener(onExpiry);
        system->addListener(&listener);
        stage->addChild(system);
        system->startParticleSystem();
        // Only the parent holds the system now, as in a game's frame.
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
        // A life of 0.1 s is shorter than a frame, so expiry comes soon after emission. Four
        // frames are a bound that ends the loop if the event does not arrive.
        for (int frame = 0; frame < 4 && listener.left == 0; ++frame) {
            fw::Director::getInstance()->getScheduler()->update(0.25f);
            // Ends the frame as the game loop would, dropping any reference that was left to the
            // pool.
            fw::PoolManager::getInstance()->getCurrentPool()->clear();
        }
        EXPECT_EQ(listener.left, 1);
        EXPECT_EQ(stage->getChildrenCount(), 0u);
        stage->onExit();
        stage->release();
    }
}
