/*
 * Checks how the object factory maps class names to creator functions and which creator it picks
 * when there is a choice. Each creator notes its number in a global, so a test resets that to 0,
 * creates an object by name and reads which creator ran. The factory is one shared instance that
 * keeps its entries between tests, so each test that registers something uses a name of its own.
 */
#include <gtest/gtest.h>

#include "TestObjects.h"
#include "base/ObjectFactory.h"

using fw::ObjectFactory;
using fw::Ref;
using fw::test::Tracked;

namespace {
int g_madeBy = 0;
Ref* makeOne()
{
    g_madeBy = 1;
    return new Tracked();
}
Ref* makeTwo()
{
    g_madeBy = 2;
    return new Tracked();
}

// A static record registers during static initialization, as widget classes do.
ObjectFactory::TInfo s_staticRecord("StaticWidget", &makeOne);
} // namespace

TEST(ObjectFactory, StaticRegistrationCreates)
{
    g_madeBy = 0;
    Ref* obj = ObjectFactory::getInstance()->createObject("StaticWidget");
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(g_madeBy, 1);
    // The object still carries the reference from the creator's new, so the test has to give it
    // back.
    obj->release();
}

TEST(ObjectFactory, FirstRegistrationWins)
{
    ObjectFactory::TInfo first("FirstWins", &makeOne);
    // The second record is constructed normally, but the entry under that name keeps makeOne.
    ObjectFactory::TInfo second("FirstWins", &makeTwo);
    g_madeBy = 0;
    Ref* obj = ObjectFactory::getInstance()->createObject("FirstWins");
    EXPECT_EQ(g_madeBy, 1);
    obj->release();
}

TEST(ObjectFactory, PlainCreatorIsPreferredOverBoundOne)
{
    ObjectFactory::TInfo t;
    t._class = "BothCreators";
    t._fun = &makeOne;
    t._func = [] { return makeTwo(); };
    ObjectFactory::getInstance()->registerType(t);
    g_madeBy = 0;
    Ref* obj = ObjectFactory::getInstance()->createObject("BothCreators");
    EXPECT_EQ(g_madeBy, 1);
    obj->release();
}

TEST(ObjectFactory, BoundCreatorIsUsedAlone)
{
    ObjectFactory::TInfo t;
    t._class = "BoundOnly";
    t._func = [] { return makeTwo(); };
    ObjectFactory::getInstance()->registerType(t);
    g_madeBy = 0;
    Ref* obj = ObjectFactory::getInstance()->createObject("BoundOnly");
    EXPECT_EQ(g_madeBy, 2);
    obj->release();
}

TEST(ObjectFactory, UnknownNameLeavesAnEmptyEntryThatBlocksLaterRegistration)
{
    ObjectFactory* factory = ObjectFactory::getInstance();
    EXPECT_EQ(factory->createObject("NeverRegistered"), nullptr);
    // The failed lookup above already took this name with an entry that has no creator, and by the
    // first-wins rule this record cannot replace it.
    ObjectFactory::TInfo late("NeverRegistered", &makeOne);
    EXPECT_EQ(factory->createObject("NeverRegistered"), nullptr);
}

TEST(ObjectFactory, EmptyNameGivesNull)
{
    EXPECT_EQ(ObjectFactory::getInstance()->createObject(""), nullptr);
}

TEST(ObjectFactory, DestroyingARecordKeepsTheFactoryCopy)
{
    {
        ObjectFactory::TInfo temporary("Temporary", &makeTwo);
    }
    g_madeBy = 0;
    Ref* obj = ObjectFactory::getInstance()->createObject("Temporary");
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(g_madeBy, 2);
    obj->release();
}
