// Values given to the build rather than kept in the source tree (see
// cmake/BuildSettings.cmake). Never log or show them.
#pragma once

namespace cv {

class CVBuildSettings {
public:
    // The 17-character key that signs requests to the publisher's servers.
    static const char* signingKey();
};

} // namespace cv
