// The widget's touch handling: its listener, whether a touch is its own, the
// highlight that follows the finger, the phases handed up to ancestor
// widgets, and the callbacks.
#include <utility>

#include "2d/Camera.h"
#include "2d/core/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/Touch.h"
#include "ui/Layout.h"
#include "ui/Widget.h"

namespace fw::ui {

// The flag turns true only once a listener exists and a dispatcher can take it, so a failed call
// leaves touch off and can be repeated. Each enabling makes a new listener that swallows: a
// setSwallowTouches(false) made earlier is lost after switching touch off and on.
void Widget::setTouchEnabled(bool enabled)
{
    if (enabled == _touchEnabled) {
        return;
    }
    if (!enabled) {
        _touchEnabled = false;
        removeTouchListener();
        return;
    }
    auto* listener = EventListenerTouchOneByOne::create();
    if (!listener || !_eventDispatcher) {
        return;
    }
    _touchEnabled = true;
    _touchListener = listener;
    _touchListener->retain();
    _touchListener->setSwallowTouches(true);
    // Through the virtual handlers, so that subclasses' overrides run.
    _touchListener->onTouchBegan = [this](Touch* touch, Event* event) {
        // A refused began also keeps the later phases of that touch away, so the other three
        // handlers need no such check.
        return _initialised && handleTouchBegan(touch, event);
    };
    _touchListener->onTouchMoved = [this](Touch* touch, Event* event) { handleTouchMoved(touch, event); };
    _touchListener->onTouchEnded = [this](Touch* touch, Event* event) { handleTouchEnded(touch, event); };
    _touchListener->onTouchCancelled = [this](Touch* touch, Event* event) { handleTouchCancelled(touch, event); };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
}

void Widget::removeTouchListener()
{
    if (!_touchListener) {
        return;
    }
    if (_eventDispatcher) {
        _eventDispatcher->removeEventListener(_touchListener);
    }
    _touchListener->release();
    _touchListener = nullptr;
}

void Widget::setSwallowTouches(bool swallow)
{
    if (_touchListener) {
        _touchListener->setSwallowTouches(swallow);
    }
}

bool Widget::isSwallowTouches() const
{
    return _touchListener && _touchListener->isSwallowTouches();
}

bool Widget::hitTest(const Vec2& point, const Camera* camera, Vec3* hit) const
{
    // The rectangle starts at the origin because the point is tested in the widget's own space;
    // the world-to-node transform already accounts for position, anchor, scale and rotation.
    const Rect rect(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    return Camera::isScreenPointInRect(point, camera, getWorldToNodeTransform(), rect, hit);
}

// Climbs from one clipping layout to the next. For a widget in clipping layout B inside clipping
// layout A, B is tested first, then A, and the answer is true once nothing clips above A. A miss
// in B ends the climb, so A is not tested.
bool Widget::isClippingParentContainsPoint(const Vec2& point)
{
    // Each clipping layout above must contain the point; every widget on the
    // way learns whether a clipping layout sits above it.
    Widget* widget = this;
    for (;;) {
        widget->_affectedByClipping = false;
        Widget* clipping = nullptr;
        for (Node* ancestor = widget->getParent(); ancestor && !clipping; ancestor = ancestor->getParent()) {
            Layout* layout = asLayout(ancestor);
            if (layout && layout->isClippingEnabled()) {
                clipping = layout;
            }
        }
        if (!clipping) {
            return true;
        }
        widget->_affectedByClipping = true;
        const Camera* camera = Camera::getVisitingCamera();
        // Outside a camera's visit, the camera stored on the widget this step started from is
        // used.
        if (!camera) {
            camera = widget->_hittingCamera;
        }
        if (!clipping->hitTest(point, camera, nullptr)) {
            return false;
        }
        widget = clipping;
    }
}

bool Widget::handleTouchBegan(Touch* touch, Event* event)
{
    (void)event;
    Retained keep(this);
    _hit = false;
    if (isVisible() && isEnabled() && areAncestorsEnabled() && areAncestorsVisible()) {
        _touchBeganPosition = touch->getLocation();
        Camera* camera = Camera::getVisitingCamera();
        if (hitTest(_touchBeganPosition, camera, nullptr) && isClippingParentContainsPoint(_touchBeganPosition)) {
            // Kept for the rest of the touch: moves are tested through the camera that saw the
            // start, and propagation lends it to the ancestors.
            setHittingCamera(camera);
            _hit = true;
        }
    }
    if (!_hit) {
        return false;
    }
    setHighlighted(true);
    if (_propagateTouchEvents) {
        propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    }
    notifyPushDown();
    return true;
}

void Widget::handleTouchMoved(Touch* touch, Event* event)
{
    (void)event;
    Retained keep(this);
    _touchMovePosition = touch->getLocation();
    setHighlighted(hitTest(_touchMovePosition, _hittingCamera, nullptr));
    if (_propagateTouchEvents) {
        propagateTouchEvent(TouchEventType::MOVED, this, touch);
    }
    notifyMove();
}

void Widget::handleTouchEnded(Touch* touch, Event* event)
{
    (void)event;
    Retained keep(this);
    _touchEndPosition = touch->getLocation();
    // Ancestors hear of the end before the highlight is read, so one that takes the gesture over
    // can clear the highlight and turn the release into a cancel.
    if (_propagateTouchEvents) {
        propagateTouchEvent(TouchEventType::ENDED, this, touch);
    }
    // Read before the reset below. A finger that slid off the widget cleared the highlight in its
    // last move, so lifting it there gives CANCELLED and no click.
    const bool wasHighlighted = _highlighted;
    setHighlighted(false);
    if (wasHighlighted) {
        notifyReleaseUp();
    } else {
        notifyCancelUp();
    }
}

// Unlike the other phases, a cancel is not passed up to the ancestors.
void Widget::handleTouchCancelled(Touch* touch, Event* event)
{
    (void)touch;
    (void)event;
    Retained keep(this);
    setHighlighted(false);
    notifyCancelUp();
}

void Widget::propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    Widget* parent = getParentWidget();
    if (!parent || !parent->_initialised) {
        return;
    }
    // The parent may leave the tree in its handling.
    Retained keep(parent);
    // The parent holds the camera only during the call. The default interceptTouchEvent propagates
    // again from the parent, so the camera climbs along with the phase.
    parent->setHittingCamera(_hittingCamera);
    parent->interceptTouchEvent(event, sender, touch);
    parent->setHittingCamera(nullptr);
}

// Passes the phase on whatever this widget's own propagate flag says; an override that does not
// call this ends the climb here.
void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    propagateTouchEvent(event, sender, touch);
}

// The callbacks are called from copies: one may replace itself.

void Widget::notifyPushDown()
{
    Retained keep(this);
    if (TouchCallback callback = _touchEventCallback) {
        callback(this, TouchEventType::BEGAN);
    }
}

void Widget::notifyMove()
{
    Retained keep(this);
    if (TouchCallback callback = _touchEventCallback) {
        callback(this, TouchEventType::MOVED);
    }
}

void Widget::notifyReleaseUp()
{
    Retained keep(this);
    // The focus moves first, so the callbacks below run after the focus hooks and the focus event.
    if (_focusEnabled && _focusedWidget != this) {
        dispatchFocusEvent(_focusedWidget, this);
    }
    if (TouchCallback callback = _touchEventCallback) {
        callback(this, TouchEventType::ENDED);
    }
    // Copied only after the ENDED callback has returned, so a click listener set or cleared there
    // already counts for this release.
    if (ClickCallback callback = _clickEventCallback) {
        callback(this);
    }
}

void Widget::notifyCancelUp()
{
    Retained keep(this);
    if (TouchCallback callback = _touchEventCallback) {
        callback(this, TouchEventType::CANCELLED);
    }
}

} // namespace fw::ui
