/*
 * Builds a screen's view the first time it is asked for, and keeps a stack of screens inside a
 * container view with a bar on top. Pushing and popping both change the stack first and then call
 * showTop, which takes the other loaded views out, puts the top screen's view behind the bar and
 * lays the container out at once. The back pointer in each stacked controller marks it as taken,
 * so it is set on entry and cleared on leaving. Questions about turning and the status bar go to
 * the top screen, or to the base class while the stack is empty.
 */
#include "plat/ui/ViewController.h"

#include "plat/ScreenSettings.h"

namespace plat::ui {

namespace {

// The container of a navigation controller: its top screen fills what the
// bar leaves.
class NavigationView : public View {
public:
    explicit NavigationView(NavigationController* owner) : View(ScreenSettings::getBounds()), _owner(owner) {}

    void layoutSubviews() override
    {
        const double barHeight = _owner->isNavigationBarHidden() ? 0.0 : NavigationController::kBarHeight;
        const Rect b = bounds();
        // navigationBar() goes through view(), which answers the container at once because
        // loadView has stored it by the time a layout runs.
        _owner->navigationBar()->setFrame(Rect{{0, 0}, {b.size.width, barHeight}});
        if (ViewController* top = _owner->topViewController()) {
            top->view()->setFrame(Rect{{0, barHeight}, {b.size.width, b.size.height - barHeight}});
        }
    }

private:
    // A plain pointer, since the controller holds this view: a shared one back would make a cycle
    // that frees neither.
    NavigationController* _owner;
};

} // namespace

const std::shared_ptr<View>& ViewController::view()
{
    if (!_view) {
        loadView();
        // An override of loadView may leave no view set; a plain one is put in then, so
        // viewDidLoad has a view to work on.
        if (!_view) {
            _view = std::make_shared<View>(ScreenSettings::getBounds());
        }
        viewDidLoad();
    }
    return _view;
}

void ViewController::loadView()
{
    _view = std::make_shared<View>(ScreenSettings::getBounds());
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

NavigationController::NavigationController(std::shared_ptr<ViewController> root)
{
    if (root) {
        root->_navigationController = this;
        _controllers.push_back(std::move(root));
    }
}

NavigationController::~NavigationController()
{
    for (const auto& c : _controllers) {
        // The screens are shared and may outlive this controller, so their pointers back to it
        // must not dangle.
        c->_navigationController = nullptr;
    }
}

void NavigationController::loadView()
{
    auto container = std::make_shared<NavigationView>(this);
    // Stored before showTop runs: with no view set, showTop would return early, and a layout
    // asking for the bar would start loadView again.
    setView(container);
    _bar = std::make_shared<View>();
    _bar->setHidden(_barHidden);
    container->addSubview(_bar);
    showTop();
}

void NavigationController::showTop()
{
    if (!isViewLoaded()) {
        return;
    }
    const auto& container = view();
    for (const auto& c : _controllers) {
        // The isViewLoaded test keeps a screen that was never shown from loading its view just to
        // have it removed.
        if (c->isViewLoaded() && c.get() != topViewController()) {
            c->view()->removeFromSuperview();
        }
    }
    if (ViewController* top = topViewController()) {
        const auto& v = top->view();
        v->setTranslatesAutoresizingMaskIntoConstraints(true);
        container->insertSubview(v, 0);
        container->layoutSubviews();
    }
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool)
{
    // A controller already in a stack, this one included, is refused, so none is ever in two
    // places.
    if (!controller || controller->_navigationController != nullptr) {
        return;
    }
    controller->_navigationController = this;
    _controllers.push_back(std::move(controller));
    showTop();
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool)
{
    if (_controllers.size() < 2) {
        return nullptr;
    }
    std::shared_ptr<ViewController> popped = _controllers.back();
    _controllers.pop_back();
    if (popped->isViewLoaded()) {
        popped->view()->removeFromSuperview();
    }
    popped->_navigationController = nullptr;
    showTop();
    return popped;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool)
{
    _barHidden = hidden;
    // Before the container is loaded only the flag changes; loadView applies it to the bar it
    // makes.
    if (_bar) {
        _bar->setHidden(hidden);
        view()->layoutSubviews();
    }
}

bool NavigationController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation)
{
    ViewController* top = topViewController();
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

} // namespace plat::ui
