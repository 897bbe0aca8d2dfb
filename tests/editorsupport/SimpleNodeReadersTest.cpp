// The readers of plain nodes, nested layouts, sprites, particle systems, tile
// maps and audio entries: their XML, their tables and the nodes they build.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <tinyxml2.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../tilemaps/TileMapTestSupport.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "2d/particles/ParticleSystemQuad.h"
#include "2d/text/Label.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "LayoutWriter.h"
#include "LogCapture.h"
#include "RecordingAudioEngine.h"
#include "TimelineWriter.h"
#include "base/AutoreleasePool.h"
#include "editor-support/atelier/ActionTimeline/ActionTimeline.h"
#include "editor-support/atelier/ComAudio.h"
#include "editor-support/atelier/loader/ATLoader.h"
#include "editor-support/atelier/readers/ComAudioReader.h"
#include "editor-support/atelier/readers/GameMapReader.h"
#include "editor-support/atelier/readers/ParticleReader.h"
#include "editor-support/atelier/readers/SingleNodeReader.h"
#include "editor-support/atelier/readers/SpriteReader.h"

namespace fw::test {
namespace editorsupport_simple_node_readers_test {

namespace {

using atelier::ResourceRefTable;

// Tests the readers at two depths. fromXml has a reader write its options table into `builder` and
// verifies it, and build then asks the same reader for the node; loadOne wraps a table written by
// hand in a whole layout and sends it through ATLoader, so that the lookup by class name and the
// loader's own refusals are covered too. fromXml, root and build share `builder`, so a table
// pointer is good only until the next fromXml. A test outside the fixture pins the field numbers
// and the bytes of a blend function.
class SimpleReadersTest : public TileMapFolderTest<GLDirectorTest> {
protected:
    void TearDown() override
    {
        ATLoader::destroyInstance();
        // cacheFrame puts this name into a cache shared by all tests, where it would otherwise
        // stay for the next one.
        SpriteFrameCache::getInstance()->removeSpriteFrameByName("hero.png");
        // Releases the autoreleased nodes while the audio engine and the base fixture are still
        // up; both are taken down after this.
        PoolManager::getInstance()->getCurrentPool()->clear();
        Resonance::SimpleAudioEngine::end();
        TileMapFolderTest<GLDirectorTest>::TearDown();
    }

    // A table built from the editor's XML, verified as the loader verifies it.
    template <typename Table>
    const Table* fromXml(atelier::NodeReaderProtocol* reader, const std::string& xml)
    {
        tinyxml2::XMLDocument doc;
        EXPECT_EQ(doc.Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
        // Lets one builder serve several tables in a test. It also drops the table before, so
        // pointers from an earlier call must not be used after this.
        builder.Clear();
        builder.Finish(reader->buildOptionsFromXml(doc.RootElement(), &builder));
        flatbuffers::Verifier verifier(builder.GetBufferPointer(), builder.GetSize());
        // Comes before the typed read, because GetRoot only computes a pointer and checks nothing
        // itself.
        EXPECT_TRUE(reader->verifyBinaryOptions(verifier, root())) << xml;
        return flatbuffers::GetRoot<Table>(builder.GetBufferPointer());
    }
    const flatbuffers::Table* root() { return flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer()); }
    Node* build(atelier::NodeReaderProtocol* reader, const std::string& xml)
    {
        // The typed pointer is dropped: the node is built from the same bytes through root().
        fromXml<flatbuffers::Table>(reader, xml);
        return reader->createNodeFromBinaryOptions(root());
    }
    // A one-node layout of the class, whose options table the function writes.
    template <typename Write>
    Node* loadOne(const std::string& className, Write write)
    {
        flatbuffers::FlatBufferBuilder b;
        flatbuffers::Offset<void> options = write(b);
        flatbuffers::Offset<atelier::OptionsWrapperTable> wrapper;
        // A null offset stands for an entry with no options at all. The wrapper then stays null
        // too and its field is left out of the tree table.
        if (!options.IsNull()) {
            // The wrapper's field is declared for one table type, while the options may belong to
            // any class. Only the static type of the offset changes here; it still points at the
            // same table.
            wrapper = atelier::CreateOptionsWrapperTable(b, flatbuffers::Offset<atelier::OptionsDataTable>(options.o));
        }
        // The "Direct" functions write a list for a non-null pointer, even an empty one, and leave
        // the field out for null. Children, sheets and animations are therefore present with
        // length zero.
        std::vector<flatbuffers::Offset<atelier::NodeTreeTable>> none;
        auto tree = atelier::CreateNodeTreeTableDirect(b, className.c_str(), &none, wrapper, "");
        std::vector<flatbuffers::Offset<flatbuffers::String>> sheets;
        std::vector<flatbuffers::Offset<atelier::AnimationInfoTable>> animations;
        b.Finish(atelier::CreateLayoutRootTableDirect(b, "2.3.2.3", &sheets, &sheets, tree, 0, &animations));
        Data data;
        data.copy(b.GetBufferPointer(), static_cast<ssize_t>(b.GetSize()));
        return ATLoader::createNodeFromData(data, nullptr);
    }
    // The frame covers 4x4 of an 8x8 sheet, so a sprite of size 4x4 shows that the frame was used
    // and not the whole picture.
    void cacheFrame()
    {
        writePng("sheet.png", 8, 8);
        SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create("sheet.png", Rect(0, 0, 4, 4)), "hero.png");
    }

