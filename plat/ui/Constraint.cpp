/*
 * Builds layout rules, checks that they make sense and reports later changes to the view holding
 * them. create sorts each attribute into a kind, so axis and edge-or-size can be compared without
 * listing pairs, and throws before anything is built if the two do not fit. The items are kept as
 * weak pointers, so a rule does not keep its views alive. Only the constant, priority and
 * identifier can change afterwards; the first two go through changed, which asks the holder for a
 * new layout.
 */
#include "plat/ui/Constraint.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "plat/ui/View.h"

namespace plat::ui {

namespace {

// Axis and edge-or-size in one value. Centres count as edges, since they too are positions.
enum class Kind { None, HorizontalEdge, VerticalEdge, Width, Height };

Kind kindOf(Attribute a)
{
    switch (a) {
    case Attribute::Left:
    case Attribute::Right:
    case Attribute::Leading:
    case Attribute::Trailing:
    case Attribute::CenterX:
        return Kind::HorizontalEdge;
    case Attribute::Top:
    case Attribute::Bottom:
    case Attribute::CenterY:
        return Kind::VerticalEdge;
    case Attribute::Width:
        return Kind::Width;
    case Attribute::Height:
        return Kind::Height;
    // Without a default label, a compiler can warn when a new attribute is not sorted here.
    case Attribute::NotAnAttribute:
        break;
    }
    return Kind::None;
}

bool horizontal(Kind k)
{
    return k == Kind::HorizontalEdge || k == Kind::Width;
}

bool isSize(Kind k)
{
    return k == Kind::Width || k == Kind::Height;
}

std::weak_ptr<View> weakOf(View* view, const char* which)
{
    std::weak_ptr<View> weak = view->weak_from_this();
    // The weak pointer is empty when no shared_ptr owns the view, such as one on the stack. Such
    // an item would look gone from the start, so it is refused.
    if (weak.expired()) {
        throw std::invalid_argument(std::string("constraint: the ") + which + " item is not a shared view");
    }
    return weak;
}

std::string itemName(const View* view)
{
    if (view == nullptr) {
        return "(gone)";
    }
    std::ostringstream out;
    out << view->typeName();
    if (view->tag() != 0) {
        out << "#" << view->tag();
    }
    // The address tells apart views of the same type and tag.
    out << "@" << static_cast<const void*>(view);
    return out.str();
}

} // namespace

const char* attributeName(Attribute attribute)
{
    switch (attribute) {
    case Attribute::Left:
        return "left";
    case Attribute::Right:
        return "right";
    case Attribute::Top:
        return "top";
    case Attribute::Bottom:
        return "bottom";
    case Attribute::Leading:
        return "leading";
    case Attribute::Trailing:
        return "trailing";
    case Attribute::Width:
        return "width";
    case Attribute::Height:
        return "height";
    case Attribute::CenterX:
        return "centerX";
    case Attribute::CenterY:
        return "centerY";
    case Attribute::NotAnAttribute:
        break;
    }
    return "none";
}

// The checks build on each other: once the first two have passed, a second item is known to have a
// real attribute, so comparing kinds is meaningful.
std::shared_ptr<Constraint> Constraint::create(View* item1, Attribute attribute1, Relation relation, View* item2,
                                               Attribute attribute2, double multiplier, double constant)
{
    const Kind k1 = kindOf(attribute1);
    const Kind k2 = kindOf(attribute2);
    if (item1 == nullptr || k1 == Kind::None) {
        throw std::invalid_argument("constraint: a first item and its attribute are needed");
    }
    // Throws when exactly one of the two is absent, whichever it is.
    if ((item2 == nullptr) != (k2 == Kind::None)) {
        throw std::invalid_argument("constraint: a second item goes with a second attribute");
    }
    // Left against Width shares the axis but mixes edge and size; Width against Height are both
    // sizes on different axes. Both throw, while Left against CenterX passes.
    if (item2 != nullptr && (horizontal(k1) != horizontal(k2) || isSize(k1) != isSize(k2))) {
        throw std::invalid_argument(std::string("constraint: ") + attributeName(attribute1) + " cannot be related to " +
                                    attributeName(attribute2));
    }
    if (item2 == nullptr && !isSize(k1)) {
        throw std::invalid_argument(std::string("constraint: ") + attributeName(attribute1) +
                                    " needs a second item to be placed against");
    }
    if (!std::isfinite(multiplier) || !std::isfinite(constant)) {
        throw std::invalid_argument("constraint: the multiplier and constant must be finite");
    }
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<Constraint> c(new Constraint());
    c->_item1 = weakOf(item1, "first");
    if (item2 != nullptr) {
        c->_item2 = weakOf(item2, "second");
        c->_hasItem2 = true;
    }
    c->_attribute1 = attribute1;
    c->_attribute2 = attribute2;
    c->_relation = relation;
    // Without a second item there is nothing to multiply, so the caller's multiplier is dropped.
    c->_multiplier = item2 != nullptr ? multiplier : 0.0;
    c->_constant = constant;
    return c;
}

std::shared_ptr<Constraint> Constraint::create(View* item1, Attribute attribute1, Relation relation, double constant)
{
    return create(item1, attribute1, relation, nullptr, Attribute::NotAnAttribute, 0.0, constant);
}

void Constraint::setConstant(double constant)
{
    // A non-finite constant is ignored here, where create throws. An equal one is skipped to spare
    // a layout pass.
    if (std::isfinite(constant) && constant != _constant) {
        _constant = constant;
        changed();
    }
}

void Constraint::setPriority(float priority)
{
    // The finite test comes first because std::clamp would let a NaN through. 0 becomes 1, 2000
    // becomes 1000, and NaN or infinity becomes Required.
    const float clamped =
        std::clamp(std::isfinite(priority) ? priority : LayoutPriority::Required, 1.0f, LayoutPriority::Required);
    if (clamped != _priority) {
        _priority = clamped;
        changed();
    }
}

void Constraint::changed()
{
    // A rule that no view holds has no layout to renew; the new value is simply kept.
    if (_holder != nullptr) {
        _holder->setNeedsLayout();
    }
}

bool Constraint::isHorizontal() const
{
    return horizontal(kindOf(_attribute1));
}

std::string Constraint::describe() const
{
    std::ostringstream out;
    if (!_identifier.empty()) {
        out << "'" << _identifier << "' ";
    }
    out << itemName(firstItem()) << "." << attributeName(_attribute1)
        << (_relation == Relation::Equal ? " == " : " >= ");
    // Asks the flag, not the pointer, so a rule whose second view has died still reads as a
    // two-item rule, with "(gone)" in its place.
    if (_hasItem2) {
        out << itemName(secondItem()) << "." << attributeName(_attribute2);
        if (_multiplier != 1.0) {
            out << " * " << _multiplier;
        }
        if (_constant != 0.0) {
            // The sign goes into the operator: -8 reads " - 8", and a constant of 0 is left out.
            out << (_constant < 0 ? " - " : " + ") << std::fabs(_constant);
        }
    } else {
        out << _constant;
    }
    if (_priority < LayoutPriority::Required) {
        out << " @" << _priority;
    }
    return out.str();
}

} // namespace plat::ui
