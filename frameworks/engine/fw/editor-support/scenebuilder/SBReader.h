// Reads a SceneBuilder document (".sbi") into a tree of engine nodes and
// hands its timelines to an animation manager. Node records are made and
// filled by the loaders registered in a loader library; nested documents
// are read by a second reader and spliced into the tree.
//
// Documents may come from a content update, so every read is bounded: a
// value that runs past the data, a string index past the table, a record
// the reader cannot follow or a tree nested without end fails the whole
// read, which then gives null.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "base/Data.h"
#include "base/Ref.h"
#include "base/Value.h"
#include "base/fwMap.h"
#include "base/fwVector.h"
#include "editor-support/scenebuilder/SBAnimationManager.h"
#include "math/Geometry.h"

namespace fw {
class Node;
} // namespace fw

namespace scenebuilder {

class NodeLoader;
class NodeLoaderLibrary;
class NodeLoaderListener;
class SBKeyframe;
class SBMemberVariableAssigner;
class SBSelectorResolver;
class SBSequence;

class SBReader : public fw::Ref {
public:
    using AnimationManagerMap = fw::Map<fw::Node*, SBAnimationManager*>;
    // The four bytes "SBI" and a zero byte read as a little-endian word.
    static constexpr uint32_t kMagic = 0x00494253u;
    static constexpr int kVersion = 5;
    // Node records nested deeper than this fail the read.
    static constexpr int kMaxNodeDepth = 256;
    // Documents embedding documents deeper than this are left unread.
    static constexpr int kMaxDocumentDepth = 16;

    // Retains the library; keeps the other three (each may be null).
    SBReader(NodeLoaderLibrary* library, SBMemberVariableAssigner* assigner = nullptr,
             SBSelectorResolver* resolver = nullptr, NodeLoaderListener* listener = nullptr);
    // The reader of a document nested in the other reader's: it takes a copy
    // of the loaded sprite sheets, the library, the callbacks and the root
    // path.
    explicit SBReader(SBReader* reader);
    SBReader();
    ~SBReader() override;
    SBReader(const SBReader&) = delete;
    SBReader& operator=(const SBReader&) = delete;

    // Reads "<name>.sbi" (or the name as given when it ends with ".sbi")
    // and returns the document's root, or null.
    fw::Node* loadFile(const char* fileName);
    fw::Node* loadFile(const char* fileName, fw::Ref* owner);
    fw::Node* loadFile(const char* fileName, fw::Ref* owner, const fw::Size& parentSize);
    fw::Node* loadData(std::shared_ptr<fw::Data> data, fw::Ref* owner, const fw::Size& parentSize);
    // Reads the current data from its start; with clean-up the user objects
    // of the tree are emptied. Null when the document cannot be read.
    fw::Node* readDocument(bool cleanUp, std::shared_ptr<AnimationManagerMap> animationManagerMap);

    SBAnimationManager* getAnimationManager() const { return _animationManager; }
    void setAnimationManager(SBAnimationManager* manager);
    std::shared_ptr<AnimationManagerMap> getAnimationManagerMap() const { return _animationManagerMap; }
    void setAnimationManagerMap(std::shared_ptr<AnimationManagerMap> map) { _animationManagerMap = std::move(map); }
    fw::Ref* getOwner() const { return _owner; }
    SBSelectorResolver* getSelectorResolver() const { return _selectorResolver; }
    SBMemberVariableAssigner* getMemberVariableAssigner() const { return _memberVariableAssigner; }
    NodeLoaderLibrary* getNodeLoaderLibrary() const { return _nodeLoaderLibrary; }
    // The animated property names of the node record being read; empty
    // between records.
    const std::set<std::string>& getAnimatedPropertyNames() const;
    std::set<std::string>& getLoadedSpriteSheets() { return _loadedSpriteSheets; }
    bool isScriptControlled() const { return _scriptControlled; }
    const std::string& getSBRootPath() const { return _sbRootPath; }
    void setSBRootPath(const std::string& path) { _sbRootPath = path; }
    // How many documents enclose the one this reader reads.
    int getDocumentDepth() const { return _documentDepth; }
    // Points the reader at a document with the position at its start.
    void setData(std::shared_ptr<fw::Data> data);
    // Retains the owner, releasing the previous one.
    void setOwner(fw::Ref* owner);
    // True once a value ran past the data or a record could not be followed;
    // the read in progress then gives null.
    bool hasFailed() const { return _failed; }
    // True while a document is being read (the decoding primitives mean
    // something only then).
    bool isReading() const { return _reading; }
    // Makes the read in progress fail (a loader meeting what it cannot skip).
    void fail() { _failed = true; }

