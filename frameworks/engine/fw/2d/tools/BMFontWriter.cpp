// Writes a bitmap font (a text ".fnt" file and its page image) from a
// TrueType font: every character of a set rendered white, its coverage as
// the alpha, packed row by row onto one page, with the face's kerning pairs.
// The samples' bitmap fonts are made with it.
//
//   fw_bmfont_writer FONT.ttf PIXEL_SIZE OUT_DIR NAME [CHARACTERS]
//
// CHARACTERS is UTF-8 text; by default the printable ASCII characters.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The width is fixed and only the page's height grows with the glyphs.
constexpr int kPageWidth = 256;
constexpr int kSpacing = 1;

// One rendered character: x and y are its place on the page, the offsets and advance its placement
// in a line of text, all in whole pixels. coverage holds width * height bytes without padding, so
// a row starts at row * width.
struct Glyph {
    uint32_t id;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int xoffset = 0;
    int yoffset = 0;
    int advance = 0;
    std::vector<unsigned char> coverage;
};

// The code points of UTF-8 text; malformed bytes are skipped.
std::vector<uint32_t> codePoints(const std::string& text)
{
    std::vector<uint32_t> points;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The leading bits give the sequence length: 0xC3 >> 5 is 6, so two bytes. A byte that
        // cannot start a sequence gives 0 and is stepped over.
        int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + static_cast<size_t>(length) > text.size()) {
            ++i;
            continue;
        }
        // The mask strips the length bits. For the bytes C3 A9, 0xC3 & 0x1F is 3, and 3 << 6 |
        // 0x29 gives 233.
        uint32_t point = length == 1 ? c : c & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k) {
            point = point << 6 | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3F);
        }
        points.push_back(point);
        i += static_cast<size_t>(length);
    }
    return points;
}

// Writes 8-bit RGBA rows from top to bottom; rgba must hold width * height * 4 bytes, as the rows
// are read without a bounds check.
bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, so a failure in the later png calls
    // also ends in this branch, which frees the structs and closes the file.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(rgba.data() + static_cast<size_t>(y) * width * 4));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only on closing, so a failed fclose counts as a failed
    // write.
    return std::fclose(file) == 0;
}

} // namespace

