// The one entry point for layouts exported by the editor: binary layouts
// (".atb") built into node trees by their node readers, with the state that
// binds widget callbacks to the handler node of the layout being built.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "2d/Node.h"
#include "base/Data.h"
#include "base/fwVector.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"

namespace atelier::timeline {
class ActionTimeline;
}

namespace fw {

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
    Node* buildNodeFromTree(const atelier::NodeTreeTable* tree);
    Node* buildNodeFromTree(const atelier::NodeTreeTable* tree, const NodeLoadCallback& callback);

    // Records the JSON file's folder (when recording), then loads it.
    Node* createNodeFromJson(const std::string& fileName);
    Node* loadNodeWithFile(const std::string& fileName);
    // JSON layouts are built by the JSON node builders; none is registered
    // yet, so no JSON layout builds a node.
    Node* loadNodeWithContent(const std::string& content);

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

private:
    ATLoader();
    ~ATLoader();
    ATLoader(const ATLoader&) = delete;
    ATLoader& operator=(const ATLoader&) = delete;

    // Checks the bytes as a layout, registers its sprite sheets and builds its
    // tree; null (and nothing registered) when the bytes are not a layout.
    Node* buildFromBytes(const unsigned char* bytes, size_t size, const NodeLoadCallback& callback);
    Node* buildNestedLayout(const atelier::ProjectNodeOptionsTable* options, const NodeLoadCallback& callback);
    // An empty node carrying the entry's audio component.
    Node* buildAudioNode(const flatbuffers::Table* options);
    // After a file's tree is built: a handler root leaves the handler stack.
    void popHandler(Node* root);

    bool _jsonPathRecording = true;
    std::string _jsonBasePath;
    Node* _callbackRoot = nullptr;
    Vector<Node*> _handlerStack;
    std::string _readerBuildId = "2.1.0.0";
    int _nestedLayouts = 0;
    int _nestedLoads = 0;
    bool _initialized = false;
};

} // namespace fw
