// The scroll view's creation, children, container geometry, events, jumps and
// scroll bar settings. Touches are in ScrollViewTouch.cpp, the timed motion
// in ScrollViewMotion.cpp.
#include "ui/scrollviews/ScrollView.h"

#include <algorithm>

#include "base/ObjectFactory.h"
#include "base/fwCreate.h"
#include "ui/scrollviews/ScrollViewBar.h"

namespace fw::ui {

namespace {

// Editor files create scroll views by class name.
const ObjectFactory::TInfo s_scrollViewType("ScrollView", &ScrollView::createInstance);

constexpr int kInnerContainerTag = 1;
constexpr int kInnerContainerZOrder = 1;
// Above the container, so that the bars are drawn over the scrolled children.
constexpr int kScrollBarZOrder = 2;

} // namespace

ScrollView* ScrollView::create()
{
    return createInitialized<ScrollView>(&ScrollView::init);
}

ScrollView::ScrollView()
{
    setTouchEnabled(true);
    // Its own touches are its own: ancestors do not get them handed up.
    _propagateTouchEvents = false;
}

ScrollView::~ScrollView() = default;

bool ScrollView::init()
{
    // Once _initialised is set, the methods below use the container without a check, so a view
    // that has none must fail here.
    if (!Layout::init() || !_innerContainer) {
        return false;
    }
    setClippingEnabled(true);
    // Touches are meant for the scroll view, which does the scrolling, and not for the container
    // that covers it.
    _innerContainer->setTouchEnabled(false);
    // setScrollBarEnabled returns early when the flag already has the wanted value, so bars that
    // are on from the start have to be made here.
    if (_scrollBarEnabled) {
        createScrollBars();
    }
    return true;
}

std::string ScrollView::getDescription() const
{
    return "ScrollView";
}

void ScrollView::initRenderer()
{
    // The container is made once: a second one would leave the children in
    // the first, out of the scrolling.
    if (_innerContainer) {
        return;
    }
    Layout::initRenderer();
    _innerContainer = Layout::create();
    if (!_innerContainer) {
        return;
    }
    _innerContainer->setColor(Color3B::WHITE);
    _innerContainer->setOpacity(255);
    // The view's colour and opacity reach the children only through the container, so it has to
    // pass both on.
    _innerContainer->setCascadeColorEnabled(true);
    _innerContainer->setCascadeOpacityEnabled(true);
    // A protected child stays out of the ordinary child list, which the child methods below
    // redirect to the container's own.
    addProtectedChild(_innerContainer, kInnerContainerZOrder, kInnerContainerTag);
}

void ScrollView::onEnter()
{
    Layout::onEnter();
    scheduleUpdate();
}

void ScrollView::update(float dt)
{
    // The frame update serves only the timed motion; with none running, the container stays where
    // the last move or jump left it.
    if (_autoScrolling) {
        stepAutoScroll(dt);
    }
}

// ---------------------------------------------------------------- settings

void ScrollView::setDirection(Direction direction)
{
    _direction = direction;
    if (_scrollBarEnabled) {
        // The direction decides which bars there are, so they are made afresh. Width, colour and
        // other settings given to the old bars go with them and have to be set again after a
        // change of direction.
        removeScrollBars();
        createScrollBars();
    }
}

Vec2 ScrollView::flattenByDirection(const Vec2& vector) const
{
    // A horizontal view turns (10, 4) into (10, 0) and a vertical one into (0, 4), so movement
    // across the scroll direction is lost. Other directions keep both parts.
    switch (_direction) {
    case Direction::VERTICAL:
        return Vec2(0.0f, vector.y);
    case Direction::HORIZONTAL:
        return Vec2(vector.x, 0.0f);
    default:
        return vector;
    }
}

// ---------------------------------------------------------------- children

void ScrollView::addChild(Node* child)
{
    // The shorter forms fill in the child's own z order and tag and pass on to the longest form,
    // which alone chooses the parent. The null tests only avoid reading from a missing child.
    addChild(child, child ? child->getLocalZOrder() : 0);
}

void ScrollView::addChild(Node* child, int localZOrder)
{
    addChild(child, localZOrder, child ? child->getTag() : -1);
}

void ScrollView::addChild(Node* child, int localZOrder, int tag)
{
    // Until the view is initialised a child goes to the view itself, afterwards to the container.
    // The methods for finding, counting and removing children make the same choice, and they must
    // go on agreeing, or a child added through one would be missed by another.
    if (!_initialised) {
        return Layout::addChild(child, localZOrder, tag);
    }
    _innerContainer->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (!_initialised) {
        return Layout::addChild(child, localZOrder, name);
    }
    _innerContainer->addChild(child, localZOrder, name);
}

Node* ScrollView::getChildByTag(int tag) const
{
    if (!_initialised) {
        return Layout::getChildByTag(tag);
    }
    return _innerContainer->getChildByTag(tag);
}

Node* ScrollView::getChildByName(const std::string& name) const
{
    if (!_initialised) {
        return Layout::getChildByName(name);
    }
    return _innerContainer->getChildByName(name);
}

Vector<Node*>& ScrollView::getChildren()
{
    if (!_initialised) {
        return Layout::getChildren();
    }
    return _innerContainer->getChildren();
}

const Vector<Node*>& ScrollView::getChildren() const
{
    if (!_initialised) {
        return Layout::getChildren();
    }
    // In a const method the pointer is const but the container it points at is not, so the cast is
    // what selects the const overload.
    return static_cast<const Layout*>(_innerContainer)->getChildren();
}

ptrdiff_t ScrollView::getChildrenCount() const
{
    if (!_initialised) {
        return Layout::getChildrenCount();
    }
    return _innerContainer->getChildrenCount();
}

void ScrollView::removeChild(Node* child, bool cleanup)
{
    if (!_initialised) {
        return Layout::removeChild(child, cleanup);
    }
    _innerContainer->removeChild(child, cleanup);
}

// Through the virtual form, so that a subclass's clean-up runs.
void ScrollView::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup)
{
    if (!_initialised) {
        return Layout::removeAllChildrenWithCleanup(cleanup);
    }
    _innerContainer->removeAllChildrenWithCleanup(cleanup);
}

