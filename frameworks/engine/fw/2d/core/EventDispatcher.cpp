/*
 * Keeps listeners by event identifier and delivers events in priority order: negative fixed
 * priorities, then listeners tied to nodes, the node drawn last first, then positive priorities.
 * Registration files a listener under its identifier and marks the order dirty; dispatchEvent
 * turns marked nodes into marked identifiers, sorts what is needed, walks the bands and cleans up.
 * _inDispatch counts nested dispatches: while it is above zero, additions wait in a pending list
 * and removals only unregister, so the walked vectors keep their size. The outermost dispatch then
 * applies both. A registration holds one reference on its listener.
 */
#include "2d/core/EventDispatcher.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "2d/Camera.h"
#include "2d/Node.h"
#include "2d/ProtectedNode.h"
#include "2d/Scene.h"
#include "base/Event.h"
#include "base/EventCustom.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerFocus.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerMouse.h"
#include "base/EventListenerTouch.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "base/fwLog.h"

namespace fw {

namespace {

// The node of a scene-graph listener: the event layer keeps it as a Ref, and
// only this dispatcher sets it, always to a node.
Node* nodeOf(const EventListener* listener)
{
    return static_cast<Node*>(listener->getAssociatedNode());
}

const std::string& controllerListenerID()
{
    static const std::string id("__fw_controller");
    return id;
}

// The identifier an event is delivered under; null for touches, which are
// served under the two touch identifiers by the touch dispatch.
const std::string* listenerIDForEvent(Event* event)
{
    // For a custom event the returned pointer is the event's own name, so it is usable only while
    // the event lives. Custom events and their listeners meet by plain equality of event name and
    // listener identifier.
    switch (event->getType()) {
    case Event::Type::KEYBOARD:
        return &EventListenerKeyboard::LISTENER_ID;
    case Event::Type::MOUSE:
        return &EventListenerMouse::LISTENER_ID;
    case Event::Type::ACCELERATION:
        return &EventListenerAcceleration::LISTENER_ID;
    case Event::Type::FOCUS:
        return &EventListenerFocus::LISTENER_ID;
    case Event::Type::GAME_CONTROLLER:
        return &controllerListenerID();
    case Event::Type::CUSTOM:
        return &static_cast<EventCustom*>(event)->getEventName();
    default:
        return nullptr;
    }
}

// Counts one dispatch for its whole lifetime, also when a callback throws.
class DispatchGuard {
public:
    // updateListeners relies on this count: it leaves the cleanup alone while more than one
    // dispatch is open, so a missed decrement would postpone it for good. The guard is not
    // copyable, since a copy would decrement without having counted.
    explicit DispatchGuard(int& count) : _count(count) { ++_count; }
    ~DispatchGuard() { --_count; }
    DispatchGuard(const DispatchGuard&) = delete;
    DispatchGuard& operator=(const DispatchGuard&) = delete;

private:
    int& _count;
};

bool hasFlag(int flags, int flag)
{
    return (flags & flag) != 0;
}

// Every child of the node, the protected ones (a widget's own parts) after
// the ordinary ones: for the walks where the order does not matter.
template <class Call>
void forEachChild(Node* node, Call&& call)
{
    // The node's own children, not what an override shows: a scroll view shows
    // its inner container's children, which the walk reaches through that
    // protected container anyway. Reaching them twice would double the work at
    // every nested scroll view.
    // Only children that have it as their parent: an armature's bones are
    // its children, and each also lists its child bones among its own; a
    // bone reached again through its parent bone would make a chain of
    // bones a walk over and over.
    for (Node* child : node->Node::getChildren()) {
        if (child->getParent() == node) {
            call(child);
        }
    }
    if (auto* owner = dynamic_cast<ProtectedNode*>(node)) {
        for (Node* child : owner->getProtectedChildren()) {
            if (child->getParent() == node) {
                call(child);
            }
        }
    }
}

bool isEligible(const EventListener* l)
{
    // Registration is part of the test because a listener removed during a dispatch stays in its
    // vector, unregistered, until the cleanup.
    return l->isEnabled() && !l->isPaused() && l->isRegistered();
}

// Offers the event to the eligible listeners of `list` from `first` up to
// `end`, until one swallows it (true then). The size is read anew at every
// step, since a nested dispatch may re-sort the list.
template <class OnEvent>
bool deliverToBand(const std::vector<EventListener*>* list, size_t first, size_t end, const OnEvent& onEvent)
{
    // A null list is normal: EventListenerVector creates a vector only when the first listener of
    // that kind arrives.
    if (list == nullptr) {
        return false;
    }
    for (size_t j = first; j < end && j < list->size(); ++j) {
        EventListener* l = (*list)[j];
        if (isEligible(l) && onEvent(l)) {
            return true;
        }
    }
    return false;
}

// The end of the fixed-priority band below zero.
size_t belowZeroEnd(ptrdiff_t gt0)
{
    // With sorted priorities -5, -1, 3 the index is 2, so the first band covers positions 0 and 1
    // and the last band starts at position 2. The clamp keeps a negative index from turning into a
    // huge size_t.
    return gt0 > 0 ? static_cast<size_t>(gt0) : 0;
}

// The end of the fixed-priority band from zero up, as it stands when that
// band is reached.
size_t fixedEnd(const std::vector<EventListener*>* fixed)
{
    return fixed ? fixed->size() : 0;
}

template <class T>
bool eraseOne(std::vector<T*>& list, T* item)
{
    // Takes out the first match only and leaves reference counts alone; a caller that drops an
    // owned entry must arrange the release itself.
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) {
        return false;
    }
    list.erase(it);
    return true;
}

// Releasing a listener can free it, and freeing its callbacks can free
// objects they captured, whose destructors may call back into the
// dispatcher. Releases are therefore made only after the dispatcher's
// containers are consistent again.
class DeferredReleases {
public:
    DeferredReleases() = default;
    ~DeferredReleases()
    {
        // Runs at the end of the scope that declares the object, with one release for each add.
        // The same listener may be added twice when two references are due, as in
        // removeEventListener outside a dispatch.
        for (EventListener* l : _listeners) {
            l->release();
        }
    }
    DeferredReleases(const DeferredReleases&) = delete;
    DeferredReleases& operator=(const DeferredReleases&) = delete;
    void add(EventListener* l) { _listeners.push_back(l); }

private:
    std::vector<EventListener*> _listeners;
};

// Points at the variable that holds the running scene rather than at the scene, so a scene change
// is seen at the next read without telling the dispatcher. That variable must outlive its use
// here.
Scene* const* s_runningSceneSource = nullptr;

// The checks both ways of registering share: an unusable listener is
// dropped quietly; one whose placement is refused (`refusal`, when set) or
// that is registered already is dropped with a log line.
bool registrable(EventListener* listener, const char* refusal)
{
    if (!listener || !listener->checkAvailable()) {
        return false;
    }
    if (refusal) {
        log("EventDispatcher: %s; listener '%s' not added", refusal, listener->getListenerID().c_str());
        return false;
    }
    if (listener->isRegistered()) {
        log("EventDispatcher: listener '%s' is already registered; not added again", listener->getListenerID().c_str());
        return false;
    }
    return true;
}

} // namespace

