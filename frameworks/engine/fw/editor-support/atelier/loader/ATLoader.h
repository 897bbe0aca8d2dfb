// The one entry point for layouts exported by the editor: binary layouts
// (".atb") built into node trees by their node readers, with the state that
// binds widget callbacks to the handler node of the layout being built.
#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>

#include "2d/Node.h"
#include "base/Data.h"
#include "base/fwVector.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"

namespace atelier {
class NodeReaderProtocol;
}

namespace atelier::timeline {
class ActionTimeline;
}

namespace fw {

class Component;
class Ref;

namespace ui {
class Widget;
}

class ATLoader {
public:
    // Called with every node built below the root of the file asked for.
    using NodeLoadCallback = std::function<void(Ref*)>;

    // Nested layouts deeper than this are built as empty nodes, so a file
    // that names itself (directly or through others) ends.
    static constexpr int kMaxNestedLayouts = 32;

    static ATLoader* getInstance();
    // Also destroys the timeline cache, with or without a loader.
    static void destroyInstance();
    // Registers every node reader of the layouts by its class name with the
    // object factory; the editor XML converter needs them without a loader.
    static void registerReaders();

    // The text after the last "." of the whole name, or the whole name.
    static std::string fileSuffix(const std::string& fileName);
    // The reader's class for the editor's old class names ("Panel" is read as "Layout").
    static std::string normalizeClassName(const std::string& className);

    // By suffix, exactly: "atb" binary, "json"/"ExportJson" JSON; else null.
    static Node* createNode(const std::string& fileName);
    // Binary layouts only.
    static Node* createNode(const std::string& fileName, const NodeLoadCallback& callback);
    // As createNode, then sized to the visible area and laid out.
    static Node* createNodeWithVisibleSize(const std::string& fileName);
    static Node* createNodeWithVisibleSize(const std::string& fileName, const NodeLoadCallback& callback);
    // A binary layout in memory; null for no bytes or bytes that are not a layout.
    static Node* createNodeFromData(const Data& data, const NodeLoadCallback& callback);

    // A layout's timeline, a clone of the one the timeline cache keeps per
    // file: by suffix, "atb" binary, "json"/"ExportJson" JSON; else null.
    static atelier::timeline::ActionTimeline* createTimeline(const std::string& fileName);
    // From the layout's bytes, cached under the file name.
    static atelier::timeline::ActionTimeline* createTimelineFromData(const Data& data, const std::string& fileName);

    Node* createNodeWithFlatBuffersFile(const std::string& fileName);
    Node* createNodeWithFlatBuffersFile(const std::string& fileName, const NodeLoadCallback& callback);
    Node* buildNodeFromBinaryFile(const std::string& fileName, const NodeLoadCallback& callback);
    // One node of a layout that has already been checked, with its subtree.
    // Null gives null.
    // Loads an editor XML layout, converting it in memory; nested layouts
    // stay XML files. Null when the file holds no layout. Clears the
    // callback root when done.
    Node* createNodeWithFlatBuffersForSimulator(const std::string& fileName);
    // As buildNodeFromTree, without a per-node callback and custom class
    // names; the first node built becomes the callback root.
    Node* buildNodeFromTreeForSimulator(const atelier::NodeTreeTable* tree);

    Node* buildNodeFromTree(const atelier::NodeTreeTable* tree);
    Node* buildNodeFromTree(const atelier::NodeTreeTable* tree, const NodeLoadCallback& callback);

    // Whether a node tree kept inside an options table (a tab's container)
    // has every options table inside the verifier's buffer, checked as the
    // loader checks a layout's own tree. Trees nested through such tables
    // deeper than kMaxNestedLayouts are refused.
    static bool verifyNodeTree(flatbuffers::Verifier& verifier, const atelier::NodeTreeTable* tree);

    // Records the JSON file's folder (when recording), then loads it.
    Node* createNodeFromJson(const std::string& fileName);
    Node* loadNodeWithFile(const std::string& fileName);
    // A JSON layout's text: its sprite sheets, then its node tree built by
    // the JSON node builders; null for text without a "nodeTree" object.
    Node* loadNodeWithContent(const std::string& content);

    // JSON layout entries nested deeper than this (across nested layouts)
    // build nothing.
    static constexpr int kMaxJsonDepth = 128;

    using JsonNodeBuilder = std::function<Node*(const rapidjson::Value&)>;
    using JsonComponentBuilder = std::function<Component*(const rapidjson::Value&)>;

