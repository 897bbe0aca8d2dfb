// Shared pieces of the image tests: an owning handle for images, a scope
// that describes the GPU to the decoders and restores the old answers, and
// a log capture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "base/Configuration.h"
#include "base/fwLog.h"
#include "platform/Image.h"

namespace fw::test {

class ImageHandle {
public:
    ImageHandle() : _image(new Image()) {}
    ~ImageHandle() { _image->release(); }
    ImageHandle(const ImageHandle&) = delete;
    ImageHandle& operator=(const ImageHandle&) = delete;
    Image* operator->() const { return _image; }
    Image* get() const { return _image; }

private:
    Image* _image;
};

// The image's decoded bytes, as a copy.
inline std::vector<uint8_t> imageBytes(const ImageHandle& image)
{
    return std::vector<uint8_t>(image->getData(), image->getData() + image->getDataLen());
}

struct GpuSupport {
    bool npot = false;
    bool pvrtc = false;
    bool atitc = false;
    bool bgra8888 = false;

    GpuSupport& withNpot()
    {
        npot = true;
        return *this;
    }
    GpuSupport& withPvrtc()
    {
        pvrtc = true;
        return *this;
    }
    GpuSupport& withAtitc()
    {
        atitc = true;
        return *this;
    }
    GpuSupport& withBgra8888()
    {
        bgra8888 = true;
        return *this;
    }
};

class ScopedGpu {
public:
    explicit ScopedGpu(const GpuSupport& support)
    {
        Configuration* c = Configuration::getInstance();
        _saved = GpuSupport{c->supportsNPOT(), c->supportsPVRTC(), c->supportsATITC(), c->supportsBGRA8888()};
        apply(support);
    }
    ~ScopedGpu() { apply(_saved); }

private:
    static void apply(const GpuSupport& s)
    {
        Configuration* c = Configuration::getInstance();
        c->setSupportsNPOT(s.npot);
        c->setSupportsPVRTC(s.pvrtc);
        c->setSupportsATITC(s.atitc);
        c->setSupportsBGRA8888(s.bgra8888);
    }
    GpuSupport _saved;
};

} // namespace fw::test
