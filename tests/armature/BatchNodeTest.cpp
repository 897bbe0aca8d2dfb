/*
 * Checks that a BatchNode puts each unbroken run of armature children into one group command and
 * lets other children queue outside it. The fixture builds one-piece armatures and sprites from
 * frames in memory, and queued() visits a node by hand and describes the main queue without
 * drawing it. The remaining tests follow the link from an armature back to its batch node, and
 * finally draw a scene and read pixels back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "ArmatureTestSupport.h"
#include "editor-support/atelier/armature/BatchNode.h"
#include "renderer/GroupCommand.h"
#include "renderer/Renderer.h"

namespace armature_batch_node_test {

namespace {

using namespace armaturetest;

class BatchNodeTest : public GLArmatureTest {
protected:
    // An armature of `bones` one-piece bones, each showing its 10 x 10 skin.
    Armature* armature(int bones)
    {
        // The name carries the bone count, so armatures of one and two bones coexist, and later
        // calls with the same count reuse the registered data.
        if (!ArmatureDataManager::getInstance()->getArmatureData("piece" + std::to_string(bones))) {
            addFrame("piece", plainTexture());
            std::vector<BoneRow> rows;
            for (int i = 0; i < bones; ++i) {
                rows.push_back({"b" + std::to_string(i), "", {"piece.png"}});
            }
            registerArmature("piece" + std::to_string(bones), rows);
        }
        Armature* made = Armature::create("piece" + std::to_string(bones));
        // Each bone is switched to its only skin, so an armature queues one command per bone; the
        // group sizes expected below count on that.
        for (int i = 0; i < bones; ++i) {
            made->getBone("b" + std::to_string(i))->changeDisplayWithIndex(0, false);
        }
        made->setPosition(100, 100);
        // A step of zero time brings the bones up to date with the new display and position before
        // any visit.
        made->update(0);
        return made;
    }
    fw::Sprite* sprite()
    {
        addFrame("piece", plainTexture());
        fw::Sprite* made = fw::Sprite::createWithSpriteFrameName("piece.png");
        made->setPosition(200, 100);
        return made;
    }
    // What one visit queues on the main queue: "group:<commands in it>" for a
    // group, "other" for anything else.
    std::vector<std::string> queued(fw::Node* node)
    {
        fw::Renderer* renderer = director->getRenderer();
        // The visit is called directly with the transform marked dirty, so the nodes compute their
        // matrices without a running scene.
        node->visit(renderer, fw::Mat4::IDENTITY, fw::Node::FLAGS_TRANSFORM_DIRTY);
        std::vector<std::string> seen;
        for (fw::RenderCommand* command : renderer->getRenderQueue(0).getSubQueue(fw::RenderQueue::GLOBALZ_ZERO)) {
            if (command->getType() == fw::RenderCommand::Type::GROUP_COMMAND) {
                // The commands of a group sit in a separate queue found by its ID, so the size has
                // to be read before the renderer is cleaned.
                const int id = static_cast<fw::GroupCommand*>(command)->getRenderQueueID();
                seen.push_back("group:" + std::to_string(renderer->getRenderQueue(id).size()));
            } else {
                seen.push_back("other");
            }
        }
        // Empties the queues; otherwise a second call in the same test would also list the
        // commands of the first.
        renderer->clean();
        return seen;
    }
};

TEST_F(BatchNodeTest, EachRunOfArmaturesIsDrawnInsideOneGroup)
{
    struct Row {
        const char* children; // a: armature of one bone, A: of two bones, s: sprite
        std::vector<std::string> queued;
    };
    // In "asaA" the sprite ends the first group, and the last two armatures share the second, with
    // 1 + 2 = 3 commands. Sprites alone open no group.
    const std::vector<Row> rows = {
        {"asaA", {"group:1", "other", "group:3"}},
        {"sa", {"other", "group:1"}},
        {"ss", {"other", "other"}},
        {"Aa", {"group:3"}},
    };
    for (const Row& row : rows) {
        BatchNode* batch = BatchNode::create();
        for (const char* c = row.children; *c; ++c) {
            batch->addChild(*c == 's' ? static_cast<fw::Node*>(sprite()) : armature(*c == 'a' ? 1 : 2));
        }
        // A child drawn after the batch node lands on the main queue again:
        // every group opened was closed, and no more.
        fw::Node* holder = fw::Node::create();
        holder->addChild(batch);
        holder->addChild(sprite());
        std::vector<std::string> expected = row.queued;
        expected.push_back("other");
        EXPECT_EQ(queued(holder), expected) << row.children;
        // The second visit would report larger groups if a reused group kept its earlier commands.
        EXPECT_EQ(queued(holder), expected) << row.children << " again";
    }
}

TEST_F(BatchNodeTest, GroupCommandsAreMadeOncePerRunAndReused)
{
    BatchNode* batch = BatchNode::create();
    EXPECT_EQ(batch->getGroupCommandCount(), 0u);
    batch->addChild(sprite());
    EXPECT_EQ(batch->getGroupCommandCount(), 0u);
    batch->addChild(armature(1));
    // The first group command exists as soon as an armature is added, before any visit. The sprite
    // then splits the armatures into two runs, and repeated visits must stay at two commands.
    EXPECT_EQ(batch->getGroupCommandCount(), 1u);
    batch->addChild(sprite());
    batch->addChild(armature(1));
    for (int frame = 0; frame < 3; ++frame) {
        queued(batch);
        EXPECT_EQ(batch->getGroupCommandCount(), 2u) << frame;
    }
}

TEST_F(BatchNodeTest, AnArmatureKnowsTheBatchNodeOnlyWhileItIsAChild)
{
    BatchNode* batch = BatchNode::create();
    Armature* byTag = armature(1);
    Armature* byName = armature(1);
    // Adding by tag and adding by name are separate overloads, and both have to set the link.
    batch->addChild(byTag, 0, 7);
    batch->addChild(byName, 0, "named");
    EXPECT_EQ(byTag->getBatchNode(), batch);
    EXPECT_EQ(byName->getBatchNode(), batch);
    batch->removeChild(byTag, true);
    EXPECT_EQ(byTag->getBatchNode(), nullptr);

    // The test's own reference keeps the armature alive after the batch node lets go of it, so the
    // link can still be read.
    byName->retain();
    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(byName->getBatchNode(), nullptr);

    BatchNode* shortLived = BatchNode::create();
    shortLived->retain();
    shortLived->addChild(byName);
    shortLived->release();
    // release() only undoes the retain() above; the reference from create() belongs to the pool,
    // so clearing the pool is what destroys the batch node. An armature still pointing at it would
    // then hold a dangling pointer.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(byName->getBatchNode(), nullptr);
    byName->release();
}

TEST_F(BatchNodeTest, ArmaturesInABatchNodeReachTheFrameBuffer)
{
    // Node positions are used as pixel coordinates further down, which relies on this design size.
    view->setDesignResolutionSize(960, 640, fw::ResolutionPolicy::SHOW_ALL);
    addFrame("red", plainTexture(fw::Color4B(255, 0, 0, 255)));
    addFrame("green", plainTexture(fw::Color4B(0, 255, 0, 255)));
    registerArmature("redman", {{"b", "", {"red.png"}}});
    BatchNode* batch = BatchNode::create();
    for (float x : {300.0f, 700.0f}) {
        Armature* made = Armature::create("redman");
        made->getBone("b")->changeDisplayWithIndex(0, false);
        // Scaling by 4 makes the 10-point frame 40 points wide, far less than the 200 points
        // between neighbours, so each sampled pixel belongs to one node.
        made->getBone("b")->setScale(4);
        made->setPosition(x, 320);
        batch->addChild(made);
    }
    fw::Sprite* between = fw::Sprite::createWithSpriteFrameName("green.png");
    between->setScale(4);
    between->setPosition(500, 320);
    // The sprite stands between the armatures on screen but comes last among the children, so it
    // is queued after their shared group has closed.
    batch->addChild(between);
    fw::Scene* scene = fw::Scene::create();
    scene->addChild(batch);
    director->runWithScene(scene);
    frame(1.0 / 60);
    frame(1.0 / 60);

    auto pixelAt = [this](int x, int y) {
        unsigned char rgba[4] = {};
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return fw::Color4B(rgba[0], rgba[1], rgba[2], rgba[3]);
    };
    for (int x : {300, 700}) {
        const fw::Color4B red = pixelAt(x, 320);
        // The limits are loose so that small differences in colour output do not matter, yet a
        // missing node still fails.
        EXPECT_GT(red.r, 200) << x;
        EXPECT_LT(red.g, 60) << x;
    }
    const fw::Color4B green = pixelAt(500, 320);
    EXPECT_GT(green.g, 200);
    EXPECT_LT(green.r, 60);
}

} // namespace

} // namespace armature_batch_node_test
