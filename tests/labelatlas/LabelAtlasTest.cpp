// The character-map label and its atlas-node base: quads per character,
// content size, growth, colour with opacity, blending and property lists.
#include <gtest/gtest.h>

#include <filesystem>

#include <GLES2/gl2.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "2d/LabelAtlas.h"
#include "LabelAtlasSupport.h"
#include "LogCapture.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"

namespace fw::test {
namespace {

// A label whose quad command can be inspected after draw.
class ProbeLabel : public LabelAtlas {
public:
    // The label is handed to the autorelease pool before it is initialised, so one that fails is
    // freed by the pool and the caller just gets null. The caller owns no reference in either
    // case.
    static ProbeLabel* make(const std::string& text, Texture2D* texture, int w, int h, int start)
    {
        auto* label = new ProbeLabel();
        label->autorelease();
        return label->initWithString(text, texture, w, h, start) ? label : nullptr;
    }
    // Holds what the latest draw put into it, so read it after calling draw.
    const QuadCommand& command() const { return _quadCommand; }
};

// An atlas node whose quad command can be inspected after draw.
class ProbeAtlasNode : public AtlasNode {
public:
    // With no text behind it, this node leaves the test to decide which quads are in use.
    const QuadCommand& command() const { return _quadCommand; }
};

using LabelAtlasTest = GLDirectorTest;

// One character map and one character looked up in it. The item is the character's distance from
// the start, counted along rows. For "secondRow", '7' - '0' = 7 with five items a row gives column
// 2, row 1, so left is 16 / 40 = 0.4 and top is 16 / 32 = 0.5.
struct QuadCase {
    const char* name;
    int texWide, texHigh, itemW, itemH, start;
    // Unsigned so that a byte such as 200 can be written as it is; the test casts it to char when
    // it builds the text.
    unsigned char ch;
    // Expected edges as fractions of the texture, with v growing downwards. Items outside the
    // image give values above 1.
    float left, top, right, bottom;
};

// Maps of 8 x 16 items: one row of ten, or two rows of five.
const QuadCase kQuadCases[] = {
    {"firstItem", 80, 16, 8, 16, '0', '0', 0.0f, 0.0f, 0.1f, 1.0f},
    {"lastItemOfRow", 80, 16, 8, 16, '0', '9', 0.9f, 0.0f, 1.0f, 1.0f},
    {"secondRow", 40, 32, 8, 16, '0', '7', 0.4f, 0.5f, 0.6f, 1.0f},
    // 32 - 48 wraps to item 240: column 0, row 24 of a one-row map, outside
    // the image.
    {"belowStartWraps", 80, 16, 8, 16, '0', ' ', 0.0f, 24.0f, 0.1f, 25.0f},
    // A byte above 127 is taken unsigned: 200 - 48 = item 152, column 2, row 15.
    {"highByte", 80, 16, 8, 16, '0', 200, 0.2f, 15.0f, 0.3f, 16.0f},
};

TEST_F(LabelAtlasTest, EachCharacterSelectsItsItem)
{
    for (const QuadCase& c : kQuadCases) {
        SCOPED_TRACE(c.name);
        Texture2D* texture = makeCharMap(c.texWide, c.texHigh);
        ASSERT_NE(texture, nullptr);
        // The character under test comes second, behind a filler whose own quad is not checked.
        // Its quad is therefore number 1, and its position shows the step from one character to
        // the next.
        const std::string text = std::string("x") + static_cast<char>(c.ch);
        auto* label = LabelAtlas::create();
        ASSERT_TRUE(label->initWithString(text, texture, c.itemW, c.itemH, c.start));
        const V3F_C4B_T2F_Quad& q = label->getTextureAtlas()->getQuads()[1];
        EXPECT_FLOAT_EQ(q.tl.texCoords.u, c.left);
        EXPECT_FLOAT_EQ(q.tl.texCoords.v, c.top);
        EXPECT_FLOAT_EQ(q.br.texCoords.u, c.right);
        EXPECT_FLOAT_EQ(q.br.texCoords.v, c.bottom);
        EXPECT_FLOAT_EQ(q.tr.texCoords.u, c.right);
        EXPECT_FLOAT_EQ(q.tr.texCoords.v, c.top);
        EXPECT_FLOAT_EQ(q.bl.texCoords.u, c.left);
        EXPECT_FLOAT_EQ(q.bl.texCoords.v, c.bottom);
        // The second character sits one item width along.
        EXPECT_FLOAT_EQ(q.bl.vertices.x, static_cast<float>(c.itemW));
        // Vertices grow upwards from the bottom of the label, unlike the texture's v, so the
        // bottom corners lie at 0 and the top ones at the item height.
        EXPECT_FLOAT_EQ(q.bl.vertices.y, 0.0f);
        EXPECT_FLOAT_EQ(q.tr.vertices.x, static_cast<float>(2 * c.itemW));
        EXPECT_FLOAT_EQ(q.tr.vertices.y, static_cast<float>(c.itemH));
    }
}

TEST_F(LabelAtlasTest, DigitsFillOneQuadEachAndSizeTheLabel)
{
    auto* label = LabelAtlas::create();
    ASSERT_TRUE(label->initWithString("0123", makeCharMap(80, 16), 8, 16, '0'));
    TextureAtlas* atlas = label->getTextureAtlas();
    EXPECT_EQ(atlas->getTotalQuads(), 4);
    EXPECT_EQ(label->getQuadsToDraw(), 4);
    // Four characters of 8 points make the width of 32; the height is that of one item.
    EXPECT_EQ(label->getContentSize(), Size(32, 16));
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(atlas->getQuads()[i].tl.texCoords.u, static_cast<float>(i) * 0.1f);
        EXPECT_EQ(atlas->getQuads()[i].tl.colors, Color4B(255, 255, 255, 255));
    }
}

TEST_F(LabelAtlasTest, StringChangesRefillTheQuads)
{
    auto* label = LabelAtlas::create();
    ASSERT_TRUE(label->initWithString("12", makeCharMap(80, 16), 8, 16, '0'));
    // The same atlas object is kept through the changes of text, but its quads are fetched anew
    // for each check, since growing the atlas may move them.
    TextureAtlas* atlas = label->getTextureAtlas();
    EXPECT_EQ(atlas->getCapacity(), 2);

    label->setString("98765");
    EXPECT_EQ(label->getString(), "98765");
    EXPECT_GE(atlas->getCapacity(), 5) << "a longer text grows the atlas";
    EXPECT_EQ(atlas->getTotalQuads(), 5);
    // '9' is item 9 of ten in the row, so its left edge is 0.9; the last character, '5', starts at
    // 0.5.
    EXPECT_FLOAT_EQ(atlas->getQuads()[0].tl.texCoords.u, 0.9f);
    EXPECT_FLOAT_EQ(atlas->getQuads()[4].tl.texCoords.u, 0.5f);
    EXPECT_EQ(label->getContentSize(), Size(40, 16));

    label->setString("3");
    // The atlas does not have to shrink for this: the number of quads to draw is what limits the
    // picture to the new text.
    EXPECT_EQ(label->getQuadsToDraw(), 1) << "a shorter text draws only its own length";
    EXPECT_FLOAT_EQ(atlas->getQuads()[0].tl.texCoords.u, 0.3f);
    EXPECT_EQ(label->getContentSize(), Size(8, 16));

    label->setString("");
    EXPECT_EQ(label->getQuadsToDraw(), 0);
    EXPECT_EQ(label->getContentSize().width, 0.0f);
}

TEST_F(LabelAtlasTest, UninitialisedOrTexturelessLabelsStayEmpty)
{
    auto* label = LabelAtlas::create();
    // Without a character map there is nothing to lay the text out with, so the text is not even
    // stored.
    label->setString("123");
    EXPECT_EQ(label->getString(), "");
    EXPECT_EQ(label->getTextureAtlas(), nullptr);
    label->visit(director->getRenderer(), Mat4::IDENTITY, 0); // draws nothing, does not crash

    EXPECT_FALSE(LabelAtlas::create()->initWithString("1", static_cast<Texture2D*>(nullptr), 8, 16, '0'));
    // With an image path, a failure gives null. The creator that reads a property list behaves
    // differently and returns an empty label.
    EXPECT_EQ(LabelAtlas::create("1", "/nonexistent/map.png", 8, 16, '0'), nullptr);
}

TEST_F(LabelAtlasTest, DrawQueuesTheQuadsToDrawButNeverMoreThanTheAtlasHolds)
{
    auto* label = ProbeLabel::make("0123", makeCharMap(80, 16), 8, 16, '0');
    ASSERT_NE(label, nullptr);
    Renderer* renderer = director->getRenderer();
    label->draw(renderer, Mat4::IDENTITY, 0);
    // Each quad has four vertices, so the four characters give 16.
    EXPECT_EQ(label->command().getVertexCount(), 16);

    label->setQuadsToDraw(0);
    label->draw(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(label->command().getVertexCount(), 0) << "submitted, drawing nothing";

    // More quads than the text has filled: the draw must cut the number down to the four that
    // exist, which again makes 16 vertices.
    label->setQuadsToDraw(1000);
    label->draw(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(label->command().getVertexCount(), 16);
    renderer->render();
}

TEST_F(LabelAtlasTest, DrawNeverReachesPastTheQuadsInUse)
{
    // Room for ten quads, none in use yet.
    auto* node = new ProbeAtlasNode();
    node->autorelease();
    ASSERT_TRUE(node->initWithTexture(makeCharMap(80, 16), 8, 16, 10));
    // The number to draw starts at the capacity asked for, although no quad has been filled. The
    // draw therefore has to limit it by the quads in use, here none.
    EXPECT_EQ(node->getQuadsToDraw(), 10);
    node->draw(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(node->command().getVertexCount(), 0);

    V3F_C4B_T2F_Quad quad{};
    // Writing the quad at index 2 raises the quads in use to three, even though indexes 0 and 1
    // were not written by the test.
    node->getTextureAtlas()->updateQuad(&quad, 2);
    // A negative number must count as zero and not turn into a huge unsigned one.
    node->setQuadsToDraw(-4);
    node->draw(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(node->command().getVertexCount(), 0);
    // Seven are asked for and three are in use, so 3 x 4 = 12 vertices are queued.
    node->setQuadsToDraw(7);
    node->draw(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(node->command().getVertexCount(), 12) << "three quads in use";
    director->getRenderer()->render();
}

// Expected item counts for a map of 256 x 64 pixels with items of 16 x 16. Measured in points at a
// scale factor of 2, the map is only 128 x 32, which gives 8 by 2; measured in pixels it stays at
// 16 by 4.
struct ItemCountCase {
    const char* name;
    float scaleFactor;
    bool inPixels;
    int perRow, perColumn;
};

TEST_F(LabelAtlasTest, ItemsPerRowAndColumnFollowTheMeasure)
{
    const ItemCountCase cases[] = {
        {"points", 1.0f, false, 16, 4},
        {"pointsAtScale2", 2.0f, false, 8, 2},
        {"pixelsAtScale2", 2.0f, true, 16, 4},
    };
    for (const ItemCountCase& c : cases) {
        SCOPED_TRACE(c.name);
        director->setContentScaleFactor(c.scaleFactor);
        Texture2D* texture = makeCharMap(256, 64);
        auto* label = LabelAtlas::create();
        // The measure, like the scale factor above, is set before the label gets its texture and
        // item size. The text can be empty because the counts depend on the map alone.
        label->setMeasureInPixels(c.inPixels);
        ASSERT_TRUE(label->initWithString("", texture, 16, 16, 0));
        EXPECT_EQ(label->getItemsPerRow(), c.perRow);
        EXPECT_EQ(label->getItemsPerColumn(), c.perColumn);
    }
    // The factor belongs to the director and not to the label, so it would otherwise stay at the
    // last case's 2.
    director->setContentScaleFactor(1.0f);
}

TEST_F(LabelAtlasTest, ColourIsPremultipliedByOpacity)
{
    auto* label = LabelAtlas::create();
    ASSERT_TRUE(label->initWithString("00", makeCharMap(80, 16, true), 8, 16, '0'));
    ASSERT_TRUE(label->isOpacityModifyRGB());
    EXPECT_EQ(label->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);

    // The opacity is set first, so setting the colour has to take it into account: 255 x 128 / 255
    // = 128 for the displayed red. The colour that was given is still returned unchanged by
    // getColor.
    label->setOpacity(128);
    label->setColor(Color3B(255, 0, 0));
    EXPECT_EQ(label->getDisplayedColor(), Color3B(128, 0, 0));
    EXPECT_EQ(label->getColor(), Color3B(255, 0, 0));
    EXPECT_EQ(label->getTextureAtlas()->getQuads()[1].br.colors.a, 128);

    // Turning the multiplication off must also rewrite the quads already filled: their red goes
    // back to the full 255, and the opacity is left in alpha alone.
    label->setOpacityModifyRGB(false);
    EXPECT_EQ(label->getDisplayedColor(), Color3B(255, 0, 0));
    EXPECT_EQ(label->getTextureAtlas()->getQuads()[0].tl.colors, Color4B(255, 0, 0, 128));
}

TEST_F(LabelAtlasTest, StraightAlphaMapsBlendBySourceAlpha)
{
    auto* label = LabelAtlas::create();
    // The map is marked as not premultiplied, and the label takes both its blending and its
    // handling of opacity from that mark. Replacing the texture below must switch the two
    // together, or colours would be multiplied by alpha twice or not at all.
    ASSERT_TRUE(label->initWithString("0", makeCharMap(80, 16, false), 8, 16, '0'));
    EXPECT_FALSE(label->isOpacityModifyRGB());
    EXPECT_EQ(label->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);

    label->setTexture(makeCharMap(80, 16, true));
    EXPECT_TRUE(label->isOpacityModifyRGB());
    EXPECT_EQ(label->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
}

TEST_F(LabelAtlasTest, DescriptionNamesTagAndText)
{
    auto* label = LabelAtlas::create();
    ASSERT_TRUE(label->initWithString("42", makeCharMap(80, 16), 8, 16, '0'));
    label->setTag(7);
    EXPECT_EQ(label->getDescription(), "<LabelAtlas | Tag = 7, Label = '42'>");
}

// A property list and its image in a fresh temporary folder.
class CharMapFiles {
public:
    // The image is written whatever the list says, so a test gets a missing image by naming
    // another file. At 64 x 32 pixels it holds two items of 32 x 32.
    explicit CharMapFiles(const std::string& plistBody)
    {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // chose.
        char pattern[] = "/tmp/labelatlasXXXXXX";
        _dir = mkdtemp(pattern);
        std::vector<unsigned char> pixels(64 * 32 * 4, 255);
        Image image;
        image.initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 64, 32, 8);
        image.saveToFile(_dir + "/digits.png", false);
        std::ofstream(_dir + "/digits.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" << plistBody
            << "</dict></plist>\n";
    }
    ~CharMapFiles()
    {
        std::remove((_dir + "/digits.png").c_str());
        std::remove((_dir + "/digits.plist").c_str());
        // rmdir removes only an empty folder, so both files have to go first.
        rmdir(_dir.c_str());
    }
    std::string plist() const { return _dir + "/digits.plist"; }

private:
    std::string _dir;
};

TEST_F(LabelAtlasTest, PropertyListItemSizesBecomePoints)
{
    CharMapFiles files("<key>textureFilename</key><string>digits.png</string>"
                       "<key>itemWidth</key><integer>32</integer><key>itemHeight</key><integer>32</integer>"
                       "<key>firstChar</key><integer>48</integer>");
    // The factor must be 2 while the list is read, since that is when the 32 pixels of an item
    // become 16 points. It is put back before the first assertion, so a failure there does not
    // leave it changed.
    director->setContentScaleFactor(2.0f);
    LabelAtlas* label = LabelAtlas::create("01", files.plist());
    director->setContentScaleFactor(1.0f);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getItemWidth(), 16);
    EXPECT_EQ(label->getItemHeight(), 16);
    EXPECT_EQ(label->getContentSize(), Size(32, 16));
    // Item 1 of a 64-pixel map of 32-pixel items is its right half.
    EXPECT_FLOAT_EQ(label->getTextureAtlas()->getQuads()[1].tl.texCoords.u, 0.5f);
}

TEST_F(LabelAtlasTest, PropertyListWithoutAMapGivesALabelThatShowsNothing)
{
    CharMapFiles missingImage("<key>textureFilename</key><string>missing.png</string>"
                              "<key>itemWidth</key><integer>32</integer><key>itemHeight</key><integer>32</integer>"
                              "<key>firstChar</key><integer>48</integer>");
    // A well-formed list without any entries: neither an image name nor item sizes.
    CharMapFiles empty("");
    for (const std::string& plist : {missingImage.plist(), empty.plist(), std::string("/nonexistent/digits.plist")}) {
        SCOPED_TRACE(plist);
        LabelAtlas* label = LabelAtlas::create("01", plist);
        ASSERT_NE(label, nullptr) << "callers always get a label";
        // The initialiser reports the failure that the creator hides behind an empty label.
        EXPECT_FALSE(LabelAtlas::create()->initWithString("01", plist));
        EXPECT_EQ(label->getTextureAtlas(), nullptr);
        label->setString("123");
        EXPECT_EQ(label->getString(), "");
        label->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    }
}

TEST_F(LabelAtlasTest, ImageNamesThatLeaveTheGameFoldersAreRefused)
{
    // The image exists, so only the refusal keeps it from being loaded.
    CharMapFiles elsewhere("");
    // A real image in a folder of its own. Both temporary folders lie side by side in /tmp, so the
    // first case's "../" path leads to this file from the folder of the list that names it.
    const std::filesystem::path image = std::filesystem::path(elsewhere.plist()).parent_path() / "digits.png";
    const struct {
        std::string named;
        bool loaded;
    } cases[] = {
        {"../" + image.parent_path().filename().string() + "/digits.png", false},
        {image.string(), false},
        {"..\\digits.png", false},
        {"digits.png", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        // Each case has its own list with a digits.png beside it, which is the file the plain name
        // loads.
        CharMapFiles files("<key>textureFilename</key><string>" + c.named +
                           "</string><key>itemWidth</key><integer>32</integer><key>itemHeight</key>"
                           "<integer>32</integer><key>firstChar</key><integer>48</integer>");
        // Capturing starts before the label is made and afresh for each case, so the count covers
        // this list alone. The message matters because a missing atlas by itself would look the
        // same for a file that was just not found.
        LogCapture logs;
        LabelAtlas* label = LabelAtlas::create("01", files.plist());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getTextureAtlas() != nullptr, c.loaded);
        EXPECT_EQ(logs.countContaining("is refused"), c.loaded ? 0u : 1u);
    }
}

} // namespace
} // namespace fw::test
