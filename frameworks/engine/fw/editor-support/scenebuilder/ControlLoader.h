// The base of the control loaders: enabled, selected and event handlers.
#pragma once

#include "editor-support/scenebuilder/NodeLoader.h"

namespace scenebuilder {

class ControlLoader : public NodeLoader {
public:
protected:
    void applyBool(fw::Node* node, fw::Node* parent, const std::string& name, bool value, SBReader* reader) override;
    void applyControlCallback(fw::Node* node, fw::Node* parent, const std::string& name,
                              const ControlCallbackBlock& callback, SBReader* reader) override;
};

} // namespace scenebuilder
