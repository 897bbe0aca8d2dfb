// The studio's skeleton node on a real director with a headless GL view:
// the shared record and its count, bone-bound nodes, the "bbox" box and hit
// test, time in percent, name lists and the studio's event files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../director/DirectorTestSupport.h"
#include "EventFileWriter.h"
#include "SkeletonExtend.h"
#include "TextureTestSupport.h"
#include "base/AutoreleasePool.h"
#include "editor-support/sinew/AnimationState.h"
#include "editor-support/sinew/Bone.h"
#include "editor-support/sinew/Skeleton.h"
#include "editor-support/sinew/SkeletonData.h"
#include "editor-support/sinew/Slot.h"

namespace skeletoncache_skeleton_extend_test {

namespace {

using namespace sinew;

// Bones "root" and "hand" (at 30, 40); slot "hand" shows the 10 x 10 region
// "box"; bone "tip" has no slot. Tests add slots, skins and animations.
std::string skeletonJson(const std::string& extraSlots = "", const std::string& extraAttachments = "",
                         const std::string& animations =
                             R"({"walk":{"bones":{"hand":{"rotate":[{"time":0,"angle":0},{"time":2,"angle":90}]}}}})",
                         const std::string& events = "{}")
{
    return R"({"skeleton":{"hash":"h","sinew":"3.5"},"bones":[{"name":"root"},)"
           R"({"name":"hand","parent":"root","x":30,"y":40},{"name":"tip","parent":"root","x":5}],)"
           R"("slots":[{"name":"hand","bone":"hand","attachment":"box"})" +
           extraSlots + R"(],"skins":{"default":{"hand":{"box":{"width":10,"height":10}})" + extraAttachments +
           R"(}},"events":)" + events + R"(,"animations":)" + animations + "}";
}

class SkeletonExtendTest : public fw::test::GLDirectorTest {
protected:
    void SetUp() override
    {
        GLDirectorTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "fwsnextend.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fw::test::writeFile(dir + "/page.png", fw::test::encodePng(8, 8, PNG_COLOR_TYPE_RGBA, 8,
                                                                   fw::test::solidRgba(8, 8, {0, 200, 0, 255})));
        atlas = write("skeleton.atlas", "page.png\nsize: 8,8\nformat: RGBA8888\nfilter: Nearest,Nearest\nrepeat: "
                                        "none\nbox\n  rotate: false\n  xy: 0, 0\n  size: 8, 8\n  orig: 8, 8\n  "
                                        "offset: 0, 0\n  index: -1\n");
    }
    void TearDown() override
    {
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
        if (!dir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
        GLDirectorTest::TearDown();
    }
    std::string write(const std::string& name, const std::string& text)
    {
        fw::test::writeFile(dir + "/" + name, fw::test::Bytes(text.begin(), text.end()));
        return dir + "/" + name;
    }
    sinewSkeletonData* record(const std::string& json = skeletonJson())
    {
        return SkeletonExtend::createSkeletonData(write("skeleton.json", json), atlas, true, 1);
    }
    SkeletonExtend* node(const std::string& json = skeletonJson())
    {
        return SkeletonExtend::createWithJson(write("skeleton.json", json), atlas);
    }

    std::string dir;
    std::string atlas;
};

TEST_F(SkeletonExtendTest, NodesShareOneCountedRecordThatOutlivesThemAll)
{
    sinewSkeletonData* data = record();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->refCount, 1);
    EXPECT_EQ(data->skeletonData->eventLoaded, 0);
    SkeletonExtend* first = SkeletonExtend::createWithData(data);
    SkeletonExtend* second = SkeletonExtend::createWithData(data);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(data->refCount, 3);
    EXPECT_EQ(first->getSkeleton()->data, data->skeletonData);
    EXPECT_EQ(second->getSkeletonDataRecord(), data);

    // Both nodes go; the script's reference keeps the record whole.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(data->refCount, 1);
    EXPECT_EQ(data->skeletonData->bonesCount, 3);
    // The last release frees data, atlas and loader (ASan checks once).
    SkeletonExtend::releaseSkeletonData(data);
}

