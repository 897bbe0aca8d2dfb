// The page view: pages sized to the view, page turns on release, the turning
// event and the indicator that follows the pages.
#include "ui/scrollviews/PageView.h"

#include <algorithm>

#include "2d/Sprite.h"
#include "base/ObjectFactory.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"

namespace fw::ui {

namespace {

// Editor files create page views by class name.
const ObjectFactory::TInfo s_pageViewType("PageView", &PageView::createInstance);

// Far above the z orders 1 and 2 that ScrollView gives its container and its bars, so the dots are
// drawn over the pages.
constexpr int kIndicatorZOrder = 10000;
// A release at least this fast (points per second) turns a page.
constexpr float kTurnVelocity = 500.0f;
const Color3B kSelectedIndexColor(100, 100, 255);
// Passed both as the point in the view and as the point in the page, so that the middle of the
// page lands on the middle of the view.
const Vec2 kCentre(0.5f, 0.5f);

} // namespace

PageView* PageView::create()
{
    return createInitialized<PageView>(&PageView::init);
}

PageView::~PageView()
{
    _pageCallback = nullptr;
}

bool PageView::init()
{
    if (!ListView::init()) {
        return false;
    }
    // Runs this class's override, which also sets the indicator's fraction to (0.5, 0.1), the
    // middle of the lower edge.
    setDirection(Direction::HORIZONTAL);
    setMagneticType(MagneticType::CENTER);
    setScrollBarEnabled(false);
    return true;
}

std::string PageView::getDescription() const
{
    return "PageView";
}

// ---------------------------------------------------------------- pages

void PageView::setCurrentPageIndex(ptrdiff_t index)
{
    // Does not write _currentPageIndex itself; that index follows the container in
    // moveInnerContainer.
    jumpToItem(index, kCentre, kCentre);
}

void PageView::scrollToItem(ptrdiff_t index)
{
    ListView::scrollToItem(index, kCentre, kCentre);
}

void PageView::scrollToItem(ptrdiff_t index, float timeInSec)
{
    // Negative or not a number: the usual duration.
    ListView::scrollToItem(index, kCentre, kCentre, timeInSec >= 0.0f ? timeInSec : _scrollDuration);
}

ptrdiff_t PageView::centerPageIndex()
{
    // The answer depends on where the container stands at the moment of the call, so callers move
    // or lay out first and ask afterwards.
    return getIndex(getCenterItemInCurrentView());
}

void PageView::applyItemLayoutParameter(Widget* item)
{
    if (item) {
        // Replaces whatever size the page came with. The null check covers only this step; the
        // item goes on to the list either way.
        item->setContentSize(_contentSize);
    }
    ListView::applyItemLayoutParameter(item);
}

void PageView::markItemsChanged()
{
    ListView::markItemsChanged();
    if (_indicator) {
        // Matches the number of dots to the number of pages but leaves the highlight where it was;
        // doLayout and moveInnerContainer place it.
        _indicator->reset(_items.size());
    }
}

void PageView::setDirection(Direction direction)
{
    // Each change of direction to vertical or horizontal replaces the indicator's fraction,
    // including one set by a caller, so a custom position has to be set after the direction. Other
    // directions keep the fraction.
    ListView::setDirection(direction);
    if (direction == Direction::VERTICAL) {
        _indicatorPositionAsAnchorPoint = Vec2(0.1f, 0.5f);
    } else if (direction == Direction::HORIZONTAL) {
        _indicatorPositionAsAnchorPoint = Vec2(0.5f, 0.1f);
    }
    if (_indicator) {
        _indicator->setDirection(static_cast<int>(direction));
        placeIndicator();
    }
}

void PageView::doLayout()
{
    if (!_refreshViewDirty) {
        return;
    }
    ListView::doLayout();
    if (_indicator) {
        // Must follow the list's layout, because the page at the centre is known only once the
        // pages have their places.
        _indicator->indicate(centerPageIndex());
    }
    _refreshViewDirty = false;
}

void PageView::onContentSizeChanged()
{
    ListView::onContentSizeChanged();
    // The fraction stays and the position is worked out again from the new size, so the indicator
    // keeps its relative place.
    placeIndicator();
}

// ---------------------------------------------------------------- motion and touches

void PageView::moveInnerContainer(const Vec2& delta, bool canStartBounceBack)
{
    ListView::moveInnerContainer(delta, canStartBounceBack);
    // Runs on every move, in the middle of a drag too. _previousPageIndex stays as it is, and the
    // two are compared when an automatic scroll ends.
    _currentPageIndex = centerPageIndex();
    if (_indicator) {
        _indicator->indicate(_currentPageIndex);
    }
}

void PageView::handlePress(Touch* touch)
{
    ListView::handlePress(touch);
    // A second press before the turn was reported keeps the first starting page. Pressed on page
    // 2, flung, then pressed again on the way, the view still compares its final page with 2.
    // raiseTurningEvent clears the flag.
    if (!_isTouchBegin) {
        _currentPageIndex = centerPageIndex();
        _previousPageIndex = _currentPageIndex;
        _isTouchBegin = true;
    }
}

void PageView::handleRelease(Touch* touch)
{
    // Moving the container can run listeners that drop the view; the held reference lets this
    // method finish with its members intact.
    Retained keep(this);
    // The list's own release would start a snap of its own.
    ScrollView::handleRelease(touch);
    if (_items.empty()) {
        return;
    }
    const Vec2 velocity = flattenByDirection(computeTouchVelocity());
    Widget* current = getItem(_currentPageIndex);
    // At 450 points per second the view snaps to the nearest page, at 500 or more it may turn. The
    // lookup can also come back empty, for instance while the index is still -1.
    if (velocity.length() < kTurnVelocity || !current) {
        snapToMagneticItem();
        return;
    }
    // The way the container still has to go until the current page is centred. With pages 200 wide
    // and no gaps, page 1 rests at x -200; a container at -250 gives 50. A velocity of 600 has the
    // same sign and snaps back, while -600 goes on to turn the page.
    const Vec2 rest = flattenByDirection(itemDestination(kCentre, current, kCentre) - getInnerContainerPosition());
    // Flung back towards where the current page rests: it settles there.
    if (velocity.x * rest.x > 0.0f || velocity.y * rest.y > 0.0f) {
        snapToMagneticItem();
        return;
    }
    // A fling to the left or upwards brings the next page, the opposite one the page before.
    // Flattening has zeroed the other axis of a horizontal or vertical view, so only one of the
    // two tests can decide.
    ptrdiff_t index = _currentPageIndex + ((velocity.y > 0.0f || velocity.x < 0.0f) ? 1 : -1);
    // Past either end the index stays on the end page: of three pages, 2 + 1 gives 3 and is cut to
    // 2. The list is not empty here, so the upper limit is at least 0.
    index = std::max<ptrdiff_t>(0, std::min<ptrdiff_t>(index, _items.size() - 1));
    _currentPageIndex = index;
    ListView::scrollToItem(index, kCentre, kCentre);
}

// ---------------------------------------------------------------- events

void PageView::addEventListener(const PageViewCallback& callback)
{
    _pageCallback = callback;
    ScrollView::addEventListener([this](Ref*, ScrollView::EventType event) {
        // Waits for the end of the scroll because the current index changes on the way. A drag
        // that comes back to its starting page reports nothing.
        if (event == ScrollView::EventType::AUTO_SCROLL_ENDED && _previousPageIndex != _currentPageIndex) {
            raiseTurningEvent();
        }
    });
}

void PageView::raiseTurningEvent()
{
    // The callback may release the view, and the flag is still written after it returns.
    Retained keep(this);
    raiseEvent(this, _pageCallback, EventType::TURNING);
    // Lets the next press record a new starting page.
    _isTouchBegin = false;
}

// ---------------------------------------------------------------- indicator

void PageView::setIndicatorEnabled(bool enabled)
{
    // The pointer itself is the on/off state, so a repeated call changes nothing, while a call
    // after a failed creation tries again.
    if (enabled == (_indicator != nullptr)) {
        return;
    }
    if (enabled) {
        _indicator = PageViewIndicator::create();
        if (!_indicator) {
            log("PageView: the page indicator could not be made (no dot image); it stays off");
            return;
        }
        _indicator->setDirection(static_cast<int>(getDirection()));
        addProtectedChild(_indicator, kIndicatorZOrder);
        setIndicatorSelectedIndexColor(kSelectedIndexColor);
        placeIndicator();
    } else {
        removeProtectedChild(_indicator, true);
        // Cleared together with the removal, since the other indicator methods take a non-null
        // pointer for a live indicator.
        _indicator = nullptr;
    }
}

void PageView::placeIndicator()
{
    if (_indicator) {
        // In a 400 x 300 view the fraction (0.5, 0.1) gives the position (200, 30).
        _indicator->setPosition(Vec2(_contentSize.width * _indicatorPositionAsAnchorPoint.x,
                                     _contentSize.height * _indicatorPositionAsAnchorPoint.y));
    }
}

void PageView::setIndicatorPositionAsAnchorPoint(const Vec2& point)
{
    _indicatorPositionAsAnchorPoint = point;
    placeIndicator();
}

void PageView::setIndicatorPosition(const Vec2& position)
{
    if (!_indicator) {
        return;
    }
    // A view without area keeps its fraction rather than dividing by zero.
    if (_contentSize.width != 0.0f && _contentSize.height != 0.0f) {
        // The reverse of placeIndicator. The position (100, 30) in a 400 x 300 view is kept as
        // (0.25, 0.1), so after a change to 800 x 300 the indicator stands at x 200.
        _indicatorPositionAsAnchorPoint = Vec2(position.x / _contentSize.width, position.y / _contentSize.height);
    }
    _indicator->setPosition(position);
}

Vec2 PageView::getIndicatorPosition() const
{
    if (_indicator) {
        return _indicator->getPosition();
    }
    return Vec2(_contentSize.width * _indicatorPositionAsAnchorPoint.x,
                _contentSize.height * _indicatorPositionAsAnchorPoint.y);
}

void PageView::setIndicatorSpaceBetweenIndexNodes(float space)
{
    if (_indicator) {
        _indicator->setSpaceBetweenIndexNodes(space);
    }
}

float PageView::getIndicatorSpaceBetweenIndexNodes() const
{
    // Has to equal the initial space in PageViewIndicator; the white and the scale of 1 returned
    // further down likewise repeat its initial values.
    return _indicator ? _indicator->getSpaceBetweenIndexNodes() : 23.0f;
}

void PageView::setIndicatorSelectedIndexColor(const Color3B& color)
{
    if (_indicator) {
        _indicator->getCurrentIndexNode()->setColor(color);
    }
}

Color3B PageView::getIndicatorSelectedIndexColor() const
{
    return _indicator ? _indicator->getCurrentIndexNode()->getColor() : kSelectedIndexColor;
}

void PageView::setIndicatorIndexNodesColor(const Color3B& color)
{
    if (_indicator) {
        _indicator->setIndexNodesColor(color);
    }
}

Color3B PageView::getIndicatorIndexNodesColor() const
{
    return _indicator ? _indicator->getIndexNodesColor() : Color3B::WHITE;
}

void PageView::setIndicatorIndexNodesScale(float scale)
{
    if (_indicator) {
        _indicator->setIndexNodesScale(scale);
        // The indicator arranges only its page dots, so the highlight is put back onto its dot
        // here. An index of -1 is ignored.
        _indicator->indicate(_currentPageIndex);
    }
}

float PageView::getIndicatorIndexNodesScale() const
{
    return _indicator ? _indicator->getIndexNodesScale() : 1.0f;
}

void PageView::setIndicatorIndexNodesTexture(const std::string& name, PageViewIndicator::TextureType type)
{
    if (_indicator) {
        _indicator->setIndexNodesTexture(name, type);
        // An image of another size shifts the dots, and the highlight has to follow them.
        _indicator->indicate(_currentPageIndex);
    }
}

// ---------------------------------------------------------------- cloning

void PageView::copyKindProperties(PageView& view)
{
    // The model's turning listener answers for the model: the copy gets one
    // of its own.
    if (view._pageCallback) {
        // ScrollView's copy takes over the scroll callback as it is, with the model captured
        // inside, so this call has to come after that copy to replace it.
        addEventListener(view._pageCallback);
    }
    _currentPageIndex = view._currentPageIndex;
    _previousPageIndex = view._previousPageIndex;
    _autoScrollStopEpsilon = view._autoScrollStopEpsilon;
    _indicatorPositionAsAnchorPoint = view._indicatorPositionAsAnchorPoint;
    _isTouchBegin = view._isTouchBegin;
}

} // namespace fw::ui