// ---- the running scene ----

void EventDispatcher::setRunningSceneSource(Scene* const* runningScene)
{
    s_runningSceneSource = runningScene;
}

Scene* const* EventDispatcher::getRunningSceneSource()
{
    return s_runningSceneSource;
}

Scene* EventDispatcher::getRunningScene()
{
    return s_runningSceneSource ? *s_runningSceneSource : nullptr;
}

// ---- EventListenerVector ----

EventDispatcher::EventListenerVector::~EventListenerVector()
{
    // Frees the two vectors but does not release the listeners in them; whoever deletes this
    // object must already have dealt with those references.
    delete _sceneGraphListeners;
    delete _fixedListeners;
}

size_t EventDispatcher::EventListenerVector::size() const
{
    size_t n = 0;
    if (_sceneGraphListeners) {
        n += _sceneGraphListeners->size();
    }
    if (_fixedListeners) {
        n += _fixedListeners->size();
    }
    return n;
}

bool EventDispatcher::EventListenerVector::empty() const
{
    return (!_sceneGraphListeners || _sceneGraphListeners->empty()) && (!_fixedListeners || _fixedListeners->empty());
}

void EventDispatcher::EventListenerVector::push_back(EventListener* listener)
{
    // Priority 0 is what marks a scene-graph listener, so the priority must be set before the
    // listener is stored. Binding a reference to the member pointer lets the lazy creation below
    // fill in the member itself.
    std::vector<EventListener*>*& list = listener->getFixedPriority() == 0 ? _sceneGraphListeners : _fixedListeners;
    if (!list) {
        list = new std::vector<EventListener*>();
        list->reserve(100);
    }
    list->push_back(listener);
}

void EventDispatcher::EventListenerVector::clearSceneGraphListeners()
{
    // Pointers to this vector taken earlier dangle afterwards; the callers use this only in the
    // cleanup, on a list that has just become empty.
    delete _sceneGraphListeners;
    _sceneGraphListeners = nullptr;
}

void EventDispatcher::EventListenerVector::clearFixedListeners()
{
    delete _fixedListeners;
    _fixedListeners = nullptr;
}

// ---- construction ----

EventDispatcher::EventDispatcher()
{
    _toAddedListeners.reserve(50);
    _toRemovedListeners.reserve(50);
    // Listeners under these names survive removeAllEventListeners, which skips the identifiers in
    // this set.
    _internalCustomListenerIDs.insert("event_come_to_foreground");
    _internalCustomListenerIDs.insert("event_come_to_background");
    _internalCustomListenerIDs.insert("event_renderer_recreated");
}

EventDispatcher::~EventDispatcher()
{
    // Emptied first so that removeAllEventListeners treats the internal identifiers like the rest;
    // otherwise their listeners would stay registered and unreleased.
    _internalCustomListenerIDs.clear();
    removeAllEventListeners();
    // Only a callback that threw out of a dispatch leaves pending work
    // behind; its listeners are still owed their release.
    for (EventListener* l : _toAddedListeners) {
        l->setRegistered(false);
        l->release();
    }
    _toAddedListeners.clear();
    _toRemovedListeners.clear();
    for (auto& entry : _nodeListenersMap) {
        delete entry.second;
    }
    _nodeListenersMap.clear();
}

// ---- registration ----

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    if (!registrable(listener, node ? nullptr : "a scene-graph listener needs a node")) {
        return;
    }
    // This way of registering leaves the paused flag as it is: forceAddEventListener clears it if
    // the node is running, and otherwise a paused listener stays silent until its node's listeners
    // are resumed. A fixed-priority listener has no node to resume it, so its flag is cleared at
    // registration.
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->setRegistered(true);
    addEventListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority)
{
    if (!registrable(listener,
                     fixedPriority == 0 ? "fixed priority 0 is reserved for scene-graph listeners" : nullptr)) {
        return;
    }
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    listener->setPaused(false);
    addEventListener(listener);
}

