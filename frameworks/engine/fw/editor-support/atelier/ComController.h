// The component behind an editor controller: it wants a per-frame update and
// input. It does nothing by itself; on being added, and when its node enters
// the scene, it has the node schedule its update so that the node's
// components are updated. Scripts and subclasses give the hooks meaning.
#pragma once

#include <string>

#include "editor-support/atelier/EditorComponent.h"
#include "editor-support/atelier/InputDelegate.h"

namespace atelier {

class ComController : public EditorComponent<ComController, InputDelegate> {
public:
    static const std::string COMPONENT_NAME; // "FWComController"

    void onEnter() override;
    void onExit() override;
    void onAdd() override;
    // Leaves the owner's update scheduled.
    void onRemove() override;
    void update(float delta) override;
};

} // namespace atelier