    flatbuffers::FlatBufferBuilder builder;
};

TEST_F(SimpleReadersTest, SingleNodeTakesTheCommonOptions)
{
    Node* node =
        build(atelier::SingleNodeReader::getInstance(), R"(<O Name="plain" Tag="7"><Position X="3" Y="4"/></O>)");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getName(), "plain");
    EXPECT_EQ(node->getTag(), 7);
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));
}

TEST_F(SimpleReadersTest, SpriteColourAlphaIsItsOpacityOverTheOptionsAlpha)
{
    auto* sprite = dynamic_cast<Sprite*>(
        build(atelier::SpriteReader::getInstance(), R"(<O Alpha="255"><CColor A="128" R="10" G="20" B="30"/></O>)"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getOpacity(), 128);
    EXPECT_EQ(sprite->getColor(), Color3B(10, 20, 30));

    // The reverse case: a white colour with alpha 255 leaves the options' Alpha of 90 in force,
    // where the 128 above took the place of 255.
    auto* white = dynamic_cast<Sprite*>(
        build(atelier::SpriteReader::getInstance(), R"(<O Alpha="90"><CColor A="255" R="255" G="255" B="255"/></O>)"));
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->getOpacity(), 90);
    EXPECT_EQ(white->getColor(), Color3B::WHITE);
}

TEST_F(SimpleReadersTest, SpriteFlipsAreOnlyEverSetToTrue)
{
    auto* reader = atelier::SpriteReader::getInstance();
    fromXml<atelier::SpriteOptionsTable>(reader, R"(<O FlipX="False" FlipY="False"/>)");
    auto* sprite = Sprite::create();
    // Both flips are set by hand first, so the test can see that a table saying "False" leaves
    // them alone. Applying options to a sprite that is already flipped cannot turn it back.
    sprite->setFlippedX(true);
    sprite->setFlippedY(true);
    reader->applyBinaryOptions(sprite, root());
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_TRUE(sprite->isFlippedY());

    // Refills the shared builder, so root() below gives this table. FlipY is absent here and the
    // new sprite keeps its own unflipped state.
    fromXml<atelier::SpriteOptionsTable>(reader, R"(<O FlipX="True"/>)");
    auto* flipped = Sprite::create();
    reader->applyBinaryOptions(flipped, root());
    EXPECT_TRUE(flipped->isFlippedX());
    EXPECT_FALSE(flipped->isFlippedY());
}

