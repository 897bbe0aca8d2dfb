// Particle property lists from outside: the reader on any dictionary,
// embedded pictures included, then a few simulated and drawn frames of
// whatever it built. A headless GL context makes the pictures real textures.
#include <cstdint>
#include <string>
#include <vector>

#include "2d/core/Director.h"
#include "2d/particles/ParticleSystemQuad.h"
#include "FuzzSeeds.h"
#include "HeadlessGL.h"
#include "base/AutoreleasePool.h"
#include "platform/FileUtils.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"

namespace {

std::string plist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}

// The value is markup already, as built by real, integer or text, and goes in unchanged.
std::string key(const char* name, const std::string& value)
{
    return std::string("<key>") + name + "</key>" + value;
}

std::string real(double v)
{
    // std::to_string writes six decimals and no exponent, so 1e38 becomes a long row of digits.
    return "<real>" + std::to_string(v) + "</real>";
}

std::string integer(long v)
{
    return "<integer>" + std::to_string(v) + "</integer>";
}

std::string text(const std::string& v)
{
    // Nothing is escaped, so v must not contain characters such as < or &.
    return "<string>" + v + "</string>";
}

// A 1 x 1 RGBA PNG, gzip-compressed and Base64-encoded.
const char* kEmbeddedPixel =
    "H4sIAAAAAAACA+sM8HPn5ZLiYmBg4PX0cAkC0owgzMEGJOVFj3SCJVwcQypuJf/4//8/JwPnEeZj2+aHnAdKMHi6+rmsc0poAgCFYbYiRgAAAA==";

} // namespace

namespace fw::test {

// Starting inputs for the fuzzer. The first two are complete lists, one for emitter type 0 and one
// for type 1; the others bend single values.
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    // Shared by most bodies. Twenty particles keep a run quick, and lives of 0.25 to 0.75 seconds
    // let some of them end within the simulated frames.
    const std::string common = key("maxParticles", integer(20)) + key("particleLifespan", real(0.5)) +
                               key("particleLifespanVariance", real(0.25)) + key("startParticleSize", real(8)) +
                               key("startColorRed", real(1)) + key("startColorAlpha", real(1)) +
                               key("finishParticleSize", real(-1)) + key("duration", real(-1));
    const std::vector<std::string> bodies = {
        common + key("emitterType", integer(0)) + key("speed", real(40)) + key("gravityy", real(-10)) +
            key("radialAcceleration", real(5)) + key("tangentialAcceleration", real(3)) +
            key("textureFileName", text("spot.png")) + key("textureImageData", text(kEmbeddedPixel)),
        common + key("configName", text("ring")) + key("emitterType", integer(1)) + key("maxRadius", real(30.7)) +
            key("minRadius", real(-1)) + key("rotatePerSecond", real(90)) + key("yCoordFlipped", integer(-1)) +
            key("blendFuncSource", real(770.9)) + key("blendFuncDestination", integer(1)),
        // Shapes the reader must refuse or survive.
        common + key("emitterType", integer(7)),
        common + key("textureImageData", text("H4sI@@@@")),
        key("maxParticles", integer(-3)),
        key("maxParticles", integer(5)) + key("particleLifespan", real(0)) + key("emitterType", integer(0)),
        common + key("emitterType", text("x")) + key("angle", text("nan")) + key("speed", real(1e38)),
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& body : bodies) {
        const std::string file = plist(body);
        seeds.emplace_back(file.begin(), file.end());
    }
    return seeds;
}

} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Large inputs would only make the inflater's work slow, not different.
    if (size > (1u << 16)) {
        return 0;
    }
    // The initializer runs on the first call only, and the context is then kept for the whole
    // process. If it cannot be opened, null is stored and every later input returns early as well.
    static fw::test::HeadlessGL* gl = [] {
        auto* context = new fw::test::HeadlessGL();
        if (!context->open(64, 64)) {
            delete context;
            // The cast gives both returns the same type, which the lambda's deduced return type
            // requires.
            return static_cast<fw::test::HeadlessGL*>(nullptr);
        }
        return context;
    }();
    if (!gl) {
        return 0;
    }
    fw::Director* director = fw::Director::getInstance();
    // The size limit above keeps the narrowing to int exact.
    fw::ValueMap dictionary =
        fw::FileUtils::getInstance()->getValueMapFromData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    // Sizes past what a device holds only test the allocator.
    auto count = dictionary.find("maxParticles");
    if (count != dictionary.end() && count->second.asInt() > 4096) {
        // Only the upper end is cut: 5000 becomes 4096, while -3 goes through so that the reader
        // has to deal with it.
        count->second = fw::Value(4096);
    }
    // Made with plain new, so the release below is owed whether or not the reader accepts the
    // dictionary.
    auto* system = new fw::ParticleSystemQuad();
    if (system->initWithDictionary(dictionary, "fuzz/")) {
        for (int i = 0; i < 4; ++i) {
            // Four steps of 0.1 make 0.4 seconds, enough for births and some deaths.
            system->update(0.1f);
        }
        system->draw(director->getRenderer(), fw::Mat4::IDENTITY, 0);
        director->getRenderer()->clean();
    }
    system->release();
    // Pictures cached from one input must not serve the next, or a result would depend on the
    // inputs before it.
    director->getTextureCache()->removeAllTextures();
    // No main loop runs here to empty the pool, so autoreleased objects would pile up from one
    // input to the next.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
