// The reader of the older UI files: versions, file path and design sizes,
// the class-name lookups, and the newer property reader's trees in JSON and
// editor binary JSON.
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "2d/core/Director.h"
#include "AtelierWriter.h"
#include "UiFileTest.h"
#include "base/ObjectFactory.h"
#include "editor-support/atelier/readers/GUIReader.h"
#include "editor-support/atelier/readers/WidgetPropertiesReader0300.h"
#include "editor-support/atelier/uiactions/ActionManagerEx.h"
#include "ui/Layout.h"
#include "ui/scrollviews/ListView.h"
#include "ui/scrollviews/PageView.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/Text.h"

namespace fw::test {
namespace atelierruntime_gui_reader_test {

namespace {

using atelier::GUIReader;
using atelier::WidgetPropertiesReader;

// Exercises a shared reader that turns UI files, written as JSON or as a binary container, into
// widget trees. Tests assemble a file's content from small text or BinValue pieces, and the
// fixture's load helpers write it out and pass its name to the reader. What comes back is the root
// widget or null, and many tests then ask the same reader instance what it recorded about the
// load, such as its path or design size. Others call the property reader's static lookups
// directly, without a file.
GUIReader* gui()
{
    return GUIReader::getInstance();
}

// A widget node of a UI file, as JSON text.
std::string widgetJson(const std::string& className, const std::string& options,
                       const std::vector<std::string>& children = {})
{
    // The options are spliced in as bare members between the braces, so an empty string gives an
    // empty object. The children must already be whole objects, normally made by this same
    // function.
    std::string text = R"({"classname":")" + className + R"(","options":{)" + options + R"(},"children":[)";
    for (size_t i = 0; i < children.size(); ++i) {
        // The comma goes before each child but the first, since JSON allows none after the last.
        text += (i ? "," : "") + children[i];
    }
    return text + "]}";
}

// The extra members land directly in front of widgetTree, so a non-empty text must end with its
// own comma.
std::string uiFile(const std::string& version, const std::string& tree, const std::string& extra = "")
{
    std::string text = "{";
    // An empty version leaves the key out altogether; it does not write an empty value.
    if (!version.empty()) {
        text += R"("version":")" + version + R"(",)";
    }
    return text + extra + R"("widgetTree":)" + tree + "}";
}

// A button of 100 x 40 anchored at its centre.
const char* kButtonOptions = R"("ignoreSize":false,"width":100,"height":40,"anchorPointX":0.5,"anchorPointY":0.5)";

// The reader takes file names rather than text, so both helpers write first and load second, under
// the same name. That name is also the key a test uses afterwards to ask for the design size.
class GUIReaderTest : public UiFileTest {
protected:
    // Null is a legitimate result here, which several tests expect, so callers check it
    // themselves.
    ui::Widget* loadJson(const std::string& text, const std::string& name = "ui/main.json")
    {
        writeFile(name, text);
        return gui()->widgetFromJsonFile(name);
    }
    // The BinValue tree is serialised before it is written; its root holds the same top-level
    // members as a JSON file, such as version and widgetTree.
    ui::Widget* loadBinary(const BinValue& root, const std::string& name = "ui/main.atb")
    {
        writeFile(name, writeAtelierBinary(root));
        return gui()->widgetFromBinaryFile(name);
    }
};

TEST_F(GUIReaderTest, VersionTextsWeighTheirFourNumbers)
{
    // Fewer than four numbers, or text in their place, give 0. Whatever follows the fourth number
    // is ignored, be it a fifth number or a letter, and a value too large for an int stops at
    // INT_MAX.
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"1.6.0.0", 1600},
        {"0.2.5.0", 250},
        {"0.2.4.9", 249},
        {"1.0", 0},
        {"1.6.0", 0},
        {"x.y.z.w", 0},
        {"1.2.3.4.5", 1234 + 0},
        {"10.0.0.0", 10000},
        {"0.2.5", 0},
        {"2.1.0.0a", 2100},
        {"99999999999.0.0.0", INT_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gui()->getVersionInteger(c.text), c.value) << c.text;
    }
}

TEST_F(GUIReaderTest, TheVersionChoosesTheReaderOfJsonFiles)
{
    // Only the newer reader knows the class name "Layout".
    const struct {
        const char* version;
        bool built;
    } cases[] = {{"0.2.5.0", true}, {"1.6.0.0", true}, {"0.2.4.9", false}, {"1.0", false}, {"", false}};
    for (const auto& c : cases) {
        ui::Widget* root = loadJson(uiFile(c.version, widgetJson("Layout", "")));
        EXPECT_EQ(root != nullptr, c.built) << c.version;
    }
}

// Where a JSON file with an old version goes to another reader, a binary one gives null. The same
// tree is used in all three versions tried, so only the version decides the result.
TEST_F(GUIReaderTest, BinaryFilesNeedAVersionOfTheNewerReader)
{
    const BinValue tree = BinValue::object("widgetTree", {BinValue::text("classname", "Layout")});
    EXPECT_EQ(loadBinary(BinValue::object("", {tree})), nullptr) << "no version";
    EXPECT_EQ(loadBinary(BinValue::object("", {BinValue::text("version", "0.2.4.9"), tree})), nullptr);
    EXPECT_NE(loadBinary(BinValue::object("", {BinValue::text("version", "0.2.5.0"), tree})), nullptr);
    // Bytes that are not a container and a file that does not exist must both end in null.
    writeFile("ui/bad.atb", std::string("not a container"));
    EXPECT_EQ(gui()->widgetFromBinaryFile("ui/bad.atb"), nullptr);
    EXPECT_EQ(gui()->widgetFromBinaryFile("ui/missing.atb"), nullptr);
}

// The path belongs to the latest load. The second file has no folder, so its load must replace the
// "ui/" left by the first with an empty path.
TEST_F(GUIReaderTest, TheFilePathIsTheFolderOfTheNameAsGiven)
{
    loadJson(uiFile("0.2.5.0", widgetJson("Layout", "")), "ui/main.json");
    EXPECT_EQ(gui()->getFilePath(), "ui/");
    loadJson(uiFile("0.2.5.0", widgetJson("Layout", "")), "main.json");
    EXPECT_EQ(gui()->getFilePath(), "");
}

TEST_F(GUIReaderTest, AZeroDesignWidthRecordsTheWindowSize)
{
    // The two sizes part here: the recorded design size falls back to the window because the width
    // is 0, yet the root layout still gets 0 x 30 from the file.
    ui::Widget* root = loadJson(uiFile("0.2.5.0", widgetJson("Layout", ""), R"("designWidth":0,"designHeight":30,)"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(gui()->getDesignSize("ui/main.json"), Director::getInstance()->getWinSize());
    EXPECT_EQ(root->getContentSize(), Size(0, 30)) << "an unsized root layout takes the design size as written";

    // With both design sides set, 80 x 30 is recorded as it stands, and a root with its own width
    // and height keeps 5 x 6.
    root = loadJson(
        uiFile("0.2.5.0", widgetJson("Layout", R"("width":5,"height":6)"), R"("designWidth":80,"designHeight":30,)"));
    EXPECT_EQ(gui()->getDesignSize("ui/main.json"), Size(80, 30));
    EXPECT_EQ(root->getContentSize(), Size(5, 6));
}

// Both lookups run over one table because the property reader and the layout loader have to agree
// on the reader of a widget. A null widget gives an empty name.
TEST_F(GUIReaderTest, ReaderNamesFollowTheMostSpecificClass)
{
    const struct {
        ui::Widget* widget;
        const char* reader;
    } cases[] = {
        {ui::PageView::create(), "PageViewReader"},
        {ui::ListView::create(), "ListViewReader"},
        {ui::Button::create(), "ButtonReader"},
        {ui::Layout::create(), "LayoutReader"},
        {ui::Text::create(), "TextReader"},
        {ui::Widget::create(), "WidgetReader"},
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WidgetPropertiesReader::readerNameForWidget(c.widget), c.reader) << c.reader;
        EXPECT_EQ(ATLoader::readerNameForWidget(c.widget), c.reader) << c.reader;
    }
    // The names in files need not match the class or the reader: Panel is read as a layout, and
    // LabelBMFont goes to the reader named after TextBMFont.
    EXPECT_EQ(WidgetPropertiesReader::readerNameForClassName("Panel"), "LayoutReader");
    EXPECT_EQ(WidgetPropertiesReader::readerNameForClassName("LabelBMFont"), "TextBMFontReader");
}

// The anchor is set to a known value first, so that a coordinate missing from the options can be
// seen to keep it: only y is given, and x stays 0.5.
TEST_F(GUIReaderTest, AnAnchorKeyAloneKeepsTheOtherCoordinate)
{
    ui::Widget* widget = ui::Widget::create();
    widget->setAnchorPoint(Vec2(0.5f, 0.5f));
    rapidjson::Document options;
    options.Parse(R"({"anchorPointY":1})");
    WidgetPropertiesReader::applyAnchorPoint(widget, options);
    EXPECT_EQ(widget->getAnchorPoint(), Vec2(0.5f, 1.0f));
    // Parsing again replaces the document's content. With neither anchor key present, the anchor
    // from the step before must survive whole.
    options.Parse(R"({"other":1})");
    WidgetPropertiesReader::applyAnchorPoint(widget, options);
    EXPECT_EQ(widget->getAnchorPoint(), Vec2(0.5f, 1.0f));
}

TEST_F(GUIReaderTest, ChildrenOfWidgetsMoveByTheParentAnchorChildrenOfLayoutsStay)
{
    const std::string child = widgetJson("Label", R"("x":10,"y":10)");
    const struct {
        const char* parent;
        std::string options;
        Vec2 position;
    } cases[] = {
        {"Button", kButtonOptions, Vec2(60, 30)},
        {"Panel", R"("width":100,"height":40,"anchorPointX":0.5,"anchorPointY":0.5)", Vec2(10, 10)},
    };
    for (const auto& c : cases) {
        ui::Widget* root = loadJson(uiFile("0.2.5.0", widgetJson(c.parent, c.options, {child})));
        ASSERT_NE(root, nullptr) << c.parent;
        ASSERT_EQ(root->getChildren().size(), 1) << c.parent;
        EXPECT_EQ(root->getChildren().at(0)->getPosition(), c.position) << c.parent;
    }
}

TEST_F(GUIReaderTest, APercentChildGainsTheParentAnchor)
{
    const std::string child = widgetJson("Label", R"("positionType":1,"positionPercentX":0.2,"positionPercentY":0.3)");
    ui::Widget* root = loadJson(uiFile("0.2.5.0", widgetJson("Button", kButtonOptions, {child})));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildren().size(), 1);
    auto* text = dynamic_cast<ui::Widget*>(root->getChildren().at(0));
    ASSERT_NE(text, nullptr);
    EXPECT_NEAR(text->getPositionPercent().x, 0.7f, 1e-6f);
    EXPECT_NEAR(text->getPositionPercent().y, 0.8f, 1e-6f);
}

// The count is taken from getItems, since a child merely attached to the view would not be one of
// its pages or items. A null root also ends as null after the cast, so one assertion covers both
// failures.
TEST_F(GUIReaderTest, ChildrenOfPageAndListViewsArePagesAndItems)
{
    const std::string child = widgetJson("Panel", R"("x":10,"y":10)");
    auto* pages = dynamic_cast<ui::PageView*>(
        loadJson(uiFile("0.2.5.0", widgetJson("PageView", kButtonOptions, {child, child}))));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->getItems().size(), 2);

