/*
 * Turns touches into positions and scales of the container node. The touch handlers track the held
 * fingers and the drag flags; drags and pinches go through setContentOffset, which moves the
 * container and tells the delegate. Lifting the last finger after a drag schedules decelerateStep,
 * which glides on the last step's velocity and then hands over to settleContainer. Animated
 * offsets instead run an action on the container while a scheduled tick reports progress. Drawing
 * is separate: visit queues a scissor command on either side of the children. Initialisation must
 * come first, since touches and gliding use the container unchecked.
 */
#include "extensions/views/ScrollView.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionInterval.h"
#include "2d/actions/ActionTransform.h"
#include "2d/core/Director.h"
#include "base/Touch.h"
#include "base/fwCreate.h"
#include "platform/Device.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"

namespace fw::extension {

namespace {

// Each frame of a glide keeps this share of the previous frame's step.
constexpr float kDecelerationFactor = 0.95f;
// A glide ends once neither axis moves more than this many points a frame.
constexpr float kDecelerationStop = 1.0f;
// Springing back and animated offsets.
constexpr float kBounceDuration = 0.15f;
// The bounce limits lie this share of the view beyond the offset limits.
constexpr float kInsetRatio = 0.2f;
// A finger must travel this far, in inches, before the view scrolls: a
// tap that shakes a little stays a tap.
constexpr float kMoveInchThreshold = 7.0f / 160.0f;
// Past an edge the content follows the finger at this rate.
constexpr float kBounceBackFactor = 0.35f;
constexpr float kDefaultViewSide = 200.0f;
// Room for every finger a device reports, so a touch never reallocates.
constexpr size_t kTouchCapacity = 15;

// The upper bound is applied last, so it wins if low is ever above high.
float clampf(float value, float low, float high)
{
    return std::min(std::max(value, low), high);
}

} // namespace

ScrollView::ScrollView()
{
    // Bound once: the commands are queued every frame without new storage.
    _clipBeginCommand.func = [this]() { clipBegin(); };
    _clipEndCommand.func = [this]() { clipEnd(); };
}

ScrollView::~ScrollView()
{
    // The offset action's last step calls back into this view; it must not
    // outlive it on a container that someone else still holds.
    if (_offsetAction) {
        if (_container) {
            _container->stopAction(_offsetAction);
        }
        _offsetAction->release();
        _offsetAction = nullptr;
    }
    if (_container) {
        _container->release();
        _container = nullptr;
    }
}

ScrollView* ScrollView::create()
{
    return createInitialized<ScrollView>(&ScrollView::init);
}

ScrollView* ScrollView::create(const Size& viewSize, Node* container)
{
    return createInitialized<ScrollView>(&ScrollView::initWithViewSize, viewSize, container);
}

bool ScrollView::init()
{
    return initWithViewSize(Size(kDefaultViewSide, kDefaultViewSide), nullptr);
}

// The new container is retained before the old one is released, so passing the current container
// again cannot destroy it. Anchoring at the lower-left corner makes the container's position the
// place of that corner, which the offset limits build on.
void ScrollView::takeContainer(Node* container)
{
    container->retain();
    if (_container) {
        _container->release();
    }
    _container = container;
    _container->setIgnoreAnchorPointForPosition(false);
    _container->setAnchorPoint(Vec2(0.0f, 0.0f));
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container)
{
    if (!Layer::init()) {
        return false;
    }
    if (!container) {
        container = Layer::create();
        if (!container) {
            return false;
        }
    }
    // The container has to be in place before the view is configured: setContentSize and the child
    // methods all look at _container to decide where a call goes.
    takeContainer(container);
    setViewSize(viewSize);

    setTouchMode(ONE_BY_ONE);
    setSwallowsTouches(true);
    setTouchEnabled(true);

    _activeTouches.reserve(kTouchCapacity);
    _delegate = nullptr;
    _bounceable = true;
    _clippingToBounds = true;
    _direction = Direction::BOTH;
    _container->setPosition(0.0f, 0.0f);
    _pinchStartDistance = 0.0f;
    Layer::addChild(_container, _container->getLocalZOrder(), _container->getName());
    _minScale = 1.0f;
    _maxScale = 1.0f;
    return true;
}

void ScrollView::setViewSize(const Size& size)
{
    _viewSize = size;
    // Calls the Node version directly, because this class's own setContentSize would resize the
    // container instead of the view.
    Node::setContentSize(size);
}

void ScrollView::setContainer(Node* container)
{
    if (!container) {
        return;
    }
    // The old container's children go as well, since this clears the container first and then the
    // view. The old container itself lives on through the view's reference until takeContainer
    // releases it.
    removeAllChildrenWithCleanup(true);
    takeContainer(container);
    Layer::addChild(_container, _container->getLocalZOrder(), _container->getName());
    setViewSize(_viewSize);
}

void ScrollView::setContentSize(const Size& size)
{
    if (_container) {
        _container->setContentSize(size);
        // The bounce limits depend on the content size and are stored rather than computed on
        // demand, so they are refreshed here.
        updateInset();
    }
}

const Size& ScrollView::getContentSize() const
{
    return _container ? _container->getContentSize() : Node::getContentSize();
}

Vec2 ScrollView::getContentOffset() const
{
    return _container ? _container->getPosition() : Vec2::ZERO;
}

// The offset at which the container's upper-right corner meets the view's. With a view 200 wide,
// content 500 wide and the anchor at 0, x is 200 - 500 = -300; at scale 2 it is -800. Content
// narrower than the view makes this larger than the maximum: 100 wide gives 100 against 0.
Vec2 ScrollView::minContainerOffset() const
{
    if (!_container) {
        return Vec2::ZERO;
    }
    const Vec2 anchor = _container->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : _container->getAnchorPoint();
    const Size& size = _container->getContentSize();
    const float w = size.width * _container->getScaleX();
    const float h = size.height * _container->getScaleY();
    return Vec2(_viewSize.width - (1.0f - anchor.x) * w, _viewSize.height - (1.0f - anchor.y) * h);
}

// The offset at which the lower-left corners meet: zero with the anchor that takeContainer sets,
// but 250 for content 500 wide anchored at 0.5.
Vec2 ScrollView::maxContainerOffset() const
{
    if (!_container) {
        return Vec2::ZERO;
    }
    const Vec2 anchor = _container->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : _container->getAnchorPoint();
    const Size& size = _container->getContentSize();
    return Vec2(anchor.x * size.width * _container->getScaleX(), anchor.y * size.height * _container->getScaleY());
}

void ScrollView::updateInset()
{
    if (!_container) {
        return;
    }
    // For a view 200 wide the inset is 40, so offset limits of -300 and 0 become bounce limits of
    // -340 and 40.
    const Vec2 inset(_viewSize.width * kInsetRatio, _viewSize.height * kInsetRatio);
    _bounceMaxOffset = maxContainerOffset() + inset;
    _bounceMinOffset = minContainerOffset() - inset;
}

// Only the immediate path clamps; an animated offset is passed on as given, so its caller chooses
// a target within the limits.
void ScrollView::setContentOffset(const Vec2& offset, bool animated)
{
    if (animated) {
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    if (!_container) {
        return;
    }
    Vec2 to = offset;
    if (!_bounceable) {
        const Vec2 low = minContainerOffset();
        const Vec2 high = maxContainerOffset();
        // The lower limit is applied last and therefore wins when the content is smaller than the
        // view. With limits 100 and 0, every x becomes 100, which holds the content against the
        // view's right edge; y likewise holds it against the top.
        to.x = std::max(low.x, std::min(to.x, high.x));
        to.y = std::max(low.y, std::min(to.y, high.y));
    }
    _container->setPosition(to);
    if (_delegate) {
        _delegate->scrollViewDidScroll(this);
    }
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds)
{
    if (!_container) {
        return;
    }
    // An earlier animation is stopped first, so that two moves never pull the container to
    // different targets. Stopping it also sends the delegate a scroll report from the place
    // reached so far.
    if (_offsetAction) {
        stopAnimatedContentOffset();
    }
    auto* move = MoveTo::create(seconds, offset);
    auto* done = CallFunc::create([this]() { animatedScrollStopped(); });
    auto* sequence = Sequence::createWithTwoActions(move, done);
    if (!sequence) {
        return;
    }
    _offsetAction = _container->runAction(sequence);
    if (_offsetAction) {
        // This reference keeps the pointer valid after the sequence has finished. Completion does
        // not clear _offsetAction, so the release comes with the next stopAnimatedContentOffset or
        // in the destructor.
        _offsetAction->retain();
    }
    // The move action sets the container's position without going through setContentOffset, so
    // this tick is what tells the delegate about the frames in between.
    schedule(FW_SCHEDULE_SELECTOR(ScrollView::animatedScrollTick));
}

// Leaves the container where the animation had brought it. The delegate gets a final scroll report
// even when no animation was running.
void ScrollView::stopAnimatedContentOffset()
{
    if (_offsetAction) {
        if (_container) {
            _container->stopAction(_offsetAction);
        }
        _offsetAction->release();
        _offsetAction = nullptr;
    }
    animatedScrollStopped();
}

void ScrollView::animatedScrollTick(float)
{
    // During a drag, handleTouchMoved already reports through setContentOffset, so the per-frame
    // report ends here.
    if (_dragging) {
        unschedule(FW_SCHEDULE_SELECTOR(ScrollView::animatedScrollTick));
        return;
    }
    if (_delegate) {
        _delegate->scrollViewDidScroll(this);
    }
}

// Reached both from the sequence's last step and from an early stop, so either way the ticks end
// and the delegate hears the resting offset.
void ScrollView::animatedScrollStopped()
{
    unschedule(FW_SCHEDULE_SELECTOR(ScrollView::animatedScrollTick));
    if (_delegate) {
        _delegate->scrollViewDidScroll(this);
    }
}

float ScrollView::getZoomScale() const
{
    return _container ? _container->getScale() : 1.0f;
}

// Finds which point of the container lies under the centre, scales, sees where that point went,
// and shifts the container back by the difference. For an unscaled view at the world origin, with
// the container at 0 and point 100 as the centre, going from scale 1 to 2 moves the point to 200,
// so the shift is -100.
void ScrollView::setZoomScale(float scale)
{
    if (!_container || _container->getScale() == scale) {
        return;
    }
    Vec2 centre;
    if (_pinchStartDistance == 0.0f) {
        centre = convertToWorldSpace(Vec2(_viewSize.width * 0.5f, _viewSize.height * 0.5f));
    } else {
        centre = _lastTouchPoint;
    }
    const Vec2 inContainer = _container->convertToNodeSpace(centre);
    // Both limits start at 1, so every request ends at scale 1 until setMinScale or setMaxScale
    // widens the range.
    _container->setScale(clampf(scale, _minScale, _maxScale));
    const Vec2 moved = _container->convertToWorldSpace(inContainer);
    const Vec2 shift = centre - moved;
    // The zoom report goes out before the offset is corrected; the scroll report from
    // setContentOffset below follows once the container is in its final place.
    if (_delegate) {
        _delegate->scrollViewDidZoom(this);
    }
    // Without bounce, the limits for the new scale are applied here and take precedence over
    // keeping the centre still.
    setContentOffset(_container->getPosition() + shift);
}

void ScrollView::setZoomScale(float scale, bool animated)
{
    if (animated) {
        setZoomScaleInDuration(scale, kBounceDuration);
    } else {
        setZoomScale(scale);
    }
}

void ScrollView::setZoomScaleInDuration(float scale, float seconds)
{
    if (seconds > 0.0f) {
        if (_container && _container->getScale() != scale) {
            // The tween runs on the view, not the container, because the view is the tween's
            // delegate: each value arrives in updateTweenAction and passes through setZoomScale,
            // with its clamping and centring.
            runAction(ActionTween::create(seconds, "zoomScale", _container->getScale(), scale));
        }
    } else {
        setZoomScale(scale);
    }
}

void ScrollView::updateTweenAction(float value, const std::string&)
{
    setZoomScale(value);
}

// The node should be a direct child of the container, because its bounding box is compared in the
// container's coordinates. With offset -100, scale 2 and a view 200 wide, the visible part runs
// from x 50 to 150.
bool ScrollView::isNodeVisible(Node* node) const
{
    if (!node) {
        return false;
    }
    const Vec2 offset = getContentOffset();
    const float s = getZoomScale();
    const Rect visible(-offset.x / s, -offset.y / s, _viewSize.width / s, _viewSize.height / s);
    return visible.intersectsRect(node->getBoundingBox());
}

void ScrollView::pause(Ref*)
{
    if (!_container) {
        return;
    }
    _container->pause();
    // Goes one level down: these calls reach the container's direct children.
    for (Node* child : _container->getChildren()) {
        child->pause();
    }
}

void ScrollView::resume(Ref*)
{
    if (!_container) {
        return;
    }
    for (Node* child : _container->getChildren()) {
        child->resume();
    }
    _container->resume();
}

void ScrollView::setTouchEnabled(bool enabled)
{
    Layer::setTouchEnabled(enabled);
    if (!enabled) {
        _dragging = false;
        // handleTouchBegan refuses new fingers while _touchMoved is set, so a flag left over from
        // an interrupted drag would keep the view from responding after touches are enabled again.
        _touchMoved = false;
        _activeTouches.clear();
    }
}

// Starts at the parent; the view's own visibility is a separate test in handleTouchBegan.
bool ScrollView::hasVisibleParents() const
{
    for (const Node* parent = getParent(); parent != nullptr; parent = parent->getParent()) {
        if (!parent->isVisible()) {
            return false;
        }
    }
    return true;
}

// Callers' children are redirected into the container so that they scroll and zoom with it. Code
// in this class that means the view itself calls Layer::addChild.
void ScrollView::addChild(Node* child, int localZOrder, int tag)
{
    if (child != _container && _container) {
        _container->addChild(child, localZOrder, tag);
    } else {
        Layer::addChild(child, localZOrder, tag);
    }
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (child != _container && _container) {
        _container->addChild(child, localZOrder, name);
    } else {
        Layer::addChild(child, localZOrder, name);
    }
}

void ScrollView::removeChild(Node* child, bool cleanup)
{
    if (child != _container && _container) {
        _container->removeChild(child, cleanup);
    } else {
        Layer::removeChild(child, cleanup);
    }
}

void ScrollView::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup)
{
    if (_container) {
        _container->removeAllChildrenWithCleanup(cleanup);
    }
    // This detaches the container too, though _container still points at it; setContainer is what
    // attaches one to the view again.
    Layer::removeAllChildrenWithCleanup(cleanup);
}

// The corner comes from the full transform, while the size comes from multiplying the scales of
// the view and its ancestors.
Rect ScrollView::viewRectInWorld() const
{
    Vec2 origin = convertToWorldSpace(Vec2::ZERO);
    float scaleX = getScaleX();
    float scaleY = getScaleY();
    for (const Node* parent = getParent(); parent != nullptr; parent = parent->getParent()) {
        scaleX *= parent->getScaleX();
        scaleY *= parent->getScaleY();
    }
    // A mirrored view still covers a rectangle; its origin is the other corner.
    if (scaleX < 0.0f) {
        // Must run while the scale is still negative: an origin of 300 with width 200 and scale -1
        // moves to 100, and the flipped scale then gives a width of 200.
        origin.x += _viewSize.width * scaleX;
        scaleX = -scaleX;
    }
    if (scaleY < 0.0f) {
        origin.y += _viewSize.height * scaleY;
        scaleY = -scaleY;
    }
    return Rect(origin.x, origin.y, _viewSize.width * scaleX, _viewSize.height * scaleY);
}

void ScrollView::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Leaving before either command is queued keeps begin and end paired.
    if (!isVisible()) {
        return;
    }
    // The clip functions run when the renderer executes these commands, not during this call, so
    // they must be queued before and after the children's own commands.
    _clipBeginCommand.init(_globalZOrder);
    renderer->addCommand(&_clipBeginCommand);
    Layer::visit(renderer, parentTransform, parentFlags);
    _clipEndCommand.init(_globalZOrder);
    renderer->addCommand(&_clipEndCommand);
}

