// Linear equations over numbered unknowns, added one at a time and kept
// solved (each pivot unknown written in terms of the free ones), so that
// each new equation is at once known to be new, already implied, or in
// conflict with those before it. The layout's constraint solver stands on it.
#pragma once

#include <utility>
#include <vector>

namespace plat::ui {

class LinearSystem {
public:
    // Pairs of (unknown, coefficient).
    using Expression = std::vector<std::pair<int, double>>;
    enum class Result { Added, Implied, Conflict };

    explicit LinearSystem(int unknowns);

    // expression = constant. A conflicting or implied equation leaves the
    // system as it was.
    Result add(const Expression& expression, double constant);
    // Whether the equations fix the unknown's value.
    bool isDetermined(int unknown) const;
    // The unknown's value with every free unknown at 0.
    double value(int unknown) const;
    int unknowns() const { return static_cast<int>(_pivotRow.size()); }

private:
    struct Row {
        int pivot;
        Expression rest; // sorted by unknown, free unknowns only
        double constant; // pivot + rest = constant
    };
    std::vector<int> _pivotRow;
    std::vector<Row> _rows;
};

} // namespace plat::ui
