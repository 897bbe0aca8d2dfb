/*
 * Turns a scene file into a tree of nodes and hands the file's triggers to the trigger manager
 * once the tree stands. The file extension picks the path: JSON scenes recurse through one method
 * for root and descendants, while binary scenes build the root separately and then recurse between
 * two methods. On both paths a child's components are read before its node is chosen, because the
 * render component may supply that node; then come properties, components and children. The reader
 * is a lazily made singleton that keeps the last root retained for tag lookups, and a callback
 * that hears about component entries.
 */
#include "editor-support/atelier/scene/SceneReader.h"

#include <cstring>
#include <new>

#include "2d/Component.h"
#include "2d/Node.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Data.h"
#include "base/ObjectFactory.h"
#include "base/RefAssign.h"
#include "base/fwLog.h"
#include "base/fwUtils.h"
#include "base/fwVector.h"
#include "editor-support/atelier/ComController.h"
#include "editor-support/atelier/ComRender.h"
#include "editor-support/atelier/SceneComponentTypes.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/json/DictionaryHelper.h"
#include "editor-support/atelier/json/JsonValueAccess.h"
#include "editor-support/atelier/scene/SceneComponentData.h"
#include "editor-support/atelier/triggers/TriggerMng.h"
#include "platform/FileUtils.h"

