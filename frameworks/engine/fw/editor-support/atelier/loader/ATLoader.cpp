/*
 * Builds node trees from the editor's layouts, binary or JSON, and gets the timelines that belong
 * to them. For a binary layout verifiedLayout checks the bytes, beginLayout loads the sprite
 * sheets, and buildTree makes each node with its class's reader and then recurses into the
 * children; a project entry loads a further layout through buildNested. The simulator takes the
 * same walk over a layout converted from XML. One shared loader serves outer and nested layouts
 * alike, so its handler stack, callback root and nesting counters make the order of building,
 * binding and popping matter.
 */
#include "editor-support/atelier/loader/ATLoader.h"

#include <cstdint>
#include <new>
#include <vector>

#include "2d/Node.h"
#include "2d/SpriteFrameCache.h"
#include "2d/core/Director.h"
#include "base/ObjectFactory.h"
#include "editor-support/atelier/ActionTimeline/ActionTimelineCache.h"
#include "editor-support/atelier/ActionTimeline/PlayableFrame.h"
#include "editor-support/atelier/ComAudio.h"
#include "editor-support/atelier/loader/LayoutXmlConverter.h"
#include "editor-support/atelier/loader/WidgetCallBackHandlerProtocol.h"
#include "editor-support/atelier/readers/ArmatureNodeReader.h"
#include "editor-support/atelier/readers/BoneNodeReader.h"
#include "editor-support/atelier/readers/ButtonReader.h"
#include "editor-support/atelier/readers/CheckBoxReader.h"
#include "editor-support/atelier/readers/ComAudioReader.h"
#include "editor-support/atelier/readers/GUIReader.h"
#include "editor-support/atelier/readers/GameMapReader.h"
#include "editor-support/atelier/readers/GameNode3DReader.h"
#include "editor-support/atelier/readers/ImageViewReader.h"
#include "editor-support/atelier/readers/LayoutReader.h"
#include "editor-support/atelier/readers/Light3DReader.h"
#include "editor-support/atelier/readers/ListViewReader.h"
#include "editor-support/atelier/readers/LoadingBarReader.h"
#include "editor-support/atelier/readers/Node3DReader.h"
#include "editor-support/atelier/readers/NodeReader.h"
#include "editor-support/atelier/readers/PageViewReader.h"
#include "editor-support/atelier/readers/Particle3DReader.h"
#include "editor-support/atelier/readers/ParticleReader.h"
#include "editor-support/atelier/readers/ProjectNodeReader.h"
#include "editor-support/atelier/readers/ScrollViewReader.h"
#include "editor-support/atelier/readers/SingleNodeReader.h"
#include "editor-support/atelier/readers/SkeletonNodeReader.h"
#include "editor-support/atelier/readers/SliderReader.h"
#include "editor-support/atelier/readers/Sprite3DReader.h"
#include "editor-support/atelier/readers/SpriteReader.h"
#include "editor-support/atelier/readers/TabControlReader.h"
#include "editor-support/atelier/readers/TextAtlasReader.h"
#include "editor-support/atelier/readers/TextBMFontReader.h"
#include "editor-support/atelier/readers/TextFieldReader.h"
#include "editor-support/atelier/readers/TextReader.h"
#include "editor-support/atelier/readers/UserCameraReader.h"
#include "editor-support/atelier/readers/WidgetPropertiesReader.h"
#include "editor-support/atelier/readers/WidgetReader.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"
#include "ui/Helper.h"
#include "ui/Layout.h"
#include "ui/Widget.h"
#include "ui/scrollviews/ListView.h"
#include "ui/scrollviews/PageView.h"

