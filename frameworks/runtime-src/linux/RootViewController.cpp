/*
 * Ties the GL view to the view controller tree and answers the system's orientation questions from
 * the launch configuration. It holds its own reference to the GL view, sizes its plain view from
 * that view's frame, and passes size changes on after a turn.
 */
#include "RootViewController.h"

#include "2d/core/Director.h"
#include "LaunchConfigReader.h"
#include "app/Application.h"
#include "app/FWEAGLView-ios.h"
#include "platform/GLView.h"

namespace {

bool landscape()
{
    return LaunchConfigReader::getInstance()->landscapeFlag();
}

} // namespace

RootViewController::~RootViewController()
{
    if (_glView) {
        _glView->release();
    }
}

void RootViewController::setGLView(fw::FWEAGLView* view)
{
    if (view == _glView) {
        return;
    }
    // The new view is retained before the old one is released, so the release cannot end a view
    // that only the old one kept alive.
    if (view) {
        view->retain();
    }
    if (_glView) {
        _glView->release();
    }
    _glView = view;
}

void RootViewController::loadView()
{
    if (!_glView) {
        plat::ui::ViewController::loadView();
        return;
    }
    // The view made here is a plain one with the same frame; the GL view itself is not added to
    // it.
    const fw::Rect& frame = _glView->getFrame();
    setView(std::make_shared<plat::ui::View>(
        plat::Rect{{frame.origin.x, frame.origin.y}, {frame.size.width, frame.size.height}}));
}

bool RootViewController::shouldAutorotateToInterfaceOrientation(plat::InterfaceOrientation orientation)
{
    using plat::InterfaceOrientation;
    if (landscape()) {
        return orientation == InterfaceOrientation::LandscapeRight ||
               orientation == InterfaceOrientation::LandscapeLeft;
    }
    return orientation == InterfaceOrientation::Portrait || orientation == InterfaceOrientation::PortraitUpsideDown;
}

unsigned RootViewController::supportedInterfaceOrientations()
{
    return landscape() ? plat::OrientationMask::kLandscape : plat::OrientationMask::kPortrait;
}

bool RootViewController::shouldAutorotate()
{
    return landscape();
}

void RootViewController::didRotateFromInterfaceOrientation(plat::InterfaceOrientation from)
{
    plat::ui::ViewController::didRotateFromInterfaceOrientation(from);
    fw::GLView* glview = fw::Director::getInstance()->getOpenGLView();
    // getEAGLView() gives no typed view, so the cast relies on the director's view having been
    // made from an FWEAGLView, as the launch does with createWithEAGLView.
    auto* eaglView = glview ? static_cast<fw::FWEAGLView*>(glview->getEAGLView()) : nullptr;
    fw::Application* application = fw::Application::getInstance();
    if (eaglView && application) {
        application->applicationScreenSizeChanged(eaglView->getWidth(), eaglView->getHeight());
    }
}
