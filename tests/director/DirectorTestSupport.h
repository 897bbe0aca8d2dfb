// Shared by the director tests: a fresh director per test on a hand-driven
// clock, scenes that record their life-cycle calls, a GL view on a headless
// EGL context, and log capture.
#pragma once

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "2d/transitions/TransitionScene.h"
#include "DirectorFixture.h"
#include "HeadlessGL.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "base/AutoreleasePool.h"
#include "base/EventCustom.h"
#include "base/ScriptSupport.h"
#include "base/fwLog.h"
#include "platform/GLView.h"
#include "platform/linux-host/GLContext.h"

namespace fw::test {

using Log = std::vector<std::string>;

// Records "<name>:<call>" for every life-cycle call the director makes.
template <class Base>
class Recording : public Base {
public:
    void setRecorder(const std::string& name, Log* log)
    {
        _recName = name;
        _recLog = log;
    }
    void onEnter() override
    {
        record("onEnter");
        Base::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        record("onEnterTransitionDidFinish");
        Base::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        record("onExitTransitionDidStart");
        Base::onExitTransitionDidStart();
    }
    void onExit() override
    {
        record("onExit");
        Base::onExit();
    }
    void cleanup() override
    {
        record("cleanup");
        Base::cleanup();
    }

private:
    void record(const char* what)
    {
        if (_recLog) {
            _recLog->push_back(_recName + ":" + what);
        }
    }
    std::string _recName;
    Log* _recLog = nullptr;
};

class RecordingNode : public Recording<Node> {
public:
    static RecordingNode* create(const std::string& name, Log* log)
    {
        auto* node = new (std::nothrow) RecordingNode();
        node->init();
        node->setRecorder(name, log);
        node->autorelease();
        return node;
    }
};

class RecordingScene : public Recording<Scene> {
public:
    static RecordingScene* create(const std::string& name, Log* log)
    {
        auto* scene = new (std::nothrow) RecordingScene();
        scene->init();
        scene->setRecorder(name, log);
        scene->autorelease();
        return scene;
    }
};

class RecordingTransition : public Recording<TransitionScene> {
public:
    static RecordingTransition* create(const std::string& name, Log* log, Scene* inScene)
    {
        auto* scene = new (std::nothrow) RecordingTransition();
        scene->initWithDuration(1.0f, inScene);
        scene->setRecorder(name, log);
        scene->autorelease();
        return scene;
    }
};

// A GL view over a headless context (or none); counts what the director asks
// of it. end() drops the director's reference, as a platform view does.
class TestGLView : public GLView {
public:
    explicit TestGLView(fw::host::GLContext* context) : _context(context) {}

    void end() override
    {
        ++endCalls();
        release();
    }
    bool isOpenGLReady() override { return _context != nullptr; }
    void swapBuffers() override { ++swaps; }
    void setIMEKeyboardState(bool open) override { keyboard.push_back(open); }
    void pollEvents() override { ++polls; }

    static int& endCalls()
    {
        static int calls = 0;
        return calls;
    }
    int swaps = 0;
    int polls = 0;
    // Each keyboard state asked for, in order.
    std::vector<bool> keyboard;

private:
    fw::host::GLContext* _context;
};

// A fresh director per test, driven by a manual clock, without a GL view. The
// dispatcher is enabled by hand (a GL view would enable it).
class DirectorTest : public FreshDirectorTest {
protected:
    void SetUp() override
    {
        director = Director::getInstance();
        director->getEventDispatcher()->setEnabled(true);
    }

    // Records each custom event it is asked to follow, in order.
    void follow(const std::string& eventName)
    {
        director->getEventDispatcher()->addCustomEventListener(
            eventName, [this, eventName](EventCustom*) { events.push_back(eventName); });
    }

    // One frame after advancing the clock.
    void frame(double seconds = 0.0)
    {
        clock.clock.advance(seconds);
        director->mainLoop();
    }

    ManualClock::Installed clock;
    Director* director = nullptr;
    Log events;
};

// The same with a GL view of 960 x 640 points on a headless context.
class GLDirectorTest : public DirectorTest {
protected:
    void SetUp() override
    {
        // The frame buffer the view presents: a surfaceless context has none
        // of its own. It is bound when the view is set, so it becomes the
        // director's default frame buffer.
        if (!gl.open(960, 640, frameColour)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << gl.why << ")";
        }
        DirectorTest::SetUp();
        view = new TestGLView(context.get());
        view->setFrameSize(960, 640);
        director->setOpenGLView(view);
        view->release(); // the director holds it now
    }
    void TearDown() override
    {
        if (context) {
            DirectorTest::TearDown();
            gl.close();
        }
    }

    // What holds the frame's colour: a fixture that compares pictures byte
    // for byte sets Texture (8 bits a channel) in its constructor.
    HeadlessGL::Color frameColour = HeadlessGL::Color::Renderbuffer;
    HeadlessGL gl;
    // The context and its frame buffer under the names the tests use.
    std::unique_ptr<fw::host::GLContext>& context = gl.context;
    TestGLView* view = nullptr;
    GLuint& frameBuffer = gl.frameBuffer;
    GLuint& colorBuffer = gl.colorBuffer;
};

} // namespace fw::test
