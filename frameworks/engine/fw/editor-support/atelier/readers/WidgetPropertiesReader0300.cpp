/*
 * Builds widget trees from JSON and from the editor's binary form, leaving the properties to
 * reader objects that are looked up by class name. Both build methods create the widget, pass its
 * options to readOptions, then build the children by recursion and join them through attachChild.
 * For a class without a reader of its own, readOptions uses the reader of the widget's base class
 * and then a registered callback. loadBinaryLayout handles a whole binary file: sprite sheets and
 * design size first, then the tree, and last the animations that act on its root.
 */
#include "editor-support/atelier/readers/WidgetPropertiesReader0300.h"

#include <cstring>

#include "2d/SpriteFrameCache.h"
#include "2d/core/Director.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/json/JsonValueAccess.h"
#include "editor-support/atelier/readers/GUIReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/WidgetReaderProtocol.h"
#include "editor-support/atelier/uiactions/ActionManagerEx.h"
#include "math/NumberText.h"
#include "ui/Layout.h"
#include "ui/Widget.h"
#include "ui/scrollviews/ListView.h"
#include "ui/scrollviews/PageView.h"

namespace atelier {

namespace {

// The "customProperty" text parsed; the empty text (and any text that does
// not parse) gives a document without value.
void parseCustomProperty(rapidjson::Document* document, const char* text)
{
    // The iterative parser keeps its state on the heap, so deeply nested text does not use up the
    // call stack as the recursive one could.
    document->Parse<rapidjson::kParseIterativeFlag>(text ? text : "");
}

} // namespace

// The source is chosen by jsonOptions: when it is set, loader and binaryOptions are ignored,
// otherwise the binary pair is used. binaryOptions may be null for a node that had no "options".
void WidgetPropertiesReader0300::readOptions(const std::string& className, fw::ui::Widget* widget,
                                             const rapidjson::Value* jsonOptions, AtelierLoader* loader,
                                             stExpAtelierNode* binaryOptions)
{
    auto apply = [&](WidgetReaderProtocol* reader) {
        if (jsonOptions) {
            applyReaderToJsonWidget(reader, widget, *jsonOptions);
        } else {
            applyReaderToBinaryWidget(reader, widget, loader, binaryOptions);
        }
    };
    // A class with its own reader ends here, even when its widget could not be created, so a
    // custom callback registered under such a name is not called.
    if (WidgetReaderProtocol* reader = createReaderByName(readerNameForClassName(className))) {
        if (widget) {
            apply(reader);
        }
        return;
    }
    // A class a script defined: the standard properties of the class its
    // widget is, then the script's own.
    WidgetReaderProtocol* reader = createReaderByName(readerNameForWidget(widget));
    if (!widget || !reader) {
        return;
    }
    // The standard properties go first, so that the script's callback sees them set and can change
    // them.
    apply(reader);
    const char* custom = "";
    if (jsonOptions) {
        custom = JsonValueAccess::getInstance()->textMember(*jsonOptions, "customProperty", "");
    } else if (binaryOptions) {
        // The array may be null, which the loop condition covers; the first "customProperty" ends
        // the search.
        stExpAtelierNode* members = binaryOptions->getChildArray(loader);
        for (int i = 0; members && i < binaryOptions->getChildNum(); ++i) {
            if (is(members[i].getName(loader), "customProperty")) {
                custom = members[i].getValue(loader);
                break;
            }
        }
    }
    // Lives only for this call, so a callback must copy what it wants to keep. The callback is
    // asked even when there is no custom text.
    rapidjson::Document document;
    parseCustomProperty(&document, custom);
    applyCustomReader(className, widget, document);
}

// Returns the widget without a parent. A node whose class gives no widget is dropped with its
// whole subtree, while its siblings are still built.
fw::ui::Widget* WidgetPropertiesReader0300::buildWidgetFromJson(const rapidjson::Value& node)
{
    // The binary build uses the same counter and limit.
    if (_depth >= kMaxWidgetDepth) {
        return nullptr;
    }
    DepthGuard guard(&_depth);
    const JsonValueAccess* json = JsonValueAccess::getInstance();
    const char* name = json->textMember(node, "classname", "");
    const std::string className = name;
    const rapidjson::Value& options = json->objectMember(node, "options");

    fw::ui::Widget* widget = createWidgetByClassName(className);
    // May be called with a null widget: readOptions then applies nothing, and the test below ends
    // the build.
    readOptions(className, widget, &options, nullptr, nullptr);
    if (!widget) {
        // Children without a parent to join are not built.
        return nullptr;
    }
    const rapidjson::Value& children = json->objectMember(node, "children");
    if (children.IsArray()) {
        for (const rapidjson::Value& element : children.GetArray()) {
            if (fw::ui::Widget* child = buildWidgetFromJson(element)) {
                attachChild(widget, child);
            }
        }
    }
    return widget;
}

void WidgetPropertiesReader0300::applyReaderToJsonWidget(WidgetReaderProtocol* reader, fw::ui::Widget* widget,
                                                         const rapidjson::Value& options)
{
    if (reader && widget) {
        reader->readPropertiesFromJson(widget, options);
    }
}

// Needs both an object and a callback registered under the class name; with either missing, the
// widget keeps just its standard properties.
void WidgetPropertiesReader0300::applyCustomReader(const std::string& className, fw::ui::Widget* widget,
                                                   const rapidjson::Value& customOptions)
{
    GUIReader* gui = GUIReader::getInstance();
    if (!gui) {
        return;
    }
    fw::Ref* object = gui->getCustomReaderObject(className);
    const GUIReader::ParseCallback* callback = gui->getCustomParseCallback(className);
    if (object && callback) {
        // A copy: the callback may register readers and replace itself.
        const GUIReader::ParseCallback call = *callback;
        call(object, className, widget, customOptions);
    }
}

// The members may stand in any order, so the loop creates the widget but merely notes where
// options and children are. Options are applied after the loop, and children are built last,
// because attachChild relies on the parent's anchor and size.
fw::ui::Widget* WidgetPropertiesReader0300::buildWidgetFromBinary(AtelierLoader* loader, stExpAtelierNode* node)
{
    if (!loader || !node || _depth >= kMaxWidgetDepth) {
        return nullptr;
    }
    DepthGuard guard(&_depth);
    std::string className;
    fw::ui::Widget* widget = nullptr;
    stExpAtelierNode* childrenNode = nullptr;
    stExpAtelierNode* optionsNode = nullptr;
    stExpAtelierNode* members = node->getChildArray(loader);
    for (int i = 0; members && i < node->getChildNum(); ++i) {
        stExpAtelierNode* member = &members[i];
        const char* key = member->getName(loader);
        if (is(key, "classname")) {
            const char* value = member->getValue(loader);
            if (value[0] != '\0') {
                className = value;
                // Only the last "classname" counts, so an earlier widget
                // (autoreleased) is let go.
                widget = createWidgetByClassName(className);
            }
        } else if (is(key, "children")) {
            childrenNode = member;
        } else if (is(key, "options")) {
            optionsNode = member;
        }
    }
    // Without a class name no widget was made either, so there is nothing to read options into.
    if (!className.empty()) {
        readOptions(className, widget, nullptr, loader, optionsNode);
    }
    if (!widget) {
        return nullptr;
    }
    if (childrenNode && childrenNode->getType(loader) == stExpAtelierNode::kArray) {
        stExpAtelierNode* elements = childrenNode->getChildArray(loader);
        for (int i = 0; elements && i < childrenNode->getChildNum(); ++i) {
            // An element that is not an object is passed over, and the ones after it are still
            // built.
            if (elements[i].getType(loader) != stExpAtelierNode::kObject) {
                continue;
            }
            if (fw::ui::Widget* child = buildWidgetFromBinary(loader, &elements[i])) {
                attachChild(widget, child);
            }
        }
    }
    return widget;
}

// options may be null, when the node has no "options" member; the reader is called all the same
// and has to cope with that.
void WidgetPropertiesReader0300::applyReaderToBinaryWidget(WidgetReaderProtocol* reader, fw::ui::Widget* widget,
                                                           AtelierLoader* loader, stExpAtelierNode* options)
{
    if (reader && widget) {
        reader->readPropertiesFromAtelierBinary(widget, loader, options);
    }
}

// The first loop acts on the members in file order, so sheets and design size take effect for the
// tree only when they stand before "widgetTree". Returns null when no tree could be built.
fw::ui::Widget* WidgetPropertiesReader0300::loadBinaryLayout(AtelierLoader* loader, stExpAtelierNode* root,
                                                             const std::string& fileName)
{
    if (!loader || !root) {
        return nullptr;
    }
    float width = 0.0f;
    float height = 0.0f;
    fw::ui::Widget* widget = nullptr;
    stExpAtelierNode* members = root->getChildArray(loader);
    const int count = root->getChildNum();
    for (int i = 0; members && i < count; ++i) {
        stExpAtelierNode* member = &members[i];
        const char* key = member->getName(loader);
        if (is(key, "textures")) {
            fw::SpriteFrameCache* sheets = fw::SpriteFrameCache::getInstance();
            stExpAtelierNode* sheetNodes = member->getChildArray(loader);
            for (int s = 0; sheets && sheetNodes && s < member->getChildNum(); ++s) {
                const char* sheet = sheetNodes[s].getValue(loader);
                if (sheet[0] != '\0') {
                    sheets->addSpriteFramesWithFile(sheet);
                }
            }
        } else if (is(key, "designWidth")) {
            width = static_cast<float>(fw::utils::atof(member->getValue(loader)));
        } else if (is(key, "designHeight")) {
            height = static_cast<float>(fw::utils::atof(member->getValue(loader)));
        } else if (is(key, "widgetTree")) {
            if (GUIReader* gui = GUIReader::getInstance()) {
                // The size counts only when both sides are above zero: 960 by 0 records the window
                // size instead.
                if (width <= 0.0f || height <= 0.0f) {
                    gui->recordDesignSize(fileName, fw::Director::getInstance()->getWinSize());
                } else {
                    gui->recordDesignSize(fileName, fw::Size(width, height));
                }
            }
            if (member->getType(loader) == stExpAtelierNode::kObject) {
                widget = buildWidgetFromBinary(loader, member);
            }
            if (widget) {
                const fw::Size& size = widget->getContentSize();
                // Only a Layout with both sides at zero takes the design size; a root of 0 by 50
                // keeps its own.
                if (size.width == 0.0f && size.height == 0.0f && dynamic_cast<fw::ui::Layout*>(widget)) {
                    widget->setContentSize(fw::Size(width, height));
                }
            }
        }
    }
    // As for JSON files, animations need a root to act on.
    for (int i = 0; widget && members && i < count; ++i) {
        // Looked for in a second pass, so the member is found even when it stands before
        // "widgetTree"; only the first one is used.
        if (is(members[i].getName(loader), "animation")) {
            if (ActionManagerEx* actions = ActionManagerEx::getInstance()) {
                actions->initWithBinary(fileName.c_str(), widget, loader, &members[i]);
            }
            break;
        }
    }
    return widget;
}

// The parent's class decides how the child joins: as a page, as a list item or as a plain child.
// Pages and list items skip the shift below, since their container arranges them.
void WidgetPropertiesReader0300::attachChild(fw::ui::Widget* parent, fw::ui::Widget* child)
{
    if (!parent || !child) {
        return;
    }
    // A page view is a list view: it is asked first.
    if (auto* pages = dynamic_cast<fw::ui::PageView*>(parent)) {
        pages->addPage(child);
        return;
    }
    if (auto* list = dynamic_cast<fw::ui::ListView*>(parent)) {
        list->pushBackCustomItem(child);
        return;
    }
    // Under a parent that is not a Layout, the file's positions count from the parent's anchor
    // point, while a node places children from its lower left corner. For a parent of 100 by 40
    // with anchor (0.5, 0.5) the shift is (50, 20), so a child at (10, 5) moves to (60, 25).
    if (!dynamic_cast<fw::ui::Layout*>(parent)) {
        // The stored percentage needs the same shift as a fraction of the parent: (0.1, 0.2) under
        // an anchor of (0.5, 0.5) becomes (0.6, 0.7).
        if (child->getPositionType() == fw::ui::Widget::PositionType::PERCENT) {
            const fw::Vec2& percent = child->getPositionPercent();
            child->setPositionPercent(percent + parent->getAnchorPoint());
        }
        const fw::Vec2& position = child->getPosition();
        child->setPosition(position + parent->getAnchorPointInPoints());
    }
    parent->addChild(child);
}

} // namespace atelier
