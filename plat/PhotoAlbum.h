// Stands in for the device's saved-photos album: a folder of pictures in the
// sandbox's library ("PhotoAlbum"), to which saving writes a PNG named
// "IMG_0001.png", "IMG_0002.png" ... The player may refuse the application
// access: then a save writes nothing and ends with the refusal. The outcome
// arrives on the main loop, never inside saveImage.
//
// Picking: beginPicking shows the album's picker; what the player does there
// is driven from outside (tests): choose(path) picks a picture file, which is
// read as data (at most kMaxPickBytes, PNG or JPEG within the image limits),
// and cancelPicking closes the picker. Each reaches the picker's handlers on
// the main loop; a picker that ended meanwhile hears nothing. The picker
// stays open after a choice, as the system's does, until it is ended or
// cancelled. Main thread only.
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

    // What the open picker tells its owner: a chosen picture, or that the
    // player closed it.
    struct PickHandlers {
        std::function<void(const ui::Image& image)> picked;
        std::function<void()> cancelled;
    };
    static constexpr int64_t kMaxPickBytes = 32 * 1024 * 1024;

    // Opens the picker (in place of one already open); the number names it.
    static uint64_t beginPicking(PickHandlers handlers);
    // Closes that picker without a word (its owner went away).
    static void endPicking(uint64_t picker);
    static bool isPicking();
    // The player picks the picture file. False, with the reason, when no
    // picker is open or the file is not a picture the album takes.
    static bool choose(const std::string& path, std::string* error = nullptr);
    // The player closes the picker. False when none is open.
    static bool cancelPicking();

    // Whether the player lets the application save pictures. The answer is
    // kept in the sandbox ("Library/PhotoAlbumAccess"), as a device keeps it
    // across runs, so nobody is asked again: allowed until the player (a
    // test) refuses it.
    static void setAccessAllowed(bool allowed);
    static bool accessAllowed();
};

} // namespace plat