    auto* list =
        dynamic_cast<ui::ListView*>(loadJson(uiFile("0.2.5.0", widgetJson("ListView", kButtonOptions, {child}))));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getItems().size(), 1);
}

TEST_F(GUIReaderTest, AScriptClassGetsItsWidgetReaderThenItsParseCallback)
{
    // The factory must know the name before the file is loaded. It makes a plain Layout, which is
    // why the layout reader handles the options.
    ObjectFactory::getInstance()->registerType(ObjectFactory::TInfo("GuiTestPanel", &ui::Layout::createInstance));
    // Serves only as an identity to compare: the reader must hand this same object back to the
    // callback.
    Ref* object = ui::Widget::create();
    struct Call {
        Ref* object = nullptr;
        std::string className;
        ui::Widget* widget = nullptr;
        std::string custom;
        Size sizeThen;
    };
    std::vector<Call> calls;
    // The callback writes to the local list by reference, so it may run only while this test does.
    gui()->registerCustomReader(
        "GuiTestPanel", object,
        [&](Ref* self, const std::string& name, ui::Widget* widget, const rapidjson::Value& custom) {
            // The size is copied at the moment of the call. Read after the load, it could not show
            // that the options were applied before the callback.
            Call call{self, name, widget, "", widget->getContentSize()};
            if (custom.IsObject() && custom.HasMember("speed")) {
                call.custom = "speed " + std::to_string(custom["speed"].GetInt());
            } else {
                call.custom = custom.IsNull() ? "null" : "other";
            }
            calls.push_back(call);
        });
    // customProperty is a string that itself holds JSON, so its inner quotes are escaped. The
    // reader parses that text and passes the result on.
    ui::Widget* root = loadJson(
        uiFile("0.2.5.0", widgetJson("GuiTestPanel", R"("width":30,"height":20,"customProperty":"{\"speed\":3}")",
                                     {widgetJson("GuiTestPanel", "")})));
    ASSERT_NE(dynamic_cast<ui::Layout*>(root), nullptr);
    // One call for each of the two nested panels, the parent's first.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].object, object);
    EXPECT_EQ(calls[0].className, "GuiTestPanel");
    EXPECT_EQ(calls[0].widget, root);
    EXPECT_EQ(calls[0].custom, "speed 3");
    EXPECT_EQ(calls[0].sizeThen, Size(30, 20)) << "the layout reader ran first";
    EXPECT_EQ(calls[1].custom, "null") << "no customProperty parses the empty text";
}

