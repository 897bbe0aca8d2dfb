// The sprite-frame cache: sheets of every format, aliases, polygons, texture
// paths and pixel formats, nine-patch frames, reloading, removal, bad sheets.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "LogCapture.h"
#include "NinePatchFixture.h"
#include "SheetTestSupport.h"
#include "renderer/NinePatchImageParser.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace fw::test {
namespace {

using SpriteFrameCacheTest = SheetTest;

// Checks the sprite-frame cache from the outside: a test writes pictures and property lists into
// its own folder, loads them through the shared cache and looks the frames up by name. The helpers
// build format 0 and format 3 entries, while formats 1 and 2 come from frame1. The cache is a
// singleton and is fetched anew on each call of this accessor, so no test keeps a pointer to it
// across a director reset. Frames belong to the cache and the autorelease pool, so tests that
// compare one after a removal or reload retain it first.
SpriteFrameCache* frames()
{
    return SpriteFrameCache::getInstance();
}

// Format 0 spells the rect out as separate numbers instead of a "{{x,y},{w,h}}" string. The offset
// is fixed, and the original size may be passed negative to test how it is read.
Value format0Frame(float x, float y, float w, float h, int originalWidth, int originalHeight)
{
    ValueMap f;
    f["x"] = Value(x);
    f["y"] = Value(y);
    f["width"] = Value(w);
    f["height"] = Value(h);
    f["offsetX"] = Value(1.5f);
    f["offsetY"] = Value(-2.0f);
    f["originalWidth"] = Value(originalWidth);
    f["originalHeight"] = Value(originalHeight);
    return Value(f);
}

// A format-3 entry of a 4 x 4 picture at (2, 1) in the texture.
ValueMap format3Frame(Value aliases)
{
    ValueMap f;
    f["spriteSize"] = text("{4,4}");
    f["spriteOffset"] = text("{1,-1}");
    f["spriteSourceSize"] = text("{6,8}");
    // The 9 x 9 size differs from spriteSize on purpose: a reader that took the size from here
    // would give a 9 x 9 frame and fail the format test.
    f["textureRect"] = text("{{2,1},{9,9}}");
    f["textureRotated"] = Value(true);
    // A null value leaves the key out altogether, which is not the same as texts({}), a list that
    // is present but empty.
    if (!aliases.isNull()) {
        f["aliases"] = aliases;
    }
    return f;
}

// One picture serves four sheets, one per format, each holding a single frame under its own name.
// The expectations then show which key of each format feeds which property.
TEST_F(SpriteFrameCacheTest, ReadsEachFormatIntoPixelFrames)
{
    writePng("all.png", 16, 16);
    // Format 2 is built as a format 1 entry plus the rotated flag.
    ValueMap f2 = frame1(3, 4, 5, 6).asValueMap();
    f2["rotated"] = Value(true);
    writePlist("f0.plist", sheet({{"zero", format0Frame(1, 2, 3, 4, -7, 9)}}, metadata(0, "all.png")));
    writePlist("f1.plist", sheet({{"one", frame1(3, 4, 5, 6)}}, metadata(1, "all.png")));
    writePlist("f2.plist", sheet({{"two", Value(f2)}}, metadata(2, "all.png")));
    writePlist("f3.plist", sheet({{"three", Value(format3Frame(texts({})))}}, metadata(3, "all.png")));
    // The sheets are loaded one after another into the same cache, so the lookups below also show
    // that a later sheet leaves earlier frames in place.
    for (const char* plist : {"f0.plist", "f1.plist", "f2.plist", "f3.plist"}) {
        frames()->addSpriteFramesWithFile(plist);
        EXPECT_TRUE(frames()->isSpriteFramesWithFileLoaded(plist)) << plist;
    }

    SpriteFrame* zero = frames()->getSpriteFrameByName("zero");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->getRectInPixels(), Rect(1, 2, 3, 4));
    EXPECT_EQ(zero->getOffsetInPixels(), Vec2(1.5f, -2.0f));
    EXPECT_EQ(zero->getOriginalSizeInPixels(), Size(7, 9)); // negative sizes count by magnitude
    EXPECT_FALSE(zero->isRotated());
    EXPECT_NE(zero->getTexture(), nullptr);

