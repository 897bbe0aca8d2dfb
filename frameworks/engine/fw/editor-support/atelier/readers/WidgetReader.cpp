/*
 * Fills the properties common to widgets from JSON, editor binary JSON and binary layout tables,
 * and turns the editor's XML into such a table. The JSON path asks for one key after another and
 * sets the widget directly, with a default for what is absent. The editor-binary path walks the
 * members in file order and matches each key against a table of rows that point at a scratch field
 * or a widget setter. Scratch fields reach the widget only in the end step, so begin, key loop and
 * end must run in that order. They belong to the reader, so another widget read through the same
 * reader between those steps would overwrite them.
 */
#include "editor-support/atelier/readers/WidgetReader.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "2d/core/Director.h"
#include "base/NumberCast.h"
#include "base/ObjectFactory.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/json/JsonValueAccess.h"
#include "editor-support/atelier/readers/GUIReader.h"
#include "editor-support/atelier/readers/NodeReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "math/NumberText.h"
#include "platform/AssetName.h"
#include "ui/LayoutParameter.h"
#include "ui/Widget.h"

namespace atelier {

namespace {

// A namespace-scope object: its constructor runs during static initialisation and receives the
// name together with the function that creates the reader.
fw::ObjectFactory::TInfo s_widgetReaderType("WidgetReader", &WidgetReader::createInstance);

// The text's leading decimal integer, clamped to int; 0 when there is none.
int leadingInt(const char* text)
{
    if (!text) {
        return 0;
    }
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    // strtoll leaves end at the start when it finds no digits, which tells "abc" (0 by absence)
    // from a parsed number. "12px" gives 12, since parsing stops at the first character that does
    // not fit, and "3000000000" is cut to 2147483647 by the cast below.
    if (end == text) {
        return 0;
    }
    return fw::saturatingCast<int>(value);
}

// The step one row of a binary key table takes with a member's value text.
struct ApplyWidgetBinaryValue {
    // A reference, so this object must not outlive the readBinaryKey call that builds it.
    const WidgetReader& reader;
    fw::ui::Widget* widget;
    const char* value;

    // std::visit picks the overload by the type held in the row's target, so a new alternative in
    // BinaryKey::Target also needs an overload here or the visit does not compile.
    void operator()(int* field) const { *field = reader.textToInt(value); }
    // Only the low byte is kept, with no clamping: "300" stores 44 (300 - 256).
    void operator()(uint8_t* field) const { *field = lowByte(reader.textToInt(value)); }
    void operator()(bool* field) const { *field = reader.textToBool(value); }
    void operator()(float* field) const { *field = reader.textToFloat(value); }
    void operator()(std::string* field) const { *field = value ? value : ""; }
    // The setter overloads call through the widget, so a table with such a row needs a non-null
    // widget; the field overloads never touch it.
    void operator()(void (fw::ui::Widget::*set)(bool)) const { (widget->*set)(reader.textToBool(value)); }
    void operator()(void (fw::ui::Widget::*set)(int)) const { (widget->*set)(reader.textToInt(value)); }
    void operator()(void (fw::ui::Widget::*set)(float)) const { (widget->*set)(reader.textToFloat(value)); }
};

// The path a resource's text names by its type: type 0 a file beside the
// layout, type 1 a sprite frame's name (not a file), any other type none.
std::string widgetResourcePath(const std::string& text, int resourceType)
{
    switch (resourceType) {
    case 0:
        // The path is worked out from GUIReader's file path at the moment of the call, so that
        // path must already be the one of the layout being read.
        return fw::referencedPath("WidgetReader", text, GUIReader::getInstance()->getFilePath());
    case 1:
        return text;
    default:
        return std::string();
    }
}

} // namespace

// The three converters are public and replaceable, and the binary key rows go through them.
// textToBool calls leadingInt itself, so replacing textToInt does not change how flags are read.
// Only a leading 1 is true: "1" gives true, while "2" and "true" give false.
WidgetReader::WidgetReader()
    : textToInt(leadingInt), textToBool([](const char* text) { return leadingInt(text) == 1; }),
      textToFloat([](const char* text) { return static_cast<float>(fw::utils::atof(text)); })
{
}

// Most absent keys reset the widget to a default, such as position 0 and scale 1. An absent
// "ignoreSize", "visible" or "layoutParameter" instead leaves what the widget already has.
void WidgetReader::readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    if (!widget) {
        return;
    }
    const JsonValueAccess* json = JsonValueAccess::getInstance();
    if (json->isPresent(options, "ignoreSize")) {
        widget->ignoreContentAdaptWithSize(json->boolMember(options, "ignoreSize", false));
    }
    widget->setSizeType(static_cast<fw::ui::Widget::SizeType>(json->intMember(options, "sizeType", 0)));
    widget->setPositionType(static_cast<fw::ui::Widget::PositionType>(json->intMember(options, "positionType", 0)));
    widget->setSizePercent(
        fw::Vec2(json->floatMember(options, "sizePercentX", 0.0f), json->floatMember(options, "sizePercentY", 0.0f)));
    widget->setPositionPercent(fw::Vec2(json->floatMember(options, "positionPercentX", 0.0f),
                                        json->floatMember(options, "positionPercentY", 0.0f)));

