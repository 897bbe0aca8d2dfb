/*
 * Supplies the default behaviour of components: name, owner and enabled state are plainly stored,
 * and the hooks are empty so that a subclass overrides just those it needs. A physics body also
 * writes itself into its owner's body field.
 */
#include "2d/Component.h"

#include <new>

#include "2d/Node.h"
#include "base/ScriptSupport.h"
#include "base/fwCreate.h"

namespace fw {

Component::Component()
{
    ScriptEngineProtocol* engine = ScriptEngineManager::peekScriptEngine();
    _scriptType = engine ? engine->getScriptType() : kScriptTypeNone;
}

Component::~Component() = default;

Component* Component::create()
{
    return initAutoreleased(new (std::nothrow) Component(), &Component::init);
}

bool Component::init()
{
    return true;
}

void Component::setEnabled(bool enabled)
{
    _enabled = enabled;
}

void Component::setName(const std::string& name)
{
    _name = name;
}

void Component::setOwner(Node* owner)
{
    _owner = owner;
}

void Component::update(float)
{
}

bool Component::serialize(void*)
{
    return true;
}

void Component::onEnter()
{
}

void Component::onExit()
{
}

void Component::onAdd()
{
}

void Component::onRemove()
{
}

void NodePhysicsBody::attachToOwner()
{
    // Needs a non-null owner: ComponentContainer sets it before onAdd and clears it after
    // onRemove.
    _owner->_physicsBody = this;
}

void NodePhysicsBody::detachFromOwner()
{
    _owner->_physicsBody = nullptr;
}

} // namespace fw
