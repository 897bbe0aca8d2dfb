// Shared by the control tests: a running scene on a 64 x 64 headless view,
// a target whose actions log what they receive, and touches at points of
// the view.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiDrawTestSupport.h"
#include "extensions/controls/Control.h"

namespace fw::test {

using extension::Control;
using Log = std::vector<std::string>;

// Actions that log "<name>.<action>:<event>", with the sender checked.
class ActionTarget : public Ref {
public:
    ActionTarget(std::string name, Log* log, Ref* expectedSender = nullptr)
        : _name(std::move(name)), _log(log), _sender(expectedSender)
    {
    }
    void first(Ref* sender, Control::EventType event) { record("first", sender, event); }
    void second(Ref* sender, Control::EventType event) { record("second", sender, event); }

    static Control::Handler firstAction() { return static_cast<Control::Handler>(&ActionTarget::first); }
    static Control::Handler secondAction() { return static_cast<Control::Handler>(&ActionTarget::second); }

private:
    void record(const char* action, Ref* sender, Control::EventType event)
    {
        if (_sender) {
            EXPECT_EQ(sender, _sender);
        }
        _log->push_back(_name + "." + action + ":" + std::to_string(static_cast<int>(event)));
    }

    std::string _name;
    Log* _log;
    Ref* _sender;
};

class ControlSceneTest : public UiSceneTest {
protected:
    // A finger's gesture, one phase per step, at points of the view.
    struct Step {
        EventTouch::EventCode code;
        Vec2 at;
    };
    void gesture(const std::vector<Step>& steps)
    {
        Touch finger;
        for (const Step& step : steps) {
            touch(finger, step.code, step.at);
        }
    }
    // A touch standing at a point of the view, for the controls' own tests.
    static void place(Touch& finger, const Vec2& at) { finger.setTouchInfo(0, at.x, static_cast<float>(kSize) - at.y); }
};

} // namespace fw::test
