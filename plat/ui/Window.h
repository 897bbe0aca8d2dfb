// The top of a view tree: a window as large as the screen, holding its root
// view controller's view, the one view that edits (the first responder) and
// whether its layout is out of date. The key window is the one the player
// touches and types into.
#pragma once

#include <memory>
#include <vector>

#include "plat/ui/View.h"

namespace plat::ui {

class ViewController;

class Window : public View {
public:
    // As large as the screen.
    Window();
    ~Window() override;

    // The window that takes touches and keys; null when there is none.
    static Window* keyWindow();
    void makeKeyAndVisible();
    bool isKeyWindow() const { return keyWindow() == this; }

    const std::shared_ptr<ViewController>& rootViewController() const { return _rootViewController; }
    // Its view fills the window, under any earlier subviews' places.
    void setRootViewController(std::shared_ptr<ViewController> controller);

    // Takes the screen's bounds again (after a rotation), with the root view.
    void followScreen();

    View* firstResponder() const { return _firstResponder.lock().get(); }
    // Makes the view (or nothing) the one that edits, telling both sides;
    // the keyboard shows for a view that wants it and hides when none does.
    bool makeFirstResponder(View* view);

    bool needsLayout() const { return _needsLayout; }
    bool isLayoutRoot() const override { return true; }

    void layoutSubviews() override;

private:
    friend class View;
    void layoutWindowIfNeeded();

    std::shared_ptr<ViewController> _rootViewController;
    std::weak_ptr<View> _firstResponder;
    bool _needsLayout = true;
};

} // namespace plat::ui
