// The list view: its items, their layout, selection, bringing items into view
// and magnetic snapping.
#include "ui/scrollviews/ListView.h"

#include <iterator>

#include "base/ObjectFactory.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "ui/LayoutParameter.h"

namespace fw::ui {

namespace {

// Editor files create list views by class name.
const ObjectFactory::TInfo s_listViewType("ListView", &ListView::createInstance);

// The gravity each list gravity gives the items, in the order of
// ListView::Gravity: the first three belong to vertical lists (items lined up
// across, left to right), the others to horizontal ones.
constexpr LinearLayoutParameter::LinearGravity kItemGravities[] = {
    LinearLayoutParameter::LinearGravity::LEFT,
    LinearLayoutParameter::LinearGravity::RIGHT,
    LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL,
    LinearLayoutParameter::LinearGravity::TOP,
    LinearLayoutParameter::LinearGravity::BOTTOM,
    LinearLayoutParameter::LinearGravity::CENTER_VERTICAL};
constexpr size_t kVerticalListGravities = 3;

// The point of the view and of an item that each magnetic type lines up,
// in the order of ListView::MagneticType; none for NONE and unknown types.
constexpr float kMagneticAnchors[][2] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {0.0f, 1.0f}, {0.0f, 0.5f},
                                         {1.0f, 0.5f}, {0.5f, 1.0f}, {0.5f, 0.0f}};

Vec2 magneticAnchor(ListView::MagneticType type)
{
    // A negative value turns into a huge index in this cast, so the one bound test below turns
    // away values on both sides of the table.
    const auto index = static_cast<size_t>(type);
    if (index >= std::size(kMagneticAnchors)) {
        return Vec2::ZERO;
    }
    return Vec2(kMagneticAnchors[index][0], kMagneticAnchors[index][1]);
}

// The item nearest a point on an edge of the view, centre to centre; none
// unless the list scrolls across that edge.
Widget* itemAtViewEdge(ListView* list, ScrollView::Direction scrolling, const Vec2& positionRatioInView)
{
    // The direction must match exactly, so a list set to scroll in both directions gets null here
    // as well.
    if (list->getDirection() != scrolling) {
        return nullptr;
    }
    // Centres decide, not visibility. With items 100 high and the view's top edge at 340 in the
    // container, the item from 300 to 400 is 10 away and the one below it 90, so the upper one is
    // returned though 40 of it shows.
    return list->getClosestItemToPositionInCurrentView(positionRatioInView, Vec2(0.5f, 0.5f));
}

} // namespace

ListView* ListView::create()
{
    return createInitialized<ListView>(&ListView::init);
}

ListView::ListView()
{
    // interceptTouchEvent leaves the selection alone while touch is off.
    setTouchEnabled(true);
}

ListView::~ListView()
{
    _listCallback = nullptr;
    if (_model) {
        _model->release();
    }
}

// The direction is set after the base class has initialised, and goes through setDirection so that
// the layout type is set along with it.
bool ListView::init()
{
    if (!ScrollView::init()) {
        return false;
    }
    setDirection(Direction::VERTICAL);
    return true;
}

std::string ListView::getDescription() const
{
    return "ListView";
}

void ListView::initRenderer()
{
    // Noted before the base call, which may make the container. The default action type is then
    // given to a new container, while a repeated call keeps the type chosen through
    // setChildrenActionType.
    const bool made = _innerContainer == nullptr;
    ScrollView::initRenderer();
    if (made && _innerContainer) {
        _innerContainer->setChildrenActionType(0);
    }
}

void ListView::setChildrenActionType(int type)
{
    // The container is used below without a null test, so calls before initialisation end here.
    if (!_initialised) {
        return;
    }
    _innerContainer->setChildrenActionType(type);
}

// Picks the layout type that stacks items along the scrolling axis, then hands the direction to
// the base class. An unknown value returns before either changes.
void ListView::setDirection(Direction direction)
{
    switch (direction) {
    case Direction::VERTICAL:
        setLayoutType(Type::VERTICAL);
        break;
    case Direction::HORIZONTAL:
        setLayoutType(Type::HORIZONTAL);
        break;
    case Direction::NONE:
    case Direction::BOTH:
        break;
    default:
        return;
    }
    ScrollView::setDirection(direction);
}