    fw::Size size;
    // With the flag set, the window size takes the place of "width" and "height", which are then
    // not read at all.
    if (json->isPresent(options, "adaptScreen") && json->boolMember(options, "adaptScreen", false)) {
        size = fw::Director::getInstance()->getWinSize();
    } else {
        size = fw::Size(json->floatMember(options, "width", 0.0f), json->floatMember(options, "height", 0.0f));
    }
    // The size is set whether or not the widget ignores it, unlike endBinaryProperties, which
    // skips this step for a widget that does.
    widget->setContentSize(size);

    widget->setTag(json->intMember(options, "tag", 0));
    widget->setActionTag(json->intMember(options, "actiontag", 0));
    widget->setTouchEnabled(json->boolMember(options, "touchAble", false));
    const char* name = json->textMember(options, "name", nullptr);
    // Only a null text is replaced here, whereas the editor-binary path also turns an empty name
    // into "default".
    widget->setName(name ? name : "default");
    widget->setPosition(fw::Vec2(json->floatMember(options, "x", 0.0f), json->floatMember(options, "y", 0.0f)));
    widget->setScaleX(json->floatMember(options, "scaleX", 1.0f));
    widget->setScaleY(json->floatMember(options, "scaleY", 1.0f));
    widget->setRotation(json->floatMember(options, "rotation", 0.0f));
    if (json->isPresent(options, "visible")) {
        widget->setVisible(json->boolMember(options, "visible", false));
    }
    widget->setLocalZOrder(json->intMember(options, "ZOrder", 0));

    if (!json->isPresent(options, "layoutParameter")) {
        return;
    }
    const rapidjson::Value& layout = json->objectMember(options, "layoutParameter");
    fw::ui::LayoutParameter* parameter = nullptr;
    // Type 1 is linear and 2 is relative. An absent type reads as 0 and falls to the default case,
    // which returns and leaves the widget's current layout parameter in place.
    switch (json->intMember(layout, "type", 0)) {
    case 2: {
        auto* relative = fw::ui::RelativeLayoutParameter::create();
        // The editor always writes both names; a file without one reads "".
        relative->setRelativeName(json->textMember(layout, "relativeName", ""));
        relative->setRelativeToWidgetName(json->textMember(layout, "relativeToName", ""));
        relative->setAlign(
            static_cast<fw::ui::RelativeLayoutParameter::RelativeAlign>(json->intMember(layout, "align", 0)));
        parameter = relative;
        break;
    }
    case 1: {
        auto* linear = fw::ui::LinearLayoutParameter::create();
        linear->setGravity(
            static_cast<fw::ui::LinearLayoutParameter::LinearGravity>(json->intMember(layout, "gravity", 0)));
        parameter = linear;
        break;
    }
    default:
        return;
    }
    // Both kinds share this step, so each case above must have set the parameter before leaving
    // the switch. The file's "marginDown" is the bottom margin.
    parameter->setMargin(
        fw::ui::Margin(json->floatMember(layout, "marginLeft", 0.0f), json->floatMember(layout, "marginTop", 0.0f),
                       json->floatMember(layout, "marginRight", 0.0f), json->floatMember(layout, "marginDown", 0.0f)));
    widget->setLayoutParameter(parameter);
}

