// Shared by the action tests: a fresh director per test with a fixed window
// size and no GL context, log capture, and small actions whose steps the
// tests script.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "2d/Action.h"
#include "2d/ActionManager.h"
#include "2d/Node.h"
#include "2d/actions/ActionInterval.h"
#include "2d/core/Director.h"
#include "DirectorFixture.h"
#include "LogCapture.h"
#include "base/AutoreleasePool.h"
#include "base/ScriptSupport.h"
#include "base/fwLog.h"
#include "platform/GLView.h"

namespace fw::test {

using Log = std::vector<std::string>;

// A view that gives the director its window size; there is no GL context,
// and nothing here draws.
class SizedView : public GLView {
public:
    void end() override { release(); }
    bool isOpenGLReady() override { return false; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// Moves its target's X by dx over its duration.
class Slide : public ActionInterval {
public:
    static Slide* create(float duration, float dx)
    {
        auto* a = new (std::nothrow) Slide();
        a->initWithDuration(duration);
        a->_dx = dx;
        a->autorelease();
        return a;
    }
    Slide* clone() const override { return create(_duration, _dx); }
    Slide* reverse() const override { return reversible ? create(_duration, -_dx) : nullptr; }
    void startWithTarget(Node* target) override
    {
        ActionInterval::startWithTarget(target);
        _startX = target->getPositionX();
    }
    void update(float t) override
    {
        updates.push_back(t);
        if (_target) {
            _target->setPositionX(_startX + _dx * t);
        }
    }
    std::vector<float> updates;
    bool reversible = true;

private:
    float _dx = 0.0f;
    float _startX = 0.0f;
};

// Records "<name> start", "<name> <t>" for each update (t to 4 digits) and
// "<name> stop". Its clone is named with a trailing "'", its reverse with a
// leading "-".
class Recorder : public ActionInterval {
public:
    static Recorder* create(float duration, const std::string& name, Log* log)
    {
        auto* a = new (std::nothrow) Recorder();
        a->initWithDuration(duration);
        a->_name = name;
        a->_log = log;
        a->autorelease();
        return a;
    }
    Recorder* clone() const override { return create(_duration, _name + "'", _log); }
    Recorder* reverse() const override { return create(_duration, "-" + _name, _log); }
    void startWithTarget(Node* target) override
    {
        ActionInterval::startWithTarget(target);
        _log->push_back(_name + " start");
    }
    void update(float t) override
    {
        char text[32];
        std::snprintf(text, sizeof(text), " %.4g", static_cast<double>(t));
        _log->push_back(_name + text);
    }
    void stop() override
    {
        _log->push_back(_name + " stop");
        ActionInterval::stop();
    }

private:
    std::string _name;
    Log* _log = nullptr;
};

// Runs a callback on every step; done after a number of steps (never when
// negative); records its steps and stops.
class Scripted : public Action {
public:
    static Scripted* create(std::function<void()> onStep = {}, int stepsToDone = -1, Log* log = nullptr,
                            const std::string& name = std::string())
    {
        auto* a = new (std::nothrow) Scripted();
        a->_onStep = std::move(onStep);
        a->_left = stepsToDone;
        a->_log = log;
        a->_name = name;
        a->autorelease();
        return a;
    }
    void step(float) override
    {
        ++steps;
        if (_log) {
            _log->push_back(_name);
        }
        if (_left > 0) {
            --_left;
        }
        if (_onStep) {
            _onStep();
        }
    }
    bool isDone() const override { return _left == 0; }
    void setOnStep(std::function<void()> onStep) { _onStep = std::move(onStep); }
    void stop() override
    {
        ++stops;
        Action::stop();
    }
    int steps = 0;
    int stops = 0;

private:
    std::function<void()> _onStep;
    int _left = -1;
    Log* _log = nullptr;
    std::string _name;
};

class ActionsTest : public FreshDirectorTest {
public:
    static constexpr float kWinWidth = 480.0f;
    static constexpr float kWinHeight = 320.0f;

protected:
    void SetUp() override
    {
        director = Director::getInstance();
        auto* view = new SizedView();
        view->setFrameSize(kWinWidth, kWinHeight);
        view->setDesignResolutionSize(kWinWidth, kWinHeight, ResolutionPolicy::SHOW_ALL);
        director->setOpenGLView(view);
        view->release();
    }
    void TearDown() override
    {
        PoolManager::getInstance()->getCurrentPool()->clear();
        FreshDirectorTest::TearDown();
    }
    ActionManager* manager() { return director->getActionManager(); }

    Director* director = nullptr;
};

} // namespace fw::test
