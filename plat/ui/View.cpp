/*
 * Keeps a tree of views in which shared pointers run down to the subviews and plain back pointers
 * run up through _superview, and answers questions about place, window, visibility and touch by
 * walking it. Changes to the tree follow a fixed order: note the old window, give up the first
 * responder, drop constraints that cross the cut, relink, then tell the subtree if its window
 * changed. Nothing is laid out when a property changes; setters only flag the window found by
 * climbing, and layoutIfNeeded does the work later.
 */
#include "plat/ui/View.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <typeinfo>
#include <unordered_set>

#include "plat/MainLoop.h"
#include "plat/NotificationCenter.h"
#include "plat/ui/Animation.h"
#include "plat/ui/Constraint.h"
#include "plat/ui/LayoutEngine.h"
#include "plat/ui/TapGestureRecognizer.h"
#include "plat/ui/Window.h"

namespace plat::ui {

namespace {

void collectSubtree(View* view, std::unordered_set<const View*>& into)
{
    into.insert(view);
    for (const auto& sub : view->subviews()) {
        collectSubtree(sub.get(), into);
    }
}

// Visits a view before its subviews. It walks the live lists, so f must not add or remove subviews
// on the way.
void forEachView(View* view, const std::function<void(View*)>& f)
{
    f(view);
    for (const auto& sub : view->subviews()) {
        forEachView(sub.get(), f);
    }
}

} // namespace

View::View() = default;

View::View(const Rect& frame) : _frame(frame)
{
}

View::~View()
{
    // As the system does for objects that go away, the view stops observing.
    NotificationCenter::defaultCenter().removeObserver(this);
    // Constraints and subviews are shared and may outlive this view, so their plain pointers back
    // to it are cleared.
    for (const auto& c : _constraints) {
        c->_holder = nullptr;
    }
    for (const auto& sub : _subviews) {
        sub->_superview = nullptr;
    }
}

// An equal frame returns early, so setting the same frame again does not make the window's layout
// out of date.
void View::setFrame(const Rect& frame)
{
    if (frame == _frame) {
        return;
    }
    _frame = frame;
    setNeedsLayout();
}

Point View::center() const
{
    return Point{_frame.origin.x + _frame.size.width / 2, _frame.origin.y + _frame.size.height / 2};
}

// Each step up takes off the view's scroll origin and adds its frame's origin. With frame origin
// (10,20) and bounds origin (0,50), the point (5,60) becomes (15,30) in the superview.
Point View::convertToWindow(Point p) const
{
    const View* v = this;
    while (v->_superview != nullptr) {
        p.x += v->_frame.origin.x - v->_boundsOrigin.x;
        p.y += v->_frame.origin.y - v->_boundsOrigin.y;
        v = v->_superview;
    }
    // The topmost view's own frame is left out, so the result counts from that view's corner.
    p.x -= v->_boundsOrigin.x;
    p.y -= v->_boundsOrigin.y;
    return p;
}

// The way to the window is a pure shift, so converting the visible corner gives the whole offset.
// With the numbers above the corner (0,50) lands at (10,20), and (15,30) comes back as (5,60).
Point View::convertFromWindow(Point p) const
{
    const Point origin = convertToWindow(Point{_boundsOrigin.x, _boundsOrigin.y});
    return Point{p.x - origin.x + _boundsOrigin.x, p.y - origin.y + _boundsOrigin.y};
}

Rect View::frameInWindow() const
{
    // Starting from the bounds origin cancels the view's own scroll offset, so scrolling its
    // content does not move its rectangle.
    const Point origin = convertToWindow(_boundsOrigin);
    return Rect{origin, _frame.size};
}

void View::setAlpha(double alpha)
{
    // NaN and infinities leave the old alpha in place, as clamping would let NaN through; 1.5 is
    // stored as 1.
    if (std::isfinite(alpha)) {
        _alpha = std::clamp(alpha, 0.0, 1.0);
    }
}

bool View::isVisibleOnScreen() const
{
    if (window() == nullptr) {
        return false;
    }
    // Alphas are tested one by one, not multiplied: a view at 0.05 inside another at 0.05 still
    // counts as visible. Clipping and covering views play no part.
    for (const View* v = this; v != nullptr; v = v->_superview) {
        if (v->_hidden || v->_alpha < 0.01) {
            return false;
        }
    }
    return true;
}

Window* View::window() const
{
    for (const View* v = this; v != nullptr; v = v->_superview) {
        if (auto* w = dynamic_cast<const Window*>(v)) {
            return const_cast<Window*>(w);
        }
    }
    return nullptr;
}

void View::addSubview(const std::shared_ptr<View>& view)
{
    // SIZE_MAX is cut down to the end of the list by insertSubview.
    insertSubview(view, SIZE_MAX);
}

void View::insertSubview(const std::shared_ptr<View>& view, size_t index)
{
    if (!view || view.get() == this || isDescendantOf(view.get())) {
        return; // a view cannot hold itself or an ancestor
    }
    // Read before any relinking, since notifyWindowChange needs the old window to compare with the
    // new one.
    Window* before = view->window();
    if (view->_superview == this) {
        // Added again: it only moves in the order.
        auto it = std::find(_subviews.begin(), _subviews.end(), view);
        // Erased before the index is applied, so the index counts the list without the view:
        // moving A to 1 in A, B, C gives B, A, C.
        _subviews.erase(it);
    } else if (view->_superview != nullptr) {
        std::shared_ptr<View> keep = view;
        View* old = view->_superview;
        if (before != nullptr) {
            // A first responder inside the moving subtree is given up while the view still hangs
            // in its old window, even if the new place is in the same one.
            if (View* responder = before->firstResponder();
                responder != nullptr && responder->isDescendantOf(view.get())) {
                before->makeFirstResponder(nullptr);
            }
        }
        // Must run while _superview still points to the old parent, because it climbs from there
        // to reach the constraints held above.
        view->detachConstraintsLeaving();
        old->_subviews.erase(std::find(old->_subviews.begin(), old->_subviews.end(), view));
        old->setNeedsLayout();
    }
    _subviews.insert(_subviews.begin() + static_cast<std::ptrdiff_t>(std::min(index, _subviews.size())), view);
    view->_superview = this;
    view->notifyWindowChange(before);
    setNeedsLayout();
}

void View::removeFromSuperview()
{
    if (_superview == nullptr) {
        return;
    }
    // The superview may hold the last reference, and the erase below would then destroy the view
    // in the middle of this method. The view must already be owned by a shared_ptr.
    std::shared_ptr<View> keep = shared_from_this();
    Window* before = window();
    if (before != nullptr) {
        if (View* responder = before->firstResponder(); responder != nullptr && responder->isDescendantOf(this)) {
            before->makeFirstResponder(nullptr);
        }
    }
    detachConstraintsLeaving();
    View* old = _superview;
    old->setNeedsLayout();
    old->_subviews.erase(
        std::find_if(old->_subviews.begin(), old->_subviews.end(), [this](const auto& v) { return v.get() == this; }));
    _superview = nullptr;
    notifyWindowChange(before);
    // Kept until the loop's next turn, as the caller may be the view itself.
    MainLoop::post([keep]() {});
}

// Searches the whole tree for constraints that tie this subtree to the rest. A holder inside the
// subtree keeps those whose items are all inside, and a holder outside keeps those whose items are
// all outside; a null item fits either. So a fixed width on this view stays if the view holds it,
// but goes if its superview does.
void View::detachConstraintsLeaving()
{
    View* top = this;
    while (top->_superview != nullptr) {
        top = top->_superview;
    }
    std::unordered_set<const View*> subtree;
    collectSubtree(this, subtree);
    forEachView(top, [&](View* holder) {
        const bool inside = subtree.count(holder) > 0;
        auto& list = holder->_constraints;
        // The partition keeps the order of the constraints that stay and leaves the others intact
        // at the end, where their holder can still be cleared before they are erased.
        auto leaving = std::stable_partition(list.begin(), list.end(), [&](const std::shared_ptr<Constraint>& c) {
            const View* a = c->firstItem();
            const View* b = c->secondItem();
            return (a == nullptr || (subtree.count(a) > 0) == inside) &&
                   (b == nullptr || (subtree.count(b) > 0) == inside);
        });
        for (auto it = leaving; it != list.end(); ++it) {
            (*it)->_holder = nullptr;
        }
        list.erase(leaving, list.end());
    });
}

// Call it after _superview has its new value. A move within one window, or between two trees
// without a window, tells nobody.
void View::notifyWindowChange(Window* before)
{
    Window* after = window();
    if (before == after) {
        return;
    }
    forEachView(this, [](View* v) { v->didMoveToWindow(); });
}

void View::bringSubviewToFront(View* view)
{
    auto it = std::find_if(_subviews.begin(), _subviews.end(), [view](const auto& v) { return v.get() == view; });
    if (it != _subviews.end()) {
        // Later subviews lie in front. Bringing B forward in A, B, C, D gives A, C, D, B, and the
        // others keep their order.
        std::rotate(it, it + 1, _subviews.end());
    }
}

void View::sendSubviewToBack(View* view)
{
    auto it = std::find_if(_subviews.begin(), _subviews.end(), [view](const auto& v) { return v.get() == view; });
    if (it != _subviews.end()) {
        // Sending C back in A, B, C, D gives C, A, B, D.
        std::rotate(_subviews.begin(), it, it + 1);
    }
}

View* View::viewWithTag(int tag)
{
    // Views start with tag 0, so a search for 0 returns the first view without a tag, often this
    // one.
    if (_tag == tag) {
        return this;
    }
    for (const auto& sub : _subviews) {
        if (View* found = sub->viewWithTag(tag)) {
            return found;
        }
    }
    return nullptr;
}

bool View::isDescendantOf(const View* view) const
{
    // A view counts as its own descendant, and a null argument gives false.
    for (const View* v = this; v != nullptr; v = v->_superview) {
        if (v == view) {
            return true;
        }
    }
    return false;
}

bool View::endEditing(bool force)
{
    Window* w = window();
    View* responder = w != nullptr ? w->firstResponder() : nullptr;
    // Editing elsewhere in the window is left alone.
    if (responder == nullptr || !responder->isDescendantOf(this)) {
        return true;
    }
    w->makeFirstResponder(nullptr);
    return true;
}

bool View::becomeFirstResponder()
{
    Window* w = window();
    if (w == nullptr || !canBecomeFirstResponder()) {
        return false;
    }
    // A view that already is first responder succeeds without shouldBecomeFirstResponder being
    // asked again.
    if (w->firstResponder() == this) {
        return true;
    }
    return shouldBecomeFirstResponder() && w->makeFirstResponder(this);
}

bool View::resignFirstResponder()
{
    if (!isFirstResponder()) {
        return true;
    }
    // window() cannot be null here, as isFirstResponder has just found one.
    return window()->makeFirstResponder(nullptr);
}

bool View::isFirstResponder() const
{
    Window* w = window();
    return w != nullptr && w->firstResponder() == this;
}

void View::addGestureRecognizer(const std::shared_ptr<TapGestureRecognizer>& recognizer)
{
    if (!recognizer) {
        return;
    }
    // A recognizer belongs to one view at a time. The old view clears _view as it lets go, so the
    // new value is set after that.
    if (View* old = recognizer->view(); old != nullptr && old != this) {
        old->removeGestureRecognizer(recognizer.get());
    }
    if (std::find(_recognizers.begin(), _recognizers.end(), recognizer) == _recognizers.end()) {
        _recognizers.push_back(recognizer);
    }
    recognizer->_view = this;
}

void View::removeGestureRecognizer(const TapGestureRecognizer* recognizer)
{
    auto it = std::find_if(_recognizers.begin(), _recognizers.end(),
                           [recognizer](const auto& r) { return r.get() == recognizer; });
    if (it != _recognizers.end()) {
        (*it)->_view = nullptr;
        _recognizers.erase(it);
    }
}

View* View::hitTest(Point p)
{
    // A failed test here rules out the whole subtree, so a subview reaching past its superview
    // takes no touches there, whether or not the superview clips.
    if (_hidden || _alpha < 0.01 || !_userInteractionEnabled || !pointInside(p)) {
        return nullptr;
    }
    // Frontmost first; a view lends its own copy of the list, as an action
    // may change the hierarchy later.
    const auto subviews = _subviews;
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        const View& sub = **it;
        // Turns the point into the subview's scrolled space, the reverse of a convertToWindow
        // step: with frame origin (0,100) and bounds origin (0,40), (10,130) becomes (10,70).
        const Point q{p.x - sub._frame.origin.x + sub._boundsOrigin.x, p.y - sub._frame.origin.y + sub._boundsOrigin.y};
        if (View* hit = (*it)->hitTest(q)) {
            return hit;
        }
    }
    return this;
}