TEST_F(SkeletonExtendTest, UnreadableFilesGiveNoRecordAndNoNode)
{
    const std::string good = write("good.json", skeletonJson());
    const std::string bad = write("bad.json", "{\"bones\":[");
    const struct {
        std::string skeleton, atlas;
    } cases[] = {
        {dir + "/missing.json", atlas},
        {bad, atlas},
        {good, dir + "/missing.atlas"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SkeletonExtend::createSkeletonData(c.skeleton, c.atlas, true, 1), nullptr) << c.skeleton;
        EXPECT_EQ(SkeletonExtend::createWithJson(c.skeleton, c.atlas), nullptr) << c.skeleton;
        EXPECT_EQ(SkeletonExtend::createWithBinary(c.skeleton, c.atlas), nullptr) << c.skeleton;
    }
    EXPECT_EQ(SkeletonExtend::createWithData(nullptr), nullptr);
}

TEST_F(SkeletonExtendTest, ABoneNodeIsMadeOnceAndFollowsItsBoneWhileTheSlotShowsSomething)
{
    SkeletonExtend* skeleton = node();
    ASSERT_NE(skeleton, nullptr);
    fw::Node* hand = skeleton->bindBoneNode("hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(skeleton->bindBoneNode("hand"), hand);
    EXPECT_EQ(hand->getParent(), skeleton);
    EXPECT_EQ(skeleton->bindBoneNode("han"), nullptr);
    EXPECT_EQ(skeleton->bindBoneNode("nobody"), nullptr);
    fw::Node* tip = skeleton->bindBoneNode("tip");
    ASSERT_NE(tip, nullptr);
    tip->setPosition(7, 8);

    skeleton->update(0);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_FLOAT_EQ(hand->getPositionX(), 30);
    EXPECT_FLOAT_EQ(hand->getPositionY(), 40);
    // No slot of its name: hidden, and left where it was.
    EXPECT_FALSE(tip->isVisible());
    EXPECT_FLOAT_EQ(tip->getPositionX(), 7);

    snSlot* slot = skeleton->findSlot("hand");
    snAttachment* shown = slot->attachment;
    slot->attachment = nullptr;
    skeleton->update(0);
    EXPECT_FALSE(hand->isVisible());

    skeleton->findBone("hand")->x = 50;
    slot->attachment = shown;
    skeleton->update(0);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_FLOAT_EQ(hand->getPositionX(), 50);
}

TEST_F(SkeletonExtendTest, ABoneNodeRemovedByTheScriptSurvivesLaterFrames)
{
    SkeletonExtend* skeleton = node();
    ASSERT_NE(skeleton, nullptr);
    fw::Node* hand = skeleton->bindBoneNode("hand");
    ASSERT_NE(hand, nullptr);
    skeleton->retain();
    hand->removeFromParent();
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    skeleton->update(0.1f); // would write into a freed node
    EXPECT_EQ(skeleton->bindBoneNode("hand"), hand);
    skeleton->release();
}

TEST_F(SkeletonExtendTest, TheBboxAttachmentGivesAScaledBoxAndAnUnscaledHitTestWithEdges)
{
    // A box from (-10, -5) to (20, 15) in the "bbox" slot.
    SkeletonExtend* skeleton = node(skeletonJson(
        R"(,{"name":"bbox","bone":"root","attachment":"bbox"})",
        R"(,"bbox":{"bbox":{"type":"boundingbox","vertexCount":4,"vertices":[-10,-5,20,-5,20,15,-10,15]}})"));
    ASSERT_NE(skeleton, nullptr);
    skeleton->setPosition(100, 100);
    skeleton->setScale(2, 4);
    const fw::Rect box = skeleton->getBoundingBox();
    EXPECT_FLOAT_EQ(box.origin.x, -20);
    EXPECT_FLOAT_EQ(box.origin.y, -20);
    EXPECT_FLOAT_EQ(box.size.width, 60);
    EXPECT_FLOAT_EQ(box.size.height, 80);

    // World points under a node at (100, 100) scaled 2 x 4 (exact in float).
    const struct {
        float x, y;
        bool inside;
    } cases[] = {
        {100, 100, true},  {140, 160, true}, {80, 80, true},    // both corners, edges included
        {141, 100, false}, {79, 100, false}, {100, 161, false}, // just outside
    };
    for (const auto& c : cases) {
        EXPECT_EQ(skeleton->containsPoint(fw::Vec2(c.x, c.y)), c.inside) << c.x << "," << c.y;
    }
}

TEST_F(SkeletonExtendTest, WithoutABboxTheRendererBoxIsUsed)
{
    SkeletonExtend* skeleton = node();
    ASSERT_NE(skeleton, nullptr);
    skeleton->setPosition(100, 100);
    const fw::Rect box = skeleton->getBoundingBox();
    // The region, 10 x 10 around the hand bone, plus the position.
    EXPECT_FLOAT_EQ(box.origin.x, 125);
    EXPECT_FLOAT_EQ(box.origin.y, 135);
    EXPECT_FLOAT_EQ(box.size.width, 10);
    EXPECT_TRUE(skeleton->containsPoint(fw::Vec2(225, 235)));
    EXPECT_FALSE(skeleton->containsPoint(fw::Vec2(224, 235)));
}

TEST_F(SkeletonExtendTest, TimePercentSetsEveryTrackToThatShareOfItsEndWithoutClamping)
{
    SkeletonExtend* skeleton = node();
    ASSERT_NE(skeleton, nullptr);
    ASSERT_NE(skeleton->setAnimation(0, "walk", false), nullptr);
    ASSERT_NE(skeleton->setAnimation(2, "walk", true), nullptr);
    for (float percent : {0.5f, 1.5f, 0.0f}) {
        skeleton->setTimePercent(percent);
        EXPECT_FLOAT_EQ(skeleton->getCurrent(0)->time, 2 * percent);
        EXPECT_FLOAT_EQ(skeleton->getCurrent(2)->time, 2 * percent);
        EXPECT_EQ(skeleton->getCurrent(1), nullptr);
    }
}

TEST_F(SkeletonExtendTest, NameListsFollowTheDataOrderAndMayBeEmpty)
{
    SkeletonExtend* skeleton = node(skeletonJson("", "", R"({"walk":{},"jump":{}})", R"({"hit":{},"step":{"int":2}})"));
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->getAnimations(), (std::vector<std::string>{"walk", "jump"}));
    EXPECT_EQ(skeleton->getEventNames(), (std::vector<std::string>{"hit", "step"}));

    SkeletonExtend* bare = node(skeletonJson("", "", "{}"));
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->getAnimations().empty());
    EXPECT_TRUE(bare->getEventNames().empty());
}

