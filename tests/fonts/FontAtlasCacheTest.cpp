// Sharing atlases between labels: one atlas per font description, held by
// its users and gone when the last gives it back, and the rebuild of every
// TrueType atlas when the cache is purged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../director/DirectorTestSupport.h"
#include "2d/text/FontAtlas.h"
#include "2d/text/FontAtlasCache.h"
#include "2d/text/FontFreeType.h"
#include "FontTestSupport.h"
#include "renderer/Texture2D.h"

namespace fw::test {
namespace {

// Leaves the glyph set and custom glyphs at their defaults; the glyph set test fills those in
// itself.
TTFConfig config(const std::string& file, float size, int outline = 0, bool distanceField = false)
{
    TTFConfig c;
    c.fontFilePath = file;
    c.fontSize = size;
    c.outlineSize = outline;
    c.distanceFieldEnabled = distanceField;
    return c;
}

using FontAtlasCacheTest = GLDirectorTest;

// Each request adds a reference and each give-back drops one, so the atlas goes with the second.
// The letters of "marker" tell the old atlas from a new one; comparing addresses would not do, as
// a new atlas may be placed where the freed one was.
TEST_F(FontAtlasCacheTest, EqualConfigsShareAnAtlasUntilBothGiveItBack)
{
    FontAtlas* first = FontAtlasCache::atlasForTTF(config(dejaVuSans(), 20));
    FontAtlas* second = FontAtlasCache::atlasForTTF(config(dejaVuSans(), 20));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getReferenceCount(), 2u);
    first->prepareLetters(u"marker");

