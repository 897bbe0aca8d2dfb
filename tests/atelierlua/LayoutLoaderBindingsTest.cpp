// fw.ATLoader from scripts: createNode with a function called for each object
// the loader makes, createTimeline, and the loader's JSON path fields.
#include <cstdint>
#include <fstream>
#include <vector>

#include "AtelierScriptTest.h"
#include "LayoutWriter.h"
#include "StudioStandIns.h"
#include "TimelineWriter.h"
#include "editor-support/atelier/loader/ATLoader.h"

namespace fw::test {
namespace {

// SetUp writes a small binary layout into the test's folder, and the tests load it from scripts
// through fw.ATLoader. They look at the nodes that come back, at the calls made to the script's
// function and at the number of function references still held. Files are named through the script
// global DIR, which stands in front of the bare file name. The loader's singleton keeps its fields
// between calls, so the test that sets them destroys it at the end.
class LayoutLoaderBindingsTest : public AtelierScriptTest {
protected:
    void SetUp() override
    {
        AtelierScriptTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        declareStudioStandIns(L());
        // The tree is root with the children a and c, and b inside a. This shape lets the order of
        // the calls tell a child from a sibling.
        const std::vector<uint8_t> bytes = writeLayout(LayoutEntry::named(
            "Node", "root",
            {LayoutEntry::named("Node", "a", {LayoutEntry::named("Node", "b")}), LayoutEntry::named("Node", "c")}));
        // Binary mode keeps the bytes as they are on platforms that translate line ends. The
        // stream is a temporary, so the file is flushed and closed by the end of the statement,
        // before a test reads it.
        std::ofstream(dir + "/menu.atb", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

TEST_F(LayoutLoaderBindingsTest, CreateNodeCallsTheFunctionForEachObjectItMakes)
{
    run("heard = {}\n"
        "root = fw.ATLoader:createNode(DIR .. 'menu.atb', function(object)\n"
        "  heard[#heard + 1] = tolua.type(object) .. ' ' .. object:getName() end)");
    EXPECT_EQ(value("root:getName()"), "root");
    // A child is reported before the node that holds it: b, then a, then c. The root comes back as
    // the result and is not reported to the function.
    EXPECT_EQ(value("table.concat(heard, ',')"), "fw.Node b,fw.Node a,fw.Node c");
    EXPECT_EQ(value("fw.ATLoader:createNode(DIR .. 'menu.atb'):getName()"), "root");
    // A missing file gives nil, not an error, even with a function passed.
    EXPECT_EQ(value("fw.ATLoader:createNode(DIR .. 'absent.atb', function() end)"), "nil");
}

TEST_F(LayoutLoaderBindingsTest, TheFunctionGoesWithTheNodeItWasGivenFor)
{
    // The pool is emptied first so that the starting count holds nothing that would go away by
    // itself during the test.
    PoolManager::getInstance()->getCurrentPool()->clear();
    const int before = functionReferences();
    run("root = fw.ATLoader:createNode(DIR .. 'menu.atb', function() end)");
    // The function stays referenced after createNode has returned, for as long as the node lives.
    EXPECT_EQ(functionReferences(), before + 1);
    run("fw.ATLoader:createNode(DIR .. 'absent.atb', function() end)");
    EXPECT_EQ(functionReferences(), before + 1) << "no node, nothing kept";
    // Both holds on the node must go, the script's by collection and the pool's by the clear
    // below, before the function's reference is given back.
    run("root = nil collectgarbage() collectgarbage()");
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(functionReferences(), before);
}

TEST_F(LayoutLoaderBindingsTest, ArgumentsTheLoaderCannotTakeRaiseTheirTexts)
{
    // An empty error marks a call that must not raise: createTimeline takes a table without
    // complaint, while createNode refuses one. The check after the loop looks at what that call
    // returns.
    const struct {
        const char* code;
        std::string error;
    } cases[] = {
        {"fw.ATLoader:createNode({})", countText("fw.ATLoader:createNode", 1, 1, "")},
        {"fw.ATLoader:createNode()", countText("fw.ATLoader:createNode", 0, 1, "")},
        {"fw.ATLoader:createNode('a', 'b', 'c')", countText("fw.ATLoader:createNode", 3, 1, "")},
        {"fw.ATLoader:createTimeline()", countText("fw.ATLoader:createTimeline", 0, 1, "\n ")},
        {"fw.ATLoader:createTimeline({})", ""},
        {"fw.ATLoader:createNodeWithVisibleSize({})", countText("fw.ATLoader:createNodeWithVisibleSize", 1, 1, "")},
        {"fw.ATLoader:getInstance():setJsonPath({})",
         "invalid arguments in function 'lua_fw_atloader_ATLoader_setJsonPath'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorText(c.code), c.error) << c.code;
    }
    // Counting the results shows that nothing is returned, which is different from the single nil
    // given for a missing file.
    EXPECT_EQ(value("select('#', fw.ATLoader:createTimeline({}))"), "0");
}

TEST_F(LayoutLoaderBindingsTest, TimelinesAndTheLoadersFields)
{
    ActionSpec spec;
    spec.duration = 10;
    const std::vector<uint8_t> bytes = writeAnimatedLayout(spec);
    // As in SetUp, the temporary stream closes the file before the next line loads it.
    std::ofstream(dir + "/walk.atb", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(value("tolua.type(fw.ATLoader:createTimeline(DIR .. 'walk.atb'))"), "atl.ActionTimeline");
    EXPECT_EQ(value("fw.ATLoader:createTimeline(DIR .. 'absent.txt')"), "nil");
    EXPECT_EQ(value("fw.ATLoader:createNodeWithVisibleSize(DIR .. 'menu.atb', 'unused'):getContentSize().width"), "64");
    run("loader = fw.ATLoader:getInstance()");
    // The path setter and the flag setter both return the loader, so each value can be read back
    // in one expression.
    EXPECT_EQ(value("loader:setJsonPath('ui/'):getJsonPath()"), "ui/");
    EXPECT_EQ(value("loader:setRecordJsonPath(false):isRecordJsonPath()"), "false");
    EXPECT_EQ(value("rawequal(loader, fw.ATLoader:getInstance())"), "true");
    EXPECT_EQ(value("fw.ATLoader:new():getJsonPath()"), "") << "a loader of its own";
    // The simulator reads the editor's XML layout itself; a binary layout is not one.
    std::ofstream(dir + "/menu.csd") << "<GameFile><PropertyGroup Name=\"menu\" Type=\"Layer\" Version=\"3.10.0.0\"/>"
                                        "<Content ctype=\"GameProjectContent\"><Content>"
                                        "<ObjectData Name=\"root\" ctype=\"GameLayerObjectData\"/>"
                                        "</Content></Content></GameFile>";
    EXPECT_EQ(value("fw.ATLoader:new():createNodeWithFlatBuffersForSimulator(DIR .. 'menu.csd'):getName()"), "root");
    EXPECT_EQ(value("fw.ATLoader:new():createNodeWithFlatBuffersForSimulator(DIR .. 'menu.atb')"), "nil");
    // The path 'ui/' and the switched-off recording live in the singleton. Destroying it keeps
    // them from reaching another test.
    ATLoader::destroyInstance();
}

} // namespace
} // namespace fw::test
