// The render component: the render node it loads from a scene entry, in
// either form, and how that node joins the component's owner.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "2d/particles/ParticleSystemQuad.h"
#include "AtbWriter.h"
#include "LogCapture.h"
#include "SceneTestSupport.h"
#include "editor-support/atelier/ComAttribute.h"
#include "editor-support/atelier/ComRender.h"
#include "editor-support/atelier/armature/Armature.h"
#include "editor-support/atelier/armature/ArmatureAnimation.h"
#include "editor-support/atelier/armature/ArmatureDataManager.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/readers/GUIReader.h"
#include "editor-support/atelier/scene/SceneComponentData.h"
#include "ui/Layout.h"

namespace fw::test {
namespace atelierruntime_com_render_test {

namespace {

using atelier::ComRender;
using atelier::SceneComponentData;
using V = AtbValue;

// Adds a JSON shortcut to the scene fixture, whose helpers write files into a folder that entries
// name by relative path.
class ComRenderTest : public SceneFilesTest {
protected:
    // Parses the entry and returns what serialize() returns. The document is a local that
    // data.json only points to, so it is valid just for the length of that call. A parse error is
    // reported as a test failure, with the entry's text, and does not stop the call.
    static bool readJson(ComRender* render, const char* entry)
    {
        rapidjson::Document doc;
        doc.Parse(entry);
        EXPECT_FALSE(doc.HasParseError()) << entry;
        SceneComponentData data;
        data.json = &doc;
        return render->serialize(&data);
    }
};

// Each entry is checked for three things: the returned bool, whether a node exists, and the
// component's name. The name is checked for failures too, because it shows how far the reading got
// before it gave up.
TEST_F(ComRenderTest, JsonEntriesMakeARenderNodeOnlyFromWhatTheirClassTakes)
{
    writePng("hero.png");
    // hero.jpg really exists, so when its entry fails below, a missing file can't be the reason.
    writePng("hero.jpg");
    // The array is left open, so the file is found but does not parse.
    writeFile("broken.json", "{\"armature_data\": [");
    struct Case {
        const char* entry;
        bool made;
        const char* name;
    };
    // An entry with both a class name and a path sets the component's name even when no node comes
    // of it: to "name" if given, otherwise to the class name. The last three entries lack one of
    // the two and leave the default "FWComRender".
    const Case cases[] = {
        {R"({"classname": "FWSprite", "fileData": {"path": "hero.png", "resourceType": 0}})", true, "FWSprite"},
        {R"({"classname": "FWSprite", "name": "look", "fileData": {"path": "hero.png", "resourceType": 0}})", true,
         "look"},
        // Only files whose names hold ".png" or ".pvr.fwz" make sprites.
        {R"({"classname": "FWSprite", "fileData": {"path": "hero.jpg", "resourceType": 0}})", false, "FWSprite"},
        {R"({"classname": "FWSprite", "fileData": {"path": "absent.png", "resourceType": 0}})", false, "FWSprite"},
        {R"({"classname": "FWTMXTiledMap", "fileData": {"path": "map.tmx", "resourceType": 1}})", false,
         "FWTMXTiledMap"},
        {R"({"classname": "FWSprite", "fileData": {"path": "hero.png"}})", false, "FWSprite"},
        {R"({"classname": "FWArmature", "fileData": {"path": "hero.png", "resourceType": 0}})", false, "FWArmature"},
        {R"({"classname": "FWArmature", "fileData": {"path": "broken.json", "resourceType": 0}})", false, "FWArmature"},
        // Entries that name no resource are not read at all.
        {R"({"classname": "FWSprite", "name": "n"})", false, "FWComRender"},
        {R"({"classname": "FWSprite", "name": "n", "fileData": {"resourceType": 0}})", false, "FWComRender"},
        {R"({"name": "n", "fileData": {"path": "hero.png", "resourceType": 0}})", false, "FWComRender"},
    };
    for (const Case& c : cases) {
        // A new component for each entry, so a name or node from an earlier case can't satisfy a
        // later one.
        ComRender* render = ComRender::create();
        EXPECT_EQ(readJson(render, c.entry), c.made) << c.entry;
        EXPECT_EQ(render->getNode() != nullptr, c.made) << c.entry;
        EXPECT_EQ(render->getName(), c.name) << c.entry;
    }
    // The table only asks whether a node was made; this checks that it is a sprite.
    ComRender* sprite = ComRender::create();
    ASSERT_TRUE(readJson(sprite, R"({"classname": "FWSprite", "fileData": {"path": "hero.png", "resourceType": 0}})"));
    EXPECT_NE(dynamic_cast<Sprite*>(sprite->getNode()), nullptr);
}

// Covers both components that open a file named by an entry, ComRender and ComAttribute, with the
// same path prefixes.
TEST_F(ComRenderTest, FileNamesThatLeaveTheGameFoldersAreRefused)
{
    // The files exist inside the game's folder and in a folder beside it, so
    // only the refusal keeps the outside ones from being read.
    writePng("hero.png");
    writeFile("attributes.json", "{\"lives\": 3}");
    // A writable array, not a string literal, because mkdtemp() replaces the X characters in
    // place.
    char pattern[] = "/tmp/fw_outside_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string outside = pattern;
    std::filesystem::copy_file(folder + "/hero.png", outside + "/hero.png");
    std::filesystem::copy_file(folder + "/attributes.json", outside + "/attributes.json");
    // Leads from the game's folder to the outside one by going up one level, which works only
    // while both folders have the same parent.
    const std::string beside = "../" + std::filesystem::path(outside).filename().string() + "/";
    // The prefix is put before the file name, so an empty one gives plain "hero.png". The third
    // case spells out the game's own folder in full and is still refused: what counts there is the
    // form of the name, not where it leads. The last case goes up and comes back into the same
    // folder, and is read.
    const struct {
        std::string named;
        bool read;
    } cases[] = {
        {beside, false},
        {"ui/../" + beside, false},
        {folder + "/", false},
        {"", true},
        // Out of the game's folder and back in: inside.
        {"../" + std::filesystem::path(folder).filename().string() + "/", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        const std::string sprite =
            R"({"classname": "FWSprite", "fileData": {"path": ")" + c.named + R"(hero.png", "resourceType": 0}})";
        const std::string attributes = R"({"classname": "ComAttribute", "fileData": {"path": ")" + c.named +
                                       R"(attributes.json", "resourceType": 0}})";
        // Created anew for each case, so the count below covers this case alone.
        LogCapture logs;
        EXPECT_EQ(readJson(ComRender::create(), sprite.c_str()), c.read);
        rapidjson::Document doc;
        doc.Parse(attributes.c_str());
        SceneComponentData data;
        data.json = &doc;
        EXPECT_EQ(atelier::ComAttribute::create()->serialize(&data), c.read);
        // Two lines are expected for a refused prefix, one from each component. None for a
        // readable one shows that the message belongs to the refusal.
        EXPECT_EQ(logs.countContaining("is refused"), c.read ? 0u : 2u);
    }
    // Still reached when a check in the loop fails, since the loop uses EXPECT and not ASSERT.
    std::filesystem::remove_all(outside);
}