void WidgetReader::readColorPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    if (!widget) {
        return;
    }
    const JsonValueAccess* json = JsonValueAccess::getInstance();
    // An absent opacity keeps the widget's own, while an absent colour channel below becomes 255
    // whatever the widget had.
    if (json->isPresent(options, "opacity")) {
        widget->setOpacity(lowByte(json->intMember(options, "opacity", 0)));
    }
    // Each channel stands alone: options with only "colorR" at 10 give the colour (10, 255, 255).
    // Present values keep their low byte, so 256 becomes 0.
    auto channel = [&](const char* key) {
        return json->isPresent(options, key) ? lowByte(json->intMember(options, key, 0)) : uint8_t{255};
    };
    const uint8_t r = channel("colorR");
    const uint8_t g = channel("colorG");
    const uint8_t b = channel("colorB");
    widget->setColor(fw::Color3B(r, g, b));
    applyJsonAnchorPoint(widget, options);
    widget->setFlippedX(json->boolMember(options, "flipX", false));
    widget->setFlippedY(json->boolMember(options, "flipY", false));
}

// The axes are independent: with a current anchor of (0.5, 0.5) and only "anchorPointX" at 0, the
// result is (0, 0.5). With neither key the setter is not called.
void WidgetReader::applyJsonAnchorPoint(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    const JsonValueAccess* json = JsonValueAccess::getInstance();
    const bool hasX = json->isPresent(options, "anchorPointX");
    const bool hasY = json->isPresent(options, "anchorPointY");
    if (!hasX && !hasY) {
        return;
    }
    const fw::Vec2& current = widget->getAnchorPoint();
    widget->setAnchorPoint(fw::Vec2(hasX ? json->floatMember(options, "anchorPointX", 0.0f) : current.x,
                                    hasY ? json->floatMember(options, "anchorPointY", 0.0f) : current.y));
}

// Seeds the scratch fields from the widget, so that a key missing from the file writes back the
// value the widget already had. Colour is the exception and starts at white. After a separate
// common pass this picks up the position and anchor that pass has just set, so a second loop does
// not lose them.
void WidgetReader::beginBinaryProperties(fw::ui::Widget* widget)
{
    _position = widget->getPosition();
    _colorR = _colorG = _colorB = 255;
    widget->setColor(fw::Color3B(_colorR, _colorG, _colorB));
    _opacity = widget->getOpacity();
    _anchorPoint = widget->getAnchorPoint();
}

// Writes the collected values in one go, which makes the result independent of the order in which
// the file lists the keys, for example "y" before "x".
void WidgetReader::endBinaryProperties(fw::ui::Widget* widget)
{
    widget->setPositionPercent(_positionPercent);
    widget->setSizePercent(_sizePercent);
    // Replaces the collected width and height, so it has to come before the content size is set
    // below.
    if (_isAdaptScreen) {
        const fw::Size window = fw::Director::getInstance()->getWinSize();
        _width = window.width;
        _height = window.height;
    }
    widget->setColor(fw::Color3B(_colorR, _colorG, _colorB));
    widget->setOpacity(lowByte(_opacity));
    // "ignoreSize" is applied during the key loop by a setter row, so this test sees the file's
    // value even when that key follows "width" and "height".
    if (!widget->isIgnoreContentAdaptWithSize()) {
        widget->setContentSize(fw::Size(_width, _height));
    }
    widget->setPosition(_position);
    widget->setAnchorPoint(_anchorPoint);
}

