// The TMX reader: map, tileset, layer and object records from documents our
// writer makes; every data encoding; the rules for repeated properties,
// external tilesets and relative names; and what malformed documents leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "2d/tilemaps/TMXMapInfo.h"
#include "LogCapture.h"
#include "TileMapTestSupport.h"
#include "base/Configuration.h"
#include "base/fwLog.h"

namespace fw::test {
namespace {

using TMXMapInfoTest = TileMapReaderTest;

// Six cells fill a 3 x 2 layer. The third is 0, an empty cell, and the fourth has its top bit set,
// so a decoder that went through a signed 32-bit number or dropped the high bits would give back a
// different value.
const std::vector<uint32_t> kSixCells = {1, 2, 0, 0x80000003u, 4, 2};

// Reads a map from a string without writing a file. Names inside the text are resolved against
// `resources`; left empty, they stay as written. The result is null when the text cannot be
// parsed, so tests check it before use.
TMXMapInfo* fromText(const std::string& xml, const std::string& resources = "")
{
    return TMXMapInfo::createWithXML(xml, resources);
}

TEST_F(TMXMapInfoTest, MapAttributesAreRead)
{
    // The expected values are compared with what the getters return as plain integers. `extra`
    // holds further attributes for the map element, placed there as they stand.
    struct Case {
        const char* extra;
        int orientation, axis, index, hexSide;
    };
    const Case cases[] = {
        {"", TMXOrientationOrtho, TMXStaggerAxisY, TMXStaggerIndexEven, 0},
        {"staggeraxis=\"x\" staggerindex=\"odd\" hexsidelength=\"6.9\"", TMXOrientationHex, TMXStaggerAxisX,
         TMXStaggerIndexOdd, 6},
        // Unknown texts leave the defaults.
        {"staggeraxis=\"z\" staggerindex=\"first\"", TMXOrientationIso, TMXStaggerAxisY, TMXStaggerIndexEven, 0},
    };
    // This array runs in step with `cases`: entry i is the orientation the document of case i is
    // written with, so a new case needs a new entry at the same place. In the second pair, the
    // hexagonal map asks for a side length of 6.9 and must report 6, because the fraction is cut
    // off rather than rounded.
    const char* orientations[] = {"orthogonal", "hexagonal", "isometric"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(orientations[i]);
        TMXMapInfo* info = fromText(tmxMap(orientations[i], 7, 5, 32, 16, "", cases[i].extra));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->getOrientation(), cases[i].orientation);
        EXPECT_EQ(info->getStaggerAxis(), cases[i].axis);
        EXPECT_EQ(info->getStaggerIndex(), cases[i].index);
        EXPECT_EQ(info->getHexSideLength(), cases[i].hexSide);
        EXPECT_EQ(info->getMapSize(), Size(7, 5));
        EXPECT_EQ(info->getTileSize(), Size(32, 16));
    }
    // These two need no other attributes. The second shows that an orientation is matched as a
    // whole text: "hexagonal-ish" begins like a known one but falls back to orthogonal.
    EXPECT_EQ(fromText(tmxMap("staggered", 1, 1, 1, 1, ""))->getOrientation(), TMXOrientationStaggered);
    EXPECT_EQ(fromText(tmxMap("hexagonal-ish", 1, 1, 1, 1, ""))->getOrientation(), TMXOrientationOrtho);
}

TEST_F(TMXMapInfoTest, EveryEncodingDecodesTheSameCells)
{
    const std::pair<const char*, TmxEncoding> encodings[] = {{"xml", TmxEncoding::Xml},
                                                             {"csv", TmxEncoding::Csv},
                                                             {"base64", TmxEncoding::Base64},
                                                             {"zlib", TmxEncoding::Zlib},
                                                             {"gzip", TmxEncoding::Gzip}};
    // The same six numbers go through each encoding, so the cells that come out may not depend on
    // how the file stored them. The plain and CSV forms are parsed as text, the other three as
    // packed bytes.
    for (const auto& [name, encoding] : encodings) {
        SCOPED_TRACE(name);
        TMXMapInfo* info = fromText(tmxMap("orthogonal", 3, 2, 8, 8, tmxLayer("ground", 3, 2, kSixCells, encoding)));
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->getLayers().size(), 1);
        const TMXLayerInfo* layer = info->getLayers().at(0);
        ASSERT_NE(layer->_tiles, nullptr);
        // The count is asserted before the next line reads six values through a bare pointer. With
        // fewer cells that read would run past the end of the array.
        ASSERT_EQ(layer->_tileCount, 6);
        EXPECT_EQ(std::vector<uint32_t>(layer->_tiles, layer->_tiles + 6), kSixCells);
    }
}