    SpriteFrame* one = frames()->getSpriteFrameByName("one");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->getRectInPixels(), Rect(3, 4, 5, 6));
    EXPECT_FALSE(one->isRotated());
    ASSERT_NE(frames()->getSpriteFrameByName("two"), nullptr);
    // Only the flag is checked; the rect string has the same shape as in format 1.
    EXPECT_TRUE(frames()->getSpriteFrameByName("two")->isRotated());

    SpriteFrame* three = frames()->getSpriteFrameByName("three");
    ASSERT_NE(three, nullptr);
    // Origin from the texture rect, size from the sprite size.
    EXPECT_EQ(three->getRectInPixels(), Rect(2, 1, 4, 4));
    EXPECT_EQ(three->getOffsetInPixels(), Vec2(1, -1));
    EXPECT_EQ(three->getOriginalSizeInPixels(), Size(6, 8));
    EXPECT_TRUE(three->isRotated());
    // The entry has neither mesh lists nor an anchor, and their absence must not produce default
    // ones.
    EXPECT_FALSE(three->hasPolygonInfo());
    EXPECT_FALSE(three->hasAnchorPoint());
}

// A name that is already cached keeps its frame when another sheet brings it again, while the
// other names of that second sheet are still added.
TEST_F(SpriteFrameCacheTest, FirstLoadedSheetWinsAName)
{
    // Neither sheet names a texture, so each needs a picture with its own base name beside it.
    writePng("a.png", 8, 8);
    writePng("b.png", 8, 8);
    writePlist("a.plist", sheet({{"shared", frame1(0, 0, 2, 2)}}, metadata(1)));
    writePlist("b.plist", sheet({{"shared", frame1(4, 4, 3, 3)}, {"own", frame1(1, 1, 1, 1)}}, metadata(1)));
    frames()->addSpriteFramesWithFile("a.plist");
    frames()->addSpriteFramesWithFile("b.plist");

    ASSERT_NE(frames()->getSpriteFrameByName("shared"), nullptr);
    // The rect tells the two apart: (0,0,2,2) is from the first sheet, (4,4,3,3) would be from the
    // second.
    EXPECT_EQ(frames()->getSpriteFrameByName("shared")->getRectInPixels(), Rect(0, 0, 2, 2));
    EXPECT_NE(frames()->getSpriteFrameByName("own"), nullptr);
    EXPECT_EQ(frames()->getSpriteFrameByName("missing"), nullptr);
}

// Aliases lead to the same frame object rather than to copies, and the mesh strings are turned
// into vertices, texture coordinates and indices.
TEST_F(SpriteFrameCacheTest, Format3FrameIsFoundByEachAliasWithPolygonAndAnchor)
{
    writePng("hero.png", 8, 8);
    ValueMap hero = format3Frame(texts({"walk-1", "idle"}));
    // The mesh is flipped against this height, so it replaces the helper's 8 with the 6 that the
    // vertices span.
    hero["spriteSourceSize"] = text("{4,6}");
    // A quad as x y pairs, four corners, cut into the triangles 0-1-2 and 0-2-3 that share an
    // edge.
    hero["vertices"] = text("0 0 4 0 4 6 0 6");
    hero["verticesUV"] = text("2 1 6 1 6 7 2 7");
    hero["triangles"] = text("0 1 2 0 2 3");
    hero["anchor"] = text("{0.25,0.75}");
    ValueMap meta = metadata(3);
    // Texture coordinates are given in pixels and divided by this size, so it must be in the
    // metadata for the fractions below.
    meta["size"] = text("{8,8}");
    writePlist("hero.plist", sheet({{"hero", Value(hero)}}, meta));
    frames()->addSpriteFramesWithFile("hero.plist");

    SpriteFrame* frame = frames()->getSpriteFrameByName("hero");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frames()->getSpriteFrameByName("walk-1"), frame);
    EXPECT_EQ(frames()->getSpriteFrameByName("idle"), frame);
    EXPECT_TRUE(frame->hasAnchorPoint());
    EXPECT_EQ(frame->getAnchorPoint(), Vec2(0.25f, 0.75f));

    ASSERT_TRUE(frame->hasPolygonInfo());
    const PolygonInfo& info = frame->getPolygonInfo();
    ASSERT_EQ(info.triangles.vertCount, 4);
    ASSERT_EQ(info.triangles.indexCount, 6);
    // y counts down from the top of the untrimmed 6-pixel-high picture.
    EXPECT_EQ(info.triangles.verts[0].vertices, Vec3(0, 6, 0));
    // Corner 2 is (4, 6) in the list, so its height becomes 6 - 6 = 0, just as corner 0 goes from
    // 0 to 6.
    EXPECT_EQ(info.triangles.verts[2].vertices, Vec3(4, 0, 0));
    // Pair 1 of the list is (6, 1) on an 8 x 8 texture: 6 / 8 = 0.75 and 1 / 8 = 0.125.
    EXPECT_FLOAT_EQ(info.triangles.verts[1].texCoords.u, 6.0f / 8.0f);
    EXPECT_FLOAT_EQ(info.triangles.verts[1].texCoords.v, 1.0f / 8.0f);
    EXPECT_EQ(info.triangles.verts[3].colors, Color4B(255, 255, 255, 255));
    EXPECT_EQ(info.triangles.indices[5], 3);
    EXPECT_EQ(info.getRect(), Rect(0, 0, 4, 6));
}

