#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TestObjects.h"
#include "base/AutoreleasePool.h"
#include "base/fwCreate.h"
#include "base/fwMacros.h"

using fw::AutoreleasePool;

namespace {

// Counts its deaths; its init succeeds or fails as told, and may first hand
// itself to another owner (the way a real init adds itself to a parent).
class Subject : public fw::test::Tracked {
public:
    explicit Subject(int* deaths = nullptr) : Tracked(deaths) {}

    bool init(bool succeed, const std::function<void(Subject*)>& before)
    {
        if (before) {
            before(this);
        }
        return succeed;
    }
};

// A protected constructor, as engine classes have: only its own create
// can make one.
class Sealed : public fw::test::Tracked {
public:
    static bool s_succeed;
    static int s_deaths;
    FW_CREATE_FUNC(Sealed)

protected:
    Sealed() : Tracked(&s_deaths) {}
    bool init() { return s_succeed; }
};
bool Sealed::s_succeed = true;
int Sealed::s_deaths = 0;

// A pool of the test's own, current while it lives.
class CreateTest : public ::testing::Test {
protected:
    AutoreleasePool pool{"create test"};
};

TEST_F(CreateTest, SuccessHandsOutTheObjectAutoreleasedOnce)
{
    int deaths = 0;
    Subject* byMember = fw::createInitialized<Subject>(&Subject::init, true, nullptr);
    Subject* byCallable = fw::initAutoreleased(
        new Subject(&deaths), [](Subject* s, int n) { return s->init(n == 2, nullptr); }, 2);
    Sealed::s_succeed = true;
    Sealed::s_deaths = 0;
    Sealed* sealed = Sealed::create();
    Subject* plain = fw::createAutoreleased<Subject>(&deaths);
    for (fw::Ref* object : {static_cast<fw::Ref*>(byMember), static_cast<fw::Ref*>(byCallable),
                            static_cast<fw::Ref*>(sealed), static_cast<fw::Ref*>(plain)}) {
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->getReferenceCount(), 1u);
        EXPECT_TRUE(pool.contains(object));
    }
    EXPECT_EQ(pool.size(), 4u);
    byMember->retain();
    pool.clear();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(Sealed::s_deaths, 1);
    EXPECT_EQ(byMember->getReferenceCount(), 1u);
    byMember->release();
}

// A failed init gives null and takes the creator's one reference back, no
// more: an object that another owner took during init lives on with that
// owner's reference.
TEST_F(CreateTest, FailedInitReleasesTheObjectExactlyOnce)
{
    struct Case {
        const char* name;
        std::function<void(Subject*)> before;
        int deathsAfterCreate;
        unsigned countLeft;
    };
    Subject* kept = nullptr;
    const Case cases[] = {
        {"nobody else holds it", nullptr, 1, 0},
        {"retained by another owner",
         [&](Subject* s) {
             s->retain();
             kept = s;
         },
         0, 1},
        {"handed to the pool",
         [](Subject* s) {
             s->retain();
             s->autorelease();
         },
         0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int deaths = 0;
        kept = nullptr;
        Subject* fresh = new Subject(&deaths);
        EXPECT_EQ(fw::initAutoreleased(fresh, &Subject::init, false, c.before), nullptr);
        EXPECT_EQ(deaths, c.deathsAfterCreate);
        if (c.countLeft != 0) {
            EXPECT_EQ(fresh->getReferenceCount(), c.countLeft);
        }
        if (kept) {
            kept->release();
        }
        pool.clear();
        EXPECT_EQ(deaths, 1);
    }

    Sealed::s_succeed = false;
    Sealed::s_deaths = 0;
    EXPECT_EQ(Sealed::create(), nullptr);
    EXPECT_EQ(Sealed::s_deaths, 1);
    EXPECT_EQ(pool.size(), 0u);
}

} // namespace