// ---------------------------------------------------------------- layout

void ScrollView::setLayoutType(Type type)
{
    if (!_initialised) {
        return Layout::setLayoutType(type);
    }
    // The container holds the children, so the arrangement has to be set there; on the view itself
    // it would apply to none of them.
    _innerContainer->setLayoutType(type);
}

Layout::Type ScrollView::getLayoutType() const
{
    if (!_initialised) {
        return Layout::getLayoutType();
    }
    return _innerContainer->getLayoutType();
}

// The inner container lays the children out in its own visit.
void ScrollView::doLayout()
{
    // Only the flag is cleared, so that the view does not count as waiting for a layout.
    _doLayoutDirty = false;
}

Widget* ScrollView::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    const Type type = getLayoutType();
    // In a row or column the container knows the order of the children, so it picks the next one.
    // With other layouts the search goes on from the view as a plain widget.
    if (_initialised && (type == Type::VERTICAL || type == Type::HORIZONTAL)) {
        return _innerContainer->findNextFocusedWidget(direction, current);
    }
    return Widget::findNextFocusedWidget(direction, current);
}

// ---------------------------------------------------------------- geometry

void ScrollView::setBoundaries()
{
    // The view's edges in its own coordinates. Only the top and right ones follow its size; the
    // left and bottom ones are left as they are. The stored overhang was measured against the old
    // edges and no longer counts.
    _topBoundary = _contentSize.height;
    _rightBoundary = _contentSize.width;
    _outOfBoundaryAmountDirty = true;
}

