/*
 * Gives the device tests a private folder and ways to draw and compare text. A global gtest
 * environment makes the folder before the first test, points the documents, caches and resource
 * paths into it, and deletes it after the last. The bitmap helpers wrap one Device call and work
 * on its raw RGBA bytes.
 */
#include "DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "plat/DeviceDirectories.h"
#include "platform/Device.h"

namespace fw::test {

namespace {
std::string& scratch()
{
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised.
    static std::string dir;
    return dir;
}

class DeviceEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fw-device-XXXXXX").string();
        // Replaces the six X characters in place, so the string holds the real path afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch() = pattern;
        plat::DeviceDirectories::setDocumentsDirectory(pattern + "/Documents");
        plat::DeviceDirectories::setCachesDirectory(pattern + "/Caches");
        plat::DeviceDirectories::setResourceRoot(pattern + "/Bundle");
        std::filesystem::create_directories(pattern + "/Bundle");
    }
    void TearDown() override
    {
        // Taking an error code keeps a failed removal from throwing during teardown.
        std::error_code ignored;
        std::filesystem::remove_all(scratch(), ignored);
    }
};

// Registered during static initialisation, before the tests run. gtest owns the object and deletes
// it.
const auto* s_environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);
} // namespace

std::string scratchDir()
{
    return scratch();
}

FontDefinition dejaVu(int size, float boxWidth, float boxHeight)
{
    FontDefinition definition;
    definition._fontName = "DejaVu Sans";
    definition._fontSize = size;
    definition._dimensions = Size(boxWidth, boxHeight);
    return definition;
}

bool TextBitmap::sameImage(const TextBitmap& other) const
{
    // The sizes are compared first, so memcmp never reads past the shorter buffer.
    return width == other.width && height == other.height && data.getSize() == other.data.getSize() &&
           std::memcmp(data.getBytes(), other.data.getBytes(), static_cast<size_t>(data.getSize())) == 0;
}

TextBitmap render(const char* text, const FontDefinition& definition, unsigned align)
{
    TextBitmap out;
    out.data = Device::getTextureDataForText(text, definition, align, out.width, out.height, out.premultiplied);
    return out;
}

InkBox inkOf(const TextBitmap& bitmap)
{
    InkBox box;
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            if (bitmap.pixel(x, y)[3] == 0) {
                continue;
            }
            if (!box.any) {
                // The first inked pixel sets all four edges, since minima left at 0 would never
                // move.
                box = {true, x, y, x, y};
            }
            box.minX = std::min(box.minX, x);
            box.minY = std::min(box.minY, y);
            box.maxX = std::max(box.maxX, x);
            box.maxY = std::max(box.maxY, y);
        }
    }
    return box;
}

} // namespace fw::test
