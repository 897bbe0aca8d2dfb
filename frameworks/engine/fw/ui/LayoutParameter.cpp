/*
 * Clones a parameter through a virtual factory and a virtual copy, so a call through the base
 * pointer yields the derived kind with its own properties.
 */
#include "ui/LayoutParameter.h"

#include "base/fwCreate.h"

namespace fw::ui {

LayoutParameter* LayoutParameter::create()
{
    return fw::createAutoreleased<LayoutParameter>();
}

LayoutParameter* LayoutParameter::clone()
{
    LayoutParameter* copy = createCloneInstance();
    if (copy) {
        // The virtual copy runs on the new object, whose class decides which properties are taken.
        copy->copyProperties(this);
    }
    return copy;
}

LayoutParameter* LayoutParameter::createCloneInstance()
{
    return create();
}

void LayoutParameter::copyProperties(LayoutParameter* model)
{
    if (model) {
        _margin = model->_margin;
    }
}

void RelativeLayoutParameter::copyKindProperties(RelativeLayoutParameter& model)
{
    _relativeAlign = model._relativeAlign;
    _relativeLayoutName = model._relativeLayoutName;
    _relativeWidgetName = model._relativeWidgetName;
}

} // namespace fw::ui
