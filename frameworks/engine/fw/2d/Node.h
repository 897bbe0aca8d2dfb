// The scene-graph element: its placement in the parent (position, anchor,
// size, scale, rotation, skew), children ordered by local Z and arrival, the
// life cycle that starts and stops its scheduled work, actions and listeners
// as it enters and leaves the running scene, and the visit that keeps its
// model-view matrix current and draws it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/Ref.h"
#include "base/Scheduler.h"
#include "base/fwMacros.h"
#include "base/fwVector.h"
#include "math/AffineTransform.h"
#include "math/Color.h"
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

namespace fw {

class Action;
class ActionManager;
class Component;
class ComponentContainer;
class Director;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class NodePhysicsBody;
class Renderer;
class Scene;
class Touch;

class Node : public Ref {
public:
    // Parent flags handed down a visit.
    enum {
        FLAGS_TRANSFORM_DIRTY = 1,
        FLAGS_CONTENT_SIZE_DIRTY = 2,
        FLAGS_RENDER_AS_3D = 8,
        FLAGS_DIRTY_MASK = FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY,
    };

    static const int INVALID_TAG = -1;

    static Node* create();
    // Defaults only; init is not called (create does). Public so that a
    // script's constructor binding can make a bare node.
    Node();
    virtual bool init();

    // "<Node | Tag = %d", without a closing bracket.
    virtual std::string getDescription() const;

    // Order. The sort key holds the local Z order in its high half and the
    // order of arrival in its low half, so equal orders keep arrival order.
    virtual void setLocalZOrder(int localZOrder);
    // Writes the order into the sort key only: no re-sort, no notification.
    virtual void _setLocalZOrder(int z);
    virtual int getLocalZOrder() const { return _localZOrder; }
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const { return _globalZOrder; }
    // Gives this node a fresh order of arrival (behind its equals).
    void updateOrderOfArrival();
    int64_t getLocalZOrderAndArrival() const { return _localZOrderAndArrival; }

    // Scale.
    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const { return _scaleX; }
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const { return _scaleY; }
    virtual void setScaleZ(float scaleZ);
    virtual float getScaleZ() const { return _scaleZ; }
    // All three axes.
    virtual void setScale(float scale);
    // Scale X.
    virtual float getScale() const { return _scaleX; }
    // X and Y only; Z is left as it is.
    virtual void setScale(float scaleX, float scaleY);

    // Position, in the parent's space. Setting it in points stops following
    // a normalized position.
    virtual void setPosition(const Vec2& position);
    // A fraction of the parent's content size, resolved at the next visit.
    virtual void setPositionNormalized(const Vec2& position);
    virtual void setNormalizedPosition(const Vec2& position) { setPositionNormalized(position); }
    virtual const Vec2& getPosition() const { return _position; }
    virtual const Vec2& getPositionNormalized() const { return _normalizedPosition; }
    virtual const Vec2& getNormalizedPosition() const { return getPositionNormalized(); }
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual float getPositionX() const { return _position.x; }
    virtual void setPositionY(float y);
    virtual float getPositionY() const { return _position.y; }
    virtual void setPosition3D(const Vec3& position);
    virtual Vec3 getPosition3D() const { return Vec3(_position.x, _position.y, _positionZ); }
    virtual void setPositionZ(float positionZ);
    virtual float getPositionZ() const { return _positionZ; }

    // Skew, degrees.
    virtual void setSkewX(float skewX);
    virtual float getSkewX() const { return _skewX; }
    virtual void setSkewY(float skewY);
    virtual float getSkewY() const { return _skewY; }

    // Fractions of the content size.
    virtual void setAnchorPoint(const Vec2& anchorPoint);
    virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
    virtual const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const { return _contentSize; }
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }

    // Rotation, degrees; positive turns clockwise. The plain rotation sets
    // both rotation-skew angles; the quaternion is kept in step.
    virtual void setRotation(float rotation);
    virtual float getRotation() const { return _rotationZ_X; }
    // (rotation X, rotation Y, rotation about Z).
    virtual void setRotation3D(const Vec3& rotation);
    virtual Vec3 getRotation3D() const { return Vec3(_rotationX, _rotationY, _rotationZ_X); }
    virtual void setRotationQuat(const Quaternion& quat);
    virtual Quaternion getRotationQuat() const { return _rotationQuat; }
    virtual void setRotationSkewX(float rotationX);
    virtual float getRotationSkewX() const { return _rotationZ_X; }
    virtual void setRotationSkewY(float rotationY);
    virtual float getRotationSkewY() const { return _rotationZ_Y; }

