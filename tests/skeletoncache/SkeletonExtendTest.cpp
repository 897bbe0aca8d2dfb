// The studio's skeleton node on a real director with a headless GL view:
// the shared record and its count, bone-bound nodes, the "bbox" box and hit
// test, time in percent, name lists, the studio's event files and a mesh's
// picture swapped for an image (read back from the frame buffer).
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "../director/DirectorTestSupport.h"
#include "EventFileWriter.h"
#include "SkeletonExtend.h"
#include "TextureTestSupport.h"
#include "base/AutoreleasePool.h"
#include "editor-support/sinew/AnimationState.h"
#include "editor-support/sinew/Atlas.h"
#include "editor-support/sinew/AttachmentVertices.h"
#include "editor-support/sinew/Bone.h"
#include "editor-support/sinew/MeshAttachment.h"
#include "editor-support/sinew/Skeleton.h"
#include "editor-support/sinew/SkeletonBatch.h"
#include "editor-support/sinew/SkeletonData.h"
#include "editor-support/sinew/Slot.h"
#include "renderer/TextureCache.h"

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
    // The two extra arguments are spliced in after an existing element, so each has to begin with
    // a comma: extraSlots continues the slots array and extraAttachments continues the default
    // skin. The events and animations arguments replace whole JSON objects and take no comma. The
    // default "walk" turns the hand from 0 to 90 degrees and ends at 2 seconds, a length the time
    // test relies on.
    return R"({"skeleton":{"hash":"h","sinew":"3.5"},"bones":[{"name":"root"},)"
           R"({"name":"hand","parent":"root","x":30,"y":40},{"name":"tip","parent":"root","x":5}],)"
           R"("slots":[{"name":"hand","bone":"hand","attachment":"box"})" +
           extraSlots + R"(],"skins":{"default":{"hand":{"box":{"width":10,"height":10}})" + extraAttachments +
           R"(}},"events":)" + events + R"(,"animations":)" + animations + "}";
}

