/*
 * Listeners are filed by identifier, with one list for fixed priorities and one for the scene
 * graph, and an event is turned into an identifier to find them. A delivery re-sorts the fixed
 * list if it is marked dirty, then calls the listeners band by band. While _inDispatch is above
 * zero, additions wait in _toAddedListeners and removals only unregister; the outermost dispatch
 * applies both in updateListeners. The dispatcher holds one reference for a listener it has filed
 * or queued, so code that takes one out must also release it.
 */
#include "2d/EventDispatcher.h"

#include <algorithm>

#include "base/Event.h"
#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"

namespace fw {

namespace {

// These texts are keys into _listenerMap, so an event reaches a listener only if the listener's
// own identifier has exactly the same text.
const char* const kTouchOneByOneID = "__fw_touch_one_by_one";
const char* const kTouchAllAtOnceID = "__fw_touch_all_at_once";
const char* const kKeyboardID = "__fw_keyboard";
const char* const kMouseID = "__fw_mouse";
const char* const kAccelerationID = "__fw_acceleration";
const char* const kFocusID = "__fw_focus_event";

// The identifier an event is delivered under; null for touches, which are
// served under the two touch identifiers by the touch dispatch.
const std::string* listenerIDForEvent(Event* event)
{
    // Static, because the function returns their addresses. For a custom event the result points
    // at the event's own name instead, so it must not be used after the event is gone.
    static const std::string keyboard(kKeyboardID);
    static const std::string mouse(kMouseID);
    static const std::string acceleration(kAccelerationID);
    static const std::string focus(kFocusID);
    static const std::string controller("__fw_controller");
    switch (event->getType()) {
    case Event::Type::KEYBOARD: return &keyboard;
    case Event::Type::MOUSE: return &mouse;
    case Event::Type::ACCELERATION: return &acceleration;
    case Event::Type::FOCUS: return &focus;
    case Event::Type::GAME_CONTROLLER: return &controller;
    case Event::Type::CUSTOM: return &static_cast<EventCustom*>(event)->getEventName();
    default: return nullptr;
    }
}

// Increments the in-dispatch counter for the lifetime of one dispatch, also
// when a callback throws.
class DispatchGuard {
public:
    explicit DispatchGuard(int& count) : _count(count) { ++_count; }
    ~DispatchGuard() { --_count; }
    // A copy would decrement the counter a second time for a single increment.
    DispatchGuard(const DispatchGuard&) = delete;
    DispatchGuard& operator=(const DispatchGuard&) = delete;

private:
    // A reference, so that the dispatcher's own counter changes and callbacks see the new value.
    int& _count;
};

bool hasFlag(int flags, int flag) { return (flags & flag) != 0; }

} // namespace

// ---- EventListenerVector ----

EventDispatcher::EventListenerVector::~EventListenerVector()
{
    // Frees only the two vectors. The listeners in them are not released here, so that has to
    // happen before the object is deleted.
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
    // A reference to the member pointer, so a list created below is stored in the object. Priority
    // 0 selects the scene-graph list; -1 and 1 both go to the fixed list.
    std::vector<EventListener*>*& list = listener->getFixedPriority() == 0 ? _sceneGraphListeners : _fixedListeners;
    if (!list) {
        list = new std::vector<EventListener*>();
        list->reserve(100);
    }
    list->push_back(listener);
}

// Drops the vector without touching its elements; updateListeners and cleanToRemovedListeners call
// this only once the list is empty. The null pointer makes push_back create a new list when it
// next needs one.
void EventDispatcher::EventListenerVector::clearSceneGraphListeners()
{
    delete _sceneGraphListeners;
    _sceneGraphListeners = nullptr;
}

void EventDispatcher::EventListenerVector::clearFixedListeners()
{
    delete _fixedListeners;
    _fixedListeners = nullptr;
}

// ---- EventDispatcher ----

EventDispatcher::EventDispatcher()
{
    _toAddedListeners.reserve(50);
    _toRemovedListeners.reserve(50);
    _internalCustomListenerIDs.insert("event_come_to_foreground");
    _internalCustomListenerIDs.insert("event_come_to_background");
    _internalCustomListenerIDs.insert("event_renderer_recreated");
}

EventDispatcher::~EventDispatcher()
{
    // Emptied first, since removeAllEventListeners spares the identifiers in this set and would
    // otherwise leave their listeners registered.
    _internalCustomListenerIDs.clear();
    removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority)
{
    // A null or unavailable listener is ignored without any report to the caller.
    if (!listener || !listener->checkAvailable()) {
        return;
    }
    // The state is set before filing, because push_back reads the priority to choose the list and
    // deliver skips a listener that is paused or not registered.
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    listener->setPaused(false);
    addEventListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback)
{
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    // Priority 1 puts the listener in the last band, after negative priorities and the scene-graph
    // listeners.
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::addEventListener(EventListener* listener)
{
    // Filing at once during a dispatch could grow a vector that is being walked. A queued listener
    // therefore misses the event in progress and is filed by updateListeners when the outermost
    // dispatch ends.
    if (_inDispatch == 0) {
        forceAddEventListener(listener);
    } else {
        _toAddedListeners.push_back(listener);
    }
    // The one reference kept for the listener, whether it was filed or queued; moving it later
    // from the queue to a list does not retain it again.
    listener->retain();
}

void EventDispatcher::forceAddEventListener(EventListener* listener)
{
    const EventListener::ListenerID& id = listener->getListenerID();
    EventListenerVector* listeners = nullptr;
    auto it = _listenerMap.find(id);
    if (it == _listenerMap.end()) {
        listeners = new EventListenerVector();
        _listenerMap.emplace(id, listeners);
    } else {
        listeners = it->second;
    }
    listeners->push_back(listener);
    // The new listener went to the end of its list, so the order and the index of the first
    // non-negative priority may be stale until the next sort.
    setDirty(id, listener->getFixedPriority() == 0 ? DirtyFlag::SCENE_GRAPH_PRIORITY : DirtyFlag::FIXED_PRIORITY);
}

void EventDispatcher::setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag)
{
    auto it = _priorityDirtyFlagMap.find(listenerID);
    if (it == _priorityDirtyFlagMap.end()) {
        _priorityDirtyFlagMap.emplace(listenerID, flag);
    } else {
        // Marks add up rather than replace each other: FIXED_PRIORITY (1) combined with
        // SCENE_GRAPH_PRIORITY (2) gives 3, which is ALL.
        it->second = static_cast<DirtyFlag>(static_cast<int>(it->second) | static_cast<int>(flag));
    }
}

void EventDispatcher::removeEventListener(EventListener* listener)
{
    // A listener already waiting for removal is left alone, so a second call in the same dispatch
    // cannot queue it twice.
    if (!listener ||
        std::find(_toRemovedListeners.begin(), _toRemovedListeners.end(), listener) != _toRemovedListeners.end()) {
        return;
    }

    bool found = false;
    auto removeFrom = [&](std::vector<EventListener*>* list) {
        if (!list) {
            return;
        }
        auto iter = std::find(list->begin(), list->end(), listener);
        if (iter == list->end()) {
            return;
        }
        // Keeps the listener alive for the code after this lambda, which still asks it for its
        // identifier. With one reference held by the dispatcher, the count goes 1, 2, then 1 after
        // the list lets go, and 0 at the release before the return.
        listener->retain();
        listener->setRegistered(false);
        listener->setAssociatedNode(nullptr);
        if (_inDispatch == 0) {
            list->erase(iter);
            listener->release();
        } else {
            // The listener stays in its list, now unregistered, so the running walk keeps its
            // indexes and skips it. The list's reference is given up later, in updateListeners or
            // cleanToRemovedListeners.
            _toRemovedListeners.push_back(listener);
        }
        found = true;
    };

    for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
        EventListenerVector* listeners = it->second;
        removeFrom(listeners->getSceneGraphPriorityListeners());
        if (found) {
            setDirty(listener->getListenerID(), DirtyFlag::SCENE_GRAPH_PRIORITY);
        } else {
            removeFrom(listeners->getFixedPriorityListeners());
            if (found) {
                // Removal can shift the first non-negative index. With priorities -1 and 3 it is
                // 1; once -1 is gone it must become 0, or 3 would be called ahead of the
                // scene-graph listeners.
                setDirty(listener->getListenerID(), DirtyFlag::FIXED_PRIORITY);
            }
        }
        // Drops the vector and its dirty mark together, including a mark set just above, so no
        // mark outlives the listeners it refers to.
        if (listeners->empty()) {
            _priorityDirtyFlagMap.erase(it->first);
            delete listeners;
            it = _listenerMap.erase(it);
        } else {
            ++it;
        }
        if (found) {
            listener->release();
            return;
        }
    }

