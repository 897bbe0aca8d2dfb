// A bitmap font: a parsed ".fnt" configuration and an offset into its page
// image. Its atlas holds one definition per character of the file and the
// image as the only page.
#pragma once

#include <string>

#include "2d/text/BMFontConfiguration.h"
#include "2d/text/Font.h"
#include "math/Vec2.h"

namespace fw {

class FontFNT : public Font {
public:
    // Null when the file gives no configuration or its page image cannot be
    // loaded. The offset is in pixels. Autoreleased.
    static FontFNT* create(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
    // Forgets every parsed configuration.
    static void purgeCachedData();

    FontAtlas* makeFontAtlas() override;
    std::unique_ptr<int[]> kerningForText(const std::u16string& text, int& outNumLetters) const override;
    int maxGlyphHeight() const override { return 0; }

    // The size the font was drawn at, from the file.
    float fntFontSize() const { return _fontSize; }
    BMFontConfiguration* configuration() const { return _configuration; }

protected:
    FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset);
    ~FontFNT() override;

    BMFontConfiguration* _configuration;
    // In points.
    Vec2 _imageOffset;
    float _fontSize;
};

} // namespace fw
