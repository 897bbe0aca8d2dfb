// The skeleton drawing node and the animating node on a real director with a
// headless GL view: what each attachment queues (vertices, colour bytes,
// blending), how the shared batch reuses its commands, the bounding box, the
// listeners, and one frame read back from the frame buffer.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <functional>
#include <string>
#include <vector>

#include "../director/DirectorTestSupport.h"
#include "TextureTestSupport.h"
#include "editor-support/sinew/AnimationState.h"
#include "editor-support/sinew/Bone.h"
#include "editor-support/sinew/Skeleton.h"
#include "editor-support/sinew/SkeletonAnimation.h"
#include "editor-support/sinew/SkeletonBatch.h"
#include "editor-support/sinew/Slot.h"
#include "editor-support/sinew/SlotData.h"
#include "renderer/Renderer.h"
#include "renderer/TrianglesCommand.h"

namespace sinew_skeleton_node_test {

namespace {

using namespace sinew;
using fw::test::LogCapture;

// A 100 x 100 region "box" on slot "s" of bone "root", and what a test adds.
std::string skeletonJson(const std::string& slots = R"({"name":"s","bone":"root","attachment":"box"})",
                         const std::string& attachments = R"("s":{"box":{"width":100,"height":100}})",
                         const std::string& animations = "{}")
{
    // The three arguments are spliced in at different depths: slots is the inside of an array,
    // attachments is the inside of the default skin's object without its braces, and animations is
    // a whole object with its braces.
    return R"({"skeleton":{"hash":"h","sinew":"3.5"},"bones":[{"name":"root"}],"slots":[)" + slots +
           R"(],"skins":{"default":{)" + attachments + R"(}},"animations":)" + animations + "}";
}

// Each test gets a temporary directory holding an atlas and its page. Nodes are built from JSON
// text through node() and checked either by the commands that drawn() collects or by pixels of a
// real frame.
class SkeletonNodeTest : public fw::test::GLDirectorTest {
protected:
    void SetUp() override
    {
        GLDirectorTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be checked
        // here. Leaving early keeps dir empty, which TearDown takes as nothing to remove.
        if (IsSkipped()) {
            return;
        }
        // mkdtemp replaces the trailing X characters in place, so it needs a writable buffer. The
        // path goes into dir only once the directory exists.
        std::string pattern = (std::filesystem::temp_directory_path() / "fwsinew.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // The page is one opaque green, so a pixel read back at any point of the region must show
        // a green near 200 and almost no red.
        fw::test::writeFile(dir + "/page.png", fw::test::encodePng(8, 8, PNG_COLOR_TYPE_RGBA, 8,
                                                                   fw::test::solidRgba(8, 8, {0, 200, 0, 255})));
        // The region "box" covers the whole 8 x 8 page. Its size on screen comes from the width
        // and height in the skeleton JSON, not from here.
        atlas = write("skeleton.atlas", "page.png\nsize: 8,8\nformat: RGBA8888\nfilter: Nearest,Nearest\nrepeat: "
                                        "none\nbox\n  rotate: false\n  xy: 0, 0\n  size: 8, 8\n  orig: 8, 8\n  "
                                        "offset: 0, 0\n  index: -1\n");
    }
    void TearDown() override
    {
        if (!dir.empty()) {
            // With an error_code the removal reports failure instead of throwing, so a file that
            // can't be deleted doesn't stop the rest of the teardown.
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
        // Its listener belongs to this test's director.
        SkeletonBatch::destroyInstance();
        GLDirectorTest::TearDown();
    }
    // Returns the full path, ready to hand to a creator. Writing the same name again replaces the
    // earlier file.
    std::string write(const std::string& name, const std::string& text)
    {
        fw::test::writeFile(dir + "/" + name, fw::test::Bytes(text.begin(), text.end()));
        return dir + "/" + name;
    }
    // Reuses one file name, so a second node in the same test overwrites the JSON of the first.
    // The result is null when loading fails, so callers assert on it before use.
    SkeletonAnimation* node(const std::string& json)
    {
        return SkeletonAnimation::createWithJsonFile(write("skeleton.json", json), atlas);
    }
    // Draws the node alone and returns what it queued.
    std::vector<fw::TrianglesCommand*> drawn(SkeletonRenderer* skeleton)
    {
        fw::Renderer* renderer = director->getRenderer();
        // Drops whatever was queued before, so that only this node's commands are counted.
        renderer->clean();
        // The identity transform keeps the node's own position and scale out of the vertices,
        // which therefore stay in the skeleton's space.
        skeleton->draw(renderer, fw::Mat4::IDENTITY, 0);
        std::vector<fw::TrianglesCommand*> commands;
        for (fw::RenderCommand* command : renderer->getRenderQueue(0).getSubQueue(fw::RenderQueue::GLOBALZ_ZERO)) {
            // The cast is unchecked. It holds as long as the node queues nothing but triangle
            // commands, so this helper is not for nodes with debug drawing switched on.
            commands.push_back(static_cast<fw::TrianglesCommand*>(command));
        }
        // Empties the queue but leaves the commands themselves, which belong to the shared batch.
        // The returned pointers can be read until the batch hands the same commands out again.
        renderer->clean();
        return commands;
    }
    // Stands in for the end of a frame: the batch listens for this event and starts again from the
    // beginning of its chain of commands.
    void afterDraw() { director->getEventDispatcher()->dispatchCustomEvent(fw::Director::EVENT_AFTER_DRAW); }

    std::string dir;
    std::string atlas;
};

// Half alpha and half green tell the two modes apart. Premultiplied, green is 0.5 * 0.5 * 255 =
// 63.75, stored as 63, and red is 0.5 * 255 = 127.5, stored as 127. Otherwise red stays 255, green
// is 127, and only the alpha byte carries the opacity. Fractions are cut off, not rounded.
TEST_F(SkeletonNodeTest, SlotColourAndBlendFollowPremultipliedAlphaNotTheNodeBlendFunc)
{
    const struct {
        bool premultiplied;
        int blendMode;
        fw::Color4B bytes;
        fw::BlendFunc blend;
    } cases[] = {
        {true, SN_BLEND_MODE_NORMAL, {127, 63, 127, 127}, {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}},
        {false, SN_BLEND_MODE_NORMAL, {255, 127, 255, 127}, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}},
        {true, SN_BLEND_MODE_ADDITIVE, {127, 63, 127, 127}, {GL_ONE, GL_ONE}},
        {false, SN_BLEND_MODE_ADDITIVE, {255, 127, 255, 127}, {GL_SRC_ALPHA, GL_ONE}},
        {true, SN_BLEND_MODE_MULTIPLY, {127, 63, 127, 127}, {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA}},
        {false, SN_BLEND_MODE_SCREEN, {255, 127, 255, 127}, {GL_ONE, GL_ONE_MINUS_SRC_COLOR}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.premultiplied << " " << c.blendMode);
        SkeletonAnimation* skeleton = node(skeletonJson());
        ASSERT_NE(skeleton, nullptr);
        EXPECT_TRUE(skeleton->isOpacityModifyRGB());
        skeleton->setOpacityModifyRGB(c.premultiplied);
        // A blend function that none of the normal, multiply or screen cases expects, so those
        // fail if the node's own setting leaks into the command.
        skeleton->setBlendFunc(fw::BlendFunc::ADDITIVE);
        snSlot* slot = skeleton->findSlot("s");
        slot->a = 0.5f;
        slot->g = 0.5f;
        // The blend mode sits in the slot's data rather than in the slot, so it is changed there.
        // Each case builds a new node and starts from fresh data.
        slot->data->blendMode = c.blendMode;
        std::vector<fw::TrianglesCommand*> commands = drawn(skeleton);
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_TRUE(commands[0]->getBlendType() == c.blend);
        // A region is a quad of four corners and two triangles. The count is asserted because
        // vertex 2 is read next.
        ASSERT_EQ(commands[0]->getVertexCount(), 4);
        EXPECT_EQ(commands[0]->getIndexCount(), 6);
        const fw::Color4B& bytes = commands[0]->getVertices()[2].colors;
        EXPECT_EQ(bytes.r, c.bytes.r);
        EXPECT_EQ(bytes.g, c.bytes.g);
        EXPECT_EQ(bytes.b, c.bytes.b);
        EXPECT_EQ(bytes.a, c.bytes.a);
        // Drawing must leave the node's stored blend function as it was set, even though the
        // commands don't use it.
        EXPECT_TRUE(skeleton->getBlendFunc() == fw::BlendFunc::ADDITIVE);
        afterDraw();
    }
}

// The parent is black with colour cascading on, so red and blue would drop to 0 if its colour
// reached the skeleton. Its opacity of 51 does arrive and becomes the alpha byte.
TEST_F(SkeletonNodeTest, NodeColourTintsButOnlyTheParentsOpacityCascades)
{
    fw::Node* parent = fw::Node::create();
    parent->setCascadeColorEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    SkeletonAnimation* skeleton = node(skeletonJson());
    ASSERT_NE(skeleton, nullptr);
    parent->addChild(skeleton);
    skeleton->setColor(fw::Color3B(255, 0, 255));
    parent->setColor(fw::Color3B(0, 0, 0));
    parent->setOpacity(51);
    // Without this the colour bytes would be multiplied by the opacity as well, and red and blue
    // would read about 51 instead of 255.
    skeleton->setOpacityModifyRGB(false);
    std::vector<fw::TrianglesCommand*> commands = drawn(skeleton);
    ASSERT_EQ(commands.size(), 1u);
    const fw::Color4B& bytes = commands[0]->getVertices()[0].colors;
    EXPECT_EQ(bytes.r, 255);
    EXPECT_EQ(bytes.g, 0);
    EXPECT_EQ(bytes.b, 255);
    EXPECT_EQ(bytes.a, 51);
}

TEST_F(SkeletonNodeTest, VerticesAreTheRegionCornersInWorldSpace)
{
    SkeletonAnimation* skeleton = node(skeletonJson());
    ASSERT_NE(skeleton, nullptr);
    skeleton->findBone("root")->x = 10;
    // Setting x changes only the bone's local value. The vertices are computed from the world
    // transform, so it has to be refreshed before drawing.
    skeleton->updateWorldTransform();
    std::vector<fw::TrianglesCommand*> commands = drawn(skeleton);
    ASSERT_EQ(commands.size(), 1u);
    // Taking the extremes avoids relying on the order of the corners. The region is centred on the
    // bone, so x runs from 10 - 50 = -40 to 10 + 50 = 60, and y from -50 to 50.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int i = 0; i < 4; ++i) {
        const fw::Vec3& p = commands[0]->getVertices()[i].vertices;
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    EXPECT_FLOAT_EQ(minX, -40);
    EXPECT_FLOAT_EQ(maxX, 60);
    EXPECT_FLOAT_EQ(minY, -50);
    EXPECT_FLOAT_EQ(maxY, 50);
}

// The box is in the parent's space: the left edge is 10 - 50 * 2 = -90, the bottom is 20 - 50 * 2
// = -80, and each side is 100 * 2 = 200.
TEST_F(SkeletonNodeTest, BoundingBoxCoversAttachmentsScaledOrIsEmptyAtThePosition)
{
    SkeletonAnimation* boxed = node(skeletonJson());
    ASSERT_NE(boxed, nullptr);
    boxed->setPosition(10, 20);
    boxed->setScale(2);
    const fw::Rect box = boxed->getBoundingBox();
    EXPECT_FLOAT_EQ(box.origin.x, -90);
    EXPECT_FLOAT_EQ(box.origin.y, -80);
    EXPECT_FLOAT_EQ(box.size.width, 200);
    EXPECT_FLOAT_EQ(box.size.height, 200);

    // The skin still holds "box", but the slot shows no attachment, so there is nothing to
    // measure. The result is then a zero-sized rectangle at the node's position, not at the
    // origin.
    SkeletonAnimation* bare = node(skeletonJson(R"({"name":"s","bone":"root"})"));
    ASSERT_NE(bare, nullptr);
    bare->setPosition(10, 20);
    const fw::Rect empty = bare->getBoundingBox();
    EXPECT_FLOAT_EQ(empty.origin.x, 10);
    EXPECT_FLOAT_EQ(empty.origin.y, 20);
    EXPECT_FLOAT_EQ(empty.size.width, 0);
    EXPECT_FLOAT_EQ(empty.size.height, 0);
}

// Slot "u" has no attachment and queues nothing, hence two commands for three slots.
TEST_F(SkeletonNodeTest, OneCommandPerAttachmentReusedFromFrameToFrame)
{
    SkeletonAnimation* skeleton = node(skeletonJson(
        R"({"name":"s","bone":"root","attachment":"box"},{"name":"t","bone":"root","attachment":"box"},{"name":"u","bone":"root"})",
        R"("s":{"box":{"width":10,"height":10}},"t":{"box":{"width":20,"height":20}})"));
    ASSERT_NE(skeleton, nullptr);
    std::vector<fw::TrianglesCommand*> first = drawn(skeleton);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NE(first[0], first[1]);
    afterDraw();
    std::vector<fw::TrianglesCommand*> second = drawn(skeleton);
    // Compares pointers, not contents: after the end of a frame the same command objects come back
    // in the same order.
    EXPECT_EQ(second, first);
    // Without a drawn frame in between the chain goes on.
    std::vector<fw::TrianglesCommand*> third = drawn(skeleton);
    ASSERT_EQ(third.size(), 2u);
    // The second draw still occupies both commands, as no frame has ended since. Handing them out
    // again would overwrite triangles that are waiting to be rendered.
    EXPECT_NE(third[0], first[0]);
    EXPECT_NE(third[0], first[1]);
}

// Vertex i lies at (i, 2i), so the last one is at (599, 1198). A buffer that is too short or a
// cut-off copy would show in the count or in that last position.
TEST_F(SkeletonNodeTest, AMeshOfSixHundredVerticesDrawsEveryVertex)
{
    const int count = 600;
    std::string uvs, vertices, triangles;
    for (int i = 0; i < count; ++i) {
        uvs += (i ? "," : "") + std::string("0.5,0.5");
        vertices += (i ? "," : "") + std::to_string(i) + "," + std::to_string(2 * i);
    }
    // Uses each vertex exactly once, which gives 200 triangles and as many indices as vertices.
    for (int i = 0; i + 2 < count; i += 3) {
        triangles += (i ? "," : "") + std::to_string(i) + "," + std::to_string(i + 1) + "," + std::to_string(i + 2);
    }
    SkeletonAnimation* skeleton =
        node(skeletonJson(R"({"name":"s","bone":"root","attachment":"m"})",
                          R"("s":{"m":{"type":"mesh","path":"box","uvs":[)" + uvs + R"(],"triangles":[)" + triangles +
                              R"(],"vertices":[)" + vertices + "]}}"));
    ASSERT_NE(skeleton, nullptr);
    std::vector<fw::TrianglesCommand*> commands = drawn(skeleton);
    ASSERT_EQ(commands.size(), 1u);
    ASSERT_EQ(commands[0]->getVertexCount(), count);
    EXPECT_EQ(commands[0]->getIndexCount(), count);
    const fw::Vec3& last = commands[0]->getVertices()[count - 1].vertices;
    EXPECT_FLOAT_EQ(last.x, count - 1);
    EXPECT_FLOAT_EQ(last.y, 2 * (count - 1));
    // The bounding box must take in the whole mesh too: y runs from 0 to 1198.
    EXPECT_FLOAT_EQ(skeleton->getBoundingBox().size.height, 2 * (count - 1));
}

TEST_F(SkeletonNodeTest, AnUnreadableFileFailsTheCreatorWithTheReadersError)
{
    // Capturing starts before the three failing calls: a bone whose parent is not defined, a
    // missing skeleton file and a missing atlas. Each must return null and log exactly one line.
    LogCapture log;
    EXPECT_EQ(node("{\"bones\":[{\"name\":\"root\",\"parent\":\"nobody\"}]}"), nullptr);
    EXPECT_EQ(SkeletonAnimation::createWithJsonFile(dir + "/missing.json", atlas), nullptr);
    EXPECT_EQ(SkeletonAnimation::createWithJsonFile(write("ok.json", skeletonJson()), dir + "/missing.atlas"), nullptr);
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines) {
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        EXPECT_EQ(line.rfind("Sinew: ", 0), 0u) << line;
    }
}

// The plain constructor loads nothing, so there is no skeleton behind the node. Lookups then give
// null or false, the other calls do nothing, and the bounding box is empty at the node's position.
TEST_F(SkeletonNodeTest, ANodeWithoutSkeletonIgnoresEveryCall)
{
    auto* skeleton = new SkeletonAnimation();
    skeleton->autorelease();
    skeleton->setPosition(3, 4);
    skeleton->update(1);
    EXPECT_TRUE(drawn(skeleton).empty());
    EXPECT_EQ(skeleton->setAnimation(0, "walk", true), nullptr);
    EXPECT_EQ(skeleton->addAnimation(0, "walk", true), nullptr);
    EXPECT_EQ(skeleton->findBone("root"), nullptr);
    EXPECT_FALSE(skeleton->setSkin("x"));
    EXPECT_FALSE(skeleton->setAttachment("s", "box"));
    skeleton->setMix("a", "b", 1);
    skeleton->clearTracks();
    skeleton->setToSetupPose();
    const fw::Rect box = skeleton->getBoundingBox();
    EXPECT_FLOAT_EQ(box.origin.x, 3);
    EXPECT_FLOAT_EQ(box.size.width, 0);
}

// Both animations move the root by 100 units in a second, "walk" along x and "jump" along y, so x
// reads as 100 times the track time.
const char* kAnimations = R"({"walk":{"bones":{"root":{"translate":[{"time":0,"x":0},{"time":1,"x":100}]}}},
                              "jump":{"bones":{"root":{"translate":[{"time":0,"y":0},{"time":1,"y":100}]}}}})";

