// A file may name another with "..", as editors write it when maps, models
// and fonts sit in folders side by side: every reader reads what it names
// while the path stays inside the game's folder, and refuses it, with one
// log line, once the path leads out, even to a file that is there.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "2d/text/BMFontConfiguration.h"
#include "2d/tilemaps/TMXMapInfo.h"
#include "3d/Bundle3D.h"
#include "DirectorTestSupport.h"
#include "LogCapture.h"
#include "ModelBundleWriter.h"
#include "platform/FileUtils.h"

namespace fw::test {
namespace editorsupport_referenced_names_test {

namespace {

// Runs a table of readers against a table of name prefixes and compares what each pair does with
// what the prefix allows. The fixture makes two folders side by side, puts only the first on the
// search path and fills both with the same "shared" files, so a missing file cannot pass for a
// refusal of the folder outside. A reader's function writes a file into the game's folder that
// names the prefix plus a shared file, loads it, and tells from the result whether the name was
// taken. The captured log then has to agree with that answer.
std::string makeFolder()
{
    // mkdtemp writes the folder's real name over the six X's, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/fw_names_XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    return pattern;
}

void write(const std::string& path, const std::string& text)
{
    // An ofstream does not create folders, so the parents come first. The stream is a temporary
    // and closes at the end of its statement, which puts the whole text in the file before a
    // reader opens it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class ReferencedNamesTest : public DirectorTest {
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        // The search paths belong to a shared instance. TearDown puts these back, or later tests
        // would go on searching a folder that is gone.
        savedPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(game);
        // The same files in the game's "shared" folder and in a folder
        // beside the game's.
        for (const std::string& folder : {game + "/shared", outside + "/shared"}) {
            write(folder + "/tiles.png", "not read as a picture here");
            write(folder + "/tiles.tsx", "<tileset name=\"t\" tilewidth=\"8\" tileheight=\"8\">"
                                         "<image source=\"tiles.png\"/></tileset>");
            write(folder + "/paint.mtl", "newmtl paint\nKd 1 0 0\n");
        }
    }
    void TearDown() override
    {
        FileUtils::getInstance()->setSearchPaths(savedPaths);
        std::filesystem::remove_all(game);
        std::filesystem::remove_all(outside);
        DirectorTest::TearDown();
    }

