#include "2d/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <regex>

#include "2d/Action.h"
#include "2d/ActionManager.h"
#include "2d/Camera.h"
#include "2d/Component.h"
#include "2d/ComponentContainer.h"
#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "2d/core/FrameServices.h"
#include "base/RefAssign.h"
#include "base/ScriptSupport.h"
#include "base/Touch.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"

namespace fw {

namespace {

// Process-wide, never reset; the first arrival handed out is 1.
uint32_t s_globalOrderOfArrival = 0;

constexpr uint64_t kArrivalMask = 0xffffffffull;

int64_t makeSortKey(int z, uint32_t arrival)
{
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(z)) << 32) | arrival);
}

} // namespace

Node* Node::create()
{
    return createInitialized<Node>(&Node::init);
}

namespace {

// A pointer to a virtual member function as the Itanium C++ ABI lays it out
// (GCC and Clang on every platform the engine is built for): the slot of the
// function in its class's virtual table and a flag that it is virtual.
struct MemberFunctionPointer {
    uintptr_t ptr;
    ptrdiff_t adj;
};

// The byte offset of getNodeToParentTransform's entry in a virtual table, or
// -1 where the layout is not one known here (every node then asks).
ptrdiff_t localTransformSlot()
{
    using Getter = const Mat4& (Node::*)() const;
    static_assert(sizeof(Getter) == sizeof(MemberFunctionPointer), "an Itanium ABI member function pointer");
    const Getter getter = &Node::getNodeToParentTransform;
    MemberFunctionPointer raw;
    std::memcpy(&raw, &getter, sizeof(raw));
#if defined(__x86_64__) || defined(__i386__)
    // The flag is the low bit of ptr, which holds 1 + the offset.
    return (raw.ptr & 1u) != 0 ? static_cast<ptrdiff_t>(raw.ptr - 1) : -1;
#elif defined(__aarch64__) || defined(__arm__)
    // The flag is the low bit of adj; ptr holds the offset.
    return (raw.adj & 1) != 0 ? static_cast<ptrdiff_t>(raw.ptr) : -1;
#else
    return -1;
#endif
}

const ptrdiff_t s_localTransformSlot = localTransformSlot();

// The entry at that offset of a node's virtual table.
const void* localTransformEntry(const Node* node)
{
    const char* table = nullptr;
    std::memcpy(&table, static_cast<const void*>(node), sizeof(table));
    const void* entry = nullptr;
    std::memcpy(&entry, table + s_localTransformSlot, sizeof(entry));
    return entry;
}

// Node's own entry, read by the first node's constructor, while the object
// is still a plain node; null until then or where the layout is not known.
const void* nodesLocalTransform(const Node* constructing)
{
    static const void* const entry = s_localTransformSlot >= 0 ? localTransformEntry(constructing) : nullptr;
    return entry;
}

} // namespace

bool Node::usesNodesLocalTransform() const
{
    if (_localTransformKind == 0) {
        // Every node was constructed after the first, which read the entry.
        const void* own = nodesLocalTransform(this);
        _localTransformKind = own != nullptr && localTransformEntry(this) == own ? 1 : 2;
    }
    return _localTransformKind == 1;
}

Node::Node()
{
    nodesLocalTransform(this);
    const FrameServices& services = FrameServices::current();
    _director = services.director;
    _scheduler = services.scheduler;
    FW_SAFE_RETAIN(_scheduler);
    _actionManager = services.actionManager;
    FW_SAFE_RETAIN(_actionManager);
    _eventDispatcher = services.eventDispatcher;
    FW_SAFE_RETAIN(_eventDispatcher);

    ScriptEngineProtocol* engine = ScriptEngineManager::peekScriptEngine();
    _scriptType = engine ? engine->getScriptType() : kScriptTypeNone;
}

