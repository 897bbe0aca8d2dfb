// Shared by the widget tests: a fresh director per test (with or without a
// GL view of 480 x 320 design units on a headless context), a running scene,
// widgets and layouts that record their hooks.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "DirectorFixture.h"
#include "HeadlessGL.h"
#include "HeadlessGLView.h"
#include "ManualClock.h"
#include "base/AutoreleasePool.h"
#include "base/EventListenerFocus.h"
#include "ui/Layout.h"
#include "ui/Widget.h"

namespace fw::test {

using Log = std::vector<std::string>;
using ui::Widget;

// Creates like the widgets' own create functions.
template <class T>
T* make()
{
    auto* widget = new (std::nothrow) T();
    widget->init();
    widget->autorelease();
    return widget;
}

// Records its hooks as "<id>:<hook>" into a shared log, has a fixed natural
// renderer size, and clones as its own class with its extra field.
class RecordingWidget : public Widget {
public:
    static RecordingWidget* create(const std::string& id = "w", Log* log = nullptr)
    {
        auto* widget = new (std::nothrow) RecordingWidget();
        widget->_id = id;
        widget->_log = log;
        widget->init();
        widget->autorelease();
        return widget;
    }
    ~RecordingWidget() override
    {
        if (destroyed) {
            *destroyed = true;
        }
    }

    Size getVirtualRendererSize() const override { return rendererSize; }
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override
    {
        record("intercept " + std::to_string(static_cast<int>(event)) + " from " +
               static_cast<RecordingWidget*>(sender)->_id + (_hittingCamera ? " with camera" : ""));
        Widget::interceptTouchEvent(event, sender, touch);
        if (onIntercept) {
            onIntercept();
        }
    }

    using Widget::fitContentSize;
    using Widget::getGrayProgramState;
    using Widget::getNormalProgramState;
    Camera* hittingCamera() const { return _hittingCamera; }
    bool hasTouchCallback() const { return static_cast<bool>(_touchEventCallback); }
    bool hasClickCallback() const { return static_cast<bool>(_clickEventCallback); }
    bool hasGenericCallback() const { return static_cast<bool>(_genericEventCallback); }
    ui::LayoutParameter* layoutParameterOf(ui::LayoutParameter::Type type) const
    {
        return _layoutParameterDictionary.at(static_cast<int>(type));
    }

    Size rendererSize{30.0f, 20.0f};
    int extra = 0;
    bool* destroyed = nullptr;
    std::function<void()> onIntercept;

protected:
    void initRenderer() override { record("initRenderer"); }
    void showNormalState() override { record("normal"); }
    void showPressedState() override { record("pressed"); }
    void showDisabledState() override { record("disabled"); }
    void adaptRenderers() override { record("adapt"); }
    void update(float) override { record("update"); }
    Widget* createCloneInstance() override { return create(_id + "'", _log); }
    void copyExtraProperties(Widget* model) override
    {
        if (auto* recording = dynamic_cast<RecordingWidget*>(model)) {
            extra = recording->extra;
            rendererSize = recording->rendererSize;
        }
    }

    void record(const std::string& what)
    {
        if (_log) {
            _log->push_back(_id + ":" + what);
        }
    }

    std::string _id;
    Log* _log = nullptr;
};

// A layout that answers focus questions by recording them and keeping the
// focus where it is.
class RecordingLayout : public ui::Layout {
public:
    static RecordingLayout* create(const std::string& id, Log* log)
    {
        auto* layout = new (std::nothrow) RecordingLayout();
        layout->_id = id;
        layout->_log = log;
        layout->init();
        layout->autorelease();
        return layout;
    }
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override
    {
        _log->push_back(_id + ":next " + std::to_string(static_cast<int>(direction)));
        return current;
    }

private:
    std::string _id;
    Log* _log = nullptr;
};

// A fresh director per test without a GL view; its dispatcher enabled by
// hand as a view would.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        director = Director::getInstance();
        dispatcher = director->getEventDispatcher();
        dispatcher->setEnabled(true);
    }
    void TearDown() override
    {
        Widget::enableDpadNavigation(false);
        purgeDirector();
    }

    // Runs a new scene from the next frame on, and runs that frame.
    Scene* runScene()
    {
        scene = Scene::create();
        director->runWithScene(scene);
        director->mainLoop();
        return scene;
    }

    // What the end of a frame does: every autoreleased object is let go.
    static void drainPool() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    // Records every focus event as "<losing>><getting>" by the names the
    // widgets carry ("-" for none).
    void followFocus()
    {
        auto* listener = EventListenerFocus::create();
        listener->onFocusChanged = [this](Ref* lost, Ref* got) {
            auto* losing = static_cast<Widget*>(lost);
            auto* getting = static_cast<Widget*>(got);
            focusEvents.push_back((losing ? losing->getName() : "-") + ">" + (getting ? getting->getName() : "-"));
        };
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
    }

    ManualClock::Installed clock;
    Director* director = nullptr;
    EventDispatcher* dispatcher = nullptr;
    Scene* scene = nullptr;
    Log focusEvents;
};

// The same with a GL view of 480 x 320 design units over a headless context:
// touches are hit-tested through the scene's camera.
class UiGLTest : public UiTest {
protected:
    static constexpr float kWidth = 480.0f;
    static constexpr float kHeight = 320.0f;

    void SetUp() override
    {
        if (!gl.open(static_cast<int>(kWidth), static_cast<int>(kHeight))) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << gl.why << ")";
        }
        UiTest::SetUp();
        auto* view = new HeadlessGLView();
        view->setFrameSize(kWidth, kHeight);
        director->setOpenGLView(view);
        view->release(); // the director holds it now
        // Flat: touch points come back to GL coordinates exactly.
        director->setProjection(Director::Projection::_2D);
        runScene();
    }
    void TearDown() override
    {
        if (gl.context) {
            UiTest::TearDown();
            gl.close();
        }
    }

    HeadlessGL gl;
};

} // namespace fw::test