void ScrollView::onContentSizeChanged()
{
    Layout::onContentSizeChanged();
    // The size can change before initRenderer has made the container; there is nothing to fit yet.
    if (!_innerContainer) {
        return;
    }
    // Comes before the move below, whose edge tests compare the container with these boundaries.
    setBoundaries();
    const Size& inner = _innerContainer->getContentSize();
    // The container is never left smaller than the view, which the overhang test and the end
    // positions rely on.
    _innerContainer->setContentSize(
        Size(std::max(inner.width, _contentSize.width), std::max(inner.height, _contentSize.height)));
    // Marked again because the container's size has changed too, and the move below returns early,
    // without marking, when the position is the same.
    _outOfBoundaryAmountDirty = true;
    // Goes back to the top left: a view 300 high with a container of 800 puts it at y -500. A
    // scrolled position does not outlast a change of the view's size.
    setInnerContainerPosition(Vec2(0.0f, _contentSize.height - _innerContainer->getContentSize().height));
    notifyBarsScrolled(getOutOfBoundaryAmount(Vec2::ZERO));
}

void ScrollView::setInnerContainerSize(const Size& size)
{
    if (!_initialised) {
        return;
    }
    // Each side is at least the view's: asking for 200 x 900 in a view of 300 x 400 gives 300 x
    // 900.
    const Size fitted(std::max(size.width, _contentSize.width), std::max(size.height, _contentSize.height));
    _innerContainer->setContentSize(fitted);
    // The edges moved even when the position stays.
    _outOfBoundaryAmountDirty = true;

    Vec2 position = _innerContainer->getPosition();
    const Vec2& anchor = _innerContainer->getAnchorPoint();
    // A container whose left edge is not at 0 is brought back there; the anchor term turns the
    // wanted edge into a node position.
    if (_innerContainer->getLeftBoundary() != 0.0f) {
        position.x = anchor.x * fitted.width;
    }
    // The same for the top edge. With the anchor at the bottom, a view of 400 and a container of
    // 900, y becomes 400 - 900 = -500, and the container's top meets the view's.
    if (_innerContainer->getTopBoundary() != _contentSize.height) {
        position.y = _contentSize.height - (1.0f - anchor.y) * fitted.height;
    }
    setInnerContainerPosition(position);
    // Lined up at the top left and at least as large as the view, the container leaves no gap, so
    // the bars are told of a zero overhang.
    notifyBarsScrolled(Vec2::ZERO);
}

const Size& ScrollView::getInnerContainerSize() const
{
    if (!_initialised) {
        // The method returns a reference, so it needs a lasting object and not a temporary.
        return Size::ZERO;
    }
    return _innerContainer->getContentSize();
}

const Vec2& ScrollView::getInnerContainerPosition() const
{
    if (!_initialised) {
        return Vec2::ZERO;
    }
    return _innerContainer->getPosition();
}

void ScrollView::setInnerContainerPosition(const Vec2& position)
{
    if (!_initialised) {
        return;
    }
    // Setting the same position again raises no events and leaves the stored overhang valid.
    if (position == _innerContainer->getPosition()) {
        return;
    }
    _innerContainer->setPosition(position);
    // Has to come before the edge tests, which would otherwise answer from the overhang of the old
    // position.
    _outOfBoundaryAmountDirty = true;
    // Each event below can run a listener that drops the view, while the loop and the last event
    // still need it.
    Retained keep(this);
    if (_bounceEnabled) {
        // Each edge is tested by itself, so a container pulled away from a corner raises two
        // events. They come with every move that ends out of bounds, not just the first, and
        // before CONTAINER_MOVED.
        for (Edge edge : {Edge::TOP, Edge::BOTTOM, Edge::LEFT, Edge::RIGHT}) {
            if (isOutOfBoundaryAt(edge)) {
                raiseEdgeEvent(edge, true);
            }
        }
    }
    raiseScrollEvent(EventType::CONTAINER_MOVED);
}