// ---------------------------------------------------------------- model and items

void ListView::setItemModel(Widget* model)
{
    if (!model) {
        return;
    }
    // The new model is retained before the old one is released, so passing the current model again
    // can't destroy it in between.
    model->retain();
    if (_model) {
        _model->release();
    }
    _model = model;
}

void ListView::pushBackDefaultItem()
{
    if (!_model) {
        return;
    }
    Widget* item = _model->clone();
    if (!item) {
        return;
    }
    // The clone isn't in _items yet, so getIndex gives -1 and even a first item gets the margin
    // here. The layout requested below applies the parameters again with the real indices.
    applyItemLayoutParameter(item);
    addChild(item);
    requestDoLayout();
}

void ListView::insertDefaultItem(ptrdiff_t index)
{
    if (!_model) {
        return;
    }
    // Tested before cloning, so a bad index costs no clone. An index equal to the item count is
    // valid and appends.
    if (index < 0 || index > _items.size()) {
        log("ListView: insert index %td is outside 0 to %td; ignored", index, _items.size());
        return;
    }
    if (Widget* item = _model->clone()) {
        insertCustomItem(item, index);
    }
}

void ListView::pushBackCustomItem(Widget* item)
{
    if (!item) {
        return;
    }
    applyItemLayoutParameter(item);
    addChild(item);
    requestDoLayout();
}

// Places the item in _items at the index, then makes it a child of the view. Unlike the push
// methods it doesn't go through addChildAsItem, which can only append.
void ListView::insertCustomItem(Widget* item, ptrdiff_t index)
{
    if (!item) {
        return;
    }
    if (index < 0 || index > _items.size()) {
        log("ListView: insert index %td is outside 0 to %td; ignored", index, _items.size());
        return;
    }
    // The selection follows its item: with index 2 selected, an insertion at 0, 1 or 2 makes it 3,
    // and one at 3 leaves it at 2.
    if (_curSelectedIndex != -1 && _curSelectedIndex >= index) {
        ++_curSelectedIndex;
    }
    _items.insert(index, item);
    markItemsChanged();
    // The base version is called directly, because this class's addChild would append the item to
    // _items a second time.
    ScrollView::addChild(item, item->getLocalZOrder(), item->getTag());
    // Runs after the insertion so that getIndex finds the item's place, and an item at index 0
    // gets no margin.
    applyItemLayoutParameter(item);
    requestDoLayout();
}

void ListView::removeItem(ptrdiff_t index)
{
    Widget* item = getItem(index);
    if (!item) {
        return;
    }
    removeChild(item, true);
    requestDoLayout();
}

void ListView::removeLastItem()
{
    // For an empty list the index is -1, which getItem answers with null, so nothing is removed.
    removeItem(_items.size() - 1);
}

void ListView::removeAllItems()
{
    removeAllChildren();
}

Widget* ListView::getItem(ptrdiff_t index) const
{
    if (index < 0 || index >= _items.size()) {
        return nullptr;
    }
    return _items.at(index);
}

ptrdiff_t ListView::getIndex(Widget* item) const
{
    return item ? _items.getIndex(item) : -1;
}

// ---------------------------------------------------------------- children

void ListView::addChild(Node* child)
{
    // Ends up in the overload that takes a name, keeping the child's own z order and name.
    addChild(child, child ? child->getLocalZOrder() : 0, child ? child->getName() : std::string());
}

void ListView::addChild(Node* child, int localZOrder)
{
    addChild(child, localZOrder, child ? child->getName() : std::string());
}

// Shared by the tag and name overloads of addChild. Nodes that aren't widgets still become
// children, but they get no index and take no part in selection, snapping or the container's size.
template <class Key>
void ListView::addChildAsItem(Node* child, int localZOrder, const Key& key)
{
    // Must be read before the base call, after which the child would have a parent. A child that
    // already had one is not listed again.
    const bool newChild = child && !child->getParent();
    ScrollView::addChild(child, localZOrder, key);
    if (!newChild) {
        return;
    }
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        _items.pushBack(widget);
        markItemsChanged();
    }
}

void ListView::addChild(Node* child, int localZOrder, int tag)
{
    addChildAsItem(child, localZOrder, tag);
}