TEST_F(SkeletonNodeTest, AnUnknownAnimationIsLoggedAndTheCurrentOneKeepsPlaying)
{
    SkeletonAnimation* skeleton = node(skeletonJson(R"({"name":"s","bone":"root","attachment":"box"})",
                                                    R"("s":{"box":{"width":100,"height":100}})", kAnimations));
    ASSERT_NE(skeleton, nullptr);
    snTrackEntry* walk = skeleton->setAnimation(0, "walk", true);
    ASSERT_NE(walk, nullptr);
    LogCapture log;
    // Neither call may disturb track 0: the entry returned for "walk" stays current, and half a
    // second later the bone is at x = 50.
    EXPECT_EQ(skeleton->setAnimation(0, "fly", true), nullptr);
    EXPECT_EQ(skeleton->addAnimation(0, "fly", true), nullptr);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"Sinew: Animation not found: fly", "Sinew: Animation not found: fly"}));
    EXPECT_EQ(skeleton->getCurrent(0), walk);
    skeleton->update(0.5f);
    EXPECT_FLOAT_EQ(skeleton->findBone("root")->x, 50);
}

TEST_F(SkeletonNodeTest, SkeletonAndAnimationAdvanceByTheSameScaledDelta)
{
    SkeletonAnimation* skeleton = node(skeletonJson(R"({"name":"s","bone":"root","attachment":"box"})",
                                                    R"("s":{"box":{"width":100,"height":100}})", kAnimations));
    ASSERT_NE(skeleton, nullptr);
    skeleton->setAnimation(0, "walk", false);
    // An update of 0.4 at scale 0.5 advances both clocks by 0.2, which puts the bone at 0.2 * 100
    // = 20.
    skeleton->setTimeScale(0.5f);
    skeleton->update(0.4f);
    EXPECT_FLOAT_EQ(skeleton->getSkeleton()->time, 0.2f);
    EXPECT_FLOAT_EQ(skeleton->getCurrent(0)->time, 0.2f);
    EXPECT_FLOAT_EQ(skeleton->findBone("root")->x, 20);
    // The world position matches without a separate call, so update also refreshes the world
    // transforms after applying the animation.
    EXPECT_FLOAT_EQ(skeleton->findBone("root")->worldX, 20);
}