// Uses fixed priority 1, so the callback runs after the negative and the scene-graph bands of the
// same event name. The returned pointer is what removeEventListener needs later.
EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback)
{
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::addEventListener(EventListener* listener)
{
    // The one reference a registration holds. It travels with the listener from the pending list
    // into its vector, and whoever takes the listener out for good gives it back.
    listener->retain();
    if (_inDispatch == 0) {
        forceAddEventListener(listener);
    } else {
        _toAddedListeners.push_back(listener);
    }
}

// Stores a listener whose reference is already taken, so it does not retain. updateListeners calls
// it directly for the pending listeners, because addEventListener would only queue them again
// while the dispatch count is still 1.
void EventDispatcher::forceAddEventListener(EventListener* listener)
{
    const EventListener::ListenerID& id = listener->getListenerID();
    EventListenerVector* listeners = nullptr;
    auto it = _listenerMap.find(id);
    if (it == _listenerMap.end()) {
        listeners = new (std::nothrow) EventListenerVector();
        if (!listeners) {
            log("EventDispatcher: out of memory; listener '%s' not added", id.c_str());
            // Undoes what registering set up and gives the reference back, so the listener can be
            // registered again later.
            listener->setRegistered(false);
            listener->setAssociatedNode(nullptr);
            listener->release();
            return;
        }
        _listenerMap.emplace(id, listeners);
    } else {
        listeners = it->second;
        // A listener removed during a dispatch and registered again before
        // the cleanup still sits in its vector (and maybe in the removal
        // list). That stale entry goes, with the reference it held, so the
        // listener is stored and counted once.
        bool stale = false;
        if (auto* list = listeners->getSceneGraphPriorityListeners()) {
            stale = eraseOne(*list, listener);
        }
        // The earlier registration may have been of the other kind, for example with a fixed
        // priority where the new one has a node, so both vectors are searched.
        if (!stale) {
            if (auto* list = listeners->getFixedPriorityListeners()) {
                stale = eraseOne(*list, listener);
            }
        }
        if (stale) {
            // Without this, cleanToRemovedListeners, which runs after the pending listeners are
            // stored, would take the new entry out again and release it.
            eraseOne(_toRemovedListeners, listener);
            listener->release(); // the new registration still holds one
        }
    }
    listeners->push_back(listener);

    // Appending can break the sorted order and, for fixed listeners, outdate the index where the
    // negative priorities end, so the identifier is marked and sorted before its next delivery.
    if (listener->getFixedPriority() == 0) {
        setDirty(id, DirtyFlag::SCENE_GRAPH_PRIORITY);
        if (Node* node = nodeOf(listener)) {
            associateNodeAndEventListener(node, listener);
            // Resuming covers every listener of this node, not just the new one, and also marks
            // the node and its descendants for a new sort. On a node that is not running, the
            // paused flag stays as it was.
            if (node->isRunning()) {
                resumeEventListenersForTarget(node);
            }
        }
    } else {
        setDirty(id, DirtyFlag::FIXED_PRIORITY);
    }
}

void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener)
{
    // An entry exists only while the node has stored listeners; setDirtyForNode counts on that
    // when it compares its marks with the map's size. The node is not retained.
    std::vector<EventListener*>*& list = _nodeListenersMap[node];
    if (!list) {
        list = new std::vector<EventListener*>();
    }
    list->push_back(listener);
}

void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener)
{
    auto it = _nodeListenersMap.find(node);
    if (it == _nodeListenersMap.end()) {
        return;
    }
    eraseOne(*it->second, listener);
    // Dropping the empty entry keeps that rule, but it also frees the vector, so a caller must not
    // walk a node's vector while removing from it.
    if (it->second->empty()) {
        delete it->second;
        _nodeListenersMap.erase(it);
    }
}

void EventDispatcher::setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag)
{
    // Flags are combined, not replaced: an identifier marked for its fixed order and then for its
    // scene-graph order gets both sorts.
    auto it = _priorityDirtyFlagMap.find(listenerID);
    if (it == _priorityDirtyFlagMap.end()) {
        _priorityDirtyFlagMap.emplace(listenerID, flag);
    } else {
        it->second = static_cast<DirtyFlag>(static_cast<int>(it->second) | static_cast<int>(flag));
    }
}

// ---- removal ----

void EventDispatcher::removeEventListener(EventListener* listener)
{
    if (!listener ||
        std::find(_toRemovedListeners.begin(), _toRemovedListeners.end(), listener) != _toRemovedListeners.end()) {
        return;
    }

    // Outside a dispatch a stored listener is due two releases: the reference from its
    // registration and the temporary one taken in removeFrom. Both happen on return, after vector,
    // node entry and dirty flag are settled, so the listener stays usable through the whole
    // method.
    DeferredReleases releases;
    bool found = false;
    auto removeFrom = [&](std::vector<EventListener*>* list) {
        if (!list) {
            return false;
        }
        auto iter = std::find(list->begin(), list->end(), listener);
        if (iter == list->end()) {
            return false;
        }
        listener->retain();
        // Unregistering takes effect at once: isEligible and the touch callbacks test it, so an
        // entry that has to stay in the vector is passed over.
        listener->setRegistered(false);
        // The link is cut on both sides, so the node's entry no longer names the listener, and a
        // later sort gives a leftover entry the lowest priority.
        if (Node* node = nodeOf(listener)) {
            dissociateNodeAndEventListener(node, listener);
            listener->setAssociatedNode(nullptr);
        }
        // A running walk goes by index, and erasing would shift a listener into a position already
        // passed. During a dispatch the entry therefore stays, and _toRemovedListeners records
        // that its reference is still due.
        if (_inDispatch == 0) {
            list->erase(iter);
            releases.add(listener);
        } else {
            _toRemovedListeners.push_back(listener);
        }
        return true;
    };

    for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
        EventListenerVector* listeners = it->second;
        if (removeFrom(listeners->getSceneGraphPriorityListeners())) {
            found = true;
            setDirty(listener->getListenerID(), DirtyFlag::SCENE_GRAPH_PRIORITY);
        } else if (removeFrom(listeners->getFixedPriorityListeners())) {
            found = true;
            setDirty(listener->getListenerID(), DirtyFlag::FIXED_PRIORITY);
        }
        if (listeners->empty()) {
            // The flag goes first because its key is read from the map entry that is about to be
            // erased.
            _priorityDirtyFlagMap.erase(it->first);
            delete listeners;
            it = _listenerMap.erase(it);
        } else {
            ++it;
        }
        if (found) {
            releases.add(listener); // the reference taken above
            return;
        }
    }

    // In no vector, so the listener may still be pending. It has no entry in _nodeListenersMap
    // yet, so clearing its node pointer is enough.
    if (eraseOne(_toAddedListeners, listener)) {
        listener->setRegistered(false);
        listener->setAssociatedNode(nullptr);
        releases.add(listener);
    }
}