void ListView::addChild(Node* child, int localZOrder, const std::string& name)
{
    addChildAsItem(child, localZOrder, name);
}

// Takes a widget out of _items and corrects the selection before the base class detaches it. With
// index 3 selected, removing item 1 makes it 2, and removing item 3 itself clears it to -1.
void ListView::removeChild(Node* child, bool cleanup)
{
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        const ptrdiff_t index = _items.getIndex(widget);
        // A widget that is no item moves no selection.
        if (_curSelectedIndex != -1 && index != -1) {
            if (_curSelectedIndex > index) {
                --_curSelectedIndex;
            } else if (_curSelectedIndex == index) {
                _curSelectedIndex = -1;
            }
        }
        // The index is -1 for a widget that isn't in the list, and erasing needs a real position.
        if (index != -1) {
            _items.erase(index);
        }
        markItemsChanged();
    }
    ScrollView::removeChild(child, cleanup);
}

void ListView::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void ListView::removeAllChildrenWithCleanup(bool cleanup)
{
    ScrollView::removeAllChildrenWithCleanup(cleanup);
    // No item is left for the index to refer to, so the selection is cleared together with the
    // list.
    _curSelectedIndex = -1;
    _items.clear();
    markItemsChanged();
}

void ListView::markItemsChanged()
{
    _outOfBoundaryAmountDirty = true;
}

// ---------------------------------------------------------------- layout

void ListView::setGravity(Gravity gravity)
{
    // An unchanged value asks for no layout pass.
    if (_gravity == gravity) {
        return;
    }
    _gravity = gravity;
    requestDoLayout();
}

void ListView::setItemsMargin(float margin)
{
    if (_itemsMargin == margin) {
        return;
    }
    _itemsMargin = margin;
    requestDoLayout();
}

void ListView::setScrollDuration(float seconds)
{
    // Zero is accepted. A NaN fails this comparison too and leaves the old duration in place.
    if (seconds >= 0.0f) {
        _scrollDuration = seconds;
    }
}

// Sets a flag and does no work, so several additions or setting changes in a row share one pass in
// doLayout.
void ListView::requestDoLayout()
{
    _refreshViewDirty = true;
}

void ListView::onContentSizeChanged()
{
    ScrollView::onContentSizeChanged();
    // The container takes its size across the scrolling axis from the view, so a resized view has
    // to fit it again.
    requestDoLayout();
}

// Edits the item's linear parameter in place, or gives it a new one if it has none or one of
// another kind. Called when items are added and again for each item in doLayout, because the
// margin depends on the index.
void ListView::applyItemLayoutParameter(Widget* item)
{
    if (!item) {
        return;
    }
    auto* existing = dynamic_cast<LinearLayoutParameter*>(item->getLayoutParameter());
    LinearLayoutParameter* parameter = existing ? existing : LinearLayoutParameter::create();
    if (!parameter) {
        return;
    }
    const ptrdiff_t index = getIndex(item);
    const bool first = index == 0;
    if (_direction == Direction::VERTICAL || _direction == Direction::HORIZONTAL) {
        const bool vertical = _direction == Direction::VERTICAL;
        // A gravity of the other kind of list leaves the item's as it was.
        const auto gravity = static_cast<size_t>(_gravity);
        // Both sides must agree on the kind of list. TOP is 3, and 3 < 3 is false, so it applies
        // when vertical is false. A negative value becomes a huge index and fails the first test.
        if (gravity < std::size(kItemGravities) && (gravity < kVerticalListGravities) == vertical) {
            parameter->setGravity(kItemGravities[gravity]);
        }
        // The gap goes before every item but the first.
        const float gap = first ? 0.0f : _itemsMargin;
        // The whole margin is replaced: the gap goes on top in a vertical list or on the left in a
        // horizontal one, and the other three sides become 0.
        parameter->setMargin(vertical ? Margin(0.0f, gap, 0.0f, 0.0f) : Margin(gap, 0.0f, 0.0f, 0.0f));
    }
    if (!existing) {
        item->setLayoutParameter(parameter);
    }
}