TEST_F(SkeletonNodeTest, TrackListenersFireForTheirEntryBeforeTheNodeWideOnes)
{
    SkeletonAnimation* skeleton = node(skeletonJson(R"({"name":"s","bone":"root","attachment":"box"})",
                                                    R"("s":{"box":{"width":100,"height":100}})", kAnimations));
    ASSERT_NE(skeleton, nullptr);
    std::vector<std::string> calls;
    skeleton->setStartListener([&](int track) { calls.push_back("node start " + std::to_string(track)); });
    skeleton->setEndListener([&](int track) { calls.push_back("node end " + std::to_string(track)); });
    skeleton->setCompleteListener([&](int, int) { calls.push_back("node complete"); });
    snTrackEntry* walk = skeleton->setAnimation(0, "walk", false);
    snTrackEntry* jump = skeleton->addAnimation(0, "jump", false);
    ASSERT_NE(jump, nullptr);
    skeleton->setTrackEndListener(walk, [&](int) { calls.push_back("walk end"); });
    skeleton->setTrackStartListener(jump, [&](int) { calls.push_back("jump start"); });
    // An empty function silences that notification.
    skeleton->setCompleteListener(nullptr);

    skeleton->update(0.5f);
    EXPECT_EQ(calls, (std::vector<std::string>{"node start 0"}));
    calls.clear();
    // The queued entry takes over on the update after its delay has passed.
    skeleton->update(0.6f);
    skeleton->update(0.1f);
    // The track time of "walk" reaches 1.1 in the second update, past its one second, and the
    // third switches to "jump". The old entry ends before the new one starts, and for each the
    // entry's listener runs before the node's.
    EXPECT_EQ(calls, (std::vector<std::string>{"walk end", "node end 0", "jump start", "node start 0"}));
}