TEST_F(TMXMapInfoTest, EachDataElementUsesItsOwnEncoding)
{
    // A CSV and a plain layer after a compressed one, and back.
    const std::string body =
        tmxLayer("a", 3, 2, kSixCells, TmxEncoding::Zlib) + tmxLayer("b", 3, 2, kSixCells, TmxEncoding::Csv) +
        tmxLayer("c", 3, 2, kSixCells, TmxEncoding::Xml) + tmxLayer("d", 3, 2, kSixCells, TmxEncoding::Base64);
    // The reader goes through all four layers in one pass, so encoding and compression noted for
    // one data element must not last into the next. If zlib stuck after layer "a", the CSV text of
    // "b" would be treated as compressed bytes and the comparison would fail for "b".
    TMXMapInfo* info = fromText(tmxMap("orthogonal", 3, 2, 8, 8, body));
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getLayers().size(), 4);
    for (const TMXLayerInfo* layer : info->getLayers()) {
        SCOPED_TRACE(layer->_name);
        ASSERT_NE(layer->_tiles, nullptr);
        EXPECT_EQ(std::vector<uint32_t>(layer->_tiles, layer->_tiles + 6), kSixCells);
    }
}

TEST_F(TMXMapInfoTest, DataOfTheWrongLengthFillsExactlyTheLayer)
{
    // `data` is a complete data element, ready to be put inside a layer. `expected` has six values
    // in each case because the layer is 3 x 2, whatever amount of data it was given.
    struct Case {
        const char* name;
        std::string data;
        std::vector<uint32_t> expected;
    };
    // The layer's size rules, not the data's. Two values for six cells leave four zeros, as with
    // 7,8 becoming 7,8,0,0,0,0, and values after the sixth are dropped. The first case also shows
    // that the comma ending a line, followed by a line break, does not add an empty cell between 3
    // and 4.
    const Case cases[] = {
        {"csv, two lines of three with a trailing comma",
         "<data encoding=\"csv\">\n1,2,3,\n4,5,6\n</data>",
         {1, 2, 3, 4, 5, 6}},
        {"csv, short", "<data encoding=\"csv\">7,8</data>", {7, 8, 0, 0, 0, 0}},
        {"csv, long", "<data encoding=\"csv\">1,2,3,4,5,6,7,8,9</data>", {1, 2, 3, 4, 5, 6}},
        {"base64, short", tmxData({9, 9}, 3, TmxEncoding::Base64), {9, 9, 0, 0, 0, 0}},
        {"gzip, long", tmxData({1, 1, 1, 1, 1, 1, 1, 1}, 3, TmxEncoding::Gzip), {1, 1, 1, 1, 1, 1}},
        {"plain, extra tiles", tmxData({1, 2, 3, 4, 5, 6, 7}, 3, TmxEncoding::Xml), {1, 2, 3, 4, 5, 6}},
        {"plain, missing tiles", tmxData({5}, 3, TmxEncoding::Xml), {5, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The layer element is written by hand because its declared size has to disagree with the
        // number of values in `c.data`.
        TMXMapInfo* info = fromText(
            tmxMap("orthogonal", 3, 2, 8, 8, "<layer name=\"l\" width=\"3\" height=\"2\">" + c.data + "</layer>"));
        ASSERT_NE(info, nullptr);
        const TMXLayerInfo* layer = info->getLayers().at(0);
        ASSERT_EQ(layer->_tileCount, 6);
        EXPECT_EQ(std::vector<uint32_t>(layer->_tiles, layer->_tiles + 6), c.expected);
    }
}

TEST_F(TMXMapInfoTest, UndecodableDataLeavesTheLayerWithoutTiles)
{
    // Three different stages fail here: turning the text into bytes, inflating the bytes, and
    // recognising the encoding at all. The outcome is the same for each, a layer record that
    // exists but whose `_tiles` is null, so code using a layer has to check the pointer.
    const char* const data[] = {
        "<data encoding=\"base64\">QQ</data>",                            // an incomplete group
        "<data encoding=\"base64\" compression=\"zlib\">AAAAAAAA</data>", // not a zlib stream
        "<data encoding=\"rle\">1,2,3</data>",                            // an encoding the reader lacks
    };
    for (const char* d : data) {
        SCOPED_TRACE(d);
        // A good layer follows the bad one in the same document, so the test sees both that the
        // bad layer keeps its place at index 0 and that reading goes on after it.
        TMXMapInfo* info = fromText(tmxMap("orthogonal", 3, 2, 8, 8,
                                           std::string("<layer name=\"l\" width=\"3\" height=\"2\">") + d + "</layer>" +
                                               tmxLayer("next", 3, 2, kSixCells)));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->getLayers().at(0)->_tiles, nullptr);
        // What was left of the bad text does not spill into the next layer.
        ASSERT_NE(info->getLayers().at(1)->_tiles, nullptr);
        // Index 3 is the cell with the high bit set. Text left over from the bad layer would shift
        // or replace the values, and this one would no longer match.
        EXPECT_EQ(info->getLayers().at(1)->_tiles[3], kSixCells[3]);
    }
}

TEST_F(TMXMapInfoTest, LayerAttributes)
{
    // The first layer names none of the optional attributes, so it shows the defaults: visible and
    // fully opaque at 255. The second sets all of them.
    const std::string body =
        tmxLayer("shown", 2, 1, {1, 1}) +
        tmxLayer("hidden", 2, 1, {1, 1}, TmxEncoding::Csv, "visible=\"0\" opacity=\"0.5\" x=\"2\" y=\"-1.5\"");
    TMXMapInfo* info = fromText(tmxMap("orthogonal", 2, 1, 8, 8, body));
    ASSERT_NE(info, nullptr);
    const TMXLayerInfo* shown = info->getLayers().at(0);
    EXPECT_TRUE(shown->_visible);
    EXPECT_EQ(shown->_opacity, 255);
    EXPECT_EQ(shown->_layerSize, Size(2, 1));
    const TMXLayerInfo* hidden = info->getLayers().at(1);
    EXPECT_FALSE(hidden->_visible);
    // Opacity is stored as a byte: 0.5 * 255 is 127.5, and the fraction is cut off to give 127.
    EXPECT_EQ(hidden->_opacity, 127);
    // The offset keeps its sign and its fraction, in the units of the file; it is not multiplied
    // by the tile size.
    EXPECT_EQ(hidden->_offset, Vec2(2.0f, -1.5f));
}

TEST_F(TMXMapInfoTest, TileRectanglesComeFromTheGridOfTheImage)
{
    // 10 x 12 tiles with 2 pixels between them and 3 around them.
    auto* tileset = new TMXTilesetInfo();
    // The tileset is reference counted, so it is handed to the autorelease pool and must not be
    // deleted by the test.
    tileset->autorelease();
    tileset->_firstGid = 5;
    tileset->_tileSize = Size(10, 12);
    tileset->_spacing = 2;
    tileset->_margin = 3;
    // The width comes to 51. After the margin of 3 there are 48 pixels, which is four steps of 12,
    // a tile of 10 plus its spacing of 2.
    tileset->_imageSize = Size(3 + 4 * 12, 40); // four tiles a row
    struct Case {
        uint32_t gid;
        Rect expected;
    };
    // The first GID and the flag bits come off before the place is worked out. GID 9 gives 9 - 5 =
    // 4; with four tiles a row that is row 1, column 0, so x is 3 and y is 3 + 1 * (12 + 2) = 17.
    // GID 8 is the last tile of row 0, at x = 3 + 3 * 12 = 39. The flags change how a tile is
    // drawn, not which rectangle it is cut from.
    const Case cases[] = {
        {5, Rect(3, 3, 10, 12)},
        {5 | TMXTileAllFlags, Rect(3, 3, 10, 12)},
        {8, Rect(3 + 3 * 12, 3, 10, 12)},
        {9 | TMXTileHorizontalFlag, Rect(3, 3 + 14, 10, 12)},
        {6 | TMXTileHexagonalTurnFlag, Rect(3 + 12, 3, 10, 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gid);
        EXPECT_EQ(tileset->getRectForGID(c.gid), c.expected);
    }
    // An image narrower than a tile: every tile in row 0, column g.
    tileset->_imageSize = Size(6, 40);
    // No whole tile fits across an image 6 pixels wide, so a count of tiles per row would be zero
    // and could not be divided by. GID 7 is tile 2 of the set and lands at x = 3 + 2 * 12 = 27 in
    // the first row.
    EXPECT_EQ(tileset->getRectForGID(7), Rect(3 + 2 * 12, 3, 10, 12));
}

TEST_F(TMXMapInfoTest, RepeatedPropertiesKeepTheFirstOnRecordsAndTheLastOnObjectsAndTiles)
{
    // The same name is given two values, so the one that survives tells whether the reader inserts
    // or overwrites. The block is then placed under the map, a tile, a layer, an object group and
    // an object.
    const std::string twice = "<properties>" + tmxProperty("p", "first") + tmxProperty("p", "second") + "</properties>";
    const std::string body = twice + "<tileset firstgid=\"3\" tilewidth=\"8\" tileheight=\"8\"><tile id=\"2\">" +
                             twice + "</tile></tileset>" + "<layer name=\"l\" width=\"1\" height=\"1\">" + twice +
                             "<data encoding=\"csv\">1</data></layer>" + "<objectgroup name=\"g\">" + twice +
                             "<object name=\"o\">" + twice + "</object></objectgroup>";
    TMXMapInfo* info = fromText(tmxMap("orthogonal", 1, 1, 8, 8, body));
    ASSERT_NE(info, nullptr);
    // The map, its layers and its object groups keep the value they met first. Objects and tiles,
    // checked below, take the last one. Maps that repeat a name depend on this difference, so both
    // halves are pinned down.
    EXPECT_EQ(info->getProperties().at("p").asString(), "first");
    EXPECT_EQ(info->getLayers().at(0)->getProperties().at("p").asString(), "first");
    TMXObjectGroup* group = info->getObjectGroups().at(0);
    EXPECT_EQ(group->getProperty("p").asString(), "first");
    EXPECT_EQ(group->getObject("o").at("p").asString(), "second");
    ASSERT_EQ(info->getTileProperties().count(5), 1u) << "first GID 3 + id 2";
    EXPECT_EQ(info->getTileProperties().at(5).asValueMap().at("p").asString(), "second");
    // Asking a group for a name it does not have gives a null value, not an error.
    EXPECT_TRUE(group->getProperty("absent").isNull());
}

TEST_F(TMXMapInfoTest, ObjectsCarryTheirKeysInBottomUpPoints)
{
    // The scale factor is set before the text is parsed because the reader divides object
    // positions and sizes by it while reading. Changing it afterwards would not alter the stored
    // numbers.
    director->setContentScaleFactor(2.0f);
    // A 10 x 8 map of 16 x 16 tiles (128 pixels high); the group is offset
    // by one tile to the right and two down.
    const std::string body = "<objectgroup name=\"things\" x=\"1\" y=\"2\">"
                             "<object name=\"door\" type=\"exit\" x=\"20\" y=\"10\" width=\"8\" height=\"6\" id=\"4\"/>"
                             "<object name=\"spot\" x=\"4\" y=\"4\"/>"
                             "<object name=\"fence\" x=\"0\" y=\"0\"><polyline points=\"0,0 5,-3  7\"/></object>"
                             "<object name=\"pond\" x=\"0\" y=\"0\"><polygon points=\"1,2 3,4\"/></object>"
                             "</objectgroup>";
    TMXMapInfo* info = fromText(tmxMap("orthogonal", 10, 8, 16, 16, body));
    // The factor is put back before the first assertion. A failed ASSERT returns from the test at
    // once, and the shared director would otherwise keep the value 2 for whatever runs next.
    director->setContentScaleFactor(1.0f);
    ASSERT_NE(info, nullptr);
    TMXObjectGroup* group = info->getObjectGroups().empty() ? nullptr : info->getObjectGroups().at(0);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getGroupName(), "things");
    // The group's offset is its x and y in tiles times the tile size, 1 * 16 and 2 * 16. It is
    // kept in pixels of the file and not divided by the scale factor.
    EXPECT_EQ(group->getPositionOffset(), Vec2(16, 32));

    const ValueMap door = group->getObject("door");
    EXPECT_EQ(door.at("type").asString(), "exit");
    EXPECT_EQ(door.at("id").asString(), "4");
    EXPECT_FLOAT_EQ(door.at("x").asFloat(), (20 + 16) / 2.0f);
    // The file measures y downwards from the top and the stored point is measured upwards from the
    // bottom. From 128 come off the object's y of 10, the group's offset of 32 and the object's
    // height of 6, which leaves 80, the object's lower edge; halved by the scale factor, that is
    // 40. For x the offset is added, giving 36 / 2 = 18.
    EXPECT_FLOAT_EQ(door.at("y").asFloat(), (128 - 10 - 32 - 6) / 2.0f);
    EXPECT_FLOAT_EQ(door.at("width").asFloat(), 4.0f);
    EXPECT_FLOAT_EQ(door.at("height").asFloat(), 3.0f);

    const ValueMap spot = group->getObject("spot");
    // "spot" was written with only a name and a position, yet all eight keys must be there, so
    // that callers may use at() on them. A missing width reads as the float 0, while a missing gid
    // is present but null.
    for (const char* key : {"name", "type", "width", "height", "gid", "id", "x", "y"}) {
        EXPECT_EQ(spot.count(key), 1u) << key;
    }
    EXPECT_EQ(spot.at("width").getType(), Value::Type::FLOAT);
    EXPECT_EQ(spot.at("width").asFloat(), 0.0f);
    EXPECT_TRUE(spot.at("gid").isNull());

    const ValueVector line = group->getObject("fence").at("polylinePoints").asValueVector();
    ASSERT_EQ(line.size(), 3u);
    // Points of a line get the group's offset added and nothing else: they are not divided by the
    // scale factor, and y still grows downwards. So "5,-3" becomes 21 and 29. The two blanks
    // before "7" do not make an extra point, which is why the line has three.
    EXPECT_EQ(line[1].asValueMap().at("x").asInt(), 5 + 16);
    EXPECT_EQ(line[1].asValueMap().at("y").asInt(), -3 + 32);
    EXPECT_EQ(line[2].asValueMap().count("y"), 0u) << "a pair without a y";
    EXPECT_EQ(group->getObject("pond").at("points").asValueVector().size(), 2u);
    EXPECT_TRUE(group->getObject("nobody").empty());
}

TEST_F(TMXMapInfoTest, ExternalTilesetsTakeTheFirstGIDOfTheirReference)
{
    writeText("maps/forest.tsx", "<?xml version=\"1.0\"?><tileset name=\"forest\" tilewidth=\"8\" tileheight=\"8\">"
                                 "<image source=\"forest.png\"/><tile id=\"1\"><properties>" +
                                     tmxProperty("solid", "1") + "</properties></tile></tileset>");
    writeText("maps/level.tmx",
              tmxMap("orthogonal", 1, 1, 8, 8,
                     tmxTileset(1, 8, 8, "ground.png", 8, 8) + "<tileset firstgid=\"5\" source=\"forest.tsx\"/>" +
                         tmxTileset(9, 8, 8, "sky.png", 8, 8)));
    // The map is read from a file here because the reference "forest.tsx" has to be looked up
    // beside it. The reference itself adds no record: the two inline tilesets and the one read
    // from the file make three, in the order of the map.
    TMXMapInfo* info = TMXMapInfo::create("maps/level.tmx");
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getTilesets().size(), 3);
    const TMXTilesetInfo* forest = info->getTilesets().at(1);
    EXPECT_EQ(forest->_name, "forest");
    // The tileset file carries no first GID of its own, so the 5 can only come from the reference.
    // The tile with id 1 is therefore filed under 5 + 1 = 6 further down.
    EXPECT_EQ(forest->_firstGid, 5);
    EXPECT_EQ(forest->_sourceImage, full("maps/forest.png")) << "images resolve against the map's folder";
    EXPECT_EQ(forest->_originSourceImage, "forest.png");
    EXPECT_EQ(info->getExternalTilesetFileName(), "forest.tsx");
    EXPECT_EQ(info->getTileProperties().count(6), 1u);
    EXPECT_EQ(info->getTilesets().at(2)->_firstGid, 9) << "later tilesets read their own first GID";
}