    EXPECT_TRUE(FontAtlasCache::giveBackAtlas(first));
    EXPECT_TRUE(FontAtlasCache::giveBackAtlas(second));
    FontAtlas* fresh = FontAtlasCache::atlasForTTF(config(dejaVuSans(), 20));
    ASSERT_NE(fresh, nullptr);
    LetterDefinition unused;
    EXPECT_FALSE(fresh->findLetter('m', unused)) << "a new atlas, not the one given back";
    // Each atlas a test obtains is given back before it ends, since the cache is shared state that
    // would carry it into the next test.
    FontAtlasCache::giveBackAtlas(fresh);
}

TEST_F(FontAtlasCacheTest, KeysDecideWhichConfigsShare)
{
    struct Case {
        const char* name;
        TTFConfig a, b;
        bool shared;
    };
    const std::string sans = dejaVuSans();
    // The size enters the key with two decimals, so 20.001 becomes "20.00" and matches 20, while
    // 21 does not. An outline above zero drops the distance field from the key, which is why the
    // third pair shares.
    const Case cases[] = {
        {"sizes equal to two decimals", config(sans, 20), config(sans, 20.001f), true},
        {"different sizes", config(sans, 20), config(sans, 21), false},
        {"outline wins over the distance field", config(sans, 20, 2, true), config(sans, 20, 2), true},
        {"distance field", config(sans, 20, 0, true), config(sans, 20), false},
        {"different outlines", config(sans, 20, 1), config(sans, 20, 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FontAtlas* a = FontAtlasCache::atlasForTTF(c.a);
        FontAtlas* b = FontAtlasCache::atlasForTTF(c.b);
        ASSERT_TRUE(a && b);
        // Both atlases are held while they are compared, so equal pointers can only mean sharing
        // and not a reused address.
        EXPECT_EQ(a == b, c.shared);
        FontAtlasCache::giveBackAtlas(a);
        FontAtlasCache::giveBackAtlas(b);
    }
    // The key is an optional "df" mark, the size, the outline and the path. The second config also
    // asks for a distance field, but its outline of 2 removes the mark.
    EXPECT_EQ(FontAtlasCache::keyForTTF(config("a.ttf", 20, 0, true)), "df 20.00 0 a.ttf");
    EXPECT_EQ(FontAtlasCache::keyForTTF(config("a.ttf", 12.5f, 2, true)), "12.50 2 a.ttf");
}

// Follows the key rule through to the font: the request names both effects, and the font that
// results has an outline, no distance field and the two-channel page format of outlined atlases.
TEST_F(FontAtlasCacheTest, DistanceFieldWithOutlineIsBuiltAsAnOutlineAtlas)
{
    FontAtlas* atlas = FontAtlasCache::atlasForTTF(config(dejaVuSans(), 20, 2, true));
    ASSERT_NE(atlas, nullptr);
    auto* font = static_cast<FontFreeType*>(atlas->font());
    EXPECT_FALSE(font->isDistanceFieldEnabled());
    EXPECT_GT(font->outlineSize(), 0.0f);
    EXPECT_EQ(atlas->pageTexture(0)->getPixelFormat(), PixelFormat::AI88);
    FontAtlasCache::giveBackAtlas(atlas);
}

TEST_F(FontAtlasCacheTest, LongPathsKeepTheirOwnAtlases)
{
    ScratchDir dir;
    // Two copies whose paths differ only past the 254th character.
    std::string deep = dir.path();
    // Each round adds 27 characters, a slash and a 26-letter folder name, so the path passes 300
    // characters while each folder name stays short enough for the file system.
    while (deep.size() < 300) {
        deep += "/abcdefghijklmnopqrstuvwxyz";
    }
    std::filesystem::create_directories(deep);
    // Two different faces are copied, so a key cut off before the file name would hand the second
    // label the wrong font's glyphs.
    std::filesystem::copy_file(dejaVuSans(), deep + "/a.ttf");
    std::filesystem::copy_file(dejaVuSansMono(), deep + "/b.ttf");
    FontAtlas* a = FontAtlasCache::atlasForTTF(config(deep + "/a.ttf", 20));
    FontAtlas* b = FontAtlasCache::atlasForTTF(config(deep + "/b.ttf", 20));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    FontAtlasCache::giveBackAtlas(a);
    FontAtlasCache::giveBackAtlas(b);
}

TEST_F(FontAtlasCacheTest, GlyphSetsArePreparedWhenTheAtlasIsMade)
{
    struct Case {
        const char* name;
        GlyphSet glyphs;
        std::string custom;
        size_t letters;
    };
    // The custom string is UTF-8: a, b, c, a again and the three bytes of U+4E2D. The repeated a
    // counts once, which leaves 4 letters. A dynamic set starts empty and is filled as texts ask
    // for letters.
    const Case cases[] = {
        {"dynamic", GlyphSet::DYNAMIC, "", 0},
        {"basic", GlyphSet::BASIC, "", 95},
        {"extended", GlyphSet::EXTENDED, "", 189},
        {"custom", GlyphSet::CUSTOM, "abca\xE4\xB8\xAD", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTFConfig cfg = config(dejaVuSans(), 16);
        cfg.glyphs = c.glyphs;
        cfg.customGlyphs = c.custom;
        FontAtlas* atlas = FontAtlasCache::atlasForTTF(cfg);
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->letters().size(), c.letters);
        FontAtlasCache::giveBackAtlas(atlas);
    }
}

TEST_F(FontAtlasCacheTest, CharMapPlistSpellingsAreKeysOfTheirOwn)
{
    ScratchDir dir;
    writePageImage(dir / "digits.png", 160, 32);
    std::ofstream(dir / "digits.plist")
        << "<plist><dict><key>textureFilename</key><string>digits.png</string>"
           "<key>itemWidth</key><integer>16</integer><key>itemHeight</key><integer>32</integer>"
           "<key>firstChar</key><integer>48</integer></dict></plist>";
    FontAtlas* a = FontAtlasCache::atlasForCharMap(dir / "digits.plist");
    // The same file with "/./" in its path. The path is used as spelled, without being normalised,
    // so this request gets an atlas of its own while repeating the first spelling finds the first
    // atlas.
    FontAtlas* b = FontAtlasCache::atlasForCharMap(dir.path() + "/./digits.plist");
    FontAtlas* again = FontAtlasCache::atlasForCharMap(dir / "digits.plist");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, again);
    // The list holds the first atlas twice, as a and as again, because it was requested twice and
    // carries two references.
    for (FontAtlas* atlas : {a, b, again}) {
        FontAtlasCache::giveBackAtlas(atlas);
    }
}

// An atlas the cache did not make is refused with false and its count stays at 1. Dropping that
// reference would be wrong here, since the object lives on the stack and belongs to the test. Null
// is refused the same way.
TEST_F(FontAtlasCacheTest, ForeignAtlasIsNotTakenBack)
{
    FontAtlas foreign(nullptr);
    EXPECT_FALSE(FontAtlasCache::giveBackAtlas(&foreign));
    EXPECT_EQ(foreign.getReferenceCount(), 1u);
    EXPECT_FALSE(FontAtlasCache::giveBackAtlas(nullptr));
}

// The first request fails because the file does not exist yet. Had the failure been stored under
// the key, the second request with the same config would still get null after the file has
// appeared.
TEST_F(FontAtlasCacheTest, FontsThatCannotBeMadeAreNotCached)
{
    ScratchDir dir;
    const std::string path = dir / "later.ttf";
    EXPECT_EQ(FontAtlasCache::atlasForTTF(config(path, 20)), nullptr);
    std::filesystem::copy_file(dejaVuSans(), path);
    FontAtlas* atlas = FontAtlasCache::atlasForTTF(config(path, 20));
    EXPECT_NE(atlas, nullptr) << "a later request tries again";
    FontAtlasCache::giveBackAtlas(atlas);
}

// Stands in for the labels on an atlas: gives it back on the purge event and
// asks for a new one with its config on the reset event.
struct AtlasUser {
    TTFConfig cfg;
    FontAtlas* atlas = nullptr;
    // The address of the atlas given back, kept between the two events purely for comparison. It
    // must not be dereferenced, as the atlas may be gone by then.
    FontAtlas* purged = nullptr;

    // Both listeners capture this, so an AtlasUser has to stay at its address for as long as
    // events can reach it.
    void listen(EventDispatcher* dispatcher)
    {
        dispatcher->addCustomEventListener(FontAtlas::CMD_PURGE_FONTATLAS, [this](EventCustom* event) {
            // Every user hears the event of every atlas, so each one compares the address in the
            // user data with its own and ignores the rest.
            if (event->getUserData() == atlas) {
                purged = atlas;
                FontAtlasCache::giveBackAtlas(atlas);
            }
        });
        dispatcher->addCustomEventListener(FontAtlas::CMD_RESET_FONTATLAS, [this](EventCustom* event) {
            if (purged && event->getUserData() == purged) {
                // Cleared before the new request, so that a later reset event carrying the same
                // address cannot make this user take a second reference.
                purged = nullptr;
                atlas = FontAtlasCache::atlasForTTF(cfg);
            }
        });
    }
};

// Users 0 and 1 share one atlas and user 2 has another, which covers both a purge with several
// holders and one with a single holder. The events are handled inside the purge call, so the new
// pointers are in place when it returns.
TEST_F(FontAtlasCacheTest, PurgeHandsEveryTrueTypeUserAFreshAtlas)
{
    AtlasUser users[3];
    users[0].cfg = config(dejaVuSans(), 20);
    users[1].cfg = config(dejaVuSans(), 20);
    users[2].cfg = config(dejaVuSansMono(), 14);
    for (AtlasUser& user : users) {
        user.atlas = FontAtlasCache::atlasForTTF(user.cfg);
        ASSERT_NE(user.atlas, nullptr);
        // Renders the letter o, which serves as the mark of an atlas from before the purge.
        user.atlas->prepareLetters(u"old");
        user.listen(director->getEventDispatcher());
    }
    ScratchDir dir;
    writePageImage(dir / "map.png", 160, 32);
    FontAtlas* charMap = FontAtlasCache::atlasForCharMap(dir / "map.png", 16, 32, '0');
    ASSERT_NE(charMap, nullptr);

    FontAtlasCache::purgeCachedData();

    LetterDefinition unused;
    for (AtlasUser& user : users) {
        ASSERT_NE(user.atlas, nullptr);
        EXPECT_FALSE(user.atlas->findLetter('o', unused)) << "rebuilt from scratch";
    }
    EXPECT_EQ(users[0].atlas, users[1].atlas) << "still shared";
    EXPECT_NE(users[0].atlas, users[2].atlas);
    EXPECT_EQ(users[0].atlas->getReferenceCount(), 2u);
    // This lookup takes a reference of its own on top of the first one, which is why the character
    // map is given back twice at the end.
    EXPECT_EQ(FontAtlasCache::atlasForCharMap(dir / "map.png", 16, 32, '0'), charMap)
        << "character maps are left as they are";

    for (AtlasUser& user : users) {
        EXPECT_TRUE(FontAtlasCache::giveBackAtlas(user.atlas));
    }
    FontAtlasCache::giveBackAtlas(charMap);
    FontAtlasCache::giveBackAtlas(charMap);
}

} // namespace
} // namespace fw::test
