/*
 * Checks a 3D particle system by the calls it makes on its components. Small emitters, affectors
 * and renders append text to one shared log; a test puts them into a system, drives it with
 * update, draw or the scheduler, and compares the log with the exact calls and order expected. The
 * components autorelease themselves when built, so the system's own retain is what keeps them, and
 * a test that inspects one after the system drops it takes a reference first. Particle records are
 * plain heap objects that the system does not delete, so the fixture deletes them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneGraphTestSupport.h"
#include "extensions/Particle3D/Particle3DAffector.h"
#include "extensions/Particle3D/Particle3DEmitter.h"
#include "extensions/Particle3D/Particle3DRender.h"
#include "extensions/Particle3D/ParticleSystem3D.h"
#include "renderer/Renderer.h"

namespace {

using fw::Particle3D;
using fw::ParticleSystem3D;
using State = fw::ParticleSystem3D::State;

using Calls = std::vector<std::string>;

// Components that write what they are handed into one shared log.
template <class Base>
struct Recording : Base {
    // Autoreleased at birth, so a test can pass a new component straight to the system and owe no
    // release. The log is borrowed, and this-> is needed because autorelease comes from the
    // dependent base.
    Recording(std::string id, Calls* log) : id(std::move(id)), log(log) { this->autorelease(); }
    void updateParticle(Particle3D* particle, float dt) override
    {
        // An entry reads id:width@milliseconds. Emitter "e" handed the record of width 1 with dt
        // 0.25 writes "e:1@250"; both numbers are cut to whole ones.
        log->push_back(id + ":" + std::to_string(static_cast<int>(particle->width)) + "@" +
                       std::to_string(static_cast<int>(dt * 1000)));
    }
    std::string id;
    Calls* log;
};
using Emitter = Recording<fw::Particle3DEmitter>;
using Affector = Recording<fw::Particle3DAffector>;

struct Render : fw::Particle3DRender {
    explicit Render(Calls* log) : log(log) { autorelease(); }
    void render(fw::Renderer*, const fw::Mat4&, ParticleSystem3D*) override { log->push_back("render"); }
    void handleSystemStart() override
    {
        log->push_back("start");
        // The base handler still runs after the entry, so the log is added to the normal behaviour
        // and does not replace it.
        Particle3DRender::handleSystemStart();
    }
    void handleSystemStop() override
    {
        log->push_back("stop");
        // This call is what makes a stopped render invisible;
        // RenderSettersReachTheStateBlockAndCopiesShareIt depends on it.
        Particle3DRender::handleSystemStop();
    }
    Calls* log;
};

// A system that claims live particles, to show that draw reaches the render.
struct LiveSystem : ParticleSystem3D {
    // The count is fixed at 1 with no record in the pool, so draw sees something alive without any
    // simulation.
    int getAliveParticleCount() const override { return 1; }
};

class ParticleSystem3DTest : public fw::test::SceneGraphTest {
protected:
    // The records go first because they are reached through the system's pool, and deleting the
    // system leaves them behind.
    void TearDown() override
    {
        system->getParticlePool().deleteAllParticles();
        delete system;
        SceneGraphTest::TearDown();
    }

    // Live records of width 1..n (the width names the record in the log).
    void addLive(int n)
    {
        for (int i = 1; i <= n; ++i) {
            auto* p = new Particle3D();
            p->width = static_cast<float>(i);
            system->getParticlePool().addParticle(p);
            // The call names no record, so each one is activated right after it is added; the
            // walks then meet the widths in the order 1, 2, 3.
            system->getParticlePool().activateParticle();
        }
    }

    // Built with plain new and never autoreleased, so TearDown's delete is its one end. Googletest
    // makes a new fixture object for each test, so system and log start fresh every time.
    ParticleSystem3D* system = new ParticleSystem3D();
    Calls log;
};

TEST_F(ParticleSystem3DTest, StartsStoppedWithTheDocumentedDefaults)
{
    // getState returns a plain int, so the number itself is pinned here; the transition test casts
    // it to and from State.
    EXPECT_EQ(system->getState(), 0);
    EXPECT_EQ(system->getEmitter(), nullptr);
    EXPECT_EQ(system->getRender(), nullptr);
    EXPECT_TRUE(system->getAffectors().empty());
    EXPECT_EQ(system->getParticleQuota(), 0u);
    EXPECT_EQ(system->getBlendFunc().src, 770u);
    EXPECT_EQ(system->getBlendFunc().dst, 771u);
    EXPECT_FALSE(system->isKeepLocal());
    EXPECT_TRUE(system->isEnabled());
    EXPECT_EQ(system->getAliveParticleCount(), 0);
}

TEST_F(ParticleSystem3DTest, StateTransitionsFollowTheTable)
{
    // The member pointer serves twice: the loop calls through it and also compares it, to tell a
    // start from a resume.
    struct Step {
        void (ParticleSystem3D::*op)();
        const char* name;
        State after;
    };
    // The rows run one after another on the same system, so each row starts in the state the row
    // before it left. Moving or removing a row changes what the later ones test.
    const Step steps[] = {
        {&ParticleSystem3D::pauseParticleSystem, "pause while stopped", State::STOPPED},
        {&ParticleSystem3D::resumeParticleSystem, "resume while stopped", State::STOPPED},
        {&ParticleSystem3D::stopParticleSystem, "stop while stopped", State::STOPPED},
        {&ParticleSystem3D::startParticleSystem, "start", State::RUNNING},
        {&ParticleSystem3D::resumeParticleSystem, "resume while running", State::RUNNING},
        {&ParticleSystem3D::startParticleSystem, "start while running", State::RUNNING},
        {&ParticleSystem3D::pauseParticleSystem, "pause", State::PAUSED},
        {&ParticleSystem3D::pauseParticleSystem, "pause while paused", State::PAUSED},
        {&ParticleSystem3D::resumeParticleSystem, "resume", State::RUNNING},
        {&ParticleSystem3D::pauseParticleSystem, "pause again", State::PAUSED},
        {&ParticleSystem3D::startParticleSystem, "start while paused", State::RUNNING},
        {&ParticleSystem3D::stopParticleSystem, "stop", State::STOPPED},
    };
    system->setRender(new Render(&log));
    Calls expected;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Read before the call, because whether the render is notified depends on the state being
        // left as well as the one reached.
        const State before = static_cast<State>(system->getState());
        (system->*step.op)();
        EXPECT_EQ(system->getState(), static_cast<int>(step.after));
        if (before != State::RUNNING && step.after == State::RUNNING &&
            step.op == &ParticleSystem3D::startParticleSystem) {
            // Only startParticleSystem notifies the render, and only from a state other than
            // running. "start while paused" therefore adds a second "start", while "resume" also
            // goes from paused to running and adds nothing.
            expected.push_back("start");
        }
        if (before != State::STOPPED && step.after == State::STOPPED) {
            // Stopping a stopped system is silent, so the whole table ends with the log start,
            // start, stop.
            expected.push_back("stop");
        }
        // The full log is compared after every row, so a surplus or missing notice fails at the
        // row that caused it.
        EXPECT_EQ(log, expected);
    }
}

TEST_F(ParticleSystem3DTest, StartSchedulesTheUpdateAndStopUnschedulesIt)
{
    auto* scheduler = director->getScheduler();
    system->startParticleSystem();
    system->setEmitter(new Emitter("e", &log));
    addLive(1);
    // The system has no parent, so onEnter here and onExit at the end are called by hand.
    system->onEnter();
    scheduler->update(0.5f);
    EXPECT_EQ(log, (Calls{"e:1@500"}));
    system->stopParticleSystem();
    scheduler->update(0.5f);
    // The single entry is the one from the first tick; the tick after the stop added nothing.
    EXPECT_EQ(log.size(), 1u);
    system->onExit();
}

// The particle is the outer loop and the component the inner one: record 1 passes through e, a and
// b before record 2 reaches e. Affectors run in the order they were added.
TEST_F(ParticleSystem3DTest, UpdateHandsEveryLiveParticleToTheEmitterThenEachAffectorInOrder)
{
    system->setEmitter(new Emitter("e", &log));
    auto* disabled = new Affector("b", &log);
    disabled->setEnabled(false); // the base walk ignores the switch
    system->addAffector(new Affector("a", &log));
    system->addAffector(disabled);
    addLive(2);

    system->update(0.25f);
    EXPECT_TRUE(log.empty()) << "a stopped system does nothing";

    system->startParticleSystem();
    system->update(0.25f);
    EXPECT_EQ(log, (Calls{"e:1@250", "a:1@250", "b:1@250", "e:2@250", "a:2@250", "b:2@250"}));

    // Emptied so that the check after the pause sees only what the paused update wrote.
    log.clear();
    system->pauseParticleSystem();
    system->update(0.25f);
    EXPECT_TRUE(log.empty()) << "a paused system does nothing";
    // Starting scheduled the update, so the system is taken off the scheduler before TearDown
    // deletes it.
    system->stopParticleSystem();
}

// An affector that releases the particle it is handed when its width matches.
struct Releaser : fw::Particle3DAffector {
    Releaser(float width, Calls* log) : width(width), log(log) { autorelease(); }
    void updateParticle(Particle3D* p, float) override
    {
        log->push_back(std::to_string(static_cast<int>(p->width)));
        // Exact comparison of floats works here because the widths are small whole numbers.
        if (p->width == width) {
            // The call takes no particle: it acts on the one the system's walk currently stands
            // on, so it belongs inside updateParticle. _particleSystem is set when the affector is
            // added to a system.
            _particleSystem->getParticlePool().releaseCurrentParticle();
        }
    }
    float width;
    Calls* log;
};

// Record 1 leaves the active list during its own callback. The walk must still reach 2 and 3 once
// each, and the list shrinks from three to two.
TEST_F(ParticleSystem3DTest, AComponentMayReleaseTheParticleItIsHanded)
{
    system->addAffector(new Releaser(1.0f, &log));
    addLive(3);
    system->startParticleSystem();
    system->update(0.1f);
    EXPECT_EQ(log, (Calls{"1", "2", "3"}));
    EXPECT_EQ(system->getParticlePool().getActiveParticleList().size(), 2u);
    system->stopParticleSystem();
}

// An affector that removes the first affector of its system when handed a
// particle.
struct Remover : fw::Particle3DAffector {
    explicit Remover(Calls* log) : log(log) { autorelease(); }
    void updateParticle(Particle3D*, float) override
    {
        log->push_back("remove");
        // This takes the affector itself out of the list in the middle of its own call, so it is
        // the last statement and no member is used after it.
        _particleSystem->removeAffector(0);
    }
    Calls* log;
};

// For record 1 the list is remover, a. The remover at position 0 drops itself, a slides to
// position 0, and position 1 is now past the end, so a misses record 1. For record 2 the walk
// starts at a, which logs "a:2@100".
TEST_F(ParticleSystem3DTest, AnAffectorMayChangeTheListDuringTheWalk)
{
    auto* remover = new Remover(&log);
    // The test's own reference keeps the remover alive however many the list gives up during the
    // walk.
    remover->retain();
    system->addAffector(remover);
    system->addAffector(new Affector("a", &log));
    addLive(2);
    system->startParticleSystem();
    system->update(0.1f);
    // Nothing is skipped past the list's end: the affector that moved into
    // the remover's place runs from the next particle on.
    EXPECT_EQ(log, (Calls{"remove", "a:2@100"}));
    system->stopParticleSystem();
    remover->release();
}

TEST_F(ParticleSystem3DTest, APlainSystemNeverCallsItsRender)
{
    system->setRender(new Render(&log));
    addLive(2);
    system->startParticleSystem();
    fw::Renderer renderer;
    system->draw(&renderer, fw::Mat4::IDENTITY, 0);
    // The two active records do not bring the draw to the render; the one entry comes from
    // startParticleSystem.
    EXPECT_EQ(log, (Calls{"start"}));
    system->stopParticleSystem();

    // This system is never started, yet its draw reaches the render: the live count and a filled
    // render slot decide, not the running state.
    LiveSystem live;
    live.draw(&renderer, fw::Mat4::IDENTITY, 0); // no render: nothing
    live.setRender(new Render(&log));
    log.clear();
    live.draw(&renderer, fw::Mat4::IDENTITY, 0);
    EXPECT_EQ(log, (Calls{"render"}));
}

TEST_F(ParticleSystem3DTest, EmitterAndRenderSlotsRetainOnceAndReleaseOnReplace)
{
    auto* first = new Emitter("e1", &log);
    auto* second = new Emitter("e2", &log);
    // These references keep both emitters readable after the system has let go of them.
    first->retain();
    second->retain();
    // Covers the autorelease pool's reference and the test's own. The second emitter and the
    // render are made and retained the same way, so the same base holds for them.
    const unsigned int base = first->getReferenceCount();

    system->setEmitter(first);
    EXPECT_EQ(first->getReferenceCount(), base + 1);
    EXPECT_EQ(first->getParticleSystem3D(), system);
    system->setEmitter(first);
    EXPECT_EQ(first->getReferenceCount(), base + 1) << "the current emitter again keeps its count";
    system->setEmitter(second);
    EXPECT_EQ(first->getReferenceCount(), base);
    EXPECT_EQ(second->getReferenceCount(), base + 1);
    system->setEmitter(nullptr);
    EXPECT_EQ(second->getReferenceCount(), base);
    EXPECT_EQ(system->getEmitter(), nullptr);
    first->release();
    second->release();

    auto* render = new Render(&log);
    render->retain();
    system->setRender(render);
    system->setRender(render);
    EXPECT_EQ(render->getReferenceCount(), base + 1);
    EXPECT_EQ(render->getParticleSystem3D(), system);
    system->setRender(nullptr);
    EXPECT_EQ(render->getReferenceCount(), base);
    render->release();
}

TEST_F(ParticleSystem3DTest, AffectorListKeepsOneEntryPerAffectorAndItsOrder)
{
    // The test keeps its own pointers and references, so counts can be read after an affector has
    // left the list.
    Affector* a[3] = {new Affector("a", &log), new Affector("b", &log), new Affector("c", &log)};
    for (Affector* affector : a) {
        affector->retain();
    }
    const unsigned int base = a[0]->getReferenceCount();
    for (Affector* affector : a) {
        system->addAffector(affector);
    }
    // Adding a member again gives neither a second entry nor a second retain, and null is ignored:
    // the list stays at three and the count at base + 1.
    system->addAffector(a[0]);
    system->addAffector(nullptr);
    EXPECT_EQ(system->getAffectors(), (std::vector<fw::Particle3DAffector*>{a[0], a[1], a[2]}));
    EXPECT_EQ(a[0]->getReferenceCount(), base + 1);
    EXPECT_EQ(a[0]->getParticleSystem3D(), system);

    // One below the range, one just past the last index 2, and one far outside.
    for (int outside : {-1, 3, 100}) {
        system->removeAffector(outside);
    }
    EXPECT_EQ(system->getAffectors().size(), 3u) << "an index outside the list does nothing";

    system->removeAffector(0);
    EXPECT_EQ(system->getAffectors(), (std::vector<fw::Particle3DAffector*>{a[1], a[2]}));
    EXPECT_EQ(a[0]->getReferenceCount(), base);

    system->removeAllAffector();
    EXPECT_TRUE(system->getAffectors().empty());
    // The first affector left earlier, so its count shows that clearing the list does not release
    // it a second time.
    for (Affector* affector : a) {
        EXPECT_EQ(affector->getReferenceCount(), base);
        affector->release();
    }
}

TEST_F(ParticleSystem3DTest, DestroyingTheSystemReleasesItsComponentsButNotItsRecords)
{
    auto* emitter = new Emitter("e", &log);
    auto* affector = new Affector("a", &log);
    auto* render = new Render(&log);
    // The casts give the braced list a single element type, which the range loop needs.
    for (fw::Ref* ref :
         {static_cast<fw::Ref*>(emitter), static_cast<fw::Ref*>(affector), static_cast<fw::Ref*>(render)}) {
        ref->retain();
    }
    const unsigned int base = emitter->getReferenceCount();
    // A separate system, because the fixture's own is deleted in TearDown, too late to check
    // anything.
    auto* owner = new ParticleSystem3D();
    owner->setEmitter(emitter);
    owner->addAffector(affector);
    owner->setRender(render);
    auto* record = new Particle3D();
    owner->getParticlePool().addParticle(record);
    delete owner;
    EXPECT_EQ(emitter->getReferenceCount(), base);
    EXPECT_EQ(affector->getReferenceCount(), base);
    EXPECT_EQ(render->getReferenceCount(), base);
    delete record; // still ours: the base does not delete records
    emitter->release();
    affector->release();
    render->release();
}

TEST_F(ParticleSystem3DTest, QuotaKeepLocalEnabledAndBlendAreStoredAsGiven)
{
    system->setParticleQuota(500);
    system->setKeepLocal(true);
    system->setEnabled(false);
    // The setter goes through the base interface and the value is read back from the system, so
    // both must reach the same stored pair.
    fw::BlendProtocol* blend = system;
    blend->setBlendFunc(fw::BlendFunc{1, 0});
    EXPECT_EQ(system->getParticleQuota(), 500u);
    EXPECT_TRUE(system->getParticlePool().getFreeParticleList().empty()) << "the quota makes no records";
    EXPECT_TRUE(system->isKeepLocal());
    EXPECT_FALSE(system->isEnabled());
    EXPECT_EQ(system->getBlendFunc(), (fw::BlendFunc{1, 0}));
}

TEST_F(ParticleSystem3DTest, ANewRenderBlendsWithoutDepthOrCulling)
{
    auto* render = new Render(&log);
    const fw::RenderState::StateBlock* block = render->getStateBlock();
    // An assert and not an expect, since the lines below dereference the block.
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->isBlend());
    EXPECT_FALSE(block->isDepthTest());
    EXPECT_FALSE(block->isDepthWrite());
    EXPECT_FALSE(block->isCullFace());
    EXPECT_EQ(block->getCullFaceSide(), 1029u);
    EXPECT_TRUE(render->isDepthTestEnabled()) << "the flag starts on although the block's test is off";
    EXPECT_FALSE(render->isDepthWriteEnabled());
    EXPECT_TRUE(render->isVisible());
    EXPECT_EQ(render->getScale(), fw::Vec3(1, 1, 1));
}

TEST_F(ParticleSystem3DTest, RenderSettersReachTheStateBlockAndCopiesShareIt)
{
    auto* render = new Render(&log);
    render->setDepthTestEnabled(true);
    render->setDepthWriteEnabled(true);
    render->setBlendFunc(fw::BlendFunc{1, 1});
    // Three different factors, so a swapped or dropped axis would show in the copy.
    render->handleRescale(fw::Vec3(2, 3, 4));
    // Turns visibility off, which gives the copy a value that differs from a new render's default.
    render->handleSystemStop();
    EXPECT_TRUE(render->getStateBlock()->isDepthTest());
    EXPECT_TRUE(render->getStateBlock()->isDepthWrite());
    EXPECT_EQ(render->getStateBlock()->getBlendFunc(), (fw::BlendFunc{1, 1}));

    auto* copy = new Render(&log);
    copy->copyAttributesTo(copy); // onto itself: nothing changes
    // The receiver is the source and the argument the target. The block is shared by pointer, not
    // duplicated, so a later change through one render shows in the other.
    render->copyAttributesTo(copy);
    EXPECT_EQ(copy->getStateBlock(), render->getStateBlock());
    EXPECT_TRUE(copy->isDepthTestEnabled());
    EXPECT_TRUE(copy->isDepthWriteEnabled());
    EXPECT_FALSE(copy->isVisible());
    EXPECT_EQ(copy->getScale(), fw::Vec3(2, 3, 4));
}

} // namespace
