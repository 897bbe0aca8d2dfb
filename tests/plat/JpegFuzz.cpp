// Photos and pictures from the resource bundles: any bytes decode to a
// picture within the limits or are refused.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSeeds.h"
#include "plat/ui/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto image = plat::ui::Image::decodeJPEG(bytes);
    if (image && (image->pixels().size() != size_t(image->pixelWidth()) * size_t(image->pixelHeight()) * 4 ||
                  int64_t(image->pixelWidth()) * image->pixelHeight() > plat::ui::Image::kMaxPixels)) {
        std::abort();
    }
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    plat::ui::Image image(9, 5);
    for (size_t i = 0; i < image.pixels().size(); ++i) {
        image.mutablePixels()[i] = static_cast<uint8_t>(i * 37);
    }
    for (double quality : {0.2, 1.0}) {
        const std::string jpeg = image.encodeJPEG(quality);
        seeds.emplace_back(jpeg.begin(), jpeg.end());
    }
    return seeds;
}

} // namespace fw::test