    // Not filed in any list, so it may still be waiting from an addition made during this
    // dispatch. Taking it off the queue gives up the reference from addEventListener.
    auto pending = std::find(_toAddedListeners.begin(), _toAddedListeners.end(), listener);
    if (pending != _toAddedListeners.end()) {
        listener->setRegistered(false);
        _toAddedListeners.erase(pending);
        listener->release();
    }
}

void EventDispatcher::removeEventListenersForListenerID(const EventListener::ListenerID& listenerID)
{
    auto it = _listenerMap.find(listenerID);
    if (it != _listenerMap.end()) {
        EventListenerVector* listeners = it->second;
        auto removeAll = [this](std::vector<EventListener*>* list) {
            if (!list) {
                return;
            }
            for (auto iter = list->begin(); iter != list->end();) {
                EventListener* l = *iter;
                l->setRegistered(false);
                l->setAssociatedNode(nullptr);
                // Outside a dispatch the listener is erased and released at once. During one it is
                // only unregistered, and the vector and its map entry stay because a walk may be
                // using them.
                if (_inDispatch == 0) {
                    iter = list->erase(iter);
                    l->release();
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

    // Queued additions under the same identifier go too, even if nothing is filed there yet;
    // otherwise they would appear once the dispatch ends.
    for (auto iter = _toAddedListeners.begin(); iter != _toAddedListeners.end();) {
        if ((*iter)->getListenerID() == listenerID) {
            (*iter)->setRegistered(false);
            (*iter)->release();
            iter = _toAddedListeners.erase(iter);
        } else {
            ++iter;
        }
    }
}

void EventDispatcher::removeEventListenersForType(EventListener::Type listenerType)
{
    switch (listenerType) {
    case EventListener::Type::TOUCH_ONE_BY_ONE: removeEventListenersForListenerID(kTouchOneByOneID); break;
    case EventListener::Type::TOUCH_ALL_AT_ONCE: removeEventListenersForListenerID(kTouchAllAtOnceID); break;
    case EventListener::Type::KEYBOARD: removeEventListenersForListenerID(kKeyboardID); break;
    case EventListener::Type::MOUSE: removeEventListenersForListenerID(kMouseID); break;
    case EventListener::Type::ACCELERATION: removeEventListenersForListenerID(kAccelerationID); break;
    // Other types are left untouched here; custom listeners are removed by event name through
    // removeCustomEventListeners.
    default: break;
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& customEventName)
{
    removeEventListenersForListenerID(customEventName);
}

void EventDispatcher::removeAllEventListeners()
{
    bool cleanMap = true;
    // The identifiers are copied first, because each removal may erase its entry from the map
    // being read.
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
        for (auto& entry : _listenerMap) {
            delete entry.second;
        }
        _listenerMap.clear();
    }
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority)
{
    if (!listener) {
        return;
    }
    for (auto& entry : _listenerMap) {
        std::vector<EventListener*>* fixed = entry.second->getFixedPriorityListeners();
        // Only listeners in a fixed-priority list are looked for; one ordered by the scene graph
        // is left as it is. The new order takes effect at the next sort, not here.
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
    return _listenerMap.find(listenerID) != _listenerMap.end();
}

void EventDispatcher::sortEventListeners(const EventListener::ListenerID& listenerID)
{
    auto it = _priorityDirtyFlagMap.find(listenerID);
    if (it == _priorityDirtyFlagMap.end() || it->second == DirtyFlag::NONE) {
        return;
    }
    const int flags = static_cast<int>(it->second);
    // Reset before sorting, so further dispatches under this identifier skip the work until
    // setDirty marks it again.
    it->second = DirtyFlag::NONE;
    if (hasFlag(flags, static_cast<int>(DirtyFlag::FIXED_PRIORITY))) {
        sortEventListenersOfFixedPriority(listenerID);
    }
    // Listeners ordered by their node keep their registration order until
    // the scene-graph walk orders them.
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
    // std::sort needs no scratch memory, so a re-sort during a frame allocates nothing.
    std::sort(fixed->begin(), fixed->end(), [](const EventListener* a, const EventListener* b) {
        return a->getFixedPriority() < b->getFixedPriority();
    });
    // Counts the leading negative priorities, which the sort has put first. Priorities -2, -1, 1
    // and 5 give index 2: the first two run before the scene-graph listeners and the other two
    // after them. With no negative priority the index is 0.
    ptrdiff_t index = 0;
    for (EventListener* l : *fixed) {
        if (l->getFixedPriority() >= 0) {
            break;
        }
        ++index;
    }
    it->second->setGt0Index(index);
}

void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners, Event* event)
{
    auto deliver = [event](EventListener* l) {
        // Checked just before each call, so a listener that an earlier callback disabled, paused
        // or removed no longer gets this event. Returning false lets the walk go on.
        if (!l->isEnabled() || l->isPaused() || !l->isRegistered()) {
            return false;
        }
        // Null for listeners added with a fixed priority, since that path clears their node.
        event->setCurrentTarget(l->getAssociatedNode());
        if (l->getOnEvent()) {
            l->getOnEvent()(event);
        }
        return event->isStopped();
    };

    std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();
    std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners();
    const ptrdiff_t gt0 = listeners->getGt0Index();

    // The vectors are not changed during a dispatch (additions wait in the
    // pending list, removals only unregister), so indexes stay valid.
    if (fixed) {
        for (ptrdiff_t i = 0; i < gt0 && i < static_cast<ptrdiff_t>(fixed->size()); ++i) {
            if (deliver((*fixed)[static_cast<size_t>(i)])) {
                return;
            }
        }
    }
    if (sceneGraph) {
        for (size_t i = 0; i < sceneGraph->size(); ++i) {
            if (deliver((*sceneGraph)[i])) {
                return;
            }
        }
    }
    if (fixed) {
        const size_t size = fixed->size();
        for (size_t i = static_cast<size_t>(gt0); i < size; ++i) {
            if (deliver((*fixed)[i])) {
                return;
            }
        }
    }
}

void EventDispatcher::dispatchEvent(Event* event)
{
    if (!_isEnabled || !event) {
        return;
    }
    // Must stand before any callback can run, so that changes made by callbacks are deferred. It
    // still counts during updateListeners, which therefore sees 1 in the outermost dispatch.
    DispatchGuard guard(_inDispatch);

    const std::string* id = listenerIDForEvent(event);
    if (!id) {
        // Touches are delivered by the touch dispatch, which the touch
        // listeners bring; until then no listener can take them.
        return;
    }
    sortEventListeners(*id);
    auto it = _listenerMap.find(*id);
    if (it != _listenerMap.end()) {
        dispatchEventToListeners(it->second, event);
    }
    updateListeners(event);
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData)
{
    EventCustom event(eventName);
    event.setUserData(optionalUserData);
    dispatchEvent(&event);
}

void EventDispatcher::updateListeners(Event* event)
{
    // A callback that dispatches another event brings the count to 2. The outer walk is still
    // using its lists then, so the cleanup is left to the outer dispatch.
    if (_inDispatch > 1) {
        return;
    }
    const std::string* id = listenerIDForEvent(event);
    if (id) {
        auto it = _listenerMap.find(*id);
        if (it != _listenerMap.end()) {
            EventListenerVector* listeners = it->second;
            auto purge = [this](std::vector<EventListener*>* list) {
                for (auto iter = list->begin(); iter != list->end();) {
                    EventListener* l = *iter;
                    if (!l->isRegistered()) {
                        // Taken off the removal queue as well, because cleanToRemovedListeners
                        // would otherwise release the same listener a second time.
                        auto removed = std::find(_toRemovedListeners.begin(), _toRemovedListeners.end(), l);
                        if (removed != _toRemovedListeners.end()) {
                            _toRemovedListeners.erase(removed);
                        }
                        iter = list->erase(iter);
                        l->release();
                    } else {
                        ++iter;
                    }
                }
            };
            if (auto* list = listeners->getSceneGraphPriorityListeners()) {
                purge(list);
                if (list->empty()) {
                    listeners->clearSceneGraphListeners();
                }
            }
            if (auto* list = listeners->getFixedPriorityListeners()) {
                purge(list);
                if (list->empty()) {
                    listeners->clearFixedListeners();
                }
            }
        }
    }

    // Looks at all identifiers, not just the one dispatched, and runs after the purge so that
    // vectors emptied by it are dropped too.
    for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
        if (it->second->empty()) {
            _priorityDirtyFlagMap.erase(it->first);
            delete it->second;
            it = _listenerMap.erase(it);
        } else {
            ++it;
        }
    }

    if (!_toAddedListeners.empty()) {
        for (EventListener* listener : _toAddedListeners) {
            // No retain here: the reference taken when the listener was queued now belongs to the
            // list.
            forceAddEventListener(listener);
        }
        _toAddedListeners.clear();
    }
    // What is left in this queue was removed under identifiers other than the one just purged, or
    // is still marked as registered.
    if (!_toRemovedListeners.empty()) {
        cleanToRemovedListeners();
    }
}

void EventDispatcher::cleanToRemovedListeners()
{
    for (EventListener* l : _toRemovedListeners) {
        auto it = _listenerMap.find(l->getListenerID());
        if (it == _listenerMap.end()) {
            l->release();
            continue;
        }
        bool found = false;
        EventListenerVector* listeners = it->second;
        // Pass 0 searches the scene-graph list and pass 1 the fixed list, stopping at the first
        // match, so one queued removal takes out one entry and releases it once.
        for (int pass = 0; pass < 2 && !found; ++pass) {
            std::vector<EventListener*>* list =
                pass == 0 ? listeners->getSceneGraphPriorityListeners() : listeners->getFixedPriorityListeners();
            if (!list) {
                continue;
            }
            auto iter = std::find(list->begin(), list->end(), l);
            if (iter != list->end()) {
                found = true;
                list->erase(iter);
                l->release();
                if (list->empty()) {
                    if (pass == 0) {
                        listeners->clearSceneGraphListeners();
                    } else {
                        listeners->clearFixedListeners();
                    }
                }
            }
        }
        if (!found) {
            l->release();
        }
    }
    _toRemovedListeners.clear();
}

} // namespace fw
