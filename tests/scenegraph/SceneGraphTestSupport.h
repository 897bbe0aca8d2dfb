// Shared by the scene-graph tests: a fresh director per test (no GL view),
// log capture, and a node that exposes its dirty flags and sort key and
// records its life-cycle calls.
#pragma once

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/core/Director.h"
#include "DirectorFixture.h"
#include "LogCapture.h"
#include "base/AutoreleasePool.h"
#include "base/ScriptSupport.h"
#include "base/fwLog.h"

namespace fw::test {

using Log = std::vector<std::string>;

// Supplies the node and the fixture that scene-graph tests build on. A probe writes its life-cycle
// calls into a log the test owns and shows the flags that moves, reorders and size changes set, so
// a test calls settle, changes something and reads the flags again. Each log entry is written
// before the base call, so whatever the base call sets off in other probes lands after it. The log
// is borrowed and must outlive the last recorded call.
class Probe : public Node {
public:
    static Probe* create(const std::string& id = std::string(), Log* log = nullptr)
    {
        auto* node = new (std::nothrow) Probe();
        node->init();
        node->_id = id;
        node->_log = log;
        // Leaves the reference to the current pool: without a retain or a parent, the probe goes
        // when the pool is cleared.
        node->autorelease();
        return node;
    }

    void onEnter() override
    {
        record("enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        record("enterTransitionDidFinish");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        record("exitTransitionDidStart");
        Node::onExitTransitionDidStart();
    }
    void onExit() override
    {
        record("exit");
        Node::onExit();
    }
    void cleanup() override
    {
        record("cleanup");
        Node::cleanup();
    }

    const std::string& id() const { return _id; }
    // The low 32 bits of the combined sort key hold the arrival number, the bits above them the
    // local z order.
    uint32_t arrival() const { return static_cast<uint32_t>(_localZOrderAndArrival & 0xffffffffll); }
    bool moved() const { return _transformUpdated && _transformDirty && _inverseDirty; }
    bool anyMoveFlag() const { return _transformUpdated || _transformDirty || _inverseDirty; }
    bool transformDirty() const { return _transformDirty; }
    bool reorderDirty() const { return _reorderChildDirty; }
    bool contentSizeDirty() const { return _contentSizeDirty; }
    // Rebuilds the matrices and clears every move flag, as a visit would.
    void settle()
    {
        getNodeToParentTransform();
        getParentToNodeTransform();
        _transformUpdated = false;
        _contentSizeDirty = false;
    }

private:
    void record(const char* what)
    {
        if (_log) {
            _log->push_back(_id + ":" + what);
        }
    }
    std::string _id;
    Log* _log = nullptr;
};

class SceneGraphTest : public FreshDirectorTest {
protected:
    void SetUp() override { director = Director::getInstance(); }
    void TearDown() override
    {
        // Empties the pool before the base tear-down, so probes nobody retained are released
        // first.
        PoolManager::getInstance()->getCurrentPool()->clear();
        FreshDirectorTest::TearDown();
    }

    Director* director = nullptr;
};

} // namespace fw::test