// Gives each test its own temporary directory with a small page and atlas in it, and helpers that
// write skeleton files there and load them at once. Nodes from the helpers are autoreleased, so
// they live until the pool is cleared; records are counted by hand and have to be released by the
// test.
class SkeletonExtendTest : public fw::test::GLDirectorTest {
protected:
    void SetUp() override
    {
        // The director has to exist before anything is loaded. A skip raised in the base only
        // leaves the base's function, so it is checked again here before files are made.
        GLDirectorTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "fwsnextend.XXXXXX").string();
        // mkdtemp overwrites the X characters in place, which is why the pattern is a writable
        // string. The member dir is set only after success, so a failure leaves it empty and
        // TearDown deletes nothing.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fw::test::writeFile(dir + "/page.png", fw::test::encodePng(8, 8, PNG_COLOR_TYPE_RGBA, 8,
                                                                   fw::test::solidRgba(8, 8, {0, 200, 0, 255})));
        // The region covers the whole 8 x 8 page. How large it appears is set by the skeleton file
        // instead, where "box" is 10 x 10.
        atlas = write("skeleton.atlas", "page.png\nsize: 8,8\nformat: RGBA8888\nfilter: Nearest,Nearest\nrepeat: "
                                        "none\nbox\n  rotate: false\n  xy: 0, 0\n  size: 8, 8\n  orig: 8, 8\n  "
                                        "offset: 0, 0\n  index: -1\n");
    }
    void TearDown() override
    {
        // Autoreleased nodes have to go first, while the batch and the director they were made
        // under still exist. Records that only those nodes hold are freed here as well.
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
        if (!dir.empty()) {
            // With an error code the removal does not throw, so a directory that cannot be deleted
            // neither fails the test nor stops the rest of the teardown.
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
        // Its listener belongs to this test's director.
        SkeletonBatch::destroyInstance();
        GLDirectorTest::TearDown();
    }
    std::string write(const std::string& name, const std::string& text)
    {
        // Writing a name again replaces the earlier file. A test may therefore call node() twice
        // with different JSON, as each skeleton is loaded before the next text is written.
        fw::test::writeFile(dir + "/" + name, fw::test::Bytes(text.begin(), text.end()));
        return dir + "/" + name;
    }
    sinewSkeletonData* record(const std::string& json = skeletonJson())
    {
        // The record starts with one reference, which belongs to the caller and is given back with
        // releaseSkeletonData.
        return SkeletonExtend::createSkeletonData(write("skeleton.json", json), atlas, true, 1);
    }
    SkeletonExtend* node(const std::string& json = skeletonJson())
    {
        // The node is autoreleased and makes its own record, so the test has nothing to release. A
        // test that clears the pool and goes on using the node has to retain it first.
        return SkeletonExtend::createWithJson(write("skeleton.json", json), atlas);
    }

    // A 16 x 16 green sheet of three 8 x 8 regions: "box" at its top left,
    // "part" at its bottom right and "turned", stored turned, at its bottom
    // left. Slot "m" shows a 100 x 100 mesh around the root cut from `region`,
    // upright (its first corner, top left, at texture 0, 0), or "link", a
    // linked mesh of it on "part"; slot "r" shows the region "box" 150 above.
    sinewSkeletonData* meshRecord(const std::string& region = "part")
    {
        // The whole sheet is one green, so a point that shows green still draws from the page,
        // whichever region it was cut from.
        fw::test::writeFile(dir + "/sheet.png", fw::test::encodePng(16, 16, PNG_COLOR_TYPE_RGBA, 8,
                                                                    fw::test::solidRgba(16, 16, {0, 200, 0, 255})));
        const std::string sheet =
            write("sheet.atlas",
                  "sheet.png\nsize: 16,16\nformat: RGBA8888\nfilter: Nearest,Nearest\nrepeat: none\n"
                  "box\n  rotate: false\n  xy: 0, 0\n  size: 8, 8\n  orig: 8, 8\n  offset: 0, 0\n  index: -1\n"
                  "part\n  rotate: false\n  xy: 8, 8\n  size: 8, 8\n  orig: 8, 8\n  offset: 0, 0\n  index: -1\n"
                  "turned\n  rotate: true\n  xy: 0, 8\n  size: 8, 8\n  orig: 8, 8\n  offset: 0, 0\n  index: -1\n");
        // The mesh names its region through "path", so one attachment name serves both the upright
        // and the turned case. Its width and height of 8 describe the picture; the size on screen
        // comes from the vertices, which run from -50 to 50 on both axes. The region in slot "r"
        // is 40 x 40 around y 150, clear of the mesh.
        const std::string json =
            R"({"skeleton":{"hash":"h","sinew":"3.5"},"bones":[{"name":"root"}],)"
            R"("slots":[{"name":"m","bone":"root","attachment":"mesh"},{"name":"r","bone":"root","attachment":"box"}],)"
            R"("skins":{"default":{"m":{"mesh":{"type":"mesh","path":")" +
            region +
            R"(","width":8,"height":8,"hull":4,"uvs":[0,0,1,0,1,1,0,1],"triangles":[0,1,2,2,3,0],)"
            R"("vertices":[-50,50,50,50,50,-50,-50,-50]},"link":{"type":"linkedmesh","parent":"mesh","path":"part"}},"r":{"box":{"y":150,"width":40,"height":40}}}},)"
            R"("animations":{}})";
        // As with record(), the caller owns the first reference.
        return SkeletonExtend::createSkeletonData(write("mesh.json", json), sheet, true, 1);
    }
    // Runs the scene of these nodes for two frames, so the frame buffer holds
    // what they draw.
    void drawScene(std::initializer_list<fw::Node*> nodes)
    {
        fw::Scene* scene = fw::Scene::create();
        for (fw::Node* node : nodes) {
            scene->addChild(node);
        }
        // runWithScene is for a director that has no scene yet. A test that draws more than once,
        // such as the loop over two regions, has to replace the running one.
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
        frame(0.02);
        frame(0.02);
        // Pixels are read from whichever frame buffer is bound, so the test's own is bound again
        // rather than relying on what the frames left behind.
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    }
    std::string writeImage(const std::string& name, int width, int height, const fw::test::Bytes& rgba)
    {
        fw::test::writeFile(dir + "/" + name, fw::test::encodePng(width, height, PNG_COLOR_TYPE_RGBA, 8, rgba));
        return dir + "/" + name;
    }
    static AttachmentVertices* meshVertices(SkeletonExtend* skeleton)
    {
        // The casts check nothing: slot "m" has to exist and show a mesh or linked mesh. With an
        // empty slot or a region the result would be meaningless.
        return static_cast<AttachmentVertices*>(
            reinterpret_cast<snMeshAttachment*>(skeleton->findSlot("m")->attachment)->rendererObject);
    }

    // Empty until the directory has been made; TearDown uses that to decide whether there is
    // anything to remove.
    std::string dir;
    std::string atlas;
};

