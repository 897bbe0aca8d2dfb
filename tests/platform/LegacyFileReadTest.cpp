// The legacy containers in base read files through the file utilities, which
// install their readers when they are created.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "base/AutoreleasePool.h"
#include "base/fwArray.h"
#include "base/fwString.h"
#include "plat/DeviceDirectories.h"
#include "platform/FileUtils.h"

namespace {

class LegacyFileRead : public ::testing::Test {
protected:
    void SetUp() override
    {
        _root = fwtest::makeTempDir();
        plat::DeviceDirectories::setResourceRoot(_root);
        fw::FileUtils::destroyInstance();
        ASSERT_NE(fw::FileUtils::getInstance(), nullptr);
    }
    void TearDown() override
    {
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
        fw::FileUtils::destroyInstance();
        fwtest::removeTree(_root);
    }
    std::string _root;
};

} // namespace

TEST_F(LegacyFileRead, StringAndArrayComeFromBundleFiles)
{
    fwtest::writeFile(_root + "/note.txt", "hello\nworld");
    fwtest::writeFile(_root + "/list.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
                                             "<array><string>a</string><integer>7</integer><true/></array></plist>");

    EXPECT_STREQ(fw::__String::createWithContentsOfFile("note.txt")->getCString(), "hello\nworld");
    EXPECT_STREQ(fw::__String::createWithContentsOfFile("missing.txt")->getCString(), "");

    fw::__Array* arr = fw::__Array::createWithContentsOfFile("list.plist");
    ASSERT_NE(arr, nullptr);
    ASSERT_EQ(arr->count(), 3);
    const char* expected[] = {"a", "7", "true"};
    for (int i = 0; i < 3; ++i) {
        auto* s = dynamic_cast<fw::__String*>(arr->getObjectAtIndex(i));
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->getCString(), expected[i]);
    }
    EXPECT_EQ(fw::__Array::createWithContentsOfFile("missing.plist")->count(), 0);
}

// The thread-safe form may run on a loader thread: it must leave the pool,
// which belongs to the main thread, alone, and hand the caller the one
// reference to an array that holds the one reference to each string.
TEST_F(LegacyFileRead, TheThreadSafeArrayLeavesThePoolAloneAndIsOwnedOnce)
{
    fwtest::writeFile(_root + "/list.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
                                             "<array><string>a</string><integer>7</integer><true/></array></plist>");
    fw::PoolManager* pools = fw::PoolManager::getInstance();
    fw::AutoreleasePool* pool = pools->getCurrentPool();
    const size_t poolCount = pools->getPoolCount();
    const size_t pooled = pool->size();

    fw::__Array* arr = nullptr;
    std::thread loader([&arr] { arr = fw::__Array::createWithContentsOfFileThreadSafe("list.plist"); });
    loader.join();

    EXPECT_EQ(pools->getPoolCount(), poolCount);
    EXPECT_EQ(pools->getCurrentPool(), pool);
    EXPECT_EQ(pool->size(), pooled);
    ASSERT_NE(arr, nullptr);
    EXPECT_EQ(arr->getReferenceCount(), 1u);
    EXPECT_FALSE(pools->isObjectInPools(arr));
    ASSERT_EQ(arr->count(), 3);
    const char* expected[] = {"a", "7", "true"};
    std::vector<fw::Ref*> strings;
    for (int i = 0; i < 3; ++i) {
        auto* s = dynamic_cast<fw::__String*>(arr->getObjectAtIndex(i));
        ASSERT_NE(s, nullptr) << i;
        EXPECT_STREQ(s->getCString(), expected[i]);
        EXPECT_EQ(s->getReferenceCount(), 1u) << i;
        EXPECT_FALSE(pools->isObjectInPools(s)) << i;
        s->retain();
        strings.push_back(s);
    }
    // Releasing the caller's reference frees the array, which gives each
    // string back: what is left is only what this test took.
    arr->release();
    for (fw::Ref* s : strings) {
        EXPECT_EQ(s->getReferenceCount(), 1u);
        s->release();
    }
    EXPECT_EQ(pool->size(), pooled);
}

TEST_F(LegacyFileRead, ReadersFollowTheCurrentFileUtils)
{
    // Recreated utilities (as after the director's reset) serve later reads.
    fw::FileUtils::destroyInstance();
    fwtest::writeFile(_root + "/after.txt", "again");
    EXPECT_STREQ(fw::__String::createWithContentsOfFile("after.txt")->getCString(), "again");
}
