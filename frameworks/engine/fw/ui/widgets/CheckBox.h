// A check box: every completed touch, inside the box or dragged out of it,
// toggles the selection and reports the new state after the touch callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/WidgetKind.h"
#include "ui/widgets/AbstractCheckButton.h"

namespace fw::ui {

class CheckBox : public WidgetKind<CheckBox, AbstractCheckButton> {
public:
    enum class EventType : int32_t {
        SELECTED = 0,
        UNSELECTED = 1,
    };
    using SelectionCallback = std::function<void(Ref*, EventType)>;

    // Null when init fails.
    static CheckBox* create();
    static CheckBox* create(const std::string& backGround, const std::string& backGroundSelected,
                            const std::string& cross, const std::string& backGroundDisabled,
                            const std::string& frontCrossDisabled, TextureSource texType = TextureSource::LOCAL_FILE);
    // Without the pressed and the disabled images: pressing zooms, disabling
    // greys.
    static CheckBox* create(const std::string& backGround, const std::string& cross,
                            TextureSource texType = TextureSource::LOCAL_FILE);
    CheckBox() = default;

    // An empty callback clears it.
    void addEventListener(const SelectionCallback& callback) { _selectionEventCallback = callback; }
    // "CheckBox".
    std::string getDescription() const override;

    // Toggles, lets the widget base report the touch, then reports the
    // selection. A cancelled touch does not toggle.
    void handleTouchEnded(Touch* touch, Event* event) override;

protected:
    ~CheckBox() override = default;

    void copyKindProperties(CheckBox& model) override;
    // The selection callback, then the generic one with the same code.
    void dispatchSelectionChange(bool selected) override;

    SelectionCallback _selectionEventCallback;
};

} // namespace fw::ui
