/*
 * Checks the reference-counted __String, __Array and __Dictionary, their file factories, and
 * handler lookup in __NotificationCenter. Objects from the create functions belong to the current
 * autorelease pool, so tests do not release them, while containers hold a reference of their own
 * to what they store. Many checks therefore compare reference counts before and after a call, or
 * count deaths through Tracked objects. Clearing the pool in the middle of a test makes those
 * deaths happen at a known point. The helpers numbered, text and joined turn an array into a short
 * string, so order and content are checked together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestObjects.h"
#include "base/AutoreleasePool.h"
#include "base/FileReaders.h"
#include "base/NotificationCenter.h"
#include "base/Value.h"
#include "base/fwArray.h"
#include "base/fwDictionary.h"
#include "base/fwString.h"

using fw::__Array;
using fw::__Dictionary;
using fw::__NotificationCenter;
using fw::__String;
using fw::NotificationObserver;
using fw::PoolManager;
using fw::Ref;
using fw::Value;
using fw::test::Tracked;

namespace {

// Clears the pool after each test, so autoreleased objects die with the test that made them. The
// file readers are shared by the process, so they are put back to the empty set as well.
class Legacy : public ::testing::Test {
protected:
    void TearDown() override
    {
        PoolManager::getInstance()->getCurrentPool()->clear();
        fw::setFileReaders(fw::FileReaders{});
    }
};

// The cast also yields null for a null object, so a missing or wrong element shows as a failed
// comparison and not as a crash.
std::string text(Ref* object)
{
    auto* s = dynamic_cast<__String*>(object);
    return s != nullptr ? s->getCString() : "<not a string>";
}

} // namespace

// ---- __String ----

TEST_F(Legacy, StringNumericReadings)
{
    struct Case {
        const char* text;
        int i;
        unsigned int u;
        double d;
        bool b;
    };
    // Numbers are read from the front and stop at the first character that does not fit, so
    // "12abc" is 12. "-1" read as unsigned wraps to 4294967295. The last row loses its final digit
    // when read as a double. For the boolean, the exact texts "0" and "false" count as false, so
    // "False" and "no" are true.
    const Case cases[] = {
        {"", 0, 0u, 0.0, false}, // unlike Value, where "" is true
        {"0", 0, 0u, 0.0, false},       {"false", 0, 0u, 0.0, false},           {"False", 0, 0u, 0.0, true},
        {"no", 0, 0u, 0.0, true},       {"-1", -1, 4294967295u, -1.0, true},    {"3.9", 3, 3u, 3.9, true},
        {"12abc", 12, 12u, 12.0, true}, {"3.14159265", 3, 3u, 3.1415926, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        __String s(c.text);
        EXPECT_EQ(s.intValue(), c.i);
        EXPECT_EQ(s.uintValue(), c.u);
        EXPECT_DOUBLE_EQ(s.doubleValue(), c.d);
        EXPECT_FLOAT_EQ(s.floatValue(), static_cast<float>(c.d));
        EXPECT_EQ(s.boolValue(), c.b);
    }
}

TEST_F(Legacy, StringComparisonAndEquality)
{
    __String* a = __String::create("abc");
    EXPECT_EQ(a->length(), 3u);
    EXPECT_EQ(a->compare("abc"), 0);
    EXPECT_LT(a->compare("abd"), 0);
    // Null sorts before any text, so comparing with it gives a positive result.
    EXPECT_GT(a->compare(nullptr), 0);

    EXPECT_TRUE(a->isEqual(__String::create("abc")));
    EXPECT_FALSE(a->isEqual(__String::create("ab")));
    EXPECT_FALSE(a->isEqual(nullptr));
    EXPECT_FALSE(a->isEqual(__Array::create()));

    __String* copy = a->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, a);
    EXPECT_TRUE(copy->isEqual(a));
    // The clone belongs to the pool like a created string, so the caller must retain it to keep it
    // past the next clear.
    EXPECT_TRUE(PoolManager::getInstance()->isObjectInPools(copy));
}

TEST_F(Legacy, StringFromDataStopsAtTheFirstZero)
{
    const unsigned char bytes[] = {'a', 'b', 0, 'c', 'd'};
    __String* s = __String::createWithData(bytes, sizeof bytes);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->getCString(), "ab");
    // No terminator needed in the input.
    EXPECT_STREQ(__String::createWithData(bytes, 2)->getCString(), "ab");
    EXPECT_EQ(__String::createWithData(nullptr, 4), nullptr);
}

TEST_F(Legacy, StringFromFormatIsCutToItsScratchBuffer)
{
    EXPECT_STREQ(__String::createWithFormat("%d-%s", 7, "x")->getCString(), "7-x");
    const std::string big(200000, 'z');
    __String* s = __String::createWithFormat("%s", big.c_str());
    // The scratch buffer holds 100 * 1024 = 102400 bytes and one goes to the terminating zero, so
    // 102399 characters remain of the 200000. The cut gives no error.
    EXPECT_EQ(s->length(), 102399u);
}

// ---- files through the installed readers ----

TEST_F(Legacy, FileFactoriesReadThroughTheInstalledReaders)
{
    // Nothing installed: an empty result, as for a missing file.
    EXPECT_STREQ(__String::createWithContentsOfFile("a.txt")->getCString(), "");
    EXPECT_EQ(__Array::createWithContentsOfFile("a.plist")->count(), 0);

    fw::FileReaders readers;
    readers.getStringFromFile = [](const std::string& f) { return "text of " + f; };
    readers.getValueVectorFromFile = [](const std::string&) {
        return fw::ValueVector{Value("a"), Value(2), Value(1.5f)};
    };
    fw::setFileReaders(readers);

    EXPECT_STREQ(__String::createWithContentsOfFile("a.txt")->getCString(), "text of a.txt");
    __Array* arr = __Array::createWithContentsOfFile("a.plist");
    ASSERT_EQ(arr->count(), 3);
    // Each Value arrives as a __String: the integer 2 becomes "2", and the float 1.5 is written
    // with seven decimals.
    EXPECT_EQ(text(arr->getObjectAtIndex(0)), "a");
    EXPECT_EQ(text(arr->getObjectAtIndex(1)), "2");
    EXPECT_EQ(text(arr->getObjectAtIndex(2)), "1.5000000");
}

TEST_F(Legacy, FileArrayIsOwnedOnceAndFreedByOnePoolPass)
{
    fw::FileReaders readers;
    readers.getValueVectorFromFile = [](const std::string&) {
        return fw::ValueVector{Value("x"), Value("y"), Value("z")};
    };
    fw::setFileReaders(readers);

    {
        // The thread-safe form touches no pool: the caller owns it outright.
        __Array* owned = __Array::createWithContentsOfFileThreadSafe("f");
        ASSERT_NE(owned, nullptr);
        EXPECT_EQ(owned->getReferenceCount(), 1u);
        EXPECT_FALSE(PoolManager::getInstance()->isObjectInPools(owned));
        // The strings inside stay out of the pool too. The release below is therefore enough to
        // free the array and its contents, without a pool on this thread.
        EXPECT_FALSE(PoolManager::getInstance()->isObjectInPools(owned->getObjectAtIndex(0)));
        owned->release();
    }

    __Array* arr = __Array::createWithContentsOfFile("f");
    Ref* first = arr->getObjectAtIndex(0);
    first->retain();
    // One reference is the array's and one is ours. A third would mean the string had also been
    // left in the pool or never handed over properly.
    EXPECT_EQ(first->getReferenceCount(), 2u);
    PoolManager::getInstance()->getCurrentPool()->clear();
    // The array is gone (it gave its reference back) and the string lives on.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    first->release();
}

// ---- __Dictionary ----

TEST_F(Legacy, DictionaryStoresRetainsAndReplaces)
{
    __Dictionary* d = __Dictionary::create();
    EXPECT_EQ(d->objectForKey("a"), nullptr);
    EXPECT_EQ(d->getDictType(), __Dictionary::DictType::UNKNOWN);

    auto* obj = new Tracked();
    d->setObject(obj, "a");
    // Storing the same object under the same key again must not add a reference: 1 from new and 1
    // from the dictionary make 2.
    d->setObject(obj, "a");
    EXPECT_EQ(obj->getReferenceCount(), 2u);
    EXPECT_EQ(d->objectForKey("a"), obj);

    d->removeObjectForKey("missing");
    d->removeObjectForKey("a");
    EXPECT_EQ(obj->getReferenceCount(), 1u);
    EXPECT_EQ(d->objectForKey("a"), nullptr);
    obj->release();
}

TEST_F(Legacy, ReplacedObjectOutlivesTheStoreOfItsReplacement)
{
    // The old object holds the only other reference to its replacement:
    // freeing it first would free the replacement before it is stored.
    __Dictionary* d = __Dictionary::create();
    int deaths = 0;
    auto* replacement = new Tracked(&deaths);
    Ref* seenAtDeath = nullptr;
    // Runs when old dies. It notes what the dictionary holds at that moment, then drops the
    // reference to replacement that came from new.
    auto* old = new Tracked(&deaths, [&] {
        seenAtDeath = d->objectForKey("k");
        replacement->release();
    });
    d->setObject(old, "k");
    old->release();

    // The dictionary must retain and store the replacement before it releases old. The count goes
    // to 2, old dies and takes one away, and 1 remains. In the other order the replacement would
    // die before it was stored.
    d->setObject(replacement, "k");
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(seenAtDeath, replacement);
    EXPECT_EQ(d->objectForKey("k"), replacement);
    EXPECT_EQ(replacement->getReferenceCount(), 1u);
    // The dictionary, and the replacement with it, goes while `deaths` lives.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(deaths, 2);
}

TEST_F(Legacy, DictionaryKeepsOneKindOfKey)
{
    __Dictionary* d = __Dictionary::create();
    auto* a = new Tracked();
    auto* b = new Tracked();
    // The first key decides the kind for the whole dictionary. The cast selects the integer
    // overload.
    d->setObject(a, static_cast<intptr_t>(42));
    EXPECT_EQ(d->getDictType(), __Dictionary::DictType::INT);
    EXPECT_EQ(d->objectForKey(static_cast<intptr_t>(42)), a);
    EXPECT_EQ(d->objectForKey(static_cast<intptr_t>(43)), nullptr);

    // A string key on an integer dictionary (an 8-byte one could collide with
    // the integer's bytes) and a null object are both refused.
    d->setObject(b, std::string("\x2a\0\0\0\0\0\0\0", 8));
    d->setObject(b, "12345678");
    d->setObject(nullptr, static_cast<intptr_t>(42));
    // Still 1, so the refused calls did not retain the object.
    EXPECT_EQ(b->getReferenceCount(), 1u);
    EXPECT_EQ(d->objectForKey("12345678"), nullptr);
    EXPECT_EQ(d->objectForKey(static_cast<intptr_t>(42)), a);

    d->removeObjectForKey(static_cast<intptr_t>(42));
    EXPECT_EQ(a->getReferenceCount(), 1u);
    a->release();
    b->release();
}

TEST_F(Legacy, LongKeysAreKeptAsTheirLast256Characters)
{
    __Dictionary* d = __Dictionary::create();
    const std::string tail(256, 't');
    // 44 + 256 = 300 characters. Storing and looking up cut the key in the same way, so the full
    // key and its tail find the same entry, and two long keys with equal last 256 characters would
    // share one.
    const std::string key = std::string(44, 'h') + tail;
    auto* obj = new Tracked();
    d->setObject(obj, key);
    EXPECT_EQ(d->objectForKey(key), obj);
    EXPECT_EQ(d->objectForKey(tail), obj);
    // With 255 characters nothing is cut, so this is a different key.
    EXPECT_EQ(d->objectForKey(tail.substr(1)), nullptr);
    obj->release();
}

TEST_F(Legacy, RemoveAllReleasesInInsertionOrderAndKeepsTheKeyKind)
{
    std::vector<int> order;
    __Dictionary* d = __Dictionary::create();
    // The numbers are out of order on purpose, so insertion order cannot be confused with sorted
    // keys.
    for (int i : {3, 1, 2}) {
        auto* obj = new Tracked(nullptr, [&order, i] { order.push_back(i); });
        d->setObject(obj, "k" + std::to_string(i));
        // Leaves the dictionary as the sole owner, so the callback runs during removeAllObjects
        // and not later.
        obj->release();
    }
    d->removeAllObjects();
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2}));
    // Emptying the dictionary does not return it to UNKNOWN.
    EXPECT_EQ(d->getDictType(), __Dictionary::DictType::STRING);
}

TEST_F(Legacy, DictionaryCloneCopiesOnlyClonableObjects)
{
    __Dictionary* d = __Dictionary::create();
    d->setObject(__String::create("one"), "s");
    auto* plain = new Tracked();
    d->setObject(plain, "plain");
    plain->release();

    __Dictionary* copy = d->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(text(copy->objectForKey("s")), "one");
    EXPECT_NE(copy->objectForKey("s"), d->objectForKey("s"));
    // An object that cannot be cloned is left out of the copy, not shared with the original, so a
    // copy may have fewer entries.
    EXPECT_EQ(copy->objectForKey("plain"), nullptr);

    __Dictionary* ints = __Dictionary::create();
    ints->setObject(__String::create("seven"), static_cast<intptr_t>(7));
    EXPECT_EQ(text(ints->clone()->objectForKey(static_cast<intptr_t>(7))), "seven");

    EXPECT_EQ(__Dictionary::create()->clone()->getDictType(), __Dictionary::DictType::UNKNOWN);
}

// ---- __Array ----

TEST_F(Legacy, ArrayCapacities)
{
    EXPECT_EQ(__Array::create()->capacity(), 7);
    // A capacity of 0 falls back to the default of 7.
    EXPECT_EQ(__Array::createWithCapacity(0)->capacity(), 7);
    EXPECT_EQ(__Array::createWithCapacity(3)->capacity(), 3);
    __Array* arr = __Array::create();
    // The eighth object no longer fits into 7 places, so the capacity doubles to 14.
    for (int i = 0; i < 8; ++i) {
        arr->addObject(__String::create("x"));
    }
    EXPECT_EQ(arr->capacity(), 14);
    arr->removeAllObjects();
    arr->reduceMemoryFootprint();
    // Shrinking an empty array stops at 1. It does not go to 0.
    EXPECT_EQ(arr->capacity(), 1);
}

namespace {

// An array of fresh strings "0".."n-1".
__Array* numbered(int n)
{
    __Array* arr = __Array::create();
    for (int i = 0; i < n; ++i) {
        arr->addObject(__String::create(std::to_string(i)));
    }
    return arr;
}

std::string joined(const __Array* arr)
{
    std::string out;
    for (int64_t i = 0; i < arr->count(); ++i) {
        out += text(arr->getObjectAtIndex(i));
    }
    return out;
}

} // namespace

TEST_F(Legacy, ArrayReordering)
{
    // An odd count leaves the middle element in place. The even count below has no middle, which
    // catches a loop that stops one pair early or runs one too far.
    __Array* arr = numbered(3);
    arr->reverseObjects();
    EXPECT_EQ(joined(arr), "210");

    arr = numbered(4);
    arr->reverseObjects();
    EXPECT_EQ(joined(arr), "3210");

    arr = numbered(4);
    arr->exchangeObject(arr->getObjectAtIndex(0), arr->getObjectAtIndex(3));
    EXPECT_EQ(joined(arr), "3120");
    // If one of the two objects is not in the array, nothing is exchanged.
    arr->exchangeObject(arr->getObjectAtIndex(0), __String::create("absent"));
    EXPECT_EQ(joined(arr), "3120");
    arr->exchangeObjectAtIndex(1, 2);
    EXPECT_EQ(joined(arr), "3210");

    arr->insertObject(__String::create("a"), 0);
    // An index equal to the count is valid for inserting and appends.
    arr->insertObject(__String::create("b"), arr->count());
    EXPECT_EQ(joined(arr), "a3210b");
}

TEST_F(Legacy, ArrayRemovalKeepsOrUnkeepsOrderAndHonoursTheReleaseFlag)
{
    __Array* arr = numbered(5);
    // The last element moves into the gap, so "01234" becomes "0423" without shifting the rest.
    // The ordinary removal below shifts and keeps the order.
    arr->fastRemoveObjectAtIndex(1);
    EXPECT_EQ(joined(arr), "0423");
    arr->removeObjectAtIndex(1);
    EXPECT_EQ(joined(arr), "023");

    // Without the release flag the array's reference passes to the caller.
    Ref* last = arr->getObjectAtIndex(2);
    const unsigned int before = last->getReferenceCount();
    arr->removeLastObject(false);
    EXPECT_EQ(joined(arr), "02");
    EXPECT_EQ(last->getReferenceCount(), before);
    last->release();

    __Array* other = __Array::create();
    other->addObject(arr->getObjectAtIndex(0));
    // Takes out the objects that other holds, found by identity: "0" is the same object in both
    // arrays, so "02" becomes "2".
    arr->removeObjectsInArray(other);
    EXPECT_EQ(joined(arr), "2");
}

TEST_F(Legacy, ReplaceInsertsTheNewThenRemovesTheOld)
{
    __Array* arr = numbered(3);
    Ref* old = arr->getObjectAtIndex(1);
    // Two references at this point, the pool's and the array's. Our retain makes three, and the
    // replacement brings it back to two.
    const unsigned int held = old->getReferenceCount();
    old->retain();
    arr->replaceObjectAtIndex(1, __String::create("x"));
    EXPECT_EQ(joined(arr), "0x2");
    EXPECT_EQ(old->getReferenceCount(), held); // the array's reference went

    Ref* x = arr->getObjectAtIndex(1);
    const unsigned int xHeld = x->getReferenceCount();
    arr->replaceObjectAtIndex(1, old, false); // ours passes to the array
    EXPECT_EQ(joined(arr), "012");
    // The pool, our own retain and the array now hold one reference each, so our retain still has
    // to be given back at the end.
    EXPECT_EQ(old->getReferenceCount(), held + 1);
    EXPECT_EQ(x->getReferenceCount(), xHeld); // kept: the caller owns it now
    x->release();
    old->release();
}

TEST_F(Legacy, ArrayRefusesBadIndicesAndNulls)
{
    __Array* arr = numbered(2);
    arr->addObject(nullptr);
    // With two elements index 2 would still append, so 3 is the first index refused for inserting.
    // Removing, exchanging and replacing need an existing element and refuse 2 already.
    arr->insertObject(__String::create("x"), 3);
    arr->insertObject(__String::create("x"), -1);
    arr->removeObjectAtIndex(2);
    arr->fastRemoveObjectAtIndex(-1);
    arr->exchangeObjectAtIndex(0, 2);
    arr->replaceObjectAtIndex(2, __String::create("x"));
    arr->replaceObjectAtIndex(0, nullptr);
    EXPECT_EQ(joined(arr), "01");
    EXPECT_EQ(arr->getObjectAtIndex(2), nullptr);
    EXPECT_EQ(arr->getObjectAtIndex(-1), nullptr);
    // Removing the last object of an empty array must do nothing, not work out an index of -1 and
    // use it.
    __Array::create()->removeLastObject();
}

TEST_F(Legacy, ArrayWithItselfAsTheOtherArray)
{
    __Array* arr = numbered(3);
    // The count has to be fixed before copying. Reading it again on each step would chase an end
    // that moves with every added object.
    arr->addObjectsFromArray(arr);
    EXPECT_EQ(joined(arr), "012012");
    // Each removal shrinks the very list that is being walked, so a plain forward loop would skip
    // elements and leave some behind.
    arr->removeObjectsInArray(arr);
    EXPECT_EQ(arr->count(), 0);
}

TEST_F(Legacy, ArrayEqualityIsByIdentityOverThisArraysCount)
{
    __Array* a = numbered(2);
    __Array* b = a->clone();
    EXPECT_FALSE(a->isEqualToArray(b)); // equal texts, other objects
    __Array* same = __Array::create();
    same->addObjectsFromArray(a);
    EXPECT_TRUE(a->isEqualToArray(same));
    same->addObject(__String::create("extra"));
    // Just the positions of a are compared, so an extra element in same goes unnoticed. The
    // relation is therefore not symmetric, as the reverse call below shows.
    EXPECT_TRUE(a->isEqualToArray(same));
    EXPECT_FALSE(same->isEqualToArray(a)); // the other is shorter
    EXPECT_FALSE(a->isEqualToArray(nullptr));
}

TEST_F(Legacy, ArrayCloneCopiesClonableObjectsIntoATightArray)
{
    __Array* arr = numbered(2);
    auto* plain = new Tracked();
    arr->addObject(plain);
    plain->release();
    __Array* copy = __Array::createWithArray(arr);
    ASSERT_NE(copy, nullptr);
    // The capacity follows the source's count of 3, although the plain object cannot be cloned and
    // the copy holds just two strings.
    EXPECT_EQ(copy->capacity(), 3);
    EXPECT_EQ(joined(copy), "01");
    EXPECT_NE(copy->getObjectAtIndex(0), arr->getObjectAtIndex(0));
    EXPECT_EQ(__Array::create()->clone()->capacity(), 1);
}

TEST_F(Legacy, RandomObjectComesFromTheArray)
{
    EXPECT_EQ(__Array::create()->getRandomObject(), nullptr);
    __Array* arr = numbered(3);
    // The choice is random, so repeated draws check that results stay within the array, not how
    // they are spread.
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(arr->containsObject(arr->getRandomObject()));
    }
}

TEST_F(Legacy, DestroyingAnArrayReleasesWhatItHolds)
{
    int deaths = 0;
    __Array* arr = __Array::createWithObject(new Tracked(&deaths));
    // Gives up the reference from new, so the array is the last owner. The object then dies when
    // clearing the pool destroys the array.
    arr->getObjectAtIndex(0)->release();
    EXPECT_EQ(deaths, 0);
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(deaths, 1);
}

// ---- notification handler lookup ----

TEST_F(Legacy, ObserverHandlerLookup)
{
    __NotificationCenter* centre = __NotificationCenter::create();
    EXPECT_EQ(centre->getObserverHandlerByName("a"), 0);

    centre->addObserver(NotificationObserver::create("first", 11));
    centre->addObserver(NotificationObserver::create("none", 0));
    // Hidden behind the earlier "none" observer, so lookup answers 0 and not 22. A result of 0 can
    // thus mean no such name or an observer without a handler.
    centre->addObserver(NotificationObserver::create("none", 22));
    centre->addObserver(NotificationObserver::create("first", 33));
    // A null observer must not disturb the lookups below, which walk the observers by name.
    centre->addObserver(nullptr);

    struct Case {
        const char* name;
        int handler;
    };
    const Case cases[] = {
        {"first", 11}, // the earlier observer wins
        {"none", 0},   // even when it has no handler
        {"First", 0},  // case counts
        {"firs", 0},   {"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(centre->getObserverHandlerByName(c.name), c.handler) << c.name;
    }
}