    // Both folders are made when the fixture is constructed, before SetUp uses them. They share
    // the parent /tmp, which is what lets "../" and a folder name lead from one to the other.
    const std::string game = makeFolder();
    const std::string outside = makeFolder();
    std::vector<std::string> savedPaths;
};

std::string tmx(const std::string& body)
{
    return "<?xml version=\"1.0\"?><map version=\"1.0\" orientation=\"orthogonal\" width=\"1\" height=\"1\" "
           "tilewidth=\"8\" tileheight=\"8\">" +
           body + "</map>";
}

// One triangle whose material, "paint", is defined both by the shared paint.mtl and by the
// cube.mtl written below.
const char* const kCube = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nusemtl paint\nf 1/1 2/2 3/3\n";

} // namespace

TEST_F(ReferencedNamesTest, EveryReaderTakesASiblingFolderButNothingAboveTheGame)
{
    // Each reader reads a file in a subfolder of the game that names
    // `prefix` followed by a file of the "shared" folder, and says whether
    // it took the name.
    using Reader = std::function<bool(const std::string& prefix)>;
    const struct {
        const char* name;
        Reader read;
    } readers[] = {
        {"TMX tileset file",
         [&](const std::string& prefix) {
             write(game + "/maps/level.tmx", tmx("<tileset firstgid=\"1\" source=\"" + prefix + "tiles.tsx\"/>"));
             TMXMapInfo* info = TMXMapInfo::create("maps/level.tmx");
             return info && info->getTilesets().size() == 1;
         }},
        {"TMX tileset image",
         [&](const std::string& prefix) {
             write(game + "/maps/level.tmx",
                   tmx("<tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\"><image source=\"" + prefix +
                       "tiles.png\"/></tileset>"));
             TMXMapInfo* info = TMXMapInfo::create("maps/level.tmx");
             // The tileset is written inline here, so the count alone says nothing about the
             // picture; a name that was not taken shows as an empty image source.
             return info && info->getTilesets().size() == 1 && !info->getTilesets().at(0)->_sourceImage.empty();
         }},
        {"OBJ material library",
         [&](const std::string& prefix) {
             write(game + "/models/cube.obj", "mtllib " + prefix + "paint.mtl\n" + kCube);
             MeshDatas meshes;
             MaterialDatas materials;
             NodeDatas nodes;
             // The only material definition is in the library, so exactly one material means that
             // the library was read.
             return Bundle3D::loadObjFile(meshes, materials, nodes, game + "/models/cube.obj") &&
                    materials.materials.size() == 1;
         }},
        {"OBJ texture",
         [&](const std::string& prefix) {
             // The library sits beside the model and is named without a folder, which leaves the
             // texture's name as the only one under test.
             write(game + "/models/cube.mtl", "newmtl paint\nmap_Kd " + prefix + "tiles.png\n");
             write(game + "/models/cube.obj", std::string("mtllib cube.mtl\n") + kCube);
             MeshDatas meshes;
             MaterialDatas materials;
             NodeDatas nodes;
             // The count is checked before materials[0] is touched, since a failed load may leave
             // the list empty.
             return Bundle3D::loadObjFile(meshes, materials, nodes, game + "/models/cube.obj") &&
                    materials.materials.size() == 1 && !materials.materials[0].textures[0].filename.empty();
         }},
        {"model bundle texture",
         [&](const std::string& prefix) {
             F3tWriter writer("0.7");
             writer.setMaterials({BundleMaterial{"m", {BundleTexture{"t", prefix + "tiles.png"}}}});
             write(game + "/models/cube.f3t", writer.build());
             Bundle3D bundle;
             MaterialDatas materials;
             return bundle.load(game + "/models/cube.f3t") && bundle.loadMaterials(materials) &&
                    materials.materials.size() == 1 && !materials.materials[0].textures[0].filename.empty();
         }},
        {"bitmap font page",
         [&](const std::string& prefix) {
             write(game + "/fonts/title.fnt", "info face=\"t\" size=8\ncommon lineHeight=8\npage id=0 file=\"" +
                                                  prefix + "tiles.png\"\nchars count=0\n");
             BMFontConfiguration* font = BMFontConfiguration::create("fonts/title.fnt");
             return font && !font->atlasName().empty();
         }},
    };
    // From game/maps the first ".." reaches the game's folder and the second /tmp, so a name such
    // as "../../fw_names_Ab12Cd/shared/" ends in the folder beside the game's.
    const std::string above = "../../" + std::filesystem::path(outside).filename().string() + "/shared/";
    // What counts is where the path ends, not how many ".." it has: the fourth name climbs out of
    // the game's folder and comes back in by its name, and is read. The last climbs one level
    // further than `above`, past /tmp.
    const struct {
        std::string prefix;
        bool read;
    } names[] = {
        {"../shared/", true},   {"../maps/../shared/", true},
        {above, false},         {"../../" + std::filesystem::path(game).filename().string() + "/shared/", true},
        {"../" + above, false},
    };
    // Six readers with five names give 30 reads, and each read writes its naming file anew.
    for (const auto& r : readers) {
        for (const auto& n : names) {
            SCOPED_TRACE(std::string(r.name) + " naming " + n.prefix);
            // Made anew for each read, so the count below covers that read alone.
            LogCapture logs;
            EXPECT_EQ(r.read(n.prefix), n.read);
            // A refusal has to be logged exactly once, and a name that is read must leave no such
            // line.
            EXPECT_EQ(logs.countContaining("is refused"), n.read ? 0u : 1u);
        }
    }
}

} // namespace editorsupport_referenced_names_test
} // namespace fw::test