bool View::pointInside(Point p) const
{
    // The right and bottom edges are outside, so two views that share an edge never both claim a
    // point on it.
    return p.x >= _boundsOrigin.x && p.y >= _boundsOrigin.y && p.x < _boundsOrigin.x + _frame.size.width &&
           p.y < _boundsOrigin.y + _frame.size.height;
}

bool View::handleTap(View*)
{
    bool taken = false;
    // Iterates a copy, as a fired action may add or remove recognizers. Every one still enabled
    // when its turn comes is fired, not just the first.
    const auto recognizers = _recognizers;
    for (const auto& r : recognizers) {
        if (r->isEnabled()) {
            r->fire();
            taken = true;
        }
    }
    return taken;
}

void View::addConstraint(const std::shared_ptr<Constraint>& constraint)
{
    if (!constraint || constraint->_holder == this) {
        return;
    }
    // A constraint has one holder. removeConstraint resets _holder to null, so the new holder must
    // be written afterwards.
    if (constraint->_holder != nullptr) {
        constraint->_holder->removeConstraint(constraint.get());
    }
    constraint->_holder = this;
    _constraints.push_back(constraint);
    setNeedsLayout();
}

void View::addConstraints(const std::vector<std::shared_ptr<Constraint>>& constraints)
{
    for (const auto& c : constraints) {
        addConstraint(c);
    }
}

