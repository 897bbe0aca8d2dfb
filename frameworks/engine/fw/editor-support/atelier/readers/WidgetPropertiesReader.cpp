/*
 * Loads the top level of a JSON UI document and maps widget classes to the readers that fill them
 * in. loadJsonLayout() runs in a fixed order: sprite sheets, design size, widget tree, then
 * animations, with the tree itself built by the subclass through buildWidgetFromJson(). The static
 * lookups turn old class names into current ones and current ones into reader names, then ask the
 * object factory for the object. The file directory is the one piece of state kept between calls.
 */
#include "editor-support/atelier/readers/WidgetPropertiesReader.h"

#include "2d/SpriteFrameCache.h"
#include "2d/core/Director.h"
#include "base/ObjectFactory.h"
#include "editor-support/atelier/json/JsonValueAccess.h"
#include "editor-support/atelier/readers/GUIReader.h"
#include "editor-support/atelier/readers/WidgetReaderProtocol.h"
#include "editor-support/atelier/uiactions/ActionManagerEx.h"
#include "platform/AssetName.h"
#include "ui/Layout.h"
#include "ui/scrollviews/ListView.h"
#include "ui/scrollviews/PageView.h"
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

// The studio version the older UI files' animations are read as.
constexpr int kStudioVersion = 1600;

// Matches derived classes as well as T itself, which is why the order of the tests in
// readerNameForWidget() matters. A null widget gives false.
template <typename T>
bool isA(fw::ui::Widget* widget)
{
    return dynamic_cast<T*>(widget) != nullptr;
}

} // namespace

fw::ui::Widget* WidgetPropertiesReader::loadJsonLayout(const rapidjson::Value& document,
                                                       const std::string& fileDirectory, const std::string& fileName)
{
    // Stored before anything else because the sheet paths below are built from it, and
    // getFileDirectory() hands it out while the tree is being built.
    _fileDirectory = fileDirectory;
    const JsonValueAccess* json = JsonValueAccess::getInstance();

    if (fw::SpriteFrameCache* sheets = fw::SpriteFrameCache::getInstance()) {
        // Sheets are loaded before the tree so that widgets can find their frames by name. An
        // entry that is not text or whose name is refused is skipped, and the rest still load.
        const int count = json->arrayLength(document, "textures");
        for (int i = 0; i < count; ++i) {
            const char* sheet = json->textElement(document, "textures", i);
            if (sheet && fw::acceptReferencedName("GUIReader", sheet, _fileDirectory)) {
                sheets->addSpriteFramesWithFile(_fileDirectory + sheet);
            }
        }
    }

    const float width = json->floatMember(document, "designWidth");
    const float height = json->floatMember(document, "designHeight");
    if (GUIReader* gui = GUIReader::getInstance()) {
        // One unusable side discards both: a design of 960 by 0 records the window's size, not a
        // mix of the two.
        if (width <= 0.0f || height <= 0.0f) {
            gui->recordDesignSize(fileName, fw::Director::getInstance()->getWinSize());
        } else {
            gui->recordDesignSize(fileName, fw::Size(width, height));
        }
    }

    fw::ui::Widget* root = buildWidgetFromJson(json->objectMember(document, "widgetTree"));
    if (!root) {
        return nullptr;
    }
    const fw::Size& size = root->getContentSize();
    // Applies to a root layout with both sides exactly zero; a root of 0 by 100 keeps its size.
    // The numbers used are the document's own, not the window size recorded in their place above.
    if (size.width == 0.0f && size.height == 0.0f && isA<fw::ui::Layout>(root)) {
        root->setContentSize(fw::Size(width, height));
    }
    if (ActionManagerEx* actions = ActionManagerEx::getInstance()) {
        // Comes last because the animations are given the finished root; a document whose tree
        // builds nothing returns earlier and registers none.
        actions->initWithDictionary(fileName.c_str(), json->objectMember(document, "animation"), root, kStudioVersion);
    }
    return root;
}