// The mesh lists come from the sheet and need not agree with each other. Drawing follows the
// indices without further checks against the sheet, so a mesh with mismatched lists is rejected as
// a whole.
TEST_F(SpriteFrameCacheTest, PolygonThatWouldReadPastItsListsIsDropped)
{
    // The description doubles as the frame's name in the sheet, which ties a failure message to
    // its case.
    struct Case {
        const char* what;
        const char* vertices;
        const char* uv;
        const char* triangles;
    };
    // A sound mesh here would be six numbers in both lists, which makes three vertices, with
    // indices 0 to 2. Each case breaks one of these rules; in the last one there are no vertices
    // at all, so even index 0 is out of range.
    const Case cases[] = {
        {"uv shorter than vertices", "0 0 4 0 4 4", "0 0 4 0", "0 1 2"},
        {"index past the vertices", "0 0 4 0 4 4", "0 0 4 0 4 4", "0 1 3"},
        {"negative index", "0 0 4 0 4 4", "0 0 4 0 4 4", "0 -1 2"},
        {"odd vertex list", "0 0 4 0 4", "0 0 4 0 4 4", "0 1 2"},
        {"empty vertex list", "", "", "0"},
    };
    writePng("poly.png", 8, 8);
    ValueMap entries;
    for (const Case& c : cases) {
        ValueMap f = format3Frame(texts({}));
        f["vertices"] = text(c.vertices);
        f["verticesUV"] = text(c.uv);
        f["triangles"] = text(c.triangles);
        entries[c.what] = Value(f);
    }
    ValueMap meta = metadata(3);
    // The size is supplied as for a good mesh, so a missing size cannot be the reason the mesh is
    // dropped.
    meta["size"] = text("{8,8}");
    writePlist("poly.plist", sheet(entries, meta));
    frames()->addSpriteFramesWithFile("poly.plist");
    for (const Case& c : cases) {
        SpriteFrame* frame = frames()->getSpriteFrameByName(c.what);
        ASSERT_NE(frame, nullptr) << c.what; // the frame stays, without a mesh
        EXPECT_FALSE(frame->hasPolygonInfo()) << c.what;
    }
}

// Without a texture name the sheet's own path is used with the extension changed to .png. A name
// in the metadata is taken relative to the sheet's folder: art/pics.png in ui/named.plist means
// ui/art/pics.png.
TEST_F(SpriteFrameCacheTest, TexturePathComesFromTheSheetNameOrItsMetadata)
{
    writePng("ui/icons.png", 4, 4);
    writePng("ui/art/pics.png", 4, 4);
    writePlist("ui/icons.plist", sheet({{"icon", frame1(0, 0, 2, 2)}}, metadata(1)));
    writePlist("ui/named.plist", sheet({{"named", frame1(0, 0, 2, 2)}}, metadata(1, "art/pics.png")));
    frames()->addSpriteFramesWithFile("ui/icons.plist");
    frames()->addSpriteFramesWithFile("ui/named.plist");

    TextureCache* cache = director->getTextureCache();
    ASSERT_NE(frames()->getSpriteFrameByName("icon"), nullptr);
    EXPECT_EQ(frames()->getSpriteFrameByName("icon")->getTexture(), cache->getTextureForKey("ui/icons.png"));
    // Rules out that the comparison above merely matched two null pointers.
    EXPECT_NE(cache->getTextureForKey("ui/icons.png"), nullptr);
    ASSERT_NE(frames()->getSpriteFrameByName("named"), nullptr);
    EXPECT_EQ(frames()->getSpriteFrameByName("named")->getTexture(), cache->getTextureForKey(full("ui/art/pics.png")));
}

