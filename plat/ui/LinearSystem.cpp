/*
 * Keeps a linear system solved by Gauss-Jordan elimination, one equation at a time. Adding an
 * equation replaces its pivot unknowns by their rows, picks a new pivot from what is left and
 * eliminates that from the older rows. Reading an unknown therefore takes one row and no back
 * substitution. Rows are neither removed nor reordered, so the indexes in _pivotRow stay valid,
 * and on a conflict the earlier equation wins.
 */
#include "plat/ui/LinearSystem.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace plat::ui {

namespace {

// Layout works in points: differences far below a pixel are rounding.
constexpr double kCoefficientEpsilon = 1e-9;
constexpr double kConstantEpsilon = 1e-6;

void addScaled(std::map<int, double>& into, const LinearSystem::Expression& e, double factor)
{
    for (const auto& [unknown, coefficient] : e) {
        into[unknown] += factor * coefficient;
    }
}

LinearSystem::Expression compact(const std::map<int, double>& terms)
{
    LinearSystem::Expression out;
    for (const auto& [unknown, coefficient] : terms) {
        // Terms that cancel leave rounding residue; kept, it could become a pivot or make a fixed
        // unknown look open.
        if (std::fabs(coefficient) > kCoefficientEpsilon) {
            out.emplace_back(unknown, coefficient);
        }
    }
    return out;
}

} // namespace

LinearSystem::LinearSystem(int unknowns) : _pivotRow(static_cast<size_t>(std::max(0, unknowns)), -1)
{
}

LinearSystem::Result LinearSystem::add(const Expression& expression, double constant)
{
    // Write the equation in the free unknowns only.
    std::map<int, double> terms;
    double c = constant;
    for (const auto& [unknown, coefficient] : expression) {
        const int r = _pivotRow[static_cast<size_t>(unknown)];
        if (r < 0) {
            terms[unknown] += coefficient;
            continue;
        }
        const Row& row = _rows[static_cast<size_t>(r)];
        // A pivot equals its constant minus its rest. With x0 + x1 = 10 held, adding x0 - x1 = 4
        // leaves -2 x1 = -6.
        c -= coefficient * row.constant;
        addScaled(terms, row.rest, -coefficient);
    }
    Expression reduced = compact(terms);
    if (reduced.empty()) {
        // The tolerance grows with the constant: for 2000, a remainder of up to 0.002 still counts
        // as implied.
        const double scale = std::max(1.0, std::fabs(constant));
        return std::fabs(c) <= kConstantEpsilon * scale ? Result::Implied : Result::Conflict;
    }

    // The largest coefficient makes the steadiest pivot.
    auto pivotIt = std::max_element(reduced.begin(), reduced.end(), [](const auto& a, const auto& b) {
        return std::fabs(a.second) < std::fabs(b.second);
    });
    const int pivot = pivotIt->first;
    const double p = pivotIt->second;
    Row row{pivot, {}, c / p};
    for (const auto& [unknown, coefficient] : reduced) {
        if (unknown != pivot) {
            row.rest.emplace_back(unknown, coefficient / p);
        }
    }

    // Take the new pivot out of every other row.
    for (Row& other : _rows) {
        auto it =
            std::find_if(other.rest.begin(), other.rest.end(), [pivot](const auto& t) { return t.first == pivot; });
        if (it == other.rest.end()) {
            continue;
        }
        const double a = it->second;
        std::map<int, double> merged(other.rest.begin(), other.rest.end());
        merged.erase(pivot);
        addScaled(merged, row.rest, -a);
        other.rest = compact(merged);
        // In that example x1 = 3 turns the older row into x0 = 7.
        other.constant -= a * row.constant;
    }
    // The index is taken before the push, so it is the new row's.
    _pivotRow[static_cast<size_t>(pivot)] = static_cast<int>(_rows.size());
    _rows.push_back(std::move(row));
    return Result::Added;
}

bool LinearSystem::isDetermined(int unknown) const
{
    const int r = _pivotRow[static_cast<size_t>(unknown)];
    return r >= 0 && _rows[static_cast<size_t>(r)].rest.empty();
}

double LinearSystem::value(int unknown) const
{
    const int r = _pivotRow[static_cast<size_t>(unknown)];
    return r >= 0 ? _rows[static_cast<size_t>(r)].constant : 0.0;
}

} // namespace plat::ui
