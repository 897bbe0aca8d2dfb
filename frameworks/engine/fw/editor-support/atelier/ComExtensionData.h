// The editor's per-node extras that layout readers put on every node they
// build: a free-form custom property text and the action tag through which
// the node's timeline animation finds the node.
#pragma once

#include <string>

#include "editor-support/atelier/EditorComponent.h"

namespace atelier {

namespace timeline {
class ActionTimelineData;
}

class ComExtensionData : public EditorComponent<ComExtensionData> {
public:
    static const std::string COMPONENT_NAME; // "ComExtensionData"

    ~ComExtensionData() override;
    bool init() override;

    void onEnter() override;
    // Runs onRemove, so a subclass's removal work also runs on exit.
    void onExit() override;
    void onAdd() override;
    void onRemove() override;

    virtual void setCustomProperty(const std::string& customProperty) { _customProperty = customProperty; }
    virtual std::string getCustomProperty() const { return _customProperty; }
    virtual void setActionTag(int actionTag);
    virtual int getActionTag() const;

protected:
    std::string _customProperty;
    timeline::ActionTimelineData* _timelineData = nullptr;
};

} // namespace atelier
