// The controller of the game's GL view. Its orientation rules follow the
// launch configuration's landscape flag (read on every question): landscape
// games turn between the two landscape orientations, portrait games stay
// upright. The status bar stays hidden. After the interface turned, the
// application hears the GL view's new size. Its own view in the window's
// tree is the place the GL surface fills.
#pragma once

#include "plat/ui/ViewController.h"

namespace fw {
class FWEAGLView;
}

class RootViewController : public plat::ui::ViewController {
public:
    RootViewController() = default;
    ~RootViewController() override;
    RootViewController(const RootViewController&) = delete;
    RootViewController& operator=(const RootViewController&) = delete;

    // The GL view it shows, retained.
    void setGLView(fw::FWEAGLView* view);
    fw::FWEAGLView* glView() const { return _glView; }

    // Landscape: orientations 3 and 4; portrait: 1 and 2.
    bool shouldAutorotateToInterfaceOrientation(plat::InterfaceOrientation orientation) override;
    // Landscape: 24 (both landscape orientations); portrait: 2.
    unsigned supportedInterfaceOrientations() override;
    // Landscape games turn, portrait ones do not.
    bool shouldAutorotate() override;
    bool prefersStatusBarHidden() override { return true; }
    // Hands the director's GL view's size in pixels to the application's
    // screen-size hook, when there is such a view.
    void didRotateFromInterfaceOrientation(plat::InterfaceOrientation from) override;

protected:
    // A view over the GL view's frame (the screen while there is none).
    void loadView() override;

private:
    fw::FWEAGLView* _glView = nullptr;
};