// An unknown root gives null even though its child is a known Layout: children do not take the
// place of a parent that can't be built. A tree without a classname and text that is not JSON end
// the same way.
TEST_F(GUIReaderTest, NodesWithoutAKnownClassBuildNothing)
{
    EXPECT_EQ(loadJson(uiFile("0.2.5.0", widgetJson("NoSuchWidget", "", {widgetJson("Layout", "")}))), nullptr);
    EXPECT_EQ(loadJson(uiFile("0.2.5.0", R"({"options":{}})")), nullptr);
    EXPECT_EQ(loadJson("{not json"), nullptr);
    // Below a known root, an unknown child is left out on its own and its sibling is still
    // attached.
    ui::Widget* root =
        loadJson(uiFile("0.2.5.0", widgetJson("Layout", "", {widgetJson("Nope", ""), widgetJson("Button", "")})));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getChildren().size(), 1);
}

TEST_F(GUIReaderTest, DeepWidgetTreesAreCut)
{
    std::string tree = widgetJson("Layout", "");
    // Wrapping the innermost layout 200 times gives 201 levels, so the limit has to be smaller
    // than that for the cut to show.
    for (int i = 0; i < 200; ++i) {
        tree = widgetJson("Layout", "", {tree});
    }
    Node* node = loadJson(uiFile("0.2.5.0", tree));
    int depth = 0;
    // Each node has at most one child, so following the first child counts the levels, root
    // included. A null root would count as 0.
    for (; node; ++depth) {
        node = node->getChildren().empty() ? nullptr : node->getChildren().at(0);
    }
    EXPECT_EQ(depth, WidgetPropertiesReader::kMaxWidgetDepth);
}

