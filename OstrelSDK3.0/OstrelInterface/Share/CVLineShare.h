// Sends a text to the LINE app through its address scheme; without LINE on
// the device, opens its App Store page instead. Main thread only.
#pragma once

#include <string>

namespace cv {

class CVLineShare {
public:
    static const char* const kAppStorePage;

    // The message travels as data: every character that may not stand in an
    // address (and "%" and "#", which would change what LINE reads) is
    // percent-escaped as UTF-8. True when LINE opened.
    static bool LineShareWithContentMessage(const std::string& message);
};

} // namespace cv
