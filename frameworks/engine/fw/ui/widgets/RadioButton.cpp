/*
 * Keeps a set of radio buttons exclusive by passing selection changes between each button and its
 * group. A tapped button selects itself and runs dispatchSelectionChange, which calls its
 * listeners and then onChangedRadioButtonSelect on the group; the group deselects the previous
 * button and reports to its own listeners. Selections made through the group start in
 * setSelectedButtonWithoutEvent instead. Buttons and group hold plain pointers to each other,
 * _group and _selectedRadioButton, so adding, removing and destroying must keep both up to date.
 */
#include "ui/widgets/RadioButton.h"

#include "base/ObjectFactory.h"
#include "base/fwCreate.h"

namespace fw::ui {

namespace {

// Editor files create radio buttons by class name.
const ObjectFactory::TInfo s_radioButtonType("RadioButton", &RadioButton::createInstance);

} // namespace

// ---- RadioButton

RadioButton* RadioButton::create()
{
    return createInitialized<RadioButton>([](RadioButton* object) { return object->init(); });
}

RadioButton* RadioButton::create(const std::string& backGround, const std::string& cross, TextureSource texType)
{
    return create(backGround, "", cross, "", "", texType);
}

RadioButton* RadioButton::create(const std::string& backGround, const std::string& backGroundSelected,
                                 const std::string& cross, const std::string& backGroundDisabled,
                                 const std::string& frontCrossDisabled, TextureSource texType)
{
    return createInitialized<RadioButton>([&](RadioButton* object) {
        return object->init(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType);
    });
}

RadioButton::~RadioButton()
{
    _radioButtonEventCallback = nullptr;
    _group = nullptr;
}

std::string RadioButton::getDescription() const
{
    return "RadioButton";
}

void RadioButton::notifyReleaseUp()
{
    selectOnReleaseUp();
}

void RadioButton::dispatchSelectionChange(bool selected)
{
    // A listener may drop the last reference to this button, which is still needed for the group
    // call below.
    Retained keep(this);
    raiseEvent(this, _radioButtonEventCallback, selected ? EventType::SELECTED : EventType::UNSELECTED);
    // Only a selection goes on to the group. The group's own deselect comes through here with
    // false, so it does not call back into the group.
    if (selected && _group) {
        _group->onChangedRadioButtonSelect(this);
    }
}

void RadioButton::copyKindProperties(RadioButton& button)
{
    _radioButtonEventCallback = button._radioButtonEventCallback;
    _genericEventCallback = button._genericEventCallback;
    // The clone refers to the group without being one of its buttons.
    _group = button._group;
}

// ---- RadioButtonGroup

RadioButtonGroup* RadioButtonGroup::create()
{
    return createInitialized<RadioButtonGroup>(&RadioButtonGroup::init);
}

RadioButtonGroup::~RadioButtonGroup()
{
    _radioButtonGroupEventCallback = nullptr;
    _selectedRadioButton = nullptr;
    // A button may outlive the group (its scene holds it): it must not
    // reach back into freed memory.
    for (RadioButton* button : _radioButtons) {
        // A button since added to another group points there, and that link must stay.
        if (button->_group == this) {
            button->_group = nullptr;
        }
    }
    _radioButtons.clear();
}

std::string RadioButtonGroup::getDescription() const
{
    return "RadioButtonGroup";
}

int RadioButtonGroup::getSelectedButtonIndex() const
{
    return static_cast<int>(_radioButtons.getIndex(_selectedRadioButton));
}

RadioButton* RadioButtonGroup::getRadioButtonByIndex(int index) const
{
    if (index < 0 || index >= _radioButtons.size()) {
        return nullptr;
    }
    return _radioButtons.at(index);
}

void RadioButtonGroup::setSelectedButton(int index)
{
    if (RadioButton* button = getRadioButtonByIndex(index)) {
        setSelectedButton(button);
    }
}

void RadioButtonGroup::setSelectedButton(RadioButton* radioButton)
{
    setSelectedButtonWithoutEvent(radioButton);
    // Passes the current selection rather than the argument. If the call above refused the button,
    // the group reports the one that is still selected.
    onChangedRadioButtonSelect(_selectedRadioButton);
}

void RadioButtonGroup::setSelectedButtonWithoutEvent(int index)
{
    if (RadioButton* button = getRadioButtonByIndex(index)) {
        setSelectedButtonWithoutEvent(button);
    }
}

void RadioButtonGroup::setSelectedButtonWithoutEvent(RadioButton* radioButton)
{
    // Null is refused while an empty selection is not allowed, and choosing the selected button
    // again does nothing, so it hears no UNSELECTED.
    if ((!radioButton && !_allowedNoSelection) || radioButton == _selectedRadioButton) {
        return;
    }
    if (radioButton && !_radioButtons.contains(radioButton)) {
        return;
    }
    // The old button's listeners run here, before the new button is recorded or marked, and find
    // the group without a selection.
    deselect();
    _selectedRadioButton = radioButton;
    if (radioButton) {
        // The new button gets no dispatchSelectionChange, so its listeners stay silent and the
        // group is not asked to report.
        radioButton->setSelected(true);
    }
}

void RadioButtonGroup::onChangedRadioButtonSelect(RadioButton* radioButton)
{
    // Differs when a button selected itself by touch. After setSelectedButton the two are normally
    // equal already, and only the report remains.
    if (_selectedRadioButton != radioButton) {
        deselect();
        _selectedRadioButton = radioButton;
    }
    // Keeps the group alive through both listeners, either of which may release it.
    Retained keep(this);
    // Calls a local copy, because a listener may replace or clear the member while it is running.
    // Selecting the third button passes index 2.
    if (EventCallback callback = _radioButtonGroupEventCallback) {
        callback(_selectedRadioButton, static_cast<int>(_radioButtons.getIndex(_selectedRadioButton)),
                 EventType::SELECT_CHANGED);
    }
    if (GenericEventCallback callback = _genericEventCallback) {
        callback(this, static_cast<int>(EventType::SELECT_CHANGED));
    }
}

void RadioButtonGroup::deselect()
{
    RadioButton* previous = _selectedRadioButton;
    // Cleared first: the button's callbacks may ask the group.
    _selectedRadioButton = nullptr;
    if (previous) {
        previous->setSelected(false);
        previous->dispatchSelectionChange(false);
    }
}

void RadioButtonGroup::addRadioButton(RadioButton* radioButton)
{
    if (!radioButton) {
        return;
    }
    radioButton->_group = this;
    // Must come before the selection below, which refuses a button that is not in the list.
    _radioButtons.pushBack(radioButton);
    if (!_allowedNoSelection && !_selectedRadioButton) {
        setSelectedButtonWithoutEvent(radioButton);
    }
}

void RadioButtonGroup::removeRadioButton(RadioButton* radioButton)
{
    if (!radioButton || !_radioButtons.contains(radioButton)) {
        return;
    }
    // The button may be held by the group alone; it stays alive until the
    // group has done with it.
    Retained keep(radioButton);
    // Cleared before deselect, so the button's listeners already see it without a group.
    radioButton->_group = nullptr;
    if (radioButton == _selectedRadioButton) {
        deselect();
    }
    _radioButtons.eraseObject(radioButton);
    // The first remaining button takes over. This waits until the removed one is off the list, as
    // it could otherwise be picked again.
    if (!_allowedNoSelection && !_selectedRadioButton && !_radioButtons.empty()) {
        setSelectedButtonWithoutEvent(0);
    }
}

void RadioButtonGroup::removeAllRadioButtons()
{
    // Where an empty selection is not allowed, removing the selected first button selects the next
    // one. With A, B and C and A selected, each in turn is selected silently and then hears
    // UNSELECTED as it leaves.
    while (!_radioButtons.empty()) {
        removeRadioButton(_radioButtons.at(0));
    }
}

void RadioButtonGroup::setAllowedNoSelection(bool allowedNoSelection)
{
    _allowedNoSelection = allowedNoSelection;
    if (!_allowedNoSelection && !_selectedRadioButton && !_radioButtons.empty()) {
        setSelectedButton(0);
    }
}

void RadioButtonGroup::copyKindProperties(RadioButtonGroup& group)
{
    _radioButtonGroupEventCallback = group._radioButtonGroupEventCallback;
    _genericEventCallback = group._genericEventCallback;
    // Points at one of the model's buttons, which is valid here because the list below takes those
    // same buttons and not clones of them.
    _selectedRadioButton = group._selectedRadioButton;
    _allowedNoSelection = group._allowedNoSelection;
    // The buttons keep their reference to the model.
    _radioButtons.clear();
    _radioButtons.pushBack(group._radioButtons);
}

} // namespace fw::ui
