// The armature node reader: the editor's XML armature object written as its
// options table, and that table turned into a playing (or paused) armature
// built from a data file written by the test.
#include <tinyxml2.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "LayoutTestSupport.h"
#include "base/ObjectFactory.h"
#include "editor-support/atelier/armature/Armature.h"
#include "editor-support/atelier/armature/ArmatureAnimation.h"
#include "editor-support/atelier/armature/ArmatureDataManager.h"
#include "editor-support/atelier/readers/ArmatureNodeReader.h"

namespace fw::test {
namespace editorsupport_armature_node_reader_test {

namespace {

using atelier::Armature;
using atelier::ArmatureNodeOptionsTable;
using atelier::ArmatureNodeReader;

// Armature `name` with one bone of that name, and movement "run" of 10
// frames moving it; `loop` is the file's own loop flag of the movement.
std::string armatureFile(const std::string& name, bool loop = true)
{
    // The bone's name is derived from the armature's, so "hero" gives "hero_bone", the name the
    // tests look up. Frame 0 puts the bone at x 0 and frame 10 at x 100, so any progress of the
    // movement shows in x. The name is pasted in without escaping, so it must hold no quote or
    // backslash.
    return "{\"armature_data\":[{\"name\":\"" + name + "\",\"version\":1.0,\"bone_data\":[{\"name\":\"" + name +
           "_bone\"}]}],\"animation_data\":[{\"name\":\"" + name +
           "\",\"mov_data\":[{\"name\":\"run\",\"dr\":10,\"lp\":" + (loop ? "true" : "false") +
           ",\"mov_bone_data\":[{\"name\":\"" + name +
           "_bone\",\"frame_data\":[{\"fi\":0,\"x\":0,\"dr\":10},{\"fi\":10,\"x\":100}]}]}]}]}";
}

// The options table of one armature, held in its own buffer.
struct Options {
    // Owns the bytes that table() and raw() point into. Those pointers end with this object, so a
    // temporary Options serves only within the full expression that makes it, as in
    // of(...).created().
    flatbuffers::FlatBufferBuilder builder;

    // Runs the reader's own XML path, so a table made here shows what the reader writes, whereas
    // of() sets the fields itself and does not depend on the XML reading.
    static Options fromXml(const std::string& xml)
    {
        Options options;
        tinyxml2::XMLDocument document;
        EXPECT_EQ(document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
        // The options are written first, as the argument, and Finish then stores their offset as
        // the buffer's root. RootElement points into the document, which therefore has to outlive
        // this call.
        options.builder.Finish(
            ArmatureNodeReader::getInstance()->buildOptionsFromXml(document.RootElement(), &options.builder));
        return options;
    }
    // The position is fixed at (7, 8), which the tests compare with the created node's to see that
    // the common options were applied.
    static Options of(const std::string& path, const std::string& movement, bool autoPlay = true, bool loop = true,
                      const std::string& nodeName = "")
    {
        Options options;
        auto& b = options.builder;
        atelier::NodeOptionValues node;
        node.name = nodeName;
        node.position = atelier::PointStruct(7.0f, 8.0f);
        // Node options and file reference are completed before the table that refers to them,
        // because FlatBuffers cannot build one table inside another that is still open.
        const auto nodeOptions = atelier::NodeReader::writeNodeOptions(&b, node, {});
        const auto file = atelier::CreateResourceRefTableDirect(b, path.c_str(), "", 0);
        // The table takes loop before autoPlay, the reverse of this function's parameters. Both
        // are bool, so a swapped pair would still compile and only show up as failing tests.
        b.Finish(atelier::CreateArmatureNodeOptionsTableDirect(b, nodeOptions, file, loop, autoPlay, movement.c_str()));
        return options;
    }

    const ArmatureNodeOptionsTable* table() const
    {
        // GetRoot follows the root offset without any check, so the builder must have been
        // finished first.
        return flatbuffers::GetRoot<ArmatureNodeOptionsTable>(builder.GetBufferPointer());
    }
    const flatbuffers::Table* raw() const { return reinterpret_cast<const flatbuffers::Table*>(table()); }
    // Runs the reader's check over the finished bytes, bounded by their exact size, so an offset
    // that leads past the end counts as a failure.
    bool verified() const
    {
        flatbuffers::Verifier verifier(builder.GetBufferPointer(), builder.GetSize());
        return ArmatureNodeReader::getInstance()->verifyBinaryOptions(verifier, raw());
    }
    // The cast gives null when the reader returns some other kind of node, so a null check in a
    // test covers both no node and a wrong one.
    Armature* created() const
    {
        return dynamic_cast<Armature*>(ArmatureNodeReader::getInstance()->createNodeFromBinaryOptions(raw()));
    }
};

// Each test starts and ends without an armature data manager. Many tests write the same
// "hero.ExportJson" with different contents, and data still held from an earlier test would hide
// the new file.
class ArmatureNodeReaderTest : public LayoutTest {
protected:
    void SetUp() override
    {
        atelier::ArmatureDataManager::destroyInstance();
        LayoutTest::SetUp();
    }
    void TearDown() override
    {
        LayoutTest::TearDown();
        atelier::ArmatureDataManager::destroyInstance();
    }