void EventDispatcher::removeEventListenersForListenerID(const EventListener::ListenerID& listenerID)
{
    // The releases wait for the end of the method, which also keeps listenerID readable if the
    // caller passed the identifier string of one of the listeners being removed.
    DeferredReleases releases;
    auto it = _listenerMap.find(listenerID);
    if (it != _listenerMap.end()) {
        EventListenerVector* listeners = it->second;
        auto removeAll = [&](std::vector<EventListener*>* list) {
            if (!list) {
                return;
            }
            for (auto iter = list->begin(); iter != list->end();) {
                EventListener* l = *iter;
                l->setRegistered(false);
                if (Node* node = nodeOf(l)) {
                    dissociateNodeAndEventListener(node, l);
                    l->setAssociatedNode(nullptr);
                }
                // During a dispatch the entries stay, unregistered and with their references,
                // until updateListeners purges this identifier. Outside one, the listener also
                // leaves the removal list, since a cleanup would otherwise release it a second
                // time.
                if (_inDispatch == 0) {
                    iter = list->erase(iter);
                    eraseOne(_toRemovedListeners, l);
                    releases.add(l);
                } else {
                    ++iter;
                }
            }
        };
        removeAll(listeners->getSceneGraphPriorityListeners());
        removeAll(listeners->getFixedPriorityListeners());
        _priorityDirtyFlagMap.erase(listenerID);
        if (_inDispatch == 0) {
            delete listeners;
            _listenerMap.erase(it);
        }
    }

    // Listeners queued under this identifier during the running dispatch go too; otherwise the
    // cleanup would store them despite the removal.
    for (auto iter = _toAddedListeners.begin(); iter != _toAddedListeners.end();) {
        EventListener* l = *iter;
        if (l->getListenerID() == listenerID) {
            l->setRegistered(false);
            l->setAssociatedNode(nullptr);
            releases.add(l);
            iter = _toAddedListeners.erase(iter);
        } else {
            ++iter;
        }
    }
}

void EventDispatcher::removeEventListenersForType(EventListener::Type listenerType)
{
    switch (listenerType) {
    case EventListener::Type::TOUCH_ONE_BY_ONE:
        removeEventListenersForListenerID(EventListenerTouchOneByOne::LISTENER_ID);
        break;
    case EventListener::Type::TOUCH_ALL_AT_ONCE:
        removeEventListenersForListenerID(EventListenerTouchAllAtOnce::LISTENER_ID);
        break;
    case EventListener::Type::KEYBOARD:
        removeEventListenersForListenerID(EventListenerKeyboard::LISTENER_ID);
        break;
    case EventListener::Type::MOUSE:
        removeEventListenersForListenerID(EventListenerMouse::LISTENER_ID);
        break;
    case EventListener::Type::ACCELERATION:
        removeEventListenersForListenerID(EventListenerAcceleration::LISTENER_ID);
        break;
    // A type without a case above is ignored; custom listeners are removed by name through
    // removeCustomEventListeners.
    default:
        break;
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& customEventName)
{
    removeEventListenersForListenerID(customEventName);
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive)
{
    if (!target) {
        return;
    }
    // Both containers are keyed by raw node pointers that hold no reference, so a node that may be
    // destroyed next must not remain in them.
    _nodePriorityMap.erase(target);
    _dirtyNodes.erase(target);

    auto it = _nodeListenersMap.find(target);
    if (it != _nodeListenersMap.end()) {
        // Each removal shrinks the node's entry (and may erase it), so walk a copy.
        const std::vector<EventListener*> listeners = *it->second;
        for (EventListener* l : listeners) {
            removeEventListener(l);
        }
    }

    // Pending listeners are not yet in the node's entry, so they are found by their node pointer
    // instead.
    DeferredReleases releases;
    for (auto iter = _toAddedListeners.begin(); iter != _toAddedListeners.end();) {
        EventListener* l = *iter;
        if (l->getAssociatedNode() == target) {
            l->setAssociatedNode(nullptr);
            l->setRegistered(false);
            releases.add(l);
            iter = _toAddedListeners.erase(iter);
        } else {
            ++iter;
        }
    }

    if (recursive) {
        forEachChild(target, [this](Node* child) { removeEventListenersForTarget(child, true); });
    }
}

void EventDispatcher::removeAllEventListeners()
{
    bool cleanMap = true;
    // The identifiers are copied because each removal can erase its entry from the map being
    // iterated.
    std::vector<EventListener::ListenerID> types;
    types.reserve(_listenerMap.size());
    for (const auto& entry : _listenerMap) {
        if (_internalCustomListenerIDs.count(entry.first)) {
            cleanMap = false;
        } else {
            types.push_back(entry.first);
        }
    }
    for (const auto& type : types) {
        removeEventListenersForListenerID(type);
    }
    if (_inDispatch == 0 && cleanMap) {
        // Every vector was emptied and erased above; this only tidies up.
        for (auto& entry : _listenerMap) {
            delete entry.second;
        }
        _listenerMap.clear();
    }
}

// ---- pause, resume, priority ----

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive)
{
    setPausedForTarget(target, true, recursive);
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive)
{
    setPausedForTarget(target, false, recursive);
}

void EventDispatcher::setPausedForTarget(Node* target, bool paused, bool recursive)
{
    if (!target) {
        return;
    }
    auto it = _nodeListenersMap.find(target);
    if (it != _nodeListenersMap.end()) {
        for (EventListener* l : *it->second) {
            l->setPaused(paused);
        }
    }
    // Queued listeners carry the node pointer but enter _nodeListenersMap only when stored;
    // without this pass, one added in the running dispatch would miss the change.
    for (EventListener* l : _toAddedListeners) {
        if (l->getAssociatedNode() == target) {
            l->setPaused(paused);
        }
    }
    // Resuming asks for a new sort of the listeners on this node and its descendants, whatever
    // `recursive` says. Pausing changes no order.
    if (!paused) {
        setDirtyForNode(target);
    }
    if (recursive) {
        forEachChild(target, [this, paused](Node* child) { setPausedForTarget(child, paused, true); });
    }
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority)
{
    if (!listener) {
        return;
    }
    if (fixedPriority == 0) {
        log("EventDispatcher: fixed priority 0 is reserved for scene-graph listeners; priority of '%s' unchanged",
            listener->getListenerID().c_str());
        return;
    }
    // Only the fixed vectors are searched, so a scene-graph listener keeps its 0; with another
    // value it would sit in a vector that its priority no longer matches. Setting the value it
    // already has causes no new sort.
    for (auto& entry : _listenerMap) {
        std::vector<EventListener*>* fixed = entry.second->getFixedPriorityListeners();
        if (fixed && std::find(fixed->begin(), fixed->end(), listener) != fixed->end()) {
            if (listener->getFixedPriority() != fixedPriority) {
                listener->setFixedPriority(fixedPriority);
                setDirty(listener->getListenerID(), DirtyFlag::FIXED_PRIORITY);
            }
            return;
        }
    }
}

