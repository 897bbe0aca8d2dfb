/*
 * Creates and copies an emitter that adds no state to its base, so cloning needs no copyInto of
 * its own.
 */
#include "extensions/Particle3D/PA/emitters/PAPointEmitter.h"

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"

namespace fw {

PAPointEmitter* PAPointEmitter::create()
{
    return autoreleased(new (std::nothrow) PAPointEmitter());
}

PAEmitter* PAPointEmitter::clone()
{
    return pa_component::copyOf(this);
}

} // namespace fw