namespace atelier {

namespace {

// Null until the first getInstance() and again after destroyInstance(), so a later call builds a
// fresh reader.
SceneReader* s_sceneReader = nullptr;

// Scene files come with content updates: objects nested deeper than this
// build nothing, so a hostile file cannot exhaust the stack.
constexpr int kMaxObjectDepth = 64;

// Member positions in binary scenes.
constexpr int kRootChildren = 11;
constexpr int kRootComponents = 15;
// Objects below the root have their own layout, so the two sets are not interchangeable: member 13
// is an object's component list, while the trigger manager reads member 13 of the root as the
// triggers.
constexpr int kObjectClassName = 1;
constexpr int kObjectChildren = 12;
constexpr int kObjectComponents = 13;
constexpr int kEntryClassName = 1;

// Null stands for a null object, a position past the end or a missing member array, so callers can
// chain lookups and test once. With 13 members, position 12 is the last that resolves and 13 gives
// null. Positions must not be negative.
stExpAtelierNode* memberAt(AtelierLoader* loader, stExpAtelierNode* object, int position)
{
    if (!object || position >= object->getChildNum()) {
        return nullptr;
    }
    stExpAtelierNode* members = object->getChildArray(loader);
    return members ? &members[position] : nullptr;
}

// Needs both the name and the value at position 1 to match, so an object laid out differently is
// refused rather than misread.
bool isNodeObject(AtelierLoader* loader, stExpAtelierNode* object)
{
    stExpAtelierNode* className = memberAt(loader, object, kObjectClassName);
    return className && std::strcmp(className->getName(loader), "classname") == 0 &&
           std::strcmp(className->getValue(loader), "FWNode") == 0;
}

// Sets a default where a member is absent, so a render node taken from its component loses its own
// position, scale and name. The binary counterpart below touches only what the entry lists.
void applyJsonNodeProperties(fw::Node* node, const rapidjson::Value& object)
{
    const JsonValueAccess* json = JsonValueAccess::getInstance();
    node->setPosition(json->floatMember(object, "x", 0.0f), json->floatMember(object, "y", 0.0f));
    node->setVisible(json->intMember(object, "visible", 1) != 0);
    node->setTag(json->intMember(object, "objecttag", -1));
    node->setLocalZOrder(json->intMember(object, "zorder", 0));
    node->setScaleX(json->floatMember(object, "scalex", 1.0f));
    node->setScaleY(json->floatMember(object, "scaley", 1.0f));
    node->setRotation(json->floatMember(object, "rotation", 0.0f));
    node->setName(json->textMember(object, "name", ""));
}

// Properties found by key among the object's members; absent ones leave the
// node's own values.
void applyBinaryNodeProperties(fw::Node* node, AtelierLoader* loader, stExpAtelierNode* object)
{
    const int count = object->getChildNum();
    stExpAtelierNode* members = object->getChildArray(loader);
    // A null array ends the loop before it starts, whatever the count says. If a key repeats, the
    // later member wins.
    for (int i = 0; members && i < count; ++i) {
        const char* key = members[i].getName(loader);
        const char* value = members[i].getValue(loader);
        // Deferred so that the text is parsed as a float only for the keys that need it.
        const auto asFloat = [value] { return static_cast<float>(fw::utils::atof(value)); };
        if (std::strcmp(key, "x") == 0) {
            node->setPositionX(asFloat());
        } else if (std::strcmp(key, "y") == 0) {
            node->setPositionY(asFloat());
        } else if (std::strcmp(key, "visible") == 0) {
            node->setVisible(containerInt(value) != 0);
        } else if (std::strcmp(key, "objecttag") == 0) {
            node->setTag(containerInt(value));
        } else if (std::strcmp(key, "zorder") == 0) {
            node->setLocalZOrder(containerInt(value));
        } else if (std::strcmp(key, "scalex") == 0) {
            node->setScaleX(asFloat());
        } else if (std::strcmp(key, "scaley") == 0) {
            node->setScaleY(asFloat());
        } else if (std::strcmp(key, "rotation") == 0) {
            node->setRotation(asFloat());
        } else if (std::strcmp(key, "name") == 0) {
            node->setName(value);
        }
    }
}

// The node of an object that has a parent: with a non-zero attach type the
// render component's node itself, taken out of the component; otherwise a
// plain node that carries the render component. Either way it joins the
// parent.
fw::Node* placeObjectNode(fw::Node* parent, ComRender* render, int attachComponent,
                          fw::Vector<fw::Component*>* components)
{
    fw::Node* node = nullptr;
    // A render node that already has a parent is left where it is.
    if (attachComponent != 0 && render && render->getNode() && !render->getNode()->getParent()) {
        // The render component is not put in `components` on this branch, so it is not attached to
        // the node it gave up.
        node = render->getNode();
        // Keeps the node alive after the component gives it up and until the parent holds it; the
        // release() below balances this.
        node->retain();
        render->setNode(nullptr);
        parent->addChild(node);
        node->release();
        return node;
    }
    node = fw::Node::create();
    if (render) {
        // The caller adds these to the node afterwards. The render component comes behind the
        // others, whatever its place in the file.
        components->pushBack(render);
    }
    parent->addChild(node);
    return node;
}

// Checks a child before that child's subtree, and the subtree before the next sibling: with
// children A (tag 1, holding a node tagged 7) and B (tag 7), a search for 7 returns the node
// inside A. The starting node itself is not tested; getNodeByTag() does that first.
fw::Node* findByTag(fw::Node* node, int tag)
{
    for (fw::Node* child : node->getChildren()) {
        if (child->getTag() == tag) {
            return child;
        }
        if (fw::Node* found = findByTag(child, tag)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

SceneReader* SceneReader::getInstance()
{
    if (!s_sceneReader) {
        s_sceneReader = new (std::nothrow) SceneReader();
    }
    return s_sceneReader;
}

void SceneReader::destroyInstance()
{
    JsonValueAccess::destroyInstance();
    // The trigger objects read their entries through the older helper.
    DictionaryHelper::destroyInstance();
    TriggerMng::destroyInstance();
    Resonance::SimpleAudioEngine::end();
    // Runs the destructor, which drops the retained root; nodes that something else still holds
    // live on. Deleting null does nothing, so no reader need exist.
    delete s_sceneReader;
    s_sceneReader = nullptr;
}

const char* SceneReader::sceneReaderVersion()
{
    return "1.0.0.0";
}

SceneReader::SceneReader()
{
    // The components that scenes name, before any scene is read.
    registerSceneComponentTypes();
}

SceneReader::~SceneReader()
{
    setLastRoot(nullptr);
}

// Null lets go of the held root without taking a new one, which the JSON path and the destructor
// rely on.
void SceneReader::setLastRoot(fw::Node* root)
{
    fw::assignRetained(_lastRoot, root);
}

// Matching is exact and case-sensitive. Several scene names share one class, so the result no
// longer tells them apart; the entry passed to serialize() still carries the original name.
const char* SceneReader::componentClassName(const std::string& sceneClassName)
{
    if (sceneClassName == "FWSprite" || sceneClassName == "FWTMXTiledMap" || sceneClassName == "FWParticleSystemQuad" ||
        sceneClassName == "FWArmature" || sceneClassName == "GUIComponent") {
        return "ComRender";
    }
    if (sceneClassName == "FWComAudio" || sceneClassName == "FWBackgroundAudio") {
        return "ComAudio";
    }
    if (sceneClassName == "FWComController") {
        return "ComController";
    }
    if (sceneClassName == "FWComAttribute") {
        return "ComAttribute";
    }
    return nullptr;
}

// Null covers an unmapped name, a missing factory and a factory object that is not a component.
// The autorelease pool owns the result, so a caller that wants to keep it must retain it.
fw::Component* SceneReader::createComponent(const std::string& sceneClassName)
{
    const char* className = componentClassName(sceneClassName);
    fw::ObjectFactory* factory = fw::ObjectFactory::getInstance();
    if (!className || !factory) {
        return nullptr;
    }
    // Factory objects are autoreleased: one of another kind simply goes.
    return dynamic_cast<fw::Component*>(factory->createObject(className));
}

fw::Node* SceneReader::createNodeWithSceneFile(const std::string& fileName, int attachComponent)
{
    fw::FileUtils* files = fw::FileUtils::getInstance();
    const std::string extension = files->getFileExtension(fileName);
    if (extension == ".json") {
        // The old root goes before the new text is parsed, so a parse error or a root of another
        // class makes this branch return null.
        setLastRoot(nullptr);
        const std::string text = files->getStringFromFile(files->fullPathForFilename(fileName));
        rapidjson::Document document;
        // Iterative parsing: deep nesting in a file cannot exhaust the stack.
        document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
        if (!document.HasParseError()) {
            setLastRoot(createObjectFromJson(document, nullptr, attachComponent, 0));
            TriggerMng::getInstance()->parseJsonTriggers(document);
        }
        return _lastRoot;
    }
    if (extension == ".atb") {
        // The entries are reached through this local loader, so the tree and the triggers are both
        // read before the branch ends.
        AtelierLoader loader;
        stExpAtelierNode* root = loader.readObjectFile(files->fullPathForFilename(fileName));
        // Leaves before setLastRoot(), so after a failed load getNodeByTag() still searches the
        // earlier scene.
        if (!root) {
            return nullptr;
        }
        fw::Node* scene = createSceneFromBinary(&loader, root, attachComponent);
        // Triggers are found by their position in the root, hence the member array together with
        // its count.
        TriggerMng::getInstance()->parseBinaryTriggers(&loader, root->getChildArray(&loader), root->getChildNum());
        setLastRoot(scene);
        return scene;
    }
    fw::log("read file [%s] error!\n", fileName.c_str());
    return nullptr;
}

// Builds one object and its subtree; a null parent marks the scene root. A null result means the
// object was refused, and its descendants are then not visited.
fw::Node* SceneReader::createObjectFromJson(const rapidjson::Value& object, fw::Node* parent, int attachComponent,
                                            int depth)
{
    const JsonValueAccess* json = JsonValueAccess::getInstance();
    const char* className = json->textMember(object, "classname");
    // The root is depth 0, so an object at depth 64 is still built and one at 65 is refused.
    if (depth > kMaxObjectDepth || !className || std::strcmp(className, "FWNode") != 0) {
        return nullptr;
    }
    // Only the root gets its node here. For a child the choice waits until the render component is
    // known.
    fw::Node* node = parent ? nullptr : fw::Node::create();
    if (!parent && !node) {
        return nullptr;
    }

    // A bare pointer: the autorelease pool keeps the component alive until it is placed, so the
    // pool must not be drained in between. If several entries make render components, the last one
    // read wins.
    ComRender* render = nullptr;
    fw::Vector<fw::Component*> components;
    const auto list = object.FindMember("components");
    if (list != object.MemberEnd() && list->value.IsArray()) {
        for (const rapidjson::Value& entry : list->value.GetArray()) {
            // A null element ends the list; entries after it are not read.
            if (entry.IsNull()) {
                break;
            }
            const char* entryClass = json->textMember(entry, "classname", "");
            fw::Component* component = createComponent(entryClass);
            if (component) {
                SceneComponentData data;
                data.json = &entry;
                // A component whose serialize() returns false is not attached to the node.
                if (component->serialize(&data)) {
                    if (auto* asRender = dynamic_cast<ComRender*>(component)) {
                        render = asRender;
                    } else {
                        components.pushBack(component);
                    }
                }
            }
            // Runs before the component joins a node, and also for entries that made none.
            if (_callback) {
                _callback(component, nullptr);
            }
        }
    }

    // The root skips this step, so a render component read above is not attached to it.
    if (parent) {
        node = placeObjectNode(parent, render, attachComponent, &components);
    }
    // Applied after placement, so a node taken from the render component gets the scene's values
    // too.
    applyJsonNodeProperties(node, object);
    for (fw::Component* component : components) {
        node->addComponent(component);
    }

    const auto children = object.FindMember("gameobjects");
    if (children != object.MemberEnd() && children->value.IsArray()) {
        for (const rapidjson::Value& child : children->value.GetArray()) {
            if (child.IsNull()) {
                break;
            }
            // The result can be ignored: an accepted child has already joined `node` in
            // placeObjectNode(), and a refused one does not stop its siblings.
            createObjectFromJson(child, node, attachComponent, depth + 1);
        }
    }

    // Read for whichever object has it, not just the root. A _width of 960 and a _height of 640
    // give a content size of 960 by 640; a missing side counts as 0.
    const auto canvas = object.FindMember("CanvasSize");
    if (canvas != object.MemberEnd() && !canvas->value.IsNull()) {
        node->setContentSize(fw::Size(static_cast<float>(json->intMember(canvas->value, "_width", 0)),
                                      static_cast<float>(json->intMember(canvas->value, "_height", 0))));
    }
    return node;
}

namespace {

// Reads the component entries of a binary object; the render component (the
// last one read) goes to `render`, the others to `components`.
template <typename Callback>
void readBinaryComponents(AtelierLoader* loader, stExpAtelierNode* list, const Callback& callback,
                          const std::function<fw::Component*(const std::string&)>& create, ComRender** render,
                          fw::Vector<fw::Component*>* components)
{
    // The list was picked by position, so its name is checked before its children are taken for
    // components.
    if (!list || std::strcmp(list->getName(loader), "components") != 0) {
        return;
    }
    const int count = list->getChildNum();
    stExpAtelierNode* entries = list->getChildArray(loader);
    for (int i = 0; entries && i < count; ++i) {
        stExpAtelierNode* entry = &entries[i];
        const int memberCount = entry->getChildNum();
        stExpAtelierNode* members = entry->getChildArray(loader);
        // An entry without members is skipped entirely, with no callback.
        if (memberCount <= 0 || !members) {
            continue;
        }
        SceneComponentData data;
        data.node = members;
        data.loader = loader;
        data.memberCount = memberCount;
        // An entry too short to have a class name makes no component but still reaches the
        // callback, with null.
        stExpAtelierNode* className = memberAt(loader, entry, kEntryClassName);
        fw::Component* component = className ? create(className->getValue(loader)) : nullptr;
        bool read = false;
        if (component && component->serialize(&data)) {
            read = true;
            if (auto* asRender = dynamic_cast<ComRender*>(component)) {
                *render = asRender;
            } else {
                components->pushBack(component);
            }
        }
        if (callback) {
            // A component that refused its entry is reported as null. `data` lives on this loop's
            // stack, so the callback must not keep the pointer.
            callback(read ? component : nullptr, &data);
        }
    }
}

} // namespace

// The root's class name is not checked, unlike its descendants'. Its children start at depth 1,
// which gives the same limit as in a JSON scene.
fw::Node* SceneReader::createSceneFromBinary(AtelierLoader* loader, stExpAtelierNode* root, int attachComponent)
{
    fw::Node* node = fw::Node::create();
    if (!node) {
        return nullptr;
    }
    ComRender* render = nullptr;
    fw::Vector<fw::Component*> components;
    readBinaryObjectComponents(loader, memberAt(loader, root, kRootComponents), &render, &components);
    // The scene root takes no render component.
    completeBinaryObject(loader, root, node, components, memberAt(loader, root, kRootChildren), attachComponent, 1);
    return node;
}

// Binds the file-local template to this reader's callback and its private createComponent().
void SceneReader::readBinaryObjectComponents(AtelierLoader* loader, stExpAtelierNode* list, ComRender** render,
                                             fw::Vector<fw::Component*>* components)
{
    readBinaryComponents(
        loader, list, _callback, [this](const std::string& name) { return createComponent(name); }, render, components);
}

// Recurses together with createObjectFromBinary(): this method walks the children, and that one
// builds a child and comes back here with the depth raised by one.
void SceneReader::completeBinaryObject(AtelierLoader* loader, stExpAtelierNode* object, fw::Node* node,
                                       const fw::Vector<fw::Component*>& components, stExpAtelierNode* children,
                                       int attachComponent, int childDepth)
{
    applyBinaryNodeProperties(node, loader, object);
    for (fw::Component* component : components) {
        node->addComponent(component);
    }
    if (children) {
        const int count = children->getChildNum();
        stExpAtelierNode* elements = children->getChildArray(loader);
        for (int i = 0; elements && i < count; ++i) {
            createObjectFromBinary(loader, &elements[i], node, attachComponent, childDepth);
        }
    }
}

// `parent` must not be null, as the new node is added to it straight away; the root therefore goes
// through createSceneFromBinary().
fw::Node* SceneReader::createObjectFromBinary(AtelierLoader* loader, stExpAtelierNode* object, fw::Node* parent,
                                              int attachComponent, int depth)
{
    if (depth > kMaxObjectDepth || !isNodeObject(loader, object)) {
        return nullptr;
    }
    ComRender* render = nullptr;
    fw::Vector<fw::Component*> components;
    readBinaryObjectComponents(loader, memberAt(loader, object, kObjectComponents), &render, &components);
    // May append the render component to `components`, so it has to run before
    // completeBinaryObject() attaches them.
    fw::Node* node = placeObjectNode(parent, render, attachComponent, &components);
    completeBinaryObject(loader, object, node, components, memberAt(loader, object, kObjectChildren), attachComponent,
                         depth + 1);
    return node;
}

// The returned node is borrowed. The reader retains only the root, so a caller that keeps the node
// past the next scene read must retain it.
fw::Node* SceneReader::getNodeByTag(int tag)
{
    if (!_lastRoot) {
        return nullptr;
    }
    if (_lastRoot->getTag() == tag) {
        return _lastRoot;
    }
    return findByTag(_lastRoot, tag);
}

} // namespace atelier
