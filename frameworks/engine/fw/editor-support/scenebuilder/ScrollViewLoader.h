// Makes extension scroll views: the view size, clipping, bouncing, the
// container (a nested document), scale and direction.
#pragma once

#include "editor-support/scenebuilder/NodeLoader.h"

namespace scenebuilder {

class ScrollViewLoader : public NodeLoader {
public:
    static ScrollViewLoader* create();

protected:
    fw::Node* makeNode(fw::Node* parent, SBReader* reader) override;
    void applySize(fw::Node* node, fw::Node* parent, const std::string& name, const fw::Size& size,
                   SBReader* reader) override;
    void applyBool(fw::Node* node, fw::Node* parent, const std::string& name, bool value, SBReader* reader) override;
    void applySubFile(fw::Node* node, fw::Node* parent, const std::string& name, fw::Node* subFile,
                      SBReader* reader) override;
    void applyFloat(fw::Node* node, fw::Node* parent, const std::string& name, float value, SBReader* reader) override;
    void applyChoice(fw::Node* node, fw::Node* parent, const std::string& name, int value, SBReader* reader) override;
};

} // namespace scenebuilder
