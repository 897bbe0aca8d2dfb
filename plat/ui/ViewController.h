// What runs one screen: it owns the screen's view, made on first use, and
// may be shown inside a navigation controller, which stacks screens (its bar
// can be hidden, leaving the screens the whole area). The system asks the key
// window's root controller which interface orientations it allows (which
// decides whether the screen turns with the device) and whether it wants the
// status bar hidden; a navigation controller answers for its top screen.
#pragma once

#include <memory>
#include <vector>

#include "plat/ScreenSettings.h"
#include "plat/ui/View.h"

namespace plat::ui {

class NavigationController;

class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    ViewController() = default;
    virtual ~ViewController() = default;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // Loads it (loadView, then viewDidLoad) on first use.
    const std::shared_ptr<View>& view();
    bool isViewLoaded() const { return static_cast<bool>(_view); }
    void setView(std::shared_ptr<View> view) { _view = std::move(view); }

    // The navigation controller it is shown in, if any.
    NavigationController* navigationController() const { return _navigationController; }

    // Asked by systems before version 6 for each orientation; upright only
    // unless overridden.
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation);
    // Asked from version 6 on: whether to turn at all, and to which (all but
    // upside down unless overridden).
    virtual unsigned supportedInterfaceOrientations();
    virtual bool shouldAutorotate();
    virtual bool prefersStatusBarHidden();
    // After the interface turned; `from` is where it was.
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation from) {}
    virtual void didReceiveMemoryWarning() {}

    // Lays the controller's view out under the status bar too.
    void setWantsFullScreenLayout(bool wants) { _wantsFullScreenLayout = wants; }
    bool wantsFullScreenLayout() const { return _wantsFullScreenLayout; }

protected:
    // Makes the view; the default is a plain one as large as the screen.
    virtual void loadView();
    virtual void viewDidLoad() {}

private:
    friend class NavigationController;
    std::shared_ptr<View> _view;
    NavigationController* _navigationController = nullptr;
    bool _wantsFullScreenLayout = false;
};

class NavigationController : public ViewController {
public:
    static constexpr double kBarHeight = 44.0;

    explicit NavigationController(std::shared_ptr<ViewController> root);
    ~NavigationController() override;

    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // The one taken off; the root stays.
    std::shared_ptr<ViewController> popViewController(bool animated);
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return _controllers; }
    ViewController* topViewController() const { return _controllers.empty() ? nullptr : _controllers.back().get(); }

    bool isNavigationBarHidden() const { return _barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // The bar over the screens while it shows.
    const std::shared_ptr<View>& navigationBar()
    {
        view();
        return _bar;
    }

    // The top screen's answers (this class's defaults while it has none).
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) override;
    unsigned supportedInterfaceOrientations() override;
    bool shouldAutorotate() override;
    bool prefersStatusBarHidden() override;
    void didRotateFromInterfaceOrientation(InterfaceOrientation from) override;

protected:
    void loadView() override;

private:
    void showTop();
    std::vector<std::shared_ptr<ViewController>> _controllers;
    std::shared_ptr<View> _bar;
    bool _barHidden = false;
};

} // namespace plat::ui