Node::~Node()
{
    if (_updateScriptHandler) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::peekScriptEngine()) {
            engine->removeScriptHandler(_updateScriptHandler);
        }
    }

    FW_SAFE_RELEASE_NULL(_userObject);
    FW_SAFE_RELEASE_NULL(_glProgramState);

    for (Node* child : _children) {
        child->_parent = nullptr;
    }

    removeAllComponents();
    delete _componentContainer;
    _componentContainer = nullptr;

    // Nothing may call back into a freed node.
    stopAllActions();
    unscheduleAllCallbacks();
    // Listeners: no event may be delivered to a freed node.
    if (_eventDispatcher) {
        _eventDispatcher->removeEventListenersForTarget(this);
    }
    FW_SAFE_RELEASE(_actionManager);
    FW_SAFE_RELEASE(_scheduler);
    FW_SAFE_RELEASE(_eventDispatcher);

    delete[] _additionalTransform;
    _additionalTransform = nullptr;
}

bool Node::init()
{
    return true;
}

std::string Node::getDescription() const
{
    char buf[48];
    std::snprintf(buf, sizeof(buf), "<Node | Tag = %d", _tag);
    return buf;
}

// ---------------------------------------------------------------- order

void Node::_setLocalZOrder(int z)
{
    _localZOrderAndArrival = makeSortKey(z, static_cast<uint32_t>(_localZOrderAndArrival & kArrivalMask));
    _localZOrder = z;
}

void Node::setLocalZOrder(int localZOrder)
{
    if (getLocalZOrder() == localZOrder) {
        return;
    }
    _setLocalZOrder(localZOrder);
    if (_parent) {
        _parent->reorderChild(this, localZOrder);
    }
    // Listeners: the drawing order, and so the delivery order, changed.
    if (_eventDispatcher) {
        _eventDispatcher->setDirtyForNode(this);
    }
}

void Node::setGlobalZOrder(float globalZOrder)
{
    if (_globalZOrder == globalZOrder) {
        return;
    }
    _globalZOrder = globalZOrder;
    // Listeners: the drawing order, and so the delivery order, changed.
    if (_eventDispatcher) {
        _eventDispatcher->setDirtyForNode(this);
    }
}

void Node::updateOrderOfArrival()
{
    _localZOrderAndArrival = makeSortKey(_localZOrder, ++s_globalOrderOfArrival);
}

void Node::reorderChild(Node* child, int localZOrder)
{
    if (!child) {
        return;
    }
    _reorderChildDirty = true;
    child->updateOrderOfArrival();
    child->_setLocalZOrder(localZOrder);
}

void Node::sortAllChildren()
{
    if (_reorderChildDirty) {
        std::sort(_children.begin(), _children.end(),
                  [](const Node* a, const Node* b) { return a->_localZOrderAndArrival < b->_localZOrderAndArrival; });
        _reorderChildDirty = false;
    }
}

// ---------------------------------------------------------------- tree

bool Node::canAdopt(const Node* child) const
{
    if (!child) {
        log("Node::addChild: the child is nullptr");
        return false;
    }
    if (child->_parent) {
        log("Node::addChild: the child already has a parent");
        return false;
    }
    // A node below itself would make the tree a cycle.
    for (const Node* n = this; n != nullptr; n = n->_parent) {
        if (n == child) {
            log("Node::addChild: a node cannot be added below itself");
            return false;
        }
    }
    return true;
}

void Node::addChild(Node* child)
{
    if (!canAdopt(child)) {
        return;
    }
    addChild(child, child->getLocalZOrder(), child->getName());
}

void Node::addChild(Node* child, int localZOrder)
{
    if (!canAdopt(child)) {
        return;
    }
    addChild(child, localZOrder, child->getName());
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    if (!canAdopt(child)) {
        return;
    }
    addChildHelper(child, localZOrder, tag, std::string(), true);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (!canAdopt(child)) {
        return;
    }
    addChildHelper(child, localZOrder, INVALID_TAG, name, false);
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag)
{
    if (_children.empty()) {
        _children.reserve(4);
    }
    _transformUpdated = true;
    _reorderChildDirty = true;
    _children.pushBack(child);
    child->_setLocalZOrder(localZOrder);
    if (setTag) {
        child->setTag(tag);
    } else {
        child->setName(name);
    }
    settleAddedChild(child);
}

