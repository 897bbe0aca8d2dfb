// Plays the sequences (timelines) of one loaded SceneBuilder document: turns
// each animated node's keyframes into actions on that node, and runs on the
// document's root node the end of the sequence, its callbacks and sounds.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "2d/Node.h"
#include "2d/actions/ActionInstant.h"
#include "base/Ref.h"
#include "base/Value.h"
#include "base/fwMap.h"
#include "base/fwVector.h"
#include "editor-support/scenebuilder/SBSequence.h"
#include "editor-support/scenebuilder/SBSequenceProperty.h"
#include "math/Geometry.h"

namespace fw {
class ActionInterval;
class Sequence;
} // namespace fw

namespace scenebuilder {

class SBAnimationManagerDelegate;
class SBKeyframe;

// An end-of-sequence callback: a member function of the target, no argument.
using SEL_CallFunc = void (fw::Ref::*)();

class SBAnimationManager : public fw::Ref {
public:
    // Property timelines of one node by property name.
    using PropertyMap = fw::Map<std::string, SBSequenceProperty*>;
    // One node's property timelines by sequence id.
    using SequenceMap = std::unordered_map<int, PropertyMap>;

    static SBAnimationManager* create();

    SBAnimationManager();
    // Stops the animated nodes' actions and releases the nodes, the delegate,
    // the base objects, the running sequence and the completion target. The
    // root's actions are left alone: a pending end of a run holds its
    // manager, so none can outlive it.
    ~SBAnimationManager() override;

    // Clears the completion callback; true.
    virtual bool init();

    // Read from the document: whether callback keyframes find their function
    // among the registered function objects (true) or through the target's
    // selector resolver (false).
    bool isScriptControlled() const { return _scriptControlled; }
    void setScriptControlled(bool scriptControlled) { _scriptControlled = scriptControlled; }
    // The document's owner, not retained: target of Owner callbacks.
    fw::Ref* getOwner() const { return _owner; }
    void setOwner(fw::Ref* owner) { _owner = owner; }

    fw::Vector<SBSequence*>& getSequences() { return _sequences; }
    void setSequences(const fw::Vector<SBSequence*>& sequences) { _sequences = sequences; }
    int getAutoPlaySequenceId() const { return _autoPlaySequenceId; }
    void setAutoPlaySequenceId(int id) { _autoPlaySequenceId = id; }
    // The document's root, not retained: the manager is the root's user
    // object. An animated root is not held either, so the two never keep
    // each other alive.
    fw::Node* getRootNode() const { return _rootNode; }
    void setRootNode(fw::Node* rootNode);
    const fw::Size& getRootContainerSize() const { return _rootContainerSize; }
    void setRootContainerSize(const fw::Size& size) { _rootContainerSize = size; }
    SBAnimationManagerDelegate* getDelegate() const { return _delegate; }
    // Keeps a delegate that is also a reference-counted object alive.
    void setDelegate(SBAnimationManagerDelegate* delegate);
    // Retains the target; called on it when a sequence ends.
    void setAnimationCompletedCallback(fw::Ref* target, SEL_CallFunc callback);

    void addDocumentOutletName(const std::string& name);
    fw::ValueVector& getDocumentOutletNames() { return _documentOutletNames; }
    // The outlet and callback nodes are held, except the root: it owns this
    // manager, so holding it would keep both alive for ever.
    void addDocumentOutletNode(fw::Node* node);
    fw::Vector<fw::Node*> getDocumentOutletNodes() const { return toVector(_documentOutletNodes); }
    void addDocumentCallbackName(const std::string& name);
    fw::ValueVector& getDocumentCallbackNames() { return _documentCallbackNames; }
    void addDocumentCallbackNode(fw::Node* node);
    fw::Vector<fw::Node*> getDocumentCallbackNodes() const { return toVector(_documentCallbackNodes); }
    void addDocumentCallbackControlEvents(int eventMask);
    fw::ValueVector& getDocumentCallbackControlEvents() { return _documentCallbackControlEvents; }
    void setDocumentControllerName(const std::string& name) { _documentControllerName = name; }
    std::string getDocumentControllerName() const { return _documentControllerName; }
    // Keys of the callback keyframes: target kind in decimal, ":", selector.
    fw::ValueVector& getKeyframeCallbacks() { return _keyframeCallbacks; }
    std::string getLastCompletedSequenceName() const { return _lastCompletedSequenceName; }

