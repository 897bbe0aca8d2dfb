// Moves an SDK window up while the keyboard is up, so that the field being
// edited stays in sight: the window's vertical-centre constraint (kept by
// addToSuperViewWithContentSize) goes up by the keyboard's height times a
// multiple, and back down when the keyboard goes. Each operation's first
// argument is the window.
#pragma once

#include <memory>

#include "plat/NotificationCenter.h"
#include "plat/ui/Constraint.h"
#include "plat/ui/View.h"

namespace cv {

class BQKeyboardNotificationHandler {
public:
    // For windows shown in landscape: follows the keyboard and the device's
    // turns, but not the keyboard while the interface is upright.
    static void addKeyboardNotificationHeightMultiple(plat::ui::View& self, double multiple);
    // For windows shown upright: follows the keyboard; does nothing in
    // landscape.
    static void portraitAddKeyboardNotificationHeightMultiple(plat::ui::View& self, double multiple);
    // Stops following the keyboard and the device's turns.
    static void removeKeyboardNotifitation(plat::ui::View& self);
    // Stops following the keyboard only.
    static void removeKeyboardShowOrHide(plat::ui::View& self);

    static void keyboardWillShow(plat::ui::View& self, const plat::Notification& notification);
    static void keyboardWillHide(plat::ui::View& self, const plat::Notification& notification);
    // Back to the centre over 0.15 s.
    static void setViewBackWhenkeyboardHide(plat::ui::View& self);
    // Follows a turn of the device.
    static void recoverConstraint(plat::ui::View& self, const plat::Notification& notification);

    static std::shared_ptr<plat::ui::Constraint> oldConstraintY(const plat::ui::View& self);
    static void setOldConstraintY(plat::ui::View& self, std::shared_ptr<plat::ui::Constraint> constraint);
    static double keyboardMultiple(const plat::ui::View& self);
    static void setKeyboardMultiple(plat::ui::View& self, double multiple);
};

} // namespace cv
