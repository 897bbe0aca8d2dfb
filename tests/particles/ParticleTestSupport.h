// Shared by the particle tests: an emitter whose hidden state a test may set,
// the emitter's own random draw, pictures and embedded picture data made in
// memory, and (from the sheet tests) a folder on the search paths for the
// property lists and pictures the tests write.
#pragma once

#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "../spritesheets/SheetTestSupport.h"
#include "2d/particles/ParticleSystemQuad.h"
#include "base/Data.h"

namespace fw::test {

template <class Base>
class Probe : public Base {
public:
    static Probe* create(int total)
    {
        auto* system = new (std::nothrow) Probe();
        if (!system->initWithTotalParticles(total)) {
            delete system;
            return nullptr;
        }
        system->autorelease();
        return system;
    }
    void setYFlip(int flip) { this->_yCoordFlipped = flip; }
    float emitCounter() const { return this->_emitCounter; }
    int quadsWritten = 0;
    void updateParticleQuads() override
    {
        quadsWritten += static_cast<int>(this->getParticleCount());
        Base::updateParticleQuads();
    }
};

using SystemProbe = Probe<ParticleSystem>;
using QuadProbe = Probe<ParticleSystemQuad>;

// The emitter's k-th draw (k from 1) after seeding with `seed`, worked out
// from its definition: each draw steps seed = seed * 134775813 + 1 and reads
// -1 + (low 15 bits) / 16384.
inline float draw(uint32_t seed, int k)
{
    for (int i = 0; i < k; ++i) {
        seed = seed * 134775813u + 1u;
    }
    return -1.0f + static_cast<float>(seed & 0x7FFFu) / 16384.0f;
}

// Base64 text of bytes, the way editors embed pictures.
inline std::string base64(const std::vector<unsigned char>& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        text += alphabet[(v >> 18) & 63];
        text += alphabet[(v >> 12) & 63];
        text += alphabet[(v >> 6) & 63];
        text += alphabet[v & 63];
    }
    if (i < bytes.size()) {
        const uint32_t v = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0);
        text += alphabet[(v >> 18) & 63];
        text += alphabet[(v >> 12) & 63];
        text += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

// A gzip stream (or a zlib one) of the bytes.
inline std::vector<unsigned char> compressed(const std::vector<unsigned char>& bytes, bool gzip = true)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> out(deflateBound(&stream, bytes.size()) + 32);
    stream.next_in = const_cast<unsigned char*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A PNG file's bytes: width x height, every pixel `rgba`; RGB without alpha
// when `withAlpha` is false (such a picture loads without premultiplied alpha).
inline std::vector<unsigned char> pngBytes(int width, int height, Color4B rgba, bool withAlpha = true)
{
    std::vector<unsigned char> pixels;
    for (int i = 0; i < width * height; ++i) {
        pixels.insert(pixels.end(), {rgba.r, rgba.g, rgba.b, rgba.a});
    }
    auto* image = new Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), width, height, 8);
    char path[] = "/tmp/fw_particle_png_XXXXXX";
    const int fd = mkstemp(path);
    close(fd);
    const std::string file = std::string(path) + ".png";
    std::vector<unsigned char> bytes;
    if (image->saveToFile(file, !withAlpha)) {
        Data data = FileUtils::getInstance()->getDataFromFile(file);
        bytes.assign(data.getBytes(), data.getBytes() + data.getSize());
    }
    image->release();
    std::remove(file.c_str());
    std::remove(path);
    return bytes;
}

} // namespace fw::test