TEST_F(SimpleReadersTest, SpriteImageComesFromAFileOrACachedFrame)
{
    // The file is 6x5 and the cached frame 4x4, so the content size alone tells which of the two a
    // sprite took.
    writePng("hero_file.png", 6, 5);
    cacheFrame();
    auto* reader = atelier::SpriteReader::getInstance();
    const struct {
        const char* xml;
        Size size;
    } cases[] = {
        {R"(<O><FileData Type="Normal" Path="hero_file.png"/></O>)", Size(6, 5)},
        {R"(<O><FileData Type="PlistSubImage" Path="hero.png" Plist="sheet.plist"/></O>)", Size(4, 4)},
        {R"(<O><FileData Type="Normal" Path="missing.png"/></O>)", Size()},
        {R"(<O><FileData Type="PlistSubImage" Path="uncached.png"/></O>)", Size()},
        // Later "FileData" attributes overwrite earlier ones.
        {R"(<O><FileData Type="Normal" Path="missing.png"/><FileData Path="hero_file.png"/></O>)", Size(6, 5)},
    };
    for (const auto& c : cases) {
        auto* sprite = dynamic_cast<Sprite*>(build(reader, c.xml));
        // A missing file or an uncached frame still gives a sprite, only one of size zero.
        ASSERT_NE(sprite, nullptr) << c.xml;
        EXPECT_EQ(sprite->getContentSize(), c.size) << c.xml;
    }
    // Dst is left out on purpose: the 771 expected below has to come from the reader's default and
    // not from the XML.
    const auto* table = fromXml<atelier::SpriteOptionsTable>(reader, R"(<O><BlendFunc Src="770"/></O>)");
    ASSERT_NE(table->blend_func(), nullptr);
    EXPECT_EQ(table->blend_func()->src(), 770);
    EXPECT_EQ(table->blend_func()->dst(), 771);
    // root() still gives the table checked above, as nothing has cleared the builder since.
    auto* sprite = dynamic_cast<Sprite*>(reader->createNodeFromBinaryOptions(root()));
    EXPECT_EQ(sprite->getBlendFunc(), (BlendFunc{770, 771}));
}

TEST_F(SimpleReadersTest, MissingParticleFileGivesAPlainNodeWithTheNodeOptions)
{
    Node* node = build(atelier::ParticleReader::getInstance(),
                       R"(<O Name="sparks" Tag="3"><Position X="5" Y="6"/><FileData Path="absent.plist"/></O>)");
    ASSERT_NE(node, nullptr);
    // The file does not exist, so there is no system to build. The node's name, tag and position
    // are kept all the same, and code that looks it up by name or tag still finds it.
    EXPECT_EQ(dynamic_cast<ParticleSystemQuad*>(node), nullptr);
    EXPECT_EQ(node->getName(), "sparks");
    EXPECT_EQ(node->getTag(), 3);
    EXPECT_EQ(node->getPosition(), Vec2(5, 6));
}

TEST_F(SimpleReadersTest, ParticleFileGivesAGroupedSystemWithTheBlendFunction)
{
    writePng("spark.png", 2, 2);
    // The file asks for the blend 1/771 and the XML for 770/1. The result below is 770/1, so the
    // XML wins over the particle file.
    ValueMap plist{{"maxParticles", Value(10)},
                   {"duration", Value(-1)},
                   {"emitterType", Value(0)},
                   {"particleLifespan", Value(1.0f)},
                   {"textureFileName", Value("spark.png")},
                   {"blendFuncSource", Value(1)},
                   {"blendFuncDestination", Value(771)}};
    writePlist("sparks.plist", plist);
    // The type speaks of a sheet's frame, yet the particle file is still loaded from its path.
    Node* node = build(atelier::ParticleReader::getInstance(),
                       R"(<O Name="sparks"><FileData Path="sparks.plist" Type="PlistSubImage"/>)"
                       R"(<BlendFunc Src="770" Dst="1"/></O>)");
    auto* particles = dynamic_cast<ParticleSystemQuad*>(node);
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->getName(), "sparks");
    EXPECT_EQ(particles->getPositionType(), ParticleSystem::PositionType::GROUPED);
    EXPECT_EQ(particles->getBlendFunc(), (BlendFunc{770, 1}));
}

