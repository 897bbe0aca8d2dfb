// The components of one node, by name. Owned by the node, made with its first
// component; each component is retained while it is held here.
#pragma once

#include <string>
#include <unordered_map>

namespace fw {

class Component;
class Node;

class ComponentContainer {
public:
    explicit ComponentContainer(Node* owner);
    // Frees the map only: the owner removes the components first.
    ~ComponentContainer();

    Component* get(const std::string& name) const;
    // False, with nothing changed, when the name is already used.
    bool add(Component* component);
    bool remove(const std::string& name);
    bool remove(Component* component);
    // Also unschedules the owner's per-frame update.
    void removeAll();
    void visit(float delta);
    void onEnter();
    void onExit();

    bool isEmpty() const { return _componentMap.empty(); }

private:
    std::unordered_map<std::string, Component*> _componentMap;
    Node* _owner = nullptr;
};

} // namespace fw
