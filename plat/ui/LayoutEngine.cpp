#include "plat/ui/LayoutEngine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "plat/Log.h"
#include "plat/ui/Constraint.h"
#include "plat/ui/LinearSystem.h"
#include "plat/ui/View.h"

namespace plat::ui {

namespace {

std::atomic<bool> s_failLoudly{false};

// A view sized by its owner (a row's content, a window's root view) gives way
// to its subviews' required constraints, as the system's own sizes do.
constexpr float kOwnerSizePriority = 999.0f;
// A ">=" rule broken by less than this holds.
constexpr double kViolationEpsilon = 1e-6;

struct Region {
    View* root = nullptr;
    std::vector<View*> views; // pre-order, root first
    // Keeps the views alive while their layoutSubviews may remove some.
    std::vector<std::shared_ptr<View>> keep;
    std::unordered_set<const View*> members;
    std::vector<std::shared_ptr<Constraint>> constraints;
};

void collectInto(Region& region, View& view)
{
    region.views.push_back(&view);
    if (auto shared = view.weak_from_this().lock()) {
        region.keep.push_back(std::move(shared));
    }
    region.members.insert(&view);
    for (const auto& c : view.constraints()) {
        region.constraints.push_back(c);
    }
    for (const auto& sub : view.subviews()) {
        if (!sub->isLayoutRoot()) {
            collectInto(region, *sub);
        }
    }
}

Region collect(View& root)
{
    Region region;
    region.root = &root;
    collectInto(region, root);
    return region;
}

void nestedRoots(View& view, std::vector<std::shared_ptr<View>>& out)
{
    for (const auto& sub : view.subviews()) {
        if (sub->isLayoutRoot()) {
            out.push_back(sub);
        } else {
            nestedRoots(*sub, out);
        }
    }
}

std::string viewName(const View* view)
{
    std::ostringstream out;
    out << view->typeName();
    if (view->tag() != 0) {
        out << "#" << view->tag();
    }
    for (const auto& text : view->texts()) {
        if (!text.empty()) {
            out << " \"" << text << "\"";
            break;
        }
    }
    out << "@" << static_cast<const void*>(view);
    return out.str();
}

// One equation or ">=" rule of an axis: expression (= or >=) constant.
struct Rule {
    LinearSystem::Expression expression;
    double constant = 0.0;
    bool inequality = false;
    float priority = LayoutPriority::Required;
    int order = 0;
    std::string what;
};

class AxisSolver {
public:
    AxisSolver(Region& region, Axis axis, bool fitting) : _region(region), _axis(axis), _fitting(fitting) {}

    // Solves the axis; answers the root's size. Frames change only when
    // `apply` is set.
    double solve(bool apply)
    {
        gatherConstraints();
        chooseConstrained();
        // In the tree's order, not the set's: rules of equal priority are
        // then weighed in the same order on every run.
        for (View* v : _region.views) {
            if (_constrained.count(v)) {
                addUnknowns(v);
            }
        }
        for (const auto& c : _axisConstraints) {
            addUnknowns(c->firstItem());
            if (c->hasSecondItem()) {
                addUnknowns(c->secondItem());
            }
        }
        addUnknowns(_region.root);
        buildRules();
        run();
        if (apply) {
            applyFrames();
        }
        return _values[sizeOf(_region.root)];
    }

private:
    bool horizontal() const { return _axis == Axis::Horizontal; }
    int minOf(const View* v) const { return 2 * _unknown.at(v); }
    int sizeOf(const View* v) const { return 2 * _unknown.at(v) + 1; }
    double frameMin(const View* v) const { return horizontal() ? v->frame().origin.x : v->frame().origin.y; }
    double frameSize(const View* v) const { return horizontal() ? v->frame().size.width : v->frame().size.height; }
    double intrinsic(const View* v) const
    {
        const Size s = v->intrinsicContentSize();
        return horizontal() ? s.width : s.height;
    }

    void problem(const std::string& message)
    {
        if (s_failLoudly.load()) {
            throw LayoutError(message);
        }
        plat::log("Layout: %s", message.c_str());
    }