using Colour = std::array<int, 3>;
// Any two of these differ by 255 in at least one channel, so the tolerance in drawnIn cannot take
// one for another. kGreen is the colour of the page and the sheet, and so stands for a picture
// that was not swapped.
constexpr Colour kGreen{0, 200, 0}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0}, kMagenta{255, 0, 255};

// The frame buffer's colour at a point, within what filtering may blend.
testing::AssertionResult drawnIn(int x, int y, const Colour& colour)
{
    // The origin is at the bottom left, so a larger y is higher up, as in node positions.
    const std::array<int, 4> pixel = fw::test::HeadlessGL::pixel(x, y);
    // Only red, green and blue are compared; alpha is ignored. A difference of 40 still passes:
    // for kGreen a green value of 160 is accepted and 159 is not.
    for (int i = 0; i < 3; ++i) {
        if (std::abs(pixel[i] - colour[i]) > 40) {
            return testing::AssertionFailure()
                   << "(" << x << ", " << y << ") is " << pixel[0] << " " << pixel[1] << " " << pixel[2] << ", not "
                   << colour[0] << " " << colour[1] << " " << colour[2];
        }
    }
    return testing::AssertionSuccess();
}

TEST_F(SkeletonExtendTest, NodesShareOneCountedRecordThatOutlivesThemAll)
{
    sinewSkeletonData* data = record();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->refCount, 1);
    // The flag sits in the shared skeleton data, not in a node, and starts cleared.
    EXPECT_EQ(data->skeletonData->eventLoaded, 0);
    SkeletonExtend* first = SkeletonExtend::createWithData(data);
    SkeletonExtend* second = SkeletonExtend::createWithData(data);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // One reference from the script and one from each node: 1 + 2 = 3.
    EXPECT_EQ(data->refCount, 3);
    // Comparing pointers shows that the node works on the record's own data and not on a copy.
    EXPECT_EQ(first->getSkeleton()->data, data->skeletonData);
    EXPECT_EQ(second->getSkeletonDataRecord(), data);

    // Both nodes go; the script's reference keeps the record whole.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(data->refCount, 1);
    // Reading through the record also touches its memory, so data freed too early would show up
    // here under ASan.
    EXPECT_EQ(data->skeletonData->bonesCount, 3);
    // The last release frees data, atlas and loader (ASan checks once).
    SkeletonExtend::releaseSkeletonData(data);
}

