// Shared by the device tests: a scratch folder for the process (documents,
// caches and copied font files live under it), and text bitmaps with the
// helpers that read them.
#pragma once

#include <string>

#include "base/Data.h"
#include "platform/FontDefinition.h"

namespace fw::test {

// Created for the process before the first test; removed at its end.
std::string scratchDir();

// Where Debian's fonts-dejavu-core puts its fonts.
constexpr const char* kDejaVuDir = "/usr/share/fonts/truetype/dejavu/";

// A definition in DejaVu Sans with nothing else set.
FontDefinition dejaVu(int size, float boxWidth = 0.0f, float boxHeight = 0.0f);

struct TextBitmap {
    int width = -7;
    int height = -9;
    bool premultiplied = false;
    Data data;

    bool empty() const { return data.isNull(); }
    const unsigned char* pixel(int x, int y) const
    {
        return data.getBytes() + (static_cast<size_t>(y) * width + x) * 4;
    }
    bool sameImage(const TextBitmap& other) const;
};

TextBitmap render(const char* text, const FontDefinition& definition, unsigned align);

// The smallest rectangle holding every pixel with alpha above 0.
struct InkBox {
    bool any = false;
    int minX = 0;
    int minY = 0;
    int maxX = 0;
    int maxY = 0;
    float centerX() const { return (minX + maxX) / 2.0f; }
    float centerY() const { return (minY + maxY) / 2.0f; }
};
InkBox inkOf(const TextBitmap& bitmap);

} // namespace fw::test