    // Whether the position places the node's origin rather than its anchor.
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    // Children. A null child, a child that already has a parent, or an
    // ancestor of this node is refused with a log line.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    // Sets the child's tag; its name is left as it is.
    virtual void addChild(Node* child, int localZOrder, int tag);
    // Sets the child's name; its tag is left as it is.
    virtual void addChild(Node* child, int localZOrder, const std::string& name);

    virtual Node* getChildByTag(int tag) const;
    // Exact name, no patterns.
    virtual Node* getChildByName(const std::string& name) const;
    // Calls the callback for every child (or descendant) whose name matches a
    // path of regular expressions: "abc", "abc/def", "//abc" (every depth),
    // "abc/.." (abc under any alphanumerically named child). True from the
    // callback stops the search. An invalid pattern matches nothing.
    virtual void enumerateChildren(const std::string& name, const std::function<bool(Node* node)>& callback) const;
    virtual Vector<Node*>& getChildren() { return _children; }
    virtual const Vector<Node*>& getChildren() const { return _children; }
    virtual ptrdiff_t getChildrenCount() const { return _children.size(); }
    virtual void setParent(Node* parent);
    virtual Node* getParent() { return _parent; }
    virtual const Node* getParent() const { return _parent; }

    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    // Exits the child when this node is running, cleans it up when asked, and
    // drops this node's reference to it.
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Gives the child a fresh arrival and a new order; sorted at the next use.
    virtual void reorderChild(Node* child, int localZOrder);
    // Sorts the children by sort key when they were marked.
    virtual void sortAllChildren();

    virtual int getTag() const { return _tag; }
    virtual void setTag(int tag) { _tag = tag; }
    virtual const std::string& getName() const { return _name; }
    virtual void setName(const std::string& name);

    virtual bool isRunning() const { return _running; }

    // Life cycle.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    // Stops the node's actions and scheduled callbacks, recursively.
    virtual void cleanup();

    // Visiting and drawing.
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {}
    virtual void draw();
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void visit();

    // The scene at the root of this node's tree; null without a parent.
    virtual Scene* getScene() const;
    // The content rectangle in the parent's space.
    virtual Rect getBoundingBox() const;

    // Services, taken from the director at construction.
    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    virtual void setActionManager(ActionManager* actionManager);
    virtual ActionManager* getActionManager() { return _actionManager; }
    virtual const ActionManager* getActionManager() const { return _actionManager; }
    // Runs the action on this node, paused until the node is running.
    virtual Action* runAction(Action* action);
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() { return _scheduler; }
    virtual const Scheduler* getScheduler() const { return _scheduler; }
    // Resume or pause this node's scheduled callbacks, actions and listeners.
    virtual void resume();
    virtual void pause();
    // The per-frame callback of scheduleUpdate.
    virtual void update(float delta);
    virtual void updateTransform();

    // Transforms. Matrices are rebuilt lazily; world transforms are not cached.
    virtual const Mat4& getNodeToParentTransform() const;
    virtual AffineTransform getNodeToParentAffineTransform() const;
    // Up to (not including) the ancestor, or to the root when it is null or
    // not on the path.
    virtual Mat4 getNodeToParentTransform(Node* ancestor) const;
    virtual AffineTransform getNodeToParentAffineTransform(Node* ancestor) const;
    virtual void setNodeToParentTransform(const Mat4& transform);
    virtual const Mat4& getParentToNodeTransform() const;
    virtual AffineTransform getParentToNodeAffineTransform() const;
    virtual Mat4 getNodeToWorldTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    virtual Mat4 getWorldToNodeTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransform() const;

    // An extra matrix applied after the node's own (local = own × extra);
    // null removes it.
    void setAdditionalTransform(const Mat4* additionalTransform);
    void setAdditionalTransform(const Mat4& additionalTransform);
    void setAdditionalTransform(const AffineTransform& additionalTransform);

    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The same, relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(Touch* touch) const;

