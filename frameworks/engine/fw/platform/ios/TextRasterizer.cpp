/*
 * Turns a font name and a UTF-32 text into positioned glyphs and blends them into a premultiplied
 * RGBA canvas, with fontconfig locating fonts and FreeType loading, stroking and rasterizing them.
 * A caller gets the shared instance, looks up a face with findFont, hands it to layout, and passes
 * the result to paint. Layout works in unscaled font units multiplied by the size, so it does not
 * set a size on a face; paint does that when it needs to. Faces are owned by one cache inside the
 * instance, and the lookup maps and finished layouts borrow raw pointers from it. Those pointers,
 * and any layout that holds them, are valid until the instance is destroyed.
 */
#include "platform/ios/TextRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "base/Data.h"
#include "base/fwLog.h"
#include "platform/FileUtils.h"

namespace fw {

// One opened font with its metrics in font units, which layout scales by size / unitsPerEm. It is
// held through a unique_ptr, so its address stays the same when the owning map grows.
struct TextRasterizer::Face {
    // A face read from memory keeps its file here for as long as it lives.
    std::vector<unsigned char> bytes;
    FT_Face face = nullptr;
    float unitsPerEm = 1.0f;
    float ascender = 0.0f;
    float height = 0.0f;
    // The size last set on the FreeType face, or 0 before the first. Layouts of different sizes
    // share one Face, so paint compares this before loading glyphs.
    int currentSize = 0;
    // Unscaled advances by glyph index, filled by advanceOf. They hold for any size.
    std::unordered_map<unsigned, float> advances;

    ~Face()
    {
        // The destructor body runs before the members are destroyed, so FreeType lets go of the
        // face while the bytes it reads from still exist. The test covers a Face whose opening
        // failed.
        if (face) {
            FT_Done_Face(face);
        }
    }
};

namespace {

TextRasterizer* s_rasterizer = nullptr;

// Font files larger than this are not read from the resources.
constexpr ssize_t kMaxFontFileBytes = 64 * 1024 * 1024;

FT_Library lib(void* p)
{
    return static_cast<FT_Library>(p);
}

bool isParagraphEnd(char32_t ch)
{
    // Carriage return and line feed both count here; layout joins the pair into one paragraph end.
    return ch == U'\n' || ch == U'\r' || ch == 0x2028 || ch == 0x2029 || ch == 0x85;
}

bool isSpace(char32_t ch)
{
    // These hang past the edge when a line wraps and allow a break after them. The no-break space
    // U+00A0 is not in the list, so it offers no break of its own.
    return ch == U' ' || ch == U'\t' || ch == 0x3000 || (ch >= 0x2000 && ch <= 0x200A) || ch == 0x205F;
}

// Characters that take no room and draw nothing.
bool isInvisible(char32_t ch)
{
    // Tab falls in the first range as well, so layout tests for it separately and keeps it.
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F) || (ch >= 0x200B && ch <= 0x200F) || ch == 0xFEFF;
}

// Scripts written without spaces, where a line may end after any character.
bool isIdeographic(char32_t ch)
{
    // Layout asks this of a character and of the one after it, so a line may also end between a
    // Latin letter and a following ideograph.
    return (ch >= 0x2E80 && ch <= 0x9FFF) || (ch >= 0xAC00 && ch <= 0xD7AF) || (ch >= 0xF900 && ch <= 0xFAFF) ||
           (ch >= 0xFF00 && ch <= 0xFFEF) || (ch >= 0x20000 && ch <= 0x3FFFF);
}

std::string baseNameOf(const std::string& fontName)
{
    // Drops the folders and the last extension: "fonts/Title.bold.ttf" gives "Title.bold". A dot
    // in first place is kept, so ".ttf" stays ".ttf" and does not become empty.
    const size_t slash = fontName.find_last_of("/\\");
    std::string base = slash == std::string::npos ? fontName : fontName.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0) {
        base.erase(dot);
    }
    return base;
}

