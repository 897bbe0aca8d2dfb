// A layer that shows a window (the view size) onto a larger content node, the
// container. One finger drags the container, two pinch-zoom it; past the
// edges a drag is damped and the container springs back; after a fling it
// glides to a stop. The window can clip what the container draws, and the
// offset and zoom can be set at once or animated. A delegate hears of every
// scroll and zoom.
#pragma once

#include <string>
#include <vector>

#include "2d/actions/ActionTween.h"
#include "2d/menus/Layer.h"
#include "math/Geometry.h"
#include "renderer/CustomCommand.h"

namespace fw {
class Action;
class Touch;
class Event;
} // namespace fw

namespace fw::extension {

class ScrollView;

// Told on the main thread after every change of the offset or the zoom.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView*) {}
    virtual void scrollViewDidZoom(ScrollView*) {}
};

class ScrollView : public Layer, public ActionTweenDelegate {
public:
    enum class Direction : int {
        NONE = -1,
        HORIZONTAL = 0,
        VERTICAL = 1,
        BOTH = 2,
    };

    // A 200 x 200 view on a container of its own.
    static ScrollView* create();
    // A null container gets a fresh layer. Null when initialisation fails.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);

    // A 200 x 200 view on a container of its own.
    bool init() override;
    virtual bool initWithViewSize(const Size& viewSize, Node* container = nullptr);

    // The window; also the node's own content size.
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return _viewSize; }

    // Null is ignored. Every child goes (with cleanup) and the node becomes
    // the container, placed by its lower-left corner.
    void setContainer(Node* container);
    Node* getContainer() const { return _container; }

    // The content size is the container's.
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const override;

    // The container's position.
    Vec2 getContentOffset() const;
    // Without bounce, each axis is held between the offset limits.
    void setContentOffset(const Vec2& offset, bool animated = false);
    void setContentOffsetInDuration(const Vec2& offset, float seconds);
    void stopAnimatedContentOffset();

    // The range the container's position may take with the content filling
    // the view.
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    // Moves the bounce limits to a fifth of the view past the offset limits.
    void updateInset();

    float getZoomScale() const;
    // Clamped to [min scale, max scale], keeping the point under the pinch
    // (or the view's centre) in place.
    void setZoomScale(float scale);
    void setZoomScale(float scale, bool animated);
    void setZoomScaleInDuration(float scale, float seconds);
    float getMinScale() const { return _minScale; }
    void setMinScale(float scale) { _minScale = scale; }
    float getMaxScale() const { return _maxScale; }
    void setMaxScale(float scale) { _maxScale = scale; }

    // Whether the node's bounding box meets the part of the content in view.
    bool isNodeVisible(Node* node) const;

    using Layer::pause;
    using Layer::resume;
    // The container and its children.
    void pause(Ref* sender);
    void resume(Ref* sender);

    // One touch at a time, swallowed, at scene-graph priority. Off drops any
    // gesture in progress.
    void setTouchEnabled(bool enabled);

    bool isDragging() const { return _dragging; }
    bool isTouchMoved() const { return _touchMoved; }
    bool isBounceable() const { return _bounceable; }
    void setBounceable(bool bounceable) { _bounceable = bounceable; }
    bool isClippingToBounds() const { return _clippingToBounds; }
    void setClippingToBounds(bool clipping) { _clippingToBounds = clipping; }
    Direction getDirection() const { return _direction; }
    virtual void setDirection(Direction direction) { _direction = direction; }
    // Not owned.
    ScrollViewDelegate* getDelegate() const { return _delegate; }
    void setDelegate(ScrollViewDelegate* delegate) { _delegate = delegate; }

    // False when any ancestor is hidden.
    bool hasVisibleParents() const;

    // The zoom tween's value, whatever the key.
    void updateTweenAction(float value, const std::string& key) override;

    // The container goes onto the view; anything else into the container.
    using Layer::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    // The container's children, then the view's (the container included).
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    void handleTouchCancelled(Touch* touch, Event* event) override;

    // The touches held now, in arrival order.
    const std::vector<Touch*>& getActiveTouches() const { return _activeTouches; }
    // The view rectangle in world points, scales of every ancestor applied.
    Rect viewRectInWorld() const;

    ScrollView();

protected:
    ~ScrollView() override;

    // Every frame after a fling until the container comes to rest.
    void decelerateStep(float dt);
    // Every frame of an animated offset.
    void animatedScrollTick(float dt);
    void animatedScrollStopped();
    // Springs the container back inside the limits when it is outside.
    void settleContainer(bool animated);
    // Around the children's drawing.
    void clipBegin();
    void clipEnd();
    void takeContainer(Node* container);

    ScrollViewDelegate* _delegate = nullptr;
    Direction _direction = Direction::BOTH;
    bool _dragging = false;
    // Held with a reference of its own, so that it stays valid after the
    // children are removed and until another container is set.
    Node* _container = nullptr;
    bool _touchMoved = false;
    Vec2 _bounceMaxOffset;
    Vec2 _bounceMinOffset;
    bool _bounceable = true;
    bool _clippingToBounds = true;
    Vec2 _scrollVelocity;
    Vec2 _lastTouchPoint;
    float _pinchStartDistance = 0.0f;
    std::vector<Touch*> _activeTouches;
    Size _viewSize;
    float _minScale = 1.0f;
    float _maxScale = 1.0f;
    Rect _savedScissorRect;
    bool _restoreScissor = false;
    // Whether the begin command clipped, so that the end command undoes
    // exactly that.
    bool _clipping = false;
    CustomCommand _clipBeginCommand;
    CustomCommand _clipEndCommand;
    Action* _offsetAction = nullptr;
};

} // namespace fw::extension
