// Character-map fonts: a grid of equal cells, one code per cell from the
// first character, row by row.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../director/DirectorTestSupport.h"
#include "2d/text/FontAtlas.h"
#include "2d/text/FontAtlasCache.h"
#include "2d/text/FontCharMap.h"
#include "FontTestSupport.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace fw::test {
namespace {

class FontCharMapTest : public GLDirectorTest {
protected:
    Texture2D* image(int w, int h)
    {
        // The size is part of the file name, so images of different sizes get separate files and
        // separate entries in the texture cache. A shared name would let a later case receive an
        // earlier case's texture.
        const std::string path = dir / ("map" + std::to_string(w) + "x" + std::to_string(h) + ".png");
        writePageImage(path, w, h);
        return director->getTextureCache()->addImage(path);
    }
    ScratchDir dir;
};

// Each case makes an atlas from an image and a cell size, then checks the number of letters and
// the rectangle of one probe character. With two rows, F has index 5, and 64 / 16 = 4 columns put
// it in column 1 of row 1, at (16, 32).
TEST_F(FontCharMapTest, CellsTakeConsecutiveCodesRowByRow)
{
    struct Case {
        const char* name;
        int w, h, itemW, itemH, first;
        size_t letters;
        char16_t probe;
        float u, v;
    };
    // For 70 by 40 just 4 whole columns and 1 whole row count, so d is the last letter. From 65534
    // the fourth code is 65537, which wraps to 1 and sits in column 3, at u = 48. An item width of
    // 0 gives no cells instead of a division by zero.
    const Case cases[] = {
        {"digits in one row", 160, 32, 16, 32, '0', 10, '9', 144, 0},
        {"two rows", 64, 64, 16, 32, 'A', 8, 'F', 16, 32},
        {"partial cells are not used", 70, 40, 16, 32, 'a', 4, 'd', 48, 0},
        {"image narrower than an item", 10, 32, 16, 32, '0', 0, '0', 0, 0},
        {"codes wrap at 16 bits", 64, 32, 16, 32, 65534, 4, 1, 48, 0},
        {"no item width", 64, 32, 0, 32, '0', 0, '0', 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FontAtlas* atlas = FontAtlasCache::atlasForCharMap(image(c.w, c.h), c.itemW, c.itemH, c.first);
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->letters().size(), c.letters);
        EXPECT_EQ(atlas->atlasLineHeight(), static_cast<float>(c.itemH));
        // Cases without letters have no rectangle to look at; their probe and position are just
        // fillers.
        if (c.letters > 0) {
            LetterDefinition def;
            ASSERT_TRUE(atlas->findLetter(c.probe, def));
            EXPECT_EQ(def.u, c.u);
            EXPECT_EQ(def.v, c.v);
            EXPECT_EQ(def.width, static_cast<float>(c.itemW));
            EXPECT_EQ(def.height, static_cast<float>(c.itemH));
            EXPECT_EQ(def.advance, c.itemW);
            EXPECT_EQ(def.offsetX, 0.0f);
            EXPECT_EQ(def.page, 0);
        }
        int count = -1;
        EXPECT_EQ(atlas->font()->kerningForText(u"01", count), nullptr) << "character maps have no kerning";
        EXPECT_TRUE(FontAtlasCache::giveBackAtlas(atlas));
    }
}

// 9 is in cell 9, which starts at 9 * 16 = 144 pixels, or 72 points at a factor of 2, and is 8
// points wide. Its advance stays at 16. The factor is set back as soon as the atlas exists, since
// the definitions are already converted.
TEST_F(FontCharMapTest, ItemSizesAreDividedIntoPointsButAdvancesStayPixels)
{
    Texture2D* texture = image(160, 32);
    director->setContentScaleFactor(2.0f);
    FontAtlas* atlas = FontAtlasCache::atlasForCharMap(texture, 16, 32, '0');
    director->setContentScaleFactor(1.0f);
    ASSERT_NE(atlas, nullptr);
    LetterDefinition nine;
    ASSERT_TRUE(atlas->findLetter('9', nine));
    EXPECT_EQ(nine.u, 72.0f);
    EXPECT_EQ(nine.width, 8.0f);
    EXPECT_EQ(nine.advance, 16);
    FontAtlasCache::giveBackAtlas(atlas);
}

// The list gives a bare file name, which is looked up in the list's own folder. The first code of
// 48 is '0', and 160 / 16 gives the ten digits.
TEST_F(FontCharMapTest, PropertyListNamesItsImageBesideIt)
{
    writePageImage(dir / "digits.png", 160, 32);
    std::ofstream(dir / "digits.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>version</key><integer>1</integer><key>textureFilename</key><string>digits.png</string>"
           "<key>itemWidth</key><integer>16</integer><key>itemHeight</key><integer>32</integer>"
           "<key>firstChar</key><integer>48</integer></dict></plist>\n";
    FontAtlas* atlas = FontAtlasCache::atlasForCharMap(dir / "digits.plist");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->letters().size(), 10u);
    EXPECT_EQ(atlas->pageTexture(0)->getPixelsWide(), 160);
    FontAtlasCache::giveBackAtlas(atlas);

    // This list parses but names no image, so no atlas can be made. A list or an image that does
    // not exist ends the same way, in null.
    std::ofstream(dir / "broken.plist") << "<plist><dict><key>itemWidth</key><integer>16</integer></dict></plist>";
    EXPECT_EQ(FontAtlasCache::atlasForCharMap(dir / "broken.plist"), nullptr);
    EXPECT_EQ(FontAtlasCache::atlasForCharMap(dir / "missing.plist"), nullptr);
    EXPECT_EQ(FontAtlasCache::atlasForCharMap(dir / "missing.png", 16, 32, '0'), nullptr);
}

} // namespace
} // namespace fw::test