TEST_F(SimpleReadersTest, TileMapWhoseVisibleLayerShowsNoTileBecomesALabelledNode)
{
    writeTilePicture();
    // The first layer shows tiles in both maps. They differ only in whether the empty second layer
    // is visible: one visible layer without tiles is enough to lose the whole map, while a hidden
    // one does no harm.
    writeText("blank.tmx", mapOf("orthogonal", 2, 2,
                                 tmxLayer("ground", 2, 2, {1, 2, 3, 4}) + tmxLayer("empty", 2, 2, {0, 0, 0, 0})));
    writeText("hidden.tmx", mapOf("orthogonal", 2, 2,
                                  tmxLayer("ground", 2, 2, {1, 2, 3, 4}) +
                                      tmxLayer("empty", 2, 2, {0, 0, 0, 0}, TmxEncoding::Csv, "visible=\"0\"")));
    // Only flip bits and a hexagonal turn: the tile's own gid is 0, below
    // the tileset's first.
    writeText("flipped.tmx", mapOf("orthogonal", 2, 2, tmxLayer("odd", 2, 2, {0x80000000u, 0x10000000u, 0, 0})));
    auto* reader = atelier::GameMapReader::getInstance();

    Node* blank = build(reader, R"(<O Name="map" Tag="2"><FileData Path="blank.tmx"/></O>)");
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(dynamic_cast<TMXTiledMap*>(blank), nullptr);
    EXPECT_EQ(blank->getName(), "map");
    // The map's place is taken by a plain node that keeps the name from the options and has one
    // child, a label naming the layer at fault.
    ASSERT_EQ(blank->getChildrenCount(), 1);
    auto* label = dynamic_cast<Label*>(blank->getChildren().at(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Some error of gid are in TMX Layer 'empty'");

    Node* flipped = build(reader, R"(<O><FileData Path="flipped.tmx"/></O>)");
    ASSERT_EQ(flipped->getChildrenCount(), 1);
    EXPECT_EQ(dynamic_cast<Label*>(flipped->getChildren().at(0))->getString(),
              "Some error of gid are in TMX Layer 'odd'");

    auto* map = dynamic_cast<TMXTiledMap*>(
        build(reader, R"(<O Name="map"><Size X="500" Y="500"/><FileData Path="hidden.tmx"/></O>)"));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getName(), "map");
    EXPECT_EQ(map->getContentSize(), Size(16, 16)); // the file's size wins

    // A file that is not there gives a plain node as well, but without the label, which is kept
    // for maps that load and show nothing.
    Node* missing = build(reader, R"(<O Name="gone"><FileData Path="absent.tmx"/></O>)");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getName(), "gone");
    EXPECT_EQ(missing->getChildrenCount(), 0);
}

