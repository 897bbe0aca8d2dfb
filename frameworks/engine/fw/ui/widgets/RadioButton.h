// Radio buttons and the group that keeps at most one of them selected. A tap
// selects a radio button but never unselects it; the group unselects the
// previous one. The buttons live wherever their creator puts them in the
// scene: the group only refers to them (and keeps them alive).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/fwVector.h"
#include "ui/WidgetKind.h"
#include "ui/widgets/AbstractCheckButton.h"

namespace fw::ui {

class RadioButtonGroup;

class RadioButton : public WidgetKind<RadioButton, AbstractCheckButton> {
public:
    enum class EventType : int32_t {
        SELECTED = 0,
        UNSELECTED = 1,
    };
    using EventCallback = std::function<void(RadioButton*, EventType)>;

    // Null when init fails.
    static RadioButton* create();
    static RadioButton* create(const std::string& backGround, const std::string& cross,
                               TextureSource texType = TextureSource::LOCAL_FILE);
    static RadioButton* create(const std::string& backGround, const std::string& backGroundSelected,
                               const std::string& cross, const std::string& backGroundDisabled,
                               const std::string& frontCrossDisabled,
                               TextureSource texType = TextureSource::LOCAL_FILE);
    RadioButton() = default;

    // An empty callback clears it.
    void addEventListener(const EventCallback& callback) { _radioButtonEventCallback = callback; }
    // "RadioButton".
    std::string getDescription() const override;
    // The group the button was added to, or null.
    RadioButtonGroup* getGroup() const { return _group; }

protected:
    ~RadioButton() override;

    // After the touch callbacks, an unselected button selects itself.
    void notifyReleaseUp() override;
    void copyKindProperties(RadioButton& model) override;
    // Its own callback, the generic one, then (selected only) the group.
    void dispatchSelectionChange(bool selected) override;

    EventCallback _radioButtonEventCallback;
    // Not retained: the group clears it when the button leaves or the group
    // goes.
    RadioButtonGroup* _group = nullptr;

    friend class RadioButtonGroup;
};

class RadioButtonGroup : public WidgetKind<RadioButtonGroup, Widget> {
public:
    enum class EventType : int32_t {
        SELECT_CHANGED = 0,
    };
    using EventCallback = std::function<void(RadioButton*, int, EventType)>;

    // Null when init fails.
    static RadioButtonGroup* create();
    RadioButtonGroup() = default;

    // "RadioButtonGroup".
    std::string getDescription() const override;
    // An empty callback clears it.
    void addEventListener(const EventCallback& callback) { _radioButtonGroupEventCallback = callback; }

    // Index of the selected button, or -1.
    virtual int getSelectedButtonIndex() const;
    // Select and report to the group's listener, even when nothing changed.
    // An index out of range changes nothing.
    virtual void setSelectedButton(int index);
    virtual void setSelectedButton(RadioButton* radioButton);
    // Select without the group's report; the button left hears UNSELECTED.
    // Null unselects, when an empty selection is allowed.
    virtual void setSelectedButtonWithoutEvent(int index);
    virtual void setSelectedButtonWithoutEvent(RadioButton* radioButton);
    // Appends (again, if it is there already); the first one is selected
    // silently unless an empty selection is allowed. Null is ignored.
    virtual void addRadioButton(RadioButton* radioButton);
    // Null and foreign buttons are ignored.
    virtual void removeRadioButton(RadioButton* radioButton);
    virtual void removeAllRadioButtons();

    int getNumberOfRadioButtons() const { return static_cast<int>(_radioButtons.size()); }
    // Null when the index is out of range.
    RadioButton* getRadioButtonByIndex(int index) const;
    // Turning it off with nothing selected selects the first button, with
    // the group's report.
    void setAllowedNoSelection(bool allowedNoSelection);
    bool isAllowedNoSelection() const { return _allowedNoSelection; }

protected:
    // Lets go of the buttons and their references to it.
    ~RadioButtonGroup() override;

    void copyKindProperties(RadioButtonGroup& model) override;

    // A button selected itself (or a selection was set): the previous one is
    // unselected and the group reports.
    void onChangedRadioButtonSelect(RadioButton* radioButton);
    // The selected button hears UNSELECTED; nothing stays selected.
    void deselect();

    Vector<RadioButton*> _radioButtons;
    EventCallback _radioButtonGroupEventCallback;
    RadioButton* _selectedRadioButton = nullptr;
    bool _allowedNoSelection = false;

    friend class RadioButton;
};

} // namespace fw::ui