bool looksLikeFile(const std::string& fontName)
{
    // A slash anywhere, or a dot in the last part, marks a file name. "Title" is not one;
    // "fonts/Title" and "Title.ttf" are.
    const size_t slash = fontName.find_last_of("/\\");
    const std::string last = slash == std::string::npos ? fontName : fontName.substr(slash + 1);
    return slash != std::string::npos || last.find('.') != std::string::npos;
}

// Where the spans of one outline go.
struct SpanTarget {
    unsigned char* pixels;
    int width;
    int height;
    unsigned r;
    unsigned g;
    unsigned b;
    unsigned a;
};

inline unsigned mul255(unsigned x, unsigned y)
{
    // Product of two 0..255 values scaled back to 0..255 with rounding: 255 and 255 give 255, 128
    // and 128 give 64. The result does not exceed either factor, which is what keeps the sums in
    // blendSpans within a byte.
    return (x * y + 127) / 255;
}

// Source-over of the paint at the span coverage into premultiplied RGBA.
void blendSpans(int y, int count, const FT_Span* spans, void* user)
{
    const SpanTarget& t = *static_cast<const SpanTarget*>(user);
    // FreeType counts rows upwards from the bottom, the canvas downwards from the top. With a
    // canvas 100 high and a baseline at 30, paint lifts the outline by 70, and raster row 70 lands
    // on canvas row 29, just above the baseline.
    const int row = t.height - 1 - y;
    if (row < 0 || row >= t.height) {
        return;
    }
    // Rows are packed at four bytes a pixel with no padding between them. The widening to size_t
    // comes first so that the product is not computed in int.
    unsigned char* line = t.pixels + static_cast<size_t>(row) * t.width * 4;
    for (int i = 0; i < count; ++i) {
        const unsigned sa = mul255(spans[i].coverage, t.a);
        if (sa == 0) {
            continue;
        }
        // The colour is multiplied by the combined alpha because the canvas is premultiplied. Red
        // 255 at coverage 128 and full alpha gives sa 128 and sr 128; over a red byte of 255, keep
        // is 127 and the result is 128 + 127 = 255.
        const unsigned sr = mul255(t.r, sa);
        const unsigned sg = mul255(t.g, sa);
        const unsigned sb = mul255(t.b, sa);
        const unsigned keep = 255 - sa;
        const int x0 = std::max(0, static_cast<int>(spans[i].x));
        const int x1 = std::min(t.width, static_cast<int>(spans[i].x) + static_cast<int>(spans[i].len));
        for (int x = x0; x < x1; ++x) {
            unsigned char* p = line + static_cast<size_t>(x) * 4;
            p[0] = static_cast<unsigned char>(sr + mul255(p[0], keep));
            p[1] = static_cast<unsigned char>(sg + mul255(p[1], keep));
            p[2] = static_cast<unsigned char>(sb + mul255(p[2], keep));
            p[3] = static_cast<unsigned char>(sa + mul255(p[3], keep));
        }
    }
}

// The file and face index of a fontconfig result.
bool fileOf(FcPattern* pattern, std::string* file, int* index)
{
    // The string belongs to the pattern, so it is copied into *file; callers may then destroy the
    // pattern.
    FcChar8* path = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &path) != FcResultMatch || !path) {
        return false;
    }
    *file = reinterpret_cast<const char*>(path);
    *index = 0;
    // The result is not checked: a pattern without an index leaves the 0 set above, the first face
    // of the file.
    FcPatternGetInteger(pattern, FC_INDEX, 0, index);
    return true;
}

// The installed font best matching the pattern after the usual substitutions.
FcPattern* matchInstalled(FcPattern* pattern)
{
    // Both substitutions have to come before the match, which relies on the values they fill in.
    // The match is the nearest font, not necessarily the one asked for, so findInstalled compares
    // the family and fallbackFor the coverage. The caller destroys the returned pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    return FcFontMatch(nullptr, pattern, &result);
}

} // namespace

