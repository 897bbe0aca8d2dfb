/*
 * Keeps one key window for the whole program, fits the root controller's view to the window and
 * passes the editing role between views along with the keyboard. The key window and the first
 * responder are held weakly, so either reads as null once its owner lets go. A window must already
 * be owned by a shared_ptr when it is made key, or weak_from_this() has nothing to give.
 */
#include "plat/ui/Window.h"

#include "plat/ScreenSettings.h"
#include "plat/ui/Keyboard.h"
#include "plat/ui/LayoutEngine.h"
#include "plat/ui/ViewController.h"

namespace plat::ui {

namespace {
// A layout whose frame-driven views keep changing settles within a few
// passes; more means they disagree, and the last pass stands.
constexpr int kMaxLayoutPasses = 4;

std::weak_ptr<View>& keyHolder()
{
    static std::weak_ptr<View> key;
    return key;
}
} // namespace

Window::Window() : View(ScreenSettings::getBounds())
{
}

Window::~Window() = default;

Window* Window::keyWindow()
{
    // The cast holds because makeKeyAndVisible() is the one place that fills the holder. The
    // pointer does not keep the window alive.
    return static_cast<Window*>(keyHolder().lock().get());
}

void Window::makeKeyAndVisible()
{
    keyHolder() = weak_from_this();
    setHidden(false);
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    if (_rootViewController) {
        _rootViewController->view()->removeFromSuperview();
    }
    _rootViewController = std::move(controller);
    if (_rootViewController) {
        const auto& view = _rootViewController->view();
        view->setFrame(bounds());
        view->setTranslatesAutoresizingMaskIntoConstraints(true);
        insertSubview(view, 0);
    }
}

void Window::followScreen()
{
    // The window's frame goes first, since the root view takes its size from bounds().
    setFrame(ScreenSettings::getBounds());
    if (_rootViewController) {
        _rootViewController->view()->setFrame(bounds());
    }
}

bool Window::makeFirstResponder(View* view)
{
    View* old = firstResponder();
    if (old == view) {
        return true;
    }
    // Stored before either side is told, so firstResponder() already answers the new view inside
    // both callbacks.
    _firstResponder = view != nullptr ? view->weak_from_this() : std::weak_ptr<View>();
    if (old != nullptr) {
        old->didResignFirstResponder();
    }
    if (view != nullptr) {
        view->didBecomeFirstResponder();
    }
    // Moving from one text field to another only asks to show, so the keyboard is not hidden in
    // between.
    if (view != nullptr && view->wantsKeyboard()) {
        Keyboard::show();
    } else if (old != nullptr && old->wantsKeyboard()) {
        Keyboard::hide();
    }
    return true;
}

void Window::layoutSubviews()
{
    // Layout alone does not ask a controller for a view it has not loaded yet.
    if (_rootViewController && _rootViewController->isViewLoaded()) {
        _rootViewController->view()->setFrame(bounds());
    }
}

void Window::layoutWindowIfNeeded()
{
    for (int pass = 0; pass < kMaxLayoutPasses && _needsLayout; ++pass) {
        // Cleared before the pass, so a change made during it sets the flag again and earns
        // another pass. A flag still set after the fourth waits for the next call.
        _needsLayout = false;
        LayoutEngine::layout(*this);
    }
}

} // namespace plat::ui