// Returns the move that would bring the container back to the view's edges, after an imagined
// further move by the addition. With the left boundary at 0, a left edge at 30 gives x -30; with
// the top boundary at 300, a top edge at 280 gives y 20. Zero on an axis means there is no gap
// there.
Vec2 ScrollView::getOutOfBoundaryAmount(const Vec2& addition)
{
    if (!_initialised) {
        return Vec2::ZERO;
    }
    const bool zeroMove = addition == Vec2::ZERO;
    // Only the answer for the present position is stored; one for an imagined move is worked out
    // each time and leaves the stored one alone.
    if (zeroMove && !_outOfBoundaryAmountDirty) {
        return _outOfBoundaryAmount;
    }
    Vec2 amount;
    const float left = _innerContainer->getLeftBoundary() + addition.x;
    const float right = _innerContainer->getRightBoundary() + addition.x;
    // Left is tested before right and top before bottom, so if both sides had a gap, the first one
    // would decide.
    if (left > _leftBoundary) {
        amount.x = _leftBoundary - left;
    } else if (right < _rightBoundary) {
        amount.x = _rightBoundary - right;
    }
    const float top = _innerContainer->getTopBoundary() + addition.y;
    const float bottom = _innerContainer->getBottomBoundary() + addition.y;
    if (top < _topBoundary) {
        amount.y = _topBoundary - top;
    } else if (bottom > _bottomBoundary) {
        amount.y = _bottomBoundary - bottom;
    }
    if (zeroMove) {
        _outOfBoundaryAmount = amount;
        _outOfBoundaryAmountDirty = false;
    }
    return amount;
}

bool ScrollView::isOutOfBoundaryAt(Edge edge)
{
    const Vec2 amount = getOutOfBoundaryAmount(Vec2::ZERO);
    // The signs are those of the correcting move: a gap at the top needs a push upwards and so a
    // positive y, a gap on the left a push to the left and so a negative x. The last case is the
    // right edge.
    switch (edge) {
    case Edge::TOP:
        return amount.y > 0.0f;
    case Edge::BOTTOM:
        return amount.y < 0.0f;
    case Edge::LEFT:
        return amount.x < 0.0f;
    default:
        return amount.x > 0.0f;
    }
}

void ScrollView::moveInnerContainer(const Vec2& delta, bool canStartBounceBack)
{
    if (!_initialised) {
        return;
    }
    // Flattening here keeps a one-way view from sliding sideways, whatever delta a caller passes.
    setInnerContainerPosition(_innerContainer->getPosition() + flattenByDirection(delta));
    // After the move, so that the bars receive the overhang of the new position.
    notifyBarsScrolled(getOutOfBoundaryAmount(Vec2::ZERO));
    // The caller decides whether the container may spring back at once; switching bouncing off
    // overrules it.
    if (_bounceEnabled && canStartBounceBack) {
        startBounceBack();
    }
}

// ---------------------------------------------------------------- events

void ScrollView::addEventListener(const ScrollViewCallback& callback)
{
    _eventCallback = callback;
}

void ScrollView::raiseEdgeEvent(Edge edge, bool bounced)
{
    // Adds the edge's number to the first event of its group. This holds only while both groups
    // list their events in the order of Edge; an event put in between would shift the rest.
    const int base = static_cast<int>(bounced ? EventType::BOUNCED_TOP : EventType::REACHED_TOP);
    raiseScrollEvent(static_cast<EventType>(base + static_cast<int>(edge)));
}

void ScrollView::raiseScrollEvent(EventType event)
{
    // Holds the view through the callback, which may remove it from its parent.
    Retained keep(this);
    raiseEvent(this, _eventCallback, event);
}

// ---------------------------------------------------------------- jumps and scrolls

void ScrollView::jumpToPosition(const Vec2& destination)
{
    if (!_initialised) {
        return;
    }
    // Stops a running scroll first; otherwise the next update would carry the container away from
    // the place just jumped to.
    _autoScrolling = false;
    // Turned into a delta so that the jump takes the usual path, with its flattening, bars and
    // events. A target outside the edges springs back when bouncing is on.
    moveInnerContainer(destination - _innerContainer->getPosition(), true);
}

