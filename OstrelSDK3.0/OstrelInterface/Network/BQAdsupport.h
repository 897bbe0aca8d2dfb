// The advertising side of the SDK: the open-apps ping the facade sends when
// the application becomes active.
#pragma once

namespace cv {

class BQAdsupport {
public:
    // Sends the open-apps request once, never again after a failure; the
    // reply only reaches the debug log.
    static void openApps();
};

} // namespace cv