TEST_F(SkeletonNodeTest, ANodeThatLeavesItsParentInItsOwnListenerLivesToTheEndOfTheFrame)
{
    using Listen = void (*)(SkeletonAnimation*, snTrackEntry*, const std::function<void()>&);
    // Each lambda hooks the same callback to a different notification. They capture nothing, so
    // they convert to the plain function pointer, and the inner listener keeps its own copy of f.
    const struct {
        const char* name;
        Listen listen;
    } cases[] = {
        {"start", [](SkeletonAnimation* n, snTrackEntry*,
                     const std::function<void()>& f) { n->setStartListener([f](int) { f(); }); }},
        {"complete", [](SkeletonAnimation* n, snTrackEntry*,
                        const std::function<void()>& f) { n->setCompleteListener([f](int, int) { f(); }); }},
        {"end", [](SkeletonAnimation* n, snTrackEntry*,
                   const std::function<void()>& f) { n->setEndListener([f](int) { f(); }); }},
        {"track complete",
         [](SkeletonAnimation* n, snTrackEntry* e, const std::function<void()>& f) {
             n->setTrackCompleteListener(e, [f](int, int) { f(); });
         }},
        {"track end", [](SkeletonAnimation* n, snTrackEntry* e,
                         const std::function<void()>& f) { n->setTrackEndListener(e, [f](int) { f(); }); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fw::Node* stage = fw::Node::create();
        // The stage comes from create() autoreleased and would go with the first clearing of the
        // pool below. This reference keeps it until the release at the end of the case.
        stage->retain();
        SkeletonAnimation* skeleton = node(skeletonJson(R"({"name":"s","bone":"root","attachment":"box"})",
                                                        R"("s":{"box":{"width":100,"height":100}})", kAnimations));
        ASSERT_NE(skeleton, nullptr);
        stage->addChild(skeleton);
        int left = 0;
        snTrackEntry* walk = skeleton->setAnimation(0, "walk", false);
        skeleton->addAnimation(0, "jump", false);
        // Removes the node while its own update is still running, so the node must outlive the
        // callback. The parent check makes later notifications harmless and keeps the count at
        // one.
        c.listen(skeleton, walk, [&] {
            if (skeleton->getParent()) {
                ++left;
                skeleton->removeFromParent();
            }
        });
        // Only the parent holds the node now, as in a game's frame.
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
        // Six steps of 0.4 cover 2.4 seconds, enough for "walk" to complete and give way to
        // "jump". The loop stops as soon as the node has left, because the pool clearing may have
        // destroyed it and skeleton must not be touched again.
        for (int i = 0; i < 6 && left == 0; ++i) {
            skeleton->update(0.4f);
            fw::PoolManager::getInstance()->getCurrentPool()->clear();
        }
        EXPECT_EQ(left, 1);
        EXPECT_EQ(stage->getChildrenCount(), 0u);
        stage->release();
    }
}

TEST_F(SkeletonNodeTest, ARegionOverASolidPageDrawsThatColourWhereTheRegionIs)
{
    SkeletonAnimation* skeleton = node(skeletonJson());
    ASSERT_NE(skeleton, nullptr);
    // The region covers 250 to 350 across and 150 to 250 up. The point (300, 200) is its centre,
    // and (300, 300) lies 50 above its top edge.
    skeleton->setPosition(300, 200);
    fw::Scene* scene = fw::Scene::create();
    scene->addChild(skeleton);
    director->runWithScene(scene);
    frame(0.02);
    frame(0.02);
    // Binds the buffer the frames were drawn into, so that the pixels are read from there.
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    const auto inside = fw::test::HeadlessGL::pixel(300, 200);
    // Low red rules out a plain white quad, which would pass the green check alone.
    EXPECT_LT(inside[0], 30);
    EXPECT_GT(inside[1], 150);
    const auto outside = fw::test::HeadlessGL::pixel(300, 300);
    EXPECT_LT(outside[1], 30);
}

TEST_F(SkeletonNodeTest, DebugSlotsOutlineRegionsButNotMeshes)
{
    // A region left of the origin and a mesh right of it, both filled
    // transparent so only outlines can show.
    SkeletonAnimation* skeleton = node(
        skeletonJson(R"({"name":"r","bone":"root","attachment":"box"},{"name":"m","bone":"root","attachment":"mesh"})",
                     R"("r":{"box":{"x":-100,"width":100,"height":100,"color":"ffffff00"}},
           "m":{"mesh":{"type":"mesh","path":"box","color":"ffffff00","uvs":[0,0,1,0,1,1,0,1],
                        "triangles":[0,1,2,2,3,0],"vertices":[50,-50,150,-50,150,50,50,50]}})"));
    ASSERT_NE(skeleton, nullptr);
    // With the node at x = 400 the region spans 250 to 350 and the mesh 450 to 550, both centred
    // on y = 300. The probes below sit on their left edges.
    skeleton->setPosition(400, 300);
    skeleton->setDebugSlotsEnabled(true);
    fw::Scene* scene = fw::Scene::create();
    scene->addChild(skeleton);
    director->runWithScene(scene);
    frame(0.02);
    frame(0.02);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    // A one-pixel line may land on the neighbouring column, so the pixels on either side of x
    // count too. Index 2 is the blue channel of the outline.
    auto blueNear = [](int x, int y) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (fw::test::HeadlessGL::pixel(x + dx, y)[2] > 100) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(blueNear(250, 300)) << "the region's left edge";
    EXPECT_FALSE(blueNear(450, 300)) << "the mesh's left edge";
    EXPECT_FALSE(blueNear(300, 300)) << "inside the region";
}

// The overload decides the meaning. An empty C string is looked up as a name and fails, while an
// empty std::string clears the skin or the slot and succeeds.
TEST_F(SkeletonNodeTest, AnEmptyStringClearsSkinAndSlotButAnEmptyTextIsAName)
{
    SkeletonAnimation* skeleton = node(skeletonJson());
    ASSERT_NE(skeleton, nullptr);
    snSlot* slot = skeleton->findSlot("s");
    const char* empty = "";
    EXPECT_FALSE(skeleton->setSkin(empty));
    EXPECT_FALSE(skeleton->setAttachment("s", empty));
    // The failed lookup must leave the slot as it was, still showing "box".
    EXPECT_NE(slot->attachment, nullptr);
    EXPECT_TRUE(skeleton->setSkin(std::string()));
    EXPECT_TRUE(skeleton->setAttachment("s", std::string()));
    EXPECT_EQ(slot->attachment, nullptr);
    // Works although the skin was cleared above, because "box" is in the default skin.
    EXPECT_TRUE(skeleton->setAttachment("s", "box"));
    EXPECT_NE(slot->attachment, nullptr);
    EXPECT_FALSE(skeleton->setAttachment("nowhere", "box"));
}

} // namespace

} // namespace sinew_skeleton_node_test
