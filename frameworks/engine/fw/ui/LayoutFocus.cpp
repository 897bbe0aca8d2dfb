// How focus moves among a layout's children, leaves the layout at its edges
// and enters it from outside.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ui/Layout.h"

namespace fw::ui {

namespace {

using Direction = Widget::FocusDirection;

bool isKnownDirection(Direction direction)
{
    const int value = static_cast<int>(direction);
    return value >= 0 && value <= 3;
}

// Distances are compared as whole numbers; a value beyond 32 bits (a layout
// with nothing to measure answers the largest float) saturates instead of
// overflowing the conversion.
float truncatedDistance(float distance)
{
    if (std::isnan(distance)) {
        return 0.0f;
    }
    if (distance >= 2147483647.0f) {
        return 2147483647.0f;
    }
    if (distance <= -2147483648.0f) {
        return -2147483648.0f;
    }
    return static_cast<float>(static_cast<int32_t>(distance));
}

// The questions a layout is answering right now. Answering one can ask the
// enclosing and the enclosed layouts in turn; a question asked again while
// it is still open can only lead back to itself (a layout whose chosen child
// is an empty layout bounces between the two), so it is answered with the
// focus staying where it is.
struct FocusQuestion {
    const Layout* layout;
    Direction direction;
    const Widget* current;
    bool passing;
    bool operator==(const FocusQuestion& other) const
    {
        return layout == other.layout && direction == other.direction && current == other.current &&
               passing == other.passing;
    }
};

std::vector<FocusQuestion>& openQuestions()
{
    static std::vector<FocusQuestion> questions;
    return questions;
}

class OpenQuestion {
public:
    explicit OpenQuestion(const FocusQuestion& question) { openQuestions().push_back(question); }
    ~OpenQuestion() { openQuestions().pop_back(); }
    OpenQuestion(const OpenQuestion&) = delete;
    OpenQuestion& operator=(const OpenQuestion&) = delete;
};

bool isOpen(const FocusQuestion& question)
{
    for (const FocusQuestion& open : openQuestions()) {
        if (open == question) {
            return true;
        }
    }
    return false;
}

// Each search step along the stack moves at least one child on, or wraps
// once; where plain nodes or disabled widgets send a step back where it was
// (the fallback to the widget before an index), the search ends after this
// many steps with the focus staying.
ptrdiff_t searchStepLimit(ptrdiff_t childCount)
{
    return 2 * childCount + 2;
}

// Where focus that cannot move stays: on the layout it was asked about, else
// on the focused widget.
Widget* stay(Widget* current)
{
    return dynamic_cast<Layout*>(current) ? current : Widget::getCurrentFocusedWidget();
}

// A layout's question "how near (or far) is your nearest (or farthest)
// widget from this base?", asked again of the layouts inside it.
using DistanceTo = float (Layout::*)(Widget* base);

// The index of the focusable widget child nearest to the base (or farthest
// from it): a child layout measured by its own answer to distanceTo, any
// other widget by its centre (centreOf); the first of equals wins, and 0
// when no child is focusable.
template <class CentreOf>
int extremeChildIndex(const Vector<Node*>& children, Widget* base, bool farthest, DistanceTo distanceTo,
                      CentreOf centreOf)
{
    const Vec2 basePoint = centreOf(base);
    float best = farthest ? -FLT_MAX : FLT_MAX;
    int found = 0;
    for (ptrdiff_t i = 0; i < children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(children.at(i));
        if (!widget || !widget->isFocusEnabled()) {
            continue;
        }
        Layout* layout = dynamic_cast<Layout*>(widget);
        const float distance = layout ? (layout->*distanceTo)(base) : (centreOf(widget) - basePoint).length();
        if (farthest ? distance > best : distance < best) {
            found = static_cast<int>(i);
            best = distance;
        }
    }
    return found;
}

// The distance of the nearest (or farthest) widget under a layout from the
// base, as whole numbers: child layouts answer distanceTo in turn (enabled
// for focus or not), other children count when they are widgets enabled for
// focus. With nothing to measure, the largest float (or its negative).
template <class CentreOf>
float extremeChildDistance(const Vector<Node*>& children, Widget* base, bool farthest, DistanceTo distanceTo,
                           CentreOf centreOf)
{
    const Vec2 basePoint = centreOf(base);
    float best = farthest ? -FLT_MAX : FLT_MAX;
    for (Node* child : children) {
        float distance;
        if (Layout* layout = dynamic_cast<Layout*>(child)) {
            distance = (layout->*distanceTo)(base);
        } else if (auto* widget = dynamic_cast<Widget*>(child); widget && widget->isFocusEnabled()) {
            distance = (centreOf(widget) - basePoint).length();
        } else {
            continue;
        }
        best = farthest ? std::fmax(best, truncatedDistance(distance)) : std::fmin(best, truncatedDistance(distance));
    }
    return best;
}

} // namespace

Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    const bool passing = _isFocusPassing || isFocused();
    const FocusQuestion question{this, direction, current, passing};
    if (isOpen(question)) {
        _isFocusPassing = false;
        return getCurrentFocusedWidget();
    }
    OpenQuestion open(question);

