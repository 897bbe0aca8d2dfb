// The scroll bar: built from two built-in images (a half disc and a one-pixel
// body), laid out from the container's size and position, and faded by its
// own per-frame update.
#include "ui/scrollviews/ScrollViewBar.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "2d/Sprite.h"
#include "2d/fwUtils2d.h"
#include "base/fwCreate.h"

namespace fw::ui {

namespace {

// 12 x 6 white pixels whose alpha is the upper half of a disc 12 wide.
const char kHalfCircleImage[] =
    "iVBORw0KGgoAAAANSUhEUgAAAAwAAAAGCAYAAAD37n+BAAAASUlEQVR42mP4//8/AxSzAXEeEB8H4s9QfBwqxgZTB1MsDcTn/"
    "+MG56FqGGAm41MMAxeAmB2kIfc/8SCXAepOYsFxkIafJGj4AQARHA9BszZGCAAAAABJRU5ErkJggg==";
// 12 x 1 white opaque pixels.
const char kBodyImage[] =
    "iVBORw0KGgoAAAANSUhEUgAAAAwAAAABCAYAAADq6085AAAADElEQVR42mP4TyIAAJPVL9H9FOSBAAAAAElFTkSuQmCC";

// Cache keys for the two images above. They must stay distinct, because each one is passed along
// with its own image.
const char kHalfCircleKey[] = "/__halfCircleImage";
const char kBodyKey[] = "/__bodyImage";

// An overshoot shortens the bar this many times faster than the container
// grows.
constexpr float kOvershootLengthFactor = 20.0f;

} // namespace

const Color3B ScrollViewBar::DEFAULT_COLOR(52, 65, 87);

ScrollViewBar* ScrollViewBar::create(ScrollView* parent, ScrollView::Direction direction)
{
    return initAutoreleased(new (std::nothrow) ScrollViewBar(parent, direction), &ScrollViewBar::init);
}

// The cascade settings let a colour or opacity set on the bar reach the sprites it is built from.
ScrollViewBar::ScrollViewBar(ScrollView* parent, ScrollView::Direction direction)
    : _parent(parent), _direction(direction)
{
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

ScrollViewBar::~ScrollViewBar() = default;

bool ScrollViewBar::init()
{
    // A null parent is refused here because onScrolled, called further down, dereferences it.
    if (!ProtectedNode::init() || !_parent) {
        return false;
    }
    _upperHalfCircle = utils::createSpriteFromBase64Cached(kHalfCircleImage, kHalfCircleKey);
    _body = utils::createSpriteFromBase64Cached(kBodyImage, kBodyKey);
    if (!_upperHalfCircle || !_body) {
        return false;
    }
    // Anchored at the middle of its flat edge, so the cap sits on the end of the body and adds to
    // the bar's visible length.
    _upperHalfCircle->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_upperHalfCircle);

    // The lower cap reuses the upper one's texture and rect, mirrored by a negative vertical scale
    // so that it hangs below the body's start.
    _lowerHalfCircle = Sprite::createWithTexture(_upperHalfCircle->getTexture(), _upperHalfCircle->getTextureRect(),
                                                 _upperHalfCircle->isTextureRectRotated());
    if (!_lowerHalfCircle) {
        return false;
    }
    _lowerHalfCircle->setScaleY(-1.0f);
    _lowerHalfCircle->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_lowerHalfCircle);

    _body->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_body);

    setColor(DEFAULT_COLOR);
    // Needs the body and upper cap in place, as it sizes one and moves the other. With auto-hide
    // on it also shows the bar and starts the countdown, which the next two steps undo so that a
    // new bar starts hidden.
    onScrolled(Vec2::ZERO);
    showOpacity(0);
    _autoHideRemainingTime = 0.0f;

    if (_direction == ScrollView::Direction::HORIZONTAL) {
        // The bar is always built upright; the quarter turn lays its length along the view's
        // width, so onScrolled can use the same length arithmetic for both directions.
        setRotation(90.0f);
    }
    return true;
}

void ScrollViewBar::onEnter()
{
    ProtectedNode::onEnter();
    scheduleUpdate();
}

void ScrollViewBar::update(float dt)
{
    stepAutoHide(dt);
}

// Only stores the margins; the bar moves at the next onScrolled. An offset of (5, 20) puts a
// vertical bar 5 in from the right edge with 20 kept free at both ends, and a horizontal bar 20
// above the bottom with 5 kept free at both ends.
void ScrollViewBar::setPositionFromCorner(const Vec2& offset)
{
    if (_direction == ScrollView::Direction::VERTICAL) {
        _marginForLength = offset.y;
        _marginFromBoundary = offset.x;
    } else {
        _marginForLength = offset.x;
        _marginFromBoundary = offset.y;
    }
}