TEST_F(SkeletonExtendTest, LoadedEventsBelongToEveryNodeOfTheRecordAndClearingKeepsTheFlag)
{
    sinewSkeletonData* data = record();
    ASSERT_NE(data, nullptr);
    SkeletonExtend* first = SkeletonExtend::createWithData(data);
    SkeletonExtend* second = SkeletonExtend::createWithData(data);
    EXPECT_FALSE(second->eventLoaded());

    test::EventFileWriter events;
    events.definition("hit").animation("walk", {{0, 0.5f}});
    const std::vector<uint8_t> bytes = events.bytes();
    const std::string path = dir + "/walk.evt";
    fw::test::writeFile(path, fw::test::Bytes(bytes.begin(), bytes.end()));
    first->loadEvent(path);
    EXPECT_TRUE(first->eventLoaded());
    EXPECT_TRUE(second->eventLoaded());
    EXPECT_EQ(second->getEventNames(), (std::vector<std::string>{"hit"}));

    second->clearEvent();
    EXPECT_TRUE(first->eventLoaded());
    SkeletonExtend::releaseSkeletonData(data);
}

TEST_F(SkeletonExtendTest, AttachmentTextureIsRefusedForEverythingButMeshes)
{
    SkeletonExtend* skeleton = node(skeletonJson(R"(,{"name":"empty","bone":"root"})"));
    ASSERT_NE(skeleton, nullptr);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(skeleton->setAttachmentTexture("nobody", "page.png"));
    EXPECT_FALSE(skeleton->setAttachmentTexture("empty", "page.png"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(skeleton->setAttachmentTexture("hand", "page.png"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Not support another attachment!\n");
}

} // namespace

} // namespace skeletoncache_skeleton_extend_test
