// The widget reader: the common widget properties from JSON, from editor
// binary JSON (with the scratch values one reader carries between widgets),
// from the editor's XML and from binary layout options, and image paths.
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "2d/core/Director.h"
#include "AtelierWriter.h"
#include "LayoutTestSupport.h"
#include "base/ObjectFactory.h"
#include "editor-support/atelier/ComExtensionData.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/readers/GUIReader.h"
#include "editor-support/atelier/readers/WidgetReader.h"
#include "ui/LayoutParameter.h"
#include "ui/Widget.h"

namespace fw::test {
namespace editorsupport_widget_reader_test {

namespace {

using atelier::WidgetReader;

// The returned document owns its parsed strings, so a call can pass the result as a temporary: it
// lives until the reader's call has finished.
rapidjson::Document parse(const char* text)
{
    rapidjson::Document document;
    document.Parse(text);
    return document;
}

// Asks for the shared instance on each call. The carry-over test depends on this: two calls of
// readBinary must reach the same reader, or its scratch values would not pass from the first
// widget to the second.
WidgetReader* reader()
{
    return WidgetReader::getInstance();
}

class WidgetReaderTest : public ::testing::Test {
protected:
    // Destroying the GUI reader drops the file path that ResourcePathsByType sets, so the prefix
    // does not reach a later test. No frame runs in these tests, so the pool is cleared by hand to
    // let go of the widgets created during the test.
    void TearDown() override
    {
        atelier::GUIReader::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // Created anew with the fixture object, which gtest builds once per test. The autorelease pool
    // holds the reference, so the pointer stays valid until TearDown clears the pool; a test that
    // drained the pool earlier would have to retain the widget first.
    ui::Widget* widget = ui::Widget::create();

    // Reads the members as one widget's editor-binary-JSON options.
    void readBinary(ui::Widget* target, std::vector<BinValue> members)
    {
        // The members are wrapped in one unnamed object, which becomes the root node handed to the
        // reader. The bytes and the loader are locals of this helper, so both outlive the read.
        const std::vector<uint8_t> bytes = writeAtelierBinary(BinValue::object("", std::move(members)));
        atelier::AtelierLoader loader;
        // A failed ASSERT returns from this helper but not from the calling test, which would then
        // go on with an untouched target.
        ASSERT_TRUE(loader.readAtelierBinBuff(bytes.data(), bytes.size()));
        reader()->readPropertiesFromAtelierBinary(target, &loader, loader.getRootNode());
    }
};

TEST_F(WidgetReaderTest, JsonDefaultsNameKeepScaleAndVisibility)
{
    // Hidden first, because a reader that applied a default of true for the missing "visible" key
    // would otherwise go unnoticed. A missing name or scale behaves differently: these become
    // "default" and 1.
    widget->setVisible(false);
    reader()->readPropertiesFromJson(widget, parse(R"({"x":3,"y":4,"tag":9,"actiontag":12,"touchAble":true})"));
    EXPECT_EQ(widget->getName(), "default");
    EXPECT_EQ(widget->getScaleX(), 1.0f);
    EXPECT_EQ(widget->getScaleY(), 1.0f);
    EXPECT_FALSE(widget->isVisible());
    EXPECT_EQ(widget->getPosition(), Vec2(3, 4));
    EXPECT_EQ(widget->getTag(), 9);
    EXPECT_EQ(widget->getActionTag(), 12);
    EXPECT_TRUE(widget->isTouchEnabled());

    // A null name counts like a missing one and gives "default", not an empty string. This second
    // read also shows that "visible" is applied when the key is there.
    reader()->readPropertiesFromJson(widget, parse(R"({"name":null,"visible":true,"scaleX":2})"));
    EXPECT_EQ(widget->getName(), "default");
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(widget->getScaleX(), 2.0f);
}

TEST_F(WidgetReaderTest, JsonLayoutParameterFollowsItsType)
{
    // Type 1 gives a linear parameter and type 2 a relative one. Type 0 and the unknown type 7
    // give none, even when other members such as gravity are present.
    const struct {
        const char* json;
        ui::LayoutParameter::Type type; // NONE: no parameter
    } cases[] = {
        {R"({"layoutParameter":{"type":0,"gravity":2}})", ui::LayoutParameter::Type::NONE},
        {R"({"layoutParameter":{"type":7}})", ui::LayoutParameter::Type::NONE},
        {R"({"layoutParameter":{"type":1,"gravity":2,"marginLeft":1,"marginTop":2,"marginRight":3,"marginDown":4}})",
         ui::LayoutParameter::Type::LINEAR},
        {R"({"layoutParameter":{"type":2,"relativeName":"me","relativeToName":null,"align":3,"marginDown":4}})",
         ui::LayoutParameter::Type::RELATIVE},
    };
    for (const auto& c : cases) {
        // A new widget per case, so a parameter set by an earlier case cannot be mistaken for the
        // result of this one.
        ui::Widget* target = ui::Widget::create();
        reader()->readPropertiesFromJson(target, parse(c.json));
        ui::LayoutParameter* parameter = target->getLayoutParameter();
        if (c.type == ui::LayoutParameter::Type::NONE) {
            EXPECT_EQ(parameter, nullptr) << c.json;
            continue;
        }
        ASSERT_NE(parameter, nullptr) << c.json;
        ASSERT_EQ(parameter->getLayoutType(), c.type) << c.json;
        // Both cases that produce a parameter carry "marginDown":4, which is why this check can
        // stand outside the branches on the concrete type. The key's "down" ends up as the
        // margin's bottom.
        EXPECT_EQ(parameter->getMargin().bottom, 4.0f) << c.json;
        if (auto* linear = dynamic_cast<ui::LinearLayoutParameter*>(parameter)) {
            EXPECT_EQ(static_cast<int>(linear->getGravity()), 2);
            EXPECT_EQ(linear->getMargin().left, 1.0f);
            EXPECT_EQ(linear->getMargin().top, 2.0f);
            EXPECT_EQ(linear->getMargin().right, 3.0f);
        }
        if (auto* relative = dynamic_cast<ui::RelativeLayoutParameter*>(parameter)) {
            EXPECT_EQ(relative->getRelativeName(), "me");
            // The JSON value is null here and is read as an empty name.
            EXPECT_EQ(relative->getRelativeToWidgetName(), "");
            EXPECT_EQ(static_cast<int>(relative->getAlign()), 3);
        }
    }
}

TEST_F(WidgetReaderTest, AdaptScreenSizesTheWidgetToTheWindow)
{
    // The flag wins over the explicit size: 12345 by 678 would show up in the content size if
    // width and height were still applied.
    reader()->readPropertiesFromJson(widget, parse(R"({"adaptScreen":true,"width":12345,"height":678})"));
    EXPECT_EQ(widget->getContentSize(), Director::getInstance()->getWinSize());
    // The same widget takes 12 by 34 once the flag is false, so the earlier adaptation does not
    // stick to it.
    reader()->readPropertiesFromJson(widget, parse(R"({"adaptScreen":false,"width":12,"height":34})"));
    EXPECT_EQ(widget->getContentSize(), Size(12, 34));
}

TEST_F(WidgetReaderTest, JsonColourReadsMissingChannelsAsWhiteAndNullOnesAsZero)
{
    widget->setOpacity(77);
    // Three inputs, three rules: 300 is cut to eight bits (300 - 256 = 44), the null green becomes
    // 0, and the missing blue becomes 255. Opacity has no key here and keeps the 77 set above
    // instead of falling back to a default.
    reader()->readColorPropertiesFromJson(widget, parse(R"({"colorR":300,"colorG":null,"flipX":true})"));
    EXPECT_EQ(widget->getColor(), Color3B(44, 0, 255));
    EXPECT_EQ(widget->getOpacity(), 77);
    EXPECT_TRUE(widget->isFlippedX());
    // 256 wraps to 0 in eight bits. Leaving out "flipX" switches the flip off again, unlike a
    // missing opacity, which keeps its value.
    reader()->readColorPropertiesFromJson(widget, parse(R"({"opacity":256})"));
    EXPECT_EQ(widget->getOpacity(), 0);
    EXPECT_FALSE(widget->isFlippedX());
}

TEST_F(WidgetReaderTest, AnAnchorKeyLeftOutKeepsThatCoordinate)
{
    // Null and missing differ: a null coordinate is read as 0, while a missing one leaves the
    // widget's own value, so an empty object changes nothing.
    const struct {
        const char* json;
        Vec2 anchor;
    } cases[] = {
        {R"({"anchorPointX":0.25})", Vec2(0.25f, 0.75f)},
        {R"({"anchorPointY":0.1})", Vec2(0.5f, 0.1f)},
        {R"({"anchorPointX":null,"anchorPointY":1})", Vec2(0.0f, 1.0f)},
        {R"({})", Vec2(0.5f, 0.75f)},
    };
    for (const auto& c : cases) {
        // Restored before each case, since the widget is shared and a kept coordinate would
        // otherwise be the previous case's result. The two start values differ, so mixing up x and
        // y would show.
        widget->setAnchorPoint(Vec2(0.5f, 0.75f));
        reader()->applyJsonAnchorPoint(widget, parse(c.json));
        EXPECT_EQ(widget->getAnchorPoint(), c.anchor) << c.json;
    }
}

TEST_F(WidgetReaderTest, BinaryJsonTouchIsOnOnlyForOne)
{
    // Binary JSON hands numbers over as text. The results fit an integer parse compared with one:
    // "1.9" stops at the dot and counts as 1, "true" and the empty text give 0, and "2" is a
    // number but not one.
    const struct {
        const char* text;
        bool touch;
    } cases[] = {{"1", true}, {"true", false}, {"0", false}, {"2", false}, {"1.9", true}, {"", false}};
    for (const auto& c : cases) {
        readBinary(widget, {BinValue::number("touchAble", c.text)});
        EXPECT_EQ(widget->isTouchEnabled(), c.touch) << c.text;
    }
}

TEST_F(WidgetReaderTest, BinaryJsonWidgetsReadInARowShareTheScratchValues)
{
    // The editor writes these keys for every widget; one left out carries
    // over from the widget the same reader read before.
    widget->ignoreContentAdaptWithSize(false);
    // Fills the reader's scratch width, height and name. The fixed size set above matters, because
    // a widget that adapts to its content would not have to take 40 by 30.
    readBinary(widget, {BinValue::number("width", "40"), BinValue::number("height", "30"),
                        BinValue::text("name", "first"), BinValue::number("x", "5")});
    EXPECT_EQ(widget->getContentSize(), Size(40, 30));
    EXPECT_EQ(widget->getName(), "first");

    ui::Widget* second = ui::Widget::create();
    second->ignoreContentAdaptWithSize(false);
    // Differs from the first widget's x of 5, so a position carried over in the scratch values
    // would be seen below.
    second->setPosition(Vec2(7, 8));
    // With no width given, the 40 from the first widget is used, while the new height of 10
    // replaces 30. The name is present but empty, which gives "default" and not the carried
    // "first".
    readBinary(second, {BinValue::number("height", "10"), BinValue::text("name", "")});
    EXPECT_EQ(second->getContentSize(), Size(40, 10));
    EXPECT_EQ(second->getName(), "default");
    EXPECT_EQ(second->getPosition(), Vec2(7, 8)) << "the position is refreshed from the widget";
}

TEST_F(WidgetReaderTest, BinaryJsonEndStepRestoresTheAnchorAndKeepsAnIgnoredSize)
{
    widget->setAnchorPoint(Vec2(0.2f, 0.3f));
    widget->setColor(Color3B(1, 2, 3));
    // With ignoreSize at 1 the width and height must not reach the widget. "mystery" is a key the
    // reader does not know; it must not disturb the values around it.
    readBinary(widget,
               {BinValue::number("ignoreSize", "1"), BinValue::number("width", "99"), BinValue::number("height", "98"),
                BinValue::number("y", "6"), BinValue::number("ZOrder", "4"), BinValue::text("mystery", "x")});
    EXPECT_NE(widget->getContentSize(), Size(99, 98));
    EXPECT_EQ(widget->getAnchorPoint(), Vec2(0.2f, 0.3f));
    // No colour key was sent, yet the (1, 2, 3) set above is replaced by white. The colour is thus
    // written from the reader's values at the end, whereas the anchor keeps what the widget had.
    EXPECT_EQ(widget->getColor(), Color3B::WHITE);
    EXPECT_EQ(widget->getPositionY(), 6.0f);
    EXPECT_EQ(widget->getLocalZOrder(), 4);
}

TEST_F(WidgetReaderTest, BinaryJsonLayoutParameterMembers)
{
    readBinary(widget, {BinValue::object("layoutParameter",
                                         {BinValue::number("type", "2"), BinValue::text("relativeName", "r"),
                                          BinValue::text("relativeToName", "t"), BinValue::number("marginTop", "3")})});
    auto* relative = dynamic_cast<ui::RelativeLayoutParameter*>(widget->getLayoutParameter());
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(relative->getRelativeName(), "r");
    EXPECT_EQ(relative->getRelativeToWidgetName(), "t");
    EXPECT_EQ(relative->getMargin().top, 3.0f);

    ui::Widget* linearWidget = ui::Widget::create();
    // "type" comes last here but first in the relative case above. Gravity and margins therefore
    // have to be remembered until the whole object has been read, since the kind of parameter is
    // not known before.
    readBinary(
        linearWidget,
        {BinValue::object("layoutParameter", {BinValue::number("gravity", "3"), BinValue::number("marginLeft", "1"),
                                              BinValue::number("marginTop", "2"), BinValue::number("marginRight", "3"),
                                              BinValue::number("marginDown", "4"), BinValue::number("type", "1")})});
    auto* linear = dynamic_cast<ui::LinearLayoutParameter*>(linearWidget->getLayoutParameter());
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(linear->getGravity(), ui::LinearLayoutParameter::LinearGravity::RIGHT);
    const ui::Margin margin = linear->getMargin();
    EXPECT_EQ(std::vector<float>({margin.left, margin.top, margin.right, margin.bottom}),
              std::vector<float>({1, 2, 3, 4}));

    ui::Widget* none = ui::Widget::create();
    // Gravity alone does not make a parameter: without a type the widget gets none, even right
    // after the same reader has built a linear one.
    readBinary(none, {BinValue::object("layoutParameter", {BinValue::number("gravity", "1")})});
    EXPECT_EQ(none->getLayoutParameter(), nullptr);
}

TEST_F(WidgetReaderTest, BinaryKeyRowsReadTheValueAsTheirTargetTakesIt)
{
    int whole = 0;
    uint8_t low = 0;
    bool flag = false;
    float number = 0.0f;
    std::string text = "old";
    // Each row pairs a key with either the address of a variable or a widget setter, and the type
    // of that target decides how the text is converted. The rows point at the locals above, which
    // outlive every call. The result tells whether a row matched the key.
    const auto read = [&](const char* key, const char* value) {
        return reader()->readBinaryKey(widget, key, value,
                                       {{"whole", &whole},
                                        {"low", &low},
                                        {"flag", &flag},
                                        {"number", &number},
                                        {"text", &text},
                                        {"tag", &ui::Widget::setTag},
                                        {"flipX", &ui::Widget::setFlippedX},
                                        {"scaleX", &ui::Widget::setScaleX}});
    };
    // The parse stops at the first character that is not part of the number, so "-7x" gives -7.
    EXPECT_TRUE(read("whole", "-7x"));
    EXPECT_EQ(whole, -7);
    // The number is narrowed to the eight-bit target: 300 - 256 = 44.
    EXPECT_TRUE(read("low", "300"));
    EXPECT_EQ(low, 44);
    EXPECT_TRUE(read("flag", "1"));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(read("number", "2.5"));
    EXPECT_EQ(number, 2.5f);
    // An empty value still counts as a match and overwrites "old"; it is not treated as a missing
    // key.
    EXPECT_TRUE(read("text", ""));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(read("tag", "12"));
    EXPECT_EQ(widget->getTag(), 12);
    EXPECT_TRUE(read("flipX", "1"));
    EXPECT_TRUE(widget->isFlippedX());
    EXPECT_TRUE(read("scaleX", "0.5"));
    EXPECT_EQ(widget->getScaleX(), 0.5f);
    // The row is named "tag", so "Tag" finds no row: the call returns false and the 12 set before
    // stays.
    EXPECT_FALSE(read("Tag", "3")) << "names match exactly";
    EXPECT_EQ(widget->getTag(), 12);
}

// Records the setters the binary options call, defaults included.
class RecordingWidget : public ui::Widget {
public:
    // init runs once the object is fully constructed, so overridden setters called from it are
    // recorded too. A test that wants just the reader's calls must clear the list first. The pool
    // owns the returned widget.
    static RecordingWidget* create()
    {
        auto* widget = new RecordingWidget();
        widget->init();
        widget->autorelease();
        return widget;
    }
    // Records, then forwards to the base class, so the widget's real state can still be checked
    // afterwards.
    void setScaleX(float scale) override
    {
        calls.push_back("scaleX " + std::to_string(scale));
        ui::Widget::setScaleX(scale);
    }
    void setAnchorPoint(const Vec2& anchor) override
    {
        calls.push_back("anchor " + std::to_string(anchor.x) + "," + std::to_string(anchor.y));
        ui::Widget::setAnchorPoint(anchor);
    }
    std::vector<std::string> calls;
};

TEST_F(WidgetReaderTest, BinaryOptionsApplyEveryValueEvenTheDefaults)
{
    atelier::NodeOptionValues values;
    values.name = "w";
    values.anchorPoint = atelier::PointStruct(0.5f, 0.5f);
    values.withCallback = true;
    values.callBackType = "Click";
    values.callBackName = "onGo";
    values.customProperty = "data";
    values.actionTag = 33;
    // The first argument is not a colour channel: (128, 10, 20, 30) arrives as the colour 10, 20,
    // 30. The opacity checked below is the 200 from the separate alpha value, not this 128.
    values.color = atelier::ColorStruct(128, 10, 20, 30);
    values.alpha = 200;
    flatbuffers::FlatBufferBuilder b;
    b.Finish(atelier::NodeReader::writeNodeOptions(&b, values, {}));
    // The table points into the builder's buffer, so the builder must stay alive and unchanged
    // while the table is in use.
    const auto* table = reinterpret_cast<const flatbuffers::Table*>(
        flatbuffers::GetRoot<atelier::NodeOptionsTable>(b.GetBufferPointer()));

    RecordingWidget* target = RecordingWidget::create();
    // Drops whatever init recorded, so the list starts with the first setter the reader calls.
    target->calls.clear();
    reader()->applyBinaryOptions(target, table);
    // The order counts: the anchor is set to zero first, then the scale, and the stored anchor
    // follows afterwards. The scale of 1 is passed on although it is the default.
    const std::vector<std::string> expected{"anchor 0.000000,0.000000", "scaleX 1.000000", "anchor 0.500000,0.500000"};
    // Guards the begin() + 3 below, which would run past the end of a shorter list.
    ASSERT_GE(target->calls.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(target->calls.begin(), target->calls.begin() + 3), expected);
    EXPECT_EQ(target->getName(), "w");
    EXPECT_EQ(target->getCallbackType(), "Click");
    EXPECT_EQ(target->getCallbackName(), "onGo");
    EXPECT_EQ(target->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(target->getOpacity(), 200);
    EXPECT_TRUE(target->isLayoutComponentEnabled());
    EXPECT_FALSE(target->isIgnoreContentAdaptWithSize());
    // The action tag is checked on the extension component, which the node finds by its component
    // name.
    auto* extension =
        dynamic_cast<atelier::ComExtensionData*>(target->getComponent(atelier::ComExtensionData::COMPONENT_NAME));
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->getActionTag(), 33);

    // A plain node is not a widget: nothing is applied.
    Node* node = Node::create();
    reader()->applyBinaryOptions(node, table);
    EXPECT_EQ(node->getName(), "");
}

TEST_F(WidgetReaderTest, XmlOptionsCarryTheCallbackFieldsAndRoundTrip)
{
    tinyxml2::XMLDocument doc;
    doc.Parse(
        R"(<AbstractNodeData Name="btn" ActionTag="5" Tag="8" TouchEnable="True" CallBackType="Touch" CallBackName="onTouch">
                   <Position X="10" Y="20"/><Size X="30" Y="40"/></AbstractNodeData>)");
    flatbuffers::FlatBufferBuilder b;
    // Gives an offset within the builder, not a pointer. Finish has to record it as the root
    // before the buffer can be verified or read.
    auto options = reader()->buildOptionsFromXml(doc.RootElement(), &b);
    b.Finish(options);
    flatbuffers::Verifier verifier(b.GetBufferPointer(), b.GetSize());
    const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer());
    // Checked before the node is created, so the reading below works on a table whose offsets lie
    // inside the buffer. Tag and ActionTag differ in the XML (8 and 5), so swapping them would be
    // caught.
    ASSERT_TRUE(reader()->verifyBinaryOptions(verifier, table));

