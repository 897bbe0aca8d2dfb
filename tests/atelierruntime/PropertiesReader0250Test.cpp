// The property reader of UI files older than version 250: the old editor's
// class names, its option keys and defaults, and children kept where their
// own options put them.
#include <string>
#include <vector>

#include "2d/core/Director.h"
#include "LogCapture.h"
#include "UiFileTest.h"
#include "editor-support/atelier/readers/WidgetPropertiesReader0250.h"
#include "ui/Layout.h"
#include "ui/scrollviews/ScrollView.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/CheckBox.h"
#include "ui/widgets/Slider.h"
#include "ui/widgets/Text.h"
#include "ui/widgets/TextBMFont.h"
#include "ui/widgets/TextField.h"

namespace fw::test {
namespace atelierruntime_properties_reader0250_test {

namespace {

using atelier::WidgetPropertiesReader0250;

// Parses from a copy of nothing but the characters up to the first zero byte, and the document
// owns what it read, so the text may be a temporary. Parse errors are not checked here; literals
// passed in must be valid JSON for a test to mean anything.
rapidjson::Document parse(const std::string& text)
{
    rapidjson::Document document;
    document.Parse(text.c_str());
    return document;
}

// Shows the cell size the reader hands over.
class ProbeAtlas : public ui::TextAtlas {
public:
    // Two steps, construct and init, then the autorelease pool takes the first reference. Tests
    // therefore hold a plain pointer and must not release it.
    static ProbeAtlas* create()
    {
        auto* atlas = new ProbeAtlas();
        atlas->init();
        atlas->autorelease();
        return atlas;
    }
    // Reads 0 by 0 until the reader hands a cell over, which the tests below use as the sign that
    // an atlas was left alone.
    Size cell() const { return Size(static_cast<float>(_itemWidth), static_cast<float>(_itemHeight)); }
};

class PropertiesReader0250Test : public UiFileTest {
protected:
    // Builds a single node without a file on disk. The empty layout is loaded first because that
    // call gives the reader its "ui/" folder, against which file names in the node are then
    // resolved. Without it, the expected "ui/btn.png" would have no folder to come from.
    ui::Widget* build(const std::string& node)
    {
        reader.loadJsonLayout(parse("{}"), "ui/", "ui/old.json");
        return reader.buildWidgetFromJson(parse(node));
    }
    WidgetPropertiesReader0250 reader;
};

// Several old names share one widget, such as Button and TextButton. The names with a null
// description must build nothing: Layout, Text, ListView and PageView are not known to this
// reader, and "button" shows that case matters.
TEST_F(PropertiesReader0250Test, OldClassNamesBuildTheirWidgets)
{
    const struct {
        const char* className;
        const char* description; // null: no widget
    } cases[] = {
        {"Button", "Button"},         {"TextButton", "Button"},    {"CheckBox", "CheckBox"},      {"Label", "Label"},
        {"TextArea", "Label"},        {"LabelAtlas", "TextAtlas"}, {"LabelBMFont", "TextBMFont"}, {"Panel", "Layout"},
        {"ScrollView", "ScrollView"}, {"DragPanel", "ScrollView"}, {"Layout", nullptr},           {"Text", nullptr},
        {"ListView", nullptr},        {"PageView", nullptr},       {"button", nullptr},
    };
    for (const auto& c : cases) {
        ui::Widget* widget = build(std::string(R"({"classname":")") + c.className + R"("})");
        // There is no widget to ask for a description here, so the loop must move on before the
        // check that needs one.
        if (!c.description) {
            EXPECT_EQ(widget, nullptr) << c.className;
            continue;
        }
        ASSERT_NE(widget, nullptr) << c.className;
        EXPECT_EQ(widget->getDescription(), c.description) << c.className;
    }
}

// Each colour channel falls back to 255 by itself, so giving only red 10 and blue 20 leaves green
// at 255. A missing name becomes "default", while a name that is present but empty stays empty.
// Numbers too large for a byte wrap instead of being clamped: opacity 300 gives 300 - 256 = 44,
// and red 256 gives 0.
TEST_F(PropertiesReader0250Test, CommonAndColourOptionsTakeTheOldDefaults)
{
    const struct {
        const char* options;
        const char* name;
        Color3B color;
        uint8_t opacity;
    } cases[] = {
        {"{}", "default", Color3B(255, 255, 255), 255},
        {R"({"name":""})", "", Color3B(255, 255, 255), 255},
        {R"({"colorR":10,"colorB":20})", "default", Color3B(10, 255, 20), 255},
        {R"({"opacity":300,"colorR":256})", "default", Color3B(0, 255, 255), 44},
    };
    for (const auto& c : cases) {
        ui::Widget* widget = build(std::string(R"({"classname":"Panel","options":)") + c.options + "}");
        ASSERT_NE(widget, nullptr) << c.options;
        EXPECT_EQ(widget->getName(), c.name) << c.options;
        EXPECT_EQ(widget->getColor(), c.color) << c.options;
        EXPECT_EQ(widget->getOpacity(), c.opacity) << c.options;
    }
}

// The same name is kept bare when it is a sprite frame, and gets the "ui/" folder in front when it
// is a file. Type and file are compared; the third member of the expected resource is not.
TEST_F(PropertiesReader0250Test, MergedTexturesAreFramesOtherwiseFilesBesideTheUiFile)
{
    const struct {
        const char* merged;
        ui::TextureResource expected;
    } cases[] = {
        {"true", {ui::TextureSource::SPRITE_FRAME, "btn.png", ""}},
        {"false", {ui::TextureSource::LOCAL_FILE, "ui/btn.png", ""}},
    };
    for (const auto& c : cases) {
        auto* button = dynamic_cast<ui::Button*>(
            build(std::string(R"({"classname":"Button","options":{"normal":"btn.png","useMergedTexture":)") + c.merged +
                  "}}"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getNormalFile().type, c.expected.type) << c.merged;
        EXPECT_EQ(button->getNormalFile().file, c.expected.file) << c.merged;
    }
}

// The refused names climb with "..", go down one folder and climb three, start from an absolute
// path, or use a backslash. That last one is escaped twice: four backslashes in the source are two
// in the string, which JSON reads as one.
TEST_F(PropertiesReader0250Test, FileNamesThatLeaveTheGameFoldersAreRefused)
{
    const struct {
        std::string named;
        bool read;
    } cases[] = {
        {"../../secret.png", false}, {"art/../../../secret.png", false},
        {full("secret.png"), false}, {"..\\\\secret.png", false},
        {"secret.png", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        // Made anew in each round, so the count at the end covers the two reads of this name and
        // none from earlier names.
        LogCapture logs;
        auto* button = dynamic_cast<ui::Button*>(
            build(R"({"classname":"Button","options":{"useMergedTexture":false,"normal":")" + c.named + R"("}})"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getNormalFile().file, c.read ? "ui/" + c.named : "");
        // The atlas options are read directly into a probe, because a widget built from its class
        // name would offer no way to see its cell.
        ProbeAtlas* atlas = ProbeAtlas::create();
        reader.readLabelAtlasOptions(atlas, parse(R"({"stringValue":"12","charMapFile":")" + c.named +
                                                  R"(","itemWidth":25,"itemHeight":33,"startCharMap":"0"})"));
        // A refused name must stop the whole atlas step, so the cell stays 0 by 0 although width
        // and height were given.
        EXPECT_EQ(atlas->cell() != Size(0, 0), c.read);
        // One refusal comes from the button's file and one from the atlas file, hence two.
        EXPECT_EQ(logs.countContaining("is refused"), c.read ? 0u : 2u);
    }
}

// With a content scale of 2, a 25 by 33 cell gives 12.5 by 16.5, and the fraction is dropped: 12
// by 16.
TEST_F(PropertiesReader0250Test, AtlasCellsAreDividedByTheContentScale)
{
    Director* director = Director::getInstance();
    const float saved = director->getContentScaleFactor();
    director->setContentScaleFactor(2.0f);
    ProbeAtlas* atlas = ProbeAtlas::create();
    reader.readLabelAtlasOptions(
        atlas,
        parse(R"({"stringValue":"12","charMapFile":"digits.png","itemWidth":25,"itemHeight":33,"startCharMap":"0"})"));
    // The director is shared by the whole process, so the old factor goes back before the checks
    // and before the second atlas is read.
    director->setContentScaleFactor(saved);
    EXPECT_EQ(atlas->cell(), Size(12, 16));

    ProbeAtlas* untouched = ProbeAtlas::create();
    reader.readLabelAtlasOptions(untouched, parse(R"({"charMapFile":"","itemWidth":25,"itemHeight":33})"));
    EXPECT_EQ(untouched->cell(), Size(0, 0)) << "all five keys and a file are needed";
}

// Direction 2.7 is cut to 2, which is HORIZONTAL; rounding would give 3.
TEST_F(PropertiesReader0250Test, AScrollViewTruncatesItsDirectionAndKeepsItsClipping)
{
    auto* scroll = dynamic_cast<ui::ScrollView*>(build(
        R"({"classname":"DragPanel","options":{"direction":2.7,"clipAble":false,"innerWidth":300,"innerHeight":200,"width":100,"height":100,"bounceEnable":true}})"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getDirection(), ui::ScrollView::Direction::HORIZONTAL);
    // Compared with a fresh scroll view instead of a fixed value: the point is that "clipAble":
    // false changes nothing, whatever the widget starts with.
    EXPECT_EQ(scroll->isClippingEnabled(), ui::ScrollView::create()->isClippingEnabled());
    EXPECT_EQ(scroll->getInnerContainerSize(), Size(300, 200));
    EXPECT_TRUE(scroll->isBounceEnabled());

    // The counterpart: on a plain panel the same key does take effect.
    auto* panel = dynamic_cast<ui::Layout*>(build(R"({"classname":"Panel","options":{"clipAble":true}})"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isClippingEnabled());
}

// The parent is 100 by 40 with its anchor in the middle, so a reader that moved children by the
// anchor would shift them by 50 and 20. The label must stay at 10, 20. Of the three children, the
// one named Layout builds nothing and leaves no gap in the list.
TEST_F(PropertiesReader0250Test, ChildrenKeepTheirOwnPositions)
{
    ui::Widget* root = build(
        R"({"classname":"Button","options":{"width":100,"height":40,"ignoreSize":false,"anchorPointX":0.5,"anchorPointY":0.5},
            "children":[{"classname":"Label","options":{"x":10,"y":20}},{"classname":"Layout"},{"classname":"Panel"}]})");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getAnchorPoint(), Vec2(0.5f, 0.5f));
    ASSERT_EQ(root->getChildren().size(), 2) << "the newer class name builds nothing";
    EXPECT_EQ(root->getChildren().at(0)->getPosition(), Vec2(10, 20));
}

// Covers values left out or out of range as well: green 0 is kept while the missing red and blue
// become 255, and the alignment 7 matches no alignment and ends as LEFT.
TEST_F(PropertiesReader0250Test, ClassStepsReadTheirOwnKeys)
{
    auto* button = dynamic_cast<ui::Button*>(
        build(R"({"classname":"TextButton","options":{"text":"Go","textColorG":0,"fontSize":-3}})"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTitleText(), "Go");
    EXPECT_EQ(button->getTitleColor(), Color3B(255, 0, 255));

    auto* check = dynamic_cast<ui::CheckBox*>(build(R"({"classname":"CheckBox","options":{"selectedState":true}})"));
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isSelected());

    auto* text = dynamic_cast<ui::Text*>(
        build(R"({"classname":"TextArea","options":{"text":"Hi","areaWidth":30,"hAlignment":7}})"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Hi");
    EXPECT_EQ(text->getTextHorizontalAlignment(), TextHAlignment::LEFT);

    auto* field = dynamic_cast<ui::TextField*>(build(
        R"({"classname":"TextField","options":{"placeHolder":"name","maxLengthEnable":true,"maxLength":4,"passwordEnable":true}})"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getPlaceHolder(), "name");
    EXPECT_TRUE(field->isMaxLengthEnabled());
    EXPECT_EQ(field->getMaxLength(), 4);
    EXPECT_TRUE(field->isPasswordEnabled());
}

// The length of 300 replaces the width of 50, while the height of 20 stays. This holds even with
// an empty bar file name.
TEST_F(PropertiesReader0250Test, AScaleNineSliderBarTakesTheLength)
{
    auto* slider = dynamic_cast<ui::Slider*>(build(
        R"({"classname":"Slider","options":{"ignoreSize":false,"width":50,"height":20,"barTextureScale9Enable":true,"length":300,"barFileName":"","percent":30}})"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getContentSize(), Size(300, 20));
    EXPECT_EQ(slider->getPercent(), 30);
}

// Takes the full route from a file on the search path through GUIReader, where the other tests
// hand a node to the reader directly. The version is given in dotted form, and the tree sits under
// "widgetTree".
TEST_F(PropertiesReader0250Test, OldJsonFilesReachThisReaderThroughTheGuiReader)
{
    writeFile("ui/old.json",
              std::string(R"({"version":"0.2.4.9","widgetTree":{"classname":"Panel","options":{"name":"root"},)"
                          R"("children":[{"classname":"Button","options":{"x":10,"y":10}}]}})"));
    ui::Widget* root = atelier::GUIReader::getInstance()->widgetFromJsonFile("ui/old.json");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "root");
    ASSERT_EQ(root->getChildren().size(), 1);
    EXPECT_EQ(root->getChildren().at(0)->getPosition(), Vec2(10, 10));
}

// All pointers passed are null, so the null results must come without looking at them.
TEST_F(PropertiesReader0250Test, BinaryFilesBuildNothing)
{
    EXPECT_EQ(reader.loadBinaryLayout(nullptr, nullptr, "x.atb"), nullptr);
    EXPECT_EQ(reader.buildWidgetFromBinary(nullptr, nullptr), nullptr);
}

} // namespace
} // namespace atelierruntime_properties_reader0250_test

} // namespace fw::test