TEST_F(SpriteFrameCacheTest, TextureNamesThatLeaveTheGameFoldersAreRefused)
{
    // The picture exists inside the game's folder and in a folder beside it,
    // so only the refusal keeps the outside one from being loaded. A name
    // that climbs out and back in stays inside (last: it loads the picture).
    writePng("secret.png", 4, 4);
    writePng("art/pics.png", 4, 4);
    char pattern[] = "/tmp/fw_outside_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string outside = pattern;
    std::filesystem::copy_file(full("secret.png"), outside + "/secret.png");
    // Both folders sit directly under /tmp, so one step up and down again reaches the picture from
    // the game's folder.
    const std::string beside = "../" + std::filesystem::path(outside).filename().string() + "/secret.png";
    // The refused names are a climb out, the same climb hidden behind a real folder, an absolute
    // path (even to a picture inside the folder) and a backslash. The names that load come last,
    // because the final one puts secret.png into the texture cache and the null checks of the
    // refused cases would then fail.
    const struct {
        std::string named;
        bool loaded;
    } cases[] = {
        {beside, false},
        {"art/../" + beside, false},
        {full("secret.png"), false},
        {"..\\secret.png", false},
        {"art/pics.png", true},
        {"../" + std::filesystem::path(folder).filename().string() + "/secret.png", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        // The same sheet name is reused on each pass, so the previous frames must go first;
        // otherwise an old "framed" could answer for the new sheet.
        frames()->removeSpriteFrames();
        writePlist("sheet.plist", sheet({{"framed", frame1(0, 0, 2, 2)}}, metadata(1, c.named)));
        // Created inside the loop so that the count covers this load alone.
        LogCapture logs;
        frames()->addSpriteFramesWithFile("sheet.plist");
        EXPECT_EQ(frames()->getSpriteFrameByName("framed") != nullptr, c.loaded);
        EXPECT_EQ(logs.countContaining("is refused"), c.loaded ? 0u : 1u);
        if (!c.loaded) {
            // A missing frame is not enough: the picture must not have been loaded as a texture
            // either, under the outside path or the inside one.
            EXPECT_EQ(director->getTextureCache()->getTextureForKey(outside + "/secret.png"), nullptr);
            EXPECT_EQ(director->getTextureCache()->getTextureForKey(full("secret.png")), nullptr);
        }
    }
    // The fixture's TearDown removes only its own folder.
    std::filesystem::remove_all(outside);
}

// A sheet can ask for a pixel format of its own. The loader may change the global default while
// decoding, but must put back the value it found.
TEST_F(SpriteFrameCacheTest, SheetPixelFormatDecodesItsTextureAndRestoresTheDefault)
{
    writePng("low.png", 4, 4);
    ValueMap meta = metadata(1);
    meta["pixelFormat"] = text("RGBA4444");
    writePlist("low.plist", sheet({{"low", frame1(0, 0, 4, 4)}}, meta));
    const Texture2D::PixelFormat before = Texture2D::getDefaultAlphaPixelFormat();
    // Set to something other than the sheet's format, so that a default left at RGBA4444 after the
    // load would be noticed.
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB565);

    frames()->addSpriteFramesWithFile("low.plist");

    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), Texture2D::PixelFormat::RGB565);
    // Put back before the next ASSERT, which leaves the test on failure and would let RGB565 leak
    // into later tests.
    Texture2D::setDefaultAlphaPixelFormat(before);
    ASSERT_NE(frames()->getSpriteFrameByName("low"), nullptr);
    EXPECT_EQ(frames()->getSpriteFrameByName("low")->getTexture()->getPixelFormat(), Texture2D::PixelFormat::RGBA4444);
}