TEST_F(TMXMapInfoTest, ATilesetFileNamingItselfIsReadOnce)
{
    writeText("loop.tsx", "<tileset name=\"loop\" tilewidth=\"8\" tileheight=\"8\"><tileset source=\"loop.tsx\"/>"
                          "</tileset>");
    writeText("loop.tmx", tmxMap("orthogonal", 1, 1, 8, 8, "<tileset firstgid=\"2\" source=\"loop.tsx\"/>"));
    TMXMapInfo* info = TMXMapInfo::create("loop.tmx");
    ASSERT_NE(info, nullptr);
    // The file refers to itself from inside its own tileset. Following that reference would start
    // the same file again without end, so it is passed over, and only the outer reading leaves a
    // record.
    EXPECT_EQ(info->getTilesets().size(), 1);
}

TEST_F(TMXMapInfoTest, NamesThatLeaveTheGameFoldersAreRefused)
{
    // The same files inside the game's folder and in a folder beside it, so
    // only the refusal keeps the outside ones from being read.
    char pattern[] = "/tmp/fw_outside_XXXXXX";
    // mkdtemp replaces the X's in the array it is given, so `pattern` must be a writable array and
    // holds the real folder name only after this call.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string outside = pattern;
    const std::string tsx = "<tileset name=\"secret\" tilewidth=\"8\" tileheight=\"8\">"
                            "<image source=\"secret.png\"/></tileset>";
    writeTilePicture("secret.png");
    writeText("secret.tsx", tsx);
    std::filesystem::copy_file(full("secret.png"), outside + "/secret.png");
    std::ofstream(outside + "/secret.tsx") << tsx;
    // `here` climbs out of the game's folder and straight back into it, while `beside` ends in the
    // other folder. For `beside` to reach the copies, both folders must share one parent.
    const std::string here = "../" + std::filesystem::path(folder).filename().string() + "/";
    const std::string beside = "../" + std::filesystem::path(outside).filename().string() + "/";
    // `map` is the path the map is written to and opened from. `tileset` says whether `named` is
    // used as the source of a tileset reference or of an image, and `read` whether it should be
    // accepted. Maps in maps/ need one more "../" to reach the same place, because names start
    // from the map's folder. Absolute names are refused even when they point inside, and so is a
    // climb written with a backslash.
    const struct {
        const char* map;
        bool tileset;
        std::string named;
        bool read;
    } cases[] = {
        {"level.tmx", false, beside + "secret.png", false},
        {"level.tmx", false, "maps/../" + beside + "secret.png", false},
        {"maps/level.tmx", false, "../" + beside + "secret.png", false},
        {"level.tmx", false, full("secret.png"), false},
        {"level.tmx", false, "..\\secret.png", false},
        {"level.tmx", false, "secret.png", true},
        // Climbing stays allowed while the path stays inside.
        {"level.tmx", false, here + "secret.png", true},
        {"maps/level.tmx", false, "../secret.png", true},
        {"level.tmx", true, beside + "secret.tsx", false},
        {"maps/level.tmx", true, "../" + beside + "secret.tsx", false},
        {"level.tmx", true, full("secret.tsx"), false},
        {"level.tmx", true, "secret.tsx", true},
        {"maps/level.tmx", true, "../secret.tsx", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.map) + " names " + c.named);
        const std::string tileset =
            c.tileset ? "<tileset firstgid=\"1\" source=\"" + c.named + "\"/>" : tmxTileset(1, 8, 8, c.named, 32, 8);
        writeText(c.map, tmxMap("orthogonal", 1, 1, 8, 8, tileset));
        // The capture starts fresh for each case, before the map is read, so the count at the end
        // of the loop body belongs to this map alone.
        LogCapture logs;
        TMXMapInfo* info = TMXMapInfo::create(c.map);
        ASSERT_NE(info, nullptr);
        // The two refusals leave different traces. A refused tileset file gives no record at all,
        // while a refused image leaves its tileset in the list with an empty `_sourceImage`.
        if (c.tileset) {
            EXPECT_EQ(info->getTilesets().size(), c.read ? 1u : 0u);
        } else {
            ASSERT_EQ(info->getTilesets().size(), 1u);
            EXPECT_EQ(info->getTilesets().at(0)->_sourceImage.empty(), !c.read);
        }
        if (c.read && !info->getTilesets().empty()) {
            // What the layer will open is the file inside.
            const std::string image = info->getTilesets().at(0)->_sourceImage;
            std::error_code missing;
            // The files themselves are compared, not the spelling of their paths, since an
            // accepted path may still contain "..". With an error code passed in, a missing file
            // gives false instead of an exception. When maps/level.tmx names "../secret.tsx", the
            // picture must still be the one next to the tileset file, not one in maps/.
            EXPECT_TRUE(std::filesystem::equivalent(image, full("secret.png"), missing)) << image;
        }
        EXPECT_EQ(logs.countContaining("is refused"), c.read ? 0u : 1u);
    }
    std::filesystem::remove_all(outside);
}

