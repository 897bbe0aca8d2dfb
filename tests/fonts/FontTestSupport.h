// Shared by the font tests: the installed fonts they draw with, a scratch
// folder, and bitmap-font files written by code (text and binary .fnt, and a
// page image).
#pragma once

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Image.h"

namespace fw::test {

// Fonts from Debian packages (fonts-dejavu-core, fonts-wqy-microhei).
inline std::string installedFont(const std::string& file)
{
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/truetype/wqy/",
                            "/usr/share/fonts/truetype/liberation2/"}) {
        const std::string path = dir + file;
        if (std::filesystem::exists(path)) {
            return path;
        }
    }
    ADD_FAILURE() << file << " is not installed (see tools/setup/packages.txt)";
    return file;
}

inline std::string dejaVuSans()
{
    return installedFont("DejaVuSans.ttf");
}
inline std::string dejaVuSansMono()
{
    return installedFont("DejaVuSansMono.ttf");
}
inline std::string wqyMicroHei()
{
    return installedFont("wqy-microhei.ttc");
}

inline std::vector<unsigned char> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A folder removed with everything in it at the end of the test.
class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fwfontsXXXXXX").string();
        if (mkdtemp(pattern.data())) {
            _path = pattern;
        }
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    std::string operator/(const std::string& name) const { return _path + "/" + name; }
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

// An opaque white RGBA image of w x h pixels, saved as a PNG.
inline void writePageImage(const std::string& path, int w, int h)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4, 255);
    Image image;
    image.initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), w, h, 8);
    image.saveToFile(path, false);
}

// Little-endian fields of a binary .fnt.
inline void putU16(std::string& out, uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

inline void putU32(std::string& out, uint32_t v)
{
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

inline std::string binaryBlock(int type, const std::string& data)
{
    std::string block(1, static_cast<char>(type));
    putU32(block, static_cast<uint32_t>(data.size()));
    return block + data;
}

// A character record of a binary .fnt's chars block.
inline std::string binaryChar(uint32_t id, int x, int y, int w, int h, int xoffset, int yoffset, int advance)
{
    std::string r;
    putU32(r, id);
    for (int v : {x, y, w, h, xoffset, yoffset, advance}) {
        putU16(r, static_cast<uint32_t>(v) & 0xFFFF);
    }
    r += '\0';
    r += '\x0F';
    return r;
}

inline std::string binaryKerning(uint32_t first, uint32_t second, int amount)
{
    std::string r;
    putU32(r, first);
    putU32(r, second);
    putU16(r, static_cast<uint32_t>(amount) & 0xFFFF);
    return r;
}

} // namespace fw::test

namespace fw::test {

// The font's bytes with every char map relabelled to (platform, encoding):
// the tables still map Unicode, but FreeType sees another encoding. The
// glyph names go too (FreeType would make a Unicode map from them).
inline std::vector<unsigned char> withCharMapsRelabelled(std::vector<unsigned char> ttf, uint16_t platform,
                                                         uint16_t encoding)
{
    auto u16 = [&](size_t at) { return static_cast<size_t>(ttf.at(at) << 8 | ttf.at(at + 1)); };
    auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    auto put16 = [&](size_t at, uint16_t v) {
        ttf.at(at) = static_cast<unsigned char>(v >> 8);
        ttf.at(at + 1) = static_cast<unsigned char>(v & 0xFF);
    };
    const size_t tables = u16(4);
    for (size_t t = 0; t < tables; ++t) {
        const size_t record = 12 + 16 * t;
        const std::string tag(ttf.begin() + static_cast<long>(record), ttf.begin() + static_cast<long>(record) + 4);
        const size_t table = u32(record + 8);
        if (tag == "post") {
            put16(table, 3); // version 3.0: no glyph names
            put16(table + 2, 0);
        } else if (tag == "cmap") {
            const size_t maps = u16(table + 2);
            for (size_t m = 0; m < maps; ++m) {
                put16(table + 4 + 8 * m, platform);
                put16(table + 6 + 8 * m, encoding);
            }
        }
    }
    return ttf;
}

// Releases an engine object at the end of a scope.
struct Released {
    template <class T>
    void operator()(T* object) const
    {
        if (object) {
            object->release();
        }
    }
};

} // namespace fw::test