    // The node's timelines become a copy of the map (an earlier entry is
    // replaced); the node is held while the manager can animate it.
    void addNodeSequences(fw::Node* node, const SequenceMap& sequences);
    // A copy of the value is the node's value of the property outside any
    // timeline.
    void setBaseValue(const fw::Value& value, fw::Node* node, const std::string& propertyName);
    // Retains the object as the node's base object of the property; a null
    // object or node is ignored.
    void setObject(fw::Ref* object, fw::Node* node, const std::string& propertyName);
    // The stored base value, or a none value.
    const fw::Value& baseValueOf(fw::Node* node, const std::string& propertyName) const;
    // The stored base object, or null.
    fw::Ref* objectOf(fw::Node* node, const std::string& propertyName) const;
    // Hands the base values, base objects and timelines of one node to
    // another (an embedded document's root taking the place of its stand-in).
    void moveAnimationsFromNode(fw::Node* fromNode, fw::Node* toNode);

    // The id of the first sequence of that name; -1 for none.
    int getSequenceId(const std::string& name) const;
    SBSequence* sequenceById(int id) const;
    // 0 for an unknown name.
    float getSequenceDuration(const std::string& name) const;
    // Null when no sequence runs.
    const char* getRunningSequenceName() const;
    // The node's content size; the root container size for no node.
    fw::Size getContainerSize(fw::Node* node) const;

    // Stops what the root and the animated nodes were doing and starts the
    // sequence: each property moves to its first frame (over the tween when
    // one is given) and plays its keyframes; properties this sequence does
    // not animate return to their base values. An unknown id or a manager
    // without a root node does nothing.
    void runAnimationsForSequenceIdTweenDuration(int id, float tween);
    void runAnimationsForSequenceNamedTweenDuration(const std::string& name, float tween);
    void runAnimationsForSequenceNamed(const std::string& name);

    // A sequence of the channel's calls (or sounds) at their times, or null
    // when nothing resolves.
    fw::Sequence* actionForCallbackChannel(SBSequenceProperty* channel);
    fw::Sequence* actionForSoundChannel(SBSequenceProperty* channel);
    // Registers the function object run (as a clone) by callback keyframes
    // of that key; null is ignored.
    void setKeyframeCallFunc(fw::CallFunc* callFunc, const std::string& key);
    fw::Map<std::string, fw::CallFunc*>& getKeyframeCallFuncs() { return _keyframeCallFuncs; }

    void debug() {}

private:
    // Called by the end action of a run.
    void onSequenceEnd();
    void applyFirstFrame(fw::Node* node, SBSequenceProperty* property, float tween);
    void applyPropertyValue(const std::string& name, fw::Node* node, const fw::Value& value, fw::Ref* object,
                            float tween);
    void runPropertyTimeline(fw::Node* node, SBSequenceProperty* property, float tween);
    fw::ActionInterval* actionBetweenKeyframes(SBKeyframe* from, SBKeyframe* to, const std::string& name,
                                               fw::Node* node);
    fw::ActionInterval* easedAction(fw::ActionInterval* action, int easingKind, float option);
    void retainAnimatedNode(fw::Node* node);
    void releaseAnimatedNode(fw::Node* node);
    // How many of the manager's node entries name the node.
    size_t entriesOf(fw::Node* node) const;
    static fw::Vector<fw::Node*> toVector(const std::vector<fw::Node*>& nodes);

    bool _scriptControlled = false;
    fw::Ref* _owner = nullptr;
    fw::Vector<SBSequence*> _sequences;
    std::unordered_map<fw::Node*, SequenceMap> _nodeSequences;
    std::unordered_map<fw::Node*, std::unordered_map<std::string, fw::Value>> _baseValues;
    std::unordered_map<fw::Node*, std::unordered_map<std::string, fw::Ref*>> _objects;
    int _autoPlaySequenceId = 0;
    fw::Node* _rootNode = nullptr;
    fw::Size _rootContainerSize;
    SBAnimationManagerDelegate* _delegate = nullptr;
    // Retained, so a sequence list replaced mid-run cannot leave it dangling.
    SBSequence* _runningSequence = nullptr;
    fw::ValueVector _documentOutletNames;
    std::vector<fw::Node*> _documentOutletNodes;
    fw::ValueVector _documentCallbackNames;
    std::vector<fw::Node*> _documentCallbackNodes;
    fw::ValueVector _documentCallbackControlEvents;
    fw::ValueVector _keyframeCallbacks;
    fw::Map<std::string, fw::CallFunc*> _keyframeCallFuncs;
    std::string _documentControllerName;
    std::string _lastCompletedSequenceName;
    SEL_CallFunc _completionCallback = nullptr;
    fw::Ref* _completionTarget = nullptr;
};

} // namespace scenebuilder