void View::removeConstraint(const Constraint* constraint)
{
    auto it = std::find_if(_constraints.begin(), _constraints.end(),
                           [constraint](const auto& c) { return c.get() == constraint; });
    if (it != _constraints.end()) {
        (*it)->_holder = nullptr;
        _constraints.erase(it);
        setNeedsLayout();
    }
}

void View::setTranslatesAutoresizingMaskIntoConstraints(bool translates)
{
    // After this call the optional holds a value, so the per-axis choice made for an unset one no
    // longer applies.
    _translatesFrame = translates;
    setNeedsLayout();
}

void View::setContentHuggingPriority(float priority, Axis axis)
{
    // Priorities are kept between 1 and 1000: 0 becomes 1.
    _hugging[index(axis)] = std::clamp(priority, 1.0f, 1000.0f);
    setNeedsLayout();
}

void View::setContentCompressionResistancePriority(float priority, Axis axis)
{
    _compression[index(axis)] = std::clamp(priority, 1.0f, 1000.0f);
    setNeedsLayout();
}

void View::setNeedsLayout()
{
    // The flag is one for the whole window. Outside a window nothing is recorded, which is why
    // insertSubview calls this after linking the view.
    if (Window* w = window()) {
        w->_needsLayout = true;
    }
}

void View::layoutIfNeeded()
{
    if (Window* w = window()) {
        w->layoutWindowIfNeeded();
    }
}

