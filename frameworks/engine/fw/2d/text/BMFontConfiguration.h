// A parsed ".fnt" bitmap-font description, text or binary: the glyph
// rectangles on the page image, their offsets and advances, the line height,
// the kerning pairs and the page image's path. Parsed configurations are
// cached by file name until the director purges them.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

#include "base/Ref.h"

namespace fw {

// One character of a bitmap font, in pixels of the page image.
struct GlyphRecord {
    uint32_t id = 0;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    int16_t offsetX = 0;
    int16_t offsetY = 0;
    int16_t advance = 0;
};

struct BMFontPadding {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class BMFontConfiguration : public Ref {
public:
    // Parses the file; null when it is missing, empty or starts with a NUL
    // byte. Autoreleased.
    static BMFontConfiguration* create(const std::string& fntFile);
    // The cached configuration of the file (by the name as given), parsing
    // and caching it on first use; null when it cannot be parsed.
    static BMFontConfiguration* loadFntConfiguration(const std::string& fntFile);
    // Releases every cached configuration.
    static void purgeCache();

    // Parses a file's contents; page names are resolved against fntFile.
    // False when there is nothing to parse.
    bool parse(const std::string& contents, const std::string& fntFile);

    const std::unordered_map<uint32_t, GlyphRecord>& glyphs() const { return _glyphs; }
    int commonHeight() const { return _commonHeight; }
    const BMFontPadding& padding() const { return _padding; }
    const std::string& atlasName() const { return _atlasName; }
    const std::set<uint32_t>& characterSet() const { return _characterSet; }
    int fontSize() const { return _fontSize; }
    // The kerning amount of a pair, 0 when the file gives none.
    int kerning(uint32_t first, uint32_t second) const;
    bool hasKerning() const { return !_kerning.empty(); }

private:
    BMFontConfiguration() = default;

    void parseText(const std::string& contents, const std::string& fntFile);
    void parseBinary(const std::string& contents, const std::string& fntFile);
    void parseCharacterLine(const std::string& line);
    void parseKerningLine(const std::string& line);
    void setPageName(const std::string& name, const std::string& fntFile);

    std::unordered_map<uint32_t, GlyphRecord> _glyphs;
    int _commonHeight = 0;
    BMFontPadding _padding;
    std::string _atlasName;
    std::unordered_map<uint32_t, int> _kerning;
    std::set<uint32_t> _characterSet;
    int _fontSize = 0;
};

} // namespace fw
