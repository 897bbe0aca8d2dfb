// Keeps the registered event listeners under their listener identifiers,
// delivers events to them in priority order (negative fixed priorities, then
// the scene-graph listeners from the topmost node down, then positive fixed
// priorities), and defers the additions and removals that callbacks make
// while a delivery runs.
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
class EventTouch;
class Node;
class Scene;

class EventDispatcher : public Ref {
public:
    EventDispatcher();
    // Removes every listener, the internal ones included.
    ~EventDispatcher() override;

    // Ordered by the node's place in the drawing order: the node drawn last
    // is served first. Silent until the node is running (or resumed).
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Ordered among the fixed-priority listeners of its identifier: negative
    // priorities before the scene-graph listeners, positive ones after. 0 is
    // reserved for scene-graph listeners and refused.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // Creates a custom listener for the name and registers it with priority 1.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    // The built-in identifiers of touch, keyboard, mouse and acceleration;
    // any other type removes nothing.
    void removeEventListenersForType(EventListener::Type listenerType);
    void removeCustomEventListeners(const std::string& customEventName);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    // Keeps the listeners of the internal identifiers (coming to foreground,
    // going to background, renderer recreated).
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    // Only for registered fixed-priority listeners.
    void setPriority(EventListener* listener, int fixedPriority);

    // A disabled dispatcher drops every event.
    void setEnabled(bool isEnabled) { _isEnabled = isEnabled; }
    bool isEnabled() const { return _isEnabled; }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

    // Whether the identifier has a listener vector (pending registrations do
    // not count; removals made during a dispatch count until its cleanup).
    bool hasEventListener(const EventListener::ListenerID& listenerID) const;

    // The node's (and its descendants') order among scene-graph listeners
    // must be rebuilt: their Z order or running state changed.
    void setDirtyForNode(Node* node);

    // Where the dispatchers read the running scene, which orders the
    // scene-graph listeners and gives touches their cameras: the director
    // hands its running-scene slot when it starts and takes it back before
    // it goes. Without one (null) no dispatcher sees a running scene.
    static void setRunningSceneSource(Scene* const* runningScene);
    static Scene* const* getRunningSceneSource();
    static Scene* getRunningScene();

protected:
    // Pausing and resuming share one walk; a resumed node's listeners are
    // sorted again before the next dispatch.
    void setPausedForTarget(Node* target, bool paused, bool recursive);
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

    // Answers true to end the walk.
    using Delivery = std::function<bool(EventListener*)>;

    void addEventListener(EventListener* listener);
    void forceAddEventListener(EventListener* listener);
    void associateNodeAndEventListener(Node* node, EventListener* listener);
    void dissociateNodeAndEventListener(Node* node, EventListener* listener);
    void setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag);
    void removeEventListenersForListenerID(const EventListener::ListenerID& listenerID);

    void sortEventListeners(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID, Node* rootNode);
    void visitTarget(Node* node, bool isRootNode);
    void updateDirtyFlagForSceneGraph();

    // The three bands in order.
    void dispatchEventToListeners(EventListenerVector* listeners, const Delivery& onEvent);
    // The same, with the scene-graph band walked once per visible camera of
    // the running scene, from the camera drawn last to the first.
    void dispatchTouchEventToListeners(EventListenerVector* listeners, const Delivery& onEvent);
    void dispatchTouchEvent(EventTouch* event);

    // The cleanup of the outermost dispatch.
    void updateListeners(Event* event);
    void cleanToRemovedListeners();
    void eraseEmptyListenerVectors();

    std::unordered_map<EventListener::ListenerID, EventListenerVector*> _listenerMap;
    std::unordered_map<EventListener::ListenerID, DirtyFlag> _priorityDirtyFlagMap;
    std::unordered_map<Node*, std::vector<EventListener*>*> _nodeListenersMap;
    std::unordered_map<Node*, int> _nodePriorityMap;
    // Scratch of the scene walk, empty between sorts.
    std::unordered_map<float, std::vector<Node*>> _globalZOrderNodeMap;
    std::vector<EventListener*> _toAddedListeners;
    std::vector<EventListener*> _toRemovedListeners;
    std::set<Node*> _dirtyNodes;
    int _inDispatch = 0;
    bool _isEnabled = false;
    int _nodePriorityIndex = 0;
    std::set<std::string> _internalCustomListenerIDs;
};

} // namespace fw