namespace fw {

namespace {

using atelier::LayoutRootTable;
using atelier::NodeReaderProtocol;
using atelier::NodeTreeTable;
using atelier::ProjectNodeOptionsTable;

// Null until the first getInstance, after destroyInstance, and when the allocation failed.
ATLoader* s_loader = nullptr;

// Node trees inside options tables being checked, one within another.
int s_nestedTreeChecks = 0;

// Finds a reader by the normalized class name plus "Reader". The check and the build both ask
// here, so they agree on which nodes have a reader. A factory object that is not a
// NodeReaderProtocol counts as no reader.
NodeReaderProtocol* readerFor(const std::string& className)
{
    ObjectFactory* factory = ObjectFactory::getInstance();
    if (!factory) {
        return nullptr;
    }
    return dynamic_cast<NodeReaderProtocol*>(factory->createObject(ATLoader::normalizeClassName(className) + "Reader"));
}

// The wrapper's data is stored under a type that says nothing of its real table; only the node's
// class tells that. The result therefore has to pass the matching reader's verifyBinaryOptions
// before its fields are read.
const flatbuffers::Table* optionsOf(const NodeTreeTable* tree)
{
    const atelier::OptionsWrapperTable* wrapper = tree->options();
    return wrapper ? reinterpret_cast<const flatbuffers::Table*>(wrapper->data()) : nullptr;
}

// The reader a node of the tree is built by; the loader builds "ProjectNode"
// and "SimpleAudio" nodes itself.
std::string readerClassOf(const NodeTreeTable* tree)
{
    // An empty custom name counts as none. A custom name replaces the class name outright: a
    // "Button" node with the custom name "ShopButton" is looked up by "ShopButton", and without a
    // reader for that it is dropped, not built as a button.
    const flatbuffers::String* custom = tree->custom_class_name();
    return custom && custom->size() > 0 ? custom->str() : tree->classname()->str();
}

// Every options table of the tree, as the table of its class, lies inside the
// buffer. A node whose class has no reader is never read, nor is its subtree.
// The simulator reads each node by its class name alone, custom name or not.
bool verifyOptionsTree(flatbuffers::Verifier& verifier, const NodeTreeTable* tree, bool byClassName = false)
{
    // A layout without a node tree passes the check; buildTree gives null for it.
    if (!tree) {
        return true;
    }
    // The branches below have to choose the same reader as those in buildTree. If the two
    // differed, options checked as one table type would be read as another.
    const std::string className = tree->classname()->str();
    const flatbuffers::Table* options = optionsOf(tree);
    if (className == "ProjectNode") {
        atelier::ProjectNodeReader* reader = atelier::ProjectNodeReader::getInstance();
        // A project entry needs options here, while an audio entry may go without.
        if (!reader || !options || !reader->verifyBinaryOptions(verifier, options)) {
            return false;
        }
    } else if (className == "SimpleAudio") {
        // Without options the entry is an empty node.
        atelier::ComAudioReader* reader = atelier::ComAudioReader::getInstance();
        if (options && (!reader || !reader->verifyBinaryOptions(verifier, options))) {
            return false;
        }
    } else {
        NodeReaderProtocol* reader = readerFor(byClassName ? className : readerClassOf(tree));
        if (!reader) {
            // buildTree stops at the same lookup and returns null, so the unchecked options and
            // children of this node are not read.
            return true;
        }
        if (!options || !reader->verifyBinaryOptions(verifier, options)) {
            return false;
        }
    }
    // Children use the same verifier, so their tables count towards the limit set for the whole
    // buffer. The first bad node fails the whole layout, not just its branch.
    for (const NodeTreeTable* child : *tree->children()) {
        if (!verifyOptionsTree(verifier, child, byClassName)) {
            return false;
        }
    }
    return true;
}

// A child goes where its parent holds children: pages into a page view,
// widgets into a list view, anything into a plain node; a child the parent
// cannot hold is left out.
void attachChild(Node* node, ui::PageView* pageView, ui::ListView* listView, Node* child)
{
    if (pageView) {
        // Only a Layout can be a page; another child is not attached to the page view.
        if (auto* page = dynamic_cast<ui::Layout*>(child)) {
            pageView->addPage(page);
        }
    } else if (listView) {
        if (auto* item = dynamic_cast<ui::Widget*>(child)) {
            listView->pushBackCustomItem(item);
        }
    } else {
        node->addChild(child);
    }
}

// Each child tree made by `build` and attached to the node as above, then
// handed to `attached`; a child that cannot be made is left out.
template <class Build, class Attached>
void attachChildren(Node* node, const NodeTreeTable* tree, Build build, Attached attached)
{
    const auto* children = tree->children();
    if (!children) {
        return;
    }
    // The page view is tested first and the list view only when that fails, so a node that is both
    // gets its children as pages.
    auto* pageView = dynamic_cast<ui::PageView*>(node);
    auto* listView = pageView ? nullptr : dynamic_cast<ui::ListView*>(node);
    for (const NodeTreeTable* childTree : *children) {
        Node* child = build(childTree);
        if (!child) {
            // One child that cannot be built does not stop its siblings.
            continue;
        }
        attachChild(node, pageView, listView, child);
        attached(child);
    }
}

// The nested layout takes its entry's options and waits on its first frame
// at the entry's speed until the enclosing layout's timeline plays it.
void startNestedLayout(Node* node, const ProjectNodeOptionsTable* options, atelier::timeline::ActionTimeline* timeline)
{
    // Applied after the nested layout is complete, so the values of the entry are written over
    // what the layout's own file gave its root.
    if (atelier::ProjectNodeReader* reader = atelier::ProjectNodeReader::getInstance()) {
        reader->applyBinaryOptions(node, reinterpret_cast<const flatbuffers::Table*>(options));
    }
    if (timeline) {
        // The speed is set before the timeline is attached. It is then paused at frame 0, so the
        // nested layout does not start moving by itself.
        timeline->setTimeSpeed(options ? options->inner_action_speed() : 0.0f);
        node->runAction(timeline);
        timeline->gotoFrameAndPause(0);
    }
}

// The layout's root table when the bytes are a whole layout; null otherwise.
const LayoutRootTable* verifiedLayout(const unsigned char* bytes, size_t size, bool byClassName = false)
{
    // A buffer shorter than four bytes cannot hold the root offset. The upper bound is tested here
    // because the verifier asserts on larger sizes.
    if (!bytes || size < sizeof(flatbuffers::uoffset_t) || size >= FLATBUFFERS_MAX_BUFFER_SIZE) {
        return nullptr;
    }
    flatbuffers::Verifier::Options options;
    // Tables nested deeper than 64 are refused, which also bounds the recursion of the walks that
    // follow over the same tree.
    options.max_depth = 64;
    // Every table takes at least four bytes, and a node's tables are checked
    // at most twice; more visits than that means offsets shared between
    // subtrees, which would unfold a small file into a huge tree.
    options.max_tables = static_cast<flatbuffers::uoffset_t>(size / 2 + 64);
    // Both passes share this verifier, so their visits add up against one limit. For 1000 bytes
    // that is 1000 / 2 + 64 = 564 visits: at most 250 tables fit, checked twice makes 500, with 64
    // to spare.
    flatbuffers::Verifier verifier(bytes, size, options);
    // This pass follows the schema, which does not know the real type of an options table;
    // verifyOptionsTree covers those and can only walk a tree that passed here.
    if (!atelier::VerifyLayoutRootTableBuffer(verifier)) {
        return nullptr;
    }
    const LayoutRootTable* root = atelier::GetLayoutRootTable(bytes);
    if (!verifyOptionsTree(verifier, root->node_tree(), byClassName)) {
        return nullptr;
    }
    // The table points into the caller's bytes, which have to stay alive until the tree is built.
    return root;
}

} // namespace

// The constructor registers the readers and init fills the JSON builder tables. A failed
// allocation gives null, so callers check the result; the next call tries again.
ATLoader* ATLoader::getInstance()
{
    if (!s_loader) {
        s_loader = new (std::nothrow) ATLoader();
        if (s_loader) {
            s_loader->init();
        }
    }
    return s_loader;
}

bool ATLoader::verifyNodeTree(flatbuffers::Verifier& verifier, const NodeTreeTable* tree)
{
    // A node tree can sit inside an options table whose reader calls back into this method. Each
    // such level adds one to the counter, and reaching the limit fails the check instead of
    // recursing further.
    if (s_nestedTreeChecks >= kMaxNestedLayouts) {
        return false;
    }
    ++s_nestedTreeChecks;
    // Custom class names are honoured here, as they are by the public buildNodeFromTree overloads
    // that build such a tree.
    const bool whole = verifyOptionsTree(verifier, tree);
    --s_nestedTreeChecks;
    return whole;
}

// Drops the timeline cache together with the loader. A later getInstance builds a new loader with
// empty state, so node pointers held in the old handler stack do not carry over.
void ATLoader::destroyInstance()
{
    delete s_loader;
    s_loader = nullptr;
    atelier::timeline::ActionTimelineCache::destroyInstance();
}

atelier::timeline::ActionTimeline* ATLoader::createTimeline(const std::string& fileName)
{
    // The suffix alone picks the format, and the comparison is case-sensitive: "Main.atb" is
    // binary, while "Main.ATB" gives null.
    const std::string suffix = fileSuffix(fileName);
    auto* cache = atelier::timeline::ActionTimelineCache::getInstance();
    if (suffix == "atb") {
        return cache->createActionWithFlatBuffersFile(fileName);
    }
    if (suffix == "json" || suffix == "ExportJson") {
        return cache->createActionFromJson(fileName);
    }
    return nullptr;
}

// Does what createTimeline does for bytes already read; the name only picks the format and
// identifies the timeline to the cache.
atelier::timeline::ActionTimeline* ATLoader::createTimelineFromData(const Data& data, const std::string& fileName)
{
    const std::string suffix = fileSuffix(fileName);
    auto* cache = atelier::timeline::ActionTimelineCache::getInstance();
    if (suffix == "atb") {
        // Null data is passed on with size 0, so the cache's own check of the bytes decides the
        // result.
        return cache->createActionFromBytes(data.getBytes(), data.isNull() ? 0 : static_cast<size_t>(data.getSize()),
                                            fileName);
    }
    if (suffix == "json" || suffix == "ExportJson") {
        const std::string text = data.isNull() ? std::string()
                                               : std::string(reinterpret_cast<const char*>(data.getBytes()),
                                                             static_cast<size_t>(data.getSize()));
        return cache->createActionFromContent(fileName, text);
    }
    return nullptr;
}

ATLoader::ATLoader()
{
    registerReaders();
}

// A name has to be the class name plus "Reader", because readerFor asks for exactly that: "Button"
// leads to "ButtonReader". A class registered neither here nor elsewhere is left out of the built
// tree together with its children.
void ATLoader::registerReaders()
{
    // The readers this module has; a name already known keeps its first registration.
    if (ObjectFactory* factory = ObjectFactory::getInstance()) {
        factory->registerType(ObjectFactory::TInfo("NodeReader", &atelier::NodeReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("WidgetReader", &atelier::WidgetReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("TextReader", &atelier::TextReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("TextBMFontReader", &atelier::TextBMFontReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("TextFieldReader", &atelier::TextFieldReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("TextAtlasReader", &atelier::TextAtlasReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("LayoutReader", &atelier::LayoutReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("ButtonReader", &atelier::ButtonReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("CheckBoxReader", &atelier::CheckBoxReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("ImageViewReader", &atelier::ImageViewReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("LoadingBarReader", &atelier::LoadingBarReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("SliderReader", &atelier::SliderReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("ScrollViewReader", &atelier::ScrollViewReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("ListViewReader", &atelier::ListViewReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("PageViewReader", &atelier::PageViewReader::createInstance));
        // The 3D objects and scenes.
        factory->registerType(ObjectFactory::TInfo("Node3DReader", &atelier::Node3DReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("Sprite3DReader", &atelier::Sprite3DReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("Particle3DReader", &atelier::Particle3DReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("Light3DReader", &atelier::Light3DReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("UserCameraReader", &atelier::UserCameraReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("GameNode3DReader", &atelier::GameNode3DReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("ArmatureNodeReader", &atelier::ArmatureNodeReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("BoneNodeReader", &atelier::BoneNodeReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("TabControlReader", &atelier::TabControlReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("SkeletonNodeReader", &atelier::SkeletonNodeReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("SingleNodeReader", &atelier::SingleNodeReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("SpriteReader", &atelier::SpriteReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("ParticleReader", &atelier::ParticleReader::createInstance));
        factory->registerType(ObjectFactory::TInfo("GameMapReader", &atelier::GameMapReader::createInstance));
    }
}

ATLoader::~ATLoader()
{
    _handlerStack.clear();
}

void ATLoader::init()
{
    // A second call changes nothing, so the builders are entered once.
    if (_initialized) {
        return;
    }
    _initialized = true;
    _jsonNodeBuilders.max_load_factor(1.0f);
    _jsonComponentBuilders.max_load_factor(1.0f);
    // The stored lambdas capture this loader, so the tables must not be copied to or outlive it.
    auto node = [this](const char* name, Node* (ATLoader::*builder)(const rapidjson::Value&)) {
        _jsonNodeBuilders.emplace(
            name, [this, builder](const rapidjson::Value& options) { return (this->*builder)(options); });
    };
    node("Node", &ATLoader::makePlainNodeFromJson);
    node("SubGraph", &ATLoader::makeNestedLayoutFromJson);
    node("Sprite", &ATLoader::makeSpriteFromJson);
    node("Particle", &ATLoader::makeParticleFromJson);
    node("TMXTiledMap", &ATLoader::makeTileMapFromJson);
    // The widget classes share one builder, which gets only the options and so has to tell the
    // class from them. Emplacing keeps an existing entry, so a widget name equal to one above
    // would not replace its builder.
    for (const char* widget : kJsonWidgetClasses) {
        node(widget, &ATLoader::makeWidgetFromJson);
    }
    _jsonComponentBuilders.emplace(
        "ComAudio", [this](const rapidjson::Value& component) { return makeComAudioFromJson(component); });
}

// Gives the text after the last dot: "ui/Main.atb" gives "atb". Without a dot the whole name comes
// back, so a file called just "atb" counts as binary.
std::string ATLoader::fileSuffix(const std::string& fileName)
{
    size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(dot + 1);
}

std::string ATLoader::normalizeClassName(const std::string& className)
{
    // The older class names the editors wrote, one table for every reader.
    return atelier::WidgetPropertiesReader::normalizeClassName(className);
}

// Chooses the format by suffix. Any other suffix gives null without touching the file.
Node* ATLoader::createNode(const std::string& fileName)
{
    const std::string suffix = fileSuffix(fileName);
    ATLoader* loader = getInstance();
    if (!loader) {
        return nullptr;
    }
    if (suffix == "atb") {
        return loader->createNodeWithFlatBuffersFile(fileName);
    }
    if (suffix == "json" || suffix == "ExportJson") {
        return loader->createNodeFromJson(fileName);
    }
    return nullptr;
}

Node* ATLoader::createNode(const std::string& fileName, const NodeLoadCallback& callback)
{
    ATLoader* loader = getInstance();
    // The callback is supported for binary layouts only; a JSON name gives null here although the
    // overload without a callback loads it.
    if (!loader || fileSuffix(fileName) != "atb") {
        return nullptr;
    }
    return loader->createNodeWithFlatBuffersFile(fileName, callback);
}

namespace {
Node* sizedToVisibleArea(Node* node)
{
    // A failed load passes through as null. The size is set first because the layout pass arranges
    // the children by the size of their parent.
    if (node) {
        node->setContentSize(Director::getInstance()->getVisibleSize());
        ui::Helper::doLayout(node);
    }
    return node;
}
} // namespace

Node* ATLoader::createNodeWithVisibleSize(const std::string& fileName)
{
    return sizedToVisibleArea(createNode(fileName));
}

Node* ATLoader::createNodeWithVisibleSize(const std::string& fileName, const NodeLoadCallback& callback)
{
    // The callback runs while the tree is being built, so it sees the children before the root is
    // resized and laid out.
    return sizedToVisibleArea(createNode(fileName, callback));
}

// Builds a binary layout from memory. Nested layouts come through here too, so each of them pops
// its own handler before the enclosing tree goes on building.
Node* ATLoader::createNodeFromData(const Data& data, const NodeLoadCallback& callback)
{
    if (data.isNull() || data.getSize() <= 0) {
        return nullptr;
    }
    ATLoader* loader = getInstance();
    if (!loader) {
        return nullptr;
    }
    Node* root = loader->buildFromBytes(data.getBytes(), static_cast<size_t>(data.getSize()), callback);
    // Has to follow the build: until then the widgets of this layout bind to its root when that is
    // a handler. A null root pops nothing.
    loader->popHandler(root);
    return root;
}

Node* ATLoader::createNodeWithFlatBuffersFile(const std::string& fileName)
{
    return createNodeWithFlatBuffersFile(fileName, NodeLoadCallback());
}

// Pairs the build with popHandler; buildNodeFromBinaryFile itself leaves the handler of the root
// on the stack.
Node* ATLoader::createNodeWithFlatBuffersFile(const std::string& fileName, const NodeLoadCallback& callback)
{
    Node* root = buildNodeFromBinaryFile(fileName, callback);
    popHandler(root);
    return root;
}

Node* ATLoader::buildNodeFromBinaryFile(const std::string& fileName, const NodeLoadCallback& callback)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(fileName);
    if (path.empty()) {
        return nullptr;
    }
    // The layout's tables point into this data, so it stays in scope until the tree is complete.
    const Data data = files->getDataFromFile(path);
    if (data.isNull()) {
        return nullptr;
    }
    return buildFromBytes(data.getBytes(), static_cast<size_t>(data.getSize()), callback);
}

void ATLoader::beginLayout(const atelier::LayoutRootTable* root)
{
    // Only an outermost layout starts a new count. While a nested one is built _nestedLayouts is
    // at least 1, so the loads add up over the whole tree.
    if (_nestedLayouts == 0) {
        _nestedLoads = 0;
    }
    if (SpriteFrameCache* sheets = SpriteFrameCache::getInstance()) {
        for (const flatbuffers::String* sheet : *root->textures()) {
            // The sheets are loaded before any node is built, so that readers can find their
            // frames in the cache. A name that is not accepted is skipped and the rest of the
            // layout still loads.
            if (acceptReferencedName("ATLoader", sheet->str())) {
                sheets->addSpriteFramesWithFile(sheet->str());
            }
        }
    }
}

// The common path of binary files and memory: check, sheets, tree. Nothing is loaded or built, and
// no counter changes, when the check fails.
Node* ATLoader::buildFromBytes(const unsigned char* bytes, size_t size, const NodeLoadCallback& callback)
{
    const LayoutRootTable* root = verifiedLayout(bytes, size);
    if (!root) {
        return nullptr;
    }
    beginLayout(root);
    return buildNodeFromTree(root->node_tree(), callback);
}

// Holds the rules for a project entry that the game and the simulator share; the two callables
// supply the way to build the layout and to get its timeline. An entry whose file is not loaded
// still becomes an empty node with its options, while a file that loads but yields no tree gives
// null and the entry is left out.
template <class BuildLayout, class MakeTimeline>
Node* ATLoader::buildNested(const ProjectNodeOptionsTable* options, BuildLayout buildLayout, MakeTimeline makeTimeline)
{
    const std::string fileName =
        referencedFileName("ATLoader", options && options->file_name() ? options->file_name()->str() : std::string());
    Node* node = nullptr;
    atelier::timeline::ActionTimeline* timeline = nullptr;
    // Two limits work together: _nestedLayouts is the current depth and _nestedLoads the total.
    // Depth alone would not hold a layout that names itself twice: ten levels would make 2 + 4 +
    // ... + 1024 = 2046 loads. The disk is asked last, once the cheap tests have passed.
    if (!fileName.empty() && _nestedLayouts < kMaxNestedLayouts && _nestedLoads < kMaxNestedLoads &&
        FileUtils::getInstance()->isFileExist(fileName)) {
        // Counted before the build and not lowered afterwards, so failed loads use up the total as
        // well.
        ++_nestedLoads;
        ++_nestedLayouts;
        node = buildLayout(fileName);
        // Lowered before the null test, so that a failed layout does not leave the depth too high
        // for its siblings.
        --_nestedLayouts;
        if (!node) {
            return nullptr;
        }
        timeline = makeTimeline(fileName);
    } else {
        node = Node::create();
        if (!node) {
            return nullptr;
        }
    }
    startNestedLayout(node, options, timeline);
    return node;
}

Node* ATLoader::buildNestedLayout(const ProjectNodeOptionsTable* options, const NodeLoadCallback& callback)
{
    // Shared by both lambdas: the first fills it and the second reads it, so the file is read once
    // and the nodes and timeline come from the same bytes. This needs buildNested to build the
    // layout before it asks for the timeline.
    Data data;
    return buildNested(
        options,
        [&](const std::string& fileName) {
            data = FileUtils::getInstance()->getDataFromFile(fileName);
            return createNodeFromData(data, callback);
        },
        [&](const std::string& fileName) { return createTimelineFromData(data, fileName); });
}

// Without a reader or a component the plain node is still returned, so the entry keeps its place
// in the tree and its children are built under it.
Node* ATLoader::buildAudioNode(const flatbuffers::Table* options, bool nameForTimeline)
{
    Node* node = Node::create();
    atelier::ComAudioReader* reader = atelier::ComAudioReader::getInstance();
    if (!node || !reader) {
        return node;
    }
    if (atelier::ComAudio* audio = reader->createComponentFromBinaryOptions(options)) {
        if (nameForTimeline) {
            // The name under which the timeline's playable frames find it.
            audio->setName(atelier::timeline::PlayableFrame::PLAYABLE_EXTENSION);
        }
        node->addComponent(audio);
        reader->applyBinaryOptions(node, options);
    }
    return node;
}

// Makes a node and, when it is a widget, binds its callback to the handler in force at that
// moment. Other nodes are returned unbound, and a null node passes through.
Node* ATLoader::createBoundNode(NodeReaderProtocol* reader, const flatbuffers::Table* options)
{
    Node* node = reader->createNodeFromBinaryOptions(options);
    if (auto* widget = dynamic_cast<ui::Widget*>(node)) {
        // The result is not used: a widget without a callback name, or without a matching handler,
        // stays in the tree.
        bindCallback(widget->getCallbackName(), widget->getCallbackType(), widget, _callbackRoot);
    }
    return node;
}

Node* ATLoader::buildNodeFromTree(const NodeTreeTable* tree)
{
    return buildNodeFromTree(tree, NodeLoadCallback());
}

Node* ATLoader::buildNodeFromTree(const NodeTreeTable* tree, const NodeLoadCallback& callback)
{
    // The address is non-null even when the callback is empty. That matters, because buildTree
    // takes a null pointer to mean the simulator.
    return buildTree(tree, &callback);
}

// Makes one node and then its subtree, depth first. The callback pointer also selects the mode:
// null means the simulator, which ignores custom class names and builds nested layouts from
// converted files. A null result drops the node together with its children.
Node* ATLoader::buildTree(const NodeTreeTable* tree, const NodeLoadCallback* callback)
{
    if (!tree || !tree->classname()) {
        return nullptr;
    }
    const bool simulator = callback == nullptr;
    const std::string className = tree->classname()->str();
    const flatbuffers::Table* options = optionsOf(tree);
    Node* node = nullptr;
    if (className == "ProjectNode") {
        // Valid because verifyOptionsTree checked these options as a project table under the same
        // class name.
        const auto* project = reinterpret_cast<const ProjectNodeOptionsTable*>(options);
        node = simulator ? buildNestedLayoutForSimulator(project) : buildNestedLayout(project, *callback);
    } else if (className == "SimpleAudio") {
        // The simulator's component keeps the name its reader gave it.
        node = buildAudioNode(options, !simulator);
    } else {
        NodeReaderProtocol* reader = readerFor(simulator ? className : readerClassOf(tree));
        if (!reader) {
            return nullptr;
        }
        node = createBoundNode(reader, options);
        if (node && simulator) {
            // The simulator binds every callback to the first node it builds.
            if (!_callbackRoot) {
                _callbackRoot = node;
            }
        } else if (node && dynamic_cast<atelier::WidgetCallBackHandlerProtocol*>(node)) {
            // After the binding, so a handler's own callback goes to the enclosing handler.
            _handlerStack.pushBack(node);
            _callbackRoot = node;
        }
    }
    if (!node) {
        return nullptr;
    }
    // Runs after the handler was updated above, so widgets further down bind to this node when it
    // is a handler.
    attachChildren(
        node, tree, [&](const NodeTreeTable* childTree) { return buildTree(childTree, callback); },
        [&](Node* child) {
            // A child arrives here with its own subtree finished and attached, so the calls run
            // from the leaves upwards. The root of the outermost tree is not passed to the
            // callback; the caller gets it as the result.
            if (callback && *callback) {
                (*callback)(child);
            }
        });
    return node;
}

Node* ATLoader::createNodeWithFlatBuffersForSimulator(const std::string& fileName)
{
    atelier::LayoutXmlConverter* converter = atelier::LayoutXmlConverter::getInstance();
    // Set before the conversion, which runs on the next line and is where the flag has to take
    // effect.
    converter->forSimulator = true;
    flatbuffers::FlatBufferBuilder* builder = converter->convertXmlLayoutInMemory(fileName);
    if (!builder) {
        return nullptr;
    }
    // The walk works on its own copy: a nested layout converts its own file,
    // which replaces the converter's buffer.
    const std::vector<uint8_t> bytes(builder->GetBufferPointer(), builder->GetBufferPointer() + builder->GetSize());
    converter->releaseBuilder();
    // Checks by class name alone, since buildTree picks readers that way in the simulator;
    // checking by custom name could verify the options as a different table.
    const LayoutRootTable* root = verifiedLayout(bytes.data(), bytes.size(), true);
    if (!root) {
        return nullptr;
    }
    // The root points into the local copy of the bytes, which lives until this method returns.
    beginLayout(root);
    Node* node = buildNodeFromTreeForSimulator(root->node_tree());
    _callbackRoot = nullptr;
    return node;
}

// The nested file goes through the converter as well, and its timeline comes from the cache's
// simulator path, but the limits and the empty-node fallback are those of buildNested.
Node* ATLoader::buildNestedLayoutForSimulator(const ProjectNodeOptionsTable* options)
{
    return buildNested(
        options, [this](const std::string& fileName) { return createNodeWithFlatBuffersForSimulator(fileName); },
        [](const std::string& fileName) {
            return atelier::timeline::ActionTimelineCache::getInstance()->createActionWithFlatBuffersForSimulator(
                fileName);
        });
}

Node* ATLoader::buildNodeFromTreeForSimulator(const NodeTreeTable* tree)
{
    return buildTree(tree, nullptr);
}

// Ends the reach of a layout's handler. With an outer root A and a nested root B, both handlers,
// the stack is A, B while B is built; popping B leaves A as callback root, so the remaining
// widgets of the outer layout bind to A again. A root that is no handler pushed nothing, so
// nothing is popped.
void ATLoader::popHandler(Node* root)
{
    if (!root || !dynamic_cast<atelier::WidgetCallBackHandlerProtocol*>(root)) {
        return;
    }
    if (!_handlerStack.empty()) {
        _handlerStack.popBack();
    }
    // With no enclosing handler left the root becomes null, and bindCallback then binds nothing.
    _callbackRoot = _handlerStack.empty() ? nullptr : _handlerStack.back();
}

// Asks the handler for a callback by name and adds it to the widget as the listener of the given
// type. True only when a listener was added.
bool ATLoader::bindCallback(const std::string& callBackName, const std::string& callBackType, ui::Widget* sender,
                            Node* handler)
{
    if (!handler || callBackName.empty() || !sender) {
        return false;
    }
    // In the simulator the handler is simply the first node built, so it may well not be a
    // handler; then nothing is bound.
    auto* callbacks = dynamic_cast<atelier::WidgetCallBackHandlerProtocol*>(handler);
    if (!callbacks) {
        return false;
    }
    // A handler that does not know the name binds nothing.
    auto bind = [sender](const auto& callback, void (ui::Widget::*add)(decltype(callback))) {
        if (!callback) {
            return false;
        }
        (sender->*add)(callback);
        return true;
    };
    // The type decides both which lookup is asked and which listener is added; the two have to
    // agree on the callback type or the call does not compile. The names are matched exactly, so
    // "click" falls through to false.
    if (callBackType == "Click") {
        return bind(callbacks->findClickCallback(callBackName), &ui::Widget::addClickEventListener);
    }
    if (callBackType == "Touch") {
        return bind(callbacks->findTouchCallback(callBackName), &ui::Widget::addTouchEventListener);
    }
    if (callBackType == "Event") {
        return bind(callbacks->findEventCallback(callBackName), &ui::Widget::addGenericEventListener);
    }
    return false;
}

// Sets the folder for the files a JSON layout refers to, then loads it. The folder has to be in
// place first, since it is shared with GUIReader for use during the load.
Node* ATLoader::createNodeFromJson(const std::string& fileName)
{
    if (_jsonPathRecording) {
        size_t slash = fileName.rfind('/');
        // The slash is kept so that a name can be appended directly: "ui/Main.json" gives "ui/",
        // and "Main.json" gives an empty path.
        _jsonBasePath = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
    } else {
        // Clears what an earlier load may have recorded, so its folder is not applied to this
        // file.
        _jsonBasePath.clear();
    }
    if (atelier::GUIReader* gui = atelier::GUIReader::getInstance()) {
        gui->setFilePath(_jsonBasePath);
    }
    return loadNodeWithFile(fileName);
}

// Reads the file once and uses the text twice, for the nodes and for the timeline, which is cached
// under the file name.
Node* ATLoader::loadNodeWithFile(const std::string& fileName)
{
    const std::string content = FileUtils::getInstance()->getStringFromFile(fileName);
    Node* node = loadNodeWithContent(content);
    // The file's timeline is cached in the same pass.
    if (auto* cache = atelier::timeline::ActionTimelineCache::getInstance()) {
        // Runs even when no node could be built from the content; the result depends on the node
        // alone.
        cache->loadAnimationActionWithContent(fileName, content);
    }
    return node;
}

} // namespace fw