bool EventDispatcher::hasEventListener(const EventListener::ListenerID& listenerID) const
{
    // The key alone answers, which works because the cleanup erases identifiers whose vectors have
    // become empty. A listener that is still pending does not count.
    return _listenerMap.find(listenerID) != _listenerMap.end();
}

// ---- order ----

void EventDispatcher::setDirtyForNode(Node* node)
{
    if (!node || _nodeListenersMap.empty()) {
        return;
    }
    // An explicit stack: a long chain of nodes would exhaust the call
    // stack. The walk stops once every node with listeners is marked. The
    // scratch is kept between calls (the dispatcher is the main thread's).
    static std::vector<Node*> walk;
    walk.clear();
    walk.push_back(node);
    size_t marked = 0;
    // With listeners on three nodes in total, the walk ends as soon as the third is marked,
    // however many nodes remain. The count holds only because a node is pushed once, through its
    // parent, as forEachChild ensures.
    while (!walk.empty() && marked < _nodeListenersMap.size()) {
        Node* next = walk.back();
        walk.pop_back();
        if (_nodeListenersMap.find(next) != _nodeListenersMap.end()) {
            _dirtyNodes.insert(next);
            ++marked;
        }
        forEachChild(next, [](Node* child) { walk.push_back(child); });
    }
    walk.clear();
}

void EventDispatcher::updateDirtyFlagForSceneGraph()
{
    if (_dirtyNodes.empty()) {
        return;
    }
    // Turns marked nodes into marked identifiers: a node with a touch and a keyboard listener
    // marks both. A node whose listeners have all gone since it was marked is skipped.
    // dispatchEvent calls this before sorting, or the marks would come too late for that event.
    for (Node* node : _dirtyNodes) {
        auto it = _nodeListenersMap.find(node);
        if (it == _nodeListenersMap.end()) {
            continue;
        }
        for (EventListener* l : *it->second) {
            setDirty(l->getListenerID(), DirtyFlag::SCENE_GRAPH_PRIORITY);
        }
    }
    _dirtyNodes.clear();
}

void EventDispatcher::sortEventListeners(const EventListener::ListenerID& listenerID)
{
    auto it = _priorityDirtyFlagMap.find(listenerID);
    if (it == _priorityDirtyFlagMap.end() || it->second == DirtyFlag::NONE) {
        return;
    }
    // The flag is cleared before sorting, so that the mark set again below when no scene runs is
    // not wiped.
    const int flags = static_cast<int>(it->second);
    it->second = DirtyFlag::NONE;

    if (hasFlag(flags, static_cast<int>(DirtyFlag::FIXED_PRIORITY))) {
        sortEventListenersOfFixedPriority(listenerID);
    }
    if (hasFlag(flags, static_cast<int>(DirtyFlag::SCENE_GRAPH_PRIORITY))) {
        Scene* scene = getRunningScene();
        if (scene) {
            sortEventListenersOfSceneGraphPriority(listenerID, scene);
        } else {
            // Without a scene there is no drawing order; keep the old one
            // and sort when a scene runs.
            _priorityDirtyFlagMap[listenerID] = DirtyFlag::SCENE_GRAPH_PRIORITY;
        }
    }
}

void EventDispatcher::sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID)
{
    auto it = _listenerMap.find(listenerID);
    if (it == _listenerMap.end()) {
        return;
    }
    std::vector<EventListener*>* fixed = it->second->getFixedPriorityListeners();
    if (!fixed) {
        return;
    }
    // Stable, so that equal priorities keep their registration order.
    std::stable_sort(fixed->begin(), fixed->end(), [](const EventListener* a, const EventListener* b) {
        return a->getFixedPriority() < b->getFixedPriority();
    });
    // Counts the negative priorities, which come first after the sort: -5, -1, 3 gives 2, the
    // position where the second fixed band starts. Without negative ones it is 0; with only
    // negative ones it equals the size, and the second band is empty.
    ptrdiff_t index = 0;
    for (EventListener* l : *fixed) {
        if (l->getFixedPriority() >= 0) {
            break;
        }
        ++index;
    }
    it->second->setGt0Index(index);
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID,
                                                             Node* rootNode)
{
    auto it = _listenerMap.find(listenerID);
    if (it == _listenerMap.end()) {
        return;
    }
    std::vector<EventListener*>* sceneGraph = it->second->getSceneGraphPriorityListeners();
    if (!sceneGraph) {
        return;
    }

    // Numbering starts afresh for each sort. visitTarget gives higher numbers to nodes drawn
    // later, and the descending sort below puts those first, so the node on top gets the event
    // first: A, B, C drawn in that order get 1, 2, 3 and are served C, B, A.
    _nodePriorityIndex = 0;
    _nodePriorityMap.clear();
    visitTarget(rootNode, true);

    // A node the walk did not reach (not in the running scene) counts as 0.
    for (EventListener* l : *sceneGraph) {
        // emplace leaves a number the walk has assigned and gives every other node an entry, so
        // the comparator's lookups insert nothing while sorting. An unregistered leftover has a
        // null node and also counts as 0.
        _nodePriorityMap.emplace(nodeOf(l), 0);
    }
    std::stable_sort(sceneGraph->begin(), sceneGraph->end(), [this](const EventListener* a, const EventListener* b) {
        return _nodePriorityMap[nodeOf(a)] > _nodePriorityMap[nodeOf(b)];
    });
}