TextRasterizer* TextRasterizer::getInstance()
{
    // A failed start leaves the pointer null, so callers must expect null and the next call tries
    // again.
    if (!s_rasterizer) {
        TextRasterizer* created = new (std::nothrow) TextRasterizer();
        if (created && !created->init()) {
            delete created;
            created = nullptr;
        }
        s_rasterizer = created;
    }
    return s_rasterizer;
}

void TextRasterizer::destroyInstance()
{
    // Any Face pointer or Layout obtained earlier dangles after this. Clearing the pointer lets a
    // later getInstance build a new instance.
    delete s_rasterizer;
    s_rasterizer = nullptr;
}

bool TextRasterizer::init()
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        log("TextRasterizer: FreeType could not start");
        return false;
    }
    // Stored before the next step can fail, so that the destructor releases the library when
    // getInstance deletes a half-started object. The stroker is stored early for the same reason.
    _library = library;
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(library, &stroker) != 0) {
        log("TextRasterizer: FreeType stroker could not start");
        return false;
    }
    _stroker = stroker;
    if (!FcInit()) {
        log("TextRasterizer: fontconfig could not start");
        return false;
    }
    // The faces go when the process ends. fontconfig itself is not shut
    // down: other users in the process (the text layout of the publisher's
    // screens) may still hold its caches, and shutting it under them aborts.
    static bool s_atExitSet = false;
    // init runs again if an instance is built after destroyInstance, but the exit handler is
    // registered once. If no instance is left at exit, the handler deletes a null pointer, which
    // does nothing.
    if (!s_atExitSet) {
        s_atExitSet = true;
        std::atexit([] { TextRasterizer::destroyInstance(); });
    }
    return true;
}

TextRasterizer::~TextRasterizer()
{
    // Faces go before the library that made them.
    _fallbacks.clear();
    // The maps cleared ahead of _faces hold borrowed pointers; clearing _faces is what closes the
    // fonts.
    _installedByName.clear();
    _resourceFonts.clear();
    _faces.clear();
    // The stroker was made from the library and must be released before it.
    if (_stroker) {
        FT_Stroker_Done(static_cast<FT_Stroker>(_stroker));
    }
    if (_library) {
        FT_Done_FreeType(lib(_library));
    }
}

// ---------------------------------------------------------------- fonts

namespace {
// Only outline fonts scale to any size and stroke.
bool usable(FT_Face face)
{
    // Layout divides by units_per_EM and by a line height derived from height, so both must be
    // positive.
    return face && FT_IS_SCALABLE(face) && face->units_per_EM > 0 && face->height > 0;
}

void fillMetrics(TextRasterizer::Face& f);
} // namespace

TextRasterizer::Face* TextRasterizer::loadFaceFile(const std::string& path, int index)
{
    // The index is part of the key because a collection file holds several faces: "file:a.ttc#0"
    // and "file:a.ttc#1" are separate entries. The prefix keeps installed files apart from
    // resource fonts in the shared map.
    const std::string key = "file:" + path + "#" + std::to_string(index);
    auto found = _faces.find(key);
    if (found != _faces.end()) {
        return found->second.get();
    }
    auto face = std::make_unique<Face>();
    // On failure the unique_ptr destroys the Face, which closes the FreeType face if it was opened
    // but found unusable. Nothing is cached here in that case.
    if (FT_New_Face(lib(_library), path.c_str(), index, &face->face) != 0 || !usable(face->face)) {
        return nullptr;
    }
    fillMetrics(*face);
    Face* result = face.get();
    _faces.emplace(key, std::move(face));
    return result;
}

