// The few shapes of constraint the SDK's views are built from, so that a
// view's layout reads as its table of rules. Internal to the SDK.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Categories/BQImageSize.h"
#include "plat/ScreenSettings.h"
#include "plat/ui/Button.h"
#include "plat/ui/Constraint.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/View.h"

namespace cv::layout {

// With the rules below, the names a view's layout code reads; a view's source
// takes them all with `using namespace layout;`.
using plat::ui::Attribute;
using plat::ui::Color;
using plat::ui::View;

// a.attributeA = b.attributeB x multiplier + constant.
inline std::shared_ptr<plat::ui::Constraint> equal(plat::ui::View& a, Attribute attributeA, plat::ui::View* b,
                                                   Attribute attributeB, double constant = 0.0, double multiplier = 1.0)
{
    return plat::ui::Constraint::create(&a, attributeA, plat::ui::Relation::Equal, b, attributeB, multiplier, constant);
}

// a's width or height = constant.
inline std::shared_ptr<plat::ui::Constraint> equalTo(plat::ui::View& a, Attribute attribute, double constant)
{
    return plat::ui::Constraint::create(&a, attribute, plat::ui::Relation::Equal, constant);
}

// a's width or height >= constant.
inline std::shared_ptr<plat::ui::Constraint> atLeast(plat::ui::View& a, Attribute attribute, double constant)
{
    return plat::ui::Constraint::create(&a, attribute, plat::ui::Relation::GreaterThanOrEqual, constant);
}

// The nearest view holding both (either may hold the other), or null.
inline plat::ui::View* commonAncestor(plat::ui::View& a, plat::ui::View& b)
{
    for (plat::ui::View* v = &a; v != nullptr; v = v->superview()) {
        if (b.isDescendantOf(v)) {
            return v;
        }
    }
    return nullptr;
}

// Held by the nearest view above both of its items.
inline void hold(const std::shared_ptr<plat::ui::Constraint>& constraint)
{
    plat::ui::View* a = constraint->firstItem();
    plat::ui::View* b = constraint->secondItem();
    plat::ui::View* holder = b != nullptr ? commonAncestor(*a, *b) : a;
    if (holder != nullptr) {
        holder->addConstraint(constraint);
    }
}

// The view's four edges on another's, held by `holder`.
inline void pinEdges(plat::ui::View& view, plat::ui::View& to, plat::ui::View& holder)
{
    for (Attribute a : {Attribute::Top, Attribute::Bottom, Attribute::Left, Attribute::Right}) {
        holder.addConstraint(equal(view, a, &to, a));
    }
}

// Width and height, held by the view itself.
inline void setSize(plat::ui::View& view, double width, double height)
{
    view.addConstraint(equalTo(view, Attribute::Width, width));
    view.addConstraint(equalTo(view, Attribute::Height, height));
}

// Adds the child to the parent, to be placed by constraints.
inline void addConstrained(plat::ui::View& parent, const std::shared_ptr<plat::ui::View>& child)
{
    child->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent.addSubview(child);
}

// Width and height of the bundle picture of that name, times the factor.
inline void setImageSize(plat::ui::View& view, const std::string& name, double factor = 1.0)
{
    const plat::Size size = BQImageSize::imageSizeNamed(name);
    setSize(view, size.width * factor, size.height * factor);
}

// A view of the picture in the parent, as large as the picture is drawn.
inline std::shared_ptr<plat::ui::ImageView> addPictureView(plat::ui::View& parent,
                                                           std::optional<plat::ui::Image> picture)
{
    const double width = BQImageSize::getImageWidth(picture);
    const double height = BQImageSize::getImageHeight(picture);
    auto view = std::make_shared<plat::ui::ImageView>(std::move(picture));
    addConstrained(parent, view);
    setSize(*view, width, height);
    return view;
}

// A clear button behind everything that takes the taps no row takes.
inline void addTapAbsorber(plat::ui::View& view)
{
    auto absorber = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    absorber->setBackgroundColor(plat::ui::Color::clear());
    absorber->addTarget(
        &view, [] {}, plat::ui::ControlEvent::TouchUpInside);
    addConstrained(view, absorber);
    pinEdges(*absorber, view, view);
}

// Whether the device is a tablet, whose windows are laid out larger.
inline bool onPad()
{
    return plat::ScreenSettings::getIdiom() == plat::DeviceIdiom::Pad;
}

} // namespace cv::layout