// Both files hold the same text, so a difference in the result can come only from the file name.
// The third entry has an accepted extension but no file behind it.
TEST_F(ComRenderTest, AUiComponentLoadsItsWidgetTreeByTheFileExtension)
{
    const std::string ui = R"({"version":"1.6.0.0","widgetTree":{"classname":"Layout","options":{},"children":[]}})";
    writeFile("panel.ExportJson", ui);
    writeFile("panel.txt", ui);
    const struct {
        const char* entry;
        bool made;
    } cases[] = {
        // The extension is compared in lower case.
        {R"({"classname": "GUIComponent", "fileData": {"path": "panel.ExportJson", "resourceType": 0}})", true},
        {R"({"classname": "GUIComponent", "fileData": {"path": "panel.txt", "resourceType": 0}})", false},
        {R"({"classname": "GUIComponent", "fileData": {"path": "absent.json", "resourceType": 0}})", false},
    };
    for (const auto& c : cases) {
        ComRender* render = ComRender::create();
        EXPECT_EQ(readJson(render, c.entry), c.made) << c.entry;
        // dynamic_cast of a null pointer gives null, so this one check covers both a missing node
        // and a node of another type.
        EXPECT_EQ(dynamic_cast<ui::Layout*>(render->getNode()) != nullptr, c.made) << c.entry;
    }
    // The reader is shared by the process; destroying it keeps its state out of later tests.
    atelier::GUIReader::destroyInstance();
}

// The parse failure has to end in a false return as well as the log line.
TEST_F(ComRenderTest, AnArmatureFileThatDoesNotParseIsLogged)
{
    writeFile("broken.ExportJson", "{\"armature_data\": [");
    LogCapture log;
    ComRender* render = ComRender::create();
    EXPECT_FALSE(readJson(render, R"({"classname": "FWArmature", "fileData": {"path": "broken.ExportJson",
                                      "resourceType": 0}})"));
    // Compares the whole list of captured lines, so an extra message fails the test too. The line
    // gives the resolved path, not the name used in the entry.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"read json file[" + full("broken.ExportJson") + "] error!\n"});
}

