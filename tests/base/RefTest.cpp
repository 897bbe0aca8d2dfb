/*
 * Checks reference counting together with autorelease pools. An autoreleased object keeps its
 * count until the current pool is cleared, and the clear then releases it once for each time it
 * was added. Tracked objects count their deaths and can run a hook while being destroyed, which
 * lets the tests add to a pool or clear it in the middle of a clear.
 */
#include <gtest/gtest.h>

#include "TestObjects.h"
#include "base/AutoreleasePool.h"

using fw::AutoreleasePool;
using fw::PoolManager;
using fw::test::Tracked;

TEST(Ref, NewObjectHasCountOneAndAutoreleaseKeepsIt)
{
    int deaths = 0;
    auto* obj = new Tracked(&deaths);
    EXPECT_EQ(obj->getReferenceCount(), 1u);
    EXPECT_EQ(obj->autorelease(), obj);
    EXPECT_EQ(obj->getReferenceCount(), 1u);
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(deaths, 1);
}

TEST(Ref, RetainedObjectSurvivesTheClear)
{
    int deaths = 0;
    auto* obj = new Tracked(&deaths);
    obj->autorelease();
    // The count is now 2, and the clear takes it down to 1.
    obj->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(obj->getReferenceCount(), 1u);
    obj->release();
    EXPECT_EQ(deaths, 1);
}

TEST(Ref, AutoreleasedTwiceIsReleasedTwiceByOneClear)
{
    int deaths = 0;
    auto* obj = new Tracked(&deaths);
    // new and retain make the count 2, which the two autoreleases below use up in a single clear.
    // Without this retain the second release would hit a destroyed object.
    obj->retain();
    obj->autorelease();
    obj->autorelease();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(deaths, 1);
}

TEST(Ref, AutoreleasedDuringAClearWaitsForTheNextClear)
{
    int deaths = 0;
    Tracked* late = nullptr;
    auto* first = new Tracked(nullptr, [&] {
        late = new Tracked(&deaths);
        late->autorelease();
    });
    first->autorelease();
    AutoreleasePool* pool = PoolManager::getInstance()->getCurrentPool();
    // Destroying first runs the hook, which adds late to the pool that is being cleared at that
    // moment.
    pool->clear();
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(deaths, 0);
    EXPECT_TRUE(pool->contains(late));
    pool->clear();
    EXPECT_EQ(deaths, 1);
}

TEST(Ref, AClearInsideAClearReleasesEachObjectOnce)
{
    // A destructor that clears the pool itself while the pool is being
    // cleared, over several rounds, so that the pool's storage is reused.
    AutoreleasePool* pool = PoolManager::getInstance()->getCurrentPool();
    for (int round = 0; round < 3; ++round) {
        int deaths = 0;
        auto* first = new Tracked(&deaths, [&] {
            (new Tracked(&deaths))->autorelease();
            pool->clear();
        });
        first->autorelease();
        (new Tracked(&deaths))->autorelease();
        pool->clear();
        // The three deaths are first, the object its hook adds, and the one added after first.
        EXPECT_EQ(deaths, 3);
        EXPECT_EQ(pool->size(), 0u);
    }
}

TEST(Ref, ScriptIdsAreConsecutive)
{
    // Variables in one declaration are constructed from left to right, so a takes the lowest id.
    Tracked a, b, c;
    EXPECT_GE(a._ID, 1u);
    EXPECT_EQ(b._ID, a._ID + 1);
    EXPECT_EQ(c._ID, b._ID + 1);
    EXPECT_EQ(fw::peekNextScriptId(), c._ID + 1);
}

TEST(AutoreleasePool, FirstPoolIsNamedAndNewPoolsStack)
{
    PoolManager* pm = PoolManager::getInstance();
    AutoreleasePool* base = pm->getCurrentPool();
    EXPECT_EQ(base->getName(), "fw autorelease pool");

    int deaths = 0;
    {
        // Constructing a pool makes it the current one, so the autorelease below goes to inner and
        // not to base.
        AutoreleasePool inner("inner");
        EXPECT_EQ(pm->getCurrentPool(), &inner);
        (new Tracked(&deaths))->autorelease();
        EXPECT_FALSE(base->contains(nullptr));
    } // destroying the pool clears it and pops it
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(pm->getCurrentPool(), base);
}
