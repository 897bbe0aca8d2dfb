/*
 * Pins the growth, removal and ownership rules of the containers. Tracked objects make ownership
 * visible through their reference count and an optional death counter, so a missed or extra
 * release fails an expectation. fwCArray gets plain int addresses instead, since it stores
 * pointers without counting references.
 */
#include <gtest/gtest.h>

#include "TestObjects.h"
#include "base/fwCArray.h"
#include "base/fwMap.h"
#include "base/fwVector.h"

using fw::test::Tracked;

TEST(fwArray, GrowthAndShrinkFollowTheCapacityRules)
{
    fwArray* arr = fwArrayNew(0);
    EXPECT_EQ(arr->max, 7);
    Tracked* objs[8];
    for (auto*& o : objs) {
        o = new Tracked();
        fwArrayAppendObjectWithResize(arr, o);
        EXPECT_EQ(o->getReferenceCount(), 2u);
    }
    // The eighth object finds all 7 places taken, and the capacity doubles.
    EXPECT_EQ(arr->max, 14);
    fwArrayRemoveAllObjects(arr);
    EXPECT_EQ(arr->num, 0);
    fwArrayShrink(arr);
    // Shrinking an empty array still leaves one place.
    EXPECT_EQ(arr->max, 1);
    for (auto* o : objs) {
        EXPECT_EQ(o->getReferenceCount(), 1u);
        o->release();
    }
    fwArrayFree(arr);
    EXPECT_EQ(arr, nullptr);
}

TEST(fwArray, OrderedAndFastRemoval)
{
    fwArray* arr = fwArrayNew(4);
    Tracked a, b, c, d;
    for (fw::Ref* o : {static_cast<fw::Ref*>(&a), static_cast<fw::Ref*>(&b), static_cast<fw::Ref*>(&c)}) {
        fwArrayAppendObject(arr, o);
    }
    fwArrayInsertObjectAtIndex(arr, &d, 1); // a d b c
    EXPECT_EQ(fwArrayGetIndexOfObject(arr, &d), 1);
    fwArrayRemoveObject(arr, &d); // a b c
    EXPECT_EQ(arr->arr[1], &b);
    // Fast removal fills the gap with the last element instead of shifting, so the order is lost.
    fwArrayFastRemoveObject(arr, &a); // c b
    EXPECT_EQ(arr->arr[0], &c);
    EXPECT_EQ(arr->num, 2);
    EXPECT_FALSE(fwArrayContainsObject(arr, &a));
    EXPECT_EQ(fwArrayGetIndexOfObject(arr, &a), -1);
    EXPECT_EQ(a.getReferenceCount(), 1u);
    fwArrayFree(arr);
    EXPECT_EQ(b.getReferenceCount(), 1u);
    EXPECT_EQ(c.getReferenceCount(), 1u);
}

TEST(fwCArray, InsertDoublesWhenFullLessOne)
{
    fwCArray* arr = fwCArrayNew(0);
    int values[7];
    for (int i = 0; i < 6; ++i) {
        fwCArrayInsertValueAtIndex(arr, &values[i], i);
    }
    EXPECT_EQ(arr->max, 7);
    fwCArrayInsertValueAtIndex(arr, &values[6], 0);
    // With 6 of 7 places used, the seventh insert already doubles the capacity, one place before
    // the array is full.
    EXPECT_EQ(arr->max, 14);
    EXPECT_EQ(arr->arr[0], &values[6]);
    EXPECT_EQ(arr->arr[1], &values[0]);
    fwCArrayRemoveValueAtIndex(arr, 0);
    EXPECT_EQ(arr->arr[0], &values[0]);
    EXPECT_EQ(arr->num, 6);
    fwCArrayFree(arr);
}

TEST(fwVector, RetainsWhatItHoldsAndReleasesOnRemoval)
{
    int deaths = 0;
    auto* a = new Tracked(&deaths);
    auto* b = new Tracked(&deaths);
    {
        fw::Vector<Tracked*> v;
        v.pushBack(a);
        v.pushBack(b);
        a->release();
        b->release();
        fw::Vector<Tracked*> copy = v;
        EXPECT_EQ(a->getReferenceCount(), 2u);
        v.eraseObject(a);
        // The copy holds its own reference, so erasing from v leaves a alive.
        EXPECT_EQ(deaths, 0);
        copy.clear();
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(v.getIndex(b), 0);
    }
    // b was last held by v, which released it on leaving the scope.
    EXPECT_EQ(deaths, 2);
}

TEST(fwMap, InsertReplacesAndReleases)
{
    int deaths = 0;
    fw::Map<std::string, Tracked*> m;
    auto* a = new Tracked(&deaths);
    m.insert("k", a);
    a->release();
    auto* b = new Tracked(&deaths);
    m.insert("k", b);
    b->release();
    // The map held the last reference to a, so replacing it destroys it.
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(m.at("k"), b);
    EXPECT_EQ(m.at("missing"), nullptr);
    m.erase("k");
    EXPECT_EQ(deaths, 2);
}