void Node::settleAddedChild(Node* child)
{
    child->setParent(this);
    child->updateOrderOfArrival();

    if (_running) {
        child->onEnter();
        if (_transitionFinished) {
            child->onEnterTransitionDidFinish();
        }
    }

    if (_cascadeColorEnabled) {
        updateCascadeColor();
    }
    if (_cascadeOpacityEnabled) {
        updateCascadeOpacity();
    }
}

void Node::setName(const std::string& name)
{
    _name = name;
    _hashOfName = std::hash<std::string>()(name);
}

void Node::setParent(Node* parent)
{
    _parent = parent;
    _transformUpdated = true;
    _transformDirty = true;
    _inverseDirty = true;
}

Node* Node::getChildByTag(int tag) const
{
    for (Node* child : _children) {
        if (child && child->_tag == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    const size_t hash = std::hash<std::string>()(name);
    for (Node* child : _children) {
        if (child->_hashOfName == hash && child->_name == name) {
            return child;
        }
    }
    return nullptr;
}

namespace {

// One level of a name path: children of node whose whole name matches the
// first component; the rest of the path continues below each match. Returns
// true when the callback asked to stop.
bool searchByPath(const Node* node, const std::string& path, const std::function<bool(Node*)>& callback)
{
    const size_t slash = path.find('/');
    const bool hasRest = slash != std::string::npos;
    const std::string head = hasRest ? path.substr(0, slash) : path;
    const std::string rest = hasRest ? path.substr(slash + 1) : std::string();

    std::regex pattern;
    try {
        pattern = std::regex(head, std::regex_constants::ECMAScript);
    } catch (const std::regex_error&) {
        log("Node::enumerateChildren: '%s' is not a valid pattern; it matches nothing", head.c_str());
        return false;
    }

    // A copy keeps every child alive and in place while callbacks change the tree.
    const Vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        bool matched = false;
        try {
            matched = std::regex_match(child->getName(), pattern);
        } catch (const std::regex_error&) {
            matched = false; // a pattern too costly for this name
        }
        if (!matched) {
            continue;
        }
        if (hasRest) {
            if (searchByPath(child, rest, callback)) {
                return true;
            }
        } else if (callback(child)) {
            return true;
        }
    }
    return false;
}

bool searchRecursively(const Node* node, const std::string& path, const std::function<bool(Node*)>& callback)
{
    if (searchByPath(node, path, callback)) {
        return true;
    }
    const Vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        if (searchRecursively(child, path, callback)) {
            return true;
        }
    }
    return false;
}

} // namespace

void Node::enumerateChildren(const std::string& name, const std::function<bool(Node* node)>& callback) const
{
    if (!callback) {
        return;
    }
    const size_t length = name.length();
    std::string searchName = name;
    bool recursive = false;
    if (length >= 3) {
        size_t start = 0;
        if (name[0] == '/' && name[1] == '/') {
            recursive = true;
            start = 2;
        }
        searchName = name.substr(start);
        if (length >= 4 && name.compare(length - 3, 3, "/..") == 0) {
            searchName.erase(searchName.size() - std::min<size_t>(3, searchName.size()));
            searchName.insert(0, "[[:alnum:]]+/");
        }
    }
    if (recursive) {
        searchRecursively(this, searchName, callback);
    } else {
        searchByPath(this, searchName, callback);
    }
}
namespace {

// Children are kept sorted by their order key (a visit sorts them, and new
// ones arrive with the largest key), so a binary search finds a child; a list
// not sorted yet falls back to the scan.
ptrdiff_t indexOfChild(const Vector<Node*>& children, Node* child)
{
    if (child == nullptr) {
        return -1;
    }
    const int64_t key = child->getLocalZOrderAndArrival();
    ptrdiff_t low = 0;
    ptrdiff_t high = children.size();
    while (low < high) {
        const ptrdiff_t middle = low + (high - low) / 2;
        if (children.at(middle)->getLocalZOrderAndArrival() < key) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low < children.size() && children.at(low) == child) {
        return low;
    }
    return children.getIndex(child);
}

} // namespace