// Members of a binary file take effect in the order they stand. The height comes before the tree
// and the width after it, so the tree is built with a width of 0: the root becomes 0 x 50 and the
// recorded size falls back to the window. The order of the members here is the test.
TEST_F(GUIReaderTest, BinaryDesignSizeAfterTheTreeIsNotUsed)
{
    ui::Widget* root =
        loadBinary(BinValue::object("", {BinValue::text("version", "0.2.5.0"), BinValue::number("designHeight", "50"),
                                         BinValue::object("widgetTree", {BinValue::text("classname", "Panel")}),
                                         BinValue::number("designWidth", "80")}));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(gui()->getDesignSize("ui/main.atb"), Director::getInstance()->getWinSize());
    EXPECT_EQ(root->getContentSize(), Size(0, 50));
}

TEST_F(GUIReaderTest, BinaryChildrenMustBeAnArrayOfObjects)
{
    const BinValue child = BinValue::object("", {BinValue::text("classname", "Button")});
    // A text stands between two proper children. It must be skipped without ending the list, which
    // leaves 2.
    const BinValue children{4, "children", "", {child, BinValue::text("", "Button"), child}};
    ui::Widget* root = loadBinary(
        BinValue::object("", {BinValue::text("version", "0.2.5.0"),
                              BinValue::object("widgetTree", {BinValue::text("classname", "Panel"), children})}));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getChildren().size(), 2);

    // The same valid child inside an object instead of an array is not taken, but the parent is
    // still built.
    root = loadBinary(BinValue::object("", {BinValue::text("version", "0.2.5.0"),
                                            BinValue::object("widgetTree", {BinValue::text("classname", "Panel"),
                                                                            BinValue::object("children", {child})})}));
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->getChildren().empty());
}

// The container carries numbers as text, so the tag "7" has to reach the widget as the integer 7.
TEST_F(GUIReaderTest, BinaryOptionsReachTheWidgetReader)
{
    ui::Widget* root = loadBinary(BinValue::object(
        "", {BinValue::text("version", "0.2.5.0"),
             BinValue::object("widgetTree", {BinValue::text("classname", "Button"),
                                             BinValue::object("options", {BinValue::text("name", "ok"),
                                                                          BinValue::number("tag", "7")})})}));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "ok");
    EXPECT_EQ(root->getTag(), 7);
}

// The file is loaded as ui/main.json but its actions are looked up under main.json, without the
// folder. An action with an empty node list is still filed.
TEST_F(GUIReaderTest, JsonAnimationsAreFiledUnderTheFileName)
{
    ui::Widget* root = loadJson(uiFile("0.2.5.0", widgetJson("Layout", ""),
                                       R"("animation":{"actionlist":[{"name":"spin","actionnodelist":[]}]},)"));
    ASSERT_NE(root, nullptr);
    EXPECT_NE(atelier::ActionManagerEx::getInstance()->getActionByName("main.json", "spin"), nullptr);
}

} // namespace
} // namespace atelierruntime_gui_reader_test

} // namespace fw::test