namespace {

// The container positions of the edges, in the view of the given sizes.
struct Ends {
    float top;   // y that shows the container's top
    float right; // x that shows the container's right edge
};

Ends endsOf(const Size& view, const Size& container)
{
    // A view of 400 x 300 and a container of 400 x 800 give top -500 and right 0. Neither is above
    // zero as long as the container is at least as large as the view.
    return {view.height - container.height, view.width - container.width};
}

} // namespace

void ScrollView::jumpToBottom()
{
    // Positions count from the lower left, so y 0 shows the bottom. The present x is passed along
    // to keep the other axis still.
    jumpToPosition(Vec2(getInnerContainerPosition().x, 0.0f));
}

void ScrollView::jumpToTop()
{
    jumpToPosition(Vec2(getInnerContainerPosition().x, endsOf(_contentSize, getInnerContainerSize()).top));
}

void ScrollView::jumpToLeft()
{
    jumpToPosition(Vec2(0.0f, getInnerContainerPosition().y));
}

void ScrollView::jumpToRight()
{
    jumpToPosition(Vec2(endsOf(_contentSize, getInnerContainerSize()).right, getInnerContainerPosition().y));
}

void ScrollView::jumpToTopLeft()
{
    // The corner and two-way forms, jumps and scrolls alike, do nothing unless the view scrolls
    // both ways; they do not fall back to a single axis.
    if (_direction == Direction::BOTH) {
        jumpToPosition(Vec2(0.0f, endsOf(_contentSize, getInnerContainerSize()).top));
    }
}

void ScrollView::jumpToTopRight()
{
    if (_direction == Direction::BOTH) {
        const Ends ends = endsOf(_contentSize, getInnerContainerSize());
        jumpToPosition(Vec2(ends.right, ends.top));
    }
}

void ScrollView::jumpToBottomLeft()
{
    if (_direction == Direction::BOTH) {
        jumpToPosition(Vec2::ZERO);
    }
}

void ScrollView::jumpToBottomRight()
{
    if (_direction == Direction::BOTH) {
        jumpToPosition(Vec2(endsOf(_contentSize, getInnerContainerSize()).right, 0.0f));
    }
}

void ScrollView::jumpToPercentVertical(float percent)
{
    const float top = endsOf(_contentSize, getInnerContainerSize()).top;
    // Counts from the top: with top at -500, 0 percent gives -500, 25 gives -375 and 100 gives 0.
    // The percentage is not limited, so 120 gives 100, past the bottom.
    jumpToPosition(Vec2(getInnerContainerPosition().x, top - top * percent / 100.0f));
}

void ScrollView::jumpToPercentHorizontal(float percent)
{
    const float right = endsOf(_contentSize, getInnerContainerSize()).right;
    // Counts from the left: with right at -200, 25 percent gives -50.
    jumpToPosition(Vec2(right * percent / 100.0f, getInnerContainerPosition().y));
}

void ScrollView::jumpToPercentBothDirection(const Vec2& percent)
{
    if (_direction == Direction::BOTH) {
        const Ends ends = endsOf(_contentSize, getInnerContainerSize());
        // The two axes run differently: x goes from 0 towards right, while y goes from top towards
        // 0.
        jumpToPosition(Vec2(ends.right * percent.x / 100.0f, ends.top - ends.top * percent.y / 100.0f));
    }
}

void ScrollView::scrollToBottom(float timeInSec, bool attenuated)
{
    // The scrolls aim at the same positions as the jumps of the same name but hand them to the
    // timed motion, so the container gets there over later updates.
    beginAutoScrollTo(Vec2(getInnerContainerPosition().x, 0.0f), timeInSec, attenuated);
}

void ScrollView::scrollToTop(float timeInSec, bool attenuated)
{
    beginAutoScrollTo(Vec2(getInnerContainerPosition().x, endsOf(_contentSize, getInnerContainerSize()).top), timeInSec,
                      attenuated);
}

void ScrollView::scrollToLeft(float timeInSec, bool attenuated)
{
    beginAutoScrollTo(Vec2(0.0f, getInnerContainerPosition().y), timeInSec, attenuated);
}

