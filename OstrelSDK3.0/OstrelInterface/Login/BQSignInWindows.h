// Puts the sign-in screens behind the manager's sign-in windows: automatic
// sign-in, the first sign-in screen and account switching, and the member
// sign-in form's recovery windows. The manager
// installs them when it is made; the other windows' makers stay as they
// are.
#pragma once

namespace cv {

class BQRealManager;

void installSignInWindows(BQRealManager& manager);

// Puts the password reset and guest recovery windows behind the member
// sign-in form's two links (installSignInWindows does it too).
void installRecoveryWindows();

} // namespace cv
