/*
 * Checks the pool that hands out particle records by moving them between a free and an active
 * list. activateParticle takes the front of the free list and appends to the active one, and a
 * release appends to the free list, so both orders can be foretold. first() and next() walk the
 * active list with a cursor inside the pool, and releaseCurrentParticle acts on the record under
 * that cursor. The pool owns its records until deleteAllParticles, which a counter in the test's
 * own record type makes visible.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "extensions/Particle3D/ParticlePool.h"

namespace {

using fw::Particle3D;
using fw::ParticlePool;

// A record that says when it is deleted, so the pool's ownership shows.
struct CountedParticle : Particle3D {
    explicit CountedParticle(int* deleted) : deleted(deleted) {}
    // Counts only if the pool deletes through the virtual destructor of Particle3D. The counter
    // has to outlive the record.
    ~CountedParticle() override { ++*deleted; }
    int* deleted;
};

class ParticlePoolTest : public ::testing::Test {
protected:
    // Deletes the records while the counter they point to still exists: deleted is declared after
    // pool, so it is the first of the two to go.
    void TearDown() override { pool.deleteAllParticles(); }

    // Adds n records and activates them all, in order.
    std::vector<Particle3D*> fillActive(int n)
    {
        std::vector<Particle3D*> records;
        for (int i = 0; i < n; ++i) {
            records.push_back(new CountedParticle(&deleted));
            pool.addParticle(records.back());
        }
        for (int i = 0; i < n; ++i) {
            // This holds only if the free list is empty when fillActive is called, since older
            // free records would be activated first.
            EXPECT_EQ(pool.activateParticle(), records[static_cast<size_t>(i)]);
        }
        return records;
    }

    std::vector<Particle3D*> active() const
    {
        return {pool.getActiveParticleList().begin(), pool.getActiveParticleList().end()};
    }

    // Activating and releasing only move records, so this sum changes only when records are added
    // or deleted.
    size_t total() const { return pool.getActiveParticleList().size() + pool.getFreeParticleList().size(); }

    ParticlePool pool;
    int deleted = 0;
};

TEST(Particle3DRecord, StartsWithTheDocumentedDefaults)
{
    Particle3D p;
    EXPECT_EQ(p.position, fw::Vec3(0, 0, 0));
    EXPECT_EQ(p.color, fw::Vec4(1, 1, 1, 1));
    EXPECT_EQ(p.uvLeftBottom, fw::Vec2(0, 0));
    EXPECT_EQ(p.uvRightTop, fw::Vec2(1, 1));
    EXPECT_EQ(p.width, 1.0f);
    EXPECT_EQ(p.height, 1.0f);
    EXPECT_EQ(p.depth, 1.0f);
    EXPECT_EQ(p.orientation.w, 1.0f);
    EXPECT_TRUE(p.userValues.empty());
}

TEST_F(ParticlePoolTest, ActivationTakesTheFirstFreeRecordAndNullWhenNoneIsLeft)
{
    EXPECT_EQ(pool.activateParticle(), nullptr);
    auto* a = new CountedParticle(&deleted);
    auto* b = new CountedParticle(&deleted);
    pool.addParticle(a);
    pool.addParticle(b);
    EXPECT_EQ(pool.activateParticle(), a);
    EXPECT_EQ(pool.activateParticle(), b);
    // With the free list used up the pool returns null and makes no record of its own.
    EXPECT_EQ(pool.activateParticle(), nullptr);
    EXPECT_EQ(active(), (std::vector<Particle3D*>{a, b}));
    EXPECT_EQ(total(), 2u);
}

TEST_F(ParticlePoolTest, CursorWalksTheActiveListInOrder)
{
    EXPECT_EQ(pool.first(), nullptr);
    // next() must cope with a walk that has nothing in it.
    EXPECT_EQ(pool.next(), nullptr);
    auto records = fillActive(3);
    std::vector<Particle3D*> seen;
    for (Particle3D* p = pool.first(); p; p = pool.next()) {
        seen.push_back(p);
    }
    EXPECT_EQ(seen, records);
    // After the end, next() keeps giving null and does not start over.
    EXPECT_EQ(pool.next(), nullptr);
}

// Releasing during a walk: which record to release (by position), what the
// walk then visits, and what stays active.
struct ReleaseCase {
    const char* name;
    std::vector<int> release; // positions released when visited
    std::vector<int> visited;
    std::vector<int> remaining;
};

TEST_F(ParticlePoolTest, ReleasingTheVisitedRecordContinuesWithTheOneAfterIt)
{
    const ReleaseCase cases[] = {
        {"first", {0}, {0, 1, 2, 3}, {1, 2, 3}},       {"middle", {1}, {0, 1, 2, 3}, {0, 2, 3}},
        {"last", {3}, {0, 1, 2, 3}, {0, 1, 2}},        {"two in a row from the first", {0, 1}, {0, 1, 2, 3}, {2, 3}},
        {"every one", {0, 1, 2, 3}, {0, 1, 2, 3}, {}},
    };
    for (const ReleaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the pool of the previous case, whose released records would otherwise be
        // activated ahead of the new ones.
        pool.deleteAllParticles();
        auto records = fillActive(4);
        std::vector<int> visited;
        for (Particle3D* p = pool.first(); p; p = pool.next()) {
            int index = static_cast<int>(std::find(records.begin(), records.end(), p) - records.begin());
            visited.push_back(index);
            if (std::find(c.release.begin(), c.release.end(), index) != c.release.end()) {
                // The record leaves the active list in the middle of the walk, so next() must go
                // on from its successor. After releasing position 0 the walk visits 1 and not 2,
                // and releasing the last one ends it.
                pool.releaseCurrentParticle();
            }
        }
        EXPECT_EQ(visited, c.visited);
        std::vector<Particle3D*> expected;
        for (int i : c.remaining) {
            expected.push_back(records[static_cast<size_t>(i)]);
        }
        EXPECT_EQ(active(), expected);
        EXPECT_EQ(total(), 4u);
        // Released records go to the end of the free list, in release order.
        ASSERT_EQ(pool.getFreeParticleList().size(), c.release.size());
        auto freeIt = pool.getFreeParticleList().begin();
        for (int i : c.release) {
            EXPECT_EQ(*freeIt++, records[static_cast<size_t>(i)]);
        }
    }
}

TEST_F(ParticlePoolTest, ReleasedRecordsAreReusedWithoutNewOnes)
{
    auto records = fillActive(2);
    pool.first();
    pool.releaseCurrentParticle();
    EXPECT_EQ(pool.activateParticle(), records[0]);
    // The reused record joins at the end of the active list, so it now comes after records[1]
    // although it was first before.
    EXPECT_EQ(active(), (std::vector<Particle3D*>{records[1], records[0]}));
    EXPECT_EQ(total(), 2u);
}

TEST_F(ParticlePoolTest, ReleaseAllMovesEveryRecordInOrderAndEndsTheWalk)
{
    auto records = fillActive(3);
    EXPECT_EQ(pool.first(), records[0]);
    // This happens with the cursor on the first record, so the pool has to drop the cursor as well
    // or next() would go on from a record that is no longer active.
    pool.releaseAllParticles();
    EXPECT_TRUE(pool.getActiveParticleList().empty());
    EXPECT_EQ(std::vector<Particle3D*>(pool.getFreeParticleList().begin(), pool.getFreeParticleList().end()), records);
    EXPECT_EQ(pool.next(), nullptr);
    pool.releaseCurrentParticle(); // nothing under the cursor: no effect
    EXPECT_EQ(total(), 3u);
}

TEST_F(ParticlePoolTest, DeleteAllDeletesActiveAndFreeRecordsThroughTheirDestructor)
{
    fillActive(2);
    pool.addParticle(new CountedParticle(&deleted));
    pool.deleteAllParticles();
    // Two active records and one free one, each deleted exactly once.
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(total(), 0u);
    // The emptied pool can still be used, and TearDown deletes from it again without effect.
    EXPECT_EQ(pool.first(), nullptr);
}

} // namespace