void Node::removeFromParent()
{
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (_parent) {
        _parent->removeChild(this, cleanup);
    }
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (_children.empty()) {
        return;
    }
    const ptrdiff_t index = indexOfChild(_children, child);
    if (index >= 0) {
        detachChild(_children, child, index, cleanup);
    }
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    }
}

void Node::removeChildByName(const std::string& name, bool cleanup)
{
    if (Node* child = getChildByName(name)) {
        removeChild(child, cleanup);
    }
}

void Node::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    detachAll(_children, cleanup);
}

void Node::detachAll(Vector<Node*>& list, bool doCleanup)
{
    // Indexed: a child's exit may remove a sibling, which then leaves the
    // list on its own.
    for (ptrdiff_t i = 0; i < list.size(); ++i) {
        detachChildSteps(list.at(i), doCleanup);
    }
    list.clear();
}

void Node::detachChildSteps(Node* child, bool doCleanup)
{
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) {
        child->cleanup();
    }
    child->setParent(nullptr);
}

void Node::detachChild(Vector<Node*>& list, Node* child, ptrdiff_t childIndex, bool doCleanup)
{
    detachChildSteps(child, doCleanup);
    // The exit callbacks may have changed the list; erase the child where it
    // is now, if it is still there.
    if (childIndex >= list.size() || list.at(childIndex) != child) {
        childIndex = list.getIndex(child);
    }
    if (childIndex >= 0) {
        list.eraseAt(childIndex);
    }
}

Scene* Node::getScene() const
{
    if (!_parent) {
        return nullptr;
    }
    const Node* root = _parent;
    while (root->_parent) {
        root = root->_parent;
    }
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// ---------------------------------------------------------------- visiting

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags)
{
    uint32_t flags = parentFlags;
    if (_transformUpdated) {
        flags |= FLAGS_TRANSFORM_DIRTY;
    }
    if (_contentSizeDirty) {
        flags |= FLAGS_CONTENT_SIZE_DIRTY;
    }
    if (flags & FLAGS_DIRTY_MASK) {
        // 2D parents and nodes (the usual case) multiply as 2D transforms.
        if (_transformDirty && !_additionalTransform && usesNodesLocalTransform()) {
            // A node that moved builds its new local matrix here, where the
            // product needs it, and leaves its own copy to be built when
            // something asks for it: a frame of moving sprites then writes
            // only their model-view matrices.
            Mat4 local;
            buildLocalTransform(&local);
            Mat4::multiplyAffine(parentTransform, local, &_modelViewTransform);
        } else {
            Mat4::multiplyAffine(parentTransform, getNodeToParentTransform(), &_modelViewTransform);
        }
    }
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible) {
        return;
    }
    if (_usingNormalizedPosition) {
        resolveNormalizedPosition(parentFlags);
    }

    Camera* camera = Camera::getVisitingCamera();
    const bool visibleByCamera = !camera || (camera->getCameraFlag() & _cameraMask) != 0;

    const uint32_t flags = visibleByCamera ? processParentFlags(parentTransform, parentFlags) : parentFlags;

    // Custom draw code and scripts read the node's matrix from the stack.
    _director->pushModelView(_modelViewTransform);

    visitChildren(renderer, flags, [&] {
        if (visibleByCamera) {
            draw(renderer, _modelViewTransform, flags);
        }
    });

    _director->popModelView();
}

void Node::visit()
{
    visit(_director->getRenderer(), _director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW),
          FLAGS_TRANSFORM_DIRTY);
}

void Node::draw()
{
    draw(_director->getRenderer(), _modelViewTransform, FLAGS_TRANSFORM_DIRTY);
}

// ---------------------------------------------------------------- life cycle

void Node::forEachChild(void (*call)(Node*))
{
    // By index, reading the size anew: a callback that adds a sibling must
    // not invalidate the walk, and the new sibling takes its turn too. Only
    // children that have this node as their parent: an armature's bones are
    // its children and also list their child bones, which the armature
    // reaches itself (a chain of bones would be entered over and over, as
    // deep as it is long).
    for (ptrdiff_t i = 0; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        if (child->_parent == this) {
            call(child);
        }
    }
}

