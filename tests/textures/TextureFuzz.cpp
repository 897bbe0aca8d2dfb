// Image files from outside, as the texture classes take them: through the
// cache (with nine-patch insets when the name says so), as the six faces of a
// cube map, and raw pictures straight into the nine-patch parser. Inputs that
// start with 'R' are raw: width, height, rotated flag, then RGBA bytes.
#include <GLES2/gl2.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "ImageFixtures.h"
#include "NinePatchFixture.h"
#include "app/HostGLExtensions.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "platform/Image.h"
#include "platform/linux-host/GLContext.h"
#include "renderer/NinePatchImageParser.h"
#include "renderer/TextureCache.h"
#include "renderer/TextureCube.h"

namespace {

// Feeds one fuzz input at a time to the image and texture code and supplies the seeds to start
// from. The entry point sends an input marked as raw to the parser directly, and writes others to
// one fixed file that the texture classes load by path. The state shared between inputs is a
// single lazily built object holding the GL context, the cache and that path. Without a context,
// file inputs are only decoded and searched for insets.
struct Setting {
    std::unique_ptr<fw::host::GLContext> context;
    fw::TextureCache* cache = nullptr;
    std::string path;

    Setting()
    {
        std::string why;
        context = fw::host::GLContext::createHeadless(&why);
        if (context) {
            fw::loadHostGLExtensions();
            fw::Configuration::getInstance()->gatherGPUInfo();
        }
        fw::TextureCache::setNinePatchCapInsetReader(&fw::NinePatchImageParser::readCapInsetsForTexture);
        cache = new fw::TextureCache();
        std::string dir = (std::filesystem::temp_directory_path() / "fwtexturefuzz.XXXXXX").string();
        // The template is rewritten in place with the real folder name. On failure the path stays
        // empty, which makes the entry point skip file inputs.
        if (::mkdtemp(dir.data()) != nullptr) {
            path = dir + "/face.9.png";
        }
    }
    ~Setting()
    {
        // This body runs before the members are destroyed, so the cache goes while the context
        // still exists.
        cache->release();
        if (!path.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(std::filesystem::path(path).parent_path(), ec);
        }
    }
};

Setting& setting()
{
    static Setting s;
    return s;
}

void parseRaw(const uint8_t* data, size_t size)
{
    if (size < 4) {
        return;
    }
    // The remainder keeps each side within 1 to 16: a byte of 35 gives 35 % 16 + 1 = 4.
    const int width = data[1] % 16 + 1;
    const int height = data[2] % 16 + 1;
    const bool rotated = (data[3] & 1) != 0;
    // Pixels the input is too short to fill stay zero, and surplus bytes are ignored.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0);
    for (size_t i = 4; i < size && i - 4 < rgba.size(); ++i) {
        rgba[i - 4] = data[i];
    }
    auto* image = new fw::Image();
    if (image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), width, height, 8)) {
        // Bits 1 and 2 of the flag byte, beside the rotation in bit 0: 5 means rotated with x = 2.
        // The width shrinks by x, keeping the right edge in place.
        const float x = static_cast<float>(data[3] >> 1 & 3);
        fw::NinePatchImageParser(image, fw::Rect(x, 0, static_cast<float>(width) - x, static_cast<float>(height)),
                                 rotated)
            .parseCapInset();
    }
    image->release();
}

} // namespace

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    const NinePatchPicture p = makeNinePatch(6, 5, 1, 3, 2, 2);
    std::vector<std::vector<uint8_t>> seeds;
    seeds.push_back(encodePng(p.width, p.height, PNG_COLOR_TYPE_RGBA, 8, p.rgba));
    seeds.push_back(encodeJpeg(4, 4, 3, Bytes(48, 90)));
    Bytes pkm = pkmHeader(4, 4, 4, 4);
    // One 8-byte block covers the 4 x 4 pixels.
    pkm.insert(pkm.end(), 8, 0x33);
    seeds.push_back(pkm);
    Bytes raw = {'R', static_cast<uint8_t>(p.width), static_cast<uint8_t>(p.height), 0};
    raw.insert(raw.end(), p.rgba.begin(), p.rgba.end());
    seeds.push_back(raw);
    const NinePatchPicture turned = rotateClockwise(p);
    Bytes rawTurned = {'R', static_cast<uint8_t>(turned.width), static_cast<uint8_t>(turned.height), 1};
    rawTurned.insert(rawTurned.end(), turned.rgba.begin(), turned.rgba.end());
    seeds.push_back(rawTurned);
    return seeds;
}

} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setting& s = setting();
    if (size > 0 && data[0] == 'R') {
        parseRaw(data, size);
        return 0;
    }
    if (s.path.empty()) {
        return 0;
    }
    {
        // The inner scope closes the stream, so the bytes are on file before anything reads the
        // path.
        std::ofstream out(s.path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (s.context) {
        s.cache->addImage(s.path);
        // Every input reuses the same path, so no texture may stay cached for the next one.
        s.cache->removeAllTextures();
        auto* cube = new fw::TextureCube();
        cube->init(s.path, s.path, s.path, s.path, s.path, s.path);
        cube->release();
    } else {
        // Without a GL the parser still reads what the file decodes to.
        auto* image = new fw::Image();
        if (image->initWithImageFile(s.path)) {
            fw::Rect insets;
            fw::NinePatchImageParser::readCapInsetsForTexture(s.path, image, &insets);
        }
        image->release();
    }
    // Drains autoreleased objects after each file input, so they don't pile up over a long run.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
