// JSON layouts: the node builders of the layout loader, its component
// builders, and how an entry's children are attached.
#include <cstdint>

#include "2d/Component.h"
#include "2d/Node.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "2d/particles/ParticleSystemQuad.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "base/ObjectFactory.h"
#include "editor-support/atelier/ActionTimeline/ActionTimelineData.h"
#include "editor-support/atelier/ComAudio.h"
#include "editor-support/atelier/json/JsonValueAccess.h"
#include "editor-support/atelier/loader/ATLoader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/WidgetPropertiesReader0300.h"
#include "editor-support/atelier/readers/WidgetReaderProtocol.h"
#include "platform/AssetName.h"
#include "ui/Layout.h"
#include "ui/Widget.h"
#include "ui/scrollviews/ListView.h"
#include "ui/scrollviews/PageView.h"

namespace fw {

namespace {

using atelier::DepthGuard;
using atelier::JsonValueAccess;
using atelier::lowByte;

const JsonValueAccess* json()
{
    return JsonValueAccess::getInstance();
}

} // namespace

// Names are matched exactly and case-sensitively, so both the old name "Panel" and its present
// form "Layout" are listed. The size 18 is also fixed in the header: change both together, because
// a missing initialiser would leave a null pointer that isBuiltInWidgetClass compares with a
// string.
const char* const ATLoader::kJsonWidgetClasses[18] = {
    "LabelAtlas", "LabelBMFont", "Panel",  "Button", "CheckBox",   "ImageView", "TextAtlas", "TextBMFont", "Text",
    "LoadingBar", "TextField",   "Slider", "Layout", "ScrollView", "ListView",  "PageView",  "Widget",     "Label"};

// Works in a fixed order: the version first, because attachJsonChild compares against it, then the
// sprite sheets, because makeSpriteFromJson looks frames up by name, and the tree last.
Node* ATLoader::loadNodeWithContent(const std::string& content)
{
    // The builders receive references into this document, so it has to live until the whole tree
    // is built.
    rapidjson::Document document;
    // Iterative, so deeply nested text cannot exhaust the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(content.c_str(), content.size());
    // Text that does not parse is treated as an empty object. The member reads below then have an
    // object to work on, and the load ends with null at the "nodeTree" check.
    if (document.HasParseError()) {
        document.SetObject();
    }
    // Only a load outside every nested layout starts a new count. Resetting it inside a nested
    // load would let layouts that fan out get past kMaxNestedLoads.
    if (_nestedLayouts == 0) {
        _nestedLoads = 0;
    }
    _editorVersion = json()->textMember(document, "fwVersion", "");

    if (SpriteFrameCache* sheets = SpriteFrameCache::getInstance()) {
        // The two arrays are paired by index and "textures" sets the count: entry 0 of "textures"
        // goes with entry 0 of "texturesPng", and surplus images are ignored.
        const int count = json()->arrayLength(document, "textures");
        for (int i = 0; i < count; ++i) {
            const char* sheet = json()->textElement(document, "textures", i);
            const char* image = json()->textElement(document, "texturesPng", i);
            // A sheet without its image is outside the format: skipped.
            if (sheet && image) {
                sheets->addSpriteFramesWithFile(_jsonBasePath + sheet, _jsonBasePath + image);
            }
        }
    }
    const rapidjson::Value& tree = json()->objectMember(document, "nodeTree");
    // Sheets added above stay registered even when the load ends here with null.
    if (!tree.IsObject()) {
        return nullptr;
    }
    return makeNodeTreeFromJson(tree);
}

// Builds depth first: the node with its properties, then its components, then each child with its
// complete subtree before it is attached. The parent has to come first because attachJsonChild
// reads its anchor point and size.
Node* ATLoader::makeNodeTreeFromJson(const rapidjson::Value& entry)
{
    // Parsing is iterative but this walk recurses, so the bound protects the call stack. With 128
    // entries open, the next one down gives null and is left out of its parent, while its siblings
    // are still built.
    if (_jsonDepth >= kMaxJsonDepth) {
        return nullptr;
    }
    DepthGuard guard(&_jsonDepth);
    const char* className = json()->textMember(entry, "classname");
    if (!className) {
        return nullptr;
    }
    const auto builder = _jsonNodeBuilders.find(className);
    // An unknown class drops the entry together with all its children, which are not looked at.
    if (builder == _jsonNodeBuilders.end()) {
        return nullptr;
    }
    // A copy: a nested layout's load may not change the table, but the
    // function object must outlive its own call either way.
    const JsonNodeBuilder build = builder->second;
    const rapidjson::Value& options = json()->objectMember(entry, "options");
    Node* node = build(options);
    if (!node) {
        // Children without a parent to join are not built.
        return nullptr;
    }
    // Components sit inside "options", while children sit beside it in the entry itself.
    const rapidjson::Value& components = json()->objectMember(options, "components");
    if (components.IsArray()) {
        for (const rapidjson::Value& element : components.GetArray()) {
            if (Component* component = makeComponentFromJson(element)) {
                node->addComponent(component);
            }
        }
    }
    const rapidjson::Value& children = json()->objectMember(entry, "children");
    if (children.IsArray()) {
        for (const rapidjson::Value& element : children.GetArray()) {
            // A child that cannot be built is skipped and the loop goes on with the next one.
            if (Node* child = makeNodeTreeFromJson(element)) {
                attachJsonChild(node, child);
            }
        }
    }
    return node;
}

// How a child joins depends on the parent's class. A page view takes only Layout children and a
// list view only widgets; another kind of child is dropped, since both branches return without
// calling addChild.
void ATLoader::attachJsonChild(Node* node, Node* child)
{
    auto* childWidget = dynamic_cast<ui::Widget*>(child);
    if (auto* pages = dynamic_cast<ui::PageView*>(node)) {
        if (auto* page = dynamic_cast<ui::Layout*>(child)) {
            pages->addPage(page);
        }
        return;
    }
    if (auto* list = dynamic_cast<ui::ListView*>(node)) {
        if (childWidget) {
            list->pushBackCustomItem(childWidget);
        }
        return;
    }
    auto* parentWidget = dynamic_cast<ui::Widget*>(node);
    // Applies only to a widget inside a widget that is not a Layout, and not to files marked
    // "3.x". Other children keep the position they were built with.
    if (_editorVersion != "3.x" && childWidget && parentWidget && !dynamic_cast<ui::Layout*>(node)) {
        // The editor writes a widget's children relative to its anchor point.
        const Vec2& anchor = parentWidget->getAnchorPoint();
        // The anchor point is itself a fraction of the parent, so it adds directly to a percent
        // position: 0.1 under an anchor of 0.5 becomes 0.6.
        if (childWidget->getPositionType() == ui::Widget::PositionType::PERCENT) {
            childWidget->setPositionPercent(childWidget->getPositionPercent() + anchor);
            childWidget->setPosition(childWidget->getPosition() + parentWidget->getAnchorPointInPoints());
        } else {
            // Moves the origin from the anchor point to the parent's corner. In a 200 by 100
            // parent anchored at (0.5, 0.5), a child written at (-30, 10) ends at (70, 60).
            const Size& size = parentWidget->getContentSize();
            childWidget->setPosition(childWidget->getPosition() + Vec2(size.width * anchor.x, size.height * anchor.y));
        }
    }
    node->addChild(child);
}

Component* ATLoader::makeComponentFromJson(const rapidjson::Value& component)
{
    const char* type = json()->textMember(component, "componentType");
    if (!type) {
        return nullptr;
    }
    const auto builder = _jsonComponentBuilders.find(type);
    if (builder == _jsonComponentBuilders.end()) {
        return nullptr;
    }
    // Copied for the same reason as the node builder: the function object must outlive its own
    // call.
    const JsonComponentBuilder build = builder->second;
    return build(component);
}

Component* ATLoader::makeComAudioFromJson(const rapidjson::Value& component)
{
    const JsonValueAccess* j = json();
    const char* name = j->textMember(component, "componentName");
    const char* file = j->textMember(component, "comAudioFilePath");
    // Checked before anything is created, so an incomplete entry leaves no half-filled component.
    if (!name || !file) {
        return nullptr;
    }
    atelier::ComAudio* audio = atelier::ComAudio::create();
    if (!audio) {
        return nullptr;
    }
    audio->setName(name);
    // Without the member the component is added disabled.
    audio->setEnabled(j->boolMember(component, "componentEnabled", false));
    audio->setFile(file);
    audio->setLoop(j->boolMember(component, "comAudioloop", false));
    return audio;
}

// Reads every value first, then writes only those that differ from the neutral value they are
// compared with. A skipped value leaves the node as it was, which matters for the root of a nested
// layout: an entry at (0, 0) keeps the position set by the layout's own file.
void ATLoader::applyJsonNodeProperties(Node* node, const rapidjson::Value& options)
{
    // Callers pass the result of Node::create() without testing it, so null has to be accepted
    // here.
    if (!node) {
        return;
    }
    const JsonValueAccess* j = json();
    const float width = j->floatMember(options, "width");
    const float height = j->floatMember(options, "height");
    const float x = j->floatMember(options, "x");
    const float y = j->floatMember(options, "y");
    const float scaleX = j->floatMember(options, "scaleX", 1.0f);
    const float scaleY = j->floatMember(options, "scaleY", 1.0f);
    const float rotation = j->floatMember(options, "rotation");
    const float rotationSkewX = j->floatMember(options, "rotationSkewX");
    const float rotationSkewY = j->floatMember(options, "rotationSkewY");
    const float skewX = j->floatMember(options, "skewX");
    const float skewY = j->floatMember(options, "skewY");
    const float anchorX = j->floatMember(options, "anchorPointX", 0.5f);
    const float anchorY = j->floatMember(options, "anchorPointY", 0.5f);
    const uint8_t opacity = lowByte(j->intMember(options, "opacity", 255));
    const uint8_t red = lowByte(j->intMember(options, "colorR", 255));
    const uint8_t green = lowByte(j->intMember(options, "colorG", 255));
    const uint8_t blue = lowByte(j->intMember(options, "colorB", 255));
    const int zOrder = j->intMember(options, "ZOrder");
    const int tag = j->intMember(options, "tag");
    const int actionTag = j->intMember(options, "actionTag");
    const bool visible = j->boolMember(options, "visible");

    if (x != 0.0f || y != 0.0f) {
        node->setPosition(x, y);
    }
    if (scaleX != 1.0f) {
        node->setScaleX(scaleX);
    }
    if (scaleY != 1.0f) {
        node->setScaleY(scaleY);
    }
    // Written before the two rotation skews, so that their later calls have the last word on their
    // axes.
    if (rotation != 0.0f) {
        node->setRotation(rotation);
    }
    if (rotationSkewX != 0.0f) {
        node->setRotationSkewX(rotationSkewX);
    }
    if (rotationSkewY != 0.0f) {
        node->setRotationSkewY(rotationSkewY);
    }
    if (skewX != 0.0f) {
        node->setSkewX(skewX);
    }
    if (skewY != 0.0f) {
        node->setSkewY(skewY);
    }
    // Paired values are written together as soon as one differs: an anchor of (0, 0.5) sets both
    // parts, and a width of 100 with a height of 0 sets the size to 100 by 0.
    if (anchorX != 0.5f || anchorY != 0.5f) {
        node->setAnchorPoint(Vec2(anchorX, anchorY));
    }
    if (width != 0.0f || height != 0.0f) {
        node->setContentSize(Size(width, height));
    }
    if (zOrder != 0) {
        node->setLocalZOrder(zOrder);
    }
    if (!visible) {
        node->setVisible(false);
    }
    if (opacity != 255) {
        node->setOpacity(opacity);
    }
    if (red != 255 || green != 255 || blue != 255) {
        node->setColor(Color3B(red, green, blue));
    }
    // The tag and the action data are written without a comparison, so they replace what a nested
    // layout's root received from its own file.
    node->setTag(tag);
    node->setUserObject(atelier::timeline::ActionTimelineData::create(actionTag));
}

Node* ATLoader::makePlainNodeFromJson(const rapidjson::Value& options)
{
    Node* node = Node::create();
    applyJsonNodeProperties(node, options);
    return node;
}

Node* ATLoader::loadNestedJsonLayout(const std::string& fileName)
{
    // _nestedLayouts is the depth at this moment and _nestedLoads the running total. The total is
    // needed because a shallow tree can still be huge: three levels of ten layouts each ask for 10
    // + 100 + 1000 = 1110 loads, past the limit of 1024.
    if (_nestedLayouts >= kMaxNestedLayouts || _nestedLoads >= kMaxNestedLoads) {
        // Too deep or too many: an empty node, as for binary layouts.
        return Node::create();
    }
    ++_nestedLoads;
    // Must be matched by the decrement after createNode. Leaving between the two would keep the
    // depth raised, and later loads would no longer count as outermost.
    ++_nestedLayouts;
    Node* node = createNode(fileName);
    --_nestedLayouts;
    return node;
}

// A missing, empty or refused file name still gives a plain node with the entry's options, so its
// children have a parent. A named file that fails to load gives null, which drops the entry and
// its children.
Node* ATLoader::makeNestedLayoutFromJson(const rapidjson::Value& options)
{
    const char* fileName = json()->textMember(options, "fileName");
    Node* node = nullptr;
    if (fileName && fileName[0] != '\0' && acceptReferencedName("ATLoader", fileName)) {
        node = loadNestedJsonLayout(fileName);
        if (!node) {
            return nullptr;
        }
    } else {
        node = Node::create();
    }
    // Comes after the load, so the entry's values override those of the loaded root.
    applyJsonNodeProperties(node, options);
    return node;
}

// Tries the name as a sprite frame first, then as a file under _jsonBasePath, and falls back to an
// empty sprite. A missing picture therefore does not cost the entry its properties or its
// children.
Node* ATLoader::makeSpriteFromJson(const rapidjson::Value& options)
{
    Sprite* sprite = nullptr;
    if (const char* fileName = json()->textMember(options, "fileName")) {
        SpriteFrameCache* frames = SpriteFrameCache::getInstance();
        if (SpriteFrame* frame = frames ? frames->getSpriteFrameByName(fileName) : nullptr) {
            sprite = Sprite::createWithSpriteFrame(frame);
        } else if (const std::string path = referencedPath("ATLoader", fileName, _jsonBasePath); !path.empty()) {
            sprite = Sprite::create(path);
        }
    }
    if (!sprite) {
        sprite = Sprite::create();
    }
    if (!sprite) {
        return nullptr;
    }
    applyJsonNodeProperties(sprite, options);
    if (json()->boolMember(options, "flipX")) {
        sprite->setFlippedX(true);
    }
    if (json()->boolMember(options, "flipY")) {
        sprite->setFlippedY(true);
    }
    return sprite;
}

Node* ATLoader::makeParticleFromJson(const rapidjson::Value& options)
{
    // The format requires the file; an entry without one is skipped.
    const char* plist = json()->textMember(options, "plistFile");
    if (!plist) {
        return nullptr;
    }
    ParticleSystemQuad* particles = ParticleSystemQuad::create(plist);
    if (!particles) {
        return nullptr;
    }
    // Set after creation, so the entry's count replaces the one from the plist.
    particles->setTotalParticles(json()->intMember(options, "particleNum"));
    applyJsonNodeProperties(particles, options);
    return particles;
}

Node* ATLoader::makeTileMapFromJson(const rapidjson::Value& options)
{
    const char* tmxFile = json()->textMember(options, "tmxFile");
    // The map file wins when both forms are present. Inline XML is used only together with a
    // non-empty resource path.
    if (tmxFile && tmxFile[0] != '\0') {
        return TMXTiledMap::create(tmxFile);
    }
    const char* tmxString = json()->textMember(options, "tmxString");
    const char* resourcePath = json()->textMember(options, "resourcePath");
    if (tmxString && tmxString[0] != '\0' && resourcePath && resourcePath[0] != '\0') {
        return TMXTiledMap::createWithXML(tmxString, resourcePath);
    }
    return nullptr;
}

// The entry's own "classname" chose this builder; the one read here, inside "options", chooses the
// widget. Standard classes use the reader named after them, other factory classes the reader of
// their nearest standard class followed by their custom reader.
Node* ATLoader::makeWidgetFromJson(const rapidjson::Value& options)
{
    const char* name = json()->textMember(options, "classname");
    if (!name) {
        return nullptr;
    }
    const std::string className = name;
    ObjectFactory* factory = ObjectFactory::getInstance();
    if (!factory) {
        return nullptr;
    }
    atelier::WidgetPropertiesReader0300 properties;
    ui::Widget* widget = nullptr;
    // Tested before the factory check, so a standard name does not take the custom class path.
    // "Panel", for example, becomes "Layout" and is read by "LayoutReader".
    if (isBuiltInWidgetClass(className)) {
        const std::string widgetClass = normalizeClassName(className);
        widget = dynamic_cast<ui::Widget*>(factory->createObject(widgetClass));
        auto* reader = dynamic_cast<atelier::WidgetReaderProtocol*>(factory->createObject(widgetClass + "Reader"));
        // Without a reader the widget is still returned, with only the values set further down.
        if (widget && reader) {
            properties.applyReaderToJsonWidget(reader, widget, options);
        }
    } else if (isFactoryWidgetClass(className)) {
        widget = dynamic_cast<ui::Widget*>(factory->createObject(className));
        auto* reader = dynamic_cast<atelier::WidgetReaderProtocol*>(factory->createObject(readerNameForWidget(widget)));
        if (widget && reader) {
            properties.applyReaderToJsonWidget(reader, widget, options);
            rapidjson::Document custom;
            custom.Parse<rapidjson::kParseIterativeFlag>(json()->textMember(options, "customProperty", ""));
            properties.applyCustomReader(className, widget, custom);
        }
    }
    if (!widget) {
        return nullptr;
    }
    // Widgets do not pass through applyJsonNodeProperties, so the skews and the action tag are set
    // here, after the reader and also for a widget that had none.
    const float rotationSkewX = json()->floatMember(options, "rotationSkewX");
    const float rotationSkewY = json()->floatMember(options, "rotationSkewY");
    const float skewX = json()->floatMember(options, "skewX");
    const float skewY = json()->floatMember(options, "skewY");
    if (rotationSkewX != 0.0f) {
        widget->setRotationSkewX(rotationSkewX);
    }
    if (rotationSkewY != 0.0f) {
        widget->setRotationSkewY(rotationSkewY);
    }
    if (skewX != 0.0f) {
        widget->setSkewX(skewX);
    }
    if (skewY != 0.0f) {
        widget->setSkewY(skewY);
    }
    widget->setUserObject(atelier::timeline::ActionTimelineData::create(json()->intMember(options, "actionTag")));
    return widget;
}

bool ATLoader::isBuiltInWidgetClass(const std::string& className) const
{
    for (const char* name : kJsonWidgetClasses) {
        if (className == name) {
            return true;
        }
    }
    return false;
}

// Each call constructs an object just to test its class. makeWidgetFromJson then creates a second
// one to keep, so the constructor of a custom widget runs twice per entry.
bool ATLoader::isFactoryWidgetClass(const std::string& className) const
{
    ObjectFactory* factory = ObjectFactory::getInstance();
    // What the factory made is autoreleased; it only shows the class.
    return factory && !className.empty() && dynamic_cast<ui::Widget*>(factory->createObject(className)) != nullptr;
}

std::string ATLoader::readerNameForWidget(ui::Widget* widget)
{
    return atelier::WidgetPropertiesReader::readerNameForWidget(widget);
}

} // namespace fw
