// The steps every widget kind takes the same way to be made by name and to
// be cloned, written once: a kind derives from WidgetKind<Kind, Base> in
// place of Base and supplies only what it copies of a model of its own kind.
#pragma once

#include "ui/Widget.h"

namespace fw::ui {

template <class Kind, class Base>
class WidgetKind : public Base {
public:
    // The object factory's creator: Kind::create().
    static Ref* createInstance() { return Kind::create(); }

protected:
    // A new widget of the kind, as Kind::create() makes it.
    Widget* createCloneInstance() override { return Kind::create(); }
    // Copies from a model of the kind (or of a kind derived from it) what the
    // base kinds copy, then the kind's own properties; a null model or one
    // of another kind gives nothing.
    void copyExtraProperties(Widget* model) override
    {
        if (auto* same = dynamic_cast<Kind*>(model)) {
            Base::copyExtraProperties(model);
            copyKindProperties(*same);
        }
    }
    // The kind's own properties, from a model of the kind.
    virtual void copyKindProperties(Kind& model) = 0;
};

} // namespace fw::ui
