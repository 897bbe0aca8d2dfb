// Places the views that constraints place. Each axis is solved on its own,
// horizontal first so that wrapped texts know their widths: required
// constraints must all hold; weaker ones hold as far as the stronger allow,
// strongest first; a ">=" rule is an equation only where it would be broken
// otherwise. Every view is placed in the space of its layout region's root
// (a window, a table row), and regions are laid out from the outside in.
#pragma once

#include <stdexcept>

#include "plat/ui/View.h"

namespace plat::ui {

// A layout that cannot be met, or that leaves a view's place open.
class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LayoutEngine {
public:
    // When on (tests), an unsatisfiable or ambiguous layout throws
    // LayoutError. When off (the default), it is logged: a conflicting
    // required constraint gives way and an unplaced view keeps its frame.
    static void setFailLoudly(bool failLoudly);
    static bool failsLoudly();

    // Lays out the region under the root, then the regions nested in it.
    static void layout(View& root);
    // The height the root's constraints give it at the width, kept as small
    // as they allow; places the root's subviews horizontally on the way.
    static double fittingHeight(View& root, double width);

    // Sets where the view lies on one axis of its superview's space.
    static void place(View& view, Axis axis, double position, double size);
};

} // namespace plat::ui