// In a binary entry the order of members matters: the class name is at index 1, the name at 2 and
// the file data at 4, with "pad" and "p3" filling 0 and 3. Inside the file data the order is path,
// sheet file, resource type. Moving a member here changes what is read.
TEST_F(ComRenderTest, BinaryEntriesAreReadByPosition)
{
    writePng("hero.png");
    const V entry = V::object(
        {{"pad", V::num(0)},
         {"classname", V::str("FWSprite")},
         {"name", V::str("look")},
         {"p3", V::num(0)},
         {"fileData",
          V::object({{"path", V::str("hero.png")}, {"plistFile", V::str("")}, {"resourceType", V::str("0")}}, "file")}},
        "entry");
    const std::vector<uint8_t> file = AtbWriter::write(entry);
    // Has to outlive the reads below: a node holds offsets, and its texts are reached through the
    // loader.
    atelier::AtelierLoader loader;
    ASSERT_TRUE(loader.readAtelierBinBuff(file.data(), file.size()));
    atelier::stExpAtelierNode* root = loader.getRootNode();
    SceneComponentData data;
    // Points to the first of the entry's members, not to the entry itself. Since children are one
    // run, memberCount is what bounds the reading.
    data.node = root->getChildArray(&loader);
    data.loader = &loader;
    data.memberCount = root->getChildNum();
    ComRender* render = ComRender::create();
    ASSERT_TRUE(render->serialize(&data));
    EXPECT_EQ(render->getName(), "look");
    EXPECT_NE(dynamic_cast<Sprite*>(render->getNode()), nullptr);

    // Positions past the entry's members hold nothing.
    data.memberCount = 4;
    // With a count of 4 the last readable index is 3. The file data at index 4 is still in memory
    // but out of bounds for the reader, so no node can be made.
    ComRender* cut = ComRender::create();
    EXPECT_FALSE(cut->serialize(&data));
    // Neither a null argument nor data with no JSON and no nodes is accepted; both give false.
    EXPECT_FALSE(cut->serialize(nullptr));
    SceneComponentData empty;
    EXPECT_FALSE(cut->serialize(&empty));
}

// The entry says "hero.png", while the key written in the sheet is the full path of that file. The
// two meet only because the entry's path is resolved before the frame lookup.
TEST_F(ComRenderTest, ASheetSpriteComesFromTheFrameNamedByTheResolvedPath)
{
    // The sheet's texture is its name with ".png" for ".plist"; the frame is
    // looked up by the resolved path of the entry's file.
    writePng("ui-sheet.png");
    writePng("hero.png");
    writeFile("ui-sheet.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                "<key>frames</key><dict><key>" +
                                    full("hero.png") +
                                    "</key><dict><key>x</key><real>0</real><key>y</key><real>0</real>"
                                    "<key>width</key><real>2</real><key>height</key><real>2</real>"
                                    "<key>originalWidth</key><integer>2</integer>"
                                    "<key>originalHeight</key><integer>2</integer></dict></dict>"
                                    "<key>metadata</key><dict><key>format</key><integer>0</integer></dict>"
                                    "</dict></plist>");
    ComRender* render = ComRender::create();
    ASSERT_TRUE(readJson(render, R"({"classname": "FWSprite", "fileData": {"path": "hero.png",
                                     "plistFile": "ui-sheet.plist", "resourceType": 1}})"));
    auto* sprite = dynamic_cast<Sprite*>(render->getNode());
    ASSERT_NE(sprite, nullptr);
    // The rectangle is the 2 by 2 frame described in the sheet.
    EXPECT_EQ(sprite->getTextureRect().size, Size(2, 2));
    EXPECT_TRUE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(full("ui-sheet.plist")));
    // The frame cache is shared by the process, so the sheet is taken out again before later tests
    // run.
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(full("ui-sheet.plist"));

    // Only sprites come from sheets, and only from sheets named ".plist".
    EXPECT_FALSE(readJson(ComRender::create(), R"({"classname": "FWSprite", "fileData": {"path": "hero.png",
                                                   "plistFile": "ui-sheet.xml", "resourceType": 1}})"));
}