void ScrollView::clipBegin()
{
    GLView* glview = _director ? _director->getOpenGLView() : nullptr;
    _clipping = _clippingToBounds && glview != nullptr && glview->getVR() == nullptr;
    if (!_clipping) {
        return;
    }
    _restoreScissor = false;
    const Rect frame = viewRectInWorld();
    // An enabled scissor belongs to an enclosing clip, such as an outer scroll view. Its box is
    // saved so that clipEnd can put it back instead of switching the test off.
    if (glview->isScissorEnabled()) {
        _restoreScissor = true;
        _savedScissorRect = glview->getScissorRect();
        // Only what lies inside both boxes shows; boxes that do not meet
        // leave nothing to draw.
        const float left = std::max(frame.getMinX(), _savedScissorRect.getMinX());
        const float bottom = std::max(frame.getMinY(), _savedScissorRect.getMinY());
        const float right = std::min(frame.getMaxX(), _savedScissorRect.getMaxX());
        const float top = std::min(frame.getMaxY(), _savedScissorRect.getMaxY());
        // A frame from 0 to 200 against a saved box from 150 to 400 leaves 150 to 200. Against 300
        // to 400 the width would be -100, so it is held at 0, since OpenGL rejects a negative
        // scissor size.
        glview->setScissorInPoints(left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom));
    } else {
        glEnable(GL_SCISSOR_TEST);
        glview->setScissorInPoints(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
    }
}