Vec2 ScrollViewBar::getPositionFromCorner() const
{
    if (_direction == ScrollView::Direction::VERTICAL) {
        return Vec2(_marginFromBoundary, _marginForLength);
    }
    return Vec2(_marginForLength, _marginFromBoundary);
}

void ScrollViewBar::setWidth(float width)
{
    const float scale = width / _body->getContentSize().width;
    _body->setScaleX(scale);
    _upperHalfCircle->setScale(scale);
    // The negative scale flips both axes, which keeps the cap pointing down; the sideways flip
    // doesn't show on a symmetric half disc. The body's vertical scale is left alone because it
    // carries the length.
    _lowerHalfCircle->setScale(-scale);
}

float ScrollViewBar::getWidth() const
{
    return _body->getBoundingBox().size.width;
}

void ScrollViewBar::setAutoHideEnabled(bool enabled)
{
    _autoHideEnabled = enabled;
    if (!_autoHideEnabled && !_touching && _autoHideRemainingTime <= 0.0f) {
        showOpacity(_opacity);
    } else {
        showOpacity(0);
    }
}

void ScrollViewBar::notifyTouchBegan()
{
    if (_autoHideEnabled) {
        _touching = true;
    }
}

void ScrollViewBar::notifyTouchEnded()
{
    if (!_autoHideEnabled) {
        return;
    }
    _touching = false;
    // Letting go restarts the full countdown for a bar still showing, while one that has already
    // faded out stays hidden.
    if (_autoHideRemainingTime > 0.0f) {
        _autoHideRemainingTime = _autoHideTime;
    }
}

void ScrollViewBar::onScrolled(const Vec2& outOfBoundary)
{
    if (_autoHideEnabled) {
        _autoHideRemainingTime = _autoHideTime;
        showOpacity(_opacity);
    }

    const Size& container = _parent->getInnerContainerSize();
    const Size& view = _parent->getContentSize();
    const Vec2& containerPosition = _parent->getInnerContainerPosition();
    const bool vertical = _direction == ScrollView::Direction::VERTICAL;
    const float containerMeasure = vertical ? container.height : container.width;
    const float viewMeasure = vertical ? view.height : view.width;
    const float overshoot = std::fabs(vertical ? outOfBoundary.y : outOfBoundary.x);
    // In bounds the container's position runs from 0 down to view minus container, so negating it
    // gives an offset that grows from 0.
    const float scrollOffset = -(vertical ? containerPosition.y : containerPosition.x);

    const float denominator = containerMeasure + overshoot * kOvershootLengthFactor;
    float length = 0.0f;
    if (denominator > 0.0f) {
        // A view of 100 on a container of 400 with a margin of 20 gives 100 / 400 * 60 = 15; an
        // overshoot of 10 raises the denominator to 600 and shrinks the bar to 10.
        length = (viewMeasure / denominator) * std::fabs(viewMeasure - 2.0f * _marginForLength);
    }

    const float travel = containerMeasure - viewMeasure + overshoot;
    float ratio = 0.0f;
    // Travel is zero when the container just fits the view, and the bar then stays at the start
    // instead of dividing by zero. Clamping keeps an overshoot from pushing the bar past its
    // margins.
    if (travel != 0.0f) {
        ratio = std::min(std::max(scrollOffset / travel, 0.0f), 1.0f);
    }
    // Continuing the example without overshoot, a container at -150 has a ratio of 150 / 300 =
    // 0.5, so the bar starts at 20 + 0.5 * (100 - 15 - 40) = 42.5.
    const float along = _marginForLength + ratio * (viewMeasure - length - 2.0f * _marginForLength);

    _body->setScaleY(length / _body->getTextureRect().size.height);
    _upperHalfCircle->setPositionY(_body->getPositionY() + length);

    if (vertical) {
        setPosition(view.width - _marginFromBoundary, along);
    } else {
        setPosition(along, _marginFromBoundary);
    }
}

void ScrollViewBar::stepAutoHide(float dt)
{
    // A finger held down freezes the countdown, so the bar doesn't fade during a touch.
    if (!_autoHideEnabled || _autoHideRemainingTime <= 0.0f || _touching) {
        return;
    }
    _autoHideRemainingTime -= dt;
    // The remaining time can exceed a hide time that was shortened meanwhile; the fade then waits
    // until it drops into range. With a hide time of 0.2, 0.1 left and an opacity of 100, the bar
    // shows at 50.
    if (_autoHideRemainingTime <= _autoHideTime) {
        _autoHideRemainingTime = std::max(_autoHideRemainingTime, 0.0f);
        // A time changed to zero mid-fade ends the fade.
        const float share = _autoHideTime > 0.0f ? _autoHideRemainingTime / _autoHideTime : 0.0f;
        showOpacity(static_cast<uint8_t>(static_cast<float>(_opacity) * share));
    }
}

} // namespace fw::ui
