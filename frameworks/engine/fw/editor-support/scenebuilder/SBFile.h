// The stand-in node of a nested document while its record is read: it holds
// the nested document's root until that root takes its place in the tree.
#pragma once

#include "2d/Node.h"

namespace scenebuilder {

class SBFile : public fw::Node {
public:
    static SBFile* create();

    SBFile() = default;
    ~SBFile() override;

    fw::Node* getEmbeddedNode() const { return _embeddedNode; }
    // Retains the new node, then releases the previous one.
    void setEmbeddedNode(fw::Node* embeddedNode);

private:
    fw::Node* _embeddedNode = nullptr;
};

} // namespace scenebuilder
