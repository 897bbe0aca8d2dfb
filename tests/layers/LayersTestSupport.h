// Shared by the layer tests: the director fixtures (with and without a GL
// view), and nodes that record what happens to them into one log.
#pragma once

#include <new>
#include <string>
#include <vector>

#include "../director/DirectorTestSupport.h"
#include "2d/ProtectedNode.h"

namespace fw::test {

// Records "<id>:<call>" for its life-cycle calls and "<id>:draw" when drawn.
template <class Base>
class Traced : public Base {
public:
    static Traced* create(const std::string& id, Log* log)
    {
        auto* node = new (std::nothrow) Traced();
        node->init();
        node->_id = id;
        node->_log = log;
        node->autorelease();
        return node;
    }
    void onEnter() override
    {
        record("enter");
        Base::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        record("entered");
        Base::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        record("exiting");
        Base::onExitTransitionDidStart();
    }
    void onExit() override
    {
        record("exit");
        Base::onExit();
    }
    void cleanup() override
    {
        record("cleanup");
        Base::cleanup();
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override
    {
        record("draw");
        Base::draw(renderer, transform, flags);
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

using TracedNode = Traced<Node>;
using TracedProtectedNode = Traced<ProtectedNode>;

// Only the entries of the log that end with the call.
inline Log only(const Log& log, const std::string& call)
{
    Log kept;
    for (const std::string& line : log) {
        if (line.size() > call.size() && line.compare(line.size() - call.size(), call.size(), call) == 0) {
            kept.push_back(line.substr(0, line.size() - call.size() - 1));
        }
    }
    return kept;
}

} // namespace fw::test