// Searches the rows in order and stops at the first match, so of two rows with one name the later
// would never be used. The field pointers are written during the call and not kept, so callers may
// pass addresses of locals.
bool WidgetReader::readBinaryKey(fw::ui::Widget* widget, const char* key, const char* value,
                                 std::initializer_list<BinaryKey> keys) const
{
    for (const BinaryKey& row : keys) {
        if (is(key, row.name)) {
            std::visit(ApplyWidgetBinaryValue{*this, widget, value}, row.target);
            return true;
        }
    }
    return false;
}

// All rows are plain fields, which is why a null widget is enough. "capInsetsWidth" with "12" sets
// only insets->size.width to 12 and leaves the other three as they were.
bool WidgetReader::readBinaryCapInset(const char* key, const char* value, fw::Rect* insets) const
{
    return readBinaryKey(nullptr, key, value,
                         {{"capInsetsX", &insets->origin.x},
                          {"capInsetsY", &insets->origin.y},
                          {"capInsetsWidth", &insets->size.width},
                          {"capInsetsHeight", &insets->size.height}});
}

// The origin falls back to 0 and only the size uses the caller's value: with no keys and an
// absentSize of 1 the result is (0, 0, 1, 1).
fw::Rect WidgetReader::capInsetsFromJson(const rapidjson::Value& options, float absentSize)
{
    const JsonValueAccess* json = JsonValueAccess::getInstance();
    return fw::Rect(json->floatMember(options, "capInsetsX", 0.0f), json->floatMember(options, "capInsetsY", 0.0f),
                    json->floatMember(options, "capInsetsWidth", absentSize),
                    json->floatMember(options, "capInsetsHeight", absentSize));
}

// The keys tested one by one need more than a row can do: a cast to an enum, a default for empty
// text, or a read of child members. Everything else goes through the table, and its result tells
// the caller whether the key was a common one.
bool WidgetReader::readBinaryProperty(fw::ui::Widget* widget, AtelierLoader* loader, stExpAtelierNode* member)
{
    using fw::ui::Widget;
    const char* key = member->getName(loader);
    const char* value = member->getValue(loader);
    if (is(key, "sizeType")) {
        widget->setSizeType(static_cast<Widget::SizeType>(textToInt(value)));
    } else if (is(key, "positionType")) {
        widget->setPositionType(static_cast<Widget::PositionType>(textToInt(value)));
    } else if (is(key, "name")) {
        widget->setName(value[0] ? value : "default");
    } else if (is(key, "layoutParameter")) {
        readBinaryLayoutParameter(widget, loader, member);
    } else {
        // Rows with a setter change the widget at once; rows with a scratch field have no effect
        // on it until endBinaryProperties. A new field row therefore also needs a line in the end
        // step, and in the begin step if an absent key should keep the widget's value.
        return readBinaryKey(widget, key, value,
                             {{"ignoreSize", &Widget::ignoreContentAdaptWithSize},
                              {"sizePercentX", &_sizePercent.x},
                              {"sizePercentY", &_sizePercent.y},
                              {"positionPercentX", &_positionPercent.x},
                              {"positionPercentY", &_positionPercent.y},
                              {"width", &_width},
                              {"height", &_height},
                              {"tag", &Widget::setTag},
                              {"actiontag", &Widget::setActionTag},
                              {"touchAble", &Widget::setTouchEnabled},
                              {"x", &_position.x},
                              {"y", &_position.y},
                              {"scaleX", &Widget::setScaleX},
                              {"scaleY", &Widget::setScaleY},
                              {"rotation", &Widget::setRotation},
                              {"visible", &Widget::setVisible},
                              {"ZOrder", &Widget::setLocalZOrder}});
    }
    return true;
}

