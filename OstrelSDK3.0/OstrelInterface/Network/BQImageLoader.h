// Downloads pictures shown from the publisher's addresses (package icons)
// and keeps the last ones in memory, so a picture shown again comes at
// once. Only https addresses are fetched; a body larger than kMaxBytes, an
// answer other than 200 or bytes that are not a picture give nothing.
// The completion runs on the main loop. Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "plat/ui/Image.h"

namespace cv {

class BQImageLoader {
public:
    static constexpr size_t kMaxBytes = 4 * 1024 * 1024;
    static constexpr size_t kCacheSize = 32;

    using Completion = std::function<void(const std::optional<plat::ui::Image>& image)>;

    // A cached picture is handed over at once, before this returns.
    static void loadImage(const std::string& url, Completion completion);
    static std::optional<plat::ui::Image> cachedImage(const std::string& url);
    // Forgets the cache (tests).
    static void clearCache();
};

} // namespace cv
