#include "extensions/Particle3D/PA/emitters/PAPointEmitter.h"

namespace fw {

PAPointEmitter* PAPointEmitter::create()
{
    auto* emitter = new PAPointEmitter();
    emitter->autorelease();
    return emitter;
}

PAEmitter* PAPointEmitter::clone()
{
    PAPointEmitter* copy = create();
    copyInto(copy);
    return copy;
}

} // namespace fw
