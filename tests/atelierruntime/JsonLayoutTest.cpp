// JSON layouts: the node builders, the properties every node reads, how
// children are attached and corrected, and entries the loader skips.
#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "LogCapture.h"
#include "UiFileTest.h"
#include "base/ObjectFactory.h"
#include "editor-support/atelier/ActionTimeline/ActionTimelineData.h"
#include "editor-support/atelier/ComAudio.h"
#include "editor-support/atelier/readers/GUIReader.h"
#include "ui/Layout.h"
#include "ui/scrollviews/PageView.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/Text.h"

namespace fw::test {
namespace atelierruntime_json_layout_test {

namespace {

// A tree entry as JSON text.
std::string entry(const std::string& className, const std::string& options,
                  const std::vector<std::string>& children = {})
{
    // Options are bare members and children whole objects, so an empty options text still gives
    // valid JSON.
    std::string text = R"({"classname":")" + className + R"(","options":{)" + options + R"(},"children":[)";
    for (size_t i = 0; i < children.size(); ++i) {
        text += (i ? "," : "") + children[i];
    }
    return text + "]}";
}

// A widget entry: its options name the class again.
std::string widget(const std::string& className, const std::string& options,
                   const std::vector<std::string>& children = {})
{
    // The comma depends on there being further options; otherwise the object would end in a stray
    // comma and fail to parse.
    return entry(className, R"("classname":")" + className + R"(")" + (options.empty() ? "" : ",") + options, children);
}

// Extra members come before nodeTree and must bring their own trailing comma.
std::string layout(const std::string& tree, const std::string& extra = "")
{
    return "{" + extra + R"("nodeTree":)" + tree + "}";
}

// The size and centre anchor give a child offset of (50, 20), on which the expected positions
// below rest.
const char* kButtonOptions = R"("ignoreSize":false,"width":100,"height":40,"anchorPointX":0.5,"anchorPointY":0.5)";

// Most tests load straight from text; only those that depend on a file's name or folder write one
// and go through createNode.
class JsonLayoutTest : public UiFileTest {
protected:
    static Node* load(const std::string& text) { return ATLoader::getInstance()->loadNodeWithContent(text); }
};

// The correction adds the parent's anchor times its size: 10 + 50 = 60 and 20 + 20 = 40. Of the
// versions tried, only "3.x" leaves the child at (10, 20); "3.10", an empty version and a missing
// one all correct it.
TEST_F(JsonLayoutTest, WidgetChildrenAreCorrectedUnlessTheEditorVersionSaysOtherwise)
{
    const std::string child = widget("Text", R"("x":10,"y":20)");
    const struct {
        const char* version; // null: no "fwVersion"
        Vec2 position;
    } cases[] = {{nullptr, Vec2(60, 40)}, {"3.x", Vec2(10, 20)}, {"3.10", Vec2(60, 40)}, {"", Vec2(60, 40)}};
    for (const auto& c : cases) {
        const std::string extra = c.version ? std::string(R"("fwVersion":")") + c.version + R"(",)" : "";
        Node* root = load(layout(widget("Button", kButtonOptions, {child}), extra));
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->getChildren().size(), 1);
        EXPECT_EQ(root->getChildren().at(0)->getPosition(), c.position) << (c.version ? c.version : "none");
        // A missing version reads back as an empty text, the same as one given empty.
        EXPECT_EQ(ATLoader::getInstance()->getEditorVersion(), c.version ? c.version : "");
    }
}

// The texts name no version, which under a button would move the child. The layout has the
// button's size and anchor, so it is the kind of parent alone that keeps the child at (10, 20).
TEST_F(JsonLayoutTest, ChildrenOfLayoutsAndPlainNodesAreNotCorrected)
{
    const std::string child = widget("Text", R"("x":10,"y":20)");
    const std::string parents[] = {
        widget("Layout", R"("width":100,"height":40,"anchorPointX":0.5,"anchorPointY":0.5)", {child}),
        entry("Node", R"("visible":true,"width":100,"height":40)", {child}),
    };
    for (const std::string& parent : parents) {
        Node* root = load(layout(parent));
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->getChildren().size(), 1);
        EXPECT_EQ(root->getChildren().at(0)->getPosition(), Vec2(10, 20)) << parent;
    }
}

// A percent position gains the bare anchor, not anchor times size: 0.1 + 0.5 = 0.6 on both axes.
TEST_F(JsonLayoutTest, APercentChildGainsTheParentAnchor)
{
    const std::string child = widget("Text", R"("positionType":1,"positionPercentX":0.1,"positionPercentY":0.1)");
    Node* root = load(layout(widget("Button", kButtonOptions, {child})));
    ASSERT_NE(root, nullptr);
    auto* text = dynamic_cast<ui::Widget*>(root->getChildren().at(0));
    ASSERT_NE(text, nullptr);
    EXPECT_NEAR(text->getPositionPercent().x, 0.6f, 1e-6f);
    EXPECT_NEAR(text->getPositionPercent().y, 0.6f, 1e-6f);
}

// A node without "visible" is hidden, while opacity and each colour channel default to 255 on
// their own. Out-of-range values keep their low byte: 300 - 256 = 44, 511 - 256 = 255, 256 gives 0
// and -1 gives 255.
TEST_F(JsonLayoutTest, CommonPropertiesFollowTheirDefaultsAndLowBytes)
{
    const struct {
        const char* options;
        bool visible;
        uint8_t opacity;
        Color3B color;
    } cases[] = {
        {"", false, 255, Color3B(255, 255, 255)},
        {R"("visible":true)", true, 255, Color3B(255, 255, 255)},
        {R"("visible":true,"opacity":511)", true, 255, Color3B(255, 255, 255)},
        {R"("visible":true,"opacity":300)", true, 44, Color3B(255, 255, 255)},
        {R"("visible":true,"colorR":256)", true, 255, Color3B(0, 255, 255)},
        {R"("visible":true,"colorG":10,"colorB":-1)", true, 255, Color3B(255, 10, 255)},
    };
    for (const auto& c : cases) {
        Node* node = load(layout(entry("Node", c.options)));
        ASSERT_NE(node, nullptr) << c.options;
        EXPECT_EQ(node->isVisible(), c.visible) << c.options;
        EXPECT_EQ(node->getOpacity(), c.opacity) << c.options;
        EXPECT_EQ(node->getColor(), c.color) << c.options;
    }
}

// Each pair is given by half on purpose: scaleY is left out and stays 1, and anchorPointY is left
// out and reads as 0.5 although x is 0.
TEST_F(JsonLayoutTest, ANodeReadsItsTransformTagAndActionTag)
{
    Node* node = load(layout(entry("Node", R"("x":3,"y":4,"scaleX":2,"rotation":30,"skewY":5,"anchorPointX":0,
        "width":8,"height":9,"ZOrder":6,"tag":12,"actionTag":77,"visible":true)")));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));
    EXPECT_EQ(node->getScaleX(), 2.0f);
    EXPECT_EQ(node->getScaleY(), 1.0f);
    EXPECT_EQ(node->getRotation(), 30.0f);
    EXPECT_EQ(node->getSkewY(), 5.0f);
    EXPECT_EQ(node->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_EQ(node->getContentSize(), Size(8, 9));
    EXPECT_EQ(node->getLocalZOrder(), 6);
    EXPECT_EQ(node->getTag(), 12);
    // The action tag is not the node's own tag; it travels in a data object attached as the node's
    // user object.
    auto* data = dynamic_cast<atelier::timeline::ActionTimelineData*>(node->getUserObject());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getActionTag(), 77);
}

TEST_F(JsonLayoutTest, RequiredMembersMissingSkipTheEntry)
{
    EXPECT_EQ(load(R"({"fwVersion":"3.x"})"), nullptr) << "no nodeTree";
    EXPECT_EQ(load("{broken"), nullptr);
    EXPECT_EQ(load(layout(R"({"options":{}})")), nullptr) << "no classname";
    EXPECT_EQ(load(layout(entry("Particle", R"("particleNum":3)"))), nullptr) << "no plistFile";
    EXPECT_EQ(load(layout(entry("NoSuchClass", ""))), nullptr);

    // Inside a good node the damage stays local: a component without a type, a component of an
    // unknown type and a child without a class are passed over, and the node and its other child
    // remain.
    Node* root =
        load(layout(entry("Node", R"("visible":true,"components":[{"componentName":"x"},{"componentType":"Nope"}])",
                          {R"({"options":{}})", entry("Node", "")})));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getChildren().size(), 1) << "the entry without a class is skipped";
}

// The two complete entries differ in one flag each, loop and enabled, so each flag's default shows
// on the other one. The last two lack a name or a file and must not upset their neighbours.
TEST_F(JsonLayoutTest, AudioComponentsTakeTheirNameFileLoopAndEnabledState)
{
    Node* root = load(layout(entry(
        "Node",
        R"("visible":true,"components":[)"
        R"({"componentType":"ComAudio","componentName":"steps","comAudioFilePath":"steps.ogg","comAudioloop":true},)"
        R"({"componentType":"ComAudio","componentName":"bell","comAudioFilePath":"bell.ogg","componentEnabled":true},)"
        R"({"componentType":"ComAudio","comAudioFilePath":"nameless.ogg"},)"
        R"({"componentType":"ComAudio","componentName":"fileless"}])")));
    ASSERT_NE(root, nullptr);
    auto* steps = dynamic_cast<atelier::ComAudio*>(root->getComponent("steps"));
    ASSERT_NE(steps, nullptr);
    EXPECT_FALSE(steps->isEnabled()) << "without componentEnabled the component is disabled";
    EXPECT_STREQ(steps->getFile(), "steps.ogg");
    EXPECT_TRUE(steps->isLoop());
    auto* bell = dynamic_cast<atelier::ComAudio*>(root->getComponent("bell"));
    ASSERT_NE(bell, nullptr);
    EXPECT_TRUE(bell->isEnabled());
    EXPECT_FALSE(bell->isLoop());
    EXPECT_EQ(root->getComponent("fileless"), nullptr);
}

// When the map can't be made, its child is dropped with it and not handed to the parent.
TEST_F(JsonLayoutTest, AnEmptyTileMapGivesNoNodeAndNoChildren)
{
    EXPECT_EQ(load(layout(entry("TMXTiledMap", R"("tmxFile":"")", {entry("Node", "")}))), nullptr);
    Node* root = load(layout(entry("Node", "", {entry("TMXTiledMap", R"("tmxString":"<map/>")")})));
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->getChildren().empty()) << "a map text needs its resource path";
}

// The sprite must exist and take its common properties even though its image can't be found. Only
// flipX is given, so the y flip keeps its default of false.
TEST_F(JsonLayoutTest, ASpriteWithoutItsImageIsEmptyButPlaced)
{
    Node* sprite = load(layout(entry("Sprite", R"("fileName":"missing.png","x":5,"y":6,"flipX":true)")));
    ASSERT_NE(dynamic_cast<Sprite*>(sprite), nullptr);
    EXPECT_EQ(sprite->getPosition(), Vec2(5, 6));
    EXPECT_TRUE(static_cast<Sprite*>(sprite)->isFlippedX());
    EXPECT_FALSE(static_cast<Sprite*>(sprite)->isFlippedY());
}

TEST_F(JsonLayoutTest, FileNamesThatLeaveTheGameFoldersAreRefused)
{
    // Four ways out: climbing at once, climbing back past the folder just entered, an absolute
    // path, and a drive letter. The last is unescaped twice, by C++ and then by JSON, and reaches
    // the loader with a single backslash.
    const char* names[] = {"../up.png", "ui/../../up.png", "/etc/shadow", "C:\\\\up.png"};
    for (const char* name : names) {
        const std::string quoted = std::string("\"") + name + "\"";
        const std::string entries[] = {
            entry("Sprite", R"("fileName":)" + quoted),
            entry("SubGraph", R"("fileName":)" + quoted),
            widget("ImageView", R"("fileNameData":{"resourceType":0,"path":)" + quoted + "}"),
        };
        for (const std::string& e : entries) {
            SCOPED_TRACE(e);
            // A new capture for each entry keeps the count its own, so exactly one refusal per
            // load can be asked for.
            LogCapture logs;
            EXPECT_NE(load(layout(e)), nullptr) << "the node is made without the file";
            EXPECT_EQ(logs.countContaining("is refused"), 1u);
        }
    }
    // This file does not exist either, which separates a refused name from one that is merely not
    // found.
    LogCapture logs;
    load(layout(entry("Sprite", R"("fileName":"ui/missing.png")")));
    EXPECT_EQ(logs.countContaining("is refused"), 0u) << "a plain relative name is looked for";
}

// Panel builds a Layout too, so of the three children the first and last become pages.
TEST_F(JsonLayoutTest, PageViewsTakeLayoutsAsPages)
{
    Node* root = load(layout(widget("PageView", R"("width":100,"height":40)",
                                    {widget("Layout", ""), widget("Button", ""), widget("Panel", "")})));
    auto* pages = dynamic_cast<ui::PageView*>(root);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->getItems().size(), 2) << "the button is not a page";
}

TEST_F(JsonLayoutTest, WidgetsReadTheirOptionsThroughTheirReaders)
{
    Node* root = load(layout(widget("Button", R"("name":"ok","tag":4,"skewX":3,"actionTag":9)")));
    auto* button = dynamic_cast<ui::Button*>(root);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getName(), "ok");
    EXPECT_EQ(button->getTag(), 4);
    EXPECT_EQ(button->getSkewX(), 3.0f);
    auto* data = dynamic_cast<atelier::timeline::ActionTimelineData*>(button->getUserObject());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getActionTag(), 9);
    EXPECT_NE(dynamic_cast<ui::Layout*>(load(layout(widget("Panel", "")))), nullptr);
    // The outer classname picks the builder, but the widget is made from the classname within the
    // options. Without that second name there is nothing to make.
    EXPECT_EQ(load(layout(entry("Button", ""))), nullptr) << "the widget's class is named in its options";
}

