// What stands in for the device's view controllers and windows, as far as the
// system asks them: the interface orientations a controller allows (which
// decide whether the screen turns with the device), whether it wants the
// status bar hidden, and the window whose root controller the system asks.
// A navigation controller answers for its top controller. The views inside
// belong to whoever owns the controller; nothing here draws.
#pragma once

#include <vector>

#include "plat/Geometry.h"

namespace plat {

// The device's interface orientation values.
enum class InterfaceOrientation : int {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};

// The device's orientation masks: bit n stands for orientation value n.
namespace OrientationMask {
constexpr unsigned kPortrait = 1u << 1;
constexpr unsigned kPortraitUpsideDown = 1u << 2;
constexpr unsigned kLandscapeRight = 1u << 3;
constexpr unsigned kLandscapeLeft = 1u << 4;
constexpr unsigned kLandscape = kLandscapeLeft | kLandscapeRight;
constexpr unsigned kAll = kPortrait | kPortraitUpsideDown | kLandscape;
constexpr unsigned kAllButUpsideDown = kPortrait | kLandscape;
} // namespace OrientationMask

// The mask bit of one orientation; 0 for Unknown and values outside 1 to 4.
unsigned orientationMaskOf(InterfaceOrientation orientation);

class ViewController {
public:
    virtual ~ViewController() = default;

    // Asked by systems before version 6 for each orientation.
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation);
    // Asked from version 6 on: whether to turn at all, and to which.
    virtual unsigned supportedInterfaceOrientations();
    virtual bool shouldAutorotate();
    virtual bool prefersStatusBarHidden();
    // After the interface turned; `from` is where it was.
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation from) {}
    virtual void didReceiveMemoryWarning() {}

    // Lays the controller's view out under the status bar too.
    void setWantsFullScreenLayout(bool wants) { _wantsFullScreenLayout = wants; }
    bool wantsFullScreenLayout() const { return _wantsFullScreenLayout; }

private:
    bool _wantsFullScreenLayout = false;
};

// A stack of controllers (not owned) with a bar on top; the system's
// orientation questions go to the top one.
class NavigationController : public ViewController {
public:
    explicit NavigationController(ViewController* root);

    ViewController* topViewController() const;
    const std::vector<ViewController*>& viewControllers() const { return _stack; }

    void setNavigationBarHidden(bool hidden) { _navigationBarHidden = hidden; }
    bool isNavigationBarHidden() const { return _navigationBarHidden; }

    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) override;
    unsigned supportedInterfaceOrientations() override;
    bool shouldAutorotate() override;
    bool prefersStatusBarHidden() override;
    void didRotateFromInterfaceOrientation(InterfaceOrientation from) override;

private:
    std::vector<ViewController*> _stack;
    bool _navigationBarHidden = false;
};

// A window over the screen. The key window is the one the system asks about
// orientation and status bar; the last made key stays key until it goes.
class Window {
public:
    explicit Window(const Rect& bounds) : _bounds(bounds) {}
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const Rect& bounds() const { return _bounds; }

    // Not owned.
    void setRootViewController(ViewController* controller) { _root = controller; }
    ViewController* rootViewController() const { return _root; }
    // Controllers whose views were added to the window directly (systems
    // before version 6); not owned.
    void addSubviewOf(ViewController* controller) { _subviewControllers.push_back(controller); }
    const std::vector<ViewController*>& subviewControllers() const { return _subviewControllers; }

    void makeKeyAndVisible();
    bool isVisible() const { return _visible; }
    bool isKeyWindow() const;
    static Window* keyWindow();

private:
    Rect _bounds;
    ViewController* _root = nullptr;
    std::vector<ViewController*> _subviewControllers;
    bool _visible = false;
};

} // namespace plat