void ScrollView::clipEnd()
{
    if (!_clipping) {
        return;
    }
    _clipping = false;
    // An enclosing clip still needs the scissor test, so only its box is restored; the test is
    // disabled only when clipBegin enabled it.
    if (_restoreScissor) {
        if (GLView* glview = _director ? _director->getOpenGLView() : nullptr) {
            glview->setScissorInPoints(_savedScissorRect.origin.x, _savedScissorRect.origin.y,
                                       _savedScissorRect.size.width, _savedScissorRect.size.height);
        }
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

// ------------------------------------------------------------------ touches

bool ScrollView::handleTouchBegan(Touch* touch, Event*)
{
    if (!isVisible() || !hasVisibleParents()) {
        return false;
    }
    // Once a scroll is under way, _touchMoved turns further fingers away, so the second finger of
    // a pinch has to land before the first has passed the drag threshold.
    if (_activeTouches.size() > 2 || _touchMoved || !viewRectInWorld().containsPoint(touch->getLocation())) {
        return false;
    }
    if (std::find(_activeTouches.begin(), _activeTouches.end(), touch) == _activeTouches.end()) {
        _activeTouches.push_back(touch);
    }
    if (_activeTouches.size() == 1) {
        _lastTouchPoint = convertTouchToNodeSpace(touch);
        _touchMoved = false;
        // A set _dragging also makes a running decelerateStep or animatedScrollTick unschedule
        // itself on its next call, so a new finger catches a gliding view.
        _dragging = true;
        _scrollVelocity = Vec2::ZERO;
        _pinchStartDistance = 0.0f;
    } else if (_activeTouches.size() == 2) {
        Touch* first = _activeTouches[0];
        Touch* second = _activeTouches[1];
        _lastTouchPoint = (convertTouchToNodeSpace(first) + convertTouchToNodeSpace(second)) * 0.5f;
        _pinchStartDistance =
            _container->convertTouchToNodeSpace(first).distance(_container->convertTouchToNodeSpace(second));
        // Clearing this sends later moves to the pinch branch. It stays false when one finger
        // lifts, so the remaining finger does not start to drag.
        _dragging = false;
    }
    return true;
}

void ScrollView::handleTouchMoved(Touch* touch, Event*)
{
    if (!isVisible()) {
        return;
    }
    if (std::find(_activeTouches.begin(), _activeTouches.end(), touch) == _activeTouches.end()) {
        return;
    }
    if (_activeTouches.size() == 2 && !_dragging) {
        // Two fingers that began on the same point give no ratio to zoom by.
        if (_pinchStartDistance > 0.0f) {
            const float distance = _container->convertTouchToNodeSpace(_activeTouches[0])
                                       .distance(_container->convertTouchToNodeSpace(_activeTouches[1]));
            // Distances are measured in container space, which shrinks as the zoom grows, so the
            // result does not build up over repeated events. From scale 1 and a start distance of
            // 100, spreading to 150 gives 1.5; at that scale the same fingers measure 100 again,
            // and 1.5 * 100 / 100 stays 1.5.
            setZoomScale(getZoomScale() * distance / _pinchStartDistance);
        }
        return;
    }
    if (_activeTouches.size() != 1 || !_dragging) {
        return;
    }
    // Measured in the view's space, because the container itself moves with the drag.
    const Vec2 point = convertTouchToNodeSpace(touch);
    Vec2 step = point - _lastTouchPoint;
    const Vec2 position = _container->getPosition();
    const Vec2 low = minContainerOffset();
    const Vec2 high = maxContainerOffset();
    const bool outsideX = position.x < low.x || position.x > high.x;
    const bool outsideY = position.y < low.y || position.y > high.y;
    float distance = 0.0f;
    // The distance for the threshold is taken before any damping and only along the axis that
    // scrolls. Damping depends on where the container was before this step: past an edge, 10
    // points of finger travel become 3.5.
    switch (_direction) {
    case Direction::VERTICAL:
        distance = step.y;
        if (outsideY) {
            step.y *= kBounceBackFactor;
        }
        break;
    case Direction::HORIZONTAL:
        distance = step.x;
        if (outsideX) {
            step.x *= kBounceBackFactor;
        }
        break;
    case Direction::BOTH:
    case Direction::NONE:
        distance = step.length();
        if (outsideY) {
            step.y *= kBounceBackFactor;
        }
        if (outsideX) {
            step.x *= kBounceBackFactor;
        }
        break;
    }

    if (!_touchMoved) {
        float scale = 1.0f;
        if (GLView* glview = _director ? _director->getOpenGLView() : nullptr) {
            scale = (glview->getScaleX() + glview->getScaleY()) / 2.0f;
        }
        // Points times the mean view scale gives pixels, and dividing by the DPI gives inches. At
        // scale 1 and 160 DPI the threshold is 7 points; at scale 2 and 320 DPI it is 7 points
        // again.
        const float inches = std::fabs(distance * scale / static_cast<float>(Device::getDPI()));
        if (inches < kMoveInchThreshold) {
            return;
        }
        // The move that passes the threshold only starts the drag.
        step = Vec2::ZERO;
    }
    // Stored only after the threshold test, so moves too small to count are not lost: the next one
    // is still measured from where the finger landed.
    _lastTouchPoint = point;
    _touchMoved = true;

    switch (_direction) {
    case Direction::VERTICAL:
        step.x = 0.0f;
        break;
    case Direction::HORIZONTAL:
        step.y = 0.0f;
        break;
    case Direction::NONE:
        // A view that scrolls in no direction stays put.
        step = Vec2::ZERO;
        break;
    case Direction::BOTH:
        break;
    }
    // The last step, damping included, becomes the glide's speed: decelerateStep adds it once per
    // frame.
    _scrollVelocity = step;
    setContentOffset(_container->getPosition() + step);
}

void ScrollView::handleTouchEnded(Touch* touch, Event*)
{
    if (!isVisible()) {
        return;
    }
    auto held = std::find(_activeTouches.begin(), _activeTouches.end(), touch);
    if (held != _activeTouches.end()) {
        // Tested before the erase, which would change the count. The glide is scheduled even when
        // the last step was zero, because its first call then ends in settleContainer and brings
        // back a container released past an edge.
        if (_activeTouches.size() == 1 && _touchMoved) {
            schedule(FW_SCHEDULE_SELECTOR(ScrollView::decelerateStep));
        }
        _activeTouches.erase(held);
    }
    if (_activeTouches.empty()) {
        _dragging = false;
        _touchMoved = false;
    }
}

// Unlike handleTouchEnded this schedules no glide, so the container stays where the drag left it.
void ScrollView::handleTouchCancelled(Touch* touch, Event*)
{
    if (!isVisible()) {
        return;
    }
    auto held = std::find(_activeTouches.begin(), _activeTouches.end(), touch);
    if (held != _activeTouches.end()) {
        _activeTouches.erase(held);
    }
    if (_activeTouches.empty()) {
        _dragging = false;
        _touchMoved = false;
    }
}

// --------------------------------------------------------------- gliding

void ScrollView::decelerateStep(float)
{
    if (_dragging) {
        unschedule(FW_SCHEDULE_SELECTOR(ScrollView::decelerateStep));
        return;
    }
    _container->setPosition(_container->getPosition() + _scrollVelocity);
    const Vec2 high = _bounceable ? _bounceMaxOffset : maxContainerOffset();
    const Vec2 low = _bounceable ? _bounceMinOffset : minContainerOffset();
    // A speed of 10 points a frame falls to 1 or less after 45 frames, which ends the glide if no
    // edge is met first.
    _scrollVelocity *= kDecelerationFactor;
    // The position was already advanced above; passing it through setContentOffset applies the
    // limits when bounce is off and tells the delegate.
    setContentOffset(_container->getPosition());

    const Vec2 position = _container->getPosition();
    const bool vertical = _direction == Direction::VERTICAL || _direction == Direction::BOTH;
    const bool horizontal = _direction == Direction::HORIZONTAL || _direction == Direction::BOTH;
    const bool slow =
        std::fabs(_scrollVelocity.x) <= kDecelerationStop && std::fabs(_scrollVelocity.y) <= kDecelerationStop;
    const bool atY = vertical && (position.y >= high.y || position.y <= low.y);
    const bool atX = horizontal && (position.x >= high.x || position.x <= low.x);
    // With bounce on, the glide may run to the bounce limits, up to a fifth of the view past the
    // edge, before it stops and springs back. With bounce off, the clamped position equals the
    // limit, and that satisfies the edge test.
    if (slow || atY || atX) {
        unschedule(FW_SCHEDULE_SELECTOR(ScrollView::decelerateStep));
        settleContainer(true);
    }
}

void ScrollView::settleContainer(bool animated)
{
    const Vec2 position = _container->getPosition();
    const Vec2 low = minContainerOffset();
    const Vec2 high = maxContainerOffset();
    // An axis the view does not scroll along keeps its present position.
    Vec2 to = position;
    if (_direction == Direction::HORIZONTAL || _direction == Direction::BOTH) {
        to.x = std::max(low.x, std::min(position.x, high.x));
    }
    if (_direction == Direction::VERTICAL || _direction == Direction::BOTH) {
        to.y = std::max(low.y, std::min(position.y, high.y));
    }
    // A container already within the limits starts no animation and sends no report. One resting
    // at 25 with limits -300 and 0 is sent to 0.
    if (to != position) {
        setContentOffset(to, animated);
    }
}

} // namespace fw::extension