void Node::onEnter()
{
    if (_onEnterCallback) {
        _onEnterCallback();
    }
    if (_componentContainer && !_componentContainer->isEmpty()) {
        _componentContainer->onEnter();
    }
    _transitionFinished = false;
    forEachChild([](Node* child) { child->onEnter(); });
    resume();
    _running = true;
    if (_scriptType == kScriptTypeLua) {
        ScriptEngineManager::sendNodeEvent(this, kNodeOnEnter);
    }
}

void Node::onEnterTransitionDidFinish()
{
    if (_onEnterTransitionDidFinishCallback) {
        _onEnterTransitionDidFinishCallback();
    }
    _transitionFinished = true;
    forEachChild([](Node* child) { child->onEnterTransitionDidFinish(); });
    if (_scriptType == kScriptTypeLua) {
        ScriptEngineManager::sendNodeEvent(this, kNodeOnEnterTransitionDidFinish);
    }
}

void Node::onExitTransitionDidStart()
{
    if (_onExitTransitionDidStartCallback) {
        _onExitTransitionDidStartCallback();
    }
    forEachChild([](Node* child) { child->onExitTransitionDidStart(); });
    if (_scriptType == kScriptTypeLua) {
        ScriptEngineManager::sendNodeEvent(this, kNodeOnExitTransitionDidStart);
    }
}

void Node::onExit()
{
    if (_onExitCallback) {
        _onExitCallback();
    }
    if (_componentContainer && !_componentContainer->isEmpty()) {
        _componentContainer->onExit();
    }
    pause();
    _running = false;
    forEachChild([](Node* child) { child->onExit(); });
    if (_scriptType == kScriptTypeLua) {
        ScriptEngineManager::sendNodeEvent(this, kNodeOnExit);
    }
}

void Node::cleanup()
{
    if (_scriptType == kScriptTypeLua) {
        ScriptEngineManager::sendNodeEvent(this, kNodeOnCleanup);
    }
    stopAllActions();
    unscheduleAllCallbacks();
    forEachChild([](Node* child) { child->cleanup(); });
}

void Node::pause()
{
    if (_scheduler) {
        _scheduler->pauseTarget(this);
    }
    if (_actionManager) {
        _actionManager->pauseTarget(this);
    }
    // Listeners: this node's alone; children pause on their own.
    if (_eventDispatcher) {
        _eventDispatcher->pauseEventListenersForTarget(this);
    }
}

void Node::resume()
{
    if (_scheduler) {
        _scheduler->resumeTarget(this);
    }
    if (_actionManager) {
        _actionManager->resumeTarget(this);
    }
    // Listeners: this node's alone; children resume on their own.
    if (_eventDispatcher) {
        _eventDispatcher->resumeEventListenersForTarget(this);
    }
}

void Node::update(float delta)
{
    if (_updateScriptHandler) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::peekScriptEngine()) {
            SchedulerScriptData data(_updateScriptHandler, delta, nullptr);
            ScriptEvent event(kScheduleEvent, &data);
            engine->sendEvent(&event);
        }
    }
    if (_componentContainer && !_componentContainer->isEmpty()) {
        _componentContainer->visit(delta);
    }
}

// ---------------------------------------------------------------- actions

Action* Node::runAction(Action* action)
{
    if (_actionManager) {
        _actionManager->addAction(action, this, !_running);
    }
    return action;
}

void Node::stopAllActions()
{
    if (_actionManager) {
        _actionManager->removeAllActionsFromTarget(this);
    }
}

void Node::stopAction(Action* action)
{
    if (_actionManager) {
        _actionManager->removeAction(action);
    }
}

void Node::stopActionByTag(int tag)
{
    if (_actionManager) {
        _actionManager->removeActionByTag(tag, this);
    }
}

void Node::stopAllActionsByTag(int tag)
{
    if (_actionManager) {
        _actionManager->removeAllActionsByTag(tag, this);
    }
}