    void gatherConstraints()
    {
        for (const auto& c : _region.constraints) {
            if (c->isHorizontal() != horizontal()) {
                continue;
            }
            View* a = c->firstItem();
            View* b = c->secondItem();
            if (a == nullptr || (c->hasSecondItem() && b == nullptr)) {
                continue; // an item is gone: the rule went with it
            }
            if (!_region.members.count(a) || (b != nullptr && !_region.members.count(b))) {
                problem("constraint " + c->describe() + " reaches out of its layout region (" + viewName(_region.root) +
                        ")");
                continue;
            }
            View* holder = c->holder();
            if (holder != nullptr && (!a->isDescendantOf(holder) || (b != nullptr && !b->isDescendantOf(holder)))) {
                problem("constraint " + c->describe() + " is held by " + viewName(holder) +
                        ", which is not above both of its items");
                continue;
            }
            _axisConstraints.push_back(c);
        }
    }

    void chooseConstrained()
    {
        std::unordered_set<View*> firsts;
        for (const auto& c : _axisConstraints) {
            firsts.insert(c->firstItem());
        }
        for (View* v : _region.views) {
            if (v == _region.root) {
                continue;
            }
            const auto translates = v->translatesAutoresizingMaskIntoConstraints();
            if (translates ? !*translates : firsts.count(v) > 0) {
                _constrained.insert(v);
            }
        }
    }

    // The view and every view above it up to the root.
    void addUnknowns(View* v)
    {
        while (v != nullptr && !_unknown.count(v)) {
            _unknown[v] = static_cast<int>(_views.size());
            _views.push_back(v);
            if (v == _region.root) {
                break;
            }
            v = v->superview();
        }
    }

    LinearSystem::Expression attribute(const View* v, Attribute a) const
    {
        const int m = minOf(v);
        const int s = sizeOf(v);
        switch (a) {
        case Attribute::Left:
        case Attribute::Leading:
        case Attribute::Top:
            return {{m, 1.0}};
        case Attribute::Right:
        case Attribute::Trailing:
        case Attribute::Bottom:
            return {{m, 1.0}, {s, 1.0}};
        case Attribute::CenterX:
        case Attribute::CenterY:
            return {{m, 1.0}, {s, 0.5}};
        case Attribute::Width:
        case Attribute::Height:
            return {{s, 1.0}};
        case Attribute::NotAnAttribute:
            break;
        }
        return {};
    }

    static bool isPosition(Attribute a) { return a != Attribute::Width && a != Attribute::Height; }

    // The nearest view above (or equal to) both.
    const View* container(const View* a, const View* b) const
    {
        for (const View* v = a; v != nullptr; v = v->superview()) {
            if (b->isDescendantOf(v)) {
                return v;
            }
        }
        return _region.root;
    }

    void addRule(LinearSystem::Expression e, double constant, bool inequality, float priority, std::string what)
    {
        _rules.push_back(
            Rule{std::move(e), constant, inequality, priority, static_cast<int>(_rules.size()), std::move(what)});
    }

    void buildRules()
    {
        const char* pos = horizontal() ? "x" : "y";
        const char* len = horizontal() ? "width" : "height";
        const View* root = _region.root;
        // Where views that their frames place are.
        addRule({{minOf(root), 1.0}}, 0.0, false, LayoutPriority::Required, "the region's origin");
        if (!_fitting) {
            addRule({{sizeOf(root), 1.0}}, frameSize(root), false, LayoutPriority::Required,
                    viewName(root) + " " + len + " from its frame");
        }
        for (const View* v : _views) {
            if (v == root || _constrained.count(const_cast<View*>(v))) {
                continue;
            }
            const View* parent = v->superview();
            addRule({{minOf(v), 1.0}, {minOf(parent), -1.0}}, frameMin(v), false, LayoutPriority::Required,
                    viewName(v) + " " + pos + " from its frame");
            const bool ownerSized = v->translatesAutoresizingMaskIntoConstraints().value_or(false);
            addRule({{sizeOf(v), 1.0}}, frameSize(v), false, ownerSized ? kOwnerSizePriority : LayoutPriority::Required,
                    viewName(v) + " " + len + " from its frame");
        }
        for (const auto& c : _axisConstraints) {
            LinearSystem::Expression e = attribute(c->firstItem(), c->firstAttribute());
            if (c->hasSecondItem()) {
                for (const auto& [unknown, coefficient] : attribute(c->secondItem(), c->secondAttribute())) {
                    e.emplace_back(unknown, -c->multiplier() * coefficient);
                }
                // Edges and centres are measured from the nearest view holding
                // both items, so that "centre = 0.5 x the superview's centre"
                // means a quarter of the superview's width. With a multiplier
                // of 1 the offset cancels out.
                if (c->multiplier() != 1.0 && isPosition(c->firstAttribute())) {
                    e.emplace_back(minOf(container(c->firstItem(), c->secondItem())), c->multiplier() - 1.0);
                }
            }
            addRule(std::move(e), c->constant(), c->relation() == Relation::GreaterThanOrEqual, c->priority(),
                    "constraint " + c->describe());
        }
        // What content asks for comes after the explicit rules of its priority.
        for (const View* v : _views) {
            if (!_constrained.count(const_cast<View*>(v))) {
                continue;
            }
            const double size = intrinsic(v);
            if (size < 0 || !std::isfinite(size)) {
                continue;
            }
            addRule({{sizeOf(v), 1.0}}, size, false, v->contentHuggingPriority(_axis),
                    viewName(v) + " hugging its content's " + len);
            addRule({{sizeOf(v), 1.0}}, size, true, v->contentCompressionResistancePriority(_axis),
                    viewName(v) + " not squeezed below its content's " + len);
        }
        if (_fitting) {
            addRule({{sizeOf(root), 1.0}}, 0.0, false, LayoutPriority::FittingSizeLevel,
                    viewName(root) + " kept small");
        }
        _previous.assign(_views.size() * 2, 0.0);
        for (const View* v : _views) {
            double m = 0.0;
            for (const View* p = v; p != root && p != nullptr; p = p->superview()) {
                m += frameMin(p);
            }
            _previous[static_cast<size_t>(minOf(v))] = m;
            _previous[static_cast<size_t>(sizeOf(v))] = frameSize(v);
        }
    }

