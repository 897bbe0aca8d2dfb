// The fixture of the view layer's tests: a driver (with its key window on
// a 375 x 667 point phone screen) and short ways to add views and rules.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "plat/ScreenSettings.h"
#include "plat/ui/Constraint.h"
#include "plat/ui/TextMetrics.h"
#include "plat/ui/UiDriver.h"
#include "plat/ui/View.h"

namespace uitest {

using plat::Rect;
using plat::ui::Attribute;
using plat::ui::Constraint;
using plat::ui::Relation;
using plat::ui::View;

// A 375 x 667 point phone screen, upright, for the length of a test.
struct PhoneScreen {
    PhoneScreen()
    {
        plat::ScreenSettings::reset();
        plat::ScreenSettings::setIdiom(plat::DeviceIdiom::Phone);
    }
    ~PhoneScreen() { plat::ScreenSettings::reset(); }
};

// Installs the text metrics for the length of a test.
struct InstalledMetrics {
    explicit InstalledMetrics(const plat::ui::TextMetrics& metrics) { plat::ui::TextMetrics::install(&metrics); }
    ~InstalledMetrics() { plat::ui::TextMetrics::install(nullptr); }
};

class UiTest : public ::testing::Test {
protected:
    View& root() { return driver.rootView(); }

    // A new view of the class added to the parent.
    template <class T = View, class... Args>
    std::shared_ptr<T> add(View& parent, Args&&... args)
    {
        auto view = std::make_shared<T>(std::forward<Args>(args)...);
        parent.addSubview(view);
        return view;
    }

    // holder holds a.attrA = b.attrB * multiplier + constant (or >=).
    static std::shared_ptr<Constraint> rule(View& holder, View& a, Attribute attrA, View* b, Attribute attrB,
                                            double constant = 0.0, double multiplier = 1.0,
                                            Relation relation = Relation::Equal)
    {
        auto c = Constraint::create(&a, attrA, relation, b, attrB, multiplier, constant);
        holder.addConstraint(c);
        return c;
    }
    // holder holds a.attr = constant (or >=).
    static std::shared_ptr<Constraint> size(View& holder, View& a, Attribute attr, double constant,
                                            Relation relation = Relation::Equal)
    {
        auto c = Constraint::create(&a, attr, relation, constant);
        holder.addConstraint(c);
        return c;
    }
    // The four edges of a on b's, held by b.
    static void pin(View& a, View& b, double inset = 0.0)
    {
        rule(b, a, Attribute::Left, &b, Attribute::Left, inset);
        rule(b, a, Attribute::Top, &b, Attribute::Top, inset);
        rule(b, a, Attribute::Right, &b, Attribute::Right, -inset);
        rule(b, a, Attribute::Bottom, &b, Attribute::Bottom, -inset);
    }

    Rect frameOf(View& v)
    {
        driver.layout();
        return v.frameInWindow();
    }

    PhoneScreen screen; // made before the driver's window
    plat::ui::UiDriver driver;
};

inline ::testing::AssertionResult sameRect(const Rect& actual, const Rect& expected)
{
    const double tolerance = 1e-6;
    if (std::abs(actual.origin.x - expected.origin.x) < tolerance &&
        std::abs(actual.origin.y - expected.origin.y) < tolerance &&
        std::abs(actual.size.width - expected.size.width) < tolerance &&
        std::abs(actual.size.height - expected.size.height) < tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "{" << actual.origin.x << ", " << actual.origin.y << ", "
                                         << actual.size.width << ", " << actual.size.height << "} is not {"
                                         << expected.origin.x << ", " << expected.origin.y << ", "
                                         << expected.size.width << ", " << expected.size.height << "}";
}

} // namespace uitest