// The cap insets must be parsed from the frame's part of the texture, not from the whole picture.
// The nine-patch therefore sits away from the left edge, next to empty pixels.
TEST_F(SpriteFrameCacheTest, NinePatchFrameGetsCapInsetsFromItsRegion)
{
    // A 4 x 4 picture with its border at x = 3 of a 10 x 6 texture; the band
    // covers picture columns 1-2 and row 2.
    const NinePatchPicture picture = makeNinePatch(4, 4, 1, 2, 2, 2);
    std::vector<unsigned char> rgba(10 * 6 * 4, 0);
    // Copies the picture row by row into a wider one, three pixels in. Row 1, for example, starts
    // at byte (1 * 10 + 3) * 4 = 52.
    for (int y = 0; y < picture.height; ++y) {
        std::copy_n(&picture.rgba[static_cast<size_t>(y) * picture.width * 4], picture.width * 4,
                    &rgba[(static_cast<size_t>(y) * 10 + 3) * 4]);
    }
    writePng("patch.png", 10, 6, rgba);
    writePlist("patch.plist",
               sheet({{"button.9.png", frame1(3, 0, 6, 6)}, {"plain.png", frame1(0, 0, 2, 2)}}, metadata(1)));
    frames()->addSpriteFramesWithFile("patch.plist");

    // The same picture on its own gives the insets the frame's region must give.
    auto* alone = new Image();
    ASSERT_TRUE(alone->initWithRawData(picture.rgba.data(), static_cast<ssize_t>(picture.rgba.size()), picture.width,
                                       picture.height, 8));
    // The parser gets the full 6 x 6 area, border included, which is the same area the sheet's
    // frame covers at x = 3.
    const Rect expected = NinePatchImageParser(alone, Rect(0, 0, 6, 6), false).parseCapInset();
    alone->release();
    // Without this, a parser that finds nothing in either place would make the comparison below
    // pass with two empty rects.
    ASSERT_NE(expected, Rect::ZERO);

    SpriteFrame* button = frames()->getSpriteFrameByName("button.9.png");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTexture()->getSpriteFrameCapInset(button), expected);
    SpriteFrame* plain = frames()->getSpriteFrameByName("plain.png");
    // A frame without the .9.png ending gets no insets, although it lives on the same texture.
    EXPECT_EQ(plain->getTexture()->getSpriteFrameCapInset(plain), Rect::ZERO);
}

// The return value tells whether the sheet was known, not whether the reload worked: an unknown
// sheet gives false, a known one gives true even when its picture cannot be read.
TEST_F(SpriteFrameCacheTest, ReloadTextureOfUnknownFailedAndGoodSheets)
{
    EXPECT_FALSE(frames()->reloadTexture("never.plist"));

    writePng("sheet.png", 4, 4);
    writePlist("sheet.plist", sheet({{"s", frame1(0, 0, 2, 2)}}, metadata(1)));
    frames()->addSpriteFramesWithFile("sheet.plist");
    SpriteFrame* before = frames()->getSpriteFrameByName("s");
    ASSERT_NE(before, nullptr);
    // Keeps the old frame alive through the reload. If it were freed, the new frame could land at
    // the same address and the pointer comparison below would mean nothing.
    before->retain();

    // A good reload rebuilds the frames on the reloaded texture.
    EXPECT_TRUE(frames()->reloadTexture("sheet.plist"));
    EXPECT_TRUE(frames()->isSpriteFramesWithFileLoaded("sheet.plist"));
    ASSERT_NE(frames()->getSpriteFrameByName("s"), nullptr);
    EXPECT_NE(frames()->getSpriteFrameByName("s"), before);
    before->release();

    // The picture is gone: the reload still answers true but forgets the sheet.
    std::filesystem::remove(full("sheet.png"));
    EXPECT_TRUE(frames()->reloadTexture("sheet.plist"));
    // The loaded mark is the only sign of the failed reload, so callers who need to know must ask
    // for it.
    EXPECT_FALSE(frames()->isSpriteFramesWithFileLoaded("sheet.plist"));
}