    // One entry and its subtree; null when the entry has no builder or its
    // builder made no node.
    Node* makeNodeTreeFromJson(const rapidjson::Value& entry);
    // Null for an object without "componentType" or without a builder.
    Component* makeComponentFromJson(const rapidjson::Value& component);
    // An audio component; null without "componentName" or "comAudioFilePath".
    Component* makeComAudioFromJson(const rapidjson::Value& component);
    // The properties every node of a JSON layout has.
    void applyJsonNodeProperties(Node* node, const rapidjson::Value& options);
    Node* makePlainNodeFromJson(const rapidjson::Value& options);
    Node* makeNestedLayoutFromJson(const rapidjson::Value& options);
    Node* makeSpriteFromJson(const rapidjson::Value& options);
    Node* makeParticleFromJson(const rapidjson::Value& options);
    Node* makeTileMapFromJson(const rapidjson::Value& options);
    Node* makeWidgetFromJson(const rapidjson::Value& options);
    // One of the widget class names the JSON node builders know.
    bool isBuiltInWidgetClass(const std::string& className) const;
    // Whether the object factory makes a widget for the name.
    bool isFactoryWidgetClass(const std::string& className) const;
    // The reader of the widget's most specific standard class; "" for none.
    static std::string readerNameForWidget(ui::Widget* widget);
    // The "fwVersion" of the last JSON layout read.
    const std::string& getEditorVersion() const { return _editorVersion; }

    // Installs the handler's callback of that name and type ("Click",
    // "Touch", "Event") on the sender; false when nothing was bound.
    bool bindCallback(const std::string& callBackName, const std::string& callBackType, ui::Widget* sender,
                      Node* handler);

    void setJsonPath(const std::string& path) { _jsonBasePath = path; }
    const std::string& getJsonPath() const { return _jsonBasePath; }
    void setRecordJsonPath(bool record) { _jsonPathRecording = record; }
    bool isRecordJsonPath() const { return _jsonPathRecording; }

    Node* getCallbackRoot() const { return _callbackRoot; }
    ptrdiff_t getHandlerDepth() const { return _handlerStack.size(); }
    const std::string& getReaderBuildId() const { return _readerBuildId; }

    // Runs once on creation; later calls change nothing.
    void init();

    // A loader of a script's own: its JSON path and recording flag apart from
    // the singleton's.
    ATLoader();
    ~ATLoader();
    ATLoader(const ATLoader&) = delete;
    ATLoader& operator=(const ATLoader&) = delete;

private:
    // Checks the bytes as a layout, registers its sprite sheets and builds its
    // tree; null (and nothing registered) when the bytes are not a layout.
    Node* buildFromBytes(const unsigned char* bytes, size_t size, const NodeLoadCallback& callback);
    // A verified layout about to be built: a load that is not nested starts
    // its count of nested layouts, and the layout's sprite sheets are registered.
    void beginLayout(const atelier::LayoutRootTable* root);
    // The reader's node for the options; a widget's callback is bound to the
    // current callback root.
    Node* createBoundNode(atelier::NodeReaderProtocol* reader, const flatbuffers::Table* options);
    // A nested layout's node: within the nesting bounds, the entry's file
    // built by `buildLayout` with its timeline from `makeTimeline`; without
    // the file, or past the bounds, a plain node. Either takes the entry's
    // options; null when no node can be made.
    template <class BuildLayout, class MakeTimeline>
    Node* buildNested(const atelier::ProjectNodeOptionsTable* options, BuildLayout buildLayout,
                      MakeTimeline makeTimeline);
    Node* buildNestedLayout(const atelier::ProjectNodeOptionsTable* options, const NodeLoadCallback& callback);
    Node* buildNestedLayoutForSimulator(const atelier::ProjectNodeOptionsTable* options);
    // The node of a tree and its children, for the game (`callback`, which
    // may be empty, sees each child made) or, with no callback, for the
    // simulator: that walk loads nested layouts from their XML, picks readers
    // by class name alone, leaves audio components their own name and binds
    // every callback to the first node made.
    Node* buildTree(const atelier::NodeTreeTable* tree, const NodeLoadCallback* callback);
    // A node holding the audio component of a "SimpleAudio" entry; the binary
    // walk names the component for the timeline's playable frames.
    Node* buildAudioNode(const flatbuffers::Table* options, bool nameForTimeline = true);
    // After a file's tree is built: a handler root leaves the handler stack.
    void popHandler(Node* root);

    // However nested layouts fan out, one load reads at most this many of them.
    static constexpr int kMaxNestedLoads = 1024;
    // The widget class names of JSON layouts, in the order init files them.
    static const char* const kJsonWidgetClasses[18];

    // A child as a JSON layout attaches it.
    void attachJsonChild(Node* node, Node* child);
    // A nested layout, within the nesting bounds binary layouts have.
    Node* loadNestedJsonLayout(const std::string& fileName);

    std::unordered_map<std::string, JsonNodeBuilder> _jsonNodeBuilders;
    std::unordered_map<std::string, JsonComponentBuilder> _jsonComponentBuilders;
    bool _jsonPathRecording = true;
    std::string _jsonBasePath;
    std::string _editorVersion;
    int _jsonDepth = 0;
    Node* _callbackRoot = nullptr;
    Vector<Node*> _handlerStack;
    std::string _readerBuildId = "2.1.0.0";
    int _nestedLayouts = 0;
    int _nestedLoads = 0;
    bool _initialized = false;
};

} // namespace fw