void EventDispatcher::visitTarget(Node* node, bool isRootNode)
{
    // The drawing order of ProtectedNode::visit: ordinary children behind the
    // node, protected children behind it, the node, the other protected
    // children, the other ordinary children.
    node->sortAllChildren();
    // The node's own children (see forEachChild).
    const auto& children = node->Node::getChildren();
    const ptrdiff_t count = static_cast<ptrdiff_t>(children.size());
    auto* owner = dynamic_cast<ProtectedNode*>(node);
    if (owner) {
        owner->sortAllProtectedChildren();
    }
    // A plain node has no protected children; the count of 0 then makes both protected loops do
    // nothing.
    const Vector<Node*>* protectedChildren = owner ? &owner->getProtectedChildren() : nullptr;
    const ptrdiff_t protectedCount = protectedChildren ? static_cast<ptrdiff_t>(protectedChildren->size()) : 0;
    ptrdiff_t i = 0;
    ptrdiff_t j = 0;

    // Stops at the first child with a local z of 0 or more, which works only because the children
    // were sorted above; i keeps the place for the last loop. With z values -2, -1, 0, 3, two
    // children are visited before the node and two after it.
    for (; i < count; ++i) {
        Node* child = children.at(i);
        if (!child || child->getLocalZOrder() >= 0) {
            break;
        }
        visitTarget(child, false);
    }
    for (; j < protectedCount; ++j) {
        Node* child = protectedChildren->at(j);
        if (!child || child->getLocalZOrder() >= 0) {
            break;
        }
        visitTarget(child, false);
    }
    // Only nodes that have listeners are recorded, grouped by global z; within a group they keep
    // the local drawing order in which the walk met them.
    if (_nodeListenersMap.find(node) != _nodeListenersMap.end()) {
        _globalZOrderNodeMap[node->getGlobalZOrder()].push_back(node);
    }
    for (; j < protectedCount; ++j) {
        if (Node* child = protectedChildren->at(j)) {
            visitTarget(child, false);
        }
    }
    for (; i < count; ++i) {
        Node* child = children.at(i);
        if (child) {
            visitTarget(child, false);
        }
    }

    if (isRootNode) {
        // Only the outermost call numbers the nodes, since global z can lift a deep node above the
        // rest of the tree. Groups are taken in rising global z: with A and B at 0 and C at -1, C
        // gets 1, A gets 2 and B gets 3, so B is served first.
        std::vector<float> globalZOrders;
        globalZOrders.reserve(_globalZOrderNodeMap.size());
        for (const auto& entry : _globalZOrderNodeMap) {
            globalZOrders.push_back(entry.first);
        }
        std::sort(globalZOrders.begin(), globalZOrders.end());
        for (float z : globalZOrders) {
            for (Node* n : _globalZOrderNodeMap[z]) {
                _nodePriorityMap[n] = ++_nodePriorityIndex;
            }
        }
        // Left empty for the next sort, which would otherwise number these nodes again.
        _globalZOrderNodeMap.clear();
    }
}

// ---- delivery ----

void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners, const Delivery& onEvent)
{
    std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();
    std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners();
    // Read once, so both fixed bands of this event use the same split even if a nested dispatch
    // sorts the vector again.
    const ptrdiff_t gt0 = listeners->getGt0Index();

    // Registrations during the walk wait in the pending list and removals
    // only unregister, so the vectors keep their size; the bounds are
    // checked anyway because a nested dispatch may re-sort them.
    if (deliverToBand(fixed, 0, belowZeroEnd(gt0), onEvent) || deliverToBand(sceneGraph, 0, SIZE_MAX, onEvent)) {
        return;
    }
    // Nothing follows this band, so its result is not needed.
    deliverToBand(fixed, static_cast<size_t>(gt0), fixedEnd(fixed), onEvent);
}

void EventDispatcher::dispatchTouchEventToListeners(EventListenerVector* listeners, const Delivery& onEvent)
{
    std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();
    std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners();
    const ptrdiff_t gt0 = listeners->getGt0Index();

    if (deliverToBand(fixed, 0, belowZeroEnd(gt0), onEvent)) {
        return;
    }

    // Without a running scene there are no cameras to go through, and the scene-graph band is
    // passed over; the fixed bands are still served.
    Scene* scene = getRunningScene();
    if (sceneGraph && !sceneGraph->empty() && scene) {
        // Eligibility is decided once for the whole band: pausing or
        // disabling during the band does not take effect until the next
        // event, unregistering does (the delivery checks it).
        std::vector<EventListener*> eligible;
        // The copied pointers stay valid through the band: a listener removed meanwhile keeps its
        // stored reference until the cleanup of the outermost dispatch.
        eligible.reserve(sceneGraph->size());
        for (EventListener* l : *sceneGraph) {
            if (isEligible(l)) {
                eligible.push_back(l);
            }
        }
        // Held for the walk: a callback may take a camera out of the scene.
        std::vector<Camera*> cameras = scene->getCameras();
        for (Camera* camera : cameras) {
            camera->retain();
        }
        bool stop = false;
        // The cameras are taken from the last in the scene's list to the first. A listener is
        // offered the event once for each visible camera whose flag its node's mask contains, so a
        // node seen by two cameras can be served twice unless a callback ends the walk.
        for (auto it = cameras.rbegin(); it != cameras.rend() && !stop; ++it) {
            Camera* camera = *it;
            if (!camera->isVisible()) {
                continue;
            }
            // Set before the callbacks so that they can ask which camera this pass belongs to; it
            // is reset to null after the band.
            Camera::setVisitingCamera(camera);
            const unsigned short flag = camera->getCameraFlag();
            for (EventListener* l : eligible) {
                Node* node = nodeOf(l);
                // The node is null once a callback has removed the listener during this band;
                // there is then no mask to test.
                if (!node || (node->getCameraMask() & flag) == 0) {
                    continue;
                }
                if (onEvent(l)) {
                    stop = true;
                    break;
                }
            }
        }
        Camera::setVisitingCamera(nullptr);
        for (Camera* camera : cameras) {
            camera->release();
        }
        if (stop) {
            return;
        }
    }

    deliverToBand(fixed, static_cast<size_t>(gt0), fixedEnd(fixed), onEvent);
}

