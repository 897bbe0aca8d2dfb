// The node through which scripts load SceneBuilder documents and wire their
// menu and control callbacks to Lua functions.
#pragma once

#include "2d/menus/Layer.h"

namespace fw {
class Node;
} // namespace fw

namespace scenebuilder {
class SBReader;
} // namespace scenebuilder

class SBProxy : public fw::Layer {
public:
    // A proxy past Layer's init, autoreleased; null when init fails.
    static SBProxy* create();

    ~SBProxy() override = default;

    // A reader on the shared node loader library, with no delegates,
    // autoreleased. It depends on no proxy.
    static scenebuilder::SBReader* createSBReader();
    // Reads "<fileName>.sbi" into the window's size, with this proxy as the
    // document's owner when setOwner holds; null for no file name, no reader
    // or a document that cannot be read.
    fw::Node* readSBFromFile(const char* fileName, scenebuilder::SBReader* reader, bool setOwner = true);
    // The Lua type scripts should treat the node as: its most specific class
    // among those a document makes; "No Support" for others, null for null.
    const char* getNodeTypeName(fw::Node* node);
    // Binds the referenced handler to a menu item (its click) or to each
    // control event whose bit (0 to 8) is set in the mask; other nodes are
    // left alone.
    void setCallback(fw::Node* node, int handler, int controlEvents = 0);
};
