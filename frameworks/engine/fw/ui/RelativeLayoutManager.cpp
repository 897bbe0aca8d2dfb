/*
 * Resolves sibling names to indices once, then sweeps the list of unplaced widgets until it is
 * empty or a sweep places nothing. Within a sweep, calculateFinalPosition works on the widget in
 * _widget and leaves its result in _finalPositionX and _finalPositionY, applyMargin shifts those,
 * and the widget is then moved and its parameter flagged as placed. That flag is what lets
 * dependent widgets go ahead, in the same sweep if they come later in child order. The member
 * lists run parallel, indexed by widget, and are emptied at the end.
 */
#include "ui/RelativeLayoutManager.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "base/fwCreate.h"
#include "ui/Widget.h"

namespace fw::ui {

namespace {

using Align = RelativeLayoutParameter::RelativeAlign;

// The widget's current parameter when it is a relative one. Any other kind
// is skipped: the layout gives its widgets relative parameters, but code can
// set another kind afterwards.
RelativeLayoutParameter* relativeParameterOf(Widget* widget)
{
    return dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
}

// Relies on the sibling alignments being one unbroken run of enum values; a new value must not
// split it.
bool isSiblingAlign(Align align)
{
    return align >= Align::ABOVE_LEFT && align <= Align::BELOW_RIGHT;
}

} // namespace

RelativeLayoutManager* RelativeLayoutManager::create()
{
    return createAutoreleased<RelativeLayoutManager>();
}

void RelativeLayoutManager::collectWidgets(LayoutProtocol* layout)
{
    const Vector<Node*>& elements = layout->getLayoutElements();
    const auto count = static_cast<size_t>(elements.size());
    _widgetChildren.reserve(elements.size());
    _parameters.reserve(count);
    _pending.reserve(count);
    for (Node* element : elements) {
        auto* widget = dynamic_cast<Widget*>(element);
        if (!widget) {
            continue;
        }
        RelativeLayoutParameter* parameter = relativeParameterOf(widget);
        if (parameter) {
            // The flag lives in the parameter and survives from the previous pass. Left set, it
            // would let a dependent widget be placed against a sibling that has not moved yet.
            parameter->setPlaced(false);
            // Taken before the widget is appended, so the size is the index this widget is about
            // to get.
            _pending.push_back(static_cast<int>(_widgetChildren.size()));
        }
        _widgetChildren.pushBack(widget);
        _parameters.push_back(parameter);
        // Counts widgets of other kinds too; it is an upper bound on the sweeps, not the number
        // still to place.
        ++_unlayoutChildCount;
    }

    // The widgets by relative name, the first in child order first among
    // equal names, so each sibling is found by one binary search.
    std::vector<std::pair<std::string_view, int>> named;
    named.reserve(_pending.size());
    for (int i : _pending) {
        const std::string& name = _parameters[static_cast<size_t>(i)]->getRelativeName();
        if (!name.empty()) {
            // The view points into the parameter's own string, so names must not change while this
            // list is in use.
            named.emplace_back(name, i);
        }
    }
    // Pairs sort by name and then by index, so equal names end up in child order.
    std::sort(named.begin(), named.end());
    _relativeTo.assign(_parameters.size(), -1);
    for (int i : _pending) {
        const std::string& wanted = _parameters[static_cast<size_t>(i)]->getRelativeToWidgetName();
        if (wanted.empty()) {
            continue;
        }
        // Searching with index -1, below any real one, lands on the first entry of that name. With
        // "a" carried by widgets 3 and 1, the order is (a, 1), (a, 3) and the result is 1.
        auto found = std::lower_bound(named.begin(), named.end(), std::make_pair(std::string_view(wanted), -1));
        // The search returns the next greater entry when the name is missing, hence the
        // comparison; the index then stays -1.
        if (found != named.end() && found->first == wanted) {
            _relativeTo[static_cast<size_t>(i)] = found->second;
        }
    }
}

void RelativeLayoutManager::doLayout(LayoutProtocol* layout)
{
    const Size layoutSize = layout->getLayoutContentSize();
    collectWidgets(layout);
    while (_unlayoutChildCount >= 1 && !_pending.empty()) {
        // One pass in child order; those that must wait stay pending. A pass
        // that places nothing leaves every later pass nothing to place either:
        // the rest wait on siblings that are never placed.
        size_t kept = 0;
        for (int i : _pending) {
            _widget = _widgetChildren.at(i);
            RelativeLayoutParameter* parameter = _parameters[static_cast<size_t>(i)];
            if (!calculateFinalPosition(layoutSize, parameter, _relativeTo[static_cast<size_t>(i)])) {
                // Waiting indices are compacted into the front of the list being read. The write
                // position never passes the read position, so no unread entry is lost. With {0, 1,
                // 2} where 0 waits on 2, this sweep keeps {0} and the next one places it.
                _pending[kept++] = i;
                continue;
            }
            applyMargin(parameter);
            _widget->setPosition(Vec2(_finalPositionX, _finalPositionY));
            // Set after the move, because widgets later in this sweep may read this one's
            // boundaries as soon as the flag is up.
            parameter->setPlaced(true);
        }
        const bool placedAny = kept < _pending.size();
        // Shrinking waits until the loop is over, since resizing inside it would upset the
        // iteration.
        _pending.resize(kept);
        --_unlayoutChildCount;
        if (!placedAny) {
            break;
        }
    }
    _unlayoutChildCount = 0;
    _widget = nullptr;
    _relativeWidgetLP = nullptr;
    _widgetChildren.clear();
    _parameters.clear();
    _relativeTo.clear();
    _pending.clear();
}

bool RelativeLayoutManager::calculateFinalPosition(const Size& layoutSize, RelativeLayoutParameter* parameter,
                                                   int sibling)
{
    _finalPositionX = 0.0f;
    _finalPositionY = 0.0f;
    _relativeWidgetLP = nullptr;
    Widget* relative = nullptr;
    if (sibling >= 0) {
        relative = _widgetChildren.at(sibling);
        _relativeWidgetLP = _parameters[static_cast<size_t>(sibling)];
    }

    const Align align = parameter->getAlign();
    if (isSiblingAlign(align)) {
        // Covers an empty name and a name no widget carries. Returning true makes the widget count
        // as placed, so others waiting on it can proceed.
        if (!relative) {
            return true; // stays at (0, 0); the margin still applies
        }
        // The caller keeps the widget pending and asks again in the next sweep.
        if (!_relativeWidgetLP->isPlaced()) {
            return false;
        }
    }

    const float w = _widget->getContentSize().width;
    const float h = _widget->getContentSize().height;
    const float ax = _widget->getAnchorPoint().x;
    const float ay = _widget->getAnchorPoint().y;
    const float W = layoutSize.width;
    const float H = layoutSize.height;
    // Across the parent: the left, centre or right column and the top,
    // middle or bottom row.
    const float parentLeft = ax * w;
    // The anchor's distance from the widget's middle is taken off the parent's middle. With W 200,
    // w 40 and ax 0, x is 100 - 20 = 80, and the widget spans 80 to 120.
    const float parentCenterX = W * 0.5f - (0.5f - ax) * w;
    const float parentRight = W - (1.0f - ax) * w;
    const float parentTop = H - (1.0f - ay) * h;
    const float parentCenterY = H * 0.5f - (0.5f - ay) * h;
    const float parentBottom = ay * h;

    float x = 0.0f;
    float y = 0.0f;
    switch (align) {
    case Align::NONE:
    case Align::PARENT_TOP_LEFT:
        x = parentLeft, y = parentTop;
        break;
    case Align::PARENT_TOP_CENTER:
        x = parentCenterX, y = parentTop;
        break;
    case Align::PARENT_TOP_RIGHT:
        x = parentRight, y = parentTop;
        break;
    case Align::PARENT_LEFT_CENTER:
        x = parentLeft, y = parentCenterY;
        break;
    case Align::PARENT_CENTER:
        x = parentCenterX, y = parentCenterY;
        break;
    case Align::PARENT_RIGHT_CENTER:
        x = parentRight, y = parentCenterY;
        break;
    case Align::PARENT_BOTTOM_LEFT:
        x = parentLeft, y = parentBottom;
        break;
    case Align::PARENT_BOTTOM_CENTER:
        x = parentCenterX, y = parentBottom;
        break;
    case Align::PARENT_BOTTOM_RIGHT:
        x = parentRight, y = parentBottom;
        break;
    default:
        if (isSiblingAlign(align)) {
            const float rLeft = relative->getLeftBoundary();
            const float rRight = relative->getRightBoundary();
            const float rTop = relative->getTopBoundary();
            const float rBottom = relative->getBottomBoundary();
            const Size& rSize = relative->getContentSize();
            // The sibling's columns and rows, as for the parent above.
            const float leftAligned = rLeft + ax * w;
            // With the sibling's left at 50 and width 100, and w 40 with ax 0, x is 50 + 50 + 0 -
            // 20 = 80: both centres are at 100.
            const float centredX = rLeft + rSize.width * 0.5f + ax * w - w * 0.5f;
            const float rightAligned = rRight - (1.0f - ax) * w;
            // Puts the widget's right edge on the sibling's left edge. With rLeft 50, w 40 and ax
            // 0.5, x is 30 and the widget spans 10 to 50.
            const float leftOf = rLeft - (1.0f - ax) * w;
            const float rightOf = rRight + ax * w;
            const float above = rTop + ay * h;
            const float below = rBottom - (1.0f - ay) * h;
            const float topAligned = rTop - (1.0f - ay) * h;
            const float centredY = rBottom + rSize.height * 0.5f + ay * h - h * 0.5f;
            const float bottomAligned = rBottom + ay * h;
            switch (align) {
            case Align::ABOVE_LEFT:
                x = leftAligned, y = above;
                break;
            case Align::ABOVE_CENTER:
                x = centredX, y = above;
                break;
            case Align::ABOVE_RIGHT:
                x = rightAligned, y = above;
                break;
            case Align::LEFT_OF_TOP:
                x = leftOf, y = topAligned;
                break;
            case Align::LEFT_OF_CENTER:
                x = leftOf, y = centredY;
                break;
            case Align::LEFT_OF_BOTTOM:
                x = leftOf, y = bottomAligned;
                break;
            case Align::RIGHT_OF_TOP:
                x = rightOf, y = topAligned;
                break;
            case Align::RIGHT_OF_CENTER:
                x = rightOf, y = centredY;
                break;
            case Align::RIGHT_OF_BOTTOM:
                x = rightOf, y = bottomAligned;
                break;
            case Align::BELOW_LEFT:
                x = leftAligned, y = below;
                break;
            case Align::BELOW_CENTER:
                x = centredX, y = below;
                break;
            case Align::BELOW_RIGHT:
                x = rightAligned, y = below;
                break;
            default:
                break;
            }
        }
        break; // any other value stays at (0, 0)
    }
    _finalPositionX = x;
    _finalPositionY = y;
    return true;
}

void RelativeLayoutManager::applyMargin(const RelativeLayoutParameter* parameter)
{
    const Margin& m = parameter->getMargin();
    // Which sides' margins move the widget, by align value: the sides it is
    // aligned with (a centred axis takes none).
    enum Side { L = 1, T = 2, R = 4, B = 8 };
    // Indexed by the numeric align value, so the order must follow the enum. Beside a sibling, the
    // margin facing it counts: LEFT_OF_TOP (13) takes right and top, so a right margin of 5 moves
    // the widget 5 left and a top margin of 3 moves it 3 down.
    static constexpr int kSides[22] = {
        L | T, L | T, T,     R | T, L, 0, R, L | B, B, R | B, // against the parent
        L | B, B,     R | B,                                  // above
        R | T, R,     R | B,                                  // left of
        L | T, L,     L | B,                                  // right of
        L | T, T,     R | T,                                  // below
    };
    const int align = static_cast<int>(parameter->getAlign());
    // An align outside the enum would index past the table; such a widget gets no margin.
    if (align < 0 || align > 21) {
        return;
    }
    const int sides = kSides[align];
    if (sides & L) {
        _finalPositionX += m.left;
    }
    if (sides & R) {
        _finalPositionX -= m.right;
    }
    // Y grows upwards, so a top margin lowers the widget and a bottom margin raises it.
    if (sides & T) {
        _finalPositionY -= m.top;
    }
    if (sides & B) {
        _finalPositionY += m.bottom;
    }
}

} // namespace fw::ui
