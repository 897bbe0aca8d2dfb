// Shared by the control tests: a running scene on a 64 x 64 headless view,
// a target whose actions log what they receive, and touches at points of
// the view.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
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

// Takes a reading of a control at each event it is registered for.
class Reading : public Ref {
public:
    explicit Reading(std::function<double()> read) : _read(std::move(read)) {}
    void take(Ref*, Control::EventType) { values.push_back(_read()); }
    static Control::Handler action() { return static_cast<Control::Handler>(&Reading::take); }
    // Registers for VALUE_CHANGED.
    void follow(Control* control) { control->addTargetForEvents(this, action(), Control::VALUE_CHANGED); }

    std::vector<double> values;

private:
    std::function<double()> _read;
};

// A sprite of one opaque colour.
inline Sprite* solidSprite(int width, int height, const Color4B& color)
{
    return Sprite::createWithTexture(solidTexture(width, height, color));
}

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
    // Flat: a touch comes back to the view's coordinates exactly.
    void flat() { director->setProjection(Director::Projection::_2D); }
    // Adds the control to the scene at a point.
    template <class T>
    T* shownAt(T* control, const Vec2& position)
    {
        control->setPosition(position);
        scene->addChild(control);
        return control;
    }
};

} // namespace fw::test
