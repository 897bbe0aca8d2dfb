#pragma once

// A director that lives for one test only. The director is a process-wide
// singleton: a test that leaves one running hands its scenes, scheduler and
// caches (made against its own GL context, or none) to the next test.

#include <gtest/gtest.h>

#include "2d/core/Director.h"
#include "base/AutoreleasePool.h"
#include "base/ScriptSupport.h"

namespace fw::test {

// Purges the current director the way the engine does: end, then a loop,
// then the objects it let go of.
inline void purgeDirector()
{
    Director::getInstance()->end();
    Director::getInstance()->mainLoop();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// Purges the director after the test, and takes away the script engine the
// test may have set.
class FreshDirectorTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        purgeDirector();
        ScriptEngineManager::getInstance()->removeScriptEngine();
    }
};

} // namespace fw::test