void EventDispatcher::dispatchEvent(Event* event)
{
    if (!_isEnabled || !event) {
        return;
    }
    // Order matters: node marks become identifier marks here, sortEventListeners uses them up
    // below, and only then are the vectors walked. The guard is taken before a callback can run,
    // so listeners that callbacks add or remove are deferred.
    updateDirtyFlagForSceneGraph();
    DispatchGuard guard(_inDispatch);

    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        return;
    }

    const std::string* id = listenerIDForEvent(event);
    if (!id) {
        return;
    }
    sortEventListeners(*id);
    auto it = _listenerMap.find(*id);
    if (it != _listenerMap.end()) {
        // The target is null for a fixed-priority listener. Returning isStopped lets a callback
        // that stops the event end the walk over all bands.
        Delivery onEvent = [event](EventListener* l) {
            event->setCurrentTarget(l->getAssociatedNode());
            if (const auto& forward = l->getOnEvent()) {
                forward(event);
            }
            return event->isStopped();
        };
        // Mouse events share the touch route, so their scene-graph listeners are filtered by
        // camera; for the other events cameras play no part.
        if (event->getType() == Event::Type::MOUSE) {
            dispatchTouchEventToListeners(it->second, onEvent);
        } else {
            dispatchEventToListeners(it->second, onEvent);
        }
    }
    // In an outermost dispatch the count is 1 here, and what the callbacks queued is applied; in a
    // nested one the call returns at once.
    updateListeners(event);
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData)
{
    // The event lives on the stack for this call only, so a listener must not keep a pointer to it
    // or to its name.
    EventCustom event(eventName);
    event.setUserData(optionalUserData);
    dispatchEvent(&event);
}

// Offers each touch by itself to the one-by-one listeners, then hands the touches that were not
// swallowed to the all-at-once listeners as one group. Both vectors are looked up once; the
// pointers hold because the open dispatch defers additions and erasures to the cleanup.
void EventDispatcher::dispatchTouchEvent(EventTouch* event)
{
    sortEventListeners(EventListenerTouchOneByOne::LISTENER_ID);
    sortEventListeners(EventListenerTouchAllAtOnce::LISTENER_ID);

    auto oneByOneIt = _listenerMap.find(EventListenerTouchOneByOne::LISTENER_ID);
    auto allAtOnceIt = _listenerMap.find(EventListenerTouchAllAtOnce::LISTENER_ID);
    EventListenerVector* oneByOneListeners = oneByOneIt != _listenerMap.end() ? oneByOneIt->second : nullptr;
    EventListenerVector* allAtOnceListeners = allAtOnceIt != _listenerMap.end() ? allAtOnceIt->second : nullptr;
    if (!oneByOneListeners && !allAtOnceListeners) {
        return;
    }

    // Swallowed touches are taken out of this set, which the all-at-once
    // listeners receive; without any of them there is nothing to keep.
    const bool isNeedsMutableSet = oneByOneListeners && allAtOnceListeners;
    const std::vector<Touch*> originalTouches = event->getTouches();
    std::vector<Touch*> mutableTouches = originalTouches;
    // Position of the current touch in mutableTouches. With T1, T2, T3 and T1 swallowed, T1 is
    // erased at 0 and the position stays 0, which is now T2; if T2 is not swallowed, the position
    // moves to 1, which is T3.
    size_t mutablePosition = 0;

    if (oneByOneListeners) {
        for (Touch* touch : originalTouches) {
            bool isSwallowed = false;
            Delivery onTouchEvent = [&](EventListener* l) -> bool {
                auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
                // The eligible list of the scene-graph band was made before the callbacks ran, so
                // one of them may have removed this listener since.
                if (!listener->isRegistered()) {
                    return false;
                }
                event->setCurrentTarget(listener->getAssociatedNode());

                bool isClaimed = false;
                const EventTouch::EventCode code = event->getEventCode();
                if (code == EventTouch::EventCode::BEGAN) {
                    if (listener->onTouchBegan) {
                        isClaimed = listener->onTouchBegan(touch, event);
                        // The claim decides who receives the later phases of this touch, so a
                        // listener that returned false, or was removed in its own callback, gets
                        // no entry.
                        if (isClaimed && listener->isRegistered()) {
                            listener->_claimedTouches.push_back(touch);
                        }
                    }
                } else {
                    auto& claimed = listener->_claimedTouches;
                    // A listener without a recorded claim on this touch gets no callback for the
                    // later phases, and the touch passes on to the next one.
                    if (std::find(claimed.begin(), claimed.end(), touch) != claimed.end()) {
                        isClaimed = true;
                        switch (code) {
                        case EventTouch::EventCode::MOVED:
                            if (listener->onTouchMoved) {
                                listener->onTouchMoved(touch, event);
                            }
                            break;
                        case EventTouch::EventCode::ENDED:
                        case EventTouch::EventCode::CANCELLED: {
                            const auto& callback = code == EventTouch::EventCode::ENDED ? listener->onTouchEnded
                                                                                        : listener->onTouchCancelled;
                            if (callback) {
                                callback(touch, event);
                            }
                            // The claim ends with the touch, so a later touch that uses the same
                            // object needs a new claim. isClaimed stays true, and a swallowing
                            // listener thus keeps this last phase from the others too.
                            if (listener->isRegistered()) {
                                // Found again: the callback may have changed the list.
                                eraseOne(claimed, touch);
                            }
                            break;
                        }
                        default:
                            break;
                        }
                    }
                }

                if (event->isStopped()) {
                    // The cleanup may erase entries or free the very vector being walked, so true
                    // must follow at once: it makes the loops above leave without reading that
                    // vector again. In a nested dispatch the cleanup does nothing.
                    updateListeners(event);
                    return true;
                }
                // Swallowing ends the walk for this touch in any case; the erase is needed only
                // when there are all-at-once listeners to receive the remainder.
                if (isClaimed && listener->isRegistered() && listener->isSwallowTouches()) {
                    if (isNeedsMutableSet && mutablePosition < mutableTouches.size()) {
                        mutableTouches.erase(mutableTouches.begin() + static_cast<ptrdiff_t>(mutablePosition));
                        isSwallowed = true;
                    }
                    return true;
                }
                return false;
            };

            dispatchTouchEventToListeners(oneByOneListeners, onTouchEvent);
            // In an outermost dispatch the callback has already run the cleanup, and the vector
            // pointers taken above may be dead, so nothing further may use them.
            if (event->isStopped()) {
                return;
            }
            if (!isSwallowed) {
                ++mutablePosition;
            }
        }
    }

    // If every touch was swallowed the group is empty, and these listeners hear nothing of the
    // event.
    if (allAtOnceListeners && !mutableTouches.empty()) {
        Delivery onTouchesEvent = [&](EventListener* l) -> bool {
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l);
            if (!listener->isRegistered()) {
                return false;
            }
            event->setCurrentTarget(listener->getAssociatedNode());
            // Stays null for a phase without a case; a phase for which the listener set no
            // callback is skipped as well.
            const EventListenerTouchAllAtOnce::ccTouchesCallback* callback = nullptr;
            switch (event->getEventCode()) {
            case EventTouch::EventCode::BEGAN:
                callback = &listener->onTouchesBegan;
                break;
            case EventTouch::EventCode::MOVED:
                callback = &listener->onTouchesMoved;
                break;
            case EventTouch::EventCode::ENDED:
                callback = &listener->onTouchesEnded;
                break;
            case EventTouch::EventCode::CANCELLED:
                callback = &listener->onTouchesCancelled;
                break;
            default:
                break;
            }
            if (callback && *callback) {
                (*callback)(mutableTouches, event);
            }
            if (event->isStopped()) {
                updateListeners(event);
                return true;
            }
            return false;
        };
        dispatchTouchEventToListeners(allAtOnceListeners, onTouchesEvent);
        if (event->isStopped()) {
            return;
        }
    }

    updateListeners(event);
}

