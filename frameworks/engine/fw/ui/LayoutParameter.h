// How a container places one of its widgets: margins on the four sides and,
// by the kind of container, a gravity (linear layouts) or an alignment to the
// parent or to a named sibling (relative layouts). A widget keeps one
// parameter per kind and reports the current one.
#pragma once

#include <string>

#include "base/Ref.h"
#include "base/fwCreate.h"

namespace fw::ui {

// Points, in the order left, top, right, bottom.
class Margin {
public:
    Margin() = default;
    Margin(float left, float top, float right, float bottom) : left(left), top(top), right(right), bottom(bottom) {}

    void setMargin(float l, float t, float r, float b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }

    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

class LayoutParameter : public Ref {
public:
    enum class Type {
        NONE = 0,
        LINEAR = 1,
        RELATIVE = 2,
    };

    // Autoreleased, type NONE, zero margin; null when allocation fails.
    static LayoutParameter* create();
    // Public so that a script's constructor binding can make one.
    LayoutParameter() = default;
    ~LayoutParameter() override = default;

    void setMargin(const Margin& margin) { _margin = margin; }
    const Margin& getMargin() const { return _margin; }
    Type getLayoutType() const { return _layoutParameterType; }

    // An autoreleased copy of the same class.
    LayoutParameter* clone();
    // A new autoreleased parameter of this one's class, properties not copied.
    virtual LayoutParameter* createCloneInstance();
    // The margin, and what the model's class shares with this one's. A null
    // model copies nothing.
    virtual void copyProperties(LayoutParameter* model);

protected:
    Margin _margin;
    Type _layoutParameterType = Type::NONE;
};

// What each parameter kind repeats: its creator, a new parameter of its
// own kind for clones, and a copy that takes the margin from any model and
// the kind's own properties from a model of the kind.
template <class Kind, LayoutParameter::Type kType>
class LayoutParameterKind : public LayoutParameter {
public:
    // Autoreleased, with the kind's defaults; null when allocation fails.
    static Kind* create() { return createAutoreleased<Kind>(); }

    LayoutParameter* createCloneInstance() override { return Kind::create(); }
    void copyProperties(LayoutParameter* model) override
    {
        LayoutParameter::copyProperties(model);
        if (auto* same = dynamic_cast<Kind*>(model)) {
            copyKindProperties(*same);
        }
    }

protected:
    LayoutParameterKind() { _layoutParameterType = kType; }
    virtual void copyKindProperties(Kind& model) = 0;
};

class LinearLayoutParameter : public LayoutParameterKind<LinearLayoutParameter, LayoutParameter::Type::LINEAR> {
public:
    // Where a child sits across the layout's stacking direction. Scripts may
    // store any number; the layout managers treat unknown ones as the default.
    enum class LinearGravity {
        NONE = 0,
        LEFT = 1,
        TOP = 2,
        RIGHT = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
        CENTER_HORIZONTAL = 6,
    };

    void setGravity(LinearGravity gravity) { _linearGravity = gravity; }
    LinearGravity getGravity() const { return _linearGravity; }

protected:
    // The gravity.
    void copyKindProperties(LinearLayoutParameter& model) override { _linearGravity = model._linearGravity; }

    LinearGravity _linearGravity = LinearGravity::NONE;
};

class RelativeLayoutParameter : public LayoutParameterKind<RelativeLayoutParameter, LayoutParameter::Type::RELATIVE> {
public:
    // 1-9 place the widget against its parent, 10-21 against the sibling
    // whose relative name equals this parameter's relative-to name. 0 places
    // it like 1.
    enum class RelativeAlign {
        NONE = 0,
        PARENT_TOP_LEFT = 1,
        PARENT_TOP_CENTER = 2,
        PARENT_TOP_RIGHT = 3,
        PARENT_LEFT_CENTER = 4,
        PARENT_CENTER = 5,
        PARENT_RIGHT_CENTER = 6,
        PARENT_BOTTOM_LEFT = 7,
        PARENT_BOTTOM_CENTER = 8,
        PARENT_BOTTOM_RIGHT = 9,
        ABOVE_LEFT = 10,
        ABOVE_CENTER = 11,
        ABOVE_RIGHT = 12,
        LEFT_OF_TOP = 13,
        LEFT_OF_CENTER = 14,
        LEFT_OF_BOTTOM = 15,
        RIGHT_OF_TOP = 16,
        RIGHT_OF_CENTER = 17,
        RIGHT_OF_BOTTOM = 18,
        BELOW_LEFT = 19,
        BELOW_CENTER = 20,
        BELOW_RIGHT = 21,
    };

    void setAlign(RelativeAlign align) { _relativeAlign = align; }
    RelativeAlign getAlign() const { return _relativeAlign; }
    // The name of the sibling this widget is placed against; an empty name
    // matches no sibling.
    void setRelativeToWidgetName(const std::string& name) { _relativeWidgetName = name; }
    const std::string& getRelativeToWidgetName() const { return _relativeWidgetName; }
    // The name siblings use to refer to this widget.
    void setRelativeName(const std::string& name) { _relativeLayoutName = name; }
    const std::string& getRelativeName() const { return _relativeLayoutName; }

    // Set and cleared by the relative layout manager during a pass.
    void setPlaced(bool placed) { _put = placed; }
    bool isPlaced() const { return _put; }

protected:
    // The align and both names; never the placed flag.
    void copyKindProperties(RelativeLayoutParameter& model) override;

    RelativeAlign _relativeAlign = RelativeAlign::NONE;
    std::string _relativeWidgetName;
    std::string _relativeLayoutName;
    bool _put = false;
};

// What layout managers read a child's parameter through.
class LayoutParameterProtocol {
public:
    virtual ~LayoutParameterProtocol() = default;
    virtual LayoutParameter* getLayoutParameter() const = 0;
};

} // namespace fw::ui