    if (passing) {
        Layout* parent = asLayout(_parent);
        _isFocusPassing = false;
        if (!_passFocusToChild) {
            if (!parent) {
                return this;
            }
            parent->_isFocusPassing = true;
            return parent->findNextFocusedWidget(direction, this);
        }
        Widget* next = passFocusToChildWidget(direction, current);
        if (!next) {
            return nullptr;
        }
        if (asLayout(next) && parent) {
            // Nothing inside took the focus: the enclosing layout decides.
            parent->_isFocusPassing = true;
            return parent->findNextFocusedWidget(direction, this);
        }
        return next;
    }

    if (!current || (!current->isFocused() && !asLayout(current))) {
        return current;
    }

    // Across the stacking direction the focus leaves the layout, unless it
    // is at the outer edge and nothing above wraps around.
    auto acrossTheStack = [&]() -> Widget* {
        if (isAtContainerEdge(this, direction) && !ancestorLoopsFocus(current, direction)) {
            return current;
        }
        return Widget::findNextFocusedWidget(direction, this);
    };
    // Along it the focus steps back or on through the children.
    Direction back;
    Direction on;
    if (_layoutType == Type::HORIZONTAL) {
        back = Direction::LEFT;
        on = Direction::RIGHT;
    } else if (_layoutType == Type::VERTICAL) {
        back = Direction::UP;
        on = Direction::DOWN;
    } else {
        return current;
    }
    if (direction == back) {
        return stepFocusWidget(direction, current, false);
    }
    if (direction == on) {
        return stepFocusWidget(direction, current, true);
    }
    return isKnownDirection(direction) ? acrossTheStack() : current;
}

// ---------------------------------------------------------------- entering

