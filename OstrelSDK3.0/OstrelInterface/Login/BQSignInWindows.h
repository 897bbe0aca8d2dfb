// Puts the sign-in screens behind the manager's sign-in windows: automatic
// sign-in, the first sign-in screen and account switching. The manager
// installs them when it is made; the other windows' makers stay as they
// are.
#pragma once

namespace cv {

class BQRealManager;

void installSignInWindows(BQRealManager& manager);

} // namespace cv
