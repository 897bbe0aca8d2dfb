/*
 * Plays the timelines of a loaded document on its nodes. The setters collect sequences, base
 * values and objects by node; a run picks one sequence by id, turns each node's keyframes into
 * engine actions, and puts an end action and the callback and sound channels on the root node.
 * When the end action fires, onSequenceEnd starts the chained sequence, then tells the delegate
 * and the completion target. A run needs the root node and the sequence list in place. The root
 * owns the manager and is not retained; other listed nodes are held once per entry.
 */
#include "editor-support/scenebuilder/SBAnimationManager.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <unordered_set>

#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/actions/ActionAppearance.h"
#include "2d/actions/ActionEase.h"
#include "2d/actions/ActionInterval.h"
#include "2d/actions/ActionTransform.h"
#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "editor-support/scenebuilder/SBAnimationManagerDelegate.h"
#include "editor-support/scenebuilder/SBDefinitions.h"
#include "editor-support/scenebuilder/SBEaseInstant.h"
#include "editor-support/scenebuilder/SBKeyframe.h"
#include "editor-support/scenebuilder/SBReader.h"
#include "editor-support/scenebuilder/SBRotateTo.h"
#include "editor-support/scenebuilder/SBRotateXTo.h"
#include "editor-support/scenebuilder/SBRotateYTo.h"
#include "editor-support/scenebuilder/SBSelectorResolver.h"
#include "editor-support/scenebuilder/SBSetSpriteFrame.h"
#include "editor-support/scenebuilder/SBSoundEffect.h"
#include "platform/AssetName.h"