TEST_F(TMXMapInfoTest, WhatTheReaderCannotShowIsRefusedWithOneLine)
{
    const std::string tiles = tmxTileset(1, 8, 8, "tiles.png", 32, 8);
    const std::string layer = tmxLayer("l", 2, 1, {1, 2});
    // A tileset without an image of its own: each of its two tiles brings a picture, and the
    // column count is 0. There is no single sheet from which rectangles could be cut.
    const std::string collection = "<tileset firstgid=\"1\" name=\"set1\" tilewidth=\"8\" tileheight=\"8\" "
                                   "tilecount=\"2\" columns=\"0\"><grid orientation=\"orthogonal\" width=\"1\" "
                                   "height=\"1\"/><tile id=\"0\"><image width=\"8\" height=\"8\" source=\"a.png\"/>"
                                   "</tile><tile id=\"1\"><image width=\"8\" height=\"8\" source=\"b.png\"/></tile>"
                                   "</tileset>";
    // `feature` is text that the logged line must contain. `tilesetDrawn` says whether the tileset
    // keeps its image and `layerRead` whether the layer has tiles; the two are independent, as
    // data that cannot be read spoils only the layer and a tileset that cannot be shown spoils
    // only the tileset.
    const struct {
        const char* what;
        std::string body;
        std::string tsx; // maps/set.tsx, when the map names it
        const char* feature;
        bool tilesetDrawn, layerRead;
    } cases[] = {
        {"zstd",
         tiles + "<layer name=\"l\" width=\"2\" height=\"1\"><data encoding=\"base64\" compression=\"zstd\">"
                 "KLUv/SAIQQAAAQAAAAIAAAA=</data></layer>",
         "", "compression \"zstd\"", true, false},
        {"csv chunks",
         tiles + "<layer name=\"l\" width=\"2\" height=\"1\"><data encoding=\"csv\">"
                 "<chunk x=\"0\" y=\"0\" width=\"1\" height=\"1\">1</chunk>"
                 "<chunk x=\"-16\" y=\"0\" width=\"1\" height=\"1\">2</chunk></data></layer>",
         "", "chunks", true, false},
        {"plain chunks",
         tiles + "<layer name=\"l\" width=\"2\" height=\"1\"><data>"
                 "<chunk x=\"0\" y=\"0\" width=\"1\" height=\"1\"><tile gid=\"1\"/></chunk></data></layer>",
         "", "chunks", true, false},
        {"image collection", collection + layer, "", "image collection", false, true},
        {"image collection in a tileset file", "<tileset firstgid=\"1\" source=\"set.tsx\"/>" + layer,
         "<?xml version=\"1.0\"?>" + collection, "image collection", false, true},
        {"sub-rectangle tiles",
         "<tileset firstgid=\"1\" name=\"set1\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"1\" "
         "columns=\"0\"><tile id=\"0\" x=\"8\" y=\"0\" width=\"8\" height=\"8\"><image width=\"32\" "
         "height=\"8\" source=\"tiles.png\"/></tile></tileset>" +
             layer,
         "", "sub-rectangles", false, true},
        {"image layer",
         tiles + "<imagelayer name=\"sky\"><properties>" + tmxProperty("p", "sky's") +
             "</properties><image source=\"photo.png\" width=\"32\" height=\"8\"/></imagelayer>" + layer,
         "", "image layer \"sky\"", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.tsx.empty()) {
            writeText("maps/set.tsx", c.tsx);
        }
        writeText("maps/level.tmx", tmxMap("orthogonal", 2, 1, 8, 8, c.body));
        LogCapture logs;
        TMXMapInfo* info = TMXMapInfo::create("maps/level.tmx");
        ASSERT_NE(info, nullptr);
        // What is refused still leaves its record, so each map here has one tileset and one layer.
        // Dropping a record would shift the positions of those after it.
        ASSERT_EQ(info->getTilesets().size(), 1);
        ASSERT_EQ(info->getLayers().size(), 1);
        const TMXTilesetInfo* tileset = info->getTilesets().at(0);
        // In the image layer case this also shows that the layer's own picture, photo.png, does
        // not replace the image of the tileset read just before it.
        EXPECT_EQ(tileset->_sourceImage, c.tilesetDrawn ? full("maps/tiles.png") : "");
        EXPECT_EQ(tileset->_firstGid, 1) << "later tilesets keep their ids";
        EXPECT_EQ(info->getLayers().at(0)->_tiles != nullptr, c.layerRead);
        // The image layer has a property "p". As that layer has no record to hold it, the property
        // must be dropped and not end up among those of the map.
        EXPECT_EQ(info->getProperties().count("p"), 0u);
        std::vector<std::string> lines;
        for (const std::string& line : LogCapture::lines()) {
            // Other parts of the engine may log while the map is read, so only lines naming the
            // reader are counted. One line is expected even where the feature occurs twice, as
            // with the two chunks and the two single pictures.
            if (line.find("TMXMapInfo") != std::string::npos) {
                lines.push_back(line);
            }
        }
        ASSERT_EQ(lines.size(), 1u);
        // The line has to name the file in which the feature stands, so for a collection kept in a
        // tileset file that is the .tsx and not the map.
        EXPECT_NE(lines[0].find(full(c.tsx.empty() ? "maps/level.tmx" : "maps/set.tsx")), std::string::npos)
            << lines[0];
        EXPECT_NE(lines[0].find(c.feature), std::string::npos) << lines[0];
    }
}

