// How the SDK places and decorates its windows: a centred square of the
// standard side, full screen, or centred over a dark mask that takes taps
// away from the game; the white background, the blue title bar, the corner
// buttons and a spinner. Each operation's first argument is the view it
// works on. The root view is the key window's root view controller's view.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "plat/ui/ActivityIndicatorView.h"
#include "plat/ui/Button.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/TableView.h"
#include "plat/ui/View.h"

namespace cv {

class BQViewLayoutConstraint {
public:
    // The tag of the mask under a window placed over it.
    static constexpr int kMaskTag = 999991;

    // The side of the SDK's square windows: the screen's shorter side times
    // 0.93 on a phone, 0.8 on anything else (not scaled).
    static double viewSize();
    // What the title bar leaves of it.
    static double contentViewSize();
    static plat::ui::View* rootView();

    // Into the superview (the root view when null), centred, viewSize
    // square; the vertical-centre constraint is kept as the view's
    // oldConstraintY for the keyboard handling.
    static void addToSuperViewWithContentSize(plat::ui::View& self, plat::ui::View* superview);
    // Into the superview (the root view when null), edges on its edges.
    static void addToSuperViewFullScreen(plat::ui::View& self, plat::ui::View* superview);
    // Over a dark mask (tag kMaskTag) filling the superview; without one, on
    // the root view, an earlier mask there going first. A tap on the mask
    // only ends editing.
    static void addWithBlackToSupperView(plat::ui::View& self, plat::ui::View* superview);
    static void close(plat::ui::View& self);
    static void removeSelfWithAnimations(plat::ui::View& self);
    // Ends editing in the superview: the keyboard goes away.
    static void tapBackground(plat::ui::View& self);

    // "bg-white.png" and a clear button that ends editing, both centred
    // squares in the view.
    static void addWhiteBackground(plat::ui::View& self);
    // "top-blue.png" across the top of the given view, the title centred in
    // white on it; answers the bar.
    static std::shared_ptr<plat::ui::ImageView>
    addTitleBarWithTitleSuperView(plat::ui::View& self, const std::string& title, plat::ui::View& superview);
    static std::shared_ptr<plat::ui::ImageView> addTitleBarWithTitle(plat::ui::View& self, const std::string& title);

    // Square buttons as high as the title bar, their pictures centred by
    // insets; a touch lifted inside calls the action. The close button
    // ("mem-close.png") goes in the view's top right corner, the back
    // buttons ("back2.png", "back.png") in self's top left one.
    static std::shared_ptr<plat::ui::Button> addCloseButtonWithTargetActionSuperView(plat::ui::View& self,
                                                                                     const void* target,
                                                                                     std::function<void()> action,
                                                                                     plat::ui::View& superview);
    static std::shared_ptr<plat::ui::Button> addCloseButtonWithTargetAction(plat::ui::View& self, const void* target,
                                                                            std::function<void()> action);
    static std::shared_ptr<plat::ui::Button>
    addWhiteBackButtonWithTargetAction(plat::ui::View& self, const void* target, std::function<void()> action);
    // The frame of the SDK's white windows: the white background, the title
    // bar with the title and the white back button calling the action;
    // answers the button.
    static std::shared_ptr<plat::ui::Button> addWhiteWindowFrame(plat::ui::View& self, const std::string& title,
                                                                 std::function<void()> back);
    // The "write.png" button in the top right corner, as high as the title
    // bar.
    static std::shared_ptr<plat::ui::Button> addWriteButtonWithTargetAction(plat::ui::View& self, const void* target,
                                                                            std::function<void()> action);
    static void addBlueBackButtonWithTargetAction(plat::ui::View& self, const void* target,
                                                  std::function<void()> action);

    // A grey spinner, running, centred in front of the view's children.
    static void showActivity(plat::ui::View& self);
    // Stops and removes the spinners among the view's direct children.
    static void hideActivity(plat::ui::View& self);
    // A list without separators filling the window's width less the margin
    // on each side, content-view high and on the window's bottom, asking its
    // rows of dataSource and telling delegate of taps (the window itself).
    static std::shared_ptr<plat::ui::TableView>
    addContentTableView(plat::ui::View& self, std::shared_ptr<plat::ui::TableViewDataSource> dataSource,
                        std::shared_ptr<plat::ui::TableViewDelegate> delegate, double margin);
};

} // namespace cv