void ScrollView::scrollToRight(float timeInSec, bool attenuated)
{
    beginAutoScrollTo(Vec2(endsOf(_contentSize, getInnerContainerSize()).right, getInnerContainerPosition().y),
                      timeInSec, attenuated);
}

void ScrollView::scrollToTopLeft(float timeInSec, bool attenuated)
{
    if (_direction == Direction::BOTH) {
        beginAutoScrollTo(Vec2(0.0f, endsOf(_contentSize, getInnerContainerSize()).top), timeInSec, attenuated);
    }
}

void ScrollView::scrollToTopRight(float timeInSec, bool attenuated)
{
    if (_direction == Direction::BOTH) {
        const Ends ends = endsOf(_contentSize, getInnerContainerSize());
        beginAutoScrollTo(Vec2(ends.right, ends.top), timeInSec, attenuated);
    }
}

void ScrollView::scrollToBottomLeft(float timeInSec, bool attenuated)
{
    if (_direction == Direction::BOTH) {
        beginAutoScrollTo(Vec2::ZERO, timeInSec, attenuated);
    }
}

void ScrollView::scrollToBottomRight(float timeInSec, bool attenuated)
{
    if (_direction == Direction::BOTH) {
        beginAutoScrollTo(Vec2(endsOf(_contentSize, getInnerContainerSize()).right, 0.0f), timeInSec, attenuated);
    }
}

