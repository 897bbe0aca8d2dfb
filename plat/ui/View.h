// A rectangle on screen and the base of every view: its frame in its
// superview, how it looks (background, corners, border, alpha, hidden), the
// subviews it draws over itself in order, the constraints that place views
// below it, the taps it takes and the values callers keep with it. Views are
// shared objects made with std::make_shared; a superview owns its subviews
// and is known to them only weakly. Main thread only.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plat/Geometry.h"
#include "plat/ui/Font.h"

namespace plat::ui {

class Constraint;
class TapGestureRecognizer;
class Window;

enum class Axis { Horizontal, Vertical };

class View : public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(const Rect& frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // --- Geometry -----------------------------------------------------------
    // In the superview's content space; the layout sets it for views placed
    // by constraints.
    const Rect& frame() const { return _frame; }
    void setFrame(const Rect& frame);
    // Its own space: the origin is where its content is scrolled to.
    Rect bounds() const { return Rect{_boundsOrigin, _frame.size}; }
    Point center() const;
    // The frame in the window's space, after every scroll offset above it.
    Rect frameInWindow() const;
    Point convertToWindow(Point pointInSelf) const;
    Point convertFromWindow(Point pointInWindow) const;

    // --- Appearance ---------------------------------------------------------
    int tag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    bool isHidden() const { return _hidden; }
    virtual void setHidden(bool hidden) { _hidden = hidden; }
    double alpha() const { return _alpha; }
    void setAlpha(double alpha);
    // None draws nothing behind the subviews.
    const std::optional<Color>& backgroundColor() const { return _backgroundColor; }
    void setBackgroundColor(std::optional<Color> color) { _backgroundColor = color; }
    double cornerRadius() const { return _cornerRadius; }
    void setCornerRadius(double radius) { _cornerRadius = radius; }
    double borderWidth() const { return _borderWidth; }
    void setBorderWidth(double width) { _borderWidth = width; }
    const Color& borderColor() const { return _borderColor; }
    void setBorderColor(const Color& color) { _borderColor = color; }
    bool clipsToBounds() const { return _clipsToBounds; }
    void setClipsToBounds(bool clips) { _clipsToBounds = clips; }
    bool isUserInteractionEnabled() const { return _userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { _userInteractionEnabled = enabled; }
    // In a window, and neither it nor a view above it hidden or (nearly)
    // transparent.
    bool isVisibleOnScreen() const;

    // --- Hierarchy ----------------------------------------------------------
    View* superview() const { return _superview; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return _subviews; }
    // The window the view is in, or null.
    Window* window() const;
    // Adds on top of the other subviews, first leaving an earlier superview.
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, size_t index);
    // Constraints between the view's subtree and the rest go with it. The
    // view lives on until the main loop's next turn, so a view can remove
    // itself from inside its own action.
    void removeFromSuperview();
    void bringSubviewToFront(View* view);
    void sendSubviewToBack(View* view);
    // Itself or the first view below it, depth first, with the tag.
    View* viewWithTag(int tag);
    bool isDescendantOf(const View* view) const;

    // --- Editing ------------------------------------------------------------
    // Ends editing in the view or below it (the keyboard goes away). True when
    // nothing below it edits any more.
    bool endEditing(bool force);
    virtual bool canBecomeFirstResponder() const { return false; }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;

    // --- Touches ------------------------------------------------------------
    void addGestureRecognizer(const std::shared_ptr<TapGestureRecognizer>& recognizer);
    void removeGestureRecognizer(const TapGestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<TapGestureRecognizer>>& gestureRecognizers() const { return _recognizers; }
    // The frontmost view at the point (in this view's own space) that takes
    // touches: visible, interactive and inside every view above it.
    View* hitTest(Point pointInSelf);
    bool pointInside(Point pointInSelf) const;
    // A tap that the hit test gave to `hit`, passed up from it until a view
    // takes it. The base view takes it when it has an enabled tap recogniser.
    virtual bool handleTap(View* hit);
    // Why a tap meant for this view would go nowhere (a disabled control);
    // empty when it would be taken.
    virtual std::string refusesTaps() const { return std::string(); }

    // --- Layout -------------------------------------------------------------
    // A constraint is held by a view above (or equal to) both of its items.
    void addConstraint(const std::shared_ptr<Constraint>& constraint);
    void addConstraints(const std::vector<std::shared_ptr<Constraint>>& constraints);
    void removeConstraint(const Constraint* constraint);
    const std::vector<std::shared_ptr<Constraint>>& constraints() const { return _constraints; }
    // Whether the frame places the view. Unset: an axis on which the view is
    // the first item of a constraint is placed by constraints, any other by
    // the frame.
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates);
    std::optional<bool> translatesAutoresizingMaskIntoConstraints() const { return _translatesFrame; }

    static constexpr double kNoIntrinsicMetric = -1.0;
    // The size its content asks for; kNoIntrinsicMetric on an axis where it
    // asks for none. Laid out at hugging and compression priorities.
    virtual Size intrinsicContentSize() const { return Size{kNoIntrinsicMetric, kNoIntrinsicMetric}; }
    float contentHuggingPriority(Axis axis) const { return _hugging[index(axis)]; }
    void setContentHuggingPriority(float priority, Axis axis);
    float contentCompressionResistancePriority(Axis axis) const { return _compression[index(axis)]; }
    void setContentCompressionResistancePriority(float priority, Axis axis);

    // Marks the window's layout out of date; it is laid out on the next
    // layoutIfNeeded.
    void setNeedsLayout();
    void layoutIfNeeded();
    // Called after the constraints placed the view: places frame-driven
    // subviews (a table its rows).
    virtual void layoutSubviews() {}
    // The height the view's constraints give it at the width, the height
    // kept as small as they allow.
    double fittingHeight(double width);
    // Region roots are laid out on their own, after their superviews: a
    // window, a table's row.
    virtual bool isLayoutRoot() const { return false; }

    // --- Animation ----------------------------------------------------------
    // Applies the changes at once and calls the completion (with true) on
    // the main loop when the delay and duration have passed.
    static void animate(double duration, const std::function<void()>& changes,
                        std::function<void(bool finished)> completion = {});
    static void animate(double duration, double delay, const std::function<void()>& changes,
                        std::function<void(bool finished)> completion);

    // --- Kept values --------------------------------------------------------
    // Values other code keeps with the view under a key of its own.
    void setAssociated(const void* key, std::any value);
    const std::any* associated(const void* key) const;
    template <class T>
    const T* associatedAs(const void* key) const
    {
        const std::any* value = associated(key);
        return value ? std::any_cast<T>(value) : nullptr;
    }

    // Whether the view shows a message the player must see (an alert or a
    // prompt); the test driver lists the texts of such views.
    void setPresentsAlert(bool presents) { _presentsAlert = presents; }
    bool presentsAlert() const { return _presentsAlert; }

    // --- Description --------------------------------------------------------
    // The class's name ("plat::ui::Label").
    std::string typeName() const;
    // The texts it shows (a label's text, a button's title, a field's text or
    // placeholder).
    virtual std::vector<std::string> texts() const { return {}; }
    // One line: type, tag, frame, flags and texts.
    virtual std::string describe() const;

protected:
    // The view moved into a window, out of one, or to another.
    virtual void didMoveToWindow() {}
    // Whether it takes the keyboard when it becomes first responder.
    virtual bool wantsKeyboard() const { return false; }
    // Asked when the view is about to become first responder.
    virtual bool shouldBecomeFirstResponder() { return true; }
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}
    // The content that sizes it changed.
    void invalidateIntrinsicContentSize() { setNeedsLayout(); }

private:
    friend class LayoutEngine;
    friend class Window;
    static int index(Axis axis) { return axis == Axis::Horizontal ? 0 : 1; }
    void notifyWindowChange(Window* before);
    void detachConstraintsLeaving();

    Rect _frame;
    Point _boundsOrigin;
    int _tag = 0;
    bool _hidden = false;
    double _alpha = 1.0;
    std::optional<Color> _backgroundColor;
    double _cornerRadius = 0.0;
    double _borderWidth = 0.0;
    Color _borderColor = Color::black();
    bool _clipsToBounds = false;
    bool _userInteractionEnabled = true;
    bool _presentsAlert = false;

    View* _superview = nullptr;
    std::vector<std::shared_ptr<View>> _subviews;
    std::vector<std::shared_ptr<TapGestureRecognizer>> _recognizers;
    std::vector<std::shared_ptr<Constraint>> _constraints;
    std::optional<bool> _translatesFrame;
    float _hugging[2] = {250.0f, 250.0f};
    float _compression[2] = {750.0f, 750.0f};
    std::map<const void*, std::any> _associated;

protected:
    // Scroll views move their content by moving this.
    void setBoundsOrigin(Point origin);
};

} // namespace plat::ui
