// The advertising side of the SDK: the open-apps ping the facade sends when
// the application becomes active.
#pragma once

#include <memory>

#include "Network/BQURLSession.h"

namespace cv {

class BQAdsupport {
public:
    // Sends the open-apps request once, never again after a failure; the
    // reply only reaches the debug log. Answers the object that runs it.
    static std::shared_ptr<BQURLSession> openApps();
};

} // namespace cv