TEST_F(TMXMapInfoTest, NamesInATextResolveAgainstTheResourcePath)
{
    const std::string body = tmxTileset(1, 8, 8, "a.png", 8, 8) + "<tileset firstgid=\"9\" source=\"x.tsx\"/>";
    const std::string xml = tmxMap("orthogonal", 1, 1, 8, 8, body);
    // The folder is given without a slash at its end, and the reader puts one in: "res" and
    // "a.png" become "res/a.png". Without a folder the name is left alone.
    TMXMapInfo* withPath = fromText(xml, "res");
    ASSERT_NE(withPath, nullptr);
    EXPECT_EQ(withPath->getTilesets().at(0)->_sourceImage, "res/a.png");
    TMXMapInfo* without = fromText(xml);
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(without->getTilesets().at(0)->_sourceImage, "a.png");
    // The name of a tileset file is remembered as the map wrote it, even though this test never
    // creates x.tsx.
    EXPECT_EQ(without->getExternalTilesetFileName(), "x.tsx");
}

TEST_F(TMXMapInfoTest, DocumentsThatCannotBeReadGiveNoInfo)
{
    EXPECT_EQ(TMXMapInfo::create("no-such-map.tmx"), nullptr);
    EXPECT_EQ(fromText(""), nullptr);
    // The layer element is still open when the map closes. Text that is not well formed gives null
    // rather than a record holding the part read so far.
    EXPECT_EQ(fromText("<map width=\"2\"><layer></map>"), nullptr);
    writeText("empty.tmx", "");
    EXPECT_EQ(TMXMapInfo::create("empty.tmx"), nullptr);
}

