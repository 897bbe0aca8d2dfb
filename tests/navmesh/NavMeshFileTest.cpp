// Loading: the geometry file's connection rows and the tile-cache set, with
// sets and rows our own generator writes, and damaged or hostile ones.
#include <gtest/gtest.h>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include "NavMeshTestSupport.h"

namespace fw::test {
namespace {

// Row i starts at x = i, so a kept row can be told by the first float of its endpoints. The other
// fields are the same in each row.
std::string rows(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += connectionRow(static_cast<float>(i), 0, 1, 2, 0, 3, 0.5f, 1, 4, 5);
    }
    return text;
}

TEST(NavMeshGeometry, RowsAreCutAndScannedAsTheFileSays)
{
    struct Case {
        const char* name;
        std::string text;
        int count;
    };
    const std::string row = connectionRow(1, 2, 3, 4, 5, 6, 0.5f, 1, 7, 9);
    // The two long cases pin the cut at 511 characters. After 511 x's the cut falls right before
    // the row, so its "c" opens a line of its own and counts. After 510 x's the "c" is the 511th
    // character and goes with them, and what remains begins with a blank and a number, which is no
    // connection.
    const Case cases[] = {
        {"no connection rows", "v 1 2 3\nf 1 2 3\n", 0},
        {"three hundred rows keep 256", rows(300), 256},
        {"empty lines, blanks and carriage returns", "\n\r\n   \t" + row + "\r\n\n", 1},
        {"a row of 511 characters ends there", std::string(511, 'x') + row, 1},
        {"a row of 510 characters goes on", std::string(510, 'x') + row, 0},
        {"a last row without a line feed", "c 1 2 3 4 5 6 7 1 2 3", 1},
        {"other rows ignored", "# c 1 2 3\nconnection\nv 1 2 3\n", 1},
        {"numbers that are not finite skip the row", "c nan 0 0 1 0 1 1 0 0 0\nc 0 0 0 inf 0 1 1 0 0 0\n", 0},
    };
    for (const Case& c : cases) {
        // A fresh table for each case, so a count can't carry over from the case before.
        OffMeshConnectionTable table;
        parseOffMeshConnections(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size(), table);
        EXPECT_EQ(table.count, c.count) << c.name;
    }
}

TEST(NavMeshGeometry, FieldsOfARow)
{
    struct Case {
        const char* name;
        std::string text;
        float radius;
        uint8_t direction, area;
        uint16_t flags;
    };
    // The integer fields are narrowed, not clamped. 257 is 0x101 and leaves 1 in eight bits, 258
    // is 0x102 and leaves 2, and 65537 is 0x10001 and leaves 1 in sixteen. A row that ends early
    // still makes a connection, with 0 in the fields it lacks.
    const Case cases[] = {
        {"all fields, low bits kept", "c 1 2 3 4 5 6 0.5 257 258 65537\n", 0.5f, 1, 2, 1},
        {"no area and flags", "c 1 2 3 4 5 6 0.5 1\n", 0.5f, 1, 0, 0},
        {"stops before the radius", "c 1 2 3 4 5 6\n", 0.0f, 0, 0, 0},
    };
    for (const Case& c : cases) {
        OffMeshConnectionTable table;
        parseOffMeshConnections(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size(), table);
        // Stops here unless there is exactly one connection, since the checks below read slot 0.
        ASSERT_EQ(table.count, 1) << c.name;
        EXPECT_EQ(table.endpoints[0], 1.0f) << c.name;
        // Each connection takes six floats, the start's x, y, z and then the end's, so index 5 is
        // the end's z.
        EXPECT_EQ(table.endpoints[5], 6.0f) << c.name;
        EXPECT_EQ(table.radii[0], c.radius) << c.name;
        EXPECT_EQ(table.directions[0], c.direction) << c.name;
        EXPECT_EQ(table.areas[0], c.area) << c.name;
        EXPECT_EQ(table.flags[0], c.flags) << c.name;
        EXPECT_EQ(table.userIds[0], 0u) << c.name;
    }
}

TEST(NavMeshGeometry, TheFirst256OfManyRowsAreKept)
{
    const std::string text = rows(300);
    OffMeshConnectionTable table;
    parseOffMeshConnections(reinterpret_cast<const uint8_t*>(text.data()), text.size(), table);
    // The count alone can't tell which 256 rows were kept. Slot 255 starts at float 1530 and must
    // hold row 255; had the last 256 of the 300 been kept, it would hold 299.
    EXPECT_EQ(table.endpoints[255 * 6], 255.0f);
}

TEST(NavMeshGeometry, TheMeshLoadsWithoutConnections)
{
    // A geometry text without any "c" row is valid and gives an empty table. An empty geometry
    // file is another matter: NavMesh::create refuses it, as the last test here expects.
    NavMesh* mesh = meshFrom(floorSet(), "# nothing\n");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getOffMeshConnections()->count, 0);
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// A set from our generator, changed by `change`.
Bytes changedSet(const std::function<void(TileCacheSet&)>& change)
{
    // Built anew on each call, so one case's damage can't reach the next. Writing comes after the
    // change, so record sizes follow the altered data.
    TileCacheSet set = buildTileCacheSet(floorMesh(19.2f));
    change(set);
    return writeTileCacheSet(set);
}

TEST(NavMeshTileCacheSet, TheGeneratorsFloorLoadsWithEveryTile)
{
    const TileCacheSet set = buildTileCacheSet(floorMesh(19.2f));
    // 19.2 / 0.3 gives 64 cells a side, which is two tiles of 32 cells each way, with one layer in
    // each.
    ASSERT_EQ(set.tiles.size(), 4u);
    NavMesh* mesh = meshFrom(writeTileCacheSet(set));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getLoadedTileCount(), 4);
    EXPECT_EQ(mesh->getSkippedTileCount(), 0);
    // The middle of the floor is walkable.
    const float centre[3] = {9.6f, 0.0f, 9.6f};
    const float extents[3] = {1.0f, 1.0f, 1.0f};
    dtQueryFilter filter;
    dtPolyRef ref = 0;
    float nearest[3];
    mesh->getQuery()->findNearestPoly(centre, extents, &filter, &ref, nearest);
    // The reference stays 0 when no polygon lies within the extents.
    EXPECT_NE(ref, 0u);
    PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST(NavMeshTileCacheSet, SetsLoadOrAreRefusedByTheirHeaderAndRecords)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Bytes file;
        bool loads;
        int tiles;
        int skipped;
    };
    const Bytes valid = floorSet();
    // The header is 92 bytes: 12 for magic, version and count, 28 for the mesh parameters and 52
    // for the cache parameters. 91 bytes are therefore one too few, while exactly 92 make a set
    // without tiles, which loads.
    Bytes shortHeader(valid.begin(), valid.begin() + 91);
    // Takes ten bytes from the last record's data, so the three records before it stay whole.
    Bytes cutRecord(valid.begin(), valid.end() - 10);
    // Three outcomes are told apart. A bad header or impossible parameters give no mesh at all. A
    // reference of 0, a size of 0 or the end of the file stops the reading, and the tiles loaded
    // so far stay without any counted as skipped. A record whose bounds are good but whose tile is
    // bad is skipped and counted, and reading goes on, hence 3 loaded and 1 skipped.
    const Case cases[] = {
        {"a first record with reference 0", changedSet([](TileCacheSet& s) { s.tiles[0].ref = 0; }), true, 0, 0},
        {"a wrong magic", changedSet([](TileCacheSet& s) { s.magic = 0x54534555; }), false, 0, 0},
        {"version 2", changedSet([](TileCacheSet& s) { s.version = 2; }), false, 0, 0},
        {"shorter than its header", shortHeader, false, 0, 0},
        {"only the header", Bytes(valid.begin(), valid.begin() + 92), true, 0, 0},
        {"a record cut by the end", cutRecord, true, 3, 0},
        {"more tiles counted than written", changedSet([](TileCacheSet& s) { s.tileCount = 1000; }), true, 4, 0},
        {"a record of size 0 stops", changedSet([](TileCacheSet& s) { s.tiles[1].data.clear(); }), true, 1, 0},
        {"a damaged tile is skipped", changedSet([](TileCacheSet& s) {
             // The size written for the record shrinks with the data, so the next record is still
             // found; only this tile's compressed part is short.
             auto& d = s.tiles[2].data;
             d.resize(d.size() - 5);
         }),
         true, 3, 1},
        {"a tile whose grid is wider than its data",
         changedSet([](TileCacheSet& s) { s.tiles[0].data[offsetof(dtTileCacheLayerHeader, width)] = 200; }), true, 3,
         1},
        {"a tile of another magic", changedSet([](TileCacheSet& s) { s.tiles[3].data[0] ^= 0xff; }), true, 3, 1},
        {"a billion obstacles", changedSet([](TileCacheSet& s) { s.cacheParams.maxObstacles = 1 << 30; }), false, 0, 0},
        {"a million tiles", changedSet([](TileCacheSet& s) { s.navParams.maxTiles = 1 << 20; }), false, 0, 0},
        {"tiles of width 0", changedSet([](TileCacheSet& s) { s.navParams.tileWidth = 0; }), false, 0, 0},
        {"a cell size not a number", changedSet([](TileCacheSet& s) { s.cacheParams.cs = kNaN; }), false, 0, 0},
        {"a vanishing agent radius", changedSet([](TileCacheSet& s) { s.cacheParams.walkableRadius = 1e-9f; }), false,
         0, 0},
        {"too many polygons for the references", changedSet([](TileCacheSet& s) {
             // Detour packs tile, polygon and salt bits into one reference. 65535 rounds up to
             // 65536, so tiles and polygons take 16 bits each and leave none of 32 for the salt,
             // of which it wants at least 10.
             s.navParams.maxTiles = 65535;
             s.navParams.maxPolys = 65535;
         }),
         false, 0, 0},
    };
    for (const Case& c : cases) {
        NavMesh* mesh = meshFrom(c.file);
        ASSERT_EQ(mesh != nullptr, c.loads) << c.name;
        // A refused set is an expected result in many cases, and then there is no mesh to ask.
        if (mesh) {
            EXPECT_EQ(mesh->getLoadedTileCount(), c.tiles) << c.name;
            EXPECT_EQ(mesh->getSkippedTileCount(), c.skipped) << c.name;
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

// Gives each test a temporary directory of its own and removes it with its contents afterwards.
// The write method returns the full path, ready for NavMesh::create.
class NavMeshFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "navmesh.XXXXXX").string();
        // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer, and
        // dir can be set only after the call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        PoolManager::getInstance()->getCurrentPool()->clear();
        std::filesystem::remove_all(dir);
    }
    std::string write(const std::string& name, const Bytes& bytes)
    {
        const std::string path = dir + "/" + name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are
        // written out before the path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::string dir;
};

TEST_F(NavMeshFiles, CreateReadsBothFilesAndFailsWithoutEither)
{
    const std::string nav = write("floor.bin", floorSet());
    const std::string text = connectionRow(1, 0, 1, 5, 0, 5, 0.5f, 1, 0, 1);
    const std::string geom = write("floor.gset", Bytes(text.begin(), text.end()));
    const std::string empty = write("empty.gset", Bytes());

    NavMesh* mesh = NavMesh::create(nav, geom);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getNavFilePath(), nav);
    EXPECT_EQ(mesh->getGeomFilePath(), geom);
    EXPECT_EQ(mesh->getOffMeshConnections()->count, 1);

    EXPECT_EQ(NavMesh::create(nav, dir + "/missing.gset"), nullptr);
    // An existing but empty geometry file fails just as a missing one does.
    EXPECT_EQ(NavMesh::create(nav, empty), nullptr);
    EXPECT_EQ(NavMesh::create(dir + "/missing.bin", geom), nullptr);
}

} // namespace
} // namespace fw::test