namespace scenebuilder {

namespace {

// Documents come from outside: every value is checked for the shape its
// property needs before it is read, and a value of another shape is skipped.
bool isNumber(const fw::Value& value)
{
    // Booleans count as numbers, so "visible" can go through the same check. A text is refused
    // even when it spells a number, such as "12".
    switch (value.getType()) {
    case fw::Value::Type::BYTE:
    case fw::Value::Type::INTEGER:
    case fw::Value::Type::UNSIGNED:
    case fw::Value::Type::FLOAT:
    case fw::Value::Type::DOUBLE:
    case fw::Value::Type::BOOLEAN:
        return true;
    default:
        return false;
    }
}

// Gives a pointer into the list itself, so it is good only while the value lives unchanged. A
// value that is no list, or a list too short, gives null: index 2 of a two-item list does.
const fw::Value* element(const fw::Value& value, size_t index)
{
    if (value.getType() != fw::Value::Type::VECTOR || value.asValueVector().size() <= index) {
        return nullptr;
    }
    return &value.asValueVector()[index];
}

// On false `out` keeps what it held, so a caller's default survives a failed read.
bool readNumber(const fw::Value& value, size_t index, float& out)
{
    const fw::Value* item = element(value, index);
    if (item == nullptr || !isNumber(*item)) {
        return false;
    }
    out = item->asFloat();
    return true;
}

bool readInt(const fw::Value& value, size_t index, int& out)
{
    const fw::Value* item = element(value, index);
    if (item == nullptr || !isNumber(*item)) {
        return false;
    }
    out = item->asInt();
    return true;
}

bool readPair(const fw::Value& value, fw::Vec2& out)
{
    // The first number may already be written when the second fails, so `out` is meaningful only
    // after true.
    return readNumber(value, 0, out.x) && readNumber(value, 1, out.y);
}

bool readText(const fw::Value& value, size_t index, std::string& out)
{
    const fw::Value* item = element(value, index);
    if (item == nullptr || item->getType() != fw::Value::Type::STRING) {
        return false;
    }
    out = item->asString();
    return true;
}

// Needs a map with numbers under all three keys. The channels are written in turn, so a map
// without "b" returns false with red and green already changed; callers use the colour only after
// true.
bool readColor(const fw::Value& value, fw::Color3B& out)
{
    if (value.getType() != fw::Value::Type::MAP) {
        return false;
    }
    const fw::ValueMap& map = value.asValueMap();
    uint8_t* channels[] = {&out.r, &out.g, &out.b};
    const char* keys[] = {"r", "g", "b"};
    for (int i = 0; i < 3; ++i) {
        auto it = map.find(keys[i]);
        if (it == map.end() || !isNumber(it->second)) {
            return false;
        }
        *channels[i] = it->second.asByte();
    }
    return true;
}

// Holds a reference while it lives. Shared by the copies of a timeline
// callback's action, it keeps the callback's target until the last one goes.
struct HeldTarget {
    // Needs a non-null reference, since it is retained unchecked.
    explicit HeldTarget(fw::Ref* ref) : target(ref) { target->retain(); }
    ~HeldTarget() { target->release(); }
    // A copy would release a second time for a single retain, so sharing goes through a shared_ptr
    // instead.
    HeldTarget(const HeldTarget&) = delete;
    HeldTarget& operator=(const HeldTarget&) = delete;
    fw::Ref* target;
};

// Lives as long as the program, which lets baseValueOf return a reference even when it finds
// nothing. It is also passed as the value of properties that carry an object.
const fw::Value s_noValue;

// A channel's keyframes in time order as one sequence: the delay up to each
// keyframe, then whatever `act` adds for it; null for no channel or when
// nothing was added.
fw::Sequence*
channelSequence(SBSequenceProperty* channel,
                const std::function<void(SBKeyframe* keyframe, fw::Vector<fw::FiniteTimeAction*>& actions)>& act)
{
    if (channel == nullptr) {
        return nullptr;
    }
    fw::Vector<fw::FiniteTimeAction*> actions;
    float previous = 0.0f;
    for (SBKeyframe* keyframe : channel->getKeyframes()) {
        // Keyframe times count from the start of the sequence while a delay counts from the action
        // before it. Keyframes at 0.5, 0.5 and 2.0 give a delay of 0.5, none, then 1.5.
        const float gap = keyframe->getTime() - previous;
        if (gap > 0.0f) {
            actions.pushBack(fw::DelayTime::create(gap));
        }
        // Moved on even if `act` adds nothing for this keyframe, because its delay is already in
        // the list; later keyframes keep their times.
        previous = keyframe->getTime();
        act(keyframe, actions);
    }
    return actions.empty() ? nullptr : fw::Sequence::create(actions);
}

} // namespace

SBAnimationManager* SBAnimationManager::create()
{
    return fw::createAutoreleased<SBAnimationManager>();
}

SBAnimationManager::SBAnimationManager()
{
    init();
}

SBAnimationManager::~SBAnimationManager()
{
    // The timelines end with their manager. A node no tree runs would keep
    // them pending for ever, and them and itself alive with them.
    for (auto& entry : _nodeSequences) {
        // The root is passed over: it owns this manager and may itself be in the middle of its
        // destruction.
        if (entry.first != _rootNode) {
            entry.first->stopAllActions();
        }
        releaseAnimatedNode(entry.first);
    }
    _nodeSequences.clear();
    for (fw::Node* node : _documentOutletNodes) {
        releaseAnimatedNode(node);
    }
    for (fw::Node* node : _documentCallbackNodes) {
        releaseAnimatedNode(node);
    }
    // Cleared only after the loops above, because releaseAnimatedNode compares with it to tell
    // which node has no reference to give back.
    _rootNode = nullptr;
    // Going through the setter gives back the reference to a delegate that is a Ref.
    setDelegate(nullptr);
    for (auto& node : _objects) {
        for (auto& entry : node.second) {
            entry.second->release();
        }
    }
    _objects.clear();
    if (_runningSequence != nullptr) {
        _runningSequence->release();
    }
    if (_completionTarget != nullptr) {
        _completionTarget->release();
    }
}

// Resets just the completion call. The constructor runs it, and a later call would also drop a
// target set by setAnimationCompletedCallback.
bool SBAnimationManager::init()
{
    _completionCallback = nullptr;
    if (_completionTarget != nullptr) {
        _completionTarget->release();
    }
    _completionTarget = nullptr;
    return true;
}

// --- holding the nodes ------------------------------------------------------

void SBAnimationManager::retainAnimatedNode(fw::Node* node)
{
    // The root owns this manager, so a reference back to it would form a cycle that keeps both
    // alive.
    if (node != _rootNode) {
        node->retain();
    }
}

void SBAnimationManager::releaseAnimatedNode(fw::Node* node)
{
    // Must see the same root as the matching retain did; setRootNode evens out the counts whenever
    // the root changes.
    if (node != _rootNode) {
        node->release();
    }
}

void SBAnimationManager::setRootNode(fw::Node* rootNode)
{
    if (rootNode == _rootNode) {
        return;
    }
    // The old root becomes an ordinary node of the lists, held once per
    // entry; the new one, which owns this manager, is no longer held.
    fw::Node* oldRoot = _rootNode;
    _rootNode = rootNode;
    if (oldRoot != nullptr) {
        // A node with sequences that also stands twice among the outlet nodes has three entries,
        // so it gets three references here. Each of them is given back later, when its entry goes.
        for (size_t i = entriesOf(oldRoot); i > 0; --i) {
            oldRoot->retain();
        }
    }
    if (rootNode != nullptr) {
        // These may be the last references the lists held, so the caller must hold the new root in
        // its own right.
        for (size_t i = entriesOf(rootNode); i > 0; --i) {
            rootNode->release();
        }
    }
}

// Counts the references the lists hold, or would hold, on a node: at most one for its sequences
// and one for each place in the two document lists. Base values and objects are left out because
// they use the node as a key without retaining it. A new list that retains nodes must be counted
// here too.
size_t SBAnimationManager::entriesOf(fw::Node* node) const
{
    return _nodeSequences.count(node) +
           static_cast<size_t>(std::count(_documentOutletNodes.begin(), _documentOutletNodes.end(), node)) +
           static_cast<size_t>(std::count(_documentCallbackNodes.begin(), _documentCallbackNodes.end(), node));
}

// The result is a separate list, so later changes to the manager's own list do not show in it.
fw::Vector<fw::Node*> SBAnimationManager::toVector(const std::vector<fw::Node*>& nodes)
{
    fw::Vector<fw::Node*> result;
    result.reserve(static_cast<ptrdiff_t>(nodes.size()));
    for (fw::Node* node : nodes) {
        result.pushBack(node);
    }
    return result;
}

// Retains the new delegate before releasing the old one, so setting the same delegate again cannot
// destroy it in between. A delegate that is not a Ref is stored without being held, and must be
// unset before it goes away.
void SBAnimationManager::setDelegate(SBAnimationManagerDelegate* delegate)
{
    if (auto* held = dynamic_cast<fw::Ref*>(delegate)) {
        held->retain();
    }
    if (auto* old = dynamic_cast<fw::Ref*>(_delegate)) {
        old->release();
    }
    _delegate = delegate;
}

void SBAnimationManager::setAnimationCompletedCallback(fw::Ref* target, SEL_CallFunc callback)
{
    fw::assignRetained(_completionTarget, target);
    // onSequenceEnd makes the call only when both target and callback are set, so null for either
    // one turns it off.
    _completionCallback = callback;
}

// --- document data ------------------------------------------------------------

void SBAnimationManager::addDocumentOutletName(const std::string& name)
{
    _documentOutletNames.push_back(fw::Value(name));
}

void SBAnimationManager::addDocumentOutletNode(fw::Node* node)
{
    if (node != nullptr) {
        // One reference per entry, so a node added twice is held twice, as entriesOf counts it.
        retainAnimatedNode(node);
        _documentOutletNodes.push_back(node);
    }
}

void SBAnimationManager::addDocumentCallbackName(const std::string& name)
{
    _documentCallbackNames.push_back(fw::Value(name));
}

void SBAnimationManager::addDocumentCallbackNode(fw::Node* node)
{
    if (node != nullptr) {
        retainAnimatedNode(node);
        _documentCallbackNodes.push_back(node);
    }
}

void SBAnimationManager::addDocumentCallbackControlEvents(int eventMask)
{
    _documentCallbackControlEvents.push_back(fw::Value(eventMask));
}

// Replaces all sequences of a node already known rather than merging them. The node is retained
// only when its entry is new, which keeps it at one reference however often this is called.
void SBAnimationManager::addNodeSequences(fw::Node* node, const SequenceMap& sequences)
{
    if (node == nullptr) {
        return;
    }
    auto it = _nodeSequences.find(node);
    if (it == _nodeSequences.end()) {
        retainAnimatedNode(node);
        _nodeSequences.emplace(node, sequences);
    } else {
        it->second = sequences;
    }
}

// The node serves as a key and is not retained. For "position" and "scale" the third number of the
// value also tells how the first two are read, for keyframes as well.
void SBAnimationManager::setBaseValue(const fw::Value& value, fw::Node* node, const std::string& propertyName)
{
    if (node != nullptr) {
        _baseValues[node][propertyName] = value;
    }
}

void SBAnimationManager::setObject(fw::Ref* object, fw::Node* node, const std::string& propertyName)
{
    if (object == nullptr || node == nullptr) {
        return;
    }
    // Retained before the slot's old object is released, so storing the same object again is
    // harmless.
    object->retain();
    // A property seen for the first time gets a null slot here, which the check below skips.
    fw::Ref*& slot = _objects[node][propertyName];
    if (slot != nullptr) {
        slot->release();
    }
    slot = object;
}

// The reference may point into the map, so it must not be kept across a change of the node's base
// values.
const fw::Value& SBAnimationManager::baseValueOf(fw::Node* node, const std::string& propertyName) const
{
    auto it = _baseValues.find(node);
    if (it == _baseValues.end()) {
        return s_noValue;
    }
    auto value = it->second.find(propertyName);
    return value != it->second.end() ? value->second : s_noValue;
}

// The object is lent; the manager keeps its reference.
fw::Ref* SBAnimationManager::objectOf(fw::Node* node, const std::string& propertyName) const
{
    auto it = _objects.find(node);
    if (it == _objects.end()) {
        return nullptr;
    }
    auto object = it->second.find(propertyName);
    return object != it->second.end() ? object->second : nullptr;
}

// Moves base values, objects and sequences each on their own: where fromNode has one of them it
// replaces the whole set toNode had, and where it has none toNode keeps its own.
void SBAnimationManager::moveAnimationsFromNode(fw::Node* fromNode, fw::Node* toNode)
{
    if (fromNode == nullptr || toNode == nullptr || fromNode == toNode) {
        return;
    }
    auto base = _baseValues.find(fromNode);
    if (base != _baseValues.end()) {
        _baseValues[toNode] = std::move(base->second);
        _baseValues.erase(fromNode);
    }
    auto objects = _objects.find(fromNode);
    if (objects != _objects.end()) {
        // Objects the target node already had are replaced, so released.
        auto& target = _objects[toNode];
        for (auto& entry : target) {
            entry.second->release();
        }
        // The references travel with the pointers, so nothing is retained or released for the
        // moved objects.
        target = std::move(objects->second);
        _objects.erase(fromNode);
    }
    auto sequences = _nodeSequences.find(fromNode);
    if (sequences != _nodeSequences.end()) {
        // Taken out before the entry is erased, as the erase destroys what the iterator refers to.
        SequenceMap moved = std::move(sequences->second);
        _nodeSequences.erase(sequences);
        auto target = _nodeSequences.find(toNode);
        if (target == _nodeSequences.end()) {
            retainAnimatedNode(toNode);
            _nodeSequences.emplace(toNode, std::move(moved));
        } else {
            target->second = std::move(moved);
        }
        // Gives back the reference of the erased entry. It comes last because it may destroy
        // fromNode.
        releaseAnimatedNode(fromNode);
    }
}

// --- queries -------------------------------------------------------------------

int SBAnimationManager::getSequenceId(const std::string& name) const
{
    // The first sequence of that name wins. The -1 for an unknown name is the number onSequenceEnd
    // reads as "no next sequence".
    for (SBSequence* sequence : _sequences) {
        if (sequence->getName() == name) {
            return sequence->getSequenceId();
        }
    }
    return -1;
}

SBSequence* SBAnimationManager::sequenceById(int id) const
{
    for (SBSequence* sequence : _sequences) {
        if (sequence->getSequenceId() == id) {
            return sequence;
        }
    }
    return nullptr;
}

float SBAnimationManager::getSequenceDuration(const std::string& name) const
{
    for (SBSequence* sequence : _sequences) {
        if (sequence->getName() == name) {
            return sequence->getDuration();
        }
    }
    // An unknown name gives the same 0 as a sequence without length; getSequenceId can tell them
    // apart.
    return 0.0f;
}

const char* SBAnimationManager::getRunningSequenceName() const
{
    // Null before the first run and after a run that ended without starting another.
    return _runningSequence != nullptr ? _runningSequence->getName().c_str() : nullptr;
}

fw::Size SBAnimationManager::getContainerSize(fw::Node* node) const
{
    // A node without a parent is measured against the root container size; callers pass the parent
    // of the node they place.
    return node != nullptr ? node->getContentSize() : _rootContainerSize;
}

// --- running -------------------------------------------------------------------

void SBAnimationManager::runAnimationsForSequenceNamed(const std::string& name)
{
    // An unknown name becomes -1. When no sequence has that id, the call logs it and returns
    // before stopping anything, so a running animation goes on.
    runAnimationsForSequenceIdTweenDuration(getSequenceId(name), 0.0f);
}

void SBAnimationManager::runAnimationsForSequenceNamedTweenDuration(const std::string& name, float tween)
{
    runAnimationsForSequenceIdTweenDuration(getSequenceId(name), tween);
}

// Starts a sequence from its beginning on every node that has an entry in _nodeSequences.
// Properties with a timeline in this sequence are animated, and the node's others return to their
// base value or object. A tween above zero is a lead-in: with 0.3, nodes take 0.3 seconds to reach
// their first keyframe, their timelines start 0.3 later, and the end comes 0.3 later.
void SBAnimationManager::runAnimationsForSequenceIdTweenDuration(int id, float tween)
{
    SBSequence* sequence = sequenceById(id);
    if (sequence == nullptr) {
        fw::log("SBAnimationManager: no sequence with id %d to run", id);
        return;
    }
    if (_rootNode == nullptr) {
        fw::log("SBAnimationManager: no root node to run sequence %d on", id);
        return;
    }
    // Held through the run: a setter of an animated node may reach the
    // script and replace the sequence list.
    const HeldTarget keep(sequence);

    // Done apart from the loop because the root carries the end action and the channels of the
    // last run, and need not have sequences itself. Left running, the old end action would cut the
    // new run short.
    _rootNode->stopAllActions();

    std::unordered_set<std::string> animated;
    for (auto& entry : _nodeSequences) {
        fw::Node* node = entry.first;
        // Stops every action on the node, including any that other code started.
        node->stopAllActions();
        animated.clear();

        auto properties = entry.second.find(id);
        if (properties != entry.second.end()) {
            // A copy: the properties stay held even if the node's entry is
            // replaced while they are applied.
            const PropertyMap timelines = properties->second;
            for (auto& timeline : timelines) {
                // Noted by name so that the base values and objects below leave the animated
                // properties alone.
                animated.insert(timeline.first);
                applyFirstFrame(node, timeline.second, tween);
                runPropertyTimeline(node, timeline.second, tween);
            }
        }

        auto base = _baseValues.find(node);
        // A node with no timelines for this id still gets here, so nothing the previous sequence
        // changed stays behind if a base value is known.
        if (base != _baseValues.end()) {
            for (auto& value : base->second) {
                if (animated.count(value.first) == 0) {
                    applyPropertyValue(value.first, node, value.second, nullptr, tween);
                }
            }
        }
        auto objects = _objects.find(node);
        if (objects != _objects.end()) {
            for (auto& object : objects->second) {
                if (animated.count(object.first) == 0) {
                    // The property is carried by the object alone, so it gets the empty value.
                    applyPropertyValue(object.first, node, s_noValue, object.second, tween);
                }
            }
        }
    }

    // The end action holds the manager, so a pending end never outlives it.
    fw::CallFunc* end = fw::CallFunc::create([this]() { onSequenceEnd(); });
    end->setTargetCallback(this);
    // A sequence of 2 seconds with a tween of 0.5 ends after 2.5, when the last keyframes have
    // played too.
    _rootNode->runAction(
        fw::Sequence::createWithTwoActions(fw::DelayTime::create(sequence->getDuration() + tween), end));

    // Both channels run on the root, so the stop at the start of the next run ends them as well.
    if (SBSequenceProperty* channel = sequence->getCallbackChannel()) {
        if (fw::Sequence* action = actionForCallbackChannel(channel)) {
            _rootNode->runAction(action);
        }
    }
    if (SBSequenceProperty* channel = sequence->getSoundChannel()) {
        if (fw::Sequence* action = actionForSoundChannel(channel)) {
            _rootNode->runAction(action);
        }
    }

    // A reference for the member, since `keep` gives its own back on return. It is taken before
    // the old one is released, because the same sequence may be run again.
    sequence->retain();
    if (_runningSequence != nullptr) {
        _runningSequence->release();
    }
    _runningSequence = sequence;
}

void SBAnimationManager::onSequenceEnd()
{
    if (_runningSequence == nullptr) {
        return;
    }
    // The delegate or the completion target may drop the last hold on this
    // manager; it stays until the end has been told.
    const HeldTarget keep(this);

    // Name and next id are read out first: the release below may destroy the sequence.
    const std::string name = _runningSequence->getName();
    const int nextId = _runningSequence->getNextSequenceId();
    _runningSequence->release();
    // Cleared before anyone is told, so that without a successor a listener sees no sequence
    // running.
    _runningSequence = nullptr;

    if (_lastCompletedSequenceName != name) {
        _lastCompletedSequenceName = name;
    }
    // The chained sequence starts before the listeners are called, so a run that a listener starts
    // replaces it. A sequence that names itself as the next one loops.
    if (nextId != -1) {
        runAnimationsForSequenceIdTweenDuration(nextId, 0.0f);
    }
    if (_delegate != nullptr) {
        _delegate->animationSequenceFinished(name.c_str());
    }
    if (_completionTarget != nullptr && _completionCallback != nullptr) {
        // The callback may set another completion target, which would release this one during its
        // own call.
        const HeldTarget target(_completionTarget);
        (_completionTarget->*_completionCallback)();
    }
}

// Puts the property where its timeline begins. An empty timeline falls back to the base value and
// object, since the caller has marked the property as animated and will not reset it.
void SBAnimationManager::applyFirstFrame(fw::Node* node, SBSequenceProperty* property, float tween)
{
    const fw::Vector<SBKeyframe*>& keyframes = property->getKeyframes();
    if (keyframes.empty()) {
        applyPropertyValue(property->getName(), node, baseValueOf(node, property->getName()),
                           objectOf(node, property->getName()), tween);
    } else {
        SBKeyframe* first = keyframes.at(0);
        applyPropertyValue(property->getName(), node, first->getValue(), first->getObject(), tween);
    }
}

// Brings a property to a value, at once or over `tween` seconds. A value of the wrong shape
// changes nothing.
void SBAnimationManager::applyPropertyValue(const std::string& name, fw::Node* node, const fw::Value& value,
                                            fw::Ref* object, float tween)
{
    if (tween > 0.0f) {
        // A lone keyframe at time `tween`, with no keyframe before it, makes
        // actionBetweenKeyframes build an action exactly `tween` long. A tween of 0.3 therefore
        // gives a 0.3 second move from the node's present state.
        SBKeyframe* keyframe = SBKeyframe::create();
        if (keyframe == nullptr) {
            return;
        }
        keyframe->setObject(object);
        keyframe->setValue(value);
        keyframe->setTime(tween);
        keyframe->setEasingKind(static_cast<int32_t>(EasingKind::Linear));
        if (fw::ActionInterval* action = actionBetweenKeyframes(nullptr, keyframe, name, node)) {
            node->runAction(action);
        }
        return;
    }

    fw::Vec2 pair;
    if (name == "position") {
        int reference = 0;
        // A value gives two numbers, and how they are read stands third in the node's base value.
        // Without that third number the position is left as it is; "scale" works the same way.
        if (readPair(value, pair) && readInt(baseValueOf(node, name), 2, reference)) {
            node->setPosition(
                resolvePosition(pair, static_cast<PositionReference>(reference), getContainerSize(node->getParent())));
        }
    } else if (name == "scale") {
        int mode = 0;
        if (readPair(value, pair) && readInt(baseValueOf(node, name), 2, mode)) {
            setNodeScale(node, pair.x, pair.y, static_cast<ScaleMode>(mode));
        }
    } else if (name == "skew") {
        if (readPair(value, pair)) {
            node->setSkewX(pair.x);
            node->setSkewY(pair.y);
        }
    } else if (name == "rotation") {
        if (isNumber(value)) {
            node->setRotation(value.asFloat());
        }
    } else if (name == "rotationX") {
        if (isNumber(value)) {
            node->setRotationSkewX(value.asFloat());
        }
    } else if (name == "rotationY") {
        if (isNumber(value)) {
            node->setRotationSkewY(value.asFloat());
        }
    } else if (name == "opacity") {
        if (isNumber(value)) {
            node->setOpacity(value.asByte());
        }
    } else if (name == "displayFrame") {
        auto* sprite = dynamic_cast<fw::Sprite*>(node);
        auto* frame = dynamic_cast<fw::SpriteFrame*>(object);
        // The cast of a null or foreign object gives null, so the sprite then keeps its frame.
        if (sprite != nullptr && frame != nullptr) {
            sprite->setSpriteFrame(frame);
        }
    } else if (name == "color") {
        fw::Color3B color;
        if (readColor(value, color)) {
            node->setColor(color);
        }
    } else if (name == "visible") {
        if (isNumber(value)) {
            node->setVisible(value.asBool());
        }
    } else {
        fw::log("unsupported property name is %s", name.c_str());
    }
}

// Strings the moves between neighbouring keyframes into one sequence. Keyframes at 1, 3 and 4 with
// a tween of 0.5 give a wait of 1.5, then moves of 2 and 1 seconds, ending at 4.5.
void SBAnimationManager::runPropertyTimeline(fw::Node* node, SBSequenceProperty* property, float tween)
{
    const fw::Vector<SBKeyframe*>& keyframes = property->getKeyframes();
    // A single keyframe has nothing to move towards; applyFirstFrame has already applied it.
    if (keyframes.size() < 2) {
        return;
    }
    fw::Vector<fw::FiniteTimeAction*> actions;
    const float wait = keyframes.at(0)->getTime() + tween;
    if (wait > 0.0f) {
        actions.pushBack(fw::DelayTime::create(wait));
    }
    for (ptrdiff_t i = 0; i + 1 < keyframes.size(); ++i) {
        SBKeyframe* from = keyframes.at(i);
        fw::ActionInterval* action = actionBetweenKeyframes(from, keyframes.at(i + 1), property->getName(), node);
        if (action != nullptr) {
            // The easing belongs to the keyframe a move leaves, so that of the last keyframe is
            // not used.
            actions.pushBack(easedAction(action, from->getEasingKind(), from->getEasingOption()));
        }
    }
    if (!actions.empty()) {
        node->runAction(fw::Sequence::create(actions));
    }
}

// Builds the action that ends at the value of `to`. The value of `from` is not read, only its
// time: the actions start from whatever state the node is in, which is why applyFirstFrame has to
// come first. Null means an unknown property or a value that does not fit, and callers leave it
// out.
fw::ActionInterval* SBAnimationManager::actionBetweenKeyframes(SBKeyframe* from, SBKeyframe* to,
                                                               const std::string& name, fw::Node* node)
{
    const float duration = to->getTime() - (from != nullptr ? from->getTime() : 0.0f);
    const fw::Value& value = to->getValue();
    fw::Vec2 pair;

    if (name == "rotationX") {
        return isNumber(value) ? SBRotateXTo::create(duration, value.asFloat()) : nullptr;
    }
    if (name == "rotationY") {
        return isNumber(value) ? SBRotateYTo::create(duration, value.asFloat()) : nullptr;
    }
    if (name == "rotation") {
        return isNumber(value) ? SBRotateTo::create(duration, value.asFloat()) : nullptr;
    }
    if (name == "opacity") {
        return isNumber(value) ? fw::FadeTo::create(duration, value.asByte()) : nullptr;
    }
    if (name == "color") {
        fw::Color3B color;
        return readColor(value, color) ? fw::TintTo::create(duration, color.r, color.g, color.b) : nullptr;
    }
    if (name == "visible") {
        if (!isNumber(value)) {
            return nullptr;
        }
        fw::FiniteTimeAction* change = value.asBool() ? static_cast<fw::FiniteTimeAction*>(fw::Show::create())
                                                      : static_cast<fw::FiniteTimeAction*>(fw::Hide::create());
        // Visibility cannot be blended, so the whole interval is waited out and the switch falls
        // on the later keyframe: between keyframes at 1 and 3 it comes at 3. "displayFrame" is
        // built the same way.
        return fw::Sequence::createWithTwoActions(fw::DelayTime::create(duration), change);
    }
    if (name == "displayFrame") {
        // Only a sprite shows frames; a frame on another node is skipped.
        auto* frame = dynamic_cast<fw::SpriteFrame*>(to->getObject());
        if (dynamic_cast<fw::Sprite*>(node) == nullptr || frame == nullptr) {
            return nullptr;
        }
        return fw::Sequence::createWithTwoActions(fw::DelayTime::create(duration), SBSetSpriteFrame::create(frame));
    }
    if (name == "position") {
        int reference = 0;
        if (!readPair(value, pair) || !readInt(baseValueOf(node, name), 2, reference)) {
            return nullptr;
        }
        // The target is worked out when the action is built, so a parent resized during the run
        // does not shift it.
        return fw::MoveTo::create(duration, resolvePosition(pair, static_cast<PositionReference>(reference),
                                                            getContainerSize(node->getParent())));
    }
    if (name == "scale") {
        int mode = 0;
        if (!readPair(value, pair) || !readInt(baseValueOf(node, name), 2, mode)) {
            return nullptr;
        }
        if (mode == static_cast<int>(ScaleMode::ResolutionScaled)) {
            // ScaleTo takes final factors, so the resolution scale goes in here, while the
            // immediate path leaves the mode to setNodeScale. A factor of 0.5 at a resolution
            // scale of 2 becomes 1.
            pair *= SBReader::getResolutionScale();
        }
        return fw::ScaleTo::create(duration, pair.x, pair.y);
    }
    if (name == "skew") {
        return readPair(value, pair) ? fw::SkewTo::create(duration, pair.x, pair.y) : nullptr;
    }
    fw::log("SBReader: Failed to create animation for property: %s", name.c_str());
    return nullptr;
}

// Wraps an action in the easing its keyframe asks for. The option reaches the plain and elastic
// easings; bounce and back take none.
fw::ActionInterval* SBAnimationManager::easedAction(fw::ActionInterval* action, int easingKind, float option)
{
    // Sequences (the switches of "visible" and "displayFrame") are never eased.
    if (action == nullptr || dynamic_cast<fw::Sequence*>(action) != nullptr) {
        return action;
    }
    // There is no default case, so a number from the document that matches no easing falls out of
    // the switch, is logged, and leaves the action to play evenly.
    switch (static_cast<EasingKind>(easingKind)) {
    case EasingKind::Instant:
        return SBEaseInstant::create(action);
    case EasingKind::Linear:
        return action;
    case EasingKind::EaseIn:
        return fw::EaseIn::create(action, option);
    case EasingKind::EaseOut:
        return fw::EaseOut::create(action, option);
    case EasingKind::EaseInOut:
        return fw::EaseInOut::create(action, option);
    case EasingKind::ElasticIn:
        return fw::EaseElasticIn::create(action, option);
    case EasingKind::ElasticOut:
        return fw::EaseElasticOut::create(action, option);
    case EasingKind::ElasticInOut:
        return fw::EaseElasticInOut::create(action, option);
    case EasingKind::BounceIn:
        return fw::EaseBounceIn::create(action);
    case EasingKind::BounceOut:
        return fw::EaseBounceOut::create(action);
    case EasingKind::BounceInOut:
        return fw::EaseBounceInOut::create(action);
    case EasingKind::BackIn:
        return fw::EaseBackIn::create(action);
    case EasingKind::BackOut:
        return fw::EaseBackOut::create(action);
    case EasingKind::BackInOut:
        return fw::EaseBackInOut::create(action);
    }
    fw::log("SBReader: Unknown easing type %d", easingKind);
    return action;
}

// --- channels ------------------------------------------------------------------

fw::Sequence* SBAnimationManager::actionForCallbackChannel(SBSequenceProperty* channel)
{
    // Each keyframe holds a selector name and a target kind. One that cannot be resolved adds no
    // call, but its delay stays, so the later calls keep their times.
    return channelSequence(channel, [&](SBKeyframe* keyframe, fw::Vector<fw::FiniteTimeAction*>& actions) {
        std::string selector;
        int targetKind = 0;
        if (!readText(keyframe->getValue(), 0, selector) || !readInt(keyframe->getValue(), 1, targetKind)) {
            return;
        }
        if (_scriptControlled) {
            // The key joins kind and selector, so kind 1 with "onHit" looks up "1:onHit";
            // setKeyframeCallFunc must have been given that exact form.
            const std::string key = std::to_string(targetKind) + ":" + selector;
            if (fw::CallFunc* callFunc = _keyframeCallFuncs.at(key)) {
                // An action carries the state of its run, so each keyframe gets a copy and the
                // registered one can serve again.
                if (fw::CallFunc* copy = callFunc->clone()) {
                    actions.pushBack(copy);
                }
            }
            return;
        }
        fw::Ref* target = nullptr;
        if (targetKind == static_cast<int>(TargetKind::DocumentRoot)) {
            target = _rootNode;
        } else if (targetKind == static_cast<int>(TargetKind::Owner)) {
            target = _owner;
        }
        // Any other target kind leaves the target null and ends here, as does an owner that was
        // not set.
        if (target == nullptr || selector.empty()) {
            return;
        }
        // A cast across to an interface the target may implement besides being a Ref; a target
        // without it cannot name its handlers.
        auto* resolver = dynamic_cast<SBSelectorResolver*>(target);
        if (resolver == nullptr) {
            return;
        }
        SEL_CallFuncN handler = resolver->resolveCallFuncSelector(target, selector.c_str());
        if (handler == nullptr) {
            return;
        }
        auto held = std::make_shared<HeldTarget>(target);
        // The handler is called on the resolved target but is given the node the action runs on,
        // which is the root.
        actions.pushBack(fw::CallFuncN::create([held, handler](fw::Node* node) { (held->target->*handler)(node); }));
    });
}

// Each keyframe lists file, pitch, pan and gain in that order. All four must be readable, so the
// zeros below never reach a sound; otherwise the keyframe is silent and just its delay counts.
fw::Sequence* SBAnimationManager::actionForSoundChannel(SBSequenceProperty* channel)
{
    return channelSequence(channel, [&](SBKeyframe* keyframe, fw::Vector<fw::FiniteTimeAction*>& actions) {
        std::string file;
        float pitch = 0.0f;
        float pan = 0.0f;
        float gain = 0.0f;
        const fw::Value& value = keyframe->getValue();
        if (readText(value, 0, file) && !file.empty() && readNumber(value, 1, pitch) && readNumber(value, 2, pan) &&
            readNumber(value, 3, gain)) {
            if (SBSoundEffect* sound = SBSoundEffect::create(file, pitch, pan, gain)) {
                actions.pushBack(sound);
            }
        }
    });
}

// Has to be called before the run that needs it, since the channel's actions are copied when the
// run starts. The entries are read only while _scriptControlled is set.
void SBAnimationManager::setKeyframeCallFunc(fw::CallFunc* callFunc, const std::string& key)
{
    if (callFunc != nullptr) {
        _keyframeCallFuncs.insert(key, callFunc);
    }
}

} // namespace scenebuilder