    auto* built = dynamic_cast<ui::Widget*>(reader()->createNodeFromBinaryOptions(table));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->getName(), "btn");
    EXPECT_EQ(built->getCallbackType(), "Touch");
    EXPECT_EQ(built->getCallbackName(), "onTouch");
    EXPECT_TRUE(built->isTouchEnabled());
    EXPECT_EQ(built->getTag(), 8);
    EXPECT_EQ(built->getPosition(), Vec2(10, 20));
    EXPECT_EQ(built->getContentSize(), Size(30, 40));
}

TEST_F(WidgetReaderTest, ResourcePathsByType)
{
    // This prefix is put before paths of type 0. Type 1 returns the name as it stands, and the
    // other types tried here give an empty path, as do null and missing values.
    atelier::GUIReader::getInstance()->setFilePath("ui/");
    const rapidjson::Document doc = parse(R"({"image":"a.png","none":null})");
    const struct {
        const char* key;
        int type;
        std::string path;
    } jsonCases[] = {
        {"image", 0, "ui/a.png"}, {"image", 1, "a.png"}, {"image", 2, ""}, {"none", 0, ""}, {"absent", 1, ""},
    };
    for (const auto& c : jsonCases) {
        EXPECT_EQ(reader()->resourcePathFromJson(doc, c.key, c.type), c.path) << c.key << " " << c.type;
    }

    // The binary form has a length limit the JSON form is not shown to have: "ab" gives an empty
    // path for both types, while "abc", one character longer, is accepted.
    const struct {
        const char* value;
        int type;
        std::string path;
    } binaryCases[] = {
        {"abc", 0, "ui/abc"}, {"abc", 1, "abc"}, {"abc", 3, ""}, {"ab", 0, ""}, {"ab", 1, ""}, {"", 0, ""},
    };
    for (const auto& c : binaryCases) {
        const std::vector<uint8_t> bytes = writeAtelierBinary(BinValue::object("", {BinValue::text("path", c.value)}));
        atelier::AtelierLoader loader;
        ASSERT_TRUE(loader.readAtelierBinBuff(bytes.data(), bytes.size()));
        // The object holds a single member, so the start of the child array is the "path" node
        // itself. It is used together with the loader it came from, which must still be alive.
        atelier::stExpAtelierNode* member = loader.getRootNode()->getChildArray(&loader);
        EXPECT_EQ(reader()->resourcePathFromAtelierBinary(&loader, member, c.type), c.path) << c.value << " " << c.type;
    }
}

TEST_F(WidgetReaderTest, TheReaderIsRegisteredByName)
{
    // Compares pointers: the factory must hand out the shared reader, with its scratch values, and
    // not a new object.
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("WidgetReader"), reader());
}

} // namespace
} // namespace editorsupport_widget_reader_test

} // namespace fw::test