// Collects all fields before creating anything, because the type decides which class to create and
// may come after the gravity or margins in the file.
void WidgetReader::readBinaryLayoutParameter(fw::ui::Widget* widget, AtelierLoader* loader,
                                             stExpAtelierNode* member) const
{
    // Matches neither kind below, so a member without a "type" leaves the widget's layout
    // parameter alone.
    int type = -1;
    int gravity = 0;
    int align = 0;
    std::string relativeName;
    std::string relativeToName;
    fw::ui::Margin margin;
    stExpAtelierNode* fields = member->getChildArray(loader);
    for (int i = 0; i < member->getChildNum(); ++i) {
        readBinaryKey(nullptr, fields[i].getName(loader), fields[i].getValue(loader),
                      {{"type", &type},
                       {"gravity", &gravity},
                       {"relativeName", &relativeName},
                       {"relativeToName", &relativeToName},
                       {"align", &align},
                       {"marginLeft", &margin.left},
                       {"marginTop", &margin.top},
                       {"marginRight", &margin.right},
                       {"marginDown", &margin.bottom}});
    }
    if (type == 1) {
        if (auto* linear = fw::ui::LinearLayoutParameter::create()) {
            linear->setGravity(static_cast<fw::ui::LinearLayoutParameter::LinearGravity>(gravity));
            linear->setMargin(margin);
            widget->setLayoutParameter(linear);
        }
    } else if (type == 2) {
        if (auto* relative = fw::ui::RelativeLayoutParameter::create()) {
            relative->setRelativeName(relativeName);
            relative->setRelativeToWidgetName(relativeToName);
            relative->setAlign(static_cast<fw::ui::RelativeLayoutParameter::RelativeAlign>(align));
            relative->setMargin(margin);
            widget->setLayoutParameter(relative);
        }
    }
}

// Opacity is held as a full int and cut to its low byte in the end step, while the colour channels
// are cut as they are stored.
bool WidgetReader::readBinaryColorProperty(fw::ui::Widget* widget, const char* key, const char* value)
{
    using fw::ui::Widget;
    return readBinaryKey(widget, key, value,
                         {{"opacity", &_opacity},
                          {"colorR", &_colorR},
                          {"colorG", &_colorG},
                          {"colorB", &_colorB},
                          {"anchorPointX", &_anchorPoint.x},
                          {"anchorPointY", &_anchorPoint.y},
                          {"flipX", &Widget::setFlippedX},
                          {"flipY", &Widget::setFlippedY}});
}

// Members with unknown keys are skipped, as the result of the read is not used. Colour keys are
// not read in this pass either, so the end step writes white and the opacity the widget had
// before.
void WidgetReader::readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                                   stExpAtelierNode* node)
{
    if (!widget || !loader || !node) {
        return;
    }
    beginBinaryProperties(widget);
    stExpAtelierNode* members = node->getChildArray(loader);
    for (int i = 0; i < node->getChildNum(); ++i) {
        readBinaryProperty(widget, loader, &members[i]);
    }
    endBinaryProperties(widget);
}

void WidgetReader::readBinaryMembers(
    fw::ui::Widget* widget, AtelierLoader* loader, stExpAtelierNode* node,
    const std::function<void(stExpAtelierNode* member, const char* key, const char* value)>& read)
{
    stExpAtelierNode* members = node->getChildArray(loader);
    // A node without a child array makes no rounds, so the end step then works from the scratch
    // values as they stand.
    for (int i = 0; members && i < node->getChildNum(); ++i) {
        stExpAtelierNode* member = &members[i];
        // Common keys are taken first, then colour keys, so the callback never sees "width" or
        // "opacity"; a subclass cannot give such a key its own meaning through it.
        if (readBinaryProperty(widget, loader, member)) {
            continue;
        }
        const char* key = member->getName(loader);
        const char* value = member->getValue(loader);
        if (!readBinaryColorProperty(widget, key, value)) {
            read(member, key, value);
        }
    }
}

flatbuffers::Offset<flatbuffers::Table> WidgetReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                          flatbuffers::FlatBufferBuilder* builder)
{
    if (!objectData || !builder) {
        return 0;
    }
    NodeOptionValues node;
    LayoutComponentOptionValues layout;
    NodeReader::readXml(objectData, &node, &layout);
    // Set after readXml so that these two values hold whatever the XML reader stored in them.
    node.withCallback = true;
    node.ignoreSize = false;
    return NodeReader::writeNodeOptions(builder, node, layout).o;
}