// The match is exact and case-sensitive, and a name not listed comes back unchanged, so current
// names can be passed in freely.
std::string WidgetPropertiesReader::normalizeClassName(const std::string& className)
{
    if (className == "Panel") {
        return "Layout";
    }
    if (className == "TextArea" || className == "Label") {
        return "Text";
    }
    if (className == "TextButton") {
        return "Button";
    }
    if (className == "LabelAtlas") {
        return "TextAtlas";
    }
    if (className == "LabelBMFont") {
        return "TextBMFont";
    }
    return className;
}

// Normalizes first, so old and new names lead to one reader: "TextButton" and "Button" both give
// "ButtonReader".
std::string WidgetPropertiesReader::readerNameForClassName(const std::string& className)
{
    return normalizeClassName(className) + "Reader";
}

// The first match wins, so a class derived from Button also gets "ButtonReader". A new entry has
// to stand before the entries of its base classes, or it would never be reached. The empty string
// for a null widget is one createReaderByName() answers with null.
std::string WidgetPropertiesReader::readerNameForWidget(fw::ui::Widget* widget)
{
    if (!widget) {
        return std::string();
    }
    // A page view is a list view, so it is asked first; the order otherwise
    // goes from the more specific class to the more general.
    if (isA<fw::ui::Button>(widget)) {
        return "ButtonReader";
    }
    if (isA<fw::ui::CheckBox>(widget)) {
        return "CheckBoxReader";
    }
    if (isA<fw::ui::ImageView>(widget)) {
        return "ImageViewReader";
    }
    if (isA<fw::ui::TextAtlas>(widget)) {
        return "TextAtlasReader";
    }
    if (isA<fw::ui::TextBMFont>(widget)) {
        return "TextBMFontReader";
    }
    if (isA<fw::ui::Text>(widget)) {
        return "TextReader";
    }
    if (isA<fw::ui::LoadingBar>(widget)) {
        return "LoadingBarReader";
    }
    if (isA<fw::ui::Slider>(widget)) {
        return "SliderReader";
    }
    if (isA<fw::ui::TextField>(widget)) {
        return "TextFieldReader";
    }
    if (isA<fw::ui::PageView>(widget)) {
        return "PageViewReader";
    }
    if (isA<fw::ui::ListView>(widget)) {
        return "ListViewReader";
    }
    if (isA<fw::ui::ScrollView>(widget)) {
        return "ScrollViewReader";
    }
    if (isA<fw::ui::Layout>(widget)) {
        return "LayoutReader";
    }
    return "WidgetReader";
}

fw::ui::Widget* WidgetPropertiesReader::createWidgetByClassName(const std::string& className)
{
    fw::ObjectFactory* factory = fw::ObjectFactory::getInstance();
    if (!factory || className.empty()) {
        return nullptr;
    }
    // The factory can make objects of other kinds, readers among them; the cast turns anything
    // that is not a widget into null, as it does for an unknown name that yields no object.
    return dynamic_cast<fw::ui::Widget*>(factory->createObject(normalizeClassName(className)));
}

// The name is used as given, without normalizing, so an old class name has to pass through
// readerNameForClassName() first.
WidgetReaderProtocol* WidgetPropertiesReader::createReaderByName(const std::string& readerName)
{
    fw::ObjectFactory* factory = fw::ObjectFactory::getInstance();
    if (!factory || readerName.empty()) {
        return nullptr;
    }
    return dynamic_cast<WidgetReaderProtocol*>(factory->createObject(readerName));
}

void WidgetPropertiesReader::applyAnchorPoint(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    const JsonValueAccess* json = JsonValueAccess::getInstance();
    const bool hasX = json->isPresent(options, "anchorPointX");
    const bool hasY = json->isPresent(options, "anchorPointY");
    // With neither key present the setter is not called at all, so the widget is left exactly as
    // it was.
    if (!widget || (!hasX && !hasY)) {
        return;
    }
    const fw::Vec2& current = widget->getAnchorPoint();
    // Both coordinates are read before the setter runs. With an anchor of (0.5, 0.5) and a file
    // giving just "anchorPointX" as 0, the result is (0, 0.5).
    widget->setAnchorPoint(fw::Vec2(hasX ? json->floatMember(options, "anchorPointX") : current.x,
                                    hasY ? json->floatMember(options, "anchorPointY") : current.y));
}

} // namespace atelier
