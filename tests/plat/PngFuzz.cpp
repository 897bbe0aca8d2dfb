// Pictures from the resource bundles: any bytes decode to an image within the
// limits or are refused.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSeeds.h"
#include "plat/ui/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto image = plat::ui::Image::decodePNG(std::string(reinterpret_cast<const char*>(data), size));
    if (image && (image->pixels().size() != size_t(image->pixelWidth()) * size_t(image->pixelHeight()) * 4 ||
                  int64_t(image->pixelWidth()) * image->pixelHeight() > plat::ui::Image::kMaxPixels)) {
        std::abort();
    }
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    plat::ui::Image image(3, 2);
    image.mutablePixels()[5] = 200;
    image.mutablePixels()[7] = 255;
    std::string png = image.encodePNG();
    return {std::vector<uint8_t>(png.begin(), png.end())};
}

} // namespace fw::test