TEST_F(TMXMapInfoTest, ElementsOutsideTheirContainerAreIgnored)
{
    // Each of these elements normally writes into a container that is absent here, so the reader
    // must not reach for the last layer, tileset or group of an empty list. The order matters for
    // the two properties: the first follows the map's start and belongs to it, the second comes
    // after a stray object.
    const std::string stray = "<map width=\"2\" height=\"1\">" + tmxProperty("kept", "yes") +
                              "<tile gid=\"3\"/><image source=\"x.png\"/><tileoffset x=\"1\" y=\"1\"/>"
                              "<data encoding=\"csv\">1,2</data><object name=\"o\" x=\"1\"/>"
                              "<polygon points=\"1,1\"/>" +
                              tmxProperty("lost", "no object") + "</map>";
    TMXMapInfo* info = fromText(stray);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->getLayers().empty());
    EXPECT_TRUE(info->getTilesets().empty());
    EXPECT_TRUE(info->getObjectGroups().empty());
    EXPECT_EQ(info->getProperties().at("kept").asString(), "yes");
    EXPECT_EQ(info->getProperties().count("lost"), 0u) << "it belonged to the object that had no group";
}

TEST_F(TMXMapInfoTest, HugeLayersAreRefusedRatherThanAllocated)
{
    // The product is 10,000,000,000 cells, about 40 GB at four bytes each and more than a 32-bit
    // integer can hold. The layer record stays, without tiles.
    TMXMapInfo* info = fromText(
        tmxMap("orthogonal", 1, 1, 8, 8, "<layer name=\"l\" width=\"100000\" height=\"100000\"><data/></layer>"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getLayers().at(0)->_tiles, nullptr);
}

// Lines the engine logs while it lives.
struct LogLines {
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> all;
        return all;
    }
    LogLines()
    {
        lines().clear();
        // The text is copied by its length into a string, so the list does not depend on the
        // logger's buffer once the call has returned.
        setLogSink([](const char* line, size_t length) { lines().emplace_back(line, length); });
    }
    ~LogLines() { setLogSink(nullptr); }
    bool contain(const std::string& text) const
    {
        for (const std::string& line : lines()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(TMXMapInfoTest, CompressedDataInflatesNoFurtherThanItsCells)
{
    // An 8 x 8 layer holds 256 bytes of tile ids. Its data here goes on with
    // a mebibyte more and a broken checksum at the end: a reader that
    // inflated it all would find the damage and keep no tiles.
    const std::vector<uint32_t> cells(64, 7);
    // Only the first 64 * 4 = 256 bytes are cells; the 1,048,576 zeros behind them are what the
    // reader should leave alone.
    const std::string bytes = littleEndianWords(cells) + std::string(1 << 20, '\0');
    for (bool gzip : {false, true}) {
        std::string stream = deflateBytes(bytes, gzip);
        // A gzip stream ends with a four-byte checksum and a four-byte length, a zlib stream with
        // a four-byte checksum alone. Going back 8 or 4 bytes therefore reaches the first checksum
        // byte in either form, and turning over all its bits is sure to change it.
        const size_t checksum = gzip ? stream.size() - 8 : stream.size() - 4;
        stream[checksum] = static_cast<char>(stream[checksum] ^ 0xff);
        const std::string data = std::string("<data encoding=\"base64\" compression=\"") + (gzip ? "gzip" : "zlib") +
                                 "\">" + base64Encode(stream) + "</data>";
        TMXMapInfo* info = fromText(
            tmxMap("orthogonal", 8, 8, 8, 8, "<layer name=\"l\" width=\"8\" height=\"8\">" + data + "</layer>"));
        ASSERT_NE(info, nullptr);
        const TMXLayerInfo* layer = info->getLayers().at(0);
        ASSERT_NE(layer->_tiles, nullptr) << gzip;
        EXPECT_EQ(std::vector<uint32_t>(layer->_tiles, layer->_tiles + 64), cells) << gzip;
    }
}

TEST_F(TMXMapInfoTest, LayersPastTheMapsCellLimitAreReadWithoutTiles)
{
    EXPECT_EQ(TMXMapInfo::getMaxCellsSetting(), 2097152);
    const std::vector<uint32_t> cells(64, 1);
    // Cells are added up over the whole map. 1500 * 1500 is 2,250,000, more than the default of
    // 2,097,152. Two layers of 64 make 128, and reaching the limit exactly is allowed. With a
    // limit of 100, "a" takes 64, "b" would bring the sum to 128 and is refused, and "c" fits at
    // 64 + 16 = 80, because a refused layer does not count.
    const struct {
        const char* what;
        int64_t limit; // 0 for the default
        std::string body;
        std::vector<bool> withTiles;
    } cases[] = {
        {"a layer past the default", 0, "<layer name=\"l\" width=\"1500\" height=\"1500\"><data/></layer>", {false}},
        {"layers within the limit",
         128,
         tmxLayer("a", 8, 8, cells, TmxEncoding::Csv) + tmxLayer("b", 8, 8, cells, TmxEncoding::Zlib),
         {true, true}},
        {"the layer that passes it",
         100,
         tmxLayer("a", 8, 8, cells, TmxEncoding::Xml) + tmxLayer("b", 8, 8, cells, TmxEncoding::Base64) +
             tmxLayer("c", 4, 4, std::vector<uint32_t>(16, 1), TmxEncoding::Gzip),
         {true, false, true}},
    };
    for (const auto& c : cases) {
        if (c.limit > 0) {
            Configuration::getInstance()->setValue(TMXMapInfo::kMaxCellsKey, Value(static_cast<double>(c.limit)));
        }
        LogLines log;
        TMXMapInfo* info = fromText(tmxMap("orthogonal", 8, 8, 8, 8, c.body));
        // The setting lives in a shared object, so it is cleared as soon as the map is read and
        // before an assertion can leave the test with the limit still in place.
        Configuration::getInstance()->setValue(TMXMapInfo::kMaxCellsKey, Value());
        ASSERT_NE(info, nullptr) << c.what;
        ASSERT_EQ(info->getLayers().size(), static_cast<ssize_t>(c.withTiles.size())) << c.what;
        for (size_t i = 0; i < c.withTiles.size(); ++i) {
            EXPECT_EQ(info->getLayers().at(static_cast<ssize_t>(i))->_tiles != nullptr, c.withTiles[i])
                << c.what << " " << i;
        }
        // The log must name the setting when at least one layer was refused and must not mention
        // it otherwise, so maps within the limit stay quiet.
        const bool refused = std::find(c.withTiles.begin(), c.withTiles.end(), false) != c.withTiles.end();
        EXPECT_EQ(log.contain("fw.tmx.max_cells"), refused) << c.what;
    }
}

} // namespace
} // namespace fw::test
