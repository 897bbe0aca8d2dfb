/*
 * Makes check boxes and turns each finished touch into a flipped selection and a report of it.
 * handleTouchEnded flips the flag, lets the widget base handle the touch, then sends the result
 * through dispatchSelectionChange to the selection callback. A direct call of setSelected skips
 * that report.
 */
#include "ui/widgets/CheckBox.h"

#include "base/ObjectFactory.h"
#include "base/fwCreate.h"

namespace fw::ui {

namespace {

// Editor files create check boxes by class name.
const ObjectFactory::TInfo s_checkBoxType("CheckBox", &CheckBox::createInstance);

} // namespace

CheckBox* CheckBox::create()
{
    return createInitialized<CheckBox>([](CheckBox* object) { return object->init(); });
}

CheckBox* CheckBox::create(const std::string& backGround, const std::string& backGroundSelected,
                           const std::string& cross, const std::string& backGroundDisabled,
                           const std::string& frontCrossDisabled, TextureSource texType)
{
    return createInitialized<CheckBox>([&](CheckBox* object) {
        return object->init(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType);
    });
}

CheckBox* CheckBox::create(const std::string& backGround, const std::string& cross, TextureSource texType)
{
    return create(backGround, "", cross, "", "", texType);
}

std::string CheckBox::getDescription() const
{
    return "CheckBox";
}

void CheckBox::handleTouchEnded(Touch* touch, Event* event)
{
    // The touch callbacks may take the box out of the scene; it reports its
    // selection all the same.
    Retained keep(this);
    // Flipped first, so the touch callbacks see the new state. The flag is read again for the
    // report, so a callback that calls setSelected changes what is reported.
    setSelected(!_selected);
    Widget::handleTouchEnded(touch, event);
    dispatchSelectionChange(_selected);
}

void CheckBox::dispatchSelectionChange(bool selected)
{
    Retained keep(this);
    raiseEvent(this, _selectionEventCallback, selected ? EventType::SELECTED : EventType::UNSELECTED);
}

void CheckBox::copyKindProperties(CheckBox& box)
{
    // The clone reports to the same handlers as its model.
    _selectionEventCallback = box._selectionEventCallback;
    _genericEventCallback = box._genericEventCallback;
}

} // namespace fw::ui