TEST_F(SkeletonExtendTest, UnreadableFilesGiveNoRecordAndNoNode)
{
    const std::string good = write("good.json", skeletonJson());
    // The text breaks off inside the bones array, so the file can be read but not parsed.
    const std::string bad = write("bad.json", "{\"bones\":[");
    const struct {
        std::string skeleton, atlas;
    } cases[] = {
        {dir + "/missing.json", atlas},
        {bad, atlas},
        {good, dir + "/missing.atlas"},
    };
    // Each case spoils one input: no skeleton file, a broken one, or a sound one with no atlas.
    // All three factories have to return null and free whatever they had already loaded, such as
    // the atlas in the first two cases.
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
    // "han" is the beginning of a real bone name, so a match on the prefix alone would wrongly
    // return a node.
    EXPECT_EQ(skeleton->bindBoneNode("han"), nullptr);
    EXPECT_EQ(skeleton->bindBoneNode("nobody"), nullptr);
    fw::Node* tip = skeleton->bindBoneNode("tip");
    ASSERT_NE(tip, nullptr);
    // An arbitrary place away from the bone, which is at x 5. If update moved the hidden node, the
    // x of 7 checked below would be lost.
    tip->setPosition(7, 8);

    // A step of zero advances no animation but still brings the bone nodes up to date. Visibility
    // comes from the slot with the bone's name, position from the bone itself.
    skeleton->update(0);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_FLOAT_EQ(hand->getPositionX(), 30);
    EXPECT_FLOAT_EQ(hand->getPositionY(), 40);
    // No slot of its name: hidden, and left where it was.
    EXPECT_FALSE(tip->isVisible());
    EXPECT_FLOAT_EQ(tip->getPositionX(), 7);

    snSlot* slot = skeleton->findSlot("hand");
    snAttachment* shown = slot->attachment;
    // Emptying the slot is enough to hide the node, though the bone is still there. The old
    // attachment was kept so that it can be put back below.
    slot->attachment = nullptr;
    skeleton->update(0);
    EXPECT_FALSE(hand->isVisible());

    // Only the bone's local x is changed; update has to work out the world transform before it
    // places the node, otherwise the node would still be at 30.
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
    // The pool is about to be cleared, which would destroy the skeleton too. The release at the
    // end balances this.
    skeleton->retain();
    // This drops the parent's reference and the cleared pool drops the autoreleased one. What
    // keeps the node alive after that is the reference held by the skeleton for the binding.
    hand->removeFromParent();
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    skeleton->update(0.1f); // would write into a freed node
    // The same pointer comes back, so the binding outlasts the removal from the parent.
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
    // The two factors differ, so mixing up the axes would change the results.
    skeleton->setScale(2, 4);
    // The box is scaled but not moved by the node's position: x is -10 * 2 = -20, y is -5 * 4 =
    // -20, the width 30 * 2 = 60 and the height 20 * 4 = 80.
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
    // The point is taken into the node's space and tested against the unscaled box. (140, 160)
    // becomes (20, 15), the upper corner, and counts as inside. (141, 100) becomes (20.5, 0) and
    // is outside, though the scaled box, which reaches x 40, would have let it in.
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
    // The node's 100 plus the bone's 40, less half of the region's height of 10, gives 135. In the
    // same way x is 100 + 30 - 5 = 125.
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
    // Track 1 is left out on purpose: the list of tracks then has an empty entry in the middle,
    // which setTimePercent has to step over without ending early.
    ASSERT_NE(skeleton->setAnimation(2, "walk", true), nullptr);
    // "walk" ends at 2 seconds, so the times are 1, 3 and 0. The 3 lies past the end and is kept
    // as it is, on the looping track and on the other.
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
    // "walk" comes before "jump" as in the file; a sorted list would have them the other way
    // round.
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
    // The file is loaded through one node, while the flag and the names are also read through the
    // other. That works because both live in the data the nodes share.
    first->loadEvent(path);
    EXPECT_TRUE(first->eventLoaded());
    EXPECT_TRUE(second->eventLoaded());
    EXPECT_EQ(second->getEventNames(), (std::vector<std::string>{"hit"}));

    second->clearEvent();
    // Clearing through the second node leaves the flag set, so eventLoaded says that a file was
    // loaded, not that events are present now.
    EXPECT_TRUE(first->eventLoaded());
    // This gives back only the test's reference. The two nodes keep the record until the pool is
    // cleared in TearDown.
    SkeletonExtend::releaseSkeletonData(data);
}