    const Mat4& getModelViewTransform() const { return _modelViewTransform; }

    virtual unsigned short getCameraMask() const { return _cameraMask; }
    virtual void setCameraMask(unsigned short mask, bool applyChildren = true);

    void setOnEnterCallback(const std::function<void()>& callback) { _onEnterCallback = callback; }
    void setOnExitCallback(const std::function<void()>& callback) { _onExitCallback = callback; }
    void setonEnterTransitionDidFinishCallback(const std::function<void()>& callback)
    {
        _onEnterTransitionDidFinishCallback = callback;
    }
    void setonExitTransitionDidStartCallback(const std::function<void()>& callback)
    {
        _onExitTransitionDidStartCallback = callback;
    }

    // Actions, through this node's action manager.
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    // Nothing for flags 0.
    void stopActionsByFlags(unsigned int flags);
    Action* getActionByTag(int tag);
    ptrdiff_t getNumberOfRunningActions() const;
    ptrdiff_t getNumberOfRunningActionsByTag(int tag) const;

    // Scheduling, through this node's scheduler. Callbacks scheduled while
    // the node is not running start paused.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    // Replaces any earlier script handler (which the script engine forgets).
    void scheduleUpdateWithPriorityLua(int handler, int priority);
    void unscheduleUpdate();
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, float interval);
    void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
    void unschedule(SEL_SCHEDULE selector);
    // Removes every timer and the per-frame callback of this node.
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    int getUpdateScriptHandler() const { return _updateScriptHandler; }
    int getScriptType() const { return _scriptType; }

    // The 2D physics body attached to this node, if any (not retained): a
    // PhysicsBody of the physics subsystem.
    NodePhysicsBody* getPhysicsBody() const { return _physicsBody; }
    // Swaps the body component; null only removes the current one.
    virtual void setPhysicsBody(NodePhysicsBody* physicsBody);

    // Components, kept by name. The first one schedules this node's update.
    virtual Component* getComponent(const std::string& name);
    // False when the name is already used.
    virtual bool addComponent(Component* component);
    virtual bool removeComponent(const std::string& name);
    virtual bool removeComponent(Component* component);
    // Also unschedules this node's per-frame update.
    virtual void removeAllComponents();

    // Opacity. With cascading on, children's displayed opacity is their own
    // scaled by this node's displayed opacity.
    virtual uint8_t getOpacity() const { return _realOpacity; }
    virtual uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setOpacity(uint8_t opacity);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled);

    // Colour, cascading the same way channel by channel.
    virtual const Color3B& getColor() const { return _realColor; }
    virtual const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void setColor(const Color3B& color);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled);

    // Drawing classes that premultiply colour by opacity override both.
    virtual void setOpacityModifyRGB(bool value) { (void)value; }
    virtual bool isOpacityModifyRGB() const { return false; }

    // The shader state this node draws with (retained, bound to this node).
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    virtual void setGLProgramState(GLProgramState* glProgramState);
    // Uses the program's shared state; nothing when it is already in use.
    virtual void setGLProgram(GLProgram* glprogram);
    GLProgram* getGLProgram() const;

    // An untyped pointer, never owned.
    virtual void setUserData(void* userData) { _userData = userData; }
    virtual void* getUserData() { return _userData; }
    virtual const void* getUserData() const { return _userData; }
    // Retained until replaced or this node goes.
    virtual void setUserObject(Ref* userObject);
    virtual Ref* getUserObject() { return _userObject; }
    virtual const Ref* getUserObject() const { return _userObject; }

