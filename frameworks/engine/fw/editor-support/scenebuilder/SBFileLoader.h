// Makes the stand-ins of nested documents; "sbFile" gives the nested root.
#pragma once

#include "editor-support/scenebuilder/NodeLoader.h"

namespace scenebuilder {

class SBFileLoader : public NodeLoader {
public:
    static SBFileLoader* create();

protected:
    fw::Node* makeNode(fw::Node* parent, SBReader* reader) override;
    void applySubFile(fw::Node* node, fw::Node* parent, const std::string& name, fw::Node* subFile,
                      SBReader* reader) override;
};

} // namespace scenebuilder