void ScrollView::scrollToPercentVertical(float percent, float timeInSec, bool attenuated)
{
    const float top = endsOf(_contentSize, getInnerContainerSize()).top;
    // The same reckoning as in jumpToPercentVertical; a change to one formula belongs in the other
    // as well.
    beginAutoScrollTo(Vec2(getInnerContainerPosition().x, top - top * percent / 100.0f), timeInSec, attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float timeInSec, bool attenuated)
{
    const float right = endsOf(_contentSize, getInnerContainerSize()).right;
    beginAutoScrollTo(Vec2(right * percent / 100.0f, getInnerContainerPosition().y), timeInSec, attenuated);
}

void ScrollView::scrollToPercentBothDirection(const Vec2& percent, float timeInSec, bool attenuated)
{
    if (_direction == Direction::BOTH) {
        const Ends ends = endsOf(_contentSize, getInnerContainerSize());
        beginAutoScrollTo(Vec2(ends.right * percent.x / 100.0f, ends.top - ends.top * percent.y / 100.0f), timeInSec,
                          attenuated);
    }
}

// ---------------------------------------------------------------- scroll bars

void ScrollView::setScrollBarEnabled(bool enabled)
{
    if (enabled == _scrollBarEnabled) {
        return;
    }
    if (_scrollBarEnabled) {
        removeScrollBars();
    }
    // Bars exist only while this flag is set. Switching them off and on makes new ones, without
    // the settings given to the old.
    _scrollBarEnabled = enabled;
    if (_scrollBarEnabled) {
        createScrollBars();
    }
}

void ScrollView::createScrollBars()
{
    // The tests for a missing bar let this run again without making a second one. If a bar cannot
    // be made its pointer stays null, and the methods that use bars allow for that.
    if (_direction != Direction::HORIZONTAL && !_verticalScrollBar) {
        _verticalScrollBar = ScrollViewBar::create(this, Direction::VERTICAL);
        if (_verticalScrollBar) {
            addProtectedChild(_verticalScrollBar, kScrollBarZOrder);
        }
    }
    if (_direction != Direction::VERTICAL && !_horizontalScrollBar) {
        _horizontalScrollBar = ScrollViewBar::create(this, Direction::HORIZONTAL);
        if (_horizontalScrollBar) {
            addProtectedChild(_horizontalScrollBar, kScrollBarZOrder);
        }
    }
}

void ScrollView::removeScrollBars()
{
    if (_verticalScrollBar) {
        removeProtectedChild(_verticalScrollBar, true);
        // Cleared with the removal, because the tree may have held the last reference, and because
        // createScrollBars makes a bar only where the pointer is null.
        _verticalScrollBar = nullptr;
    }
    if (_horizontalScrollBar) {
        removeProtectedChild(_horizontalScrollBar, true);
        _horizontalScrollBar = nullptr;
    }
}

void ScrollView::notifyBarsScrolled(const Vec2& outOfBoundary)
{
    if (_verticalScrollBar) {
        _verticalScrollBar->onScrolled(outOfBoundary);
    }
    if (_horizontalScrollBar) {
        _horizontalScrollBar->onScrolled(outOfBoundary);
    }
}

void ScrollView::setScrollBarPositionFromCorner(const Vec2& offset)
{
    // A view that scrolls both ways gives the same offset to both bars; a one-way view reaches
    // only its own.
    if (_direction != Direction::HORIZONTAL) {
        setScrollBarPositionFromCornerForVertical(offset);
    }
    if (_direction != Direction::VERTICAL) {
        setScrollBarPositionFromCornerForHorizontal(offset);
    }
}

void ScrollView::setScrollBarPositionFromCornerForVertical(const Vec2& offset)
{
    if (_verticalScrollBar) {
        _verticalScrollBar->setPositionFromCorner(offset);
    }
}

Vec2 ScrollView::getScrollBarPositionFromCornerForVertical() const
{
    return _verticalScrollBar ? _verticalScrollBar->getPositionFromCorner() : Vec2::ZERO;
}

void ScrollView::setScrollBarPositionFromCornerForHorizontal(const Vec2& offset)
{
    if (_horizontalScrollBar) {
        _horizontalScrollBar->setPositionFromCorner(offset);
    }
}

Vec2 ScrollView::getScrollBarPositionFromCornerForHorizontal() const
{
    return _horizontalScrollBar ? _horizontalScrollBar->getPositionFromCorner() : Vec2::ZERO;
}

void ScrollView::setScrollBarWidth(float width)
{
    // The value goes straight to the bars and is not kept in the view. With the bars off nothing
    // happens, and bars made later do not receive it.
    forEachScrollBar([&](ScrollViewBar* bar) { bar->setWidth(width); });
}

void ScrollView::setScrollBarColor(const Color3B& color)
{
    forEachScrollBar([&](ScrollViewBar* bar) { bar->setColor(color); });
}

void ScrollView::setScrollBarOpacity(uint8_t opacity)
{
    forEachScrollBar([&](ScrollViewBar* bar) { bar->setOpacity(opacity); });
}

void ScrollView::setScrollBarAutoHideEnabled(bool enabled)
{
    forEachScrollBar([&](ScrollViewBar* bar) { bar->setAutoHideEnabled(enabled); });
}

void ScrollView::setScrollBarAutoHideTime(float seconds)
{
    forEachScrollBar([&](ScrollViewBar* bar) { bar->setAutoHideTime(seconds); });
}

namespace {

// The bar the getters read: the vertical one, else the horizontal one.
const ScrollViewBar* firstBar(const ScrollViewBar* vertical, const ScrollViewBar* horizontal)
{
    // With two bars, values set on the horizontal one alone do not show in the getters; the common
    // setters above are meant to give both the same.
    return vertical ? vertical : horizontal;
}

} // namespace

float ScrollView::getScrollBarWidth() const
{
    const ScrollViewBar* bar = firstBar(_verticalScrollBar, _horizontalScrollBar);
    // Without a bar the getters answer with fixed values: width 0, white, opacity 255, no hiding
    // and a time of 0.
    return bar ? bar->getWidth() : 0.0f;
}

const Color3B& ScrollView::getScrollBarColor() const
{
    const ScrollViewBar* bar = firstBar(_verticalScrollBar, _horizontalScrollBar);
    return bar ? bar->getColor() : Color3B::WHITE;
}

uint8_t ScrollView::getScrollBarOpacity() const
{
    const ScrollViewBar* bar = firstBar(_verticalScrollBar, _horizontalScrollBar);
    return bar ? bar->getOpacity() : 255;
}

bool ScrollView::isScrollBarAutoHideEnabled() const
{
    const ScrollViewBar* bar = firstBar(_verticalScrollBar, _horizontalScrollBar);
    return bar && bar->isAutoHideEnabled();
}

float ScrollView::getScrollBarAutoHideTime() const
{
    const ScrollViewBar* bar = firstBar(_verticalScrollBar, _horizontalScrollBar);
    return bar ? bar->getAutoHideTime() : 0.0f;
}

// ---------------------------------------------------------------- cloning

void ScrollView::copyKindProperties(ScrollView& view)
{
    // The layout's copy read the view's own type; the children's is the
    // container's.
    setLayoutType(view.getLayoutType());
    setDirection(view._direction);
    setInnerContainerPosition(view.getInnerContainerPosition());
    setInnerContainerSize(view.getInnerContainerSize());
    _topBoundary = view._topBoundary;
    _bottomBoundary = view._bottomBoundary;
    _leftBoundary = view._leftBoundary;
    _rightBoundary = view._rightBoundary;
    // The boundaries were just assigned directly, past setBoundaries, so the stored overhang has
    // to be marked here.
    _outOfBoundaryAmountDirty = true;
    _pressed = view._pressed;
    _childFocusCancelOffsetInInch = view._childFocusCancelOffsetInInch;
    // The history is copied whole, along with its count, first index and last time below; taking
    // only some of them would leave the copy with a history that does not fit together.
    for (int i = 0; i < kTouchHistory; ++i) {
        _touchMoveDisplacements[i] = view._touchMoveDisplacements[i];
        _touchMoveTimeDeltas[i] = view._touchMoveTimeDeltas[i];
    }
    _touchMoveCount = view._touchMoveCount;
    _touchMoveFirst = view._touchMoveFirst;
    _touchMovePreviousTimestamp = view._touchMovePreviousTimestamp;
    _touchTotalTimeThreshold = view._touchTotalTimeThreshold;
    // With this flag and the fields after it, a view copied in mid-scroll goes on with the same
    // motion at its next update.
    _autoScrolling = view._autoScrolling;
    _autoScrollAttenuate = view._autoScrollAttenuate;
    _autoScrollStartPosition = view._autoScrollStartPosition;
    _autoScrollTargetDelta = view._autoScrollTargetDelta;
    _autoScrollTotalTime = view._autoScrollTotalTime;
    _autoScrollAccumulatedTime = view._autoScrollAccumulatedTime;
    _autoScrollCurrentlyOutOfBoundary = view._autoScrollCurrentlyOutOfBoundary;
    _autoScrollBraking = view._autoScrollBraking;
    _autoScrollBrakingStartPosition = view._autoScrollBrakingStartPosition;
    _inertiaScrollEnabled = view._inertiaScrollEnabled;
    _bounceEnabled = view._bounceEnabled;
    // The callback is copied as it is, so whatever it captured still refers to the model's
    // surroundings. PageView installs a scroll listener of its own for that reason.
    _eventCallback = view._eventCallback;
    _genericEventCallback = view._genericEventCallback;

    // Comes after the direction, which decides which bars are made, and before the settings below,
    // which reach only bars that exist.
    setScrollBarEnabled(view._scrollBarEnabled);
    if (_scrollBarEnabled) {
        if (_direction == Direction::HORIZONTAL) {
            setScrollBarPositionFromCornerForHorizontal(view.getScrollBarPositionFromCornerForHorizontal());
        } else {
            setScrollBarPositionFromCornerForVertical(view.getScrollBarPositionFromCornerForVertical());
            if (_direction != Direction::VERTICAL) {
                setScrollBarPositionFromCornerForHorizontal(view.getScrollBarPositionFromCornerForHorizontal());
            }
        }
        setScrollBarWidth(view.getScrollBarWidth());
        setScrollBarColor(view.getScrollBarColor());
        setScrollBarAutoHideEnabled(view.isScrollBarAutoHideEnabled());
        setScrollBarAutoHideTime(view.getScrollBarAutoHideTime());
    }
}

} // namespace fw::ui