TEST_F(JsonLayoutTest, AScriptClassGetsItsParseCallback)
{
    // The name has to be registered before the load, as the factory makes the widget from it.
    ObjectFactory::getInstance()->registerType(ObjectFactory::TInfo("JsonTestPanel", &ui::Layout::createInstance));
    std::vector<std::string> calls;
    Ref* object = Node::create();
    atelier::GUIReader::getInstance()->registerCustomReader(
        "JsonTestPanel", object, [&](Ref*, const std::string& name, ui::Widget* w, const rapidjson::Value& custom) {
            // Joins name, width and custom value into one text. The width shows that the options
            // were applied before the callback; -1 would mean that the custom property did not
            // arrive as an object.
            calls.push_back(name + " " + std::to_string(static_cast<int>(w->getContentSize().width)) + " " +
                            std::to_string(custom.IsObject() ? custom["n"].GetInt() : -1));
        });
    // The entry says Layout and its options say JsonTestPanel. The callback goes by the name in
    // the options.
    Node* root = load(layout(entry("Layout", R"("classname":"JsonTestPanel","width":7,"customProperty":"{\"n\":5}")")));
    ASSERT_NE(dynamic_cast<ui::Layout*>(root), nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"JsonTestPanel 7 5"});
}

TEST_F(JsonLayoutTest, DeepTreesAreCut)
{
    std::string tree = entry("Node", "");
    // 300 wraps around one node make 301 levels, so the limit must lie below that for the cut to
    // be seen.
    for (int i = 0; i < 300; ++i) {
        tree = entry("Node", "", {tree});
    }
    Node* node = load(layout(tree));
    int depth = 0;
    // Follows the only child down and counts the root as 1.
    for (; node; ++depth) {
        node = node->getChildren().empty() ? nullptr : node->getChildren().at(0);
    }
    EXPECT_EQ(depth, ATLoader::kMaxJsonDepth);
}

// The file includes itself, so the load ends only if the loader stops the inner inclusion. The
// outer node must still be returned with its own properties, here the tag 3. Loading the same name
// again then shows that the first load left no mark that blocks it.
TEST_F(JsonLayoutTest, ASelfIncludingLayoutEnds)
{
    writeFile("ui/self.json", layout(entry("SubGraph", R"("fileName":"ui/self.json","visible":true,"tag":3)")));
    Node* root = ATLoader::createNode("ui/self.json");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTag(), 3);
    EXPECT_NE(ATLoader::createNode("ui/self.json"), nullptr) << "the next load is not refused";
}

// One load has to set the folder in both the layout loader and the widget reader, each with its
// trailing slash.
TEST_F(JsonLayoutTest, LoadingAFileSetsThePathsOfItsFolder)
{
    writeFile("ui/menu.json", layout(entry("Node", R"("visible":true)")));
    ASSERT_NE(ATLoader::createNode("ui/menu.json"), nullptr);
    EXPECT_EQ(ATLoader::getInstance()->getJsonPath(), "ui/");
    EXPECT_EQ(atelier::GUIReader::getInstance()->getFilePath(), "ui/");
}

} // namespace
} // namespace atelierruntime_json_layout_test

} // namespace fw::test