TextRasterizer::Face* TextRasterizer::loadResourceFont(const std::string& fullPath)
{
    const std::string key = "resource:" + fullPath;
    auto found = _faces.find(key);
    if (found != _faces.end()) {
        return found->second.get();
    }
    FileUtils* files = FileUtils::getInstance();
    if (!files) {
        return nullptr;
    }
    const int64_t size = files->getFileSize(fullPath);
    // Checked before reading, so an oversized file is turned away without being loaded into
    // memory.
    if (size <= 0 || size > kMaxFontFileBytes) {
        return nullptr;
    }
    Data data = files->getDataFromFile(fullPath);
    if (data.isNull()) {
        return nullptr;
    }
    auto face = std::make_unique<Face>();
    // FreeType does not copy a memory font; it keeps reading from this buffer. The vector
    // therefore lives in the Face and must not be changed or resized once the face is open.
    face->bytes.assign(data.getBytes(), data.getBytes() + data.getSize());
    if (FT_New_Memory_Face(lib(_library), face->bytes.data(), static_cast<FT_Long>(face->bytes.size()), 0,
                           &face->face) != 0 ||
        !usable(face->face)) {
        log("TextRasterizer: %s is not a usable outline font", fullPath.c_str());
        return nullptr;
    }
    fillMetrics(*face);
    Face* result = face.get();
    _faces.emplace(key, std::move(face));
    return result;
}