    void writeArmature(const std::string& name, const std::string& text)
    {
        // Makes folders such as "art" before the file is written, since opening a file for writing
        // does not create its folder. A folder that is already there is no error, so a test may
        // write the same name twice.
        std::filesystem::create_directories(std::filesystem::path(full(name)).parent_path());
        writeFile(name, text);
    }
    static long countOf(const std::string& searchPath)
    {
        // Entries are compared as whole strings, so the caller must pass the folder just as it is
        // stored, with its closing slash. Repeated entries are counted one by one.
        const auto& paths = FileUtils::getInstance()->getSearchPaths();
        return static_cast<long>(std::count(paths.begin(), paths.end(), searchPath));
    }
};

TEST_F(ArmatureNodeReaderTest, XmlFlagsAreTrueOnlyAsTheEditorsTrue)
{
    // Only the exact spelling "True" sets a flag; "true", "TRUE" and "1" all give false, and so
    // does a missing attribute.
    const struct {
        const char* attributes;
        bool loop, autoPlay;
    } cases[] = {
        {R"(IsLoop="True" IsAutoPlay="True")", true, true},
        {R"(IsLoop="true" IsAutoPlay="TRUE")", false, false},
        {R"(IsLoop="False" IsAutoPlay="1")", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        Options options = Options::fromXml(std::string("<O ") + c.attributes + "/>");
        ASSERT_TRUE(options.verified()) << c.attributes;
        // For a true flag the field is absent from the buffer and the getter supplies the default.
        // For a false one the stored 0 is read.
        EXPECT_EQ(options.table()->is_loop(), c.loop) << c.attributes;
        EXPECT_EQ(options.table()->is_auto_play(), c.autoPlay) << c.attributes;
        // True is the table's default, so only false takes room.
        EXPECT_EQ(options.raw()->CheckField(ArmatureNodeOptionsTable::VT_IS_LOOP), !c.loop) << c.attributes;
    }
}

TEST_F(ArmatureNodeReaderTest, XmlGivesTheMovementTheFilePathAndTheCommonOptions)
{
    // The element names a sub-image type and a plist on purpose: neither may reach the table,
    // which has to come out with type 0 and an empty plist. Only Path is taken from FileData.
    Options options = Options::fromXml(
        R"(<O Name="hero" CurrentAnimationName="run"><Position X="3" Y="4"/>
               <FileData Type="MarkedSubImage" Path="art/hero.ExportJson" Plist="x.plist"/></O>)");
    const ArmatureNodeOptionsTable* table = options.table();
    EXPECT_EQ(table->current_animation_name()->str(), "run");
    ASSERT_NE(table->file_data(), nullptr);
    EXPECT_EQ(table->file_data()->path()->str(), "art/hero.ExportJson");
    // The data file is always a file, whatever the element says.
    EXPECT_EQ(table->file_data()->resource_type(), 0);
    EXPECT_EQ(table->file_data()->plist_file()->str(), "");
    ASSERT_NE(table->node_options(), nullptr);
    EXPECT_EQ(table->node_options()->name()->str(), "hero");
    EXPECT_EQ(table->node_options()->position()->x(), 3.0f);

    // An element with no attributes or children still gets a movement string and a file reference,
    // both present but empty, so these getters can be followed without a null check.
    Options bare = Options::fromXml("<O/>");
    EXPECT_EQ(bare.table()->current_animation_name()->str(), "");
    EXPECT_EQ(bare.table()->file_data()->path()->str(), "");
}

// Field by field at the voffsets of the format (4 + 2 x index), without the
// generated builder, so the table's layout is pinned apart from the schema.
TEST_F(ArmatureNodeReaderTest, TheTablesFieldsSitAtTheirFormatOffsets)
{
    flatbuffers::FlatBufferBuilder b;
    // Strings are written before StartTable, because FlatBuffers allows no other object to be
    // started while a table is open.
    const auto path = b.CreateString("hero.json");
    const auto emptyPlist = b.CreateString("");
    const auto resourceStart = b.StartTable();
    // In the resource table the path is field 0, at 4 + 2 x 0 = 4, and the plist is field 1, at 4
    // + 2 x 1 = 6.
    b.AddOffset(4, path);
    b.AddOffset(6, emptyPlist);
    const auto resource = b.EndTable(resourceStart);
    const auto name = b.CreateString("walk");
    const auto start = b.StartTable();
    // The file reference is field 1 of the options table, at voffset 6. Field 0, the node options
    // at 4, is left out here, and so its getter returns null at the end of the test.
    b.AddOffset(6, flatbuffers::Offset<void>(resource));
    // The third argument is the default. The builder drops a value equal to its default, so
    // passing 1 makes sure the 0 is stored; with a default of 0 it would be left out and the
    // getter would answer true.
    b.AddElement<uint8_t>(8, 0, 1);  // isLoop false
    b.AddElement<uint8_t>(10, 0, 1); // isAutoPlay false
    b.AddOffset(12, name);
    b.Finish(flatbuffers::Offset<void>(b.EndTable(start)));

    const auto* table = flatbuffers::GetRoot<ArmatureNodeOptionsTable>(b.GetBufferPointer());
    EXPECT_FALSE(table->is_loop());
    EXPECT_FALSE(table->is_auto_play());
    EXPECT_EQ(table->current_animation_name()->str(), "walk");
    EXPECT_EQ(table->file_data()->path()->str(), "hero.json");
    EXPECT_EQ(table->node_options(), nullptr);
}

TEST_F(ArmatureNodeReaderTest, TheArmatureIsNamedByTheDataFilesName)
{
    // The name starts after the last slash of either kind and ends before the last dot that
    // follows it. So "dir/hero.v2.json" gives "hero.v2", while the dot in "dir.v2/hero" belongs to
    // the folder and cuts nothing. A path that ends in a slash has no name.
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"dir/hero.ExportJson", "hero"},
        {"dir\\hero.ExportJson", "hero"},
        {"hero", "hero"},
        {"a/b\\hero.json", "hero"},
        {"a\\b/hero.json", "hero"},
        {"dir.v2/hero", "hero"},
        {"dir/hero.v2.json", "hero.v2"},
        {"dir/", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ArmatureNodeReader::armatureNameOf(c.path), c.name) << c.path;
    }
}

TEST_F(ArmatureNodeReaderTest, AnAutoPlayedArmatureRunsTheMovementAndTakesTheCommonOptions)
{
    writeArmature("art/hero.ExportJson", armatureFile("hero"));
    Options options = Options::of("art/hero.ExportJson", "run", true, true, "placed");
    ASSERT_TRUE(options.verified());
    Armature* armature = options.created();
    ASSERT_NE(armature, nullptr);
    // The bone exists only in the data file, so finding it shows that the file was read and the
    // armature built from it.
    EXPECT_NE(armature->getBone("hero_bone"), nullptr);
    // The common options come last: their name replaces the armature's.
    EXPECT_EQ(armature->getName(), "placed");
    EXPECT_EQ(armature->getPosition(), Vec2(7.0f, 8.0f));
    // The node's name and the data's name are separate: the node is now "placed", while the data
    // it was built from is still found under "hero".
    EXPECT_EQ(armature->getArmatureData()->name, "hero");
    atelier::ArmatureAnimation* animation = armature->getAnimation();
    EXPECT_EQ(animation->getCurrentMovementID(), "run");
    EXPECT_TRUE(animation->isPlaying());
    // The data file's folder joins the end of the search paths.
    EXPECT_EQ(FileUtils::getInstance()->getSearchPaths().back(), full("art") + "/");
}

TEST_F(ArmatureNodeReaderTest, WithoutAutoPlayTheFirstFrameShowsPaused)
{
    writeArmature("hero.ExportJson", armatureFile("hero"));
    // The options buffer is gone once this statement ends, while the armature goes on being used
    // below.
    Armature* armature = Options::of("hero.ExportJson", "run", false).created();
    ASSERT_NE(armature, nullptr);
    atelier::ArmatureAnimation* animation = armature->getAnimation();
    EXPECT_EQ(animation->getCurrentMovementID(), "run");
    EXPECT_TRUE(animation->isPaused());
    EXPECT_FALSE(animation->isPlaying());
    // The same five steps are run again after resume(), where they do move the frame index. That
    // second run shows that the index stays at 0 here because of the pause and not because the
    // time is too short.
    for (int i = 0; i < 5; ++i) {
        armature->update(1.0f / 60);
    }
    EXPECT_EQ(animation->getCurrentFrameIndex(), 0);
    // The bone holds the x of frame 0; a running movement would already be carrying it towards
    // 100.
    EXPECT_EQ(armature->getBone("hero_bone")->getTweenData()->x, 0.0f);

    animation->resume();
    for (int i = 0; i < 5; ++i) {
        armature->update(1.0f / 60);
    }
    EXPECT_GT(animation->getCurrentFrameIndex(), 0);
}

TEST_F(ArmatureNodeReaderTest, TheStoredLoopFlagOverridesTheMovementsOwn)
{
    // In the first two rows the file and the table disagree, and the result follows the table each
    // time: a file that loops with a table that does not runs to its end. The third row is the
    // case where both loop, which never completes.
    const struct {
        bool fileLoops, tableLoops, completed;
    } cases[] = {{true, false, true}, {false, true, false}, {true, true, false}};
    for (const auto& c : cases) {
        // All rows use the same file name, and a file already loaded is not read again. Without
        // dropping the manager, the later rows would still see the first row's loop flag.
        atelier::ArmatureDataManager::destroyInstance();
        writeArmature("hero.ExportJson", armatureFile("hero", c.fileLoops));
        Armature* armature = Options::of("hero.ExportJson", "run", true, c.tableLoops).created();
        ASSERT_NE(armature, nullptr);
        // Thirty steps of a sixtieth of a second add up to half a second, enough for the 10-frame
        // movement to reach its end when it does not loop.
        for (int i = 0; i < 30; ++i) {
            armature->update(1.0f / 60);
        }
        EXPECT_EQ(armature->getAnimation()->isCompleted(), c.completed) << c.fileLoops << c.tableLoops;
    }
}

TEST_F(ArmatureNodeReaderTest, AMissingDataFileLeavesAnEmptyArmatureWithTheCommonOptions)
{
    // Taken before any creation, so the comparison at the end shows that a file that cannot be
    // loaded adds no folder to the search paths.
    const size_t pathsBefore = FileUtils::getInstance()->getSearchPaths().size();
    // Covers a path that leads to no file and an empty path. Both still give an armature, with its
    // name and position set but without bones or a current movement.
    for (const char* path : {"absent/hero.ExportJson", ""}) {
        Armature* armature = Options::of(path, "run", true, true, "placed").created();
        ASSERT_NE(armature, nullptr) << path;
        EXPECT_TRUE(armature->getBoneDic().empty()) << path;
        EXPECT_EQ(armature->getName(), "placed") << path;
        EXPECT_EQ(armature->getPosition(), Vec2(7.0f, 8.0f)) << path;
        EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "") << path;
    }
    EXPECT_EQ(FileUtils::getInstance()->getSearchPaths().size(), pathsBefore);
}

TEST_F(ArmatureNodeReaderTest, AnUnknownOrEmptyMovementPlaysNothing)
{
    writeArmature("hero.ExportJson", armatureFile("hero"));
    // The file loads in both rows, as the bone shows; only the movement is missing. "fly" is not
    // in the file, and asking for it leaves the current movement empty just as "" does.
    for (const char* movement : {"", "fly"}) {
        Armature* armature = Options::of("hero.ExportJson", movement).created();
        ASSERT_NE(armature, nullptr);
        EXPECT_NE(armature->getBone("hero_bone"), nullptr) << movement;
        EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "") << movement;
        EXPECT_FALSE(armature->getAnimation()->isPlaying()) << movement;
    }
}

TEST_F(ArmatureNodeReaderTest, OptionsOfAnotherNodeKindChangeNothing)
{
    writeArmature("hero.ExportJson", armatureFile("hero"));
    Node* node = Node::create();
    // The node is not an armature, so the table must be ignored although it is complete and names
    // a file that exists. The next call turns this round, with a real armature and no table.
    ArmatureNodeReader::getInstance()->applyBinaryOptions(node, Options::of("hero.ExportJson", "run").raw());
    ArmatureNodeReader::getInstance()->applyBinaryOptions(Armature::create(), nullptr);
    // The data file is there to be loaded, so the absence of "hero" shows that neither call got as
    // far as reading it.
    EXPECT_EQ(atelier::ArmatureDataManager::getInstance()->getArmatureData("hero"), nullptr);
}

// A layout of one armature node built by its registered reader; without a
// path, its data file's reference lacks a field the format requires.
std::vector<uint8_t> armatureLayout(const std::string& path, bool withPath = true)
{
    // Wraps the same kind of options table in a whole layout file, so that the loader, and not the
    // test, picks the reader and runs the check.
    flatbuffers::FlatBufferBuilder b;
    atelier::NodeOptionValues node;
    node.name = "hero_node";
    const auto nodeOptions = atelier::NodeReader::writeNodeOptions(&b, node, {});
    flatbuffers::Offset<atelier::ResourceRefTable> file;
    if (withPath) {
        file = atelier::CreateResourceRefTableDirect(b, path.c_str(), "", 0);
    } else {
        // The table is put together by hand because the generated create function insists on
        // required fields in debug builds. EndTable makes no such check, so the buffer can be
        // finished with only the plist inside.
        const auto plist = b.CreateString("");
        const auto start = b.StartTable();
        b.AddOffset(atelier::ResourceRefTable::VT_PLIST_FILE, plist);
        file = flatbuffers::Offset<atelier::ResourceRefTable>(b.EndTable(start));
    }
    const auto options = atelier::CreateArmatureNodeOptionsTableDirect(b, nodeOptions, file, true, true, "run");
    // The wrapper's field is declared as a general options table, so the offset is retyped through
    // its raw number. Nothing in the wrapper records the real type; the reader chosen for the node
    // has to know it.
    const auto wrapper =
        atelier::CreateOptionsWrapperTable(b, flatbuffers::Offset<atelier::OptionsDataTable>(options.o));
    // An empty vector is passed instead of null so that the children list is present with length
    // 0.
    std::vector<flatbuffers::Offset<atelier::NodeTreeTable>> none;
    const auto tree = atelier::CreateNodeTreeTableDirect(b, "ArmatureNode", &none, wrapper, "");
    std::vector<flatbuffers::Offset<flatbuffers::String>> sheets;
    std::vector<flatbuffers::Offset<atelier::AnimationInfoTable>> animations;
    b.Finish(atelier::CreateLayoutRootTableDirect(b, "2.3.2.3", &sheets, &sheets, tree, 0, &animations));
    return std::vector<uint8_t>(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
}

TEST_F(ArmatureNodeReaderTest, TheLoaderBuildsArmatureNodesThroughTheRegisteredReader)
{
    ASSERT_NE(ATLoader::getInstance(), nullptr);
    // The factory hands back the reader's single instance and not a fresh object.
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("ArmatureNodeReader"), ArmatureNodeReader::getInstance());

    writeArmature("art/hero.ExportJson", armatureFile("hero"));
    // The node's name in the layout differs from the armature's in the file, so "hero_node" can
    // only come from the common options.
    auto* first = dynamic_cast<Armature*>(load(armatureLayout("art/hero.ExportJson")));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getName(), "hero_node");
    EXPECT_NE(first->getBone("hero_bone"), nullptr);

    // A second load does not read the file again (a changed file is not
    // seen), but adds its folder to the search paths once more.
    writeArmature("art/hero.ExportJson", armatureFile("other"));
    // The file now describes "other" with the bone "other_bone". Finding "hero_bone" here, and no
    // data for "other", shows that the data kept from the first load was used.
    auto* second = dynamic_cast<Armature*>(load(armatureLayout("art/hero.ExportJson")));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->getBone("hero_bone"), nullptr);
    EXPECT_EQ(atelier::ArmatureDataManager::getInstance()->getArmatureData("other"), nullptr);
    EXPECT_EQ(countOf(full("art") + "/"), 2);
}

TEST_F(ArmatureNodeReaderTest, TheLoaderRefusesALayoutWhoseArmatureTableIsNotWhole)
{
    writeArmature("hero.ExportJson", armatureFile("hero"));
    // The same layout with its path loads, so the null that follows is due to the missing path
    // alone.
    ASSERT_NE(load(armatureLayout("hero.ExportJson")), nullptr);
    EXPECT_EQ(load(armatureLayout("hero.ExportJson", false)), nullptr);
}

} // namespace
} // namespace editorsupport_armature_node_reader_test

} // namespace fw::test
