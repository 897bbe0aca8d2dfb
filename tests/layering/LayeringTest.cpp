#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "LayerRules.h"

namespace fs = std::filesystem;

namespace fw::test {
namespace {

std::string readText(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

LayerTable engineTable()
{
    LayerTable table;
    std::string error;
    EXPECT_TRUE(table.parse(readText(FW_LAYER_TABLE), &error)) << error;
    return table;
}

TEST(EngineLayering, EveryIncludePointsDown)
{
    const auto violations = checkIncludes(FW_ENGINE_ROOT, engineTable());
    EXPECT_TRUE(violations.empty()) << describe(violations);
}

TEST(EngineLayering, EveryLibraryLinksDown)
{
    const auto violations = checkLinks(FW_ENGINE_ROOT, engineTable());
    EXPECT_TRUE(violations.empty()) << describe(violations);
}

// A small tree of its own, so the checks are seen to fail.
class LayerRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        _root = fs::temp_directory_path() /
                ("layering-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_root);
        std::string error;
        ASSERT_TRUE(_table.parse("low:\n"
                                 "host: low\n"
                                 "mid: host low\n"
                                 "top: mid low\n",
                                 &error))
            << error;
        write("low/Low.h", "#pragma once\n");
        write("host/Host.h", "#include \"low/Low.h\"\n");
        write("mid/Mid.h", "#include \"low/Low.h\"\n#include \"host/Host.h\"\n");
    }
    void TearDown() override { fs::remove_all(_root); }

    void write(const std::string& file, const std::string& text)
    {
        fs::create_directories((_root / file).parent_path());
        std::ofstream(_root / file) << text;
    }

    fs::path _root;
    LayerTable _table;
};

TEST_F(LayerRulesTest, IncludesAreJudgedByTheLayerTheyReach)
{
    struct Case {
        const char* source;
        const char* expected; // empty: allowed
    };
    const Case cases[] = {
        {"#include \"low/Low.h\"\n#include \"Beside.h\"\n", ""},
        {"#include <vector>\n#include \"lua.h\"\n", ""},
        {"// #include \"host/Host.h\"\n", ""},
        {"\n#include \"host/Host.h\"\n", "top/X.cpp:2: includes host/Host.h: top may not use host"},
        {"#include \"../host/Host.h\"\n", "top/X.cpp:1: includes ../host/Host.h: top may not use host"},
        // A header of an allowed layer that brings in a forbidden one.
        {"#include \"mid/Mid.h\"\n", "top/X.cpp:1: includes mid/Mid.h -> host/Host.h: top may not use host"},
        {"#include \"stray/Stray.h\"\n", "top/X.cpp:1: stray/Stray.h is in a folder the layer table does not name"},
    };
    write("top/Beside.h", "#pragma once\n");
    write("stray/Stray.h", "#pragma once\n");
    for (const Case& c : cases) {
        write("top/X.cpp", c.source);
        std::vector<LayerViolation> found = checkIncludes(_root, _table);
        // The stray folder's own file is always reported; only top/X.cpp's
        // findings are this case's.
        std::string mine;
        for (const LayerViolation& v : found) {
            if (v.file == "top/X.cpp") {
                mine += describe({v});
            }
        }
        EXPECT_EQ(mine, *c.expected ? std::string(c.expected) + "\n" : "") << c.source;
    }
}

TEST_F(LayerRulesTest, ASourceOutsideEveryLayerIsReported)
{
    write("loose/Loose.cpp", "int x;\n");
    EXPECT_EQ(describe(checkIncludes(_root, _table)),
              "loose/Loose.cpp:0: is in a folder the layer table does not name\n");
}

TEST_F(LayerRulesTest, LinksAreJudgedLikeIncludes)
{
    write("low/CMakeLists.txt", "fw_module(low SOURCES Low.cpp)\n");
    write("mid/CMakeLists.txt", "fw_module(mid\n  SOURCES Mid.cpp # (a comment)\n  DEPS fw_low Threads::Threads\n)\n");
    write("top/CMakeLists.txt", "fw_module(top SOURCES Top.cpp DEPS fw_mid)\n");
    EXPECT_EQ(describe(checkLinks(_root, _table)), "");

    write("low/CMakeLists.txt", "fw_module(low SOURCES Low.cpp DEPS fw_mid)\n"
                                "\n"
                                "target_link_libraries(fw_low PRIVATE fw_top z)\n");
    EXPECT_EQ(describe(checkLinks(_root, _table)), "low/CMakeLists.txt:1: fw_low links fw_mid: low may not use mid\n"
                                                   "low/CMakeLists.txt:3: fw_low links fw_top: low may not use top\n");
}

TEST(LayerTable, RefusesTablesItCannotApply)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"a:\nb: a c\n", "line 2: layer c has no line of its own"},
        {"a:\na: \n", "line 2: layer a is named twice"},
        {"# comment\na b\n", "line 2: expected \"folder: layers...\""},
    };
    for (const Case& c : cases) {
        LayerTable table;
        std::string error;
        EXPECT_FALSE(table.parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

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
