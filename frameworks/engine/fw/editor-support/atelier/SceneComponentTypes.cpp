// Registered by a call, not by static objects: a program linked only with
// what it uses (shared libraries linked as needed) may never load a library
// whose static objects it does not name, and then their registrations never
// run.
#include "editor-support/atelier/SceneComponentTypes.h"

#include "base/ObjectFactory.h"
#include "editor-support/atelier/ComAttribute.h"
#include "editor-support/atelier/ComAudio.h"
#include "editor-support/atelier/ComController.h"
#include "editor-support/atelier/ComExtensionData.h"
#include "editor-support/atelier/ComRender.h"

namespace atelier {

void registerSceneComponentTypes()
{
    // Each type registers itself with the factory as it is made; a name
    // registered before keeps its first registration.
    const fw::ObjectFactory::TInfo types[] = {
        {"ComRender", &ComRender::createInstance},
        {"ComController", &ComController::createInstance},
        {"ComAudio", &ComAudio::createInstance},
        {"ComAttribute", &ComAttribute::createInstance},
        {"ComExtensionData", &ComExtensionData::createInstance},
    };
    static_cast<void>(types);
}

} // namespace atelier