// Adds up the item sizes along the scrolling axis and takes the view's size across it. Other
// directions leave the container as it is.
void ListView::fitInnerContainerToItems()
{
    const ptrdiff_t count = _items.size();
    // There is one gap fewer than there are items: three items 50 high with a margin of 10 give 20
    // + 150 = 170. The count test keeps an empty list from getting a negative length.
    const float margins = count > 0 ? _itemsMargin * static_cast<float>(count - 1) : 0.0f;
    if (_direction == Direction::VERTICAL) {
        float height = margins;
        for (Widget* item : _items) {
            height += item->getContentSize().height;
        }
        setInnerContainerSize(Size(_contentSize.width, height));
    } else if (_direction == Direction::HORIZONTAL) {
        float width = margins;
        for (Widget* item : _items) {
            width += item->getContentSize().width;
        }
        setInnerContainerSize(Size(width, _contentSize.height));
    }
}

// Brings z orders, item parameters, container size and item positions up to date, in that order.
// It returns at once when nothing was requested, so callers can run it freely before reading
// positions.
void ListView::doLayout()
{
    if (!_initialised) {
        return;
    }
    if (!_refreshViewDirty) {
        return;
    }
    for (ptrdiff_t i = 0; i < _items.size(); ++i) {
        Widget* item = _items.at(i);
        // Replaces whatever z order the item had. An item inserted in the middle is added to the
        // container after its neighbours, and this gives it an order between theirs.
        item->setLocalZOrder(static_cast<int>(i));
        applyItemLayoutParameter(item);
    }
    // The container gets its new size before it lays out its children, so they are placed against
    // the final size.
    fitInnerContainerToItems();
    _innerContainer->forceDoLayout();
    // Cleared last, so a request made by the steps above doesn't cause another pass.
    _refreshViewDirty = false;
}

// ---------------------------------------------------------------- selection

void ListView::setCurSelectedIndex(ptrdiff_t index)
{
    // Also rejects -1, so this method can't be used to clear the selection.
    if (!getItem(index)) {
        return;
    }
    _curSelectedIndex = index;
    raiseSelectEvent(TouchEventType::ENDED);
}

// BEGAN maps to SELECT_BEGAN and every other phase, a cancelled touch included, to SELECT_ENDED.
// The list is held during the call because the callback may drop it.
void ListView::raiseSelectEvent(TouchEventType phase)
{
    Retained keep(this);
    const EventType code = phase == TouchEventType::BEGAN ? EventType::SELECT_BEGAN : EventType::SELECT_ENDED;
    raiseEvent(this, _listCallback, code);
}

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    if (!_initialised) {
        return;
    }
    ScrollView::interceptTouchEvent(event, sender, touch);
    // Moves change neither the selection nor raise an event. The base class has already had its
    // turn with them.
    if (event == TouchEventType::MOVED || !_touchEnabled || !sender) {
        return;
    }
    Retained keep(this);
    Widget* widget = sender;
    // The sender may be a button deep inside an item, so the walk climbs to the widget directly
    // below the container. If it meets a parent that is no widget first, the selection stays as it
    // was.
    while (widget) {
        if (widget->getParent() == _innerContainer) {
            _curSelectedIndex = getIndex(widget);
            break;
        }
        widget = dynamic_cast<Widget*>(widget->getParent());
    }
    // The index above is updated either way, but the event is raised just for a highlighted
    // sender.
    if (sender->isHighlighted()) {
        raiseSelectEvent(event);
    }
}

// ---------------------------------------------------------------- items and places

Vec2 ListView::itemAnchorPosition(Widget* item, const Vec2& anchor)
{
    // Measured from the item's left and bottom edges: an item whose bottom is at 400 and whose
    // height is 100 has its 0.5 anchor at y 450.
    const Size& size = item->getContentSize();
    return Vec2(item->getLeftBoundary() + size.width * anchor.x, item->getBottomBoundary() + size.height * anchor.y);
}

Vec2 ListView::itemDestination(const Vec2& positionRatioInView, Widget* item, const Vec2& itemAnchorPoint) const
{
    // The view point minus the item's point gives the container position. In a view 300 high with
    // ratio 0.5, an item anchor at y 450 gives 150 - 450 = -300.
    return Vec2(_contentSize.width * positionRatioInView.x, _contentSize.height * positionRatioInView.y) -
           itemAnchorPosition(item, itemAnchorPoint);
}

