// The fresh-process helper of the test support, as sharded test programs use
// it: a shard's settings in the environment must not keep a child from
// running the one test it is given.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "FreshProcess.h"

namespace {

// Sets an environment variable for the scope, then puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : _name(name)
    {
        if (const char* old = std::getenv(name)) {
            _old = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (_old) {
            setenv(_name, _old->c_str(), 1);
        } else {
            unsetenv(_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* _name;
    std::optional<std::string> _old;
};

TEST(FreshProcessTest, AChildRunsItsTestWhicheverShardItsParentIs)
{
    for (const char* index : {"0", "1", "2"}) {
        ScopedEnv total("GTEST_TOTAL_SHARDS", "3");
        ScopedEnv shard("GTEST_SHARD_INDEX", index);
        // Only the test itself exits with 7; a child that ran nothing exits 0.
        EXPECT_EQ(fw::test::runInFreshProcess("FreshProcessTest.DISABLED_ExitWithSeven"), 7) << "shard " << index;
    }
}

TEST(FreshProcessTest, DISABLED_ExitWithSeven)
{
    std::_Exit(7);
}

} // namespace
