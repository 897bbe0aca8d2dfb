// The SDK's pictures: taken from the resource package the start-up downloads
// when it has the file, else from the copy shipped in the application, file
// by file.
#pragma once

#include <optional>
#include <string>

#include "plat/ui/Image.h"

namespace cv {

class BQImageCenter {
public:
    // The downloaded CorvanelResources.bundle.
    static std::string bundlePath();
    static bool containsNewResource();
    static bool shouldLoadLocalResource();
    // The shipped copy: <bundle>/CorvanelResources.bundle/Images/<name>.
    static std::string localImagePath(const std::string& name);
    // Nothing when the chosen file is missing or not a picture.
    static std::optional<plat::ui::Image> imagesNamedFromCustomBundle(const std::string& name);
    // The guest-account icon ("icon-8.png") with the caption of "visitorIcon"
    // centred on it in 20-point white text; nothing without the icon.
    static std::optional<plat::ui::Image> visitorImage();
};

} // namespace cv