TEST_F(SkeletonExtendTest, AttachmentTextureIsRefusedForEverythingButMeshes)
{
    SkeletonExtend* skeleton = node(skeletonJson(R"(,{"name":"empty","bone":"root"})"));
    ASSERT_NE(skeleton, nullptr);
    // The output is captured in two parts, to show that an unknown slot and an empty slot are
    // refused in silence and that only the third call prints.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(skeleton->setAttachmentTexture("nobody", "page.png"));
    EXPECT_FALSE(skeleton->setAttachmentTexture("empty", "page.png"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    // This slot exists and shows something, but it is a region and not a mesh, so the message
    // appears. The image name does not matter here.
    EXPECT_FALSE(skeleton->setAttachmentTexture("hand", "page.png"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Not support another attachment!\n");
}

TEST_F(SkeletonExtendTest, AMeshDrawsTheWholeNewImageUprightWhereItsRegionWas)
{
    // 6 x 4: red and blue on top, yellow and magenta below.
    fw::test::Bytes quadrants;
    // Image rows run from the top down, so y 0 and 1 are the upper half. Four colours and unequal
    // sides make a flipped, turned or cropped picture visible.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            const Colour& c = y < 2 ? (x < 3 ? kRed : kBlue) : (x < 3 ? kYellow : kMagenta);
            quadrants.insert(quadrants.end(), {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), 255});
        }
    }
    const std::string image = writeImage("quadrants.png", 6, 4, quadrants);
    // The mesh's region lies stored upright, or turned, inside a larger page.
    for (const char* region : {"part", "turned"}) {
        SCOPED_TRACE(region);
        sinewSkeletonData* data = meshRecord(region);
        ASSERT_NE(data, nullptr);
        SkeletonExtend* skeleton = SkeletonExtend::createWithData(data);
        // The node has taken its own reference by now, so it becomes the only holder and the
        // record goes with it.
        SkeletonExtend::releaseSkeletonData(data);
        skeleton->setPosition(300, 200);
        drawScene({skeleton});
        EXPECT_TRUE(drawnIn(300, 200, kGreen));

        // The swap comes after a first drawn frame, so it also has to reach a mesh that has
        // already been rendered; one more frame is enough to show it.
        EXPECT_TRUE(skeleton->setAttachmentTexture("m", image));
        frame(0.02);
        // The mesh covers 250 to 350 across and 150 to 250 up. The four points are the centres of
        // its quarters, so each falls well inside one colour.
        EXPECT_TRUE(drawnIn(275, 225, kRed));
        EXPECT_TRUE(drawnIn(325, 225, kBlue));
        EXPECT_TRUE(drawnIn(275, 175, kYellow));
        EXPECT_TRUE(drawnIn(325, 175, kMagenta));

        const auto* mesh = reinterpret_cast<snMeshAttachment*>(skeleton->findSlot("m")->attachment);
        // The mesh's sizes follow the new image, while the points above show that it still fills
        // the same 100 x 100 area.
        EXPECT_EQ(mesh->regionWidth, 6);
        EXPECT_EQ(mesh->regionHeight, 4);
        EXPECT_EQ(mesh->regionOriginalWidth, 6);
        EXPECT_EQ(mesh->regionOriginalHeight, 4);
        EXPECT_FLOAT_EQ(mesh->width, 6);
        EXPECT_FLOAT_EQ(mesh->height, 4);
    }
}

TEST_F(SkeletonExtendTest, TheSwapReachesEveryNodeOfTheRecordButNotTheRestOfItsPage)
{
    sinewSkeletonData* data = meshRecord();
    ASSERT_NE(data, nullptr);
    SkeletonExtend* first = SkeletonExtend::createWithData(data);
    SkeletonExtend* second = SkeletonExtend::createWithData(data);
    SkeletonExtend* linked = SkeletonExtend::createWithData(data);
    // data stays valid below because the three nodes still hold it: the count goes from 4 to 3.
    SkeletonExtend::releaseSkeletonData(data);
    first->setPosition(200, 200);
    second->setPosition(500, 200);
    linked->setPosition(800, 200);
    fw::Texture2D* page = data->atlas->pages->rendererObject;

    // The linked mesh takes red first, then its parent blue: each keeps its own.
    ASSERT_TRUE(linked->setAttachment("m", "link"));
    EXPECT_TRUE(
        linked->setAttachmentTexture("m", writeImage("red.png", 4, 2, fw::test::solidRgba(4, 2, {255, 0, 0, 255}))));
    EXPECT_TRUE(
        first->setAttachmentTexture("m", writeImage("blue.png", 4, 2, fw::test::solidRgba(4, 2, {0, 0, 255, 255}))));
    drawScene({first, second, linked});
    EXPECT_TRUE(drawnIn(200, 200, kBlue)) << "the mesh of the node asked";
    EXPECT_TRUE(drawnIn(500, 200, kBlue)) << "the mesh of another node";
    EXPECT_TRUE(drawnIn(800, 200, kRed)) << "the linked mesh";
    // Slot "r" sits 150 above each node, at y 200 + 150 = 350. It draws from the same page as the
    // meshes, so it would change too if the swap replaced the page's texture.
    for (int x : {200, 500, 800}) {
        EXPECT_TRUE(drawnIn(x, 350, kGreen)) << "a region on the same page";
    }
    // The page keeps its texture and its size of 16 x 16; neither may take on the 4 x 2 of the
    // images.
    EXPECT_EQ(data->atlas->pages->rendererObject, page);
    EXPECT_EQ(data->atlas->pages->width, 16);
    EXPECT_EQ(data->atlas->pages->height, 16);
}

TEST_F(SkeletonExtendTest, TheMeshHoldsItsImageUntilAnotherReplacesItOrTheDataGoes)
{
    fw::TextureCache* cache = director->getTextureCache();
    // Loading the images through the cache first gives the test the very textures the swap will
    // find under the same paths, so pointers and counts can be compared.
    fw::Texture2D* red = cache->addImage(writeImage("red.png", 2, 2, fw::test::solidRgba(2, 2, {255, 0, 0, 255})));
    fw::Texture2D* blue = cache->addImage(writeImage("blue.png", 2, 2, fw::test::solidRgba(2, 2, {0, 0, 255, 255})));
    ASSERT_NE(red, nullptr);
    ASSERT_NE(blue, nullptr);
    sinewSkeletonData* data = meshRecord();
    ASSERT_NE(data, nullptr);
    SkeletonExtend* skeleton = SkeletonExtend::createWithData(data);
    fw::Texture2D* page = data->atlas->pages->rendererObject;
    // Only a change in this count matters, so it is taken as a starting value and not compared
    // with a fixed number.
    const unsigned int pageCount = page->getReferenceCount();

    // Swap by swap: the image now drawn, and the references each texture
    // has (the cache holds one of its own).
    const struct {
        const char* file;
        fw::Texture2D* drawn;
        unsigned int red, blue;
    } swaps[] = {
        {"red.png", red, 2, 1},
        {"red.png", red, 2, 1},
        {"blue.png", blue, 1, 2},
    };
    // The second row sets the same image again and the count has to stay at 2: a reference taken
    // without giving back the old one would make it 3. The third row moves the mesh's reference
    // from red, now 1, to blue, now 2.
    for (const auto& swap : swaps) {
        SCOPED_TRACE(swap.file);
        EXPECT_TRUE(skeleton->setAttachmentTexture("m", dir + "/" + swap.file));
        EXPECT_EQ(meshVertices(skeleton)->_texture, swap.drawn);
        EXPECT_EQ(red->getReferenceCount(), swap.red);
        EXPECT_EQ(blue->getReferenceCount(), swap.blue);
        EXPECT_EQ(page->getReferenceCount(), pageCount);
    }

    // The node goes, then the record: the mesh gives its image back once.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    // The mesh belongs to the record and the test still holds that, so the node's end does not
    // release the image.
    EXPECT_EQ(blue->getReferenceCount(), 2u);
    SkeletonExtend::releaseSkeletonData(data);
    EXPECT_EQ(blue->getReferenceCount(), 1u);
    EXPECT_EQ(red->getReferenceCount(), 1u);
}

TEST_F(SkeletonExtendTest, AnImageThatCannotBeLoadedChangesNothingAndSaysSoOnce)
{
    sinewSkeletonData* data = meshRecord();
    ASSERT_NE(data, nullptr);
    SkeletonExtend* skeleton = SkeletonExtend::createWithData(data);
    SkeletonExtend::releaseSkeletonData(data);
    skeleton->setPosition(300, 200);
    // These values are noted before the first attempt, so each failure can be checked against the
    // untouched state.
    AttachmentVertices* vertices = meshVertices(skeleton);
    fw::Texture2D* page = vertices->_texture;
    const float firstU = vertices->_triangles->verts[0].texCoords.u;
    write("text.png", "no picture here");
    // A directory with an image's name exists as a path but cannot be read as a file, which
    // separates "not there" from "not loadable".
    std::filesystem::create_directory(dir + "/folder.png");

    // A missing file is told in the swap's line alone; a file that is there
    // but cannot be read also has the file reader or the image reader name
    // the reason in their own lines.
    const struct {
        std::string file;
        const char* why;
        bool alone;
    } cases[] = {
        {"missing.png", "was not found", true},
        {dir + "/missing.png", "was not found", true},
        {"", "was not found", true},
        {dir + "/text.png", "cannot be loaded", false},
        {dir + "/folder.png", "cannot be loaded", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A new capture for each case keeps the counts from adding up over the loop.
        fw::test::LogCapture log;
        EXPECT_FALSE(skeleton->setAttachmentTexture("m", c.file));
        EXPECT_EQ(log.countContaining("SkeletonExtend: the mesh of slot \"m\" keeps its picture: \"" + c.file + "\" " +
                                      c.why),
                  1u);
        // Together with the check above, this means the expected line is the only one from
        // SkeletonExtend.
        EXPECT_EQ(log.countContaining("SkeletonExtend"), 1u);
        if (c.alone) {
            EXPECT_EQ(log.lines().size(), 1u);
        }
        // Texture, texture coordinates and sizes are all checked, because a swap that failed
        // halfway could change some of them and leave the others.
        EXPECT_EQ(vertices->_texture, page);
        EXPECT_FLOAT_EQ(vertices->_triangles->verts[0].texCoords.u, firstU);
        const auto* mesh = reinterpret_cast<snMeshAttachment*>(skeleton->findSlot("m")->attachment);
        EXPECT_EQ(mesh->regionWidth, 8);
        EXPECT_FLOAT_EQ(mesh->width, 8);
    }
    // Drawing comes after all the failures, so the mesh has to be still usable and still show the
    // sheet's green.
    drawScene({skeleton});
    EXPECT_TRUE(drawnIn(300, 200, kGreen));
}

} // namespace

} // namespace skeletoncache_skeleton_extend_test