TEST_F(SimpleReadersTest, AudioXmlStoresItsVolumeTruncatedAndLeavesEnabledOut)
{
    auto* reader = atelier::ComAudioReader::getInstance();
    const auto* table = fromXml<atelier::ComAudioOptionsTable>(
        reader, R"(<O Name="ding" Loop="True" Volume="0.8"><FileData Path="ding.wav" Type="Other"/></O>)");
    // The field holds a whole number, so 0.8 loses its fraction and becomes 0.
    EXPECT_EQ(table->volume(), 0);
    EXPECT_TRUE(table->loop());
    EXPECT_EQ(table->name()->str(), "ding");
    // "Other" is none of the type names used elsewhere in these tests and is stored as 0.
    EXPECT_EQ(table->file_name_data()->resource_type(), 0);
    // Reading the field would give its default whether or not it was written, so the vtable is
    // asked instead. The cast is needed because generated tables inherit flatbuffers::Table
    // privately.
    EXPECT_FALSE(
        reinterpret_cast<const flatbuffers::Table*>(table)->CheckField(atelier::ComAudioOptionsTable::VT_ENABLED));
    // The reader builds no node from its table alone. The next test gets one for the same kind of
    // entry by going through the loader.
    EXPECT_EQ(reader->createNodeFromBinaryOptions(root()), nullptr);

    // Fractions are cut towards zero, so -2.9 gives -2 and not -3. Values beyond the range of int
    // stop at its ends, since a plain cast of 1e20 would be undefined. The lowest int is written
    // as a subtraction because 2147483648 does not fit an int literal.
    const struct {
        float volume;
        int stored;
    } cases[] = {{0.8f, 0}, {-2.9f, -2}, {75.5f, 75}, {1e20f, 2147483647}, {-1e20f, -2147483647 - 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(atelier::ComAudioReader::volumeField(c.volume), c.stored) << c.volume;
    }
}

TEST_F(SimpleReadersTest, AudioEntryBuildsANodeCarryingAPlayableComponent)
{
    // Has to be in place before start(), so that the effect goes to the recorder.
    RecordingAudioEngine* audio = RecordingAudioEngine::install();
    Node* node = loadOne("SimpleAudio", [](flatbuffers::FlatBufferBuilder& b) {
        atelier::NodeOptionValues values;
        values.name = "speaker";
        auto node = atelier::NodeReader::writeNodeOptions(&b, values, {});
        auto file = atelier::CreateResourceRefTableDirect(b, "ding.wav", "", 0);
        // After the name come enabled (false), loop (true), volume (50) and the file, in the order
        // of field numbers 2 to 5.
        return atelier::CreateComAudioOptionsTableDirect(b, node, "ding", false, true, 50, file).Union();
    });
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getName(), "speaker");
    auto* component = dynamic_cast<atelier::ComAudio*>(node->getComponent("playable_extension"));
    ASSERT_NE(component, nullptr);
    EXPECT_STREQ(component->getFile(), "ding.wav");
    EXPECT_TRUE(component->isLoop());
    component->start();
    // One call in the whole list means that building the node asked nothing of the engine; only
    // start() did. The arguments are loop 1, pitch 1, pan 0 and gain 1, so the table's volume of
    // 50 does not reach this call.
    EXPECT_EQ(audio->calls, (std::vector<std::string>{"playEffect ding.wav 1 1.000000 0.000000 1.000000"}));

    // With no options at all the entry still gives a node, only without the component. An options
    // table that is there but empty is refused, as the next test shows.
    Node* bare = loadOne("SimpleAudio", [](flatbuffers::FlatBufferBuilder&) { return flatbuffers::Offset<void>(); });
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getComponent("playable_extension"), nullptr);
}

TEST_F(SimpleReadersTest, TablesWithoutTheirNodeOptionsOrFileAreRefused)
{
    const char* classes[] = {"SingleNode", "Sprite", "Particle", "GameMap", "SimpleAudio"};
    for (const char* className : classes) {
        // An empty table of any kind lacks the members the writers always write.
        Node* node = loadOne(className, [](flatbuffers::FlatBufferBuilder& b) {
            // Starting and ending a table with nothing between gives a well-formed table in which
            // no field is present.
            const flatbuffers::uoffset_t start = b.StartTable();
            return flatbuffers::Offset<void>(b.EndTable(start));
        });
        EXPECT_EQ(node, nullptr) << className;
    }
    // Node options alone are not enough for a sprite: here only the image reference is missing,
    // and the whole layout is refused.
    Node* sprite = loadOne("Sprite", [](flatbuffers::FlatBufferBuilder& b) {
        // Written before StartTable, because a flatbuffer table cannot be built while another is
        // open.
        auto node = atelier::NodeReader::writeNodeOptions(&b, {}, {});
        const flatbuffers::uoffset_t start = b.StartTable();
        b.AddOffset(atelier::SpriteOptionsTable::VT_NODE_OPTIONS, node);
        return flatbuffers::Offset<void>(b.EndTable(start));
    });
    EXPECT_EQ(sprite, nullptr);
}