Widget* Layout::passFocusToChildWidget(FocusDirection direction, Widget* current)
{
    if (!hasFocusableChild()) {
        return this;
    }
    Widget* base = getCurrentFocusedWidget();
    choosePassFocusRule(direction, base);
    const int index = _passFocusChooser ? _passFocusChooser(direction, base) : firstFocusableChildIndex();
    Widget* child = childWidgetAtOrAfter(index);
    if (!child) {
        return this;
    }
    if (Layout* layout = asLayout(child)) {
        layout->_isFocusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    dispatchFocusEvent(current, child);
    return child;
}

void Layout::choosePassFocusRule(FocusDirection direction, Widget* base)
{
    Widget* leaf = base ? firstLeafWidget() : nullptr;
    if (!leaf) {
        // No reference point inside (only empty layouts): the last rule holds.
        return;
    }
    const Vec2 b = getWorldCenter(base);
    const Vec2 f = getWorldCenter(leaf);
    bool nearest;
    switch (direction) {
    case Direction::LEFT:
        nearest = b.x > f.x;
        break;
    case Direction::RIGHT:
        nearest = b.x <= f.x;
        break;
    case Direction::UP:
        nearest = b.y < f.y;
        break;
    case Direction::DOWN:
        nearest = b.y > f.y;
        break;
    default:
        return;
    }
    if (nearest) {
        _passFocusChooser = [this](FocusDirection d, Widget* w) { return nearestChildIndex(d, w); };
    } else {
        _passFocusChooser = [this](FocusDirection d, Widget* w) { return farthestChildIndex(d, w); };
    }
}

int Layout::nearestChildIndex(FocusDirection direction, Widget* base)
{
    return extremeChildIndexFrom(direction, base, false);
}

int Layout::farthestChildIndex(FocusDirection direction, Widget* base)
{
    return extremeChildIndexFrom(direction, base, true);
}

int Layout::extremeChildIndexFrom(FocusDirection direction, Widget* base, bool farthest)
{
    if (!base || base == this) {
        return firstFocusableChildIndex();
    }
    if (!isKnownDirection(direction)) {
        return 0;
    }
    return extremeChildIndex(_children, base, farthest,
                             farthest ? &Layout::farthestDistanceTo : &Layout::nearestDistanceTo,
                             [this](Widget* widget) { return getWorldCenter(widget); });
}

float Layout::nearestDistanceTo(Widget* base)
{
    return extremeChildDistance(_children, base, false, &Layout::nearestDistanceTo,
                                [this](Widget* widget) { return getWorldCenter(widget); });
}

float Layout::farthestDistanceTo(Widget* base)
{
    return extremeChildDistance(_children, base, true, &Layout::farthestDistanceTo,
                                [this](Widget* widget) { return getWorldCenter(widget); });
}

// ---------------------------------------------------------------- geometry

Vec2 Layout::getWorldCenter(Widget* widget) const
{
    const Layout* layout = asLayout(widget);
    const Size size = layout ? layout->getAccumulatedLayoutSize() : widget->getContentSize();
    return widget->convertToWorldSpace(Vec2(size.width * 0.5f, size.height * 0.5f));
}

Size Layout::getAccumulatedLayoutSize() const
{
    Size total;
    int count = 0;
    for (Node* child : _children) {
        if (const Layout* layout = asLayout(child)) {
            total = total + layout->getAccumulatedLayoutSize();
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            Margin margin;
            if (LayoutParameter* parameter = widget->getLayoutParameter()) {
                margin = parameter->getMargin();
            }
            const Size& size = widget->getContentSize();
            total.width += size.width + (margin.left + margin.right) * 0.5f;
            total.height += size.height + (margin.top + margin.bottom) * 0.5f;
            ++count;
        }
    }
    if (count >= 1) {
        // Across the stacking direction: the children's average extent.
        if (_layoutType == Type::VERTICAL) {
            total.width -= static_cast<float>(count - 1) * (total.width / static_cast<float>(count));
        } else if (_layoutType == Type::HORIZONTAL) {
            total.height -= static_cast<float>(count - 1) * (total.height / static_cast<float>(count));
        }
    }
    return total;
}

// ---------------------------------------------------------------- children

int Layout::firstFocusableChildIndex() const
{
    for (ptrdiff_t i = 0; i < _children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(_children.at(i));
        if (widget && widget->isFocusEnabled()) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

Widget* Layout::childWidgetAtOrAfter(int index) const
{
    const ptrdiff_t count = _children.size();
    const ptrdiff_t start = index < 0 ? 0 : index;
    for (ptrdiff_t i = start; i < count; ++i) {
        if (auto* widget = dynamic_cast<Widget*>(_children.at(i))) {
            return widget;
        }
    }
    for (ptrdiff_t i = std::min(start, count) - 1; i >= 0; --i) {
        if (auto* widget = dynamic_cast<Widget*>(_children.at(i))) {
            return widget;
        }
    }
    return nullptr;
}

Widget* Layout::firstLeafWidget() const
{
    for (Node* child : _children) {
        if (const Layout* layout = asLayout(child)) {
            if (Widget* leaf = layout->firstLeafWidget()) {
                return leaf;
            }
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            return widget;
        }
    }
    return nullptr;
}

bool Layout::hasFocusableChild() const
{
    for (Node* child : _children) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (widget && widget->isFocusEnabled()) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- moving along the stack

Widget* Layout::stepFocusWidget(FocusDirection direction, Widget* current, bool forward)
{
    Widget* const asked = current;
    for (ptrdiff_t step = 0; step < searchStepLimit(_children.size()); ++step) {
        // From a widget that is not a child, forward is to the first child
        // and backward is as from the first.
        const ptrdiff_t candidate = _children.getIndex(current) + (forward ? 1 : -1);
        ptrdiff_t index;
        if (candidate >= 0 && candidate < _children.size()) {
            index = candidate;
        } else if (!_loopFocus) {
            if (!isAtContainerEdge(current, direction) || ancestorLoopsFocus(this, direction)) {
                return Widget::findNextFocusedWidget(direction, this);
            }
            return stay(current);
        } else {
            if (!hasFocusableChild()) {
                return stay(current);
            }
            index = forward ? 0 : _children.size() - 1;
        }
        Widget* widget = childWidgetAtOrAfter(static_cast<int>(index));
        if (!widget) {
            return current;
        }
        if (widget->isFocusEnabled()) {
            if (Layout* layout = asLayout(widget)) {
                layout->_isFocusPassing = true;
                return layout->findNextFocusedWidget(direction, layout);
            }
            dispatchFocusEvent(current, widget);
            return widget;
        }
        current = widget; // disabled: skipped without focus events
    }
    return stay(asked);
}

// ---------------------------------------------------------------- edges

bool Layout::isAtContainerEdge(Widget* widget, FocusDirection direction)
{
    if (!isKnownDirection(direction)) {
        return false;
    }
    Node* node = widget;
    while (node) {
        Layout* parent = asLayout(node->getParent());
        if (!parent) {
            return true;
        }
        const ptrdiff_t index = parent->_children.getIndex(node);
        const ptrdiff_t last = parent->_children.size() - 1;
        switch (parent->_layoutType) {
        case Type::HORIZONTAL:
            if ((direction == Direction::LEFT && index != 0) || (direction == Direction::RIGHT && index != last)) {
                return false;
            }
            break;
        case Type::VERTICAL:
            if ((direction == Direction::UP && index != 0) || (direction == Direction::DOWN && index != last)) {
                return false;
            }
            break;
        default:
            return false;
        }
        node = parent;
    }
    return true;
}

bool Layout::ancestorLoopsFocus(Widget* widget, FocusDirection direction)
{
    for (Node* node = widget ? widget->getParent() : nullptr; node; node = node->getParent()) {
        Layout* layout = asLayout(node);
        if (!layout) {
            return false;
        }
        if (!layout->_loopFocus) {
            continue;
        }
        switch (layout->_layoutType) {
        case Type::HORIZONTAL:
            if (direction == Direction::LEFT || direction == Direction::RIGHT) {
                return true;
            }
            break;
        case Type::VERTICAL:
            if (direction == Direction::UP || direction == Direction::DOWN) {
                return true;
            }
            break;
        default:
            return false;
        }
    }
    return false;
}

} // namespace fw::ui
