// The picture of an account's sign-in data that the player keeps to recover
// the account: the guest picture (game name, UID and recovery code) and the
// member picture (game name and account name), drawn over their background
// pictures and saved to the device's photo album. The selector hears the
// picture and, when it could not be saved (the player refused the album, a
// background is missing from the bundle), the error; it is called once,
// later on the main loop, never inside the call.
#pragma once

#include <functional>

#include "Core/CVValue.h"
#include "plat/Error.h"
#include "plat/ui/Image.h"

namespace cv {

class BQAccountInfoImage {
public:
    using Selector = std::function<void(const plat::ui::Image& image, const plat::Error* error)>;

    static const char* const kErrorDomain; // "BQAccountInfoImage"
    static constexpr int64_t kNoBackgroundCode = 1;

    static void saveVisitorAcountUIDRecoverCodeWithTargetSelector(const Text& uid, const Text& recoverCode,
                                                                  Selector selector);
    static void saveMemberAccountNameWithTargetSelector(const Text& accountName, Selector selector);

    // The pictures as they are drawn, without saving; nothing without the
    // background picture.
    static std::optional<plat::ui::Image> visitorImage(const Text& uid, const Text& recoverCode);
    static std::optional<plat::ui::Image> memberImage(const Text& accountName);
};

} // namespace cv
