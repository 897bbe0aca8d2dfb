// A named piece of behaviour attached to a node: it hears when it is added to
// or removed from its owner, when the owner enters or leaves the running
// scene, and is updated every frame while the owner runs. Script, physics and
// navigation components derive from it.
#pragma once

#include <string>

#include "base/Ref.h"

namespace fw {

class Node;

class Component : public Ref {
public:
    // Initialised and autoreleased; null when init fails.
    static Component* create();

    ~Component() override;
    virtual bool init();

    // Stored for subclasses; the owner's container does not consult it.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }

    // The key under which the owner keeps the component.
    virtual void setName(const std::string& name);
    const std::string& getName() const { return _name; }

    // Not retained: the owner outlives its components' membership.
    virtual void setOwner(Node* owner);
    Node* getOwner() const { return _owner; }

    // The hooks do nothing here; subclasses give them meaning.
    virtual void update(float delta);
    virtual bool serialize(void* data);
    virtual void onEnter();
    virtual void onExit();
    virtual void onAdd();
    virtual void onRemove();

    int getScriptType() const { return _scriptType; }

protected:
    Component();

    Node* _owner = nullptr;
    std::string _name;
    bool _enabled = true;
    // The script engine present at construction, like a node's.
    int _scriptType = 0;
};

// The component that is a node's 2D physics body, as the scene graph knows
// it: the node holds its body by this class and swaps it as a component. The
// physics subsystem's PhysicsBody derives from it, so the scene graph does
// not link to physics.
class NodePhysicsBody : public Component {
protected:
    NodePhysicsBody() = default;

    // Called by the body as it is added to its owner and removed from it:
    // the owner's body becomes this one, or none.
    void attachToOwner();
    void detachFromOwner();
};

} // namespace fw
