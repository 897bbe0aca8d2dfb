#include "2d/ComponentContainer.h"

#include "2d/Component.h"
#include "2d/Node.h"

#include <vector>

namespace fw {

ComponentContainer::ComponentContainer(Node* owner) : _owner(owner)
{
    _componentMap.max_load_factor(1.0f);
}

ComponentContainer::~ComponentContainer() = default;

Component* ComponentContainer::get(const std::string& name) const
{
    auto it = _componentMap.find(name);
    return it == _componentMap.end() ? nullptr : it->second;
}

bool ComponentContainer::add(Component* component)
{
    if (!component) {
        return false;
    }
    if (!_componentMap.emplace(component->getName(), component).second) {
        return false;
    }
    component->retain();
    component->setOwner(_owner);
    component->onAdd();
    return true;
}

bool ComponentContainer::remove(const std::string& name)
{
    auto it = _componentMap.find(name);
    if (it == _componentMap.end()) {
        return false;
    }
    Component* component = it->second;
    _componentMap.erase(it);
    component->onRemove();
    component->setOwner(nullptr);
    component->release();
    return true;
}

bool ComponentContainer::remove(Component* component)
{
    return component ? remove(component->getName()) : false;
}

void ComponentContainer::removeAll()
{
    if (_componentMap.empty()) {
        return;
    }
    // Taken out of the map first so that a hook that touches the container
    // finds it already empty rather than a half-walked map.
    auto components = std::move(_componentMap);
    _componentMap.clear();
    for (auto& entry : components) {
        entry.second->onRemove();
        entry.second->setOwner(nullptr);
        entry.second->release();
    }
    _owner->unscheduleUpdate();
}

void ComponentContainer::visit(float delta)
{
    if (_componentMap.empty()) {
        return;
    }
    // A component may remove its owner from the tree, or components from
    // the map, during its update: walk a retained snapshot.
    _owner->retain();
    if (_componentMap.size() == 1) {
        // The common case (one listener or script a node) allocates no
        // snapshot: this runs every frame for every such node.
        Component* component = _componentMap.begin()->second;
        component->retain();
        component->update(delta);
        component->release();
        _owner->release();
        return;
    }
    std::vector<Component*> components;
    components.reserve(_componentMap.size());
    for (auto& entry : _componentMap) {
        entry.second->retain();
        components.push_back(entry.second);
    }
    for (Component* component : components) {
        component->update(delta);
        component->release();
    }
    _owner->release();
}

void ComponentContainer::onEnter()
{
    for (auto& entry : _componentMap) {
        entry.second->onEnter();
    }
}

void ComponentContainer::onExit()
{
    for (auto& entry : _componentMap) {
        entry.second->onExit();
    }
}

} // namespace fw