protected:
    friend class NodePhysicsBody;

    ~Node() override;

    // The common routine of the addChild forms.
    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag);
    // The steps after a child joined one of this node's lists: parents it,
    // gives it a fresh arrival, enters it when this node is running and
    // brings the cascaded colour and opacity down to it.
    void settleAddedChild(Node* child);
    // Whether the child may be added here; logs why not.
    bool canAdopt(const Node* child) const;
    // Detaches the child found at `childIndex` of `list` (the children, or a
    // subclass's own list) and erases it where the exit callbacks left it.
    void detachChild(Vector<Node*>& list, Node* child, ptrdiff_t childIndex, bool doCleanup);
    // Detaches every node of `list`, then empties it.
    void detachAll(Vector<Node*>& list, bool doCleanup);
    // Exits, cleans up and orphans the child, without touching the list.
    void detachChildSteps(Node* child, bool doCleanup);
    // Calls a life-cycle step on each child, in list order.
    void forEachChild(void (*call)(Node*));
    void updateRotationQuat();
    void updateRotation3D();
    // The local matrix as getNodeToParentTransform builds it (without the
    // additional transform), written to out.
    void buildLocalTransform(Mat4* out) const;
    // Whether this node's class keeps Node's getNodeToParentTransform, so a
    // visit may build the local matrix itself rather than ask for it.
    bool usesNodesLocalTransform() const;
    // Applies a pending normalized position against the parent's size.
    void resolveNormalizedPosition(uint32_t parentFlags);
    // The flags a visit passes down: the parent's plus this node's pending
    // transform and size changes, with the model-view rebuilt when dirty.
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);

    // The children of a visit that are all visited.
    struct VisitEveryChild {
        constexpr bool operator()(const Node*) const { return false; }
    };
    // The children and the node itself in drawing order: sorts the children,
    // visits those with a negative local z order, runs drawSelf (the node's
    // own draw step), then visits the rest; every child gets this node's
    // model-view matrix and flags, unless skip(child) leaves it out (its
    // place in the order still counts). A node without children only runs
    // drawSelf. Allocates nothing.
    template <class DrawSelf, class Skip = VisitEveryChild>
    void visitChildren(Renderer* renderer, uint32_t flags, DrawSelf&& drawSelf, Skip&& skip = Skip())
    {
        if (_children.empty()) {
            drawSelf();
            return;
        }
        sortAllChildren();
        visitInZOrder(_children, renderer, flags, drawSelf, skip);
    }
    // The same walk over another list of this node's, already sorted. The
    // count is read once: a list that changes during the visit is walked as
    // it was. Each node's data is asked for a few nodes ahead of its visit.
    template <class DrawSelf, class Skip = VisitEveryChild>
    void visitInZOrder(const Vector<Node*>& nodes, Renderer* renderer, uint32_t flags, DrawSelf&& drawSelf,
                       Skip&& skip = Skip())
    {
        constexpr ptrdiff_t kAhead = 8;
        const ptrdiff_t count = nodes.size();
        for (ptrdiff_t k = 0; k < kAhead && k < count; ++k) {
            nodes.at(k)->prefetchForVisit();
        }
        ptrdiff_t i = 0;
        for (; i < count; ++i) {
            Node* child = nodes.at(i);
            if (child->_localZOrder >= 0) {
                break;
            }
            if (i + kAhead < count) {
                nodes.at(i + kAhead)->prefetchForVisit();
            }
            if (!skip(child)) {
                child->visit(renderer, _modelViewTransform, flags);
            }
        }
        drawSelf();
        for (; i < count; ++i) {
            if (i + kAhead < count) {
                nodes.at(i + kAhead)->prefetchForVisit();
            }
            Node* child = nodes.at(i);
            if (!skip(child)) {
                child->visit(renderer, _modelViewTransform, flags);
            }
        }
    }

    // Recompute this node's displayed values from its parent's (when the
    // parent cascades) and push them down.
    virtual void updateCascadeOpacity();
    virtual void disableCascadeOpacity();
    virtual void updateCascadeColor();
    virtual void disableCascadeColor();
    // Called whenever the displayed colour or opacity was recomputed.
    virtual void updateColor() {}

    // Called at the end of each of setScaleX, setScaleY, both setScale,
    // setPosition (x, y), setPositionZ, setSkewX, setSkewY, setAnchorPoint,
    // setVisible, setRotation, setRotationSkewX and setRotationSkewY, whether
    // the value changed or not, while the placement hook is on (it is unless
    // the node turns it off): a node whose own geometry follows its
    // placement (a sprite in a batch) marks itself here.
    virtual void onPlacementSet() {}
    // A node with nothing to do in onPlacementSet until something else
    // happens turns the hook off, so that a move does not reach into the
    // rest of the node.
    void setPlacementHook(bool on) { _placementHook = on; }
    void notePlacementSet()
    {
        if (_placementHook) {
            onPlacementSet();
        }
    }

    // Asks the processor for the cache lines a visit of this node reads
    // (its class's pointer, its per-frame block and the first fields after
    // the node's own, where a subclass keeps its per-frame fields), so that
    // a parent can ask for a later child while it visits an earlier one.
    void prefetchForVisit() const
    {
        const char* self = reinterpret_cast<const char*>(this);
        __builtin_prefetch(self, 0, 2);
        const char* block = reinterpret_cast<const char*>(&_modelViewTransform);
        for (const char* line = block; line < self + sizeof(Node) + 256; line += 64) {
            __builtin_prefetch(line, 0, 2);
        }
    }

    // Sets the dirty flags that make the next visit refresh this subtree.
    void markMoved()
    {
        _inverseDirty = true;
        _transformDirty = true;
        _transformUpdated = true;
    }
    // Writes one placement value when it differs and marks the node moved;
    // true when it changed. Inline: the placement setters run every frame.
    bool movePlacement(float& field, float value)
    {
        if (field == value) {
            return false;
        }
        field = value;
        markMoved();
        return true;
    }

    // ---- What a move sets, first, next to the class pointer that its
    // virtual calls read: moving a node touches one or two cache lines.

    Vec2 _position;
    float _positionZ = 0.0f;
    bool _visible = true;
    bool _usingNormalizedPosition = false;
    bool _normalizedPositionDirty = false;
    bool _contentSizeDirty = true;
    mutable bool _transformDirty = true;
    mutable bool _inverseDirty = true;
    bool _transformUpdated = true;
    bool _placementHook = true;
    // Whether the class overrides getNodeToParentTransform: 0 not known
    // yet, 1 it does not, 2 it does (see usesNodesLocalTransform).
    mutable uint8_t _localTransformKind = 0;

    // ---- Fields a frame does not touch (the other per-frame ones are last,
    // so that with a subclass's own per-frame fields placed first they make
    // one block of a few cache lines).

    Vec2 _normalizedPosition;
    // The local matrix, built when asked for (a visit of a moved node builds
    // its own copy on the stack).
    mutable Mat4 _transform;
    mutable Mat4 _inverse;
    int64_t _localZOrderAndArrival = 0;
    Node* _parent = nullptr;
    int _tag = INVALID_TAG;
    std::string _name;
    // A new node's is 0, not the hash of the empty name.
    size_t _hashOfName = 0;

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;

    bool _running = false;
    bool _transitionFinished = false;

    // Lua handler of a script per-frame update; 0 when none.
    int _updateScriptHandler = 0;
    // 1 when made while the Lua host is the script engine: only such nodes
    // send node events.
    int _scriptType = 0;

    std::function<void()> _onEnterCallback;
    std::function<void()> _onExitCallback;
    std::function<void()> _onEnterTransitionDidFinishCallback;
    std::function<void()> _onExitTransitionDidStartCallback;

    NodePhysicsBody* _physicsBody = nullptr;

    uint8_t _displayedOpacity = 255;
    uint8_t _realOpacity = 255;
    Color3B _displayedColor{255, 255, 255};
    Color3B _realColor{255, 255, 255};
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;

    void* _userData = nullptr;
    Ref* _userObject = nullptr;
    // Made with the first component; owned.
    ComponentContainer* _componentContainer = nullptr;

    // ---- Fields a frame reads or writes: the visit's matrices and flags,
    // the placement the local matrix is built from, the children and what
    // drawing needs.

    Mat4 _modelViewTransform;

    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _scaleZ = 1.0f;

    // Rotation, degrees.
    float _rotationX = 0.0f;
    float _rotationY = 0.0f;
    float _rotationZ_X = 0.0f;
    float _rotationZ_Y = 0.0f;
    Quaternion _rotationQuat;

    float _skewX = 0.0f;
    float _skewY = 0.0f;
    Vec2 _anchorPointInPoints;
    Vec2 _anchorPoint;
    Size _contentSize;

    // [0] the extra matrix, [1] the node's own matrix without it.
    mutable Mat4* _additionalTransform = nullptr;

    Vector<Node*> _children;
    Director* _director = nullptr;
    GLProgramState* _glProgramState = nullptr;

    int _localZOrder = 0;
    float _globalZOrder = 0.0f;
    unsigned short _cameraMask = 1;

    bool _ignoreAnchorPointForPosition = false;
    bool _reorderChildDirty = false;

private:
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
};

} // namespace fw
