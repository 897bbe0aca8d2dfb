// Shared by the event tests: a fresh director per test (its dispatcher
// enabled by hand), a running scene on demand, nodes that count how often
// the dispatcher's scene walk sorts them, and log capture.
#pragma once

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "2d/Camera.h"
#include "2d/Node.h"
#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "DirectorFixture.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "base/AutoreleasePool.h"
#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"
#include "base/fwLog.h"

namespace fw::test {

using Log = std::vector<std::string>;

// Counts the calls of sortAllChildren, which the scene walk makes once per
// node it visits.
class CountingNode : public Node {
public:
    static CountingNode* create()
    {
        auto* node = new (std::nothrow) CountingNode();
        node->init();
        node->autorelease();
        return node;
    }
    void sortAllChildren() override
    {
        ++sorts;
        Node::sortAllChildren();
    }
    int sorts = 0;
};

class EventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        director = Director::getInstance();
        dispatcher = director->getEventDispatcher();
        dispatcher->setEnabled(true);
    }
    void TearDown() override { purgeDirector(); }

    // Runs a new scene from the next frame on, and runs that frame.
    Scene* runScene()
    {
        Scene* scene = Scene::create();
        director->runWithScene(scene);
        director->mainLoop();
        return scene;
    }

    // What the end of a frame does: every autoreleased object is let go.
    static void drainPool() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    Node* addNode(Node* parent, int localZ = 0)
    {
        Node* node = Node::create();
        parent->addChild(node, localZ);
        return node;
    }

    // A custom listener on "e" that records its tag, then runs extra.
    EventListenerCustom* recorder(const std::string& tag, std::function<void(EventCustom*)> extra = {})
    {
        return EventListenerCustom::create("e", [this, tag, extra](EventCustom* e) {
            got.push_back(tag);
            if (extra) {
                extra(e);
            }
        });
    }
    EventListenerCustom* fixed(const std::string& tag, int priority, std::function<void(EventCustom*)> extra = {})
    {
        EventListenerCustom* l = recorder(tag, extra);
        dispatcher->addEventListenerWithFixedPriority(l, priority);
        return l;
    }
    EventListenerCustom* onNode(const std::string& tag, Node* node, std::function<void(EventCustom*)> extra = {})
    {
        EventListenerCustom* l = recorder(tag, extra);
        dispatcher->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    Log fire(const std::string& name = "e")
    {
        got.clear();
        dispatcher->dispatchCustomEvent(name);
        return got;
    }

    ManualClock::Installed clock;
    Director* director = nullptr;
    EventDispatcher* dispatcher = nullptr;
    Log got;
};

} // namespace fw::test
