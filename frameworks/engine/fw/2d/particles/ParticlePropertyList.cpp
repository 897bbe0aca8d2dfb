// Particle property lists: every emitter parameter from a dictionary of named
// numbers and strings, and the particle texture from a file beside the list
// or from image data embedded in it (Base64 text of a gzip or zlib stream).
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "2d/core/Director.h"
#include "2d/particles/ParticleSystem.h"
#include "base/ZipUtils.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "platform/ImageLimits.h"
#include "platform/TextCodec.h"
#include "renderer/TextureCache.h"

namespace fw {

namespace {

// A blend factor written as a float by the editors: truncated, and a value
// no GL factor can have reads as 0 (GL_ZERO) instead of overflowing.
uint32_t truncatedFactor(float value)
{
    if (!(value > -4294967296.0f && value < 4294967296.0f)) {
        return 0;
    }
    return static_cast<uint32_t>(static_cast<int64_t>(value));
}

// A texture named beside a list opened from `dirname` lives in that folder;
// one named in another folder is taken from the list's folder too.
std::string textureBesideList(std::string name, const std::string& dirname)
{
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos) {
        if (!dirname.empty() && !name.empty()) {
            name = dirname + name;
        }
    } else if (!dirname.empty() && name.compare(0, slash + 1, dirname) != 0) {
        name = dirname + name.substr(slash + 1);
    }
    return name;
}

// The most an embedded image file can need: the largest picture the decoders
// take, stored without compression, with room for the per-row and container
// bytes of the formats. A stream inflating past it is refused.
constexpr ssize_t kMaxEmbeddedImageFile = kMaxDecodedImageBytes + kMaxDecodedImageBytes / 16;

// Decodes Base64 text of a compressed image file into an image; null when any
// step fails. The intermediate buffers are freed on every path.
Image* decodeEmbeddedImage(const std::string& text)
{
    std::string decoded;
    if (!codec::base64Decode(text, &decoded) || decoded.empty()) {
        return nullptr;
    }
    unsigned char* inflated = nullptr;
    const ssize_t inflatedLength =
        ZipUtils::inflateMemoryWithLimit(reinterpret_cast<const unsigned char*>(decoded.data()),
                                         static_cast<ssize_t>(decoded.size()), &inflated, kMaxEmbeddedImageFile);
    std::string().swap(decoded);
    if (inflated == nullptr || inflatedLength <= 0) {
        std::free(inflated);
        return nullptr;
    }
    auto* image = new (std::nothrow) Image();
    const bool ok = image && image->initWithImageData(inflated, inflatedLength);
    std::free(inflated);
    if (!ok) {
        if (image) {
            image->release();
        }
        return nullptr;
    }
    return image;
}

} // namespace

bool ParticleSystem::initWithFile(const std::string& plistFile)
{
    FileUtils* files = FileUtils::getInstance();
    _plistFile = files->fullPathForFilename(plistFile);
    ValueMap dictionary = files->getValueMapFromFile(_plistFile);
    const size_t slash = plistFile.rfind('/');
    const std::string dirname = slash == std::string::npos ? std::string() : plistFile.substr(0, slash + 1);
    return initWithDictionary(dictionary, dirname);
}

bool ParticleSystem::initWithDictionary(ValueMap& dictionary)
{
    return initWithDictionary(dictionary, "");
}

