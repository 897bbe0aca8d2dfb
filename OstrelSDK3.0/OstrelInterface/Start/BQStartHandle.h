// The start-up's stored results: the remote configuration kept in the user
// defaults, and the folder the publisher's resource package is unpacked into
// (Documents/Corvanel, holding the downloaded CorvanelResources.bundle).
#pragma once

#include <string>

#include "Core/CVValue.h"

namespace cv {

class BQStartHandle {
public:
    // The user-defaults key of the remote configuration.
    static const char* const kConfigInfoKey; // "Ostrel_configInfo"

    // Documents/Corvanel, made when missing.
    static std::string resourceFolderPath();
    // Documents/Corvanel/CorvanelResources.bundle (not made).
    static std::string downloadedBundlePath();

    // Keeps the configuration reply's "data" dictionary when the reply's
    // "code" is 1000 (as a number or a text); anything else stores nothing.
    // Answers whether it stored.
    static bool storeConfigReply(const Value& reply);
};

} // namespace cv
