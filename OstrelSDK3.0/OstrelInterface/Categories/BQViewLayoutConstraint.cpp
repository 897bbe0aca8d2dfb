/*
 * Builds the SDK's windows out of subviews and layout constraints and keeps no state of its own:
 * what it makes stays in the view tree. Placement goes through placeIn, which settles the parent
 * and adds the view before constraints between the two are made. The title bar, corner buttons and
 * table all take their measure from the height of "top-blue.png", so they fit together. Windows
 * placed by their centre also hand their vertical constraint to the keyboard handler. Masks and
 * spinners are found again by tag or type, not through a stored pointer.
 */
#include "Categories/BQViewLayoutConstraint.h"

#include <algorithm>

#include "Categories/BQImageSize.h"
#include "Categories/BQKeyboardNotificationHandler.h"
#include "Categories/BQLayoutRules.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "plat/Log.h"
#include "plat/ScreenSettings.h"
#include "plat/ui/Constraint.h"
#include "plat/ui/Label.h"
#include "plat/ui/ViewController.h"
#include "plat/ui/Window.h"

namespace cv {

using namespace layout;
using plat::ui::Button;
using plat::ui::Constraint;
using plat::ui::ControlEvent;
namespace ControlState = plat::ui::ControlState;
using plat::ui::ImageView;
using plat::ui::Relation;

namespace {

// A square button as high as the title bar, its picture centred by insets.
std::shared_ptr<Button> cornerButton(const std::string& imageName, const void* target, std::function<void()> action)
{
    // viewSize less contentViewSize is the height of "top-blue.png", so another bar picture
    // resizes the corner buttons too.
    const double side = BQViewLayoutConstraint::viewSize() - BQViewLayoutConstraint::contentViewSize();
    auto image = BQImageCenter::imagesNamedFromCustomBundle(imageName);
    // Measured here because the picture is moved into the button a few lines down.
    const double w = BQImageSize::getImageWidth(image);
    const double h = BQImageSize::getImageHeight(image);
    auto button = Button::buttonWithType(plat::ui::ButtonType::Custom);
    button->setImage(std::move(image), ControlState::Normal);
    // With a side of 44 and a picture 20 wide and 24 high, the insets are 10 above and below and
    // 12 left and right, which leaves just the picture's own 20 by 24 in the middle.
    button->setImageEdgeInsets(plat::EdgeInsets{(side - h) / 2, (side - w) / 2, (side - h) / 2, (side - w) / 2});
    button->addTarget(target, std::move(action), ControlEvent::TouchUpInside);
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    button->addConstraint(equalTo(*button, Attribute::Width, side));
    button->addConstraint(equalTo(*button, Attribute::Height, side));
    return button;
}

// A clear button whose touch ends editing around `self`.
std::shared_ptr<Button> backgroundButton(View& self)
{
    auto button = Button::buttonWithType(plat::ui::ButtonType::Custom);
    // A strong pointer would make a cycle when the button becomes a subview of `self`, as in
    // addWhiteBackground: the view holds the button, whose action would hold the view. With the
    // weak one, a touch after the view is gone does nothing.
    std::weak_ptr<View> weakSelf = self.weak_from_this();
    button->addTarget(
        &self,
        [weakSelf]() {
            if (auto s = weakSelf.lock()) {
                BQViewLayoutConstraint::tapBackground(*s);
            }
        },
        ControlEvent::TouchUpInside);
    return button;
}

} // namespace

double BQViewLayoutConstraint::viewSize()
{
    const plat::Size screen = plat::ScreenSettings::getBounds().size;
    // Taking the shorter side gives the same window in portrait and landscape: a phone screen of
    // 400 by 800 gives 400 * 0.93 = 372 either way round.
    const double shorter = std::min(screen.width, screen.height);
    return plat::ScreenSettings::getIdiom() == plat::DeviceIdiom::Phone ? shorter * 0.93 : shorter * 0.8;
}

double BQViewLayoutConstraint::contentViewSize()
{
    // With a side of 372 and a bar picture 44 high, 328 is left.
    return viewSize() - BQImageSize::getImageHeight(BQImageCenter::imagesNamedFromCustomBundle("top-blue.png"));
}

namespace {

// The parent to place a window in: the given one, else the root view.
View* placeIn(View& self, View* superview)
{
    // Both checks come before the tree is touched, so a null answer means nothing was added and
    // the caller has no constraints to make.
    View* parent = superview != nullptr ? superview : BQViewLayoutConstraint::rootView();
    if (parent == nullptr) {
        plat::log("BQViewLayoutConstraint: there is no root view to place a window in");
        return nullptr;
    }
    // addSubview takes a shared pointer, so a view not owned by one (a local object, say) cannot
    // be placed: its lock comes back empty.
    auto shared = self.weak_from_this().lock();
    if (!shared) {
        plat::log("BQViewLayoutConstraint: only shared views can be placed");
        return nullptr;
    }
    // The view must be in the parent's tree before the callers add constraints that tie the two
    // together.
    parent->addSubview(shared);
    self.setTranslatesAutoresizingMaskIntoConstraints(false);
    return parent;
}

} // namespace

// The pointer carries no ownership, and null is a normal answer when there is no key window or it
// has no controller, so callers must check it.
View* BQViewLayoutConstraint::rootView()
{
    plat::ui::Window* key = plat::ui::Window::keyWindow();
    if (key == nullptr || !key->rootViewController()) {
        return nullptr;
    }
    return key->rootViewController()->view().get();
}

void BQViewLayoutConstraint::addToSuperViewWithContentSize(View& self, View* superview)
{
    View* parent = placeIn(self, superview);
    if (parent == nullptr) {
        return;
    }
    const double side = viewSize();
    // Constraints between the view and its parent are held by the parent; the fixed width and
    // height below concern the view alone and are held by it.
    parent->addConstraint(equal(self, Attribute::CenterX, parent, Attribute::CenterX));
    // Kept in a variable because the parent and the keyboard handler must get the same constraint
    // object. The background picture and clear button of addWhiteBackground pass through here as
    // well and are registered in the same way.
    auto centreY = equal(self, Attribute::CenterY, parent, Attribute::CenterY);
    parent->addConstraint(centreY);
    self.addConstraint(equalTo(self, Attribute::Width, side));
    self.addConstraint(equalTo(self, Attribute::Height, side));
    BQKeyboardNotificationHandler::setOldConstraintY(self, centreY);
}

void BQViewLayoutConstraint::addToSuperViewFullScreen(View& self, View* superview)
{
    View* parent = placeIn(self, superview);
    if (parent == nullptr) {
        return;
    }
    // No size is computed, so the view follows its parent's, and no centre constraint is
    // registered with the keyboard handler.
    pinEdges(self, *parent, *parent);
}

void BQViewLayoutConstraint::addWithBlackToSupperView(View& self, View* superview)
{
    View* parent = superview;
    if (parent == nullptr) {
        parent = rootView();
        if (parent == nullptr) {
            plat::log("BQViewLayoutConstraint: there is no root view to place a window in");
            return;
        }
        // Done only when the root view was chosen here; a superview given by the caller keeps the
        // children it has.
        for (const auto& child : parent->subviews()) {
            if (child->tag() == kMaskTag) {
                child->removeFromSuperview();
                // Leaving at once matters, as the removal changes the children being walked. Only
                // the first mask found is taken out.
                break;
            }
        }
    }
    auto mask = std::make_shared<View>();
    mask->setTag(kMaskTag);
    mask->setBackgroundColor(plat::ui::Color::rgb255(10, 10, 10, 50));
    mask->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Added before the window so that the window lies above the mask.
    parent->addSubview(mask);
    pinEdges(*mask, *parent, *parent);

    // Passes the parent settled above, never null here, so the mask and the window share one
    // superview.
    addToSuperViewWithContentSize(self, parent);

    // The button belongs to the mask, not to the window, so it catches the taps that fall beside
    // the window. Its action still works on `self`, whose superview is asked to end editing.
    auto button = backgroundButton(self);
    // backgroundButton leaves this flag alone; in addWhiteBackground placeIn clears it instead.
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    mask->addSubview(button);
    pinEdges(*button, *mask, *mask);
}

void BQViewLayoutConstraint::close(View& self)
{
    // The superview's reference may be the last one, so a caller that goes on using the view must
    // hold its own.
    self.removeFromSuperview();
}

// The view goes at once, just as in close.
void BQViewLayoutConstraint::removeSelfWithAnimations(View& self)
{
    self.removeFromSuperview();
}

void BQViewLayoutConstraint::tapBackground(View& self)
{
    // Asking the superview rather than the view also reaches fields in its siblings. A view that
    // is in no superview is left as it is.
    if (View* parent = self.superview()) {
        parent->endEditing(true);
    }
}

void BQViewLayoutConstraint::addWhiteBackground(View& self)
{
    // The picture goes in first and the clear button over it. Content added afterwards lies above
    // both, so call this before adding the window's other views.
    auto background = std::make_shared<ImageView>(BQImageCenter::imagesNamedFromCustomBundle("bg-white.png"));
    addToSuperViewWithContentSize(*background, &self);
    auto button = backgroundButton(self);
    addToSuperViewWithContentSize(*button, &self);
}

std::shared_ptr<ImageView> BQViewLayoutConstraint::addTitleBarWithTitleSuperView(View& self, const std::string& title,
                                                                                 View& superview)
{
    auto image = BQImageCenter::imagesNamedFromCustomBundle("top-blue.png");
    // Read before the picture is moved into the bar on the next line.
    const double height = BQImageSize::getImageHeight(image);
    auto bar = std::make_shared<ImageView>(std::move(image));
    bar->setTranslatesAutoresizingMaskIntoConstraints(false);
    superview.addSubview(bar);
    // Pinned left, top and right, the bar takes its width from the superview; only its height is
    // fixed.
    for (Attribute a : {Attribute::Left, Attribute::Top, Attribute::Right}) {
        superview.addConstraint(equal(*bar, a, &superview, a));
    }
    bar->addConstraint(equalTo(*bar, Attribute::Height, height));

    auto label = std::make_shared<plat::ui::Label>();
    label->setText(title);
    label->setFont(BQLanguage::fontSizeCHENINTHKO(18, 16, 16, 16, 16));
    label->setTextColor(plat::ui::Color::white());
    label->setTextAlignment(plat::ui::TextAlignment::Center);
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    bar->addSubview(label);
    // The label covers the whole bar, so the title is centred on the window's width, whatever
    // buttons lie at the corners.
    for (Attribute a : {Attribute::Width, Attribute::Height, Attribute::CenterX, Attribute::CenterY}) {
        bar->addConstraint(equal(*label, a, bar.get(), a));
    }
    return bar;
}

std::shared_ptr<ImageView> BQViewLayoutConstraint::addTitleBarWithTitle(View& self, const std::string& title)
{
    return addTitleBarWithTitleSuperView(self, title, self);
}

std::shared_ptr<Button> BQViewLayoutConstraint::addWhiteWindowFrame(View& self, const std::string& title,
                                                                    std::function<void()> back)
{
    // The order is the stacking order: background lowest, then the bar, then the back button on
    // the bar's left end.
    addWhiteBackground(self);
    addTitleBarWithTitle(self, title);
    return addWhiteBackButtonWithTargetAction(self, &self, std::move(back));
}

std::shared_ptr<Button> BQViewLayoutConstraint::addCloseButtonWithTargetActionSuperView(View& self, const void* target,
                                                                                        std::function<void()> action,
                                                                                        View& superview)
{
    auto button = cornerButton("mem-close.png", target, std::move(action));
    // The button becomes a child of `self` even when it is aligned to another view. It must be
    // added before the search below, since until then it shares no ancestor with that view.
    self.addSubview(button);
    View* holder = commonAncestor(*button, superview);
    if (holder == nullptr) {
        plat::log("BQViewLayoutConstraint: the close button's view is not in the same tree");
        return button;
    }
    // A constraint between views in different branches has to be held by a view above both.
    holder->addConstraint(equal(*button, Attribute::Right, &superview, Attribute::Right));
    holder->addConstraint(equal(*button, Attribute::Top, &superview, Attribute::Top));
    return button;
}

std::shared_ptr<Button> BQViewLayoutConstraint::addCloseButtonWithTargetAction(View& self, const void* target,
                                                                               std::function<void()> action)
{
    return addCloseButtonWithTargetActionSuperView(self, target, std::move(action), self);
}

std::shared_ptr<Button> BQViewLayoutConstraint::addWhiteBackButtonWithTargetAction(View& self, const void* target,
                                                                                   std::function<void()> action)
{
    auto button = cornerButton("back2.png", target, std::move(action));
    self.addSubview(button);
    // `self` is the button's parent and can hold these directly, without the search the close
    // button needs.
    self.addConstraint(equal(*button, Attribute::Left, &self, Attribute::Left));
    self.addConstraint(equal(*button, Attribute::Top, &self, Attribute::Top));
    return button;
}

std::shared_ptr<Button> BQViewLayoutConstraint::addWriteButtonWithTargetAction(View& self, const void* target,
                                                                               std::function<void()> action)
{
    auto button = cornerButton("write.png", target, std::move(action));
    self.addSubview(button);
    // This is the corner the close button takes when aligned to the same view, so the two would
    // cover each other there.
    self.addConstraint(equal(*button, Attribute::Right, &self, Attribute::Right));
    self.addConstraint(equal(*button, Attribute::Top, &self, Attribute::Top));
    return button;
}

void BQViewLayoutConstraint::addBlueBackButtonWithTargetAction(View& self, const void* target,
                                                               std::function<void()> action)
{
    auto button = cornerButton("back.png", target, std::move(action));
    // Same corner as the white back button; a view should have one or the other.
    self.addSubview(button);
    self.addConstraint(equal(*button, Attribute::Left, &self, Attribute::Left));
    self.addConstraint(equal(*button, Attribute::Top, &self, Attribute::Top));
}

void BQViewLayoutConstraint::showActivity(View& self)
{
    // Each call adds another spinner; one hideActivity removes them all.
    auto spinner = std::make_shared<plat::ui::ActivityIndicatorView>(plat::ui::ActivityIndicatorStyle::Gray);
    spinner->startAnimating();
    spinner->setTranslatesAutoresizingMaskIntoConstraints(false);
    self.addSubview(spinner);
    self.bringSubviewToFront(spinner.get());
    self.addConstraint(equal(*spinner, Attribute::CenterX, &self, Attribute::CenterX));
    self.addConstraint(equal(*spinner, Attribute::CenterY, &self, Attribute::CenterY));
}

void BQViewLayoutConstraint::hideActivity(View& self)
{
    // A copy of the list, since removing a spinner changes the view's own children during the
    // loop. It also keeps each spinner alive until the loop is done.
    const auto children = self.subviews();
    for (const auto& child : children) {
        // Matched by type, so a spinner put directly in this view by other code goes too, while
        // one nested deeper stays.
        if (auto* spinner = dynamic_cast<plat::ui::ActivityIndicatorView*>(child.get())) {
            spinner->stopAnimating();
            spinner->removeFromSuperview();
        }
    }
}

std::shared_ptr<plat::ui::TableView>
BQViewLayoutConstraint::addContentTableView(View& self, std::shared_ptr<plat::ui::TableViewDataSource> dataSource,
                                            std::shared_ptr<plat::ui::TableViewDelegate> delegate, double margin)
{
    auto table = std::make_shared<plat::ui::TableView>();
    table->setDataSource(std::move(dataSource));
    table->setDelegate(std::move(delegate));
    table->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
    layout::addConstrained(self, table);
    self.addConstraint(equal(*table, Attribute::Left, &self, Attribute::Left, margin));
    // The offset is added to the right edge, hence the minus: in a window 372 wide, a margin of 10
    // puts the edges at 10 and 362.
    self.addConstraint(equal(*table, Attribute::Right, &self, Attribute::Right, -margin));
    self.addConstraint(equal(*table, Attribute::Bottom, &self, Attribute::Bottom));
    // With the bottom pinned, this height sets the top: in a 372 square with a 44 bar, 372 - 328 =
    // 44, just under the bar.
    table->addConstraint(equalTo(*table, Attribute::Height, contentViewSize()));
    return table;
}

} // namespace cv