void Node::stopActionsByFlags(unsigned int flags)
{
    if (flags != 0 && _actionManager) {
        _actionManager->removeActionsByFlags(flags, this);
    }
}

Action* Node::getActionByTag(int tag)
{
    return _actionManager ? _actionManager->getActionByTag(tag, this) : nullptr;
}

ptrdiff_t Node::getNumberOfRunningActions() const
{
    return _actionManager ? _actionManager->getNumberOfRunningActionsInTarget(this) : 0;
}

ptrdiff_t Node::getNumberOfRunningActionsByTag(int tag) const
{
    return _actionManager ? _actionManager->getNumberOfRunningActionsInTargetByTag(this, tag) : 0;
}

// ---------------------------------------------------------------- scheduling

void Node::scheduleUpdate()
{
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority)
{
    if (_scheduler) {
        _scheduler->scheduleUpdate(this, priority, !_running);
    }
}

void Node::scheduleUpdateWithPriorityLua(int handler, int priority)
{
    unscheduleUpdate();
    _updateScriptHandler = handler;
    if (_scheduler) {
        _scheduler->scheduleUpdate(this, priority, !_running);
    }
}

void Node::unscheduleUpdate()
{
    if (_scheduler) {
        _scheduler->unscheduleUpdate(this);
    }
    if (_updateScriptHandler) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::peekScriptEngine()) {
            engine->removeScriptHandler(_updateScriptHandler);
        }
        _updateScriptHandler = 0;
    }
}

