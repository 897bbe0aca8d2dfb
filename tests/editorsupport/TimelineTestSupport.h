// Shared by the timeline tests: a node that records what frames write to it,
// a frame kind that records how it is entered and applied, and the director
// fixture of the action tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/fwProtocols.h"
#include "ActionsTestSupport.h"
#include "editor-support/atelier/ActionTimeline/Frame.h"

namespace fw::test {

// Records the setters the frames call, as "rotation 30", "opacity 127".
class TimelineRecordingNode : public Node, public BlendProtocol, public PlayableProtocol {
public:
    // The node belongs to the autorelease pool, so a test that clears the pool has to retain it
    // first or attach it to a parent.
    static TimelineRecordingNode* create()
    {
        auto* node = new (std::nothrow) TimelineRecordingNode();
        node->init();
        node->autorelease();
        return node;
    }
    // The setters record first and then pass the value on to Node, so a test can check both the
    // order of calls and the resulting state.
    void setRotation(float r) override
    {
        record("rotation", r);
        Node::setRotation(r);
    }
    void setOpacity(uint8_t o) override
    {
        record("opacity", o);
        Node::setOpacity(o);
    }
    void setColor(const Color3B& c) override
    {
        char text[48];
        std::snprintf(text, sizeof(text), "color %d,%d,%d", c.r, c.g, c.b);
        calls.push_back(text);
        Node::setColor(c);
    }
    void setPosition(const Vec2& p) override
    {
        char text[48];
        std::snprintf(text, sizeof(text), "position %g,%g", static_cast<double>(p.x), static_cast<double>(p.y));
        calls.push_back(text);
        Node::setPosition(p);
    }
    // Blend changes are kept but not written to `calls`, so tests read them back through
    // getBlendFunc.
    void setBlendFunc(const BlendFunc& b) override { _blend = b; }
    const BlendFunc& getBlendFunc() const override { return _blend; }
    // Playback has no state here; the entry in `calls` is its only trace.
    void start() override { calls.push_back("start"); }
    void stop() override { calls.push_back("stop"); }
    void update(float dt) override
    {
        ++updates;
        Node::update(dt);
    }

    std::vector<std::string> calls;
    // Kept apart from `calls`, so that ticks do not get mixed into the recorded setter calls.
    int updates = 0;

private:
    // Takes a double so that floats and the byte-sized opacity share one format. %g prints six
    // significant digits and drops trailing zeros, so 30.0f reads "30".
    void record(const char* what, double value)
    {
        char text[48];
        std::snprintf(text, sizeof(text), "%s %g", what, value);
        calls.push_back(text);
    }
    BlendFunc _blend{0u, 0u};
};

// Records "enter <own index> next <next index> at <index>" and
// "apply <percent>" into a shared log.
class ProbeFrame : public atelier::timeline::Frame {
public:
    // The log is borrowed and has to outlive the frame. The index is set here, before the frame
    // joins a timeline.
    static ProbeFrame* create(unsigned int index, std::vector<std::string>* log, bool enterWhenPassed = false)
    {
        auto* frame = new (std::nothrow) ProbeFrame();
        frame->setFrameIndex(index);
        frame->_log = log;
        frame->_enterWhenPassed = enterWhenPassed;
        frame->autorelease();
        return frame;
    }
    // `next` must not be null; the last frame of a list gets itself. The longest text, with two
    // ten-digit indices and an eleven-character current index, takes 47 characters and fits the
    // buffer.
    void onFrameEnter(Frame* next, int currentFrameIndex) override
    {
        char text[64];
        std::snprintf(text, sizeof(text), "enter %u next %u at %d", getFrameIndex(), next->getFrameIndex(),
                      currentFrameIndex);
        _log->push_back(text);
        // Runs after the line is logged, so whatever the callback causes appears below this entry.
        if (onEnter) {
            onEnter();
        }
    }
    // The copy writes to the same log as the original but does not take over `onEnter`.
    Frame* clone() override { return create(getFrameIndex(), _log, _enterWhenPassed); }
    std::function<void()> onEnter;

protected:
    // %g hides float rounding: 0.7f is stored as about 0.69999999 and still logs "apply 0.7".
    void onFrameApply(float percent) override
    {
        char text[32];
        std::snprintf(text, sizeof(text), "apply %g", static_cast<double>(percent));
        _log->push_back(text);
    }

private:
    std::vector<std::string>* _log = nullptr;
};

using TimelineTest = ActionsTest;

} // namespace fw::test