void ListView::jumpToItem(ptrdiff_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint)
{
    if (!_initialised) {
        return;
    }
    Widget* item = getItem(index);
    if (!item) {
        return;
    }
    Retained keep(this);
    // Pending changes are laid out first, because the destination is worked out from the item's
    // current edges.
    doLayout();
    Vec2 destination = itemDestination(positionRatioInView, item, itemAnchorPoint);
    // Without bouncing the container may not rest past its edges, so the excess the move would
    // cause is added back as a correction. The edges used may be the widened ones of
    // getOutOfBoundaryAmount.
    if (!_bounceEnabled) {
        destination += getOutOfBoundaryAmount(destination - _innerContainer->getPosition());
    }
    jumpToPosition(destination);
}

void ListView::scrollToItem(ptrdiff_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint)
{
    scrollToItem(index, positionRatioInView, itemAnchorPoint, _scrollDuration);
}

void ListView::scrollToItem(ptrdiff_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint,
                            float timeInSec)
{
    Widget* item = getItem(index);
    if (!item) {
        return;
    }
    beginAutoScrollTo(itemDestination(positionRatioInView, item, itemAnchorPoint), timeInSec, true);
}

Widget* ListView::searchClosestItem(const Vec2& target, const Vec2& anchor, ptrdiff_t first, ptrdiff_t last,
                                    float firstDistance, float lastDistance)
{
    // Halves the range towards the nearer end: the items lie in order along
    // the axis, so the distance falls and then rises.
    while (last - first > 1) {
        // While the ends are at least two apart, mid lies strictly between them, so each pass
        // shrinks the range. Only the middle item is measured, since the distances of both ends
        // are carried along.
        const ptrdiff_t mid = (first + last) / 2;
        const float midDistance = (target - itemAnchorPosition(_items.at(mid), anchor)).length();
        if (firstDistance <= lastDistance) {
            last = mid;
            lastDistance = midDistance;
        } else {
            first = mid;
            firstDistance = midDistance;
        }
    }
    // One or two items remain here. An equal distance goes to the lower index.
    if (first == last || firstDistance <= lastDistance) {
        return _items.at(first);
    }
    return _items.at(last);
}

Widget* ListView::getClosestItemToPosition(const Vec2& targetPosition, const Vec2& itemAnchorPoint)
{
    if (_items.empty()) {
        return nullptr;
    }
    // With a single item both ends are index 0, and the search returns it without looping.
    const ptrdiff_t last = _items.size() - 1;
    const float firstDistance = (targetPosition - itemAnchorPosition(_items.at(0), itemAnchorPoint)).length();
    const float lastDistance = (targetPosition - itemAnchorPosition(_items.at(last), itemAnchorPoint)).length();
    return searchClosestItem(targetPosition, itemAnchorPoint, 0, last, firstDistance, lastDistance);
}

Widget* ListView::getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView, const Vec2& itemAnchorPoint)
{
    if (!_initialised) {
        return nullptr;
    }
    const Vec2& position = _innerContainer->getPosition();
    // Subtracting the container's position turns a view point into container coordinates. With a
    // view 300 high, ratio 0.5 and the container at y -200, the target is 150 + 200 = 350.
    const Vec2 target(_contentSize.width * positionRatioInView.x - position.x,
                      _contentSize.height * positionRatioInView.y - position.y);
    return getClosestItemToPosition(target, itemAnchorPoint);
}

