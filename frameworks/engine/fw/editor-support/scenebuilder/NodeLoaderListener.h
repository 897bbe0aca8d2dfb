// Implemented by a node class that wants to hear when the reader has read
// its properties and children.
#pragma once

namespace fw {
class Node;
}

namespace scenebuilder {

class NodeLoader;

class NodeLoaderListener {
public:
    virtual ~NodeLoaderListener() = default;

    virtual void nodeDidLoad(fw::Node* node, NodeLoader* nodeLoader) = 0;
};

} // namespace scenebuilder
