/*
 * Answers the system's questions about rotation and the status bar, and keeps track of the key
 * window. The base controller supplies default answers; a navigation controller passes each
 * question to the last controller of its stack and uses those defaults when the stack is empty.
 * All windows share one key window pointer, which is not an owner.
 */
#include "plat/ViewControllers.h"

namespace plat {

namespace {
Window* s_keyWindow = nullptr;
} // namespace

unsigned orientationMaskOf(InterfaceOrientation orientation)
{
    const int value = static_cast<int>(orientation);
    // The range check comes before the shift, which would be undefined for a negative or very
    // large value. LandscapeLeft, 4, gives 16.
    return value >= 1 && value <= 4 ? 1u << value : 0u;
}

bool ViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation)
{
    return orientation == InterfaceOrientation::Portrait;
}

unsigned ViewController::supportedInterfaceOrientations()
{
    return OrientationMask::kAllButUpsideDown;
}

bool ViewController::shouldAutorotate()
{
    return true;
}

bool ViewController::prefersStatusBarHidden()
{
    return false;
}

NavigationController::NavigationController(ViewController* root)
{
    // A null root leaves the stack empty, so the other methods need to check only for that and not
    // for null entries.
    if (root) {
        _stack.push_back(root);
    }
}

ViewController* NavigationController::topViewController() const
{
    return _stack.empty() ? nullptr : _stack.back();
}

bool NavigationController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation)
{
    ViewController* top = topViewController();
    // The call is virtual, so a navigation controller on top asks its own top in turn. The
    // qualified base call avoids coming back here.
    return top ? top->shouldAutorotateToInterfaceOrientation(orientation)
               : ViewController::shouldAutorotateToInterfaceOrientation(orientation);
}

unsigned NavigationController::supportedInterfaceOrientations()
{
    ViewController* top = topViewController();
    return top ? top->supportedInterfaceOrientations() : ViewController::supportedInterfaceOrientations();
}

bool NavigationController::shouldAutorotate()
{
    ViewController* top = topViewController();
    return top ? top->shouldAutorotate() : ViewController::shouldAutorotate();
}

bool NavigationController::prefersStatusBarHidden()
{
    ViewController* top = topViewController();
    return top ? top->prefersStatusBarHidden() : ViewController::prefersStatusBarHidden();
}

void NavigationController::didRotateFromInterfaceOrientation(InterfaceOrientation from)
{
    if (ViewController* top = topViewController()) {
        top->didRotateFromInterfaceOrientation(from);
    }
}

Window::~Window()
{
    // Clears the shared pointer so that keyWindow() does not return a destroyed window; destroying
    // another window leaves the key one alone.
    if (s_keyWindow == this) {
        s_keyWindow = nullptr;
    }
}

void Window::makeKeyAndVisible()
{
    // The former key window loses only its key role and stays visible.
    _visible = true;
    s_keyWindow = this;
}

bool Window::isKeyWindow() const
{
    return s_keyWindow == this;
}

Window* Window::keyWindow()
{
    return s_keyWindow;
}

} // namespace plat
