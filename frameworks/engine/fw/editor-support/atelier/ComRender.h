// The component that gives a scene object something to draw: it holds one
// render node (a sprite, a tile map, a particle system, an armature or a UI
// widget tree) and puts it under the node that owns the component. Scene
// files name the resource; scripts may also wrap a node they made.
#pragma once

#include <string>

#include "2d/Component.h"

namespace fw {
class Node;
class Ref;
} // namespace fw

namespace atelier {

class ComRender : public fw::Component {
public:
    static const std::string COMPONENT_NAME; // "FWComRender"

    static ComRender* create();
    // Holds the node under the given component name.
    static ComRender* create(fw::Node* node, const char* comName);
    // For the object factory, which knows the class as "ComRender".
    static fw::Ref* createInstance();

    ComRender();
    ComRender(fw::Node* node, const char* comName);
    ~ComRender() override;

    // Reads a scene entry (a SceneComponentData) and loads the render node it
    // names; false, with no render node, when that cannot be done.
    bool serialize(void* data) override;
    // The render node joins the owner unless it already has a parent, which
    // keeps it.
    void onEnter() override;
    void onAdd() override;
    // The render node stays with the owner that holds it as a child.
    void onExit() override;
    void onRemove() override;

    virtual fw::Node* getNode() const { return _render; }
    virtual void setNode(fw::Node* node);

private:
    void attachToOwner();

    fw::Node* _render = nullptr;
};

} // namespace atelier
