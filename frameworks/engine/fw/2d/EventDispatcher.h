// Keeps the registered event listeners under their listener identifiers,
// delivers events to them in priority order, and defers the additions and
// removals that callbacks make while a delivery runs.
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/EventListener.h"
#include "base/Ref.h"

namespace fw {

class Event;
class EventCustom;
class EventListenerCustom;

class EventDispatcher : public Ref {
public:
    EventDispatcher();
    // Removes every listener, the internal ones included.
    ~EventDispatcher() override;

    // Ordered among the fixed-priority listeners of its identifier: negative
    // priorities before the scene-graph listeners, positive ones after.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // Creates a custom listener for the name and registers it with priority 1.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForType(EventListener::Type listenerType);
    void removeCustomEventListeners(const std::string& customEventName);
    // Keeps the listeners of the internal identifiers (coming to foreground,
    // going to background, renderer recreated).
    void removeAllEventListeners();

    void setPriority(EventListener* listener, int fixedPriority);

    // A disabled dispatcher drops every event.
    void setEnabled(bool isEnabled) { _isEnabled = isEnabled; }
    bool isEnabled() const { return _isEnabled; }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

    bool hasEventListener(const EventListener::ListenerID& listenerID) const;

protected:
    enum class DirtyFlag {
        NONE = 0,
        FIXED_PRIORITY = 1 << 0,
        SCENE_GRAPH_PRIORITY = 1 << 1,
        ALL = FIXED_PRIORITY | SCENE_GRAPH_PRIORITY,
    };

    // The listeners of one identifier: fixed-priority ones and those ordered
    // by the scene graph (priority 0). Neither retains its listeners.
    class EventListenerVector {
    public:
        EventListenerVector() = default;
        ~EventListenerVector();
        EventListenerVector(const EventListenerVector&) = delete;
        EventListenerVector& operator=(const EventListenerVector&) = delete;

        size_t size() const;
        bool empty() const;
        void push_back(EventListener* item);
        void clearSceneGraphListeners();
        void clearFixedListeners();

        std::vector<EventListener*>* getFixedPriorityListeners() const { return _fixedListeners; }
        std::vector<EventListener*>* getSceneGraphPriorityListeners() const { return _sceneGraphListeners; }
        ptrdiff_t getGt0Index() const { return _gt0Index; }
        void setGt0Index(ptrdiff_t index) { _gt0Index = index; }

    private:
        std::vector<EventListener*>* _fixedListeners = nullptr;
        std::vector<EventListener*>* _sceneGraphListeners = nullptr;
        ptrdiff_t _gt0Index = 0;
    };

    void addEventListener(EventListener* listener);
    void forceAddEventListener(EventListener* listener);
    void setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag);
    void removeEventListenersForListenerID(const EventListener::ListenerID& listenerID);
    void sortEventListeners(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID);
    // Walks the three bands; a listener that stops the event ends the walk.
    void dispatchEventToListeners(EventListenerVector* listeners, Event* event);
    void updateListeners(Event* event);
    void cleanToRemovedListeners();

    std::unordered_map<EventListener::ListenerID, EventListenerVector*> _listenerMap;
    std::unordered_map<EventListener::ListenerID, DirtyFlag> _priorityDirtyFlagMap;
    std::vector<EventListener*> _toAddedListeners;
    std::vector<EventListener*> _toRemovedListeners;
    int _inDispatch = 0;
    bool _isEnabled = false;
    std::set<std::string> _internalCustomListenerIDs;
};

} // namespace fw