// Checks against the same table type that buildOptionsFromXml writes and applyBinaryOptions reads;
// the three must stay in step.
bool WidgetReader::verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    return NodeReader::verifyNodeOptions(verifier, reinterpret_cast<const NodeOptionsTable*>(options));
}

void WidgetReader::applyBinaryOptions(fw::Node* node, const flatbuffers::Table* table)
{
    auto* widget = dynamic_cast<fw::ui::Widget*>(node);
    // The cast checks nothing at run time: the table must really be a node options table. A null
    // table stays null and is caught by the test below.
    const auto* options = reinterpret_cast<const NodeOptionsTable*>(table);
    if (!widget || !options) {
        return;
    }
    const NodeOptionStructs structs(*options);

    widget->setCascadeColorEnabled(true);
    widget->setCascadeOpacityEnabled(true);
    widget->setAnchorPoint(fw::Vec2(0.0f, 0.0f));
    widget->setUnifySizeEnabled(true);
    widget->ignoreContentAdaptWithSize(options->ignore_size());
    widget->setUnifySizeEnabled(false);
    widget->setLayoutComponentEnabled(true);
    // Ignoring is switched off before the size is set, so the stored size is given to a widget
    // that does not ignore it, whatever the ignore_size flag used above.
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(fw::Size(structs.size.x(), structs.size.y()));
    widget->setTag(options->tag());
    widget->setActionTag(options->action_tag());
    NodeReader::applyExtensionData(widget, options);
    widget->setTouchEnabled(options->touch_enabled());
    widget->setName(textOf(options->name()));
    widget->setPosition(fw::Vec2(structs.position.x(), structs.position.y()));
    widget->setScaleX(structs.scale.x());
    widget->setScaleY(structs.scale.y());
    widget->setRotationSkewX(structs.skew.x());
    widget->setRotationSkewY(structs.skew.y());
    widget->setVisible(options->visible());
    widget->setLocalZOrder(options->z_order());
    widget->setColor(fw::Color3B(structs.color.r(), structs.color.g(), structs.color.b()));
    widget->setOpacity(options->alpha());
    // Replaces the (0, 0) anchor set at the start, so size and position above are applied while
    // the anchor is still at the origin.
    widget->setAnchorPoint(fw::Vec2(structs.anchor.x(), structs.anchor.y()));
    widget->setFlippedX(options->flip_x());
    widget->setFlippedY(options->flip_y());
    widget->setCallbackType(textOf(options->call_back_type()));
    widget->setCallbackName(textOf(options->call_back_name()));
    // Comes last, after the size, position and anchor that the widget takes from the same table.
    NodeReader::applyLayoutComponentOptions(widget, options->layout_component());
}

fw::Node* WidgetReader::createNodeFromBinaryOptions(const flatbuffers::Table* options)
{
    // The node type is fixed here, so a derived reader that does not override this method gets a
    // plain Widget.
    return createNodeWithOptions<fw::ui::Widget>(this, options);
}

std::string WidgetReader::resourcePathFromJson(const rapidjson::Value& options, const char* key, int resourceType) const
{
    const char* text = JsonValueAccess::getInstance()->textMember(options, key, nullptr);
    // Only a missing text ends here; an empty one still goes on to be resolved by its type.
    if (!text) {
        return std::string();
    }
    return widgetResourcePath(text, resourceType);
}

std::string WidgetReader::resourcePathFromAtelierBinary(AtelierLoader* loader, stExpAtelierNode* node,
                                                        int resourceType) const
{
    if (!loader || !node) {
        return std::string();
    }
    const std::string text = node->getValue(loader);
    // The length test comes before the type is looked at, so it holds for sprite frame names too:
    // "ab" gives the empty text, while "a.b" with its three characters goes on.
    if (text.size() <= 2) {
        return std::string();
    }
    return widgetResourcePath(text, resourceType);
}

} // namespace atelier
