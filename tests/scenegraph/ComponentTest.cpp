// Components: naming, the owner's hooks, per-frame updates through the
// owner's scheduled update, and removal.
#include <gtest/gtest.h>

#include <string>

#include "2d/Component.h"
#include "2d/Node.h"
#include "SceneGraphTestSupport.h"

namespace fw::test {
namespace {

// Checks when a component's hooks run and who holds it, by comparing a log of hook calls with the
// expected order. The recording component writes each hook under its own name into a log owned by
// the fixture, so calls from several components end up in one sequence. Entering and leaving are
// called directly on the node, and frames come from stepping the director's scheduler. Some tests
// clear the autorelease pool midway, so that only the references under test keep an object alive.
class Recorder : public Component {
public:
    static Recorder* create(const std::string& name, Log* log)
    {
        auto* c = new Recorder();
        c->init();
        c->setName(name);
        // Each hook writes through this pointer, so it has to be set before the component is added
        // to a node.
        c->_log = log;
        c->autorelease();
        return c;
    }
    // std::to_string prints six decimals, so a step of 0.5 is logged as "update 0.500000".
    void update(float delta) override { record("update " + std::to_string(delta)); }
    void onEnter() override { record("enter"); }
    void onExit() override { record("exit"); }
    // The owner is looked up while the hook runs, which lets the log show whether it was set at
    // that moment.
    void onAdd() override { record(std::string("add owner=") + (getOwner() ? "set" : "null")); }
    void onRemove() override { record(std::string("remove owner=") + (getOwner() ? "set" : "null")); }

private:
    void record(const std::string& what) { _log->push_back(getName() + ":" + what); }
    Log* _log = nullptr;
};

class ComponentTest : public SceneGraphTest {
protected:
    void tick(float dt) { director->getScheduler()->update(dt); }
    Log log;
};

TEST_F(ComponentTest, UsedNameIsRefusedAndFirstStays)
{
    // The empty name is treated like any other: a second component without a name is refused as
    // well.
    for (const std::string name : {"physics", ""}) {
        log.clear();
        Node* node = Node::create();
        Recorder* first = Recorder::create(name, &log);
        Recorder* second = Recorder::create(name, &log);
        EXPECT_TRUE(node->addComponent(first));
        EXPECT_FALSE(node->addComponent(second));
        EXPECT_EQ(node->getComponent(name), first);
        EXPECT_EQ(second->getOwner(), nullptr);
        // The one reference is the autorelease pool's; a refused component must not be retained.
        EXPECT_EQ(second->getReferenceCount(), 1u);
        EXPECT_EQ(first->getOwner(), node);
        EXPECT_EQ(log, (Log{name + ":add owner=set"}));
    }
}

TEST_F(ComponentTest, RemovingRunsOnRemoveWhileOwnedThenClearsOwner)
{
    Node* node = Node::create();
    Recorder* a = Recorder::create("a", &log);
    Recorder* b = Recorder::create("b", &log);
    // Keeps the component valid for the checks after its removal; the release at the end matches
    // it.
    a->retain();
    node->addComponent(a);
    node->addComponent(b);
    log.clear();

    EXPECT_TRUE(node->removeComponent("a"));
    EXPECT_EQ(log, (Log{"a:remove owner=set"}));
    EXPECT_EQ(a->getOwner(), nullptr);
    // Ours and the autorelease pool's: the container's reference is gone.
    EXPECT_EQ(a->getReferenceCount(), 2u);
    EXPECT_FALSE(node->removeComponent("a"));
    EXPECT_FALSE(node->removeComponent("missing"));
    // Removal by pointer works like removal by name.
    EXPECT_TRUE(node->removeComponent(b));
    EXPECT_EQ(node->getComponent("b"), nullptr);
    a->release();

    // A node that never had a component must take the same calls without trouble.
    Node* bare = Node::create();
    EXPECT_FALSE(bare->removeComponent("a"));
    EXPECT_EQ(bare->getComponent("a"), nullptr);
    bare->removeAllComponents();
}

TEST_F(ComponentTest, ComponentsFollowTheOwnersLifeAndFrames)
{
    Node* node = Node::create();
    node->addComponent(Recorder::create("c", &log));
    // The owner has not been entered yet, so this frame must not reach the component.
    tick(0.25f);
    EXPECT_EQ(log, (Log{"c:add owner=set"})) << "no update before the owner runs";

    node->onEnter();
    tick(0.5f);
    node->onExit();
    tick(0.5f);
    EXPECT_EQ(log, (Log{"c:add owner=set", "c:enter", "c:update 0.500000", "c:exit"}));
}

// Removes itself, or its owner's whole set, from inside its update.
class SelfRemover : public Component {
public:
    static SelfRemover* create(const std::string& name, bool all, int* updates)
    {
        auto* c = new SelfRemover();
        c->init();
        c->setName(name);
        c->_all = all;
        c->_updates = updates;
        c->autorelease();
        return c;
    }
    void update(float) override
    {
        // The owner may be gone already: with two components and the all flag, the first update
        // removes both, and the second still runs with a null owner.
        if (getOwner()) {
            if (_all) {
                getOwner()->removeAllComponents();
            } else {
                getOwner()->removeComponent(this);
            }
        }
        // Still alive here: the frame's walk holds it.
        ++*_updates;
    }

private:
    bool _all = false;
    int* _updates = nullptr;
};

TEST_F(ComponentTest, AComponentMayRemoveItselfOrAllDuringItsUpdate)
{
    for (int count : {1, 2}) {
        for (bool all : {false, true}) {
            Node* node = Node::create();
            // Without this the pool's clearing below would destroy the node along with its last
            // reference.
            node->retain();
            int updates = 0;
            for (int i = 0; i < count; ++i) {
                node->addComponent(SelfRemover::create("c" + std::to_string(i), all, &updates));
            }
            // Only the owner holds them now.
            PoolManager::getInstance()->getCurrentPool()->clear();
            node->onEnter();
            tick(0.5f);
            // Every component in the frame's snapshot runs once, even when
            // an earlier one removed it.
            EXPECT_EQ(updates, count) << count << " " << all;
            EXPECT_EQ(node->getComponent("c0"), nullptr);
            // The components are gone by now, so another frame must leave the count as it was.
            tick(0.5f);
            EXPECT_EQ(updates, count);
            node->onExit();
            node->release();
        }
    }
}

// Counts its own updates, then forwards to the base class, whose update is what reaches the
// components.
class Ticking : public Node {
public:
    static Ticking* create()
    {
        auto* n = new Ticking();
        n->init();
        n->autorelease();
        return n;
    }
    void update(float delta) override
    {
        ++updates;
        Node::update(delta);
    }
    int updates = 0;
};

TEST_F(ComponentTest, RemoveAllAlsoUnschedulesTheOwnersUpdate)
{
    Ticking* node = Ticking::create();
    node->onEnter();
    // The update is requested by the node itself here, not just brought about by having
    // components.
    node->scheduleUpdate();
    node->addComponent(Recorder::create("x", &log));
    node->addComponent(Recorder::create("y", &log));

    // One by one leaves the update scheduled.
    node->removeComponent("x");
    tick(0.1f);
    EXPECT_EQ(node->updates, 1);

    // This cancels even the update the node asked for, so the count stays at 1 in the next frame.
    // A node that still needs updates has to schedule them again.
    node->removeAllComponents();
    EXPECT_EQ(log.back(), "y:remove owner=set");
    tick(0.1f);
    EXPECT_EQ(node->updates, 1);
    node->onExit();
}

TEST_F(ComponentTest, DestroyingTheOwnerRemovesItsComponents)
{
    Recorder* c = Recorder::create("c", &log);
    // This reference lets the component outlive its owner, so it can be inspected afterwards.
    c->retain();
    Node* node = Node::create();
    node->addComponent(c);
    // Drops the only reference to the node and so destroys it. The log shows that the remove hook
    // still sees an owner at that point, and only then is the owner cleared.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(c->getOwner(), nullptr);
    EXPECT_EQ(log.back(), "c:remove owner=set");
    c->release();
}

} // namespace
} // namespace fw::test