    // Decoding primitives; past the end of the data they give 0 (or empty)
    // and fail the read.
    unsigned char readByte();
    bool readBool();
    int readInt(bool isSigned);
    float readFloat();
    std::string readUTF8();
    std::string readIndexedString();

    // Read one sequence's channel from the current position; true.
    // A count of keyframes, then each one's time and the value `readValue`
    // reads; null for none. A read that runs out keeps the frames before it.
    template <class ReadValue>
    SBSequenceProperty* readValueChannel(ReadValue readValue);
    bool readCallbackKeyframesForSeq(SBSequence* sequence);
    bool readSoundKeyframesForSeq(SBSequence* sequence);

    void addOwnerOutletName(const std::string& name);
    void addOwnerOutletNode(fw::Node* node);
    fw::ValueVector getOwnerOutletNames() const { return _ownerOutletNames; }
    fw::Vector<fw::Node*>& getOwnerOutletNodes() { return _ownerOutletNodes; }
    void addOwnerCallbackName(const std::string& name);
    void addOwnerCallbackNode(fw::Node* node);
    void addOwnerCallbackControlEvents(int eventMask);
    fw::ValueVector getOwnerCallbackNames() const { return _ownerCallbackNames; }
    fw::Vector<fw::Node*>& getOwnerCallbackNodes() { return _ownerCallbackNodes; }
    fw::ValueVector& getOwnerCallbackControlEvents() { return _ownerCallbackControlEvents; }
    fw::Vector<fw::Node*>& getNodesWithAnimationManagers() { return _nodesWithAnimationManagers; }
    fw::Vector<SBAnimationManager*>& getAnimationManagersForNodes() { return _animationManagersForNodes; }
    void addDocumentCallbackName(const std::string& name);
    void addDocumentCallbackNode(fw::Node* node);
    void addDocumentCallbackControlEvents(int eventMask);

    static void setResolutionScale(float scale);
    static float getResolutionScale();
    static bool hasSuffix(const std::string& text, const std::string& suffix);
    // The text after the last "/", or all of it.
    static std::string fileNamePart(const std::string& path);
    // The text before the last ".", or all of it.
    static std::string stripExtension(const std::string& path);

private:
    void init();
    int readBit();
    // The Elias-gamma number (at least 1); 0 after a failure.
    uint32_t readGamma();
    void alignToByte();
    bool checkHeader();
    bool readStringTable();
    bool readSequenceList();
    SBKeyframe* readKeyframe(int propertyKind);
    fw::Node* readNode(fw::Node* parent, int depth);
    void assignOutlet(int kind, const std::string& name, fw::Node* node);
    void assignCustomProperties(fw::Node* node, NodeLoader* loader);
    void notifyLoaded(fw::Node* node, NodeLoader* loader);

    std::shared_ptr<fw::Data> _data;
    const unsigned char* _bytes = nullptr;
    int64_t _size = 0;
    int32_t _currentByte = -1;
    int32_t _currentBit = -1;
    bool _failed = false;
    std::vector<std::string> _stringCache;
    std::set<std::string> _loadedSpriteSheets;
    fw::Ref* _owner = nullptr;
    SBAnimationManager* _animationManager = nullptr;
    std::shared_ptr<AnimationManagerMap> _animationManagerMap;
    std::unique_ptr<std::set<std::string>> _animatedProps;
    NodeLoaderLibrary* _nodeLoaderLibrary = nullptr;
    NodeLoaderListener* _nodeLoaderListener = nullptr;
    SBMemberVariableAssigner* _memberVariableAssigner = nullptr;
    SBSelectorResolver* _selectorResolver = nullptr;
    fw::ValueVector _ownerOutletNames;
    fw::Vector<fw::Node*> _ownerOutletNodes;
    fw::Vector<fw::Node*> _nodesWithAnimationManagers;
    fw::Vector<SBAnimationManager*> _animationManagersForNodes;
    fw::ValueVector _ownerCallbackNames;
    fw::Vector<fw::Node*> _ownerCallbackNodes;
    fw::ValueVector _ownerCallbackControlEvents;
    std::string _sbRootPath;
    bool _scriptControlled = false;
    int _documentDepth = 0;
    bool _used = false;
    bool _reading = false;
};

} // namespace scenebuilder
