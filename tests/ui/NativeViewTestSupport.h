// Shared by the web view and video player tests: a headless GL view of
// 960 x 640 pixels and design units that owns a native view layer, with a
// content scale factor the test sets, and the native views found on it.
#pragma once

#include <memory>

#include "HeadlessGL.h"
#include "HeadlessGLView.h"
#include "UiTestSupport.h"
#include "plat/MainLoop.h"
#include "plat/MainQueue.h"
#include "plat/ui/MoviePlayerController.h"
#include "plat/ui/WebView.h"
#include "platform/NativeViewLayer.h"
#include "platform/ios/NativeViews-ios.h"

namespace fw::test {

class NativeLayerGLView : public HeadlessGLView {
public:
    NativeViewLayer* getNativeViewLayer() const override { return &host; }
    float getContentScaleFactor() const override { return contentScale; }

    mutable NativeViewLayer host;
    float contentScale = 1.0f;
};

class NativeViewTest : public UiTest {
protected:
    static constexpr float kWidth = 960.0f;
    static constexpr float kHeight = 640.0f;

    void SetUp() override
    {
        if (!gl.open(static_cast<int>(kWidth), static_cast<int>(kHeight))) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << gl.why << ")";
        }
        plat::MainLoop::reset(plat::MainLoop::Clock::Virtual);
        UiTest::SetUp();
        glView = new NativeLayerGLView();
        glView->setFrameSize(kWidth, kHeight);
        director->setOpenGLView(glView);
        glView->release(); // the director holds it now
        director->setProjection(Director::Projection::_2D);
        runScene();
    }
    void TearDown() override
    {
        if (gl.context) {
            UiTest::TearDown();
            gl.close();
            plat::MainLoop::reset(plat::MainLoop::Clock::Real);
        }
    }

    // The native views on the host, front last.
    const std::vector<std::shared_ptr<plat::ui::View>>& nativeViews() const
    {
        return glView->host.native().view->subviews();
    }
    std::shared_ptr<plat::ui::WebView> page() const
    {
        return nativeViews().empty() ? nullptr : std::dynamic_pointer_cast<plat::ui::WebView>(nativeViews().back());
    }
    std::shared_ptr<plat::ui::MoviePlayerController> movie() const
    {
        auto view = nativeViews().empty() ? nullptr
                                          : std::dynamic_pointer_cast<plat::ui::MoviePlayerView>(nativeViews().back());
        return view ? view->controller() : nullptr;
    }
    // A frame drawn, then the platform's posted news delivered.
    void frame()
    {
        director->mainLoop();
        plat::MainQueue::drain();
    }

    HeadlessGL gl;
    NativeLayerGLView* glView = nullptr;
};

// The frame as "x,y,width,height".
inline std::string frameText(const plat::ui::View& view)
{
    const plat::Rect& f = view.frame();
    auto num = [](double v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') {
            s.pop_back();
        }
        return s;
    };
    return num(f.origin.x) + "," + num(f.origin.y) + "," + num(f.size.width) + "," + num(f.size.height);
}

} // namespace fw::test
