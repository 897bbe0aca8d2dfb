/*
 * Asks the owner node to schedule its update on both add and enter; the other hooks are empty.
 */
#include "editor-support/atelier/ComController.h"

#include <new>

#include "2d/Node.h"
#include "base/ObjectFactory.h"
#include "base/fwCreate.h"

namespace atelier {

const std::string ComController::COMPONENT_NAME = "FWComController";

namespace {
// Registered during static initialization, so the factory can make the component by type name.
const fw::ObjectFactory::TInfo s_comControllerType("ComController", &ComController::createInstance);
}

void ComController::onEnter()
{
    if (_owner) {
        _owner->scheduleUpdate();
    }
}

void ComController::onExit()
{
}

void ComController::onAdd()
{
    if (_owner) {
        _owner->scheduleUpdate();
    }
}

void ComController::onRemove()
{
}

void ComController::update(float)
{
}

} // namespace atelier