// ---- cleanup ----

void EventDispatcher::updateListeners(Event* event)
{
    // In a nested dispatch the outer one is still walking vectors by index, so the changes wait
    // for it. A count of 1 is the outermost dispatch itself.
    if (_inDispatch > 1) {
        return;
    }

    // Declared first, so the purged listeners are released last, once the maps and the pending
    // lists are settled.
    DeferredReleases releases;
    // Erases the unregistered listeners of one identifier. A listener removed and registered again
    // in the same dispatch counts as registered, so it stays here and forceAddEventListener deals
    // with it as a stale entry.
    auto purge = [&](const EventListener::ListenerID& listenerID) {
        auto it = _listenerMap.find(listenerID);
        if (it == _listenerMap.end()) {
            return;
        }
        EventListenerVector* listeners = it->second;
        auto purgeList = [&](std::vector<EventListener*>* list) {
            for (auto iter = list->begin(); iter != list->end();) {
                EventListener* l = *iter;
                if (!l->isRegistered()) {
                    // The stored reference passes to `releases` here; left in the removal list,
                    // the listener would be released again by cleanToRemovedListeners.
                    eraseOne(_toRemovedListeners, l);
                    iter = list->erase(iter);
                    releases.add(l);
                } else {
                    ++iter;
                }
            }
        };
        if (auto* list = listeners->getSceneGraphPriorityListeners()) {
            purgeList(list);
            if (list->empty()) {
                listeners->clearSceneGraphListeners();
            }
        }
        if (auto* list = listeners->getFixedPriorityListeners()) {
            purgeList(list);
            if (list->empty()) {
                listeners->clearFixedListeners();
            }
        }
    };

    if (event->getType() == Event::Type::TOUCH) {
        purge(EventListenerTouchOneByOne::LISTENER_ID);
        purge(EventListenerTouchAllAtOnce::LISTENER_ID);
    } else if (const std::string* id = listenerIDForEvent(event)) {
        purge(*id);
    }

    eraseEmptyListenerVectors();

    // Pending listeners are stored before the removal list is worked through, because
    // forceAddEventListener takes the ones registered again off that list. Their references were
    // already taken in addEventListener.
    if (!_toAddedListeners.empty()) {
        for (EventListener* listener : _toAddedListeners) {
            forceAddEventListener(listener);
        }
        _toAddedListeners.clear();
    }
    if (!_toRemovedListeners.empty()) {
        cleanToRemovedListeners();
        // Removals of other identifiers can empty a vector only now; an
        // identifier without listeners must not answer hasEventListener.
        eraseEmptyListenerVectors();
    }
}

void EventDispatcher::eraseEmptyListenerVectors()
{
    for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
        if (it->second->empty()) {
            // The dirty flag goes with its identifier; a listener registered under it later sets a
            // new one.
            _priorityDirtyFlagMap.erase(it->first);
            delete it->second;
            it = _listenerMap.erase(it);
        } else {
            ++it;
        }
    }
}

// Handles the removed listeners that the purge did not reach, those of identifiers other than the
// dispatched event's. It does not test registration, so a listener registered again must have left
// the list before.
void EventDispatcher::cleanToRemovedListeners()
{
    DeferredReleases releases;
    for (EventListener* l : _toRemovedListeners) {
        releases.add(l);
        auto it = _listenerMap.find(l->getListenerID());
        if (it == _listenerMap.end()) {
            continue;
        }
        EventListenerVector* listeners = it->second;
        if (auto* list = listeners->getSceneGraphPriorityListeners(); list && eraseOne(*list, l)) {
            if (list->empty()) {
                listeners->clearSceneGraphListeners();
            }
        } else if (auto* fixed = listeners->getFixedPriorityListeners(); fixed && eraseOne(*fixed, l)) {
            if (fixed->empty()) {
                listeners->clearFixedListeners();
            }
        }
    }
    // Cleared before `releases` goes out of scope, so destructors that call back into the
    // dispatcher do not meet entries already handled.
    _toRemovedListeners.clear();
}

} // namespace fw
