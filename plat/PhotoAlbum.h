// Stands in for the device's saved-photos album: a folder of pictures in the
// sandbox's library ("PhotoAlbum"), to which saving writes a PNG named
// "IMG_0001.png", "IMG_0002.png" ... The player may refuse the application
// access: then a save writes nothing and ends with the refusal. The outcome
// arrives on the main loop, never inside saveImage. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plat/Error.h"
#include "plat/ui/Image.h"

namespace plat {

class PhotoAlbum {
public:
    // The error of a save the player did not allow.
    static const char* const kErrorDomain; // "ALAssetsLibraryErrorDomain"
    static constexpr int64_t kAccessDeniedCode = -3311;

    // Hears the image and, when it was not saved, why.
    using Completion = std::function<void(const ui::Image& image, const Error* error)>;

    static std::string folder();
    static void saveImage(const ui::Image& image, Completion completion);
    // The pictures saved, oldest first.
    static std::vector<std::string> savedPaths();

    // Whether the player lets the application save pictures (true at
    // first; tests refuse it).
    static void setAccessAllowed(bool allowed);
    static bool accessAllowed();
};

} // namespace plat