    // One solve: the equations and the active ">=" rules as equations,
    // strongest first, each where the stronger ones leave room for it.
    struct Solution {
        std::vector<double> values;
        std::vector<const Rule*> unsatisfied; // required rules that could not hold
        std::vector<int> open;                // unknowns nothing placed
    };

    Solution solveWith(const std::vector<const Rule*>& ordered, const std::unordered_set<const Rule*>& active) const
    {
        const int unknowns = static_cast<int>(_views.size() * 2);
        LinearSystem system(unknowns);
        Solution s;
        for (const Rule* r : ordered) {
            if (r->inequality && !active.count(r)) {
                continue;
            }
            if (system.add(r->expression, r->constant) == LinearSystem::Result::Conflict &&
                r->priority >= LayoutPriority::Required) {
                s.unsatisfied.push_back(r);
            }
        }
        // Whatever is still open stays where it was.
        for (int u = 0; u < unknowns; ++u) {
            if (!system.isDetermined(u)) {
                s.open.push_back(u);
                system.add({{u, 1.0}}, _previous[static_cast<size_t>(u)]);
            }
        }
        s.values.assign(static_cast<size_t>(unknowns), 0.0);
        for (int u = 0; u < unknowns; ++u) {
            s.values[static_cast<size_t>(u)] = system.value(u);
        }
        return s;
    }

    static double evaluate(const LinearSystem::Expression& e, const std::vector<double>& values)
    {
        double sum = 0.0;
        for (const auto& [unknown, coefficient] : e) {
            sum += coefficient * values[static_cast<size_t>(unknown)];
        }
        return sum;
    }

    static bool broken(const Rule& r, const std::vector<double>& values)
    {
        const double slack = evaluate(r.expression, values) - r.constant;
        return slack < -kViolationEpsilon * std::max(1.0, std::fabs(r.constant));
    }

    std::string unknownName(int unknown) const
    {
        const View* v = _views[static_cast<size_t>(unknown / 2)];
        return viewName(v) + (unknown % 2 == 0 ? (horizontal() ? " x" : " y") : (horizontal() ? " width" : " height"));
    }

