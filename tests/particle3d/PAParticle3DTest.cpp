/*
 * Tests the particle record by itself: its default values, the size and speed it works out, and
 * the behaviours it owns. Results are compared with tables of values, except for behaviours, where
 * a tagged subclass writes each call into a log owned by the test. That log shows which object
 * ran, in which order and with what numbers, and reference counts show who holds a behaviour.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "extensions/Particle3D/PA/behaviours/PABehaviour.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"

namespace {

using fw::PAParticle3D;

// A behaviour that writes each call into a shared log under its tag.
struct TaggedBehaviour : fw::PABehaviour {
    // The log is borrowed: it has to outlive the behaviour and its clones, which write to it
    // without a null check.
    static TaggedBehaviour* create(std::string tag, std::vector<std::string>* log)
    {
        auto* behaviour = new TaggedBehaviour();
        behaviour->tag = std::move(tag);
        behaviour->log = log;
        behaviour->autorelease();
        return behaviour;
    }
    fw::PABehaviour* clone() override
    {
        // The added quote mark lets the log tell a clone from its template.
        TaggedBehaviour* copy = create(tag + "'", log);
        copyAttributesTo(copy);
        return copy;
    }
    void updateBehaviour(PAParticle3D* particle, float dt) override
    {
        // to_string gives six decimals, so four characters cut 0.250000 to 0.25 and keep the
        // expected text short.
        log->push_back(tag + "@" + std::to_string(particle->lifeFraction).substr(0, 4) + "/" +
                       std::to_string(dt).substr(0, 4));
    }
    std::string tag;
    std::vector<std::string>* log = nullptr;
};

TEST(PAParticle3D, ANewRecordHasTheDocumentedDefaults)
{
    const PAParticle3D p;
    EXPECT_EQ(p.particleType, PAParticle3D::VISUAL);
    EXPECT_EQ(p.timeToLive, 10.0f);
    EXPECT_EQ(p.totalTimeToLive, 10.0f);
    EXPECT_EQ(p.mass, 1.0f);
    EXPECT_EQ(p.radius, 0.87f);
    EXPECT_EQ(p.textureFrameTime, 0.1f);
    EXPECT_EQ(p.textureFrame, 0);
    EXPECT_TRUE(p.textureFramesForward);
    EXPECT_EQ(p.geometryRotationAxis, fw::Vec3(0, 0, 1));
    EXPECT_EQ(p.color, fw::Vec4(1, 1, 1, 1));
    EXPECT_EQ(p.emissionColor, fw::Vec4(1, 1, 1, 1));
    EXPECT_EQ(p.eventBits, 0u);
    EXPECT_FALSE(p.frozen);
    EXPECT_FALSE(p.hasOwnSize);
    EXPECT_EQ(p.carriedEntity, nullptr);
    EXPECT_EQ(p.emittedBy, nullptr);
}

// A zero leaves that side at its default of 1, and the radius is half the largest side: 2, 0, 4
// gives 2, 1, 4 and a radius of 2. The largest is taken with its sign, so for -3, 1, 1 it is 1 and
// the radius 0.5.
TEST(PAParticle3D, OwnSizeKeepsZeroSizesAndSetsTheRadiusFromTheLargest)
{
    struct Case {
        fw::Vec3 given;
        fw::Vec3 sizes;
        float radius;
    };
    const Case cases[] = {
        {{2, 0, 4}, {2, 1, 4}, 2.0f},
        {{0, 0, 0}, {1, 1, 1}, 0.5f},
        {{0, 6, 0}, {1, 6, 1}, 3.0f},
        {{-3, 0, 0}, {-3, 1, 1}, 0.5f},
    };
    for (const Case& c : cases) {
        PAParticle3D p;
        p.setOwnSize(c.given.x, c.given.y, c.given.z);
        EXPECT_TRUE(p.hasOwnSize);
        EXPECT_EQ(fw::Vec3(p.width, p.height, p.depth), c.sizes);
        EXPECT_FLOAT_EQ(p.radius, c.radius);
    }
}

// The speed is the emission speed times the current length over the recorded one: 3 * 4 / 2 = 6.
// With a recorded length of 0 the division is left out: 3 * 5 = 15.
TEST(PAParticle3D, SpeedScalesWithTheDirectionsGrowthSinceEmission)
{
    struct Case {
        fw::Vec3 direction;
        float scaledLength;
        float speed;
    };
    const Case cases[] = {
        {{0, 4, 0}, 2.0f, 6.0f},  // doubled since emission
        {{0, 2, 0}, 2.0f, 3.0f},  // unchanged
        {{3, 4, 0}, 0.0f, 15.0f}, // no length recorded: speed times length
    };
    for (const Case& c : cases) {
        PAParticle3D p;
        p.emissionSpeed = 3.0f;
        p.direction = c.direction;
        p.scaledDirectionLength = c.scaledLength;
        EXPECT_FLOAT_EQ(p.computeSpeed(), c.speed);
    }
}

TEST(PAParticle3D, BehavioursAreClonedInOrderRunWithTheLifeFractionAndReleased)
{
    // A pool of the test's own holds the autoreleased clones until the test ends, which makes the
    // reference counts below exact.
    fw::AutoreleasePool pool;
    std::vector<std::string> log;
    std::vector<fw::PABehaviour*> templates = {TaggedBehaviour::create("a", &log), TaggedBehaviour::create("b", &log)};
    auto* p = new PAParticle3D();
    p->cloneBehaviours(templates);
    ASSERT_EQ(p->behaviours.size(), 2u);
    EXPECT_NE(p->behaviours[0], templates[0]);
    // The template is held by the pool alone; cloning must not retain it.
    EXPECT_EQ(templates[0]->getReferenceCount(), 1u);

    p->totalTimeToLive = 4.0f;
    p->timeToLive = 3.0f;
    // With 3 of 4 seconds left the life fraction is 0.25. It is set before the behaviours run, as
    // their log entries carry it.
    p->processBehaviours(0.5f);
    EXPECT_FLOAT_EQ(p->lifeFraction, 0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"a'@0.25/0.50", "b'@0.25/0.50"}));

    // Taken out and retained before the record is deleted, so the count can still be read
    // afterwards.
    fw::PABehaviour* kept = p->behaviours[1];
    kept->retain();
    EXPECT_EQ(kept->getReferenceCount(), 3u); // the pool's, the record's and ours
    delete p;
    EXPECT_EQ(kept->getReferenceCount(), 2u);
    kept->release();
}

} // namespace
