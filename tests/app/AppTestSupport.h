// Shared by the application tests: an application delegate that records its
// launch, and a fixture with the director running a GL view over a real
// headless EGL surface, torn down the way the engine does it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "2d/core/Director.h"
#include "DirectorFixture.h"
#include "LogCapture.h"
#include "app/Application.h"
#include "app/FWEAGLView-ios.h"
#include "app/GLViewImpl-ios.h"
#include "base/AutoreleasePool.h"
#include "base/fwLog.h"
#include "platform/GLView.h"
#include "platform/linux-host/FrameDriver.h"
#include "platform/linux-host/GLContext.h"

namespace fw::test {

class TestApp : public Application {
public:
    bool launchAnswer = true;
    std::function<void()> onLaunch;
    int launches = 0;

    bool applicationDidFinishLaunching() override
    {
        ++launches;
        if (onLaunch) {
            onLaunch();
        }
        return launchAnswer;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// Whether EGL gives an ES 2.0 context here; the reason when not.
inline bool glAvailable(std::string* why)
{
    static int state = -1;
    static std::string reason;
    if (state < 0) {
        state = host::GLContext::createHeadless(&reason) ? 1 : 0;
    }
    *why = reason;
    return state == 1;
}

// The application, and the director with a GL view of `frameWidth` x
// `frameHeight` pixels on a headless surface (RGBA8, depth and stencil).
class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!glAvailable(&why)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << why << ")";
        }
        app = std::make_unique<TestApp>();
        GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
        GLView::setGLContextAttrs(attrs);
        glview = GLViewImpl::createWithRect("test", Rect(0, 0, frameWidth, frameHeight));
        ASSERT_NE(glview, nullptr);
        eaglview = static_cast<FWEAGLView*>(glview->getEAGLView());
        director = Director::getInstance();
        director->setOpenGLView(glview);
    }

    void TearDown() override
    {
        if (!app) {
            return;
        }
        // The engine's purge: the GL view ends, which stops the frame driver.
        eaglview->makeCurrent();
        purgeDirector();
        host::FrameDriver::destroy();
        app.reset();
    }

    host::FrameDriver* driver() { return host::FrameDriver::getInstance(); }

    float frameWidth = 480.0f;
    float frameHeight = 320.0f;
    std::unique_ptr<TestApp> app;
    GLViewImpl* glview = nullptr;
    FWEAGLView* eaglview = nullptr;
    Director* director = nullptr;
};

} // namespace fw::test
