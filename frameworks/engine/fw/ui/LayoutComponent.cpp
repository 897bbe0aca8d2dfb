/*
 * Translates between a node's absolute position and size and the percents and margins that tie it
 * to its parent, in both directions. Setters such as setPosition and setSize turn the given
 * geometry into percents, write to the owner, then measure the margins from the result.
 * refreshLayout runs the other way: it reads the stored percents, margins and flags, rebuilds each
 * axis against the parent's current size and leaves those stored values as they were. The two axes
 * are worked out separately, through helpers that serve both.
 */
#include "ui/LayoutComponent.h"

#include <algorithm>

#include "2d/Node.h"
#include "base/fwCreate.h"
#include "ui/Helper.h"

namespace fw::ui {

namespace {

// What share of the parent's length a length along one axis is. A parent of
// no length gives 0, and then the length itself becomes 0 when it is to
// follow the parent.
float shareOfParent(float& length, float parentLength, bool followsParent)
{
    // Tested before dividing, so that a parent with no extent yet can't put an infinity or NaN
    // into the stored percents.
    if (parentLength == 0.0f) {
        if (followsParent) {
            length = 0.0f;
        }
        return 0.0f;
    }
    // Not clamped: 50 in a parent of 200 gives 0.25, 300 gives 1.5, and a negative position gives
    // a negative share.
    return length / parentLength;
}

// The gaps between an owner and its parent's two edges along one axis: from
// the low edge to the owner's low side, and from its high side to the high
// edge.
void edgeMargins(float position, float anchor, float extent, float parentExtent, float& low, float& high)
{
    // With position 60, anchor 0.5, extent 40 and parent 200, the sides lie at 40 and 80, so low
    // is 40 and high is 120. A margin goes negative where the owner sticks out of the parent.
    low = position - anchor * extent;
    high = parentExtent - (position + (1.0f - anchor) * extent);
}

} // namespace

const char* const LayoutComponent::kName = "__ui_layout";

LayoutComponent* LayoutComponent::create()
{
    return createInitialized<LayoutComponent>(&LayoutComponent::init);
}

LayoutComponent* LayoutComponent::bindLayoutComponent(Node* node)
{
    if (!node) {
        return nullptr;
    }
    // An existing component is returned as it stands, so binding twice keeps the edges, margins
    // and percents already set.
    if (Component* existing = node->getComponent(kName)) {
        // Someone may have put another kind of component under the name.
        return dynamic_cast<LayoutComponent*>(existing);
    }
    LayoutComponent* component = create();
    // create hands out an autoreleased component, so there is nothing to delete here when the node
    // refuses it.
    if (component && !node->addComponent(component)) {
        return nullptr;
    }
    return component;
}

LayoutComponent::LayoutComponent()
{
    // bindLayoutComponent looks the component up by this name, so it has to be set before the
    // component is attached.
    _name = kName;
}

LayoutComponent::~LayoutComponent() = default;

bool LayoutComponent::init()
{
    return Component::init();
}

Node* LayoutComponent::getOwnerParent() const
{
    // A non-null result also proves that _owner is set; callers rely on that and use _owner after
    // checking only the parent.
    return _owner ? _owner->getParent() : nullptr;
}

// ---------------------------------------------------------------- margins

void LayoutComponent::refreshHorizontalMargin()
{
    Node* parent = getOwnerParent();
    if (!parent) {
        return;
    }
    // Measures the owner as it is now, so callers must move or resize it first. Without a parent
    // the margins keep their last values.
    edgeMargins(_owner->getPosition().x, _owner->getAnchorPoint().x, _owner->getContentSize().width,
                parent->getContentSize().width, _leftMargin, _rightMargin);
}

void LayoutComponent::refreshVerticalMargin()
{
    Node* parent = getOwnerParent();
    if (!parent) {
        return;
    }
    edgeMargins(_owner->getPosition().y, _owner->getAnchorPoint().y, _owner->getContentSize().height,
                parent->getContentSize().height, _bottomMargin, _topMargin);
}

void LayoutComponent::setHorizontalEdge(HorizontalEdge edge)
{
    _horizontalEdge = edge;
    // Only flags change here; the owner stays put until the next refreshLayout. Going back to None
    // does not turn placing by percent on again.
    if (edge != HorizontalEdge::None) {
        _usingPositionPercentX = false;
    }
}

void LayoutComponent::setVerticalEdge(VerticalEdge edge)
{
    _verticalEdge = edge;
    if (edge != VerticalEdge::None) {
        _usingPositionPercentY = false;
    }
}

// ---------------------------------------------------------------- position

Vec2 LayoutComponent::getPosition() const
{
    return _owner ? _owner->getPosition() : Vec2::ZERO;
}

void LayoutComponent::setPosition(const Vec2& position)
{
    if (!_owner) {
        return;
    }
    Node* parent = getOwnerParent();
    if (!parent) {
        // With no parent to measure against, the position is applied as given and the stored
        // percents and margins stay unchanged.
        _owner->setPosition(position);
        return;
    }
    const Size& parentSize = parent->getContentSize();
    // A copy, because shareOfParent may set a coordinate to 0 before it is applied.
    Vec2 target = position;
    // Recorded even while placing by percent is off, so switching it on later continues from the
    // current spot: x 50 in a parent 200 wide stores 0.25, and after the parent grows to 400 a
    // refresh gives 100.
    _positionPercentX =
        shareOfParent(target.x, parentSize.width, _usingPositionPercentX || _horizontalEdge == HorizontalEdge::Center);
    _positionPercentY =
        shareOfParent(target.y, parentSize.height, _usingPositionPercentY || _verticalEdge == VerticalEdge::Center);
    _owner->setPosition(target);
    refreshHorizontalMargin();
    refreshVerticalMargin();
}

void LayoutComponent::setPositionPercentXEnabled(bool enabled)
{
    _usingPositionPercentX = enabled;
    if (enabled) {
        _horizontalEdge = HorizontalEdge::None;
    }
}

void LayoutComponent::setPositionPercentYEnabled(bool enabled)
{
    _usingPositionPercentY = enabled;
    if (enabled) {
        _verticalEdge = VerticalEdge::None;
    }
}

void LayoutComponent::setPositionPercentX(float percent)
{
    _positionPercentX = percent;
    Node* parent = getOwnerParent();
    // When neither mode is on, the percent is only stored, and it waits for a refreshLayout with
    // one of them enabled.
    if (parent && (_usingPositionPercentX || _horizontalEdge == HorizontalEdge::Center)) {
        _owner->setPosition(Vec2(parent->getContentSize().width * percent, _owner->getPosition().y));
        refreshHorizontalMargin();
    }
}

void LayoutComponent::setPositionPercentY(float percent)
{
    _positionPercentY = percent;
    Node* parent = getOwnerParent();
    if (parent && (_usingPositionPercentY || _verticalEdge == VerticalEdge::Center)) {
        _owner->setPosition(Vec2(_owner->getPosition().x, parent->getContentSize().height * percent));
        refreshVerticalMargin();
    }
}

// ---------------------------------------------------------------- anchor

Vec2 LayoutComponent::getAnchorPosition() const
{
    return _owner ? _owner->getAnchorPoint() : Vec2::ZERO;
}

void LayoutComponent::setAnchorPosition(const Vec2& anchor)
{
    if (!_owner) {
        return;
    }
    // The shift is taken from the two bounding boxes. For an unscaled, unrotated owner 100 wide at
    // x 50, going from anchor 0.5 to 0 moves the box's origin from 0 to 50, so x becomes 50 + (0 -
    // 50) = 0 and the box starts at 0 again.
    const Rect before = _owner->getBoundingBox();
    _owner->setAnchorPoint(anchor);
    const Rect after = _owner->getBoundingBox();
    // Goes through setPosition so that the percents and margins are brought into line with the new
    // position.
    setPosition(_owner->getPosition() + (before.origin - after.origin));
}

// ---------------------------------------------------------------- size

Size LayoutComponent::getSize() const
{
    return _owner ? _owner->getContentSize() : Size::ZERO;
}

void LayoutComponent::setSize(const Size& size)
{
    if (!_owner) {
        return;
    }
    Node* parent = getOwnerParent();
    if (!parent) {
        _owner->setContentSize(size);
        return;
    }
    const Size& parentSize = parent->getContentSize();
    Size target = size;
    // A stretched width follows the percent except when centred, where refreshAxis takes it from
    // the two margins instead.
    _percentWidth =
        shareOfParent(target.width, parentSize.width,
                      _usingPercentWidth || (_horizontalEdge != HorizontalEdge::Center && _usingStretchWidth));
    _percentHeight =
        shareOfParent(target.height, parentSize.height,
                      _usingPercentHeight || (_verticalEdge != VerticalEdge::Center && _usingStretchHeight));
    _owner->setContentSize(target);
    // The position hasn't changed, but the owner's sides have moved with its size, so the margins
    // must be measured again.
    refreshHorizontalMargin();
    refreshVerticalMargin();
}

void LayoutComponent::setSizeWidth(float width)
{
    if (!_owner) {
        return;
    }
    Size target(width, _owner->getContentSize().height);
    if (Node* parent = getOwnerParent()) {
        _percentWidth = shareOfParent(target.width, parent->getContentSize().width, _usingPercentWidth);
    }
    _owner->setContentSize(target);
    // Only the width changed, so the vertical margins and the height percent still hold.
    refreshHorizontalMargin();
}

void LayoutComponent::setSizeHeight(float height)
{
    if (!_owner) {
        return;
    }
    Size target(_owner->getContentSize().width, height);
    if (Node* parent = getOwnerParent()) {
        _percentHeight = shareOfParent(target.height, parent->getContentSize().height, _usingPercentHeight);
    }
    _owner->setContentSize(target);
    refreshVerticalMargin();
}

// ---------------------------------------------------------------- percent size and stretching

void LayoutComponent::setUsingPercentContentSize(bool enabled)
{
    _usingPercentWidth = enabled;
    _usingPercentHeight = enabled;
}

void LayoutComponent::setPercentContentSize(const Vec2& percent)
{
    setPercentWidth(percent.x);
    setPercentHeight(percent.y);
}

void LayoutComponent::setPercentWidth(float percent)
{
    _percentWidth = percent;
    Node* parent = getOwnerParent();
    // A stretched width is not resized here, although refreshAxis reads the same percent for it;
    // it changes at the next refreshLayout.
    if (parent && _usingPercentWidth) {
        _owner->setContentSize(Size(parent->getContentSize().width * percent, _owner->getContentSize().height));
        refreshHorizontalMargin();
    }
}

void LayoutComponent::setPercentHeight(float percent)
{
    _percentHeight = percent;
    Node* parent = getOwnerParent();
    if (parent && _usingPercentHeight) {
        _owner->setContentSize(Size(_owner->getContentSize().width, parent->getContentSize().height * percent));
        refreshVerticalMargin();
    }
}

void LayoutComponent::setPercentWidthEnabled(bool enabled)
{
    _usingPercentWidth = enabled;
    // Switching percent sizing off does not bring stretching back; with both off, the width stays
    // as last set.
    if (enabled) {
        _usingStretchWidth = false;
    }
}

void LayoutComponent::setPercentHeightEnabled(bool enabled)
{
    _usingPercentHeight = enabled;
    if (enabled) {
        _usingStretchHeight = false;
    }
}

void LayoutComponent::setStretchWidthEnabled(bool enabled)
{
    _usingStretchWidth = enabled;
    if (enabled) {
        _usingPercentWidth = false;
    }
}

void LayoutComponent::setStretchHeightEnabled(bool enabled)
{
    _usingStretchHeight = enabled;
    if (enabled) {
        _usingPercentHeight = false;
    }
}

// ---------------------------------------------------------------- refreshing

namespace {

// One axis of refreshLayout, written once for both: the parent's extent, the
// owner's anchor along the axis, the margins at its low and high ends, and
// the owner's extent and position on it (updated in place).
struct Axis {
    // Other stands for an edge value outside the known four; refreshAxis leaves such an axis
    // untouched.
    enum class Edge { None, Low, High, Center, Other };
    Edge edge;
    float parentExtent;
    float anchor;
    float lowMargin;
    float highMargin;
    bool usingPositionPercent;
    float positionPercent;
    bool usingStretch;
    bool usingPercent;
    float percent;
};

void refreshAxis(const Axis& axis, bool percentOnly, float& extent, float& position)
{
    switch (axis.edge) {
    case Axis::Edge::None:
        // Stretching sets the extent first because the position depends on it: parent 400, percent
        // 0.5, low margin 20 and anchor 0.5 give extent 200 and position 120.
        if (axis.usingStretch && !percentOnly) {
            extent = axis.parentExtent * axis.percent;
            position = axis.lowMargin + axis.anchor * extent;
        } else {
            // Position and extent are independent here; with neither flag on, both keep the
            // owner's current values. A stretched axis also lands here under percentOnly.
            if (axis.usingPositionPercent) {
                position = axis.parentExtent * axis.positionPercent;
            }
            if (axis.usingPercent) {
                extent = axis.parentExtent * axis.percent;
            }
        }
        break;
    case Axis::Edge::Low:
    case Axis::Edge::High:
        if (percentOnly) {
            break;
        }
        if (axis.usingPercent || axis.usingStretch) {
            extent = axis.parentExtent * axis.percent;
        }
        // The extent must be final by now. For the high edge, parent 400, margin 20, extent 100
        // and anchor 0.5 give 400 - (20 + 50) = 330, so the high side ends at 380, 20 short of the
        // edge.
        position = axis.edge == Axis::Edge::Low ? axis.lowMargin + axis.anchor * extent
                                                : axis.parentExtent - (axis.highMargin + (1.0f - axis.anchor) * extent);
        break;
    case Axis::Edge::Center:
        if (percentOnly) {
            break;
        }
        if (axis.usingStretch) {
            // Margins wider than the parent leave nothing, never less.
            extent = std::max(axis.parentExtent - axis.lowMargin - axis.highMargin, 0.0f);
            // With parent 400 and margins 30 and 50 the extent is 320, and anchor 0.5 puts the
            // position at 30 + 160 = 190.
            position = axis.lowMargin + axis.anchor * extent;
        } else {
            if (axis.usingPercent) {
                extent = axis.parentExtent * axis.percent;
            }
            // The stored percent decides the place, not a fixed half: the owner's anchor is in the
            // middle only when positionPercent is 0.5.
            position = axis.parentExtent * axis.positionPercent;
        }
        break;
    case Axis::Edge::Other:
        break;
    }
}

template <class EdgeEnum>
Axis::Edge axisEdge(EdgeEnum edge)
{
    // Relies on HorizontalEdge and VerticalEdge numbering their values alike, with Left and Bottom
    // as 1 and Right and Top as 2. Renumbering either enum would pin to the wrong side.
    switch (static_cast<int>(edge)) {
    case 0:
        return Axis::Edge::None;
    case 1:
        return Axis::Edge::Low;
    case 2:
        return Axis::Edge::High;
    case 3:
        return Axis::Edge::Center;
    default:
        return Axis::Edge::Other;
    }
}

} // namespace

void LayoutComponent::refreshLayout()
{
    Node* parent = getOwnerParent();
    if (!_actived || !parent) {
        return;
    }
    const Size parentSize = parent->getContentSize();
    const Vec2 anchor = _owner->getAnchorPoint();
    // Starting from the current size and position means whatever refreshAxis doesn't set is
    // written back unchanged.
    Size size = _owner->getContentSize();
    Vec2 position = _owner->getPosition();

    // Left and right are the low and high ends across; bottom and top up.
    const Axis horizontal{
        axisEdge(_horizontalEdge), parentSize.width,  anchor.x,           _leftMargin,        _rightMargin,
        _usingPositionPercentX,    _positionPercentX, _usingStretchWidth, _usingPercentWidth, _percentWidth};
    // Both initialisers fill Axis by field order, so swapping neighbours of one type, such as the
    // two margins, would compile unnoticed.
    const Axis vertical{axisEdge(_verticalEdge), parentSize.height,   anchor.y,
                        _bottomMargin,           _topMargin,          _usingPositionPercentY,
                        _positionPercentY,       _usingStretchHeight, _usingPercentHeight,
                        _percentHeight};
    refreshAxis(horizontal, _isPercentOnly, size.width, position.x);
    refreshAxis(vertical, _isPercentOnly, size.height, position.y);

    // Written straight to the owner, not through this class's setPosition and setSize, which would
    // overwrite the percents and margins that the next refresh has to start from.
    _owner->setPosition(position);
    _owner->setContentSize(size);
    // Comes last because the children are laid out against the owner's new size.
    Helper::doLayout(_owner);
}

} // namespace fw::ui