    // Equations first (strongest first); ">=" rules become equations, one at
    // a time, where the result breaks them. A rule made an equation may
    // later pin a size that a weaker ">=" rule, made an equation after it,
    // needs to grow, though with the weaker one holding the stronger would
    // hold by itself (a row's button kept 5 points above its bottom, and
    // its text at least 67 points high): such a stronger rule is an
    // equation no more when dropping it breaks nothing that held and
    // mends something that did not.
    void run()
    {
        std::vector<const Rule*> ordered;
        for (const Rule& r : _rules) {
            ordered.push_back(&r);
        }
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const Rule* a, const Rule* b) { return a->priority > b->priority; });
        std::unordered_set<const Rule*> active;
        Solution s;
        for (size_t round = 0; round <= 2 * _rules.size(); ++round) {
            s = solveWith(ordered, active);
            const Rule* worst = nullptr;
            bool activeBroken = false;
            for (const Rule* r : ordered) {
                if (!r->inequality || !broken(*r, s.values)) {
                    continue;
                }
                if (active.count(r)) {
                    activeBroken = true;
                } else if (worst == nullptr) {
                    worst = r; // ordered: the strongest broken one comes first
                }
            }
            if (worst != nullptr) {
                active.insert(worst);
                continue;
            }
            if (!activeBroken || !releaseOne(ordered, active, s)) {
                break;
            }
        }
        _values = std::move(s.values);
        for (const Rule* r : s.unsatisfied) {
            problem("unable to satisfy " + r->what);
        }
        if (!s.open.empty()) {
            std::string names;
            for (int u : s.open) {
                names += (names.empty() ? "" : ", ") + unknownName(u);
            }
            problem("ambiguous layout: nothing places " + names);
        }
    }

    // Drops the strongest active ">=" rule whose dropping keeps every ">="
    // rule that holds in the solution and mends one that does not.
    bool releaseOne(const std::vector<const Rule*>& ordered, std::unordered_set<const Rule*>& active,
                    const Solution& now) const
    {
        for (const Rule* candidate : ordered) {
            if (!active.count(candidate)) {
                continue;
            }
            std::unordered_set<const Rule*> trial = active;
            trial.erase(candidate);
            const Solution t = solveWith(ordered, trial);
            bool keeps = true;
            bool mends = false;
            for (const Rule* r : ordered) {
                if (!r->inequality) {
                    continue;
                }
                const bool before = broken(*r, now.values);
                const bool after = broken(*r, t.values);
                keeps = keeps && (before || !after);
                mends = mends || (before && !after);
            }
            if (keeps && mends && t.unsatisfied.size() <= now.unsatisfied.size() && t.open.size() <= now.open.size()) {
                active = std::move(trial);
                return true;
            }
        }
        return false;
    }

    void applyFrames()
    {
        for (View* v : _views) {
            if (v == _region.root) {
                continue;
            }
            const double m =
                _values[static_cast<size_t>(minOf(v))] - _values[static_cast<size_t>(minOf(v->superview()))];
            const double s = std::max(0.0, _values[static_cast<size_t>(sizeOf(v))]);
            LayoutEngine::place(*v, _axis, m, s);
        }
    }

    Region& _region;
    Axis _axis;
    bool _fitting;
    std::vector<std::shared_ptr<Constraint>> _axisConstraints;
    std::unordered_set<View*> _constrained;
    std::unordered_map<const View*, int> _unknown;
    std::vector<View*> _views;
    std::vector<Rule> _rules;
    std::vector<double> _previous;
    std::vector<double> _values;
};

} // namespace

void LayoutEngine::setFailLoudly(bool failLoudly)
{
    s_failLoudly.store(failLoudly);
}

bool LayoutEngine::failsLoudly()
{
    return s_failLoudly.load();
}

void LayoutEngine::layout(View& root)
{
    {
        Region region = collect(root);
        AxisSolver(region, Axis::Horizontal, false).solve(true);
        AxisSolver(region, Axis::Vertical, false).solve(true);
        // Frame-driven subviews are placed once their superviews are.
        for (View* v : region.views) {
            v->layoutSubviews();
        }
    }
    std::vector<std::shared_ptr<View>> nested;
    nestedRoots(root, nested);
    for (const auto& r : nested) {
        layout(*r);
    }
}

void LayoutEngine::place(View& view, Axis axis, double position, double size)
{
    Rect& f = view._frame;
    if (axis == Axis::Horizontal) {
        f.origin.x = position;
        f.size.width = size;
    } else {
        f.origin.y = position;
        f.size.height = size;
    }
}

double LayoutEngine::fittingHeight(View& root, double width)
{
    const Rect saved = root._frame;
    root._frame.size.width = std::max(0.0, width);
    Region region = collect(root);
    AxisSolver(region, Axis::Horizontal, false).solve(true);
    const double height = AxisSolver(region, Axis::Vertical, true).solve(false);
    root._frame = saved;
    return std::max(0.0, height);
}

} // namespace plat::ui