double View::fittingHeight(double width)
{
    return LayoutEngine::fittingHeight(*this, width);
}

void View::setBoundsOrigin(Point origin)
{
    if (origin == _boundsOrigin) {
        return;
    }
    // Subviews keep their frames; only the conversions and hit tests that read this origin shift.
    _boundsOrigin = origin;
    setNeedsLayout();
}

void View::animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion)
{
    animate(duration, 0.0, changes, std::move(completion));
}

void View::animate(double duration, double delay, const std::function<void()>& changes,
                   std::function<void(bool)> completion)
{
    Animation::run(duration, delay, changes, std::move(completion));
}

void View::setAssociated(const void* key, std::any value)
{
    // An empty value removes the key, so a stored entry has a value when it is set.
    if (value.has_value()) {
        _associated[key] = std::move(value);
    } else {
        _associated.erase(key);
    }
}

const std::any* View::associated(const void* key) const
{
    auto it = _associated.find(key);
    // The pointer looks into the map and holds until the key is erased or the view goes; adding
    // other keys does not move it.
    return it == _associated.end() ? nullptr : &it->second;
}

std::string View::typeName() const
{
    // typeid on the object gives the most derived class, so subclasses need no override.
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
    // The demangler allocates its result with malloc, so it is freed here once copied; on failure
    // the mangled name is used and freeing null does nothing.
    std::free(demangled);
    return name;
}

// Apart from type and frame, only what differs from the defaults is printed, as in: plat::ui::View
// tag=3 frame={0,10,50,20} hidden.
std::string View::describe() const
{
    std::ostringstream out;
    out << typeName();
    if (_tag != 0) {
        out << " tag=" << _tag;
    }
    out << " frame={" << _frame.origin.x << "," << _frame.origin.y << "," << _frame.size.width << ","
        << _frame.size.height << "}";
    if (_hidden) {
        out << " hidden";
    }
    if (_alpha < 1.0) {
        out << " alpha=" << _alpha;
    }
    if (!_userInteractionEnabled) {
        out << " no-touch";
    }
    for (const auto& text : texts()) {
        out << " \"" << text << "\"";
    }
    return out.str();
}

} // namespace plat::ui
