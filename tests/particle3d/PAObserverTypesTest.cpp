/*
 * Checks the concrete observer types, first alone and then inside a running technique. Alone, a
 * test either asks observe directly or goes through updateObserver, which also runs the attached
 * handlers. A recording handler keeps the particle pointer of each run, so the size of its list is
 * the number of runs and a null entry marks a run without a particle. The fixture at the end adds
 * a technique with one emitter for the clear and quota observers, whose conditions depend on the
 * state of a whole pool.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PAEventTestSupport.h"
#include "RandomSeed.h"
#include "SceneGraphTestSupport.h"
#include "extensions/Particle3D/PA/emitters/PAPointEmitter.h"
#include "extensions/Particle3D/PA/eventhandlers/PAEventHandler.h"
#include "extensions/Particle3D/PA/observers/PAObserverRegistry.h"
#include "extensions/Particle3D/PA/observers/PAOnClearObserver.h"
#include "extensions/Particle3D/PA/observers/PAOnCountObserver.h"
#include "extensions/Particle3D/PA/observers/PAOnEventFlagObserver.h"
#include "extensions/Particle3D/PA/observers/PAOnPositionObserver.h"
#include "extensions/Particle3D/PA/observers/PAOnQuotaObserver.h"
#include "extensions/Particle3D/PA/observers/PAOnRandomObserver.h"
#include "extensions/Particle3D/PA/observers/PAOnTimeObserver.h"
#include "extensions/Particle3D/PA/observers/PAOnVelocityObserver.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace {

using fw::ComparisonOperator;
using fw::PAObserver;
using fw::PAParticle3D;
using fw::PAParticleSystem3D;

using fw::test::RecordingHandler;

// Shows one particle to the observer as the technique does in a step.
void show(PAObserver* observer, PAParticle3D* particle, float dt = 0.1f, bool first = true)
{
    observer->updateObserver(particle, dt, first);
}

// Each name must yield both a translator and an observer, since a type that has one without the
// other could not be read from a script and made.
TEST(PAObserverTypes, EveryTypeIsMadeFromItsScriptName)
{
    const char* const names[] = {"OnClear",    "OnCollision", "OnCount",  "OnEmission", "OnEventFlag", "OnExpire",
                                 "OnPosition", "OnQuota",     "OnRandom", "OnTime",     "OnVelocity"};
    auto* registry = fw::PAObserverRegistry::getInstance();
    for (const char* name : names) {
        EXPECT_NE(registry->getTranslator(name), nullptr) << name;
        EXPECT_NE(registry->createObserver(name), nullptr) << name;
    }
    // Lookup is by exact spelling: a name in lower case finds nothing and gives null.
    EXPECT_EQ(registry->createObserver("onclear"), nullptr);
}

// The observer numbers the emissions from 1 and compares that number with the threshold. LESS_THAN
// 5 therefore selects emissions 1 to 4, and LESS_THAN 0 selects none because no count is below
// zero.
TEST(PAObserverTypes, CountFiresForTheEmissionsItsThresholdSelects)
{
    struct Case {
        ComparisonOperator op;
        unsigned int threshold;
        std::vector<int> fired; // 1-based emissions out of six
    };
    const Case cases[] = {
        {ComparisonOperator::LESS_THAN, 5, {1, 2, 3, 4}},
        {ComparisonOperator::EQUALS, 3, {3}},
        {ComparisonOperator::GREATER_THAN, 3, {4, 5, 6}},
        {ComparisonOperator::LESS_THAN, 0, {}},
    };
    for (const Case& c : cases) {
        auto* observer = fw::PAOnCountObserver::create();
        observer->setCompare(c.op);
        observer->setThreshold(c.threshold);
        RecordingHandler* handler = RecordingHandler::attachTo(observer);
        for (int run = 0; run < 2; ++run) { // a start counts afresh
            observer->handleSystemStart();
            // The handler keeps its records over a restart, so they are cleared by hand; the
            // observer's own count is reset by the start above.
            handler->particles.clear();
            std::vector<int> fired;
            PAParticle3D notEmitted;
            for (int i = 1; i <= 6; ++i) {
                // This record has no event bits. Shown before each emission, it would shift the
                // fired numbers if it were counted.
                show(observer, &notEmitted); // only emissions count
                PAParticle3D emitted;
                emitted.eventBits = PAParticle3D::EVENT_EMITTED;
                // The handler has no frame numbers, so growth of its list across one call tells
                // whether this emission fired.
                const size_t runs = handler->particles.size();
                show(observer, &emitted);
                if (handler->particles.size() > runs) {
                    fired.push_back(i);
                }
            }
            EXPECT_EQ(fired, c.fired) << static_cast<int>(c.op) << " " << c.threshold << " run " << run;
        }
    }
}

// The tolerance for EQUALS is relative to the threshold: one percent of 2.0 is 0.02. An age of
// 1.985 is 0.015 away and fires, 1.97 is 0.03 away and does not, and 2.015 shows that the margin
// applies above the threshold too.
TEST(PAObserverTypes, TimeComparesAParticlesAgeAllowingOnePercentForEquals)
{
    struct Case {
        ComparisonOperator op;
        float threshold;
        float age;
        bool fires;
    };
    const Case cases[] = {
        {ComparisonOperator::GREATER_THAN, 0.0f, 0.0f, false}, {ComparisonOperator::GREATER_THAN, 0.0f, 0.01f, true},
        {ComparisonOperator::EQUALS, 2.0f, 1.985f, true},      {ComparisonOperator::EQUALS, 2.0f, 1.97f, false},
        {ComparisonOperator::EQUALS, 2.0f, 2.015f, true},      {ComparisonOperator::LESS_THAN, 1.0f, 0.5f, true},
        {ComparisonOperator::LESS_THAN, 1.0f, 1.5f, false},
    };
    for (const Case& c : cases) {
        auto* observer = fw::PAOnTimeObserver::create();
        observer->setCompare(c.op);
        observer->setThreshold(c.threshold);
        PAParticle3D particle;
        particle.totalTimeToLive = 5.0f;
        // Age is the total life minus the life left, so an age of 1.5 is set up as 3.5 s left out
        // of 5.
        particle.timeToLive = 5.0f - c.age;
        EXPECT_EQ(observer->observe(&particle, 0.1f), c.fires) << c.threshold << " age " << c.age;
        // Without a particle there is no age to compare, so null must give false for each
        // operator.
        EXPECT_FALSE(observer->observe(nullptr, 0.1f));
    }
}

TEST(PAObserverTypes, PositionScalesItsThresholdsAndTestsOnlyTheAxesGiven)
{
    auto* observer = fw::PAOnPositionObserver::create();
    PAParticle3D particle;
    particle.position.set(100.0f, 100.0f, 100.0f);
    EXPECT_FALSE(observer->observe(&particle, 0.1f)); // no axis: never

    observer->setAxisThreshold(1, ComparisonOperator::GREATER_THAN, 10.0f);
    // The y scale of 2 turns the threshold of 10 into 20. That is why 15 does not fire although it
    // is above the value given, and 20 itself fails because the comparison is strict.
    observer->handleRescale(fw::Vec3(1.0f, 2.0f, 1.0f));
    struct Case {
        float y;
        bool fires;
    };
    for (const Case& c : {Case{15.0f, false}, Case{20.0f, false}, Case{20.5f, true}}) {
        // The far values on x and z have no threshold, so they must not affect the result.
        particle.position.set(1000.0f, c.y, -1000.0f);
        EXPECT_EQ(observer->observe(&particle, 0.1f), c.fires) << c.y;
    }
    EXPECT_FALSE(observer->observe(nullptr, 0.1f));
}

TEST(PAObserverTypes, VelocityAndEventFlagReadTheParticle)
{
    auto* velocity = fw::PAOnVelocityObserver::create();
    velocity->setCompare(ComparisonOperator::GREATER_THAN);
    velocity->setThreshold(5.0f);
    PAParticle3D particle;
    // With a direction of length 1 the speed equals the emission speed, so 6 passes the limit of 5
    // and 4 below does not.
    particle.emissionSpeed = 6.0f;
    particle.emissionDirectionLength = 1.0f;
    particle.direction.set(0.0f, 1.0f, 0.0f);
    EXPECT_TRUE(velocity->observe(&particle, 0.1f));
    particle.emissionSpeed = 4.0f;
    EXPECT_FALSE(velocity->observe(&particle, 0.1f));

    auto* flag = fw::PAOnEventFlagObserver::create();
    // One shared bit is enough: the record below gets the collided bit but not the expired one and
    // still matches.
    flag->setEventFlag(PAParticle3D::EVENT_COLLIDED | PAParticle3D::EVENT_EXPIRED);
    particle.eventBits = PAParticle3D::EVENT_EMITTED;
    EXPECT_FALSE(flag->observe(&particle, 0.1f));
    particle.eventBits |= PAParticle3D::EVENT_COLLIDED;
    EXPECT_TRUE(flag->observe(&particle, 0.1f));
    EXPECT_FALSE(flag->observe(nullptr, 0.1f));
}

// The draw belongs to the frame, not to the particle. Each frame shows two particles, so a draw
// for each of them could give up to 200 runs, while one draw a frame keeps the count at 100 or
// less.
TEST(PAObserverTypes, RandomTestsOncePerFrameWithoutAParticle)
{
    // A fixed seed makes the draws repeat from run to run.
    fw::test::seedRandom(7);
    auto* never = fw::PAOnRandomObserver::create();
    never->setThreshold(1.0f);
    auto* always = fw::PAOnRandomObserver::create();
    always->setThreshold(0.0f);
    RecordingHandler* neverRuns = RecordingHandler::attachTo(never);
    RecordingHandler* alwaysRuns = RecordingHandler::attachTo(always);
    PAParticle3D particle;
    for (int frame = 0; frame < 100; ++frame) {
        for (PAObserver* observer : {static_cast<PAObserver*>(never), static_cast<PAObserver*>(always)}) {
            // Called before the frame's particles are shown, in the order the technique uses, so
            // both particles belong to one frame of the observer.
            observer->preUpdateObserver(0.1f);
            show(observer, &particle, 0.1f, true);
            show(observer, &particle, 0.1f, false);
        }
    }
    EXPECT_TRUE(neverRuns->particles.empty());
    // The lower bound leaves room for a few frames that do not fire, so the test does not demand a
    // run in each of the 100.
    EXPECT_GE(alwaysRuns->particles.size(), 95u);
    EXPECT_LE(alwaysRuns->particles.size(), 100u);
    for (PAParticle3D* p : alwaysRuns->particles) {
        // The condition says nothing about a particle, so the handlers get null; a handler used
        // with this observer has to accept that.
        EXPECT_EQ(p, nullptr);
    }
}

TEST(PAObserverTypes, CopiesKeepEachTypesSettings)
{
    auto* count = fw::PAOnCountObserver::create();
    count->setCompare(ComparisonOperator::EQUALS);
    count->setThreshold(4);
    count->setName("c");
    count->setObserverType("OnCount");
    auto* countCopy = fw::PAOnCountObserver::create();
    count->copyAttributesTo(countCopy);
    EXPECT_EQ(countCopy->getCompare(), ComparisonOperator::EQUALS);
    EXPECT_EQ(countCopy->getThreshold(), 4u);
    // The name belongs to the base class, so this shows that the typed copy also passes on the
    // base settings.
    EXPECT_EQ(countCopy->getName(), "c");

    auto* time = fw::PAOnTimeObserver::create();
    time->setCompare(ComparisonOperator::LESS_THAN);
    time->setThreshold(3.0f);
    time->setSinceStartSystem(true);
    auto* timeCopy = fw::PAOnTimeObserver::create();
    time->copyAttributesTo(timeCopy);
    EXPECT_EQ(timeCopy->getCompare(), ComparisonOperator::LESS_THAN);
    EXPECT_EQ(timeCopy->getThreshold(), 3.0f);
    EXPECT_TRUE(timeCopy->isSinceStartSystem());

    auto* position = fw::PAOnPositionObserver::create();
    position->setAxisThreshold(2, ComparisonOperator::EQUALS, 7.0f);
    auto* positionCopy = fw::PAOnPositionObserver::create();
    position->copyAttributesTo(positionCopy);
    PAParticle3D particle;
    particle.position.set(0.0f, 0.0f, 7.0f);
    // The axis settings are checked through behaviour: z is 7 and matches, while x and y are 0 and
    // would fail if the copy had gained a test on them.
    EXPECT_TRUE(positionCopy->observe(&particle, 0.1f));
}

// A technique with one point emitter, kept alive for the test.
class PAObserverTechniqueTest : public fw::test::SceneGraphTest {
protected:
    void SetUp() override
    {
        SceneGraphTest::SetUp();
        technique = PAParticleSystem3D::create();
        // create returns an autoreleased object; this reference is given back in TearDown before
        // the base fixture shuts down.
        technique->retain();
        emitter = fw::test::forcedOnlyEmitter("e");
        technique->addEmitter(emitter);
    }
    void TearDown() override
    {
        technique->release();
        SceneGraphTest::TearDown();
    }
    PAParticleSystem3D* technique = nullptr;
    fw::PAPointEmitter* emitter = nullptr;
};

TEST_F(PAObserverTechniqueTest, ClearFiresOnceAtTheEndOfTheFrameInWhichTheLastParticleDied)
{
    auto* observer = fw::PAOnClearObserver::create();
    technique->addObserver(observer);
    RecordingHandler* handler = RecordingHandler::attachTo(observer);
    technique->startParticleSystem();
    // The first update after a start fills the pools, so it has to come before forceEmission.
    technique->update(0.1f);
    technique->update(0.1f);
    EXPECT_TRUE(handler->particles.empty()); // empty since start: nothing cleared

    technique->forceEmission(emitter, 2);
    ASSERT_EQ(technique->getAliveParticleCount(), 2);
    // The pointers are copied out because a dying particle leaves the active list, while its
    // record stays in the pool.
    std::vector<PAParticle3D*> records;
    for (auto* p : technique->getParticlePool().getActiveParticleList()) {
        records.push_back(static_cast<PAParticle3D*>(p));
    }
    // Frames of 0.1 s leave this particle 0.05 s after the first one, less than the next frame, so
    // it dies in the second. The other has 0.05 s left after two frames and dies in the third.
    records[0]->timeToLive = records[0]->totalTimeToLive = 0.15f;
    records[1]->timeToLive = records[1]->totalTimeToLive = 0.25f;
    technique->update(0.1f);
    technique->update(0.1f); // first dies
    EXPECT_TRUE(handler->particles.empty());
    technique->update(0.1f); // last dies
    EXPECT_EQ(technique->getAliveParticleCount(), 0);
    ASSERT_EQ(handler->particles.size(), 1u);
    // No particle is left at that moment, so the handler is run with null.
    EXPECT_EQ(handler->particles[0], nullptr);
    technique->update(0.1f);
    technique->update(0.1f);
    // The pool stays empty for two more frames without another run: the observer fires on the
    // change to empty, not on being empty.
    EXPECT_EQ(handler->particles.size(), 1u);
}

TEST_F(PAObserverTechniqueTest, QuotaOfAKindNoRecordCarriesNeverRunsItsHandlers)
{
    auto* filtered = fw::PAOnQuotaObserver::create();
    // The records emitted here are VISUAL, so nothing passes this filter. The quota is still
    // noticed, because the filter limits which particles reach the handlers and not the check of
    // the pool.
    filtered->setParticleTypeToObserve(static_cast<PAParticle3D::ParticleType>(3));
    auto* visual = fw::PAOnQuotaObserver::create();
    visual->setParticleTypeToObserve(PAParticle3D::VISUAL);
    // Has to be set before the first update, which makes the records; three emissions then fill
    // the pool exactly.
    technique->setParticleQuota(3);
    technique->addObserver(filtered);
    technique->addObserver(visual);
    RecordingHandler* filteredRuns = RecordingHandler::attachTo(filtered);
    RecordingHandler* visualRuns = RecordingHandler::attachTo(visual);
    technique->startParticleSystem();
    technique->update(0.1f);
    technique->forceEmission(emitter, 3);
    technique->update(0.1f); // full at the end of this frame
    EXPECT_TRUE(filtered->isQuotaReached());
    EXPECT_TRUE(visualRuns->particles.empty());
    technique->update(0.1f); // handlers run for the next frame's particles
    // One run for each of the three particles, not one for the frame in which the quota was found
    // full.
    EXPECT_EQ(visualRuns->particles.size(), 3u);
    EXPECT_TRUE(filteredRuns->particles.empty());
}

} // namespace