Widget* ListView::getCenterItemInCurrentView()
{
    return getClosestItemToPositionInCurrentView(Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
}

Widget* ListView::getLeftmostItemInCurrentView()
{
    return itemAtViewEdge(this, Direction::HORIZONTAL, Vec2(0.0f, 0.5f));
}

Widget* ListView::getRightmostItemInCurrentView()
{
    return itemAtViewEdge(this, Direction::HORIZONTAL, Vec2(1.0f, 0.5f));
}

Widget* ListView::getTopmostItemInCurrentView()
{
    return itemAtViewEdge(this, Direction::VERTICAL, Vec2(0.5f, 1.0f));
}

Widget* ListView::getBottommostItemInCurrentView()
{
    return itemAtViewEdge(this, Direction::VERTICAL, Vec2(0.5f, 0.0f));
}

// ---------------------------------------------------------------- jumps

void ListView::jumpToBottom()
{
    // Items added or removed since the last pass change the container's size, so it is fitted
    // before the base class works out where to jump. The other jumps below do this for the same
    // reason.
    doLayout();
    ScrollView::jumpToBottom();
}

void ListView::jumpToTop()
{
    doLayout();
    ScrollView::jumpToTop();
}

void ListView::jumpToLeft()
{
    doLayout();
    ScrollView::jumpToLeft();
}

void ListView::jumpToRight()
{
    doLayout();
    ScrollView::jumpToRight();
}

void ListView::jumpToTopLeft()
{
    doLayout();
    ScrollView::jumpToTopLeft();
}

void ListView::jumpToTopRight()
{
    doLayout();
    ScrollView::jumpToTopRight();
}

void ListView::jumpToBottomLeft()
{
    doLayout();
    ScrollView::jumpToBottomLeft();
}

void ListView::jumpToBottomRight()
{
    doLayout();
    ScrollView::jumpToBottomRight();
}

void ListView::jumpToPercentVertical(float percent)
{
    // A percentage refers to the container's length, which has to include pending items.
    doLayout();
    ScrollView::jumpToPercentVertical(percent);
}

void ListView::jumpToPercentHorizontal(float percent)
{
    doLayout();
    ScrollView::jumpToPercentHorizontal(percent);
}

void ListView::jumpToPercentBothDirection(const Vec2& percent)
{
    doLayout();
    ScrollView::jumpToPercentBothDirection(percent);
}

// ---------------------------------------------------------------- snapping

void ListView::setMagneticType(MagneticType type)
{
    _magneticType = type;
    // The cached amount depends on the magnetic type, so it is marked stale before the snap, which
    // may need it.
    _outOfBoundaryAmountDirty = true;
    snapToMagneticItem();
}

void ListView::setMagneticAllowedOutOfBoundary(bool allowed)
{
    _magneticAllowedOutOfBoundary = allowed;
    _outOfBoundaryAmountDirty = true;
}

// Moves the four edges for the length of one base class call, so the first or last item may travel
// to the magnetic point without counting as out of bounds.
Vec2 ListView::getOutOfBoundaryAmount(const Vec2& addition)
{
    if (!_magneticAllowedOutOfBoundary || _items.empty() || _magneticType == MagneticType::NONE ||
        _magneticType == MagneticType::BOTH_ENDS) {
        return ScrollView::getOutOfBoundaryAmount(addition);
    }
    // The cache holds the amount for the container where it stands, so it can't answer for a move.
    if (addition == Vec2::ZERO && !_outOfBoundaryAmountDirty) {
        return _outOfBoundaryAmount;
    }
    // Widened edges let the first and the last item reach the magnetic point.
    const Size& view = _contentSize;
    const Size& firstSize = _items.front()->getContentSize();
    const Size& lastSize = _items.back()->getContentSize();
    Vec2 first;
    Vec2 last;
    // Each type widens the side its far item needs. For CENTER, a first item 100 high in a view
    // 300 high gives first.y = 100, which lowers the top edge by 100 and lets that item sit from
    // 100 to 200. For TOP the last item needs room, for BOTTOM the first.
    switch (_magneticType) {
    case MagneticType::CENTER:
        first = Vec2((view.width - firstSize.width) / 2.0f, (view.height - firstSize.height) / 2.0f);
        last = Vec2((view.width - lastSize.width) / 2.0f, (view.height - lastSize.height) / 2.0f);
        break;
    case MagneticType::LEFT:
    case MagneticType::TOP:
        last = Vec2(view.width - lastSize.width, view.height - lastSize.height);
        break;
    case MagneticType::RIGHT:
    case MagneticType::BOTTOM:
        first = Vec2(view.width - firstSize.width, view.height - firstSize.height);
        break;
    default:
        break;
    }
    const float left = _leftBoundary;
    const float right = _rightBoundary;
    const float top = _topBoundary;
    const float bottom = _bottomBoundary;
    _leftBoundary = left + first.x;
    _rightBoundary = right - last.x;
    _topBoundary = top - first.y;
    _bottomBoundary = bottom + last.y;
    // The base class reads the edges from the members, so they are changed around this call and
    // put back right after it. Other code must not see the widened values.
    const Vec2 amount = ScrollView::getOutOfBoundaryAmount(addition);
    _leftBoundary = left;
    _rightBoundary = right;
    _topBoundary = top;
    _bottomBoundary = bottom;
    return amount;
}

// Changes the length of a fling so that it ends with an item on the magnetic point, then lets the
// base class run it with the given velocity.
void ListView::startAutoScrollWithSpeed(const Vec2& delta, const Vec2& initialVelocity)
{
    if (!_initialised) {
        return;
    }
    if (_items.empty() || _magneticType == MagneticType::NONE) {
        ScrollView::startAutoScrollWithSpeed(delta, initialVelocity);
        return;
    }
    Vec2 adjusted = flattenByDirection(delta);
    // A fling that would end past the edges is passed on unchanged, without picking an item.
    if (getOutOfBoundaryAmount(adjusted) == Vec2::ZERO) {
        MagneticType type = _magneticType;
        // The edge where new items come into view is chosen: content moving up uses the bottom,
        // content moving right uses the left.
        if (type == MagneticType::BOTH_ENDS) {
            if (_direction == Direction::VERTICAL) {
                type = adjusted.y > 0.0f ? MagneticType::BOTTOM : MagneticType::TOP;
            } else if (_direction == Direction::HORIZONTAL) {
                type = adjusted.x > 0.0f ? MagneticType::LEFT : MagneticType::RIGHT;
            }
        }
        const Vec2 anchor = magneticAnchor(type);
        const Vec2& position = _innerContainer->getPosition();
        const Vec2 magnetic(_contentSize.width * anchor.x - position.x, _contentSize.height * anchor.y - position.y);
        // Subtracting the move gives the container point that would arrive at the magnetic point.
        // For BOTTOM with the container at y -200, magnetic y is 200. A fling of 130 aims at 70,
        // and among item bottoms at 0, 100 and 200 the nearest is 100, so the move becomes 200 -
        // 100 = 100.
        if (Widget* item = getClosestItemToPosition(magnetic - adjusted, anchor)) {
            adjusted = magnetic - itemAnchorPosition(item, anchor);
        }
    }
    ScrollView::startAutoScrollWithSpeed(adjusted, initialVelocity);
}

void ListView::handleRelease(Touch* touch)
{
    Retained keep(this);
    ScrollView::handleRelease(touch);
    // If the release started a scroll, startAutoScrollWithSpeed has already had its chance to line
    // up an item, and a second scroll here would replace it.
    if (!_autoScrolling) {
        snapToMagneticItem();
    }
}

void ListView::snapToMagneticItem()
{
    if (!_initialised) {
        return;
    }
    if (_items.empty() || _magneticType == MagneticType::NONE) {
        return;
    }
    // With no fling to choose an end, BOTH_ENDS uses its table entry (0, 1): the top of a vertical
    // list, the left of a horizontal one.
    const Vec2 anchor = magneticAnchor(_magneticType);
    const Vec2& position = _innerContainer->getPosition();
    const Vec2 magnetic(_contentSize.width * anchor.x - position.x, _contentSize.height * anchor.y - position.y);
    if (Widget* item = getClosestItemToPosition(magnetic, anchor)) {
        // The same ratio serves for the view and the item, so centre meets centre or edge meets
        // the same edge.
        scrollToItem(getIndex(item), anchor, anchor, _scrollDuration);
    }
}

// ---------------------------------------------------------------- cloning

void ListView::copyKindProperties(ListView& list)
{
    // The model widget itself is shared, not cloned, and this list takes its own reference to it.
    setItemModel(list._model);
    setItemsMargin(list._itemsMargin);
    setGravity(list._gravity);
    _listCallback = list._listCallback;
}

void ListView::cloneChildWidgets(Widget* model)
{
    auto* list = dynamic_cast<ListView*>(model);
    if (!list) {
        return;
    }
    // Goes through _items rather than the children, so the copies keep the item order. An item
    // that can't be cloned is skipped and the later ones move up.
    for (Widget* item : list->_items) {
        if (Widget* copy = item->clone()) {
            applyItemLayoutParameter(copy);
            addChild(copy);
            requestDoLayout();
        }
    }
}

} // namespace fw::ui
