// Lays out and paints text with the system's fonts into RGBA bitmaps, the way
// the device's text system does for system-font labels: FreeType faces found
// through fontconfig or among the application's font files, word wrapping,
// per-character fallback fonts, and fill or stroke painting.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace fw {

class TextRasterizer {
public:
    // Larger sizes are painted at this size; beyond it glyphs only cost time.
    static constexpr int kMaxFontSize = 2048;

    struct Face;

    // A text laid out at one size. Positions are in pixels, fractional.
    struct Layout {
        struct Glyph {
            Face* face;
            unsigned index;
            float x; // from the start of its line
        };
        struct Line {
            size_t first = 0;
            size_t count = 0;
            float width = 0.0f;
        };
        int fontSize = 0;
        float ascender = 0.0f;
        float lineHeight = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        std::vector<Glyph> glyphs;
        std::vector<Line> lines;
    };

    // Where painting goes: premultiplied RGBA rows, top row first.
    struct Canvas {
        unsigned char* pixels;
        int width;
        int height;
    };

    // How a pass paints: straight colour, and a stroke line width in pixels
    // (the outline is painted instead of the glyphs' insides when above 0).
    struct Paint {
        uint8_t r = 0;
        uint8_t g = 0;
        uint8_t b = 0;
        uint8_t a = 255;
        float strokeWidth = 0.0f;
    };

    // Horizontal alignment of each line within the text's width.
    enum class Align { Left, Right, Center };

    // Null when FreeType or fontconfig cannot start.
    static TextRasterizer* getInstance();
    static void destroyInstance();

    // Calls into one rasteriser are serialised by holding this.
    std::mutex& mutex() { return _mutex; }

    // The face named by fontName: a font file among the resources (its base
    // name then names it too), else an installed font whose family, full or
    // PostScript name is the name's base name, else the system font. Null
    // when there is not even a system font.
    Face* findFont(const std::string& fontName);
    // Whether a font goes by the name (its base name): a resource font read
    // before or an installed font. The system font does not stand in.
    bool hasFont(const std::string& fontName);

    // Lays out text at size pixels (below 1 gives an empty layout). Lines
    // wrap at words (within a word when one alone is too wide) when maxWidth
    // is above 0; when maxHeight is above 0 only the lines that fit are kept,
    // at least one.
    Layout layout(Face* face, const std::u32string& text, int size, float maxWidth, float maxHeight);

    // Paints the layout's lines with their tops from (x, y), each aligned
    // within boxWidth, compositing over what the canvas holds.
    void paint(const Layout& layout, const Canvas& canvas, float x, float y, float boxWidth, Align align,
               const Paint& paint);

    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

private:
    TextRasterizer() = default;
    ~TextRasterizer();
    bool init();

    Face* loadFaceFile(const std::string& path, int index);
    Face* loadResourceFont(const std::string& fullPath);
    Face* findInstalled(const std::string& name);
    Face* systemFace();
    Face* fallbackFor(char32_t ch);
    bool hasChar(Face* face, char32_t ch, unsigned* index);

    std::mutex _mutex;
    void* _library = nullptr; // FT_Library
    void* _stroker = nullptr; // FT_Stroker
    std::unordered_map<std::string, std::unique_ptr<Face>> _faces;
    // Fonts read from the resources, by base name.
    std::unordered_map<std::string, Face*> _resourceFonts;
    // Results of installed-font lookups by name; null for names with none.
    std::unordered_map<std::string, Face*> _installedByName;
    std::unordered_map<char32_t, Face*> _fallbacks;
    Face* _system = nullptr;
    bool _systemLooked = false;
};

} // namespace fw