// When the sheet parses but its frames entry is no longer a dictionary, there is nothing to
// rebuild from, and the frames loaded earlier stay available.
TEST_F(SpriteFrameCacheTest, ReloadOfASheetWhoseFramesWentBadKeepsWhatIsThere)
{
    writePng("turn.png", 4, 4);
    writePlist("turn.plist", sheet({{"t", frame1(0, 0, 2, 2)}}, metadata(1)));
    frames()->addSpriteFramesWithFile("turn.plist");
    ValueMap bad;
    bad["frames"] = text("not a dictionary");
    // Overwrites the sheet that is already loaded, so the reload meets different content under the
    // same name.
    writePlist("turn.plist", bad);
    FileUtils::getInstance()->purgeCachedEntries();

    EXPECT_TRUE(frames()->reloadTexture("turn.plist"));
    EXPECT_NE(frames()->getSpriteFrameByName("t"), nullptr);
}

// Faults are contained at the level where they occur: a bad entry costs only itself, and a bad
// sheet costs only its own frames. Loading them in one row also shows that none stops the next.
TEST_F(SpriteFrameCacheTest, BadSheetsAndEntriesAreSkipped)
{
    writePng("bad.png", 4, 4);
    ValueMap frameList;
    frameList["ok"] = frame1(0, 0, 1, 1);
    // Neither a number nor a list can be read as a frame dictionary; "ok" in the same sheet must
    // still arrive.
    frameList["number"] = Value(5);
    frameList["list"] = texts({"a"});
    writePlist("entries.plist", sheet(frameList, metadata(1, "bad.png")));
    // The entry itself is well formed, so only the format number 7 can keep "future" out.
    writePlist("unknown.plist", sheet({{"future", frame1(0, 0, 1, 1)}}, metadata(7, "bad.png")));
    ValueMap notFrames;
    notFrames["frames"] = texts({"x"});
    writePlist("notframes.plist", notFrames);
    // A format-3 entry without an alias list is loaded with no aliases.
    writePlist("noalias.plist", sheet({{"lonely", Value(format3Frame(Value()))}}, metadata(3, "bad.png")));

    for (const char* plist : {"entries.plist", "unknown.plist", "notframes.plist", "noalias.plist", "absent.plist"}) {
        frames()->addSpriteFramesWithFile(plist);
    }
    EXPECT_NE(frames()->getSpriteFrameByName("ok"), nullptr);
    EXPECT_EQ(frames()->getSpriteFrameByName("number"), nullptr);
    EXPECT_EQ(frames()->getSpriteFrameByName("list"), nullptr);
    EXPECT_EQ(frames()->getSpriteFrameByName("future"), nullptr);
    EXPECT_NE(frames()->getSpriteFrameByName("lonely"), nullptr);
    // Being marked as loaded does not mean that frames were added: the unknown format gave none,
    // yet the sheet counts as read.
    EXPECT_TRUE(frames()->isSpriteFramesWithFileLoaded("unknown.plist"));
    EXPECT_FALSE(frames()->isSpriteFramesWithFileLoaded("absent.plist")); // no full path, nothing done
}

// A removal that takes some of a sheet's frames must also clear its loaded mark, or a later load
// would be skipped and the frames would stay missing.
TEST_F(SpriteFrameCacheTest, RemovalForgetsLoadedSheetsSoTheyAreReadAgain)
{
    writePng("r.png", 4, 4);
    writePlist("r.plist", sheet({{"kept", frame1(0, 0, 1, 1)}, {"dropped", frame1(1, 1, 1, 1)}}, metadata(1)));
    frames()->addSpriteFramesWithFile("r.plist");
    SpriteFrame* kept = frames()->getSpriteFrameByName("kept");
    ASSERT_NE(kept, nullptr);
    // This extra reference is what makes the frame count as used when unused frames are removed.
    kept->retain();
    // Fresh frames are still referenced by the autorelease pool, so without this "dropped" would
    // look used and survive.
    PoolManager::getInstance()->getCurrentPool()->clear(); // only the cache holds the others now

    frames()->removeUnusedSpriteFrames();
    EXPECT_EQ(frames()->getSpriteFrameByName("dropped"), nullptr);
    EXPECT_EQ(frames()->getSpriteFrameByName("kept"), kept);
    EXPECT_FALSE(frames()->isSpriteFramesWithFileLoaded("r.plist"));

    frames()->addSpriteFramesWithFile("r.plist"); // brings back only the missing one
    // The same pointer as before: loading again skips names that are present, so sprites that hold
    // the frame keep sharing it with the cache.
    EXPECT_EQ(frames()->getSpriteFrameByName("kept"), kept);
    EXPECT_NE(frames()->getSpriteFrameByName("dropped"), nullptr);

    // Goes by the names listed in the file, so "kept" leaves the cache although the test still
    // holds it.
    frames()->removeSpriteFramesFromFile("r.plist");
    EXPECT_EQ(frames()->getSpriteFrameByName("kept"), nullptr);
    EXPECT_FALSE(frames()->isSpriteFramesWithFileLoaded("r.plist"));
    kept->release();
}

