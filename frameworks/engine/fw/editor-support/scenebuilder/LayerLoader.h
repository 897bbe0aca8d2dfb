// Makes layers; touch and accelerometer switches.
#pragma once

#include "editor-support/scenebuilder/NodeLoader.h"

namespace scenebuilder {

class LayerLoader : public NodeLoader {
public:
    static LayerLoader* create();

protected:
    fw::Node* makeNode(fw::Node* parent, SBReader* reader) override;
    void applyBool(fw::Node* node, fw::Node* parent, const std::string& name, bool value, SBReader* reader) override;
};

} // namespace scenebuilder
