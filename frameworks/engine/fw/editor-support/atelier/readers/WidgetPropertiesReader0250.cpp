/*
 * Builds a widget tree from a JSON node. The node's "classname" is looked up in a table that pairs
 * a factory with a read step, the step fills the new widget from the node's "options", and the
 * "children" are built by recursion and added to it. A class step casts the widget to its class,
 * applies the common options, then its own keys, and finishes with the colour options; the scroll
 * view step gets its common options by running the panel step. Texture names are resolved against
 * the file directory unless they name sprite frames. A depth counter on the reader bounds the
 * recursion.
 */
#include "editor-support/atelier/readers/WidgetPropertiesReader0250.h"

#include <cmath>

#include "2d/core/Director.h"
#include "base/NumberCast.h"
#include "editor-support/atelier/json/JsonValueAccess.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/TextReader.h"
#include "platform/AssetName.h"
#include "ui/Layout.h"
#include "ui/scrollviews/ListView.h"
#include "ui/scrollviews/ScrollView.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/CheckBox.h"
#include "ui/widgets/ImageView.h"
#include "ui/widgets/LoadingBar.h"
#include "ui/widgets/Slider.h"
#include "ui/widgets/Text.h"
#include "ui/widgets/TextBMFont.h"
#include "ui/widgets/TextField.h"