// Renders and packs the glyphs first, then writes the page image and last the text file, which
// needs the final page height. Returns 2 for bad arguments and 1 when the font cannot be opened or
// an output fails.
int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s FONT.ttf PIXEL_SIZE OUT_DIR NAME [CHARACTERS]\n", argv[0]);
        return 2;
    }
    const std::string fontPath = argv[1];
    const int pixelSize = std::atoi(argv[2]);
    const std::string outDir = argv[3];
    const std::string name = argv[4];
    std::string characters;
    if (argc > 5) {
        characters = argv[5];
    } else {
        for (char c = 32; c < 127; ++c) {
            characters += c;
        }
    }
    // atoi gives 0 for text that is not a number, so the range test refuses that as well.
    if (pixelSize <= 0 || pixelSize > 256) {
        std::fprintf(stderr, "the pixel size must be 1 to 256\n");
        return 2;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The chain stops at the first failure, so no call gets a library or face that was not made. A
    // pixel width of 0 means the same as the height.
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, fontPath.c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        std::fprintf(stderr, "cannot open %s\n", fontPath.c_str());
        return 1;
    }
    // FreeType's metrics are in 64ths of a pixel, so 1216 >> 6 is 19 whole pixels.
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int lineHeight = static_cast<int>(face->size->metrics.height >> 6);

    std::vector<Glyph> glyphs;
    int penX = kSpacing;
    int penY = kSpacing;
    int rowHeight = 0;
    for (uint32_t point : codePoints(characters)) {
        if (FT_Load_Char(face, point, FT_LOAD_RENDER) != 0) {
            continue;
        }
        // The face has one glyph slot, which the next FT_Load_Char overwrites; the bitmap is
        // therefore copied into the Glyph.
        const FT_GlyphSlot slot = face->glyph;
        Glyph glyph;
        glyph.id = point;
        glyph.width = static_cast<int>(slot->bitmap.width);
        glyph.height = static_cast<int>(slot->bitmap.rows);
        glyph.xoffset = slot->bitmap_left;
        // bitmap_top counts up from the baseline, while yoffset counts down from the line's top:
        // ascender 19 and top 14 give 5.
        glyph.yoffset = ascender - slot->bitmap_top;
        glyph.advance = static_cast<int>(slot->advance.x >> 6);
        // A glyph too wide for an empty row is left out; 254 pixels just fit between the two
        // margins.
        if (glyph.width > kPageWidth - 2 * kSpacing) {
            continue;
        }
        // A space has an empty bitmap; it is kept all the same, for its advance.
        glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.height);
        for (int row = 0; row < glyph.height; ++row) {
            // Rows in the bitmap lie pitch bytes apart, which may be more than the width, so each
            // is copied on its own.
            const unsigned char* src = slot->bitmap.buffer + static_cast<long>(row) * slot->bitmap.pitch;
            std::copy(src, src + glyph.width, glyph.coverage.begin() + static_cast<long>(row) * glyph.width);
        }
        // At penX 250 a glyph 10 wide would need 261 columns, so it starts a new row below the
        // tallest glyph of this one.
        if (penX + glyph.width + kSpacing > kPageWidth) {
            penX = kSpacing;
            penY += rowHeight + kSpacing;
            rowHeight = 0;
        }
        glyph.x = penX;
        glyph.y = penY;
        penX += glyph.width + kSpacing;
        rowHeight = std::max(rowHeight, glyph.height);
        glyphs.push_back(std::move(glyph));
    }
    int pageHeight = 16;
    // Doubling from 16 keeps the height a power of two: 70 needed rows give a page of 128.
    while (pageHeight < penY + rowHeight + kSpacing) {
        pageHeight *= 2;
    }

    // The page starts fully transparent, so the gaps between glyphs show nothing.
    std::vector<unsigned char> page(static_cast<size_t>(kPageWidth) * pageHeight * 4, 0);
    for (const Glyph& glyph : glyphs) {
        for (int row = 0; row < glyph.height; ++row) {
            for (int col = 0; col < glyph.width; ++col) {
                // Four bytes make a pixel: the first one of a glyph at (1, 1) is at (256 + 1) * 4
                // = 1028.
                unsigned char* px = &page[(static_cast<size_t>(glyph.y + row) * kPageWidth + glyph.x + col) * 4];
                px[0] = px[1] = px[2] = 255;
                px[3] = glyph.coverage[static_cast<size_t>(row) * glyph.width + col];
            }
        }
    }
    if (!writePng(outDir + "/" + name + ".png", kPageWidth, pageHeight, page)) {
        std::fprintf(stderr, "cannot write %s.png\n", name.c_str());
        return 1;
    }

    std::ofstream fnt(outDir + "/" + name + ".fnt");
    fnt << "info face=\"" << name << "\" size=" << pixelSize
        << " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=" << kSpacing
        << "," << kSpacing << "\n";
    // base is the same ascender the yoffsets were measured from, so both place the baseline alike.
    fnt << "common lineHeight=" << lineHeight << " base=" << ascender << " scaleW=" << kPageWidth
        << " scaleH=" << pageHeight << " pages=1 packed=0\n";
    fnt << "page id=0 file=\"" << name << ".png\"\n";
    fnt << "chars count=" << glyphs.size() << "\n";
    for (const Glyph& g : glyphs) {
        fnt << "char id=" << g.id << " x=" << g.x << " y=" << g.y << " width=" << g.width << " height=" << g.height
            << " xoffset=" << g.xoffset << " yoffset=" << g.yoffset << " xadvance=" << g.advance << " page=0 chnl=15\n";
    }
    // The pairs are gathered before writing because their count has to precede them in the file.
    std::vector<std::string> kernings;
    if (FT_HAS_KERNING(face)) {
        for (const Glyph& first : glyphs) {
            // Each ordered pair is asked for, as kerning depends on which character comes first;
            // 95 glyphs make 9025 queries.
            for (const Glyph& second : glyphs) {
                FT_Vector delta;
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, first.id), FT_Get_Char_Index(face, second.id),
                                   FT_KERNING_DEFAULT, &delta) == 0 &&
                    (delta.x >> 6) != 0) {
                    kernings.push_back("kerning first=" + std::to_string(first.id) + " second=" +
                                       std::to_string(second.id) + " amount=" + std::to_string(delta.x >> 6));
                }
            }
        }
    }
    fnt << "kernings count=" << kernings.size() << "\n";
    for (const std::string& line : kernings) {
        fnt << line << "\n";
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    // A file that could not be opened leaves the stream failed through the later writes, so this
    // one check turns it into exit code 1.
    return fnt.good() ? 0 : 1;
}
