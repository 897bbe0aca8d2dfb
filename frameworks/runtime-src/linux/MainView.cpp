/*
 * Opens a GL view directly, without the application shell: it sets the host options, has the
 * formats worked out, makes the view and hands it to the director.
 */
#include "MainView.h"

#include <cstdio>

#include "2d/Director.h"
#include "app/Application-ios.h"
#include "app/FWEAGLView-ios.h"
#include "app/GLViewImpl-ios.h"

fw::FWEAGLView* openMainView(const char* program, const fw::Size& screenSize, bool windowed, bool multipleTouch)
{
    // Begins from default options, so host settings made earlier are replaced, not merged.
    fw::FWEAGLView::HostOptions host;
    host.windowed = windowed;
    host.screenSize = screenSize;
    fw::FWEAGLView::setHostOptions(host);

    fw::Application* app = fw::Application::getInstance();
    app->initGLContextAttrs();
    fw::GLViewImpl::convertAttrs();
    fw::FWEAGLView* view =
        fw::FWEAGLView::viewWithFrame(fw::Rect(0, 0, screenSize.width, screenSize.height),
                                      fw::GLViewImpl::getPixelFormat(), fw::GLViewImpl::getDepthFormat(), false, false, 0);
    // Returns before the director is touched, so it keeps whatever view it had.
    if (!view) {
        std::fprintf(stderr, "%s: no OpenGL ES 2.0 context could be made\n", program);
        return nullptr;
    }
    view->setMultipleTouchEnabled(multipleTouch);
    view->addToWindow();
    fw::Director::getInstance()->setOpenGLView(fw::GLViewImpl::createWithEAGLView(view));
    return view;
}
