/*
 * Checks what the armature manager keeps, under which file path it records it, and what goes away
 * when a file is removed or the manager is destroyed. Added data lands in a map for its kind and
 * in the record of its path, and removing the path uses that record to take the names out again.
 * Further tests run background loads frame by frame and follow sprite sheets through the frame
 * cache. Reference counts are the main evidence for ownership, so an extra retain or release in a
 * test changes the numbers it expects.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ArmatureTestSupport.h"
#include "editor-support/atelier/armature/DataReaderHelper.h"
#include "editor-support/atelier/armature/SpriteFrameCacheHelper.h"

namespace armature_armature_data_manager_test {

namespace {

using namespace armaturetest;
using fw::test::DirectorTest;

using DataManagerTest = ManagerTest<fw::test::DirectorTest>;
using AsyncLoadTest = ManagerTest<DirectorTest>;
using SheetHelperTest = GLArmatureTest;

// Looked up on each call, since several tests destroy the instance and then expect a new, empty
// one.
ArmatureDataManager* manager()
{
    return ArmatureDataManager::getInstance();
}

// The autorelease pool holds a reference to the new record, so a caller that wants to keep it
// longer has to retain it or add it to the manager.
ArmatureData* armature(const std::string& name)
{
    ArmatureData* data = ArmatureData::create();
    data->name = name;
    return data;
}

// The first record is retained by the test so that its count can still be read after it is
// replaced. Replacing drops just the map's reference: 3 becomes 2, the test's and the pool's.
TEST_F(DataManagerTest, AddingUnderATakenNameKeepsTheNewestAndReleasesTheOld)
{
    ArmatureData* first = armature("A");
    ArmatureData* second = armature("A");
    first->retain();
    manager()->addArmatureData("A", first);
    EXPECT_EQ(first->getReferenceCount(), 3u); // ours, the pool's, the map's
    manager()->addArmatureData("A", second);
    EXPECT_EQ(manager()->getArmatureData("A"), second);
    EXPECT_EQ(first->getReferenceCount(), 2u);
    first->release();
}

// The armature and the animation share the name "hero" without colliding. Removing the animation
// leaves the armature in place, and a second removal returns false because nothing is left under
// that name.
TEST_F(DataManagerTest, EachKindIsKeptInItsOwnMapUnderItsName)
{
    AnimationData* animation = AnimationData::create();
    TextureData* texture = TextureData::create();
    manager()->addArmatureData("hero", armature("hero"), "hero.json");
    manager()->addAnimationData("hero", animation, "hero.json");
    manager()->addTextureData("hero_arm", texture, "hero.json");

    EXPECT_EQ(manager()->getAnimationData("hero"), animation);
    EXPECT_EQ(manager()->getTextureData("hero_arm"), texture);
    EXPECT_EQ(manager()->getTextureData("hero"), nullptr);
    EXPECT_TRUE(manager()->removeAnimationData("hero"));
    EXPECT_FALSE(manager()->removeAnimationData("hero"));
    EXPECT_EQ(manager()->getAnimationData("hero"), nullptr);
    EXPECT_NE(manager()->getArmatureData("hero"), nullptr);
}

// Leaving out the path means the empty path, which is an ordinary key: it has a record, and
// removing it takes out both the data and the record.
TEST_F(DataManagerTest, DataAddedWithoutAPathIsRecordedUnderTheEmptyPathAndRemovedWithIt)
{
    manager()->addArmatureData("A", armature("A"));
    const RelativeData* record = manager()->getRelativeData("");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->armatures, std::vector<std::string>{"A"});

    manager()->removeArmatureFileInfo("");
    EXPECT_EQ(manager()->getArmatureData("A"), nullptr);
    EXPECT_EQ(manager()->getRelativeData(""), nullptr);
}

// Removal has two effects: the names recorded under the file leave the manager, and the reader
// forgets that the file was loaded. Without the second, the load at the end would find the file
// still marked as loaded. Data added under "other.json" is untouched.
TEST_F(DataManagerTest, RemovingAFileRemovesWhatItAddedAndLetsItBeReadAgain)
{
    manager()->addArmatureFileInfo("hero.json");
    EXPECT_TRUE(DataReaderHelper::getInstance()->isArmatureFileLoaded("hero.json"));
    manager()->addArmatureData("hero", armature("hero"), "hero.json");
    manager()->addAnimationData("hero", AnimationData::create(), "hero.json");
    manager()->addTextureData("hero_arm", TextureData::create(), "hero.json");
    manager()->addArmatureData("other", armature("other"), "other.json");

    manager()->removeArmatureFileInfo("hero.json");
    EXPECT_EQ(manager()->getArmatureData("hero"), nullptr);
    EXPECT_EQ(manager()->getAnimationData("hero"), nullptr);
    EXPECT_EQ(manager()->getTextureData("hero_arm"), nullptr);
    EXPECT_NE(manager()->getArmatureData("other"), nullptr);
    EXPECT_FALSE(DataReaderHelper::getInstance()->isArmatureFileLoaded("hero.json"));

    manager()->addArmatureFileInfo("hero.json");
    EXPECT_TRUE(DataReaderHelper::getInstance()->isArmatureFileLoaded("hero.json"));
}

// Both files record the name "A", while the map holds just the newer record. Removal goes by name,
// so removing "one.json" also takes out the record that "two.json" added.
TEST_F(DataManagerTest, RemovingEitherOfTwoFilesThatAddedANameRemovesIt)
{
    for (const char* removed : {"one.json", "two.json"}) {
        manager()->addArmatureData("A", armature("A"), "one.json");
        manager()->addArmatureData("A", armature("A"), "two.json");
        manager()->removeArmatureFileInfo(removed);
        EXPECT_EQ(manager()->getArmatureData("A"), nullptr) << removed;
        ArmatureDataManager::destroyInstance();
    }
}

// Asking for the removal of an unknown path must not create a record for it either.
TEST_F(DataManagerTest, RemovingAPathNeverLoadedRemovesNothing)
{
    manager()->addArmatureData("A", armature("A"), "a.json");
    manager()->removeArmatureFileInfo("never.json");
    EXPECT_NE(manager()->getArmatureData("A"), nullptr);
    EXPECT_EQ(manager()->getRelativeData("never.json"), nullptr);
}

// Destroying the manager also resets the reader's list of loaded files, so "a.json" counts as not
// loaded afterwards.
TEST_F(DataManagerTest, AfterDestroyInstanceTheManagerIsNewAndEmpty)
{
    manager()->addArmatureData("A", armature("A"));
    manager()->addTextureData("T", TextureData::create());
    manager()->addArmatureFileInfo("a.json");
    ArmatureDataManager::destroyInstance();

    EXPECT_TRUE(manager()->getArmatureDatas().empty());
    EXPECT_TRUE(manager()->getTextureDatas().empty());
    EXPECT_EQ(manager()->getRelativeData(""), nullptr);
    EXPECT_FALSE(DataReaderHelper::getInstance()->isArmatureFileLoaded("a.json"));
}

// The flag starts out false and is turned on by the overload that takes just a file. The overload
// with an explicit sheet turns it off, as a test further down shows.
TEST_F(DataManagerTest, LoadingAFileAloneLetsTheReaderLoadItsSheets)
{
    EXPECT_FALSE(manager()->isAutoLoadSpriteFile());
    manager()->addArmatureFileInfo("a.json");
    EXPECT_TRUE(manager()->isAutoLoadSpriteFile());
}

// Counts and keeps the progress values it hears.
class ProgressTarget : public fw::Ref {
public:
    void onProgress(float progress) { heard.push_back(progress); }
    // Holds one entry per callback, in order of arrival, so its size is also the number of files
    // reported.
    std::vector<float> heard;
};

// Each waiting load holds a reference to the target: 1 of the test's own plus 3 makes 4, and it is
// back at 1 once the batch is delivered. Progress is the share of the batch that is done, so three
// files report 1/3, 2/3 and 1.
TEST_F(AsyncLoadTest, BackgroundLoadsReportTheirBatchProgressOneFilePerFrame)
{
    auto* target = new ProgressTarget();
    const auto selector = FW_SCHEDULE_SELECTOR(ProgressTarget::onProgress);
    for (const char* file : {"a.json", "b.json", "c.json"}) {
        manager()->addArmatureFileInfoAsync(file, target, selector);
    }
    EXPECT_TRUE(target->heard.empty()); // nothing is delivered inside the call
    EXPECT_EQ(target->getReferenceCount(), 4u);
    // The bounds only keep a broken loader from hanging the suite.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (target->heard.size() < 3 && std::chrono::steady_clock::now() < until) {
        // Taken before the frame runs, so the check after it measures what this one frame
        // delivered.
        const size_t before = target->heard.size();
        frame(1.0 / 60);
        EXPECT_LE(target->heard.size(), before + 1) << "at most one file per frame";
        std::this_thread::sleep_for(std::chrono::microseconds(200)); // the worker decodes meanwhile
    }
    EXPECT_EQ(target->heard, (std::vector<float>{1.0f / 3, 2.0f / 3, 1.0f}));
    EXPECT_EQ(target->getReferenceCount(), 1u);

    // A file already loaded answers at once; a later batch of one reports 1.
    manager()->addArmatureFileInfoAsync("a.json", target, selector);
    // No frame runs between the call and this check, so the callback must have come from inside
    // the call.
    EXPECT_EQ(target->heard.size(), 4u);
    manager()->addArmatureFileInfoAsync("d.json", target, selector);
    until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (target->heard.size() < 5 && std::chrono::steady_clock::now() < until) {
        frame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(target->heard, (std::vector<float>{1.0f / 3, 2.0f / 3, 1.0f, 1.0f, 1.0f}));
    target->release();
}

// Destroying the manager drops the pending load together with its reference to the target. The
// frame afterwards would bring out a late delivery.
TEST_F(AsyncLoadTest, DestroyingTheManagerMidBatchReleasesTheWaitingTargets)
{
    auto* target = new ProgressTarget();
    manager()->addArmatureFileInfoAsync("a.json", target, FW_SCHEDULE_SELECTOR(ProgressTarget::onProgress));
    ArmatureDataManager::destroyInstance();
    frame(1.0 / 60);
    EXPECT_TRUE(target->heard.empty());
    EXPECT_EQ(target->getReferenceCount(), 1u);
    target->release();
}

class SheetFiles : public SheetHelperTest {
protected:
    // Writes a 32 by 16 picture holding two 16 by 16 frames side by side, "arm.png" from x = 0 and
    // "leg.png" from x = 16, and the property list that describes them.
    void writeSheet()
    {
        writePng("parts.png", 32, 16);
        fw::ValueMap frames;
        frames["arm.png"] = fw::test::frame1(0, 0, 16, 16);
        frames["leg.png"] = fw::test::frame1(16, 0, 16, 16);
        writePlist("parts.plist", fw::test::sheet(frames, fw::test::metadata(1, "parts.png")));
    }
    // Null when the shared cache has no such frame, which is how the tests see that a sheet has
    // left it.
    fw::SpriteFrame* frameNamed(const std::string& name)
    {
        return fw::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }
};

// Follows one frame's count. It starts at held, which includes the cache's and the helper's
// references, and the test's own retain makes held + 1. Retaining the same sheet again or
// releasing an unknown one changes nothing. Removing the file drops two references, leaving held +
// 1 - 2 = held - 1.
TEST_F(SheetFiles, ASheetsFramesAreRetainedOnceAndReleasedWithItsFile)
{
    writeSheet();
    manager()->addArmatureFileInfo("hero.json");
    manager()->addArmatureFileInfo("parts.png", "parts.plist", "hero.json");
    // An explicit sheet means the reader loads none of its own.
    EXPECT_FALSE(manager()->isAutoLoadSpriteFile());
    fw::SpriteFrame* arm = frameNamed("arm.png");
    ASSERT_NE(arm, nullptr);
    const unsigned int held = arm->getReferenceCount();
    arm->retain(); // outlive the cache to watch the count

    SpriteFrameCacheHelper::getInstance()->retainSpriteFrames("parts.plist");
    EXPECT_EQ(arm->getReferenceCount(), held + 1);
    SpriteFrameCacheHelper::getInstance()->releaseSpriteFrames("never.plist");
    EXPECT_EQ(arm->getReferenceCount(), held + 1);

    manager()->removeArmatureFileInfo("hero.json");
    EXPECT_EQ(frameNamed("arm.png"), nullptr);
    EXPECT_FALSE(SpriteFrameCacheHelper::getInstance()->hasRetainedFrames("parts.plist"));
    EXPECT_EQ(arm->getReferenceCount(), held - 1); // the cache's and the helper's gone, ours added
    arm->release();
}

TEST_F(SheetFiles, PurgingTheHelperTakesItsSheetsOutOfTheCache)
{
    writeSheet();
    // This call takes the property list first and the picture second, the reverse of
    // addArmatureFileInfo in the test above.
    manager()->addSpriteFrameFromFile("parts.plist", "parts.png");
    ASSERT_NE(frameNamed("leg.png"), nullptr);
    ArmatureDataManager::destroyInstance();
    EXPECT_EQ(frameNamed("leg.png"), nullptr);
}

// A sheet without frames still gets an entry in the helper, so hasRetainedFrames answers true
// until the sheet is released. It tells whether the sheet was retained, not whether it has frames.
TEST_F(SheetFiles, APropertyListWithoutFramesRecordsNoFrames)
{
    writePlist("empty.plist", fw::ValueMap{{"metadata", fw::Value(fw::test::metadata(1))}});
    SpriteFrameCacheHelper::getInstance()->retainSpriteFrames("empty.plist");
    EXPECT_TRUE(SpriteFrameCacheHelper::getInstance()->hasRetainedFrames("empty.plist"));
    SpriteFrameCacheHelper::getInstance()->releaseSpriteFrames("empty.plist");
    EXPECT_FALSE(SpriteFrameCacheHelper::getInstance()->hasRetainedFrames("empty.plist"));
}

} // namespace

} // namespace armature_armature_data_manager_test