TEST_F(ComRenderTest, AParticleSystemFromASceneSitsAtItsOwnersOrigin)
{
    // The effect asks for the source position (40, 50), a value that differs from the origin, so
    // the check at the end can tell the two apart.
    ValueMap effect;
    effect["maxParticles"] = Value(5);
    effect["sourcePositionx"] = Value(40);
    effect["sourcePositiony"] = Value(50);
    ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(effect, full("spark.plist")));
    ComRender* render = ComRender::create();
    ASSERT_TRUE(readJson(render, R"({"classname": "FWParticleSystemQuad", "fileData": {"path": "spark.plist",
                                     "resourceType": 0}})"));
    auto* particles = dynamic_cast<ParticleSystemQuad*>(render->getNode());
    ASSERT_NE(particles, nullptr);
    // The node stands at (0, 0) within its owner; the (40, 50) from the file has not been kept as
    // its position.
    EXPECT_EQ(particles->getPosition(), Vec2(0, 0));
}

TEST_F(ComRenderTest, AnArmatureFileIsRegisteredAndItsArmaturePlaysTheChosenMovement)
{
    // The names tie the records together: the animation data is called "hero" like the armature,
    // and the movement "run" moves the bone "body" that the armature declares.
    writeFile("hero.ExportJson",
              R"({"armature_data": [{"name": "hero", "version": 1.0, "bone_data": [{"name": "body"}]}],
                  "animation_data": [{"name": "hero", "mov_data": [{"name": "run", "dr": 30,
                  "mov_bone_data": [{"name": "body", "frame_data": [{"dI": -1}]}]}]}]})");
    // The armature is named by the first armature record of a binary file too.
    writeFile("hero.atb",
              AtbWriter::write(V::object(
                  {{"armature_data", V::array({V::object({{"version", V::num(1)}, {"name", V::str("hero")}}, "a")})}},
                  "file")));
    // Both passes share one data manager, which is not cleared between them. In the binary file
    // "version" stands before "name", so the armature's name is not simply the first member of its
    // record. That file has no animation data.
    for (const char* file : {"hero.ExportJson", "hero.atb"}) {
        ComRender* render = ComRender::create();
        const std::string entry = std::string(R"({"classname": "FWArmature", "selectedactionname": "run",
                                                  "fileData": {"path": ")") +
                                  file + R"(", "resourceType": 0}})";
        ASSERT_TRUE(readJson(render, entry.c_str())) << file;
        auto* armature = dynamic_cast<atelier::Armature*>(render->getNode());
        ASSERT_NE(armature, nullptr) << file;
        EXPECT_EQ(armature->getName(), "hero");
        EXPECT_NE(atelier::ArmatureDataManager::getInstance()->getArmatureData("hero"), nullptr);
    }
    // Loaded once more from the JSON file, the one that defines "run", to check that the entry's
    // selected action is the current movement.
    ComRender* render = ComRender::create();
    ASSERT_TRUE(readJson(render, R"({"classname": "FWArmature", "selectedactionname": "run",
                                     "fileData": {"path": "hero.ExportJson", "resourceType": 0}})"));
    EXPECT_EQ(static_cast<atelier::Armature*>(render->getNode())->getAnimation()->getCurrentMovementID(), "run");
    // Drops the records registered under "hero", which would otherwise stay in the shared manager
    // for later tests.
    atelier::ArmatureDataManager::destroyInstance();
}

TEST_F(ComRenderTest, TheRenderNodeJoinsTheOwnerUnlessItHasAParent)
{
    Node* owner = Node::create();
    Node* drawn = Node::create();
    ComRender* render = ComRender::create(drawn, "drawn");
    EXPECT_EQ(render->getName(), "drawn");
    // The node has no parent yet, so adding the component makes it a child of the owner.
    ASSERT_TRUE(owner->addComponent(render));
    EXPECT_EQ(drawn->getParent(), owner);

    Node* elsewhere = Node::create();
    Node* kept = Node::create();
    elsewhere->addChild(kept);
    Node* second = Node::create();
    // This node already has a parent, and joining a second owner must not move it.
    ASSERT_TRUE(second->addComponent(ComRender::create(kept, "kept")));
    EXPECT_EQ(kept->getParent(), elsewhere);

    // The component holds its node; replacing it lets the old one go.
    Node* replacement = Node::create();
    render->setNode(replacement);
    EXPECT_EQ(render->getNode(), replacement);
    // Null is a valid argument and leaves the component without a node.
    render->setNode(nullptr);
    EXPECT_EQ(render->getNode(), nullptr);
    EXPECT_EQ(ComRender::create()->getName(), "FWComRender");
}

} // namespace
} // namespace atelierruntime_com_render_test

} // namespace fw::test