// Loads through an explicit texture path, a ready texture and sheet text, then removes step by
// step. After each removal the test looks for a frame that must be gone and, where one is left,
// for another that must remain.
TEST_F(SpriteFrameCacheTest, OtherLoadersAndRemovalByTextureAndName)
{
    writePng("given.png", 4, 4);
    writePng("other.png", 4, 4);
    // No picture called ignored.png is written, so the frame can only get a texture from the path
    // passed to the loader.
    writePlist("by-path.plist", sheet({{"p1", frame1(0, 0, 1, 1)}}, metadata(1, "ignored.png")));
    writePlist("by-texture.plist", sheet({{"t1", frame1(0, 0, 1, 1)}}, metadata(1)));
    Texture2D* other = director->getTextureCache()->addImage("other.png");
    ASSERT_NE(other, nullptr);

    frames()->addSpriteFramesWithFile("by-path.plist", "given.png");
    frames()->addSpriteFramesWithFile("by-texture.plist", other);
    ValueMap content = sheet({{"c1", frame1(0, 0, 1, 1)}, {"c2", frame1(1, 0, 1, 1)}}, metadata(1));
    writePlist("content.plist", content);
    // The local name hides the text() helper for the rest of this test.
    const std::string text = FileUtils::getInstance()->getStringFromFile(full("content.plist"));
    frames()->addSpriteFramesWithFileContent(text, other);

    ASSERT_NE(frames()->getSpriteFrameByName("p1"), nullptr);
    // given.png is already in the texture cache by now, so addImage hands back the cached texture
    // and the pointers can be compared.
    EXPECT_EQ(frames()->getSpriteFrameByName("p1")->getTexture(), director->getTextureCache()->addImage("given.png"));
    EXPECT_TRUE(frames()->isSpriteFramesWithFileLoaded("by-path.plist"));
    EXPECT_TRUE(frames()->isSpriteFramesWithFileLoaded("by-texture.plist"));
    EXPECT_EQ(frames()->getSpriteFrameByName("c2")->getTexture(), other);

    frames()->removeSpriteFramesFromFileContent(text);
    EXPECT_EQ(frames()->getSpriteFrameByName("c1"), nullptr);
    // "t1" sits on the same texture as "c1", but removal by content follows names only.
    EXPECT_NE(frames()->getSpriteFrameByName("t1"), nullptr);
    // Removal by texture takes "t1" and leaves "p1", which is on given.png.
    frames()->removeSpriteFramesFromTexture(other);
    EXPECT_EQ(frames()->getSpriteFrameByName("t1"), nullptr);
    EXPECT_NE(frames()->getSpriteFrameByName("p1"), nullptr);

    frames()->removeSpriteFrameByName("p1");
    EXPECT_EQ(frames()->getSpriteFrameByName("p1"), nullptr);
    // Taking out a single frame by name is enough to clear the sheet's loaded mark, so the sheet
    // can be loaded again.
    EXPECT_FALSE(frames()->isSpriteFramesWithFileLoaded("by-path.plist"));
}

// The cache must not outlive the director: frames added by code before the reset are not found
// after it.
TEST_F(SpriteFrameCacheTest, DirectorResetDropsTheCache)
{
    frames()->addSpriteFrame(SpriteFrame::createWithTexture(nullptr, Rect(0, 0, 1, 1)), "by-code");
    ASSERT_NE(frames()->getSpriteFrameByName("by-code"), nullptr);
    purgeDirector();
    // The fixture's pointer refers to the purged director, so it is renewed before anything uses
    // it again. The lookup after it goes through getInstance and reaches the cache as it is after
    // the reset.
    director = Director::getInstance();
    EXPECT_EQ(frames()->getSpriteFrameByName("by-code"), nullptr);
}

} // namespace
} // namespace fw::test