TextRasterizer::Face* TextRasterizer::findInstalled(const std::string& name)
{
    // A hit may be a null pointer, meaning that the name was looked up before and not found.
    auto cached = _installedByName.find(name);
    if (cached != _installedByName.end()) {
        return cached->second;
    }
    Face* face = nullptr;
    std::string file;
    int index = 0;

    // A family name: the best style of that family, when it is installed.
    if (FcPattern* pattern = FcPatternCreate()) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        if (FcPattern* match = matchInstalled(pattern)) {
            FcChar8* family = nullptr;
            // A font can list several family names, for instance in different languages, so each
            // is compared until one fits. The comparison is what rejects a substitute: fontconfig
            // answers an unknown family with some other installed font.
            for (int i = 0; !face && FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
                if (strcasecmp(reinterpret_cast<const char*>(family), name.c_str()) == 0 &&
                    fileOf(match, &file, &index)) {
                    face = loadFaceFile(file, index);
                }
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    // A PostScript or full name names one face exactly.
    for (const char* property : {FC_POSTSCRIPT_NAME, FC_FULLNAME}) {
        if (face) {
            break;
        }
        FcPattern* pattern = FcPatternCreate();
        // Listing returns fonts that really carry the name, with no nearest-match substitution,
        // and fills in just the properties named here, the two that fileOf reads.
        FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
        if (pattern && objects) {
            FcPatternAddString(pattern, property, reinterpret_cast<const FcChar8*>(name.c_str()));
            if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
                for (int i = 0; !face && i < set->nfont; ++i) {
                    if (fileOf(set->fonts[i], &file, &index)) {
                        face = loadFaceFile(file, index);
                    }
                }
                FcFontSetDestroy(set);
            }
        }
        if (objects) {
            FcObjectSetDestroy(objects);
        }
        if (pattern) {
            FcPatternDestroy(pattern);
        }
    }
    // Misses are stored too, which spares repeated searches. A font installed later under a missed
    // name is not noticed by this instance.
    _installedByName[name] = face;
    return face;
}

TextRasterizer::Face* TextRasterizer::systemFace()
{
    if (_systemLooked) {
        return _system;
    }
    // Set before the search, so a failed search is neither repeated nor logged again by this
    // instance.
    _systemLooked = true;
    if (FcPattern* pattern = FcPatternCreate()) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        if (FcPattern* match = matchInstalled(pattern)) {
            std::string file;
            int index = 0;
            if (fileOf(match, &file, &index)) {
                _system = loadFaceFile(file, index);
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    if (!_system) {
        log("TextRasterizer: no system font is installed");
    }
    return _system;
}

TextRasterizer::Face* TextRasterizer::fallbackFor(char32_t ch)
{
    // Cached per character, null included, so a character that no font covers costs one fontconfig
    // search.
    auto cached = _fallbacks.find(ch);
    if (cached != _fallbacks.end()) {
        return cached->second;
    }
    Face* face = nullptr;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* chars = FcCharSetCreate();
    if (pattern && chars && FcCharSetAddChar(chars, ch)) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcPatternAddCharSet(pattern, FC_CHARSET, chars);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
        if (FcPattern* match = matchInstalled(pattern)) {
            FcCharSet* covered = nullptr;
            std::string file;
            int index = 0;
            // The match is the nearest font and may still lack the character, so its coverage is
            // checked before the file is opened.
            if (FcPatternGetCharSet(match, FC_CHARSET, 0, &covered) == FcResultMatch && FcCharSetHasChar(covered, ch) &&
                fileOf(match, &file, &index)) {
                face = loadFaceFile(file, index);
            }
            FcPatternDestroy(match);
        }
    }
    if (chars) {
        FcCharSetDestroy(chars);
    }
    if (pattern) {
        FcPatternDestroy(pattern);
    }
    unsigned index = 0;
    // Fontconfig's coverage data is confirmed against the character map of the opened face, the
    // one layout will use.
    if (face && !hasChar(face, ch, &index)) {
        face = nullptr;
    }
    _fallbacks[ch] = face;
    return face;
}

bool TextRasterizer::hasChar(Face* face, char32_t ch, unsigned* index)
{
    *index = FT_Get_Char_Index(face->face, ch);
    // FreeType returns index 0, the missing-glyph slot, for a character the face does not map.
    return *index != 0;
}

// Tries a resource file first, then a resource font loaded earlier under the same base name, then
// an installed font, and last the system face. The result is null if even that is missing; layout
// accepts a null face and returns an empty layout.
TextRasterizer::Face* TextRasterizer::findFont(const std::string& fontName)
{
    if (fontName.empty()) {
        return systemFace();
    }
    const std::string base = baseNameOf(fontName);
    if (looksLikeFile(fontName)) {
        FileUtils* files = FileUtils::getInstance();
        const std::string fullPath = files ? files->fullPathForFilename(fontName) : std::string();
        if (!fullPath.empty() && files->isFileExist(fullPath)) {
            if (Face* face = loadResourceFont(fullPath)) {
                // Registers the short name, so after "fonts/Title.ttf" has been loaded, plain
                // "Title" finds the same face. A later file with the same base name takes over the
                // entry.
                _resourceFonts[base] = face;
                return face;
            }
        }
    }
    auto resource = _resourceFonts.find(base);
    if (resource != _resourceFonts.end()) {
        return resource->second;
    }
    if (!base.empty()) {
        if (Face* face = findInstalled(base)) {
            return face;
        }
    }
    return systemFace();
}

bool TextRasterizer::hasFont(const std::string& fontName)
{
    const std::string base = baseNameOf(fontName);
    if (base.empty()) {
        return false;
    }
    // Resource fonts count once findFont has loaded them; this call does not open resource files
    // itself. The system fallback does not count, so findFont can return a face for a name that
    // gives false here.
    return _resourceFonts.count(base) != 0 || findInstalled(base) != nullptr;
}

namespace {
void fillMetrics(TextRasterizer::Face& f)
{
    f.unitsPerEm = static_cast<float>(f.face->units_per_EM);
    f.ascender = static_cast<float>(f.face->ascender);
    f.height = static_cast<float>(f.face->height);
}

float advanceOf(TextRasterizer::Face& f, unsigned index)
{
    auto found = f.advances.find(index);
    if (found != f.advances.end()) {
        return found->second;
    }
    FT_Fixed advance = 0;
    // Unscaled and unhinted: positions scale linearly with the size.
    if (FT_Get_Advance(f.face, index, FT_LOAD_NO_SCALE, &advance) != 0) {
        // A glyph whose advance cannot be read takes no width, and that zero is cached as well.
        advance = 0;
    }
    const float value = static_cast<float>(advance);
    f.advances.emplace(index, value);
    return value;
}
} // namespace

// ---------------------------------------------------------------- layout

TextRasterizer::Layout TextRasterizer::layout(Face* face, const std::u32string& text, int size, float maxWidth,
                                              float maxHeight)
{
    Layout out;
    if (!face || size < 1) {
        return out;
    }
    size = std::min(size, kMaxFontSize);
    // With size 20 and 1000 units per em the scale is 0.02, so an ascender of 800 becomes 16
    // pixels and a height of 1200 a line height of 24.
    const float scale = static_cast<float>(size) / face->unitsPerEm;
    out.fontSize = size;
    out.ascender = face->ascender * scale;
    out.lineHeight = face->height * scale;
    // Small slack so a text measured at exactly the box width fits it again.
    const float widthLimit = maxWidth > 0.0f ? maxWidth + 1e-3f : 0.0f;

    // One visible character of the current paragraph. Its x is in pixels from the paragraph's
    // start, so a line's positions come from subtracting the x of its first item.
    struct Item {
        Face* face;
        unsigned index;
        float x;
        float advance;
        bool space;
        bool breakAfter;
    };
    std::vector<Item> items;

    size_t pos = 0;
    // One paragraph per pass. A text that ends in a line feed gets a further pass with no
    // characters, so "a" plus a line feed makes two lines, the second one empty.
    while (true) {
        size_t end = pos;
        while (end < text.size() && !isParagraphEnd(text[end])) {
            ++end;
        }
        items.clear();
        float pen = 0.0f;
        Face* prevFace = nullptr;
        unsigned prevIndex = 0;
        for (size_t i = pos; i < end; ++i) {
            const char32_t ch = text[i];
            const bool tab = ch == U'\t';
            if (isInvisible(ch) && !tab) {
                continue;
            }
            Face* f = face;
            unsigned index = 0;
            const char32_t shown = tab ? U' ' : ch;
            if (!hasChar(face, shown, &index)) {
                Face* other = fallbackFor(shown);
                if (other && hasChar(other, shown, &index)) {
                    f = other;
                } else {
                    index = 0; // the font's missing-glyph box
                }
            }
            // A fallback face may use a different em, such as 2048 units against 1000, so the
            // scale is taken from the face that supplies the glyph.
            const float s = static_cast<float>(size) / f->unitsPerEm;
            // Kerning pairs exist within one font, so a change of face or a missing glyph on
            // either side skips them. The shift is applied before the item is stored and so is
            // part of its x.
            if (f == prevFace && prevIndex != 0 && index != 0 && FT_HAS_KERNING(f->face)) {
                FT_Vector kern{0, 0};
                if (FT_Get_Kerning(f->face, prevIndex, index, FT_KERNING_UNSCALED, &kern) == 0) {
                    pen += static_cast<float>(kern.x) * s;
                }
            }
            // A tab is a fixed four spaces wide, not a jump to a tab stop.
            const float advance = advanceOf(*f, index) * s * (tab ? 4.0f : 1.0f);
            const char32_t next = i + 1 < end ? text[i + 1] : 0;
            const bool space = isSpace(ch);
            items.push_back({f, index, pen, advance, space,
                             space || ch == U'-' || ch == 0x200B || isIdeographic(ch) || isIdeographic(next)});
            pen += advance;
            prevFace = f;
            prevIndex = index;
        }

        size_t start = 0;
        // Runs at least once, so an empty paragraph still yields an empty line.
        do {
            size_t lineEnd = items.size();
            if (widthLimit > 0.0f && start < items.size()) {
                size_t lastBreak = SIZE_MAX;
                const float x0 = items[start].x;
                for (size_t i = start; i < items.size(); ++i) {
                    const Item& it = items[i];
                    // Spaces may hang past the edge; they never start a new line.
                    if (!it.space && i > start && it.x + it.advance - x0 > widthLimit) {
                        // Limit 50, "ab cd" with every advance 12: "d" would end at 60, the last
                        // break is the space at index 2, so the line ends at 3 and "cd" starts the
                        // next. With no break seen, the word is cut in front of the item that did
                        // not fit.
                        lineEnd = lastBreak != SIZE_MAX ? lastBreak + 1 : i;
                        break;
                    }
                    if (it.breakAfter) {
                        lastBreak = i;
                    }
                }
            }
            size_t visibleEnd = lineEnd;
            if (lineEnd < items.size()) {
                // Spaces at a wrap are dropped, so "ab" above measures 24 and not 36, which
                // matters for right and centre alignment. Spaces at the end of a paragraph stay
                // and count towards the width.
                while (visibleEnd > start && items[visibleEnd - 1].space) {
                    --visibleEnd;
                }
            }
            Layout::Line line;
            line.first = out.glyphs.size();
            if (visibleEnd > start) {
                const float x0 = items[start].x;
                for (size_t i = start; i < visibleEnd; ++i) {
                    out.glyphs.push_back({items[i].face, items[i].index, items[i].x - x0});
                }
                line.count = visibleEnd - start;
                line.width = items[visibleEnd - 1].x + items[visibleEnd - 1].advance - x0;
            }
            out.lines.push_back(line);
            start = lineEnd;
        } while (start < items.size());

        if (end >= text.size()) {
            break;
        }
        // Steps over the line feed of a CR LF pair, which would otherwise add an empty line.
        if (text[end] == U'\r' && end + 1 < text.size() && text[end + 1] == U'\n') {
            ++end;
        }
        pos = end + 1;
    }

    if (text.empty()) {
        // The loop gave even an empty text one line; removing it makes the height 0 and lets paint
        // return at once.
        out.lines.clear();
    }
    if (maxHeight > 0.0f && out.lineHeight > 0.0f) {
        // The small addend keeps a box of exactly three line heights from rounding down to two. A
        // box of 71 with 24-pixel lines keeps two lines, and at least one stays however low the
        // box is. Glyphs of lines cut off remain in the list, but no line refers to them.
        const size_t fit = static_cast<size_t>(std::floor(maxHeight / out.lineHeight + 1e-4f));
        const size_t keep = std::max<size_t>(1, fit);
        if (out.lines.size() > keep) {
            out.lines.resize(keep);
        }
    }
    // Measured after the cut, so dropped lines do not widen the result.
    for (const Layout::Line& line : out.lines) {
        out.width = std::max(out.width, line.width);
    }
    out.height = out.lineHeight * static_cast<float>(out.lines.size());
    return out;
}

// ---------------------------------------------------------------- painting

void TextRasterizer::paint(const Layout& layout, const Canvas& canvas, float x, float y, float boxWidth, Align align,
                           const Paint& paint)
{
    if (layout.lines.empty() || !canvas.pixels || canvas.width <= 0 || canvas.height <= 0 || paint.a == 0) {
        return;
    }
    const bool stroking = paint.strokeWidth > 0.0f && std::isfinite(paint.strokeWidth);
    FT_Stroker stroker = static_cast<FT_Stroker>(_stroker);
    // Past a few times the font size a stroke only floods the glyph boxes;
    // the cap keeps FreeType's outline arithmetic in range.
    const float strokeWidth = stroking ? std::min(paint.strokeWidth, 4.0f * layout.fontSize) : 0.0f;
    if (stroking) {
        // FreeType takes a radius in 1/64 pixel, so the width is multiplied by 32 and not 64: a
        // stroke of 3 becomes 96, or 1.5 pixels to either side of the outline.
        FT_Stroker_Set(stroker, static_cast<FT_Fixed>(std::lround(strokeWidth * 32.0f)), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
    }
    SpanTarget target{canvas.pixels, canvas.width, canvas.height, paint.r, paint.g, paint.b, paint.a};
    FT_Raster_Params params{};
    // Direct mode sends coverage spans to blendSpans and draws no bitmap. It needs the clip flag
    // for the clip box, given in whole pixels, to take effect.
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = blendSpans;
    params.user = &target;
    params.clip_box = {0, 0, canvas.width, canvas.height};

    // Glyph ink can reach past its line box (accents, the stroke).
    const float margin = layout.lineHeight + strokeWidth;
    for (size_t k = 0; k < layout.lines.size(); ++k) {
        const Layout::Line& line = layout.lines[k];
        const float top = y + layout.lineHeight * static_cast<float>(k);
        if (top > canvas.height + margin || top + layout.lineHeight < -margin) {
            continue;
        }
        const float baseline = top + layout.ascender;
        // For a box of 200 and a line of 120 the offset is 80 on the right and 40 in the centre. A
        // line wider than the box gets a negative offset and runs out on the left.
        float offset = 0.0f;
        if (align == Align::Right) {
            offset = boxWidth - line.width;
        } else if (align == Align::Center) {
            offset = (boxWidth - line.width) / 2.0f;
        }
        for (size_t i = line.first; i < line.first + line.count; ++i) {
            const Layout::Glyph& glyph = layout.glyphs[i];
            const float penX = x + offset + glyph.x;
            if (penX > canvas.width + margin) {
                break;
            }
            Face* f = glyph.face;
            if (f->currentSize != layout.fontSize) {
                // At 72 dpi a point is a pixel, and sizes are in 1/64 units, so size 24 is passed
                // as 1536. A width of 0 means the same as the height.
                if (FT_Set_Char_Size(f->face, 0, static_cast<FT_F26Dot6>(layout.fontSize) * 64, 72, 72) != 0) {
                    continue;
                }
                f->currentSize = layout.fontSize;
            }
            // Unhinted outlines match the unhinted advances layout used. Embedded bitmaps are
            // refused because the stroker and the span renderer work on outlines.
            if (FT_Load_Glyph(f->face, glyph.index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
                f->face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
                continue;
            }
            FT_Glyph stroked = nullptr;
            FT_Outline* outline = &f->face->glyph->outline;
            if (stroking) {
                // Stroking works on a copy of the glyph, which this loop then owns and must free
                // on every path out. The plain fill moves the outline in FreeType's own slot,
                // which the next load overwrites.
                if (FT_Get_Glyph(f->face->glyph, &stroked) != 0) {
                    continue;
                }
                // The last argument lets FreeType free the copy once it is replaced by the stroked
                // glyph. On failure the pointer still names the copy, so the same release call
                // fits both outcomes.
                if (FT_Glyph_Stroke(&stroked, stroker, 1) != 0 || stroked->format != FT_GLYPH_FORMAT_OUTLINE) {
                    FT_Done_Glyph(stroked);
                    continue;
                }
                outline = &reinterpret_cast<FT_OutlineGlyph>(stroked)->outline;
            }
            // Glyph coordinates run upwards from the baseline; the canvas rows
            // downwards from the top.
            FT_Outline_Translate(outline, static_cast<FT_Pos>(std::lround(penX * 64.0f)),
                                 static_cast<FT_Pos>(std::lround((canvas.height - baseline) * 64.0f)));
            // The control box encloses the outline and is cheap to compute. It is in 1/64 pixel,
            // hence the factor 64 on the canvas size, and a glyph wholly outside is not
            // rasterized.
            FT_BBox box;
            FT_Outline_Get_CBox(outline, &box);
            if (box.xMax >= 0 && box.yMax >= 0 && box.xMin <= static_cast<FT_Pos>(canvas.width) * 64 &&
                box.yMin <= static_cast<FT_Pos>(canvas.height) * 64) {
                params.source = outline;
                FT_Outline_Render(lib(_library), outline, &params);
            }
            if (stroked) {
                FT_Done_Glyph(stroked);
            }
        }
    }
}

} // namespace fw
