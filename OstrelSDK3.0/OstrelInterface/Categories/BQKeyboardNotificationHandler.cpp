/*
 * Shifts a window by setting the constant of one constraint when the keyboard comes and returning
 * it to 0 when it goes. The constraint and the multiple are kept with the window itself, so these
 * functions hold no state of their own, and nothing moves until setOldConstraintY has stored a
 * constraint. Observers are registered under the window and the notification's name, which lets
 * the keyboard be dropped while the device's turns are still followed.
 */
#include "Categories/BQKeyboardNotificationHandler.h"

#include "plat/ScreenSettings.h"
#include "plat/ui/Keyboard.h"

namespace cv {

using plat::ui::View;

namespace {

// Keys of the two values kept with a window (only their addresses matter).
char kOldConstraintY;
char kKeyboardMultiple;

constexpr double kMoveBackDuration = 0.15;

// Asks how the interface stands, whereas recoverConstraint asks how the device is held; the two
// can differ.
bool upright()
{
    return plat::isPortrait(plat::ScreenSettings::getStatusBarOrientation());
}

void observe(View& self, const char* name, void (*handler)(View&, const plat::Notification&))
{
    // The notification centre gets only a weak reference, so an observer neither keeps the window
    // alive nor runs after it is gone. The window must be owned by a shared_ptr: otherwise the
    // reference is empty and the handler never runs.
    std::weak_ptr<View> weakSelf = self.weak_from_this();
    plat::NotificationCenter::defaultCenter().addObserver(&self, name,
                                                          [weakSelf, handler](const plat::Notification& n) {
                                                              if (auto s = weakSelf.lock()) {
                                                                  handler(*s, n);
                                                              }
                                                          });
}

} // namespace

void BQKeyboardNotificationHandler::addKeyboardNotificationHeightMultiple(View& self, double multiple)
{
    // Earlier observers go first, because recoverConstraint calls this again on turns to landscape
    // and they would otherwise pile up.
    removeKeyboardNotifitation(self);
    observe(self, plat::ui::kKeyboardWillShowNotification, keyboardWillShow);
    observe(self, plat::ui::kKeyboardWillHideNotification, keyboardWillHide);
    observe(self, plat::kDeviceOrientationDidChangeNotification, recoverConstraint);
    // Stored even when the interface is upright, since a later turn to landscape reads it back.
    setKeyboardMultiple(self, multiple);
    // Upright, the window stays put: the keyboard is no longer followed, but
    // the device's turns are, so that turning to landscape starts again.
    if (upright()) {
        removeKeyboardShowOrHide(self);
    }
}

void BQKeyboardNotificationHandler::portraitAddKeyboardNotificationHeightMultiple(View& self, double multiple)
{
    // Leaves before anything is removed, so observers and multiple from an earlier call stay as
    // they were.
    if (!upright()) {
        return;
    }
    // This also drops the observer of the device's turns, which is not added again here.
    removeKeyboardNotifitation(self);
    observe(self, plat::ui::kKeyboardWillShowNotification, keyboardWillShow);
    observe(self, plat::ui::kKeyboardWillHideNotification, keyboardWillHide);
    setKeyboardMultiple(self, multiple);
}

void BQKeyboardNotificationHandler::removeKeyboardNotifitation(View& self)
{
    removeKeyboardShowOrHide(self);
    plat::NotificationCenter::defaultCenter().removeObserver(&self, plat::kDeviceOrientationDidChangeNotification);
}

void BQKeyboardNotificationHandler::removeKeyboardShowOrHide(View& self)
{
    auto& center = plat::NotificationCenter::defaultCenter();
    center.removeObserver(&self, plat::ui::kKeyboardWillShowNotification);
    center.removeObserver(&self, plat::ui::kKeyboardWillHideNotification);
}

void BQKeyboardNotificationHandler::keyboardWillShow(View& self, const plat::Notification& notification)
{
    auto constraint = oldConstraintY(self);
    const auto frame = plat::ui::Keyboard::endFrame(notification);
    if (!constraint || !frame) {
        return;
    }
    // A keyboard 200 high with a multiple of 0.5 gives -100, which is upwards. The value replaces
    // the old one, so repeated notifications do not add up.
    constraint->setConstant(-(frame->size.height * keyboardMultiple(self)));
}

void BQKeyboardNotificationHandler::keyboardWillHide(View& self, const plat::Notification&)
{
    setViewBackWhenkeyboardHide(self);
}

void BQKeyboardNotificationHandler::setViewBackWhenkeyboardHide(View& self)
{
    auto constraint = oldConstraintY(self);
    if (!constraint) {
        return;
    }
    std::weak_ptr<View> weakSelf = self.weak_from_this();
    // The layout runs inside the block so that the move itself is animated and not just the
    // constant changed. The constraint is held until the block has run, the window only weakly.
    View::animate(kMoveBackDuration, [constraint, weakSelf]() {
        constraint->setConstant(0);
        if (auto s = weakSelf.lock()) {
            s->layoutIfNeeded();
        }
    });
}

void BQKeyboardNotificationHandler::recoverConstraint(View& self, const plat::Notification& notification)
{
    switch (plat::ScreenSettings::getDeviceOrientation()) {
    case plat::DeviceOrientation::Portrait:
    case plat::DeviceOrientation::PortraitUpsideDown:
        // The window is moved back before the observers go: after that no hide notification would
        // reach it, and it would stay raised.
        keyboardWillHide(self, notification);
        removeKeyboardShowOrHide(self);
        break;
    case plat::DeviceOrientation::LandscapeLeft:
    case plat::DeviceOrientation::LandscapeRight:
        // The multiple is read back as a single-precision number.
        addKeyboardNotificationHeightMultiple(self, static_cast<float>(keyboardMultiple(self)));
        break;
    // Other orientations change neither the observers nor the constant.
    default:
        break;
    }
}

std::shared_ptr<plat::ui::Constraint> BQKeyboardNotificationHandler::oldConstraintY(const View& self)
{
    const auto* held = self.associatedAs<std::shared_ptr<plat::ui::Constraint>>(&kOldConstraintY);
    return held ? *held : nullptr;
}

void BQKeyboardNotificationHandler::setOldConstraintY(View& self, std::shared_ptr<plat::ui::Constraint> constraint)
{
    // Null is stored as an empty value, not as a null pointer, and so clears what was kept.
    self.setAssociated(&kOldConstraintY, constraint ? std::any(std::move(constraint)) : std::any());
}

double BQKeyboardNotificationHandler::keyboardMultiple(const View& self)
{
    const auto* multiple = self.associatedAs<double>(&kKeyboardMultiple);
    // With no multiple stored, 0 makes keyboardWillShow leave the window at the centre.
    return multiple ? *multiple : 0.0;
}

void BQKeyboardNotificationHandler::setKeyboardMultiple(View& self, double multiple)
{
    self.setAssociated(&kKeyboardMultiple, multiple);
}

} // namespace cv