namespace atelier {

namespace {

using fw::ui::TextureSource;
using Step = void (WidgetPropertiesReader0250::*)(fw::ui::Widget*, const rapidjson::Value&);

const JsonValueAccess* json()
{
    return JsonValueAccess::getInstance();
}

// Guards the options whose absence must leave the widget's own default in place, as opposed to
// those that are set in any case with a fallback value.
bool has(const rapidjson::Value& options, const char* key)
{
    return json()->isPresent(options, key);
}

// Each channel falls back on its own, so with missing at 255 an object that holds just a red of 10
// gives (10, 255, 255).
fw::Color3B color(const rapidjson::Value& options, const char* r, const char* g, const char* b, int missing)
{
    return fw::Color3B(lowByte(json()->intMember(options, r, missing)), lowByte(json()->intMember(options, g, missing)),
                       lowByte(json()->intMember(options, b, missing)));
}

// Buttons, images and panels share these four keys; their steps read them only when scale 9 is on.
fw::Rect capInsets(const rapidjson::Value& options)
{
    return fw::Rect(json()->floatMember(options, "capInsetsX"), json()->floatMember(options, "capInsetsY"),
                    json()->floatMember(options, "capInsetsWidth"), json()->floatMember(options, "capInsetsHeight"));
}

// Files may hold any size; a negative or enormous one would ask the font
// renderer for glyph images no device can hold.
float fontSize(int size)
{
    // Tested before the cap, which works on the upper side alone: -5 and 0 both give 0, and a size
    // above kMaxFontSize gives kMaxFontSize.
    if (size <= 0) {
        return 0.0f;
    }
    return std::fmin(static_cast<float>(size), TextReader::kMaxFontSize);
}

// The editor writes the three alignments it has; others read as the first.
fw::TextHAlignment hAlignment(int value)
{
    // The range is checked before the cast, so 2 is passed on while 3 and -1 both give LEFT.
    return value >= 0 && value <= 2 ? static_cast<fw::TextHAlignment>(value) : fw::TextHAlignment::LEFT;
}

// The same rule as for the horizontal alignment, with TOP as the fallback.
fw::TextVAlignment vAlignment(int value)
{
    return value >= 0 && value <= 2 ? static_cast<fw::TextVAlignment>(value) : fw::TextVAlignment::TOP;
}

// "fontName" when present: its text, or "" for null or an empty text.
const char* fontName(const rapidjson::Value& options)
{
    return json()->textMember(options, "fontName", "");
}

// Ties a class name in the file to the factory and to the step that can read the widget it makes.
// The two must agree: a step that gets a widget of another class returns without reading anything,
// and the widget would keep its defaults.
struct ClassEntry {
    const char* name;
    fw::ui::Widget* (*create)();
    Step step;
};

// Gives the table one function type for all classes. The T* is converted to Widget* on return; a
// pointer to T::create itself would not convert, since its return type differs.
template <typename T>
fw::ui::Widget* make()
{
    return T::create();
}

// Names may share a factory and a step: "TextButton" is built as a Button and "DragPanel" as a
// ScrollView. The steps are virtual, so a call through these member pointers reaches a subclass's
// override. A class without a row here yields no widget, and its children are left out with it.
const ClassEntry kClasses[] = {
    {"Button", &make<fw::ui::Button>, &WidgetPropertiesReader0250::readButtonOptions},
    {"TextButton", &make<fw::ui::Button>, &WidgetPropertiesReader0250::readButtonOptions},
    {"CheckBox", &make<fw::ui::CheckBox>, &WidgetPropertiesReader0250::readCheckBoxOptions},
    {"Label", &make<fw::ui::Text>, &WidgetPropertiesReader0250::readLabelOptions},
    {"TextArea", &make<fw::ui::Text>, &WidgetPropertiesReader0250::readLabelOptions},
    {"LabelAtlas", &make<fw::ui::TextAtlas>, &WidgetPropertiesReader0250::readLabelAtlasOptions},
    {"LabelBMFont", &make<fw::ui::TextBMFont>, &WidgetPropertiesReader0250::readLabelBMFontOptions},
    {"LoadingBar", &make<fw::ui::LoadingBar>, &WidgetPropertiesReader0250::readLoadingBarOptions},
    {"Slider", &make<fw::ui::Slider>, &WidgetPropertiesReader0250::readSliderOptions},
    {"TextField", &make<fw::ui::TextField>, &WidgetPropertiesReader0250::readTextFieldOptions},
    {"ImageView", &make<fw::ui::ImageView>, &WidgetPropertiesReader0250::readImageViewOptions},
    {"Panel", &make<fw::ui::Layout>, &WidgetPropertiesReader0250::readPanelOptions},
    {"ScrollView", &make<fw::ui::ScrollView>, &WidgetPropertiesReader0250::readScrollViewOptions},
    {"DragPanel", &make<fw::ui::ScrollView>, &WidgetPropertiesReader0250::readScrollViewOptions},
};

} // namespace

// Reads the widget's own options first, then builds and adds its children, and returns the widget
// without a parent; joining it to one is the caller's part. Null means that the nesting is too
// deep, the class is unknown or the factory failed. That drops the node with everything below it,
// while its siblings are still built.
fw::ui::Widget* WidgetPropertiesReader0250::buildWidgetFromJson(const rapidjson::Value& node)
{
    // The limit is on the calls open at one time, not on the number of widgets: the root is tested
    // at 0, its children one higher, and a node that finds the limit reached is refused. This
    // keeps a deeply nested file from using up the call stack.
    if (_depth >= kMaxWidgetDepth) {
        return nullptr;
    }
    // Held to the end of the call, through every return below, so that siblings are tested at the
    // same depth.
    DepthGuard guard(&_depth);
    const std::string className = json()->textMember(node, "classname", "");
    const ClassEntry* entry = nullptr;
    // The comparison is exact, case included: "button" finds no row.
    for (const ClassEntry& candidate : kClasses) {
        if (className == candidate.name) {
            entry = &candidate;
            break;
        }
    }
    // An unknown class and a failed factory both end as null, so past the next test entry is known
    // to be set and can be dereferenced.
    fw::ui::Widget* widget = entry ? entry->create() : nullptr;
    if (!widget) {
        // Children without a parent to join are not built.
        return nullptr;
    }
    (this->*entry->step)(widget, json()->objectMember(node, "options"));
    const rapidjson::Value& children = json()->objectMember(node, "children");
    // Anything other than an array leaves the widget without children; the widget itself is still
    // returned.
    if (children.IsArray()) {
        for (const rapidjson::Value& element : children.GetArray()) {
            // This version's children keep the positions their options give.
            if (fw::ui::Widget* child = buildWidgetFromJson(element)) {
                widget->addChild(child);
            }
        }
    }
    return widget;
}

// The result alone does not show whether it is a frame name or a path. Callers must pass the
// TextureSource chosen from the same "useMergedTexture" key along with it, or the name would be
// looked up in the wrong place.
std::string WidgetPropertiesReader0250::textureName(const rapidjson::Value& options, const char* key) const
{
    const char* name = json()->textMember(options, key, "");
    // Settled before the path is made, so that a missing picture stays an empty name whichever
    // source is in use.
    if (name[0] == '\0') {
        return std::string();
    }
    if (json()->boolMember(options, "useMergedTexture")) {
        return std::string(name);
    }
    return fw::referencedPath("GUIReader", name, _fileDirectory);
}

// Handles two kinds of key. Size, tags, touch, name, position and z-order are set in any case,
// with a fallback when the key is missing. The ignore-size flag, scale, rotation and visibility
// are touched only when the key is present, so that a missing scale, for example, does not become
// 0.
void WidgetPropertiesReader0250::readCommonOptions(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    // Set ahead of the content size, so that the size below is applied with the flag already in
    // force.
    if (has(options, "ignoreSize")) {
        widget->ignoreContentAdaptWithSize(json()->boolMember(options, "ignoreSize"));
    }
    // Not final for some classes: the button, image and slider steps may put a scale 9 size in its
    // place later.
    widget->setContentSize(fw::Size(json()->floatMember(options, "width"), json()->floatMember(options, "height")));
    widget->setTag(json()->intMember(options, "tag"));
    widget->setActionTag(json()->intMember(options, "actiontag"));
    widget->setTouchEnabled(json()->boolMember(options, "touchAble"));
    widget->setName(json()->textMember(options, "name", "default"));
    widget->setPosition(fw::Vec2(json()->floatMember(options, "x"), json()->floatMember(options, "y")));
    if (has(options, "scaleX")) {
        widget->setScaleX(json()->floatMember(options, "scaleX"));
    }
    if (has(options, "scaleY")) {
        widget->setScaleY(json()->floatMember(options, "scaleY"));
    }
    if (has(options, "rotation")) {
        widget->setRotation(json()->floatMember(options, "rotation"));
    }
    if (has(options, "visible")) {
        widget->setVisible(json()->boolMember(options, "visible"));
    }
    widget->setLocalZOrder(json()->intMember(options, "ZOrder"));
}

// Runs at the end of the class steps, once their textures and texts are in place. Missing colour
// channels count as 255, so a node without colour keys is set to white, whereas a missing opacity
// leaves the widget's own value. Anchor point and flips are set here too, so a step that left this
// call out would lose more than the colour.
void WidgetPropertiesReader0250::readColorOptions(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    if (has(options, "opacity")) {
        widget->setOpacity(lowByte(json()->intMember(options, "opacity")));
    }
    widget->setColor(color(options, "colorR", "colorG", "colorB", 255));
    applyAnchorPoint(widget, options);
    widget->setFlippedX(json()->boolMember(options, "flipX"));
    widget->setFlippedY(json()->boolMember(options, "flipY"));
}

// The three state pictures share one source kind, so a button cannot mix sprite frames with files.
// Its textures go in first, then the scale 9 values, then the title.
void WidgetPropertiesReader0250::readButtonOptions(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    // The step is public and takes a plain Widget, so the class is tested before any option is
    // applied; a widget of another class is left untouched. The other class steps keep the same
    // rule.
    auto* button = dynamic_cast<fw::ui::Button*>(widget);
    if (!button) {
        return;
    }
    readCommonOptions(widget, options);
    const bool scale9 = json()->boolMember(options, "scale9Enable");
    button->setScale9Enabled(scale9);
    // Taken from the same key that textureName asks, so names and source kind always match.
    const TextureSource kind =
        json()->boolMember(options, "useMergedTexture") ? TextureSource::SPRITE_FRAME : TextureSource::LOCAL_FILE;
    button->loadTextures(textureName(options, "normal"), textureName(options, "pressed"),
                         textureName(options, "disabled"), kind);
    if (scale9) {
        button->setCapInsets(capInsets(options));
        // The two keys count only as a pair: with "scale9Width" alone the size from "width" and
        // "height" stays.
        if (has(options, "scale9Width") && has(options, "scale9Height")) {
            button->setContentSize(
                fw::Size(json()->floatMember(options, "scale9Width"), json()->floatMember(options, "scale9Height")));
        }
    }
    // Asked for without a fallback, so a null leaves the title as it is. The label and text field
    // steps set an empty text instead.
    if (const char* text = json()->textMember(options, "text")) {
        button->setTitleText(text);
    }
    // The title has colour keys of its own, apart from the widget's colour set at the end; missing
    // channels give white.
    button->setTitleColor(color(options, "textColorR", "textColorG", "textColorB", 255));
    if (has(options, "fontSize")) {
        button->setTitleFontSize(fontSize(json()->intMember(options, "fontSize")));
    }
    if (has(options, "fontName")) {
        button->setTitleFontName(fontName(options));
    }
    readColorOptions(widget, options);
}

// The five pictures are passed by position: box, selected box, cross, disabled box, disabled
// cross. All are strings, so a swapped pair would still compile and show the wrong picture.
void WidgetPropertiesReader0250::readCheckBoxOptions(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    auto* checkBox = dynamic_cast<fw::ui::CheckBox*>(widget);
    if (!checkBox) {
        return;
    }
    readCommonOptions(widget, options);
    const TextureSource kind =
        json()->boolMember(options, "useMergedTexture") ? TextureSource::SPRITE_FRAME : TextureSource::LOCAL_FILE;
    checkBox->loadTextures(textureName(options, "backGroundBox"), textureName(options, "backGroundBoxSelected"),
                           textureName(options, "frontCross"), textureName(options, "backGroundBoxDisabled"),
                           textureName(options, "frontCrossDisabled"), kind);
    // Applied after the textures, so that the state acts on pictures already loaded.
    checkBox->setSelected(json()->boolMember(options, "selectedState"));
    readColorOptions(widget, options);
}

// Loads one texture. With scale 9 on, the insets are set in any case, while the size from the
// common options is replaced only when both scale 9 size keys are present.
void WidgetPropertiesReader0250::readImageViewOptions(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    auto* image = dynamic_cast<fw::ui::ImageView*>(widget);
    if (!image) {
        return;
    }
    readCommonOptions(widget, options);
    const bool scale9 = json()->boolMember(options, "scale9Enable");
    image->setScale9Enabled(scale9);
    const TextureSource kind =
        json()->boolMember(options, "useMergedTexture") ? TextureSource::SPRITE_FRAME : TextureSource::LOCAL_FILE;
    image->loadTexture(textureName(options, "fileName"), kind);
    if (scale9) {
        // Unlike the button, the size comes before the insets.
        if (has(options, "scale9Width") && has(options, "scale9Height")) {
            image->setContentSize(
                fw::Size(json()->floatMember(options, "scale9Width"), json()->floatMember(options, "scale9Height")));
        }
        image->setCapInsets(capInsets(options));
    }
    readColorOptions(widget, options);
}

// Serves both "Label" and "TextArea", which differ here just by the keys their options hold. The
// string is set in any case, so a missing text clears it; font, area and alignments keep the
// widget's defaults when their keys are missing.
void WidgetPropertiesReader0250::readLabelOptions(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    auto* text = dynamic_cast<fw::ui::Text*>(widget);
    if (!text) {
        return;
    }
    readCommonOptions(widget, options);
    text->setTouchScaleChangeEnabled(json()->boolMember(options, "touchScaleEnable"));
    text->setString(json()->textMember(options, "text", ""));
    if (has(options, "fontSize")) {
        text->setFontSize(fontSize(json()->intMember(options, "fontSize")));
    }
    if (has(options, "fontName")) {
        text->setFontName(fontName(options));
    }
    // A box needs both sides; one key alone leaves the text area size unset.
    if (has(options, "areaWidth") && has(options, "areaHeight")) {
        text->setTextAreaSize(
            fw::Size(json()->floatMember(options, "areaWidth"), json()->floatMember(options, "areaHeight")));
    }
    if (has(options, "hAlignment")) {
        text->setTextHorizontalAlignment(hAlignment(json()->intMember(options, "hAlignment")));
    }
    if (has(options, "vAlignment")) {
        text->setTextVerticalAlignment(vAlignment(json()->intMember(options, "vAlignment")));
    }
    readColorOptions(widget, options);
}

// The atlas gets its text, picture, cell size and first character in one call or not at all. The
// common and colour options are applied either way.
void WidgetPropertiesReader0250::readLabelAtlasOptions(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    auto* atlas = dynamic_cast<fw::ui::TextAtlas*>(widget);
    if (!atlas) {
        return;
    }
    readCommonOptions(widget, options);
    const char* charMap = json()->textMember(options, "charMapFile", "");
    // All five keys must be present, the picture name must not be empty, and it must be accepted
    // as a name relative to the file directory. That check matters because the path below is
    // joined directly instead of through textureName; "useMergedTexture" plays no part here.
    if (has(options, "stringValue") && has(options, "charMapFile") && has(options, "itemWidth") &&
        has(options, "itemHeight") && has(options, "startCharMap") && charMap[0] != '\0' &&
        fw::acceptReferencedName("GUIReader", charMap, _fileDirectory)) {
        // The cell sizes in the file are divided by this factor: an "itemWidth" of 24 at a factor
        // of 2 is passed on as 12. The quotient goes through saturatingCast because a plain cast
        // of a float outside the range of int is undefined.
        const float scale = fw::Director::getInstance()->getContentScaleFactor();
        atlas->setProperty(json()->textMember(options, "stringValue", ""), _fileDirectory + charMap,
                           fw::saturatingCast<int>(json()->floatMember(options, "itemWidth") / scale),
                           fw::saturatingCast<int>(json()->floatMember(options, "itemHeight") / scale),
                           json()->textMember(options, "startCharMap", ""));
    }
    readColorOptions(widget, options);
}

// "fileName" is treated as a file path whatever "useMergedTexture" says, because a font
// description is not a sprite frame. When no path results, the font call is skipped but the text
// is still set.
void WidgetPropertiesReader0250::readLabelBMFontOptions(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    auto* font = dynamic_cast<fw::ui::TextBMFont*>(widget);
    if (!font) {
        return;
    }
    readCommonOptions(widget, options);
    const std::string fntFile =
        fw::referencedPath("GUIReader", json()->textMember(options, "fileName", ""), _fileDirectory);
    if (!fntFile.empty()) {
        font->setFntFile(fntFile);
    }
    font->setString(json()->textMember(options, "text", ""));
    readColorOptions(widget, options);
}

// The texture goes in first, then the direction and the percentage that act on it.
void WidgetPropertiesReader0250::readLoadingBarOptions(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    auto* bar = dynamic_cast<fw::ui::LoadingBar*>(widget);
    if (!bar) {
        return;
    }
    readCommonOptions(widget, options);
    const TextureSource kind =
        json()->boolMember(options, "useMergedTexture") ? TextureSource::SPRITE_FRAME : TextureSource::LOCAL_FILE;
    bar->loadTexture(textureName(options, "texture"), kind);
    bar->setDirection(static_cast<fw::ui::LoadingBar::BarDirection>(json()->intMember(options, "direction")));
    bar->setPercent(static_cast<float>(json()->intMember(options, "percent")));
    readColorOptions(widget, options);
}

// The bar, the ball and the progress bar are loaded separately but with one source kind. Only the
// bar depends on its key being present; for the others a missing key passes an empty name on.
void WidgetPropertiesReader0250::readSliderOptions(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    auto* slider = dynamic_cast<fw::ui::Slider*>(widget);
    if (!slider) {
        return;
    }
    readCommonOptions(widget, options);
    const bool scale9 = json()->boolMember(options, "barTextureScale9Enable");
    slider->setScale9Enabled(scale9);
    const float length = json()->floatMember(options, "length");
    const TextureSource kind =
        json()->boolMember(options, "useMergedTexture") ? TextureSource::SPRITE_FRAME : TextureSource::LOCAL_FILE;
    if (has(options, "barFileName")) {
        slider->loadBarTexture(textureName(options, "barFileName"), kind);
        // "length" replaces the width alone, and the height is read back after the bar texture is
        // loaded: a length of 200 on a bar 20 high gives 200 by 20. Without scale 9 the length is
        // not used.
        if (scale9) {
            slider->setContentSize(fw::Size(length, slider->getContentSize().height));
        }
    }
    slider->loadSlidBallTextures(textureName(options, "ballNormal"), textureName(options, "ballPressed"),
                                 textureName(options, "ballDisabled"), kind);
    slider->setPercent(json()->intMember(options, "percent"));
    slider->loadProgressBarTexture(textureName(options, "progressBarFileName"), kind);
    readColorOptions(widget, options);
}

// The text is set in any case, to "" when missing, while placeholder, font and touch size are left
// alone without their keys.
void WidgetPropertiesReader0250::readTextFieldOptions(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    auto* field = dynamic_cast<fw::ui::TextField*>(widget);
    if (!field) {
        return;
    }
    readCommonOptions(widget, options);
    if (has(options, "placeHolder")) {
        field->setPlaceHolder(json()->textMember(options, "placeHolder", ""));
    }
    field->setString(json()->textMember(options, "text", ""));
    if (has(options, "fontSize")) {
        field->setFontSize(static_cast<int>(fontSize(json()->intMember(options, "fontSize"))));
    }
    if (has(options, "fontName")) {
        field->setFontName(fontName(options));
    }
    if (has(options, "touchSizeWidth") && has(options, "touchSizeHeight")) {
        field->setTouchSize(
            fw::Size(json()->floatMember(options, "touchSizeWidth"), json()->floatMember(options, "touchSizeHeight")));
    }
    // The switch is set in both cases, but the limit itself is read only when the switch is on, so
    // a leftover "maxLength" has no effect.
    const bool maxLength = json()->boolMember(options, "maxLengthEnable");
    field->setMaxLengthEnabled(maxLength);
    if (maxLength) {
        field->setMaxLength(json()->intMember(options, "maxLength"));
    }
    const bool password = json()->boolMember(options, "passwordEnable");
    field->setPasswordEnabled(password);
    // The style text matters only in password mode; without its key the field keeps its own
    // masking text.
    if (password && has(options, "passwordStyleText")) {
        field->setPasswordStyleText(json()->textMember(options, "passwordStyleText", ""));
    }
    readColorOptions(widget, options);
}

// Also run by readScrollViewOptions, so the widget may be more than a plain Layout. Background
// colours fall back to black here, unlike the widget's own colour, which falls back to white.
void WidgetPropertiesReader0250::readPanelOptions(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    auto* panel = dynamic_cast<fw::ui::Layout*>(widget);
    if (!panel) {
        return;
    }
    readCommonOptions(widget, options);
    // Scroll and list views clip as they are made to.
    if (!dynamic_cast<fw::ui::ScrollView*>(widget)) {
        panel->setClippingEnabled(json()->boolMember(options, "clipAble"));
    }
    const bool scale9 = json()->boolMember(options, "backGroundScale9Enable");
    panel->setBackGroundImageScale9Enabled(scale9);
    const fw::Color3B solid = color(options, "bgColorR", "bgColorG", "bgColorB", 0);
    const fw::Color3B start = color(options, "bgStartColorR", "bgStartColorG", "bgStartColorB", 0);
    const fw::Color3B end = color(options, "bgEndColorR", "bgEndColorG", "bgEndColorB", 0);
    panel->setBackGroundColorVector(
        fw::Vec2(json()->floatMember(options, "vectorX"), json()->floatMember(options, "vectorY")));
    const int opacity = json()->intMember(options, "bgColorOpacity");
    panel->setBackGroundColorType(
        static_cast<fw::ui::Layout::BackGroundColorType>(json()->intMember(options, "colorType")));
    // The gradient pair and the solid colour are both handed over whatever the colour type is; the
    // type set above tells the panel which of them to use.
    panel->setBackGroundColor(start, end);
    panel->setBackGroundColor(solid);
    panel->setBackGroundColorOpacity(lowByte(opacity));
    const TextureSource kind =
        json()->boolMember(options, "useMergedTexture") ? TextureSource::SPRITE_FRAME : TextureSource::LOCAL_FILE;
    panel->setBackGroundImage(textureName(options, "backGroundImage"), kind);
    if (scale9) {
        panel->setBackGroundImageCapInsets(capInsets(options));
    }
    readColorOptions(widget, options);
}

// Builds on the panel step, which has already applied the common options, the background and the
// colours. What follows adds the parts that only a scrolling view has.
void WidgetPropertiesReader0250::readScrollViewOptions(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    auto* scroll = dynamic_cast<fw::ui::ScrollView*>(widget);
    if (!scroll) {
        return;
    }
    readPanelOptions(widget, options);
    // Comes after the panel step, so the view's own size is known when the inner one is set.
    scroll->setInnerContainerSize(
        fw::Size(json()->floatMember(options, "innerWidth"), json()->floatMember(options, "innerHeight")));
    // Read as a float, so it is brought into the range of int before it becomes an enum value.
    scroll->setDirection(
        static_cast<fw::ui::ScrollView::Direction>(fw::saturatingCast<int>(json()->floatMember(options, "direction"))));
    scroll->setBounceEnabled(json()->boolMember(options, "bounceEnable"));
    // Repeats what the panel step did, with the same values, so that this step too ends with the
    // colour options.
    readColorOptions(widget, options);
}

} // namespace atelier