TEST_F(SimpleReadersTest, ClassNamesReachTheirReadersThroughTheLoader)
{
    // The frame has to be cached before the layout loads. No file named hero.png is written, so
    // the size of 4x4 below can only come from the cache.
    cacheFrame();
    Node* sprite = loadOne("Sprite", [](flatbuffers::FlatBufferBuilder& b) {
        auto node = atelier::NodeReader::writeNodeOptions(&b, {}, {});
        // The 1 marks a frame of a sheet, where the audio entry above used 0 for a plain file.
        auto image = atelier::CreateResourceRefTableDirect(b, "hero.png", "sheet.plist", 1);
        return atelier::CreateSpriteOptionsTable(b, node, image).Union();
    });
    ASSERT_NE(dynamic_cast<Sprite*>(sprite), nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(4, 4));
    Node* plain = loadOne("SingleNode", [](flatbuffers::FlatBufferBuilder& b) {
        atelier::NodeOptionValues values;
        values.name = "single";
        return atelier::CreateSingleNodeOptionsTable(b, atelier::NodeReader::writeNodeOptions(&b, values, {})).Union();
    });
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getName(), "single");
}

TEST_F(SimpleReadersTest, FileNamesThatLeaveTheGameFoldersAreRefused)
{
    // Every file exists, so only the refusal keeps it from being read.
    writePng("secret.png", 6, 5);
    writePng("secret-sheet.png", 8, 8);
    // The frame's name occurs in this sheet only, so finding it in the cache shows that the sheet
    // was read.
    writePlist("secret-sheet.plist", sheet({{"secret-frame", frame1(0, 0, 4, 4)}}, metadata(1)));
    writePlist("secret.plist",
               ValueMap{{"maxParticles", Value(10)}, {"emitterType", Value(0)}, {"particleLifespan", Value(1.0f)}});
    writeTilePicture();
    writeText("secret.tmx", mapOf("orthogonal", 2, 2, tmxLayer("ground", 2, 2, {1, 2, 3, 4})));
    // The child "leaf" exists only inside this file and serves as the sign that the nested layout
    // was read.
    const std::vector<uint8_t> inner =
        writeLayout(LayoutEntry::named("Node", "inner", {LayoutEntry::named("Node", "leaf")}));
    {
        // The block closes the stream, so the file is complete before it is copied and read below.
        std::ofstream out(full("secret.atb"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(inner.data()), static_cast<std::streamsize>(inner.size()));
    }
    auto fromData = [](const std::vector<uint8_t>& bytes) {
        Data data;
        data.copy(bytes.data(), static_cast<ssize_t>(bytes.size()));
        return ATLoader::createNodeFromData(data, nullptr);
    };
    // Each use reads a name (with its own ending) and says whether the file was read.
    const struct {
        const char* what;
        std::function<bool(const std::string&)> read;
    } uses[] = {
        {"sprite",
         [&](const std::string& n) {
             Node* sprite =
                 build(atelier::SpriteReader::getInstance(), R"(<O><FileData Type="Normal" Path=")" + n + R"("/></O>)");
             // A sprite comes back whether or not its picture was read, so the size decides.
             return sprite && sprite->getContentSize() == Size(6, 5);
         }},
        {"particles",
         [&](const std::string& n) {
             return dynamic_cast<ParticleSystemQuad*>(
                        build(atelier::ParticleReader::getInstance(),
                              R"(<O><FileData Type="Normal" Path=")" + n + R"(.plist"/></O>)")) != nullptr;
         }},
        {"tile map",
         [&](const std::string& n) {
             return dynamic_cast<TMXTiledMap*>(build(atelier::GameMapReader::getInstance(),
                                                     R"(<O><FileData Path=")" + n + R"(.tmx"/></O>)")) != nullptr;
         }},
        {"sheet",
         [&](const std::string& n) {
             // A frame left in the cache by an earlier name would make this one look read even
             // when it was refused.
             SpriteFrameCache::getInstance()->removeSpriteFrames();
             fromData(writeLayout(LayoutEntry::named("Node", "root"), {n + "-sheet.plist"}));
             return SpriteFrameCache::getInstance()->getSpriteFrameByName("secret-frame") != nullptr;
         }},
        {"nested layout",
         [&](const std::string& n) {
             LayoutEntry entry = LayoutEntry::named("ProjectNode", "nested");
             entry.nestedFile = n + ".atb";
             Node* root = fromData(writeLayout(LayoutEntry::named("Node", "root", {entry})));
             // The "nested" node may be there even if its file was refused, so its child is what
             // counts.
             Node* nested = root ? root->getChildByName("nested") : nullptr;
             return nested && nested->getChildByName("leaf") != nullptr;
         }},
    };
    // The same files in a folder beside the game's stay unread; a name that
    // climbs out of the game's folder and back in stays inside.
    char pattern[] = "/tmp/fw_outside_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string outside = pattern;
    // The pictures that the sheet and the map need are copied along, so a file outside could be
    // read in full if it were not refused.
    for (const char* file : {"secret.png", "secret-sheet.png", "secret-sheet.plist", "secret.plist", "tiles.png",
                             "secret.tmx", "secret.atb"}) {
        std::filesystem::copy_file(full(file), outside + "/" + file);
    }
    // Has no ending, as each use adds its own: "../fw_outside_Ab12Cd/secret" becomes
    // "../fw_outside_Ab12Cd/secret-sheet.plist" for the sheet and
    // "../fw_outside_Ab12Cd/secret.tmx" for the map.
    const std::string beside = "../" + std::filesystem::path(outside).filename().string() + "/secret";
    // The third name is the path the game's own file was written to. It is refused although the
    // file lies inside, while the plain name and the one that leaves and comes back are read.
    const struct {
        std::string named;
        bool read;
    } names[] = {{beside, false},
                 {"sub/../" + beside, false},
                 {full("secret"), false},
                 {"secret", true},
                 {"../" + std::filesystem::path(folder).filename().string() + "/secret", true}};
    for (const auto& use : uses) {
        for (const auto& name : names) {
            SCOPED_TRACE(std::string(use.what) + " naming " + name.named);
            LogCapture logs;
            std::string n = name.named;
            // The sprite's function puts the name into its XML unchanged, while the other four
            // append their endings themselves.
            if (std::string(use.what) == "sprite") {
                n += ".png";
            }
            EXPECT_EQ(use.read(n), name.read);
            // Asks for one refusal line and no more, so a reader that tried a refused name twice
            // and logged it twice would fail here.
            EXPECT_EQ(logs.countContaining("is refused"), name.read ? 0u : 1u);
        }
    }
    // The test made this folder itself, outside the fixture's own, and so removes it itself.
    std::filesystem::remove_all(outside);
}

TEST_F(SimpleReadersTest, NestedLayoutTimelineWaitsOnFrameZeroAtTheEntrysSpeed)
{
    const LayoutEntry innerTree = LayoutEntry::named("Node", "inner");
    ActionSpec spec;
    spec.duration = 10;
    // The inner file's own speed is 2, a value no case below uses, so a timeline running at 2
    // would show that the entry's speed was ignored.
    spec.speed = 2.0f;
    // The spec only points at the tree, which has to live until writeAnimatedLayout has run.
    spec.tree = &innerTree;
    const std::vector<uint8_t> inner = writeAnimatedLayout(spec);
    {
        std::ofstream out(full("inner.atb"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(inner.data()), static_cast<std::streamsize>(inner.size()));
    }
    const struct {
        float speed;
    } cases[] = {{0.5f}, {0.0f}}; // 0 is the table's default: no speed field at all
    // An entry speed of 0 is expected to arrive as 0 and not to fall back to the inner file's 2.
    for (const auto& c : cases) {
        LayoutEntry entry = LayoutEntry::named("ProjectNode", "nested");
        entry.nestedFile = "inner.atb";
        entry.innerActionSpeed = c.speed;
        const std::vector<uint8_t> bytes = writeLayout(LayoutEntry::named("Node", "root", {entry}));
        Data data;
        data.copy(bytes.data(), static_cast<ssize_t>(bytes.size()));
        Node* root = ATLoader::createNodeFromData(data, nullptr);
        ASSERT_NE(root, nullptr);
        Node* nested = root->getChildByName("nested");
        ASSERT_NE(nested, nullptr);
        // The timeline takes its node's tag when it starts.
        auto* timeline = dynamic_cast<atelier::timeline::ActionTimeline*>(nested->getActionByTag(nested->getTag()));
        ASSERT_NE(timeline, nullptr) << c.speed;
        EXPECT_EQ(timeline->getTimeSpeed(), c.speed);
        // The action is attached to the node but waits: it does not play and stands on frame 0
        // until someone starts it.
        EXPECT_FALSE(timeline->isPlaying());
        EXPECT_EQ(timeline->getCurrentFrame(), 0);
        // The action manager holds what runs actions: let the tree go.
        nested->stopAllActions();
    }
}

// Files find a field by its slot and not by its name, so a renumbered field would make layouts
// already written read wrongly. The table below pins the numbers.
TEST(SimpleOptionsTables, FieldsKeepTheirNumbersInTheFormat)
{
    // A field's vtable slot is 4 + 2 x its number.
    auto slot = [](int field) { return static_cast<int>(4 + 2 * field); };
    const struct {
        const char* field;
        int vtable;
        int number;
    } cases[] = {
        {"single node options", atelier::SingleNodeOptionsTable::VT_NODE_OPTIONS, 0},
        {"sprite image", atelier::SpriteOptionsTable::VT_FILE_NAME_DATA, 1},
        {"sprite blend", atelier::SpriteOptionsTable::VT_BLEND_FUNC, 2},
        {"particle file", atelier::ParticleOptionsTable::VT_FILE_NAME_DATA, 1},
        {"particle blend", atelier::ParticleOptionsTable::VT_BLEND_FUNC, 2},
        {"map file", atelier::GameMapOptionsTable::VT_FILE_NAME_DATA, 1},
        {"audio name", atelier::ComAudioOptionsTable::VT_NAME, 1},
        {"audio enabled", atelier::ComAudioOptionsTable::VT_ENABLED, 2},
        {"audio loop", atelier::ComAudioOptionsTable::VT_LOOP, 3},
        {"audio volume", atelier::ComAudioOptionsTable::VT_VOLUME, 4},
        {"audio file", atelier::ComAudioOptionsTable::VT_FILE_NAME_DATA, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.vtable, slot(c.number)) << c.field;
    }
    // A blend function is two int32, source first.
    const atelier::BlendFuncStruct blend(770, 771);
    // Guards the read of eight bytes below: with any other size the comparison would run past the
    // struct or miss part of it.
    static_assert(sizeof(blend) == 8, "two int32");
    const auto* bytes = reinterpret_cast<const uint8_t*>(&blend);
    // The format stores numbers with the low byte first: 770 is 0x0302 and gives 02 03 00 00, and
    // 771 is 0x0303 and gives 03 03 00 00. Swapped fields would change the first byte.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), (std::vector<uint8_t>{0x02, 0x03, 0, 0, 0x03, 0x03, 0, 0}));
}

} // namespace
} // namespace editorsupport_simple_node_readers_test

} // namespace fw::test