bool ParticleSystem::initWithDictionary(ValueMap& dictionary, const std::string& dirname)
{
    // Absent keys read as 0, false or "" (and are added to the dictionary
    // empty, as the editors' readers do); only three are tested for presence.
    auto number = [&](const char* key) { return dictionary[key].asFloat(); };
    auto integer = [&](const char* key) { return dictionary[key].asInt(); };

    if (!initWithTotalParticles(integer("maxParticles"))) {
        return false;
    }
    _configName = dictionary["configName"].asString();
    const bool fromEditor = !_configName.empty();

    _angle = number("angle");
    _angleVar = number("angleVariance");
    _duration = number("duration");
    _blendFunc.src =
        fromEditor ? truncatedFactor(number("blendFuncSource")) : static_cast<uint32_t>(integer("blendFuncSource"));
    _blendFunc.dst = static_cast<uint32_t>(integer("blendFuncDestination"));

    _startColor = Color4F(number("startColorRed"), number("startColorGreen"), number("startColorBlue"),
                          number("startColorAlpha"));
    _startColorVar = Color4F(number("startColorVarianceRed"), number("startColorVarianceGreen"),
                             number("startColorVarianceBlue"), number("startColorVarianceAlpha"));
    _endColor = Color4F(number("finishColorRed"), number("finishColorGreen"), number("finishColorBlue"),
                        number("finishColorAlpha"));
    _endColorVar = Color4F(number("finishColorVarianceRed"), number("finishColorVarianceGreen"),
                           number("finishColorVarianceBlue"), number("finishColorVarianceAlpha"));

    _startSize = number("startParticleSize");
    _startSizeVar = number("startParticleSizeVariance");
    _endSize = number("finishParticleSize");
    _endSizeVar = number("finishParticleSizeVariance");

    // The file's source position places the node; the emitter's own source
    // position stays at the origin.
    const float x = number("sourcePositionx");
    const float y = number("sourcePositiony");
    setPosition(x, y);
    _posVar.x = number("sourcePositionVariancex");
    _posVar.y = number("sourcePositionVariancey");

    _startSpin = number("rotationStart");
    _startSpinVar = number("rotationStartVariance");
    _endSpin = number("rotationEnd");
    _endSpinVar = number("rotationEndVariance");

    const int emitterType = integer("emitterType");
    _emitterMode = static_cast<Mode>(emitterType);
    if (_emitterMode == Mode::GRAVITY) {
        _modeA.gravity.x = number("gravityx");
        _modeA.gravity.y = number("gravityy");
        _modeA.speed = number("speed");
        _modeA.speedVar = number("speedVariance");
        _modeA.radialAccel = number("radialAcceleration");
        _modeA.radialAccelVar = number("radialAccelVariance");
        _modeA.tangentialAccel = number("tangentialAcceleration");
        _modeA.tangentialAccelVar = number("tangentialAccelVariance");
        _modeA.rotationIsDir = dictionary["rotationIsDir"].asBool();
    } else if (_emitterMode == Mode::RADIUS) {
        // The editors that name their configuration store these as whole numbers.
        auto radiusValue = [&](const char* key) { return fromEditor ? static_cast<float>(integer(key)) : number(key); };
        _modeB.startRadius = radiusValue("maxRadius");
        _modeB.startRadiusVar = number("maxRadiusVariance");
        _modeB.endRadius = radiusValue("minRadius");
        auto endVariance = dictionary.find("minRadiusVariance");
        _modeB.endRadiusVar = endVariance != dictionary.end() ? endVariance->second.asFloat() : 0.0f;
        _modeB.rotatePerSecond = radiusValue("rotatePerSecond");
        _modeB.rotatePerSecondVar = number("rotatePerSecondVariance");
    } else {
        return false;
    }

    _life = number("particleLifespan");
    _lifeVar = number("particleLifespanVariance");
    _emissionRate = static_cast<float>(_totalParticles) / _life;

    // A batched system draws with its batch node's texture.
    if (_batchNode) {
        return true;
    }
    _opacityModifyRGB = false;

    // A picture outside the game's folders is read as a missing one.
    const std::string textureName = textureBesideList(
        fw::referencedFileName("ParticleSystem", dictionary["textureFileName"].asString(), dirname), dirname);
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = nullptr;
    if (!textureName.empty() && cache) {
        // A missing file is no error here: the list may embed the image.
        FileUtils* files = FileUtils::getInstance();
        const bool notify = files->isPopupNotify();
        files->setPopupNotify(false);
        texture = cache->addImage(textureName);
        files->setPopupNotify(notify);
    }
    if (texture) {
        setTexture(texture);
    } else {
        auto embedded = dictionary.find("textureImageData");
        if (embedded != dictionary.end()) {
            const std::string text = embedded->second.asString();
            if (!text.empty()) {
                Image* image = decodeEmbeddedImage(text);
                if (!image) {
                    return false;
                }
                if (cache) {
                    setTexture(cache->addImage(image, _plistFile + textureName));
                }
                image->release();
            }
        }
    }

    auto flipped = dictionary.find("yCoordFlipped");
    _yCoordFlipped = flipped != dictionary.end() ? flipped->second.asInt() : 1;
    return true;
}

} // namespace fw