void Node::schedule(SEL_SCHEDULE selector)
{
    schedule(selector, 0.0f, FW_REPEAT_FOREVER, 0.0f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval)
{
    schedule(selector, interval, FW_REPEAT_FOREVER, 0.0f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay)
{
    if (selector && _scheduler) {
        _scheduler->schedule(selector, this, interval, repeat, delay, !_running);
    }
}

void Node::unschedule(SEL_SCHEDULE selector)
{
    if (selector && _scheduler) {
        _scheduler->unschedule(selector, this);
    }
}

void Node::unscheduleAllCallbacks()
{
    if (_scheduler) {
        _scheduler->unscheduleAllForTarget(this);
    }
}

bool Node::isScheduled(const std::string& key) const
{
    return _scheduler && _scheduler->isScheduled(key, this);
}

// ---------------------------------------------------------------- services

void Node::setScheduler(Scheduler* scheduler)
{
    if (scheduler == _scheduler) {
        return;
    }
    unscheduleAllCallbacks();
    assignRetained(_scheduler, scheduler);
}

void Node::setActionManager(ActionManager* actionManager)
{
    if (actionManager == _actionManager) {
        return;
    }
    stopAllActions();
    assignRetained(_actionManager, actionManager);
}

void Node::setEventDispatcher(EventDispatcher* dispatcher)
{
    if (dispatcher == _eventDispatcher) {
        return;
    }
    // Listeners: the old dispatcher must not keep serving this node.
    if (_eventDispatcher) {
        _eventDispatcher->removeEventListenersForTarget(this);
    }
    assignRetained(_eventDispatcher, dispatcher);
}

} // namespace fw

namespace fw {

// ---------------------------------------------------------------- components

Component* Node::getComponent(const std::string& name)
{
    return _componentContainer ? _componentContainer->get(name) : nullptr;
}

bool Node::addComponent(Component* component)
{
    if (!_componentContainer) {
        _componentContainer = new ComponentContainer(this);
    }
    // Components are updated from this node's update; scheduling it again
    // is harmless.
    scheduleUpdate();
    return _componentContainer->add(component);
}

bool Node::removeComponent(const std::string& name)
{
    return _componentContainer ? _componentContainer->remove(name) : false;
}

bool Node::removeComponent(Component* component)
{
    return _componentContainer ? _componentContainer->remove(component) : false;
}

void Node::removeAllComponents()
{
    if (_componentContainer) {
        _componentContainer->removeAll();
    }
}

void Node::setPhysicsBody(NodePhysicsBody* physicsBody)
{
    // The body's own add and remove hooks set and clear _physicsBody.
    if (_physicsBody) {
        removeComponent(_physicsBody);
    }
    if (physicsBody) {
        addComponent(physicsBody);
    }
}

// ---------------------------------------------------------------- opacity and colour

namespace {

uint8_t scaleChannel(uint8_t own, uint8_t parent)
{
    return static_cast<uint8_t>(static_cast<double>(own) * static_cast<double>(parent) / 255.0);
}

} // namespace

void Node::setOpacity(uint8_t opacity)
{
    _displayedOpacity = _realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity)
{
    _displayedOpacity = scaleChannel(_realOpacity, parentOpacity);
    updateColor();
    if (_cascadeOpacityEnabled) {
        for (Node* child : _children) {
            child->updateDisplayedOpacity(_displayedOpacity);
        }
    }
}

void Node::setCascadeOpacityEnabled(bool cascadeOpacityEnabled)
{
    if (_cascadeOpacityEnabled == cascadeOpacityEnabled) {
        return;
    }
    _cascadeOpacityEnabled = cascadeOpacityEnabled;
    if (cascadeOpacityEnabled) {
        updateCascadeOpacity();
    } else {
        disableCascadeOpacity();
    }
}

void Node::updateCascadeOpacity()
{
    uint8_t parentOpacity = 255;
    if (_parent && _parent->isCascadeOpacityEnabled()) {
        parentOpacity = _parent->getDisplayedOpacity();
    }
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity()
{
    _displayedOpacity = _realOpacity;
    for (Node* child : _children) {
        child->updateDisplayedOpacity(255);
    }
}

void Node::setColor(const Color3B& color)
{
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor)
{
    _displayedColor.r = scaleChannel(_realColor.r, parentColor.r);
    _displayedColor.g = scaleChannel(_realColor.g, parentColor.g);
    _displayedColor.b = scaleChannel(_realColor.b, parentColor.b);
    updateColor();
    if (_cascadeColorEnabled) {
        for (Node* child : _children) {
            child->updateDisplayedColor(_displayedColor);
        }
    }
}

void Node::setCascadeColorEnabled(bool cascadeColorEnabled)
{
    if (_cascadeColorEnabled == cascadeColorEnabled) {
        return;
    }
    _cascadeColorEnabled = cascadeColorEnabled;
    if (cascadeColorEnabled) {
        updateCascadeColor();
    } else {
        disableCascadeColor();
    }
}

void Node::updateCascadeColor()
{
    Color3B parentColor(255, 255, 255);
    if (_parent && _parent->isCascadeColorEnabled()) {
        parentColor = _parent->getDisplayedColor();
    }
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor()
{
    // The node's own displayed colour keeps whatever its parent made of it.
    for (Node* child : _children) {
        child->updateDisplayedColor(Color3B(255, 255, 255));
    }
}

// ---------------------------------------------------------------- program state and user data

void Node::setGLProgramState(GLProgramState* glProgramState)
{
    if (glProgramState == _glProgramState) {
        return;
    }
    FW_SAFE_RELEASE(_glProgramState);
    _glProgramState = glProgramState;
    if (_glProgramState) {
        _glProgramState->retain();
        _glProgramState->setNodeBinding(this);
    }
}

void Node::setGLProgram(GLProgram* glprogram)
{
    if (_glProgramState && _glProgramState->getGLProgram() == glprogram) {
        return;
    }
    FW_SAFE_RELEASE_NULL(_glProgramState);
    _glProgramState = GLProgramState::getOrCreateWithGLProgram(glprogram);
    if (_glProgramState) {
        _glProgramState->retain();
        _glProgramState->setNodeBinding(this);
    }
}

GLProgram* Node::getGLProgram() const
{
    return _glProgramState ? _glProgramState->getGLProgram() : nullptr;
}

void Node::setUserObject(Ref* userObject)
{
    // Retain first: the new object may be the one held now.
    assignRetained(_userObject, userObject);
}

} // namespace fw
