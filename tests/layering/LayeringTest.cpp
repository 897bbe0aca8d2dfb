/*
 * Holds the engine's source tree to a table that says which layer may use which. The first group
 * of tests runs the checks on the real repository and on the link graph and library list the build
 * wrote; it expects no findings and prints those it gets. The LayerRulesTest group builds a small
 * tree in the temp folder for each test and compares findings word for word, so a check that
 * stopped seeing breaches would fail there. The last two tests cover the table's own parsing and
 * lookups. In all of them a table is parsed first, then handed with the text to judge to a check
 * that returns a list of violations.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "LayerRules.h"

namespace fs = std::filesystem;

namespace fw::test {
namespace {

// A file that can't be opened gives an empty string and no error. An empty graph or library list
// yields no violations, which is why the tests that judge those files first look for a row they
// must hold.
std::string readText(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The last argument of parse is the folder that plain layer names lie below, so a line "2d: ..."
// stands for frameworks/engine/fw/2d. EXPECT_TRUE doesn't stop the caller: after a failed parse
// the test goes on with the table as it is, but is already marked as failed.
LayerTable engineTable()
{
    LayerTable table;
    std::string error;
    EXPECT_TRUE(table.parse(readText(FW_LAYER_TABLE), &error, "frameworks/engine/fw")) << error;
    return table;
}

// Where the product's includes are looked for, as the build says; the
// engine's folder first, as a quoted include that names no file still names
// a folder below it.
std::vector<std::string> productIncludeFolders(const LayerTable& table)
{
    std::vector<std::string> folders = includeFoldersOf(parseLinkGraph(readText(FW_LINK_GRAPH)), table);
    const auto engine = std::find(folders.begin(), folders.end(), "frameworks/engine/fw");
    EXPECT_NE(engine, folders.end());
    // Moves the engine's folder to the front and keeps the others in order: {a, b, engine, c}
    // becomes {engine, a, b, c}. If it isn't in the list, engine is end(), and going one past that
    // would be undefined; rotating about end() leaves the list as it was.
    std::rotate(folders.begin(), engine, engine == folders.end() ? engine : engine + 1);
    return folders;
}

// The null argument means that no uses are collected here. The build folder is passed so that a
// generated header counts for the layer whose folder it mirrors.
TEST(EngineLayering, EveryIncludePointsDown)
{
    const LayerTable table = engineTable();
    const auto violations =
        checkIncludes(FW_REPOSITORY_ROOT, table, productIncludeFolders(table), nullptr, FW_BUILD_FOLDER);
    EXPECT_TRUE(violations.empty()) << describe(violations);
}

TEST(EngineLayering, EveryLibraryCallsDown)
{
    // A call into a higher layer through a declaration of its own needs no
    // include; the library's undefined symbols show it.
    const std::string libraries = readText(FW_LIBRARIES);
    // Rows are a target, a tab and its library file. An empty list would give no violations and
    // pass, so one row known to belong to the engine must be there first.
    ASSERT_NE(libraries.find("fw_2d\t"), std::string::npos) << libraries;
    const auto violations = checkSymbols(libraries, readText(FW_LINK_GRAPH), engineTable(), readSymbolsWithNm);
    EXPECT_TRUE(violations.empty()) << describe(violations);
}

TEST(EngineLayering, TheTableNamesOnlyWhatIsUsed)
{
    // An allowance nothing uses would let the next change reach further
    // down than the design means; the table shrinks to the truth.
    const LayerTable table = engineTable();
    const std::string graph = readText(FW_LINK_GRAPH);
    // All four checks add to this one record, so an allowance counts as used if an include, a
    // forward declaration, a link or a symbol needs it. Leaving one check out would report
    // allowances that only it sees. The violations they return are dropped here, as the other
    // tests judge them.
    LayerUses used;
    checkIncludes(FW_REPOSITORY_ROOT, table, productIncludeFolders(table), &used, FW_BUILD_FOLDER);
    checkForwardDeclarations(FW_REPOSITORY_ROOT, table, &used);
    checkLinks(graph, table, &used);
    checkSymbols(readText(FW_LIBRARIES), graph, table, readSymbolsWithNm, &used);
    const auto unused = unusedAllowances(table, used, "tests/layering/layers.txt");
    EXPECT_TRUE(unused.empty()) << describe(unused);
}

// Only declarations are judged here. They need no include and may leave no undefined symbol, so
// neither the include check nor the symbol check would notice them.
TEST(EngineLayering, NoLowerLayerNamesAHigherLayersClass)
{
    // A lower layer that needs something of a higher one declares the
    // interface it needs, which the higher class fills.
    const auto violations = checkForwardDeclarations(FW_REPOSITORY_ROOT, engineTable());
    EXPECT_TRUE(violations.empty()) << describe(violations);
}

TEST(EngineLayering, EveryLibraryLinksDown)
{
    const std::string graph = readText(FW_LINK_GRAPH);
    // The graph is the build's own: an empty or foreign one would pass anything.
    ASSERT_NE(graph.find("fw_2d\tframeworks/engine/fw/2d\t"), std::string::npos) << graph;
    // checkLinks works on the graph's text alone, so this covers the targets as the build resolved
    // them, with variables expanded and helper targets followed.
    const auto violations = checkLinks(graph, engineTable());
    EXPECT_TRUE(violations.empty()) << describe(violations);
}

TEST(EngineLayering, TheSceneGraphLeavesTheGLToTheRenderer)
{
    // Its viewports, frame buffers, clears, read-back and streamed vertices go
    // through the renderer (GLFrameState, OffscreenTarget, VertexStreams), so
    // the state cache sees every change it tracks.
    const auto calls = findGLCalls(FW_REPOSITORY_ROOT, "frameworks/engine/fw/2d");
    EXPECT_TRUE(calls.empty()) << describe(calls);
}

// A small tree of its own, so the checks are seen to fail: four engine layers
// below engine/, and beside them an OS layer and a kit that uses only it. The
// OS layer is included as "os/..." from an include folder of its own outside
// the tree, which holds only a link to os/ (as the build does for plat).
class LayerRulesTest : public ::testing::Test {
protected:
    // Runs before each test, so each has a fresh tree and table. The ASSERT ends only SetUp when
    // the table doesn't parse, but googletest then skips the test body as well.
    void SetUp() override
    {
        // The process id and the test's name keep apart test programs that run at the same time,
        // and the tests within one program.
        _root = fs::temp_directory_path() / ("layering-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed never reached TearDown; with a reused process id its files would
        // be judged along with the new ones.
        fs::remove_all(_root);
        std::string error;
        // "os = os:" names a layer and its folder from the root; a line without "=" names a folder
        // below engine/. Allowances aren't passed on: top may use mid, and mid may use host, but
        // top may not use host. Most cases below rest on that gap. The order of lines matters too,
        // as AnAllowanceNothingUsesIsReported expects line numbers from this text.
        ASSERT_TRUE(_table.parse("os = os:\n"
                                 "kit = kit/sdk: os\n"
                                 "low:\n"
                                 "host: os low\n"
                                 "mid: host low\n"
                                 "top: mid low\n",
                                 &error, "engine"))
            << error;
        // Each of these headers keeps to the table by itself. Mid.h includes Host.h, which mid may
        // do and top may not, so a source in top that includes Mid.h reaches a forbidden layer
        // through an allowed one.
        write("engine/low/Low.h", "#pragma once\n");
        write("engine/host/Host.h", "#include \"low/Low.h\"\n");
        write("engine/mid/Mid.h", "#include \"low/Low.h\"\n#include \"host/Host.h\"\n");
        write("os/Os.h", "#pragma once\n");
        write("kit/sdk/Api.h", "#include \"os/Os.h\"\n");
        const fs::path osInclude = _root.string() + "-include";
        fs::remove_all(osInclude);
        fs::create_directories(osInclude);
        // os/Os.h is found here through the link, at a path outside the tree. It has to be traced
        // back to the real os/ folder before the table can name its layer.
        fs::create_directory_symlink(_root / "os", osInclude / "os");
        // Relative entries are taken from the tree's root, the absolute one as it stands. With
        // kit/sdk in the list, a plain "Api.h" is found from any folder.
        _includeFolders = {"engine", osInclude.string(), "kit/sdk"};
    }
    void TearDown() override
    {
        // remove_all deletes a symbolic link itself and not what it points to, so the two folders
        // could go in either order.
        fs::remove_all(_root);
        fs::remove_all(_root.string() + "-include");
    }

    void write(const std::string& file, const std::string& text)
    {
        fs::create_directories((_root / file).parent_path());
        // Opening the stream empties an existing file, so a later case replaces the text of an
        // earlier one. The temporary stream is closed at the end of the statement, so the text is
        // on disk before a check reads it.
        std::ofstream(_root / file) << text;
    }

    // The findings about one file only.
    static std::string about(const std::string& file, const std::vector<LayerViolation>& found)
    {
        // Findings are described one at a time and joined, each ending in a line break, in the
        // order the check returned them. The result is empty when the file has none.
        std::string mine;
        for (const LayerViolation& v : found) {
            if (v.file == file) {
                mine += describe({v});
            }
        }
        return mine;
    }

    std::vector<std::string> _includeFolders;
    fs::path _root;
    LayerTable _table;
};

TEST_F(LayerRulesTest, IncludesAreJudgedByTheLayerTheyReach)
{
    struct Case {
        const char* file;
        const char* source;
        const char* expected; // empty: allowed
    };
    // The message quotes the include as written when it reaches the forbidden layer directly, and
    // lists the chain of files when it does so through another header. For <mid/Mid.h> in top,
    // Mid.h's include of Low.h is allowed and its include of Host.h isn't, which gives
    // "engine/mid/Mid.h -> engine/host/Host.h". A name found in no folder, such as lua.h or
    // vector, is passed over.
    const Case cases[] = {
        {"engine/top/X.cpp", "#include \"low/Low.h\"\n#include \"Beside.h\"\n", ""},
        {"engine/top/X.cpp", "#include <vector>\n#include \"lua.h\"\n#include <low/Low.h>\n", ""},
        {"engine/top/X.cpp", "// #include \"host/Host.h\"\n", ""},
        {"engine/top/X.cpp", "\n#include \"host/Host.h\"\n",
         "engine/top/X.cpp:2: includes host/Host.h: top may not use host"},
        {"engine/top/X.cpp", "#include <host/Host.h>\n",
         "engine/top/X.cpp:1: includes host/Host.h: top may not use host"},
        {"engine/top/X.cpp", "#include \"../host/Host.h\"\n",
         "engine/top/X.cpp:1: includes ../host/Host.h: top may not use host"},
        // A header of an allowed layer that brings in a forbidden one.
        {"engine/top/X.cpp", "#include <mid/Mid.h>\n",
         "engine/top/X.cpp:1: includes engine/mid/Mid.h -> engine/host/Host.h: top may not use host"},
        // Through a macro that names the header.
        {"engine/top/X.cpp", "#define HOST_HEADER <host/Host.h>\n#include HOST_HEADER\n",
         "engine/top/X.cpp:2: includes host/Host.h: top may not use host"},
        {"engine/top/X.cpp", "#  define H \"low/Low.h\"\n#include H\n", ""},
        {"engine/top/X.cpp", "#include \"stray/Stray.h\"\n",
         "engine/top/X.cpp:1: stray/Stray.h is in a folder the layer table does not name"},
        // Layers outside the engine folder, found through their include folders.
        {"engine/host/X.cpp", "#include \"os/Os.h\"\n", ""},
        {"engine/low/X.cpp", "#include \"os/Os.h\"\n", "engine/low/X.cpp:1: includes os/Os.h: low may not use os"},
        {"kit/sdk/X.cpp", "#include \"Api.h\"\n#include <os/Os.h>\n", ""},
        {"kit/sdk/X.cpp", "#include <low/Low.h>\n", "kit/sdk/X.cpp:1: includes low/Low.h: kit may not use low"},
        {"os/X.cpp", "#include \"low/Low.h\"\n", "os/X.cpp:1: includes low/Low.h: os may not use low"},
        {"os/X.cpp", "#include \"Api.h\"\n", "os/X.cpp:1: includes Api.h: os may not use kit"},
    };
    // Beside.h is found next to the source that includes it. Stray.h lies below engine/ but in no
    // layer's folder, so reaching it is reported as such and not as a forbidden use.
    write("engine/top/Beside.h", "#pragma once\n");
    write("engine/stray/Stray.h", "#pragma once\n");
    for (const Case& c : cases) {
        write(c.file, c.source);
        // The cases leave out the final line break that describe() adds, so it is put back here,
        // except where no finding is expected.
        EXPECT_EQ(about(c.file, checkIncludes(_root, _table, _includeFolders)),
                  *c.expected ? std::string(c.expected) + "\n" : "")
            << c.file << ": " << c.source;
        // The next case may write its source into another layer, so this one is taken away to
        // leave the tree as the cases found it.
        fs::remove(_root / c.file);
    }
}

TEST_F(LayerRulesTest, ASourceOutsideEveryLayerIsReported)
{
    write("engine/loose/Loose.cpp", "int x;\n");
    write("elsewhere/Unchecked.cpp", "int y;\n");
    EXPECT_EQ(describe(checkIncludes(_root, _table, _includeFolders)),
              "engine/loose/Loose.cpp:0: is in a folder the layer table does not name\n");
}

TEST_F(LayerRulesTest, AForwardDeclarationOfAHigherLayersClassIsReported)
{
    struct Case {
        const char* source;
        const char* expected; // empty: allowed
    };
    // Classes are matched by bare name: ui::Record is taken for the kit's Record, which stands in
    // no namespace. Texture is defined in both top and low, and one layer that low may use is
    // enough to allow it. Unknown is defined nowhere and gives no finding.
    const Case cases[] = {
        {"class Widget;\n", "engine/low/X.h:1: declares Widget of top: low may not use top"},
        {"namespace ui {\nclass Spare; class Widget;\n}\n",
         "engine/low/X.h:2: declares Widget of top: low may not use top"},
        {"struct Record;\n", "engine/low/X.h:1: declares Record of kit: low may not use kit"},
        {"template <class T> class Widget;\n", "engine/low/X.h:1: declares Widget of top: low may not use top"},
        {"namespace ui { template <typename T, typename U = std::vector<T>> struct Record; }\n",
         "engine/low/X.h:1: declares Record of kit: low may not use kit"},
        // The layer's own classes, a name a usable layer defines too, and
        // what is no forward declaration.
        {"class Spare;\nclass Texture;\nclass Unknown;\n", ""},
        {"// class Widget;\nfriend class Widget;\nenum class Widget;\n", ""},
    };
    // These definitions tell the check which layer owns a name. They differ in form on purpose of
    // the match: a base class, "final", a brace on the next line and a macro before the name must
    // all still count as definitions.
    write("engine/top/Widget.h", "#pragma once\nclass Widget : public Base {\n};\nclass Texture final {};\n");
    write("engine/low/Texture.h", "struct Texture\n{\n};\nclass EXPORTED Spare {};\n");
    write("kit/sdk/Record.h", "struct Record {\n};\n");
    for (const Case& c : cases) {
        write("engine/low/X.h", c.source);
        EXPECT_EQ(about("engine/low/X.h", checkForwardDeclarations(_root, _table)),
                  *c.expected ? std::string(c.expected) + "\n" : "")
            << c.source;
    }
}

// The link graph comes from CMake itself: each case configures a small
// project with the build's own module helpers and reads what it wrote.
TEST_F(LayerRulesTest, LinksAreJudgedAsCMakeResolvedThem)
{
    struct Case {
        const char* name;
        const char* file; // the case's lines go at its end
        const char* lines;
        const char* expected;
    };
    // A finding names the folder of the target that links, not the file where the link was
    // written: fw_low is reported in engine/low even when engine/CMakeLists.txt adds the link. The
    // helper belongs to no layer, so it is followed to fw_top and shown in the chain.
    const Case cases[] = {
        {"down", "engine/CMakeLists.txt", "", ""},
        {"through DEPS", "engine/low/CMakeLists.txt", "fw_module(low2 SOURCES Low2.cpp DEPS fw_mid)\n",
         "engine/low/CMakeLists.txt:0: fw_low2 links fw_mid: low may not use mid\n"},
        {"through a variable", "engine/CMakeLists.txt", "set(up fw_top)\ntarget_link_libraries(fw_low PUBLIC ${up})\n",
         "engine/low/CMakeLists.txt:0: fw_low links fw_top: low may not use top\n"},
        {"privately", "engine/host/CMakeLists.txt", "target_link_libraries(fw_host PRIVATE fw_mid)\n",
         "engine/host/CMakeLists.txt:0: fw_host links fw_mid: host may not use mid\n"},
        {"through a helper", "engine/CMakeLists.txt",
         "add_library(helper INTERFACE)\ntarget_link_libraries(helper INTERFACE fw_top)\n"
         "target_link_libraries(fw_low PUBLIC helper)\n",
         "engine/low/CMakeLists.txt:0: fw_low links helper -> fw_top: low may not use top\n"},
        {"from the kit", "engine/CMakeLists.txt", "target_link_libraries(kit PRIVATE fw_low)\n",
         "kit/sdk/CMakeLists.txt:0: kit links fw_low: kit may not use low\n"},
    };
    const std::map<std::string, std::string> project = {
        {"CMakeLists.txt", "cmake_minimum_required(VERSION 3.25)\n"
                           // No language: configuring looks for no compiler
                           // and stops before generating, after the graph.
                           "project(layering NONE)\n"
                           "set(FW_ENGINE_ROOT ${CMAKE_SOURCE_DIR}/engine)\n"
                           "include(" FW_CMAKE_MODULES "/FwModule.cmake)\n"
                           "include(" FW_CMAKE_MODULES "/LinkGraph.cmake)\n"
                           "add_subdirectory(os)\nadd_subdirectory(kit/sdk)\nadd_subdirectory(engine)\n"
                           "fw_write_link_graph(${CMAKE_BINARY_DIR}/link-graph.txt)\n"},
        {"engine/CMakeLists.txt", "foreach(layer low host mid top)\n  add_subdirectory(${layer})\nendforeach()\n"},
        {"engine/low/CMakeLists.txt", "fw_module(low SOURCES Low.cpp)\n"},
        {"engine/host/CMakeLists.txt", "fw_module(host SOURCES Host.cpp DEPS fw_low os)\n"},
        {"engine/mid/CMakeLists.txt", "fw_module(mid\n  SOURCES Mid.cpp # (a comment)\n  DEPS fw_low fw_host m\n)\n"},
        {"engine/top/CMakeLists.txt", "fw_module(top SOURCES Top.cpp PRIVATE_DEPS fw_mid)\n"},
        {"os/CMakeLists.txt", "add_library(os SHARED Os.cpp)\n"},
        {"kit/sdk/CMakeLists.txt", "add_library(kit SHARED Kit.cpp)\ntarget_link_libraries(kit PUBLIC os)\n"},
    };
    for (const Case& c : cases) {
        // The whole project is written again for each case, so the lines that the case before
        // added are gone and only this case's file has extra ones.
        for (const auto& [file, text] : project) {
            write(file, file == c.file ? text + c.lines : text);
        }
        const fs::path build = _root / "build";
        // A graph left from the case before would be read as this one's if configuring failed
        // early, and a kept cache could carry settings over.
        fs::remove_all(build);
        const std::string command = std::string("\"") + FW_CMAKE_COMMAND + "\" -S \"" + _root.string() + "\" -B \"" +
                                    build.string() + "\" >\"" + (_root / "cmake.log").string() + "\" 2>&1";
        (void)std::system(command.c_str());
        // The exit status is ignored, since configuring isn't meant to run through to the end
        // here. What counts is whether the graph was written.
        const std::string graph = readText(build / "link-graph.txt");
        // The row of fw_top shows that CMake got as far as writing the graph. Without it the list
        // of findings would be empty and the "down" case would pass for no reason; the log tells
        // why it is missing.
        ASSERT_NE(graph.find("fw_top\tengine/top\t"), std::string::npos) << c.name << "\n"
                                                                         << readText(_root / "cmake.log");
        EXPECT_EQ(describe(checkLinks(graph, _table)), c.expected) << c.name << "\n" << graph;
    }
}

TEST_F(LayerRulesTest, IncludeFoldersComeFromTheLinkGraph)
{
    // A folder only one target names (a generated one, a helper's) is where
    // its includes are found all the same; a test's folders are not the
    // product's.
    const std::string graph = "fw_top\tengine/top\tfw_mid\tengine;engine/top/inner\n"
                              "fw_low\tengine/low\t\tengine\n"
                              "test_top\ttests/top\tfw_top\ttests/top\n";
    // A row holds target, folder, links and include folders, the last parted by semicolons.
    // "engine" is named by both fw_top and fw_low but comes out once, and tests/top is dropped
    // because test_top lies in no layer.
    const std::vector<std::string> folders = includeFoldersOf(parseLinkGraph(graph), _table);
    EXPECT_EQ(folders, (std::vector<std::string>{"engine", "engine/top/inner"}));
    write("engine/top/inner/Deep.h", "#pragma once\n");
    write("engine/low/X.cpp", "#include \"Deep.h\"\n");
    EXPECT_EQ(about("engine/low/X.cpp", checkIncludes(_root, _table, folders)),
              "engine/low/X.cpp:1: includes Deep.h: low may not use top\n");
}

TEST_F(LayerRulesTest, ASourceTheBuildGeneratesBelongsToTheFolderItMirrors)
{
    write("out/engine/top/gen/Made.h", "#pragma once\n");
    write("engine/low/X.cpp", "#include \"Made.h\"\n");
    // With the build folder "out" taken off, out/engine/top/gen becomes engine/top/gen, which lies
    // in top. Without that argument the header's path would match no layer's folder.
    EXPECT_EQ(about("engine/low/X.cpp", checkIncludes(_root, _table, {"engine", "out/engine/top/gen"}, nullptr, "out")),
              "engine/low/X.cpp:1: includes Made.h: low may not use top\n");
}

TEST_F(LayerRulesTest, SymbolsAreJudgedByTheLayerThatDefinesThem)
{
    // Libraries' symbols as nm would list them, by library file.
    const std::map<std::string, std::pair<std::set<std::string>, std::vector<std::string>>> symbols = {
        {"low.a", {{"_ZN3top6insideEv", "_ZN3low4selfEv", "malloc"}, {"_ZN3low4selfEv", "_ZN3low4fromEv"}}},
        {"mid.a", {{"_ZN3low4fromEv"}, {"_ZN3mid4bothEv"}}},
        {"top.a", {{"_ZN3mid4bothEv"}, {"_ZN3top6insideEv", "_ZN3mid4bothEv"}}},
        {"kit.so", {{"_ZN3mid4bothEv"}, {}}},
    };
    // Stands in for readSymbolsWithNm, so the test needs no real libraries. Returning false with
    // an error text is how a reader reports a library it can't read.
    const SymbolReader reader = [&](const std::string& library, std::set<std::string>* undefined,
                                    std::vector<std::string>* defined, std::string* error) {
        const auto found = symbols.find(library);
        if (found == symbols.end()) {
            *error = "no such library";
            return false;
        }
        *undefined = found->second.first;
        *defined = found->second.second;
        return true;
    };
    const std::string graph = "fw_low\tengine/low\t\n"
                              "fw_mid\tengine/mid\tfw_low\n"
                              "fw_top\tengine/top\tfw_mid\n"
                              "kit\tkit/sdk\tos\n"
                              "test_x\ttests/x\tfw_top\n";
    // none.a and gone.a are unknown to the reader, yet give no finding: test_x lies in no layer
    // and fw_gone has no row in the graph.
    const std::string libraries = "fw_low\tlow.a\nfw_mid\tmid.a\nfw_top\ttop.a\nkit\tkit.so\n"
                                  "test_x\tnone.a\nfw_gone\tgone.a\n";
    LayerUses used;
    EXPECT_EQ(describe(checkSymbols(libraries, graph, _table, reader, &used)),
              "engine/low/CMakeLists.txt:0: fw_low calls _ZN3top6insideEv of fw_top: low may not use top\n"
              "kit/sdk/CMakeLists.txt:0: kit calls _ZN3mid4bothEv of fw_mid: kit may not use mid\n");
    // Only allowed uses are recorded. The forbidden calls from low and kit are missing, and so is
    // top's use of mid, since top.a defines that symbol itself.
    EXPECT_EQ(used, (LayerUses{{"mid", {"low"}}}));
    // A library that can't be read is a finding in its own right, so a wrong path can't pass as a
    // library without calls.
    EXPECT_EQ(describe(checkSymbols("fw_low\tmissing.a\n", graph, _table, reader)),
              "engine/low/CMakeLists.txt:0: fw_low: no such library\n");
}

TEST_F(LayerRulesTest, AnAllowanceNothingUsesIsReported)
{
    const LayerUses used = {{"host", {"os", "low"}}, {"mid", {"host"}}, {"kit", {"os"}}};
    EXPECT_EQ(describe(unusedAllowances(_table, used, "layers.txt")),
              "layers.txt:5: mid may use low but uses nothing of it\n"
              "layers.txt:6: top may use low but uses nothing of it\n"
              "layers.txt:6: top may use mid but uses nothing of it\n");
}

TEST_F(LayerRulesTest, GLCallsAreFoundOutsideComments)
{
    // A call is a name that starts with "gl" and a capital and is followed by a bracket, with or
    // without a space. So glExt counts even behind fw::, while GL::bindVAO, myglFoo, GLFrameState
    // and glue don't. Commented lines still count towards the line numbers.
    write("engine/top/Draw.cpp", "glViewport(0, 0, 1, 1);\n"
                                 "GL::bindVAO(0);\n"
                                 "// glClear(mask) is the renderer's\n"
                                 "auto f = fw::glExt().genVertexArraysOES;\n"
                                 "myglFoo(1); GLFrameState::setViewport(v); glue(2);\n"
                                 "x = 1; glFinish ();\n");
    // This call lies outside the folder that is searched and must not show up.
    write("engine/low/Other.cpp", "glFlush();\n");
    EXPECT_EQ(describe(findGLCalls(_root, "engine/top")), "engine/top/Draw.cpp:1: calls glViewport\n"
                                                          "engine/top/Draw.cpp:4: calls glExt\n"
                                                          "engine/top/Draw.cpp:6: calls glFinish\n");
}

TEST(LayerTable, RefusesTablesItCannotApply)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // Comment lines are counted, so the error points at the line as an editor shows it. In the
    // first case b may use a, which has a line, but c has none. In the last one a folder that
    // climbs out with ".." is refused like a malformed line.
    const Case cases[] = {
        {"a:\nb: a c\n", "line 2: layer c has no line of its own"},
        {"a:\na: \n", "line 2: layer a is named twice"},
        {"# comment\na b\n", "line 2: expected \"folder: layers...\""},
        {"a = ../up:\n", "line 1: expected \"folder: layers...\""},
    };
    for (const Case& c : cases) {
        LayerTable table;
        std::string error;
        EXPECT_FALSE(table.parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

// Folders match by whole path parts: platformer/X.h isn't in platform and gets the empty name.
// platform/host is a layer apart from the one whose folder holds it, so platform may not use it
// without an allowance, while a layer may use itself without one.
TEST(LayerTable, AFileBelongsToTheLongestFolderThatHoldsIt)
{
    LayerTable table;
    std::string error;
    ASSERT_TRUE(table.parse("base:\nplatform: base\nplatform/host: base\n", &error)) << error;
    EXPECT_EQ(table.layerOf("platform/Image.cpp"), "platform");
    EXPECT_EQ(table.layerOf("platform/ios/Device.cpp"), "platform");
    EXPECT_EQ(table.layerOf("platform/host/Surface.cpp"), "platform/host");
    EXPECT_EQ(table.layerOf("platformer/X.h"), "");
    EXPECT_TRUE(table.allows("platform/host", "base"));
    EXPECT_FALSE(table.allows("platform", "platform/host"));
    EXPECT_TRUE(table.allows("platform", "platform"));
}

} // namespace
} // namespace fw::test
