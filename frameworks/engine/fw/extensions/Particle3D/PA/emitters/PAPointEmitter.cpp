#include "extensions/Particle3D/PA/emitters/PAPointEmitter.h"

#include "base/fwCreate.h"

namespace fw {

PAPointEmitter* PAPointEmitter::create()
{
    return autoreleased(new (std::nothrow) PAPointEmitter());
}

PAEmitter* PAPointEmitter::clone()
{
    PAPointEmitter* copy = create();
    copyInto(copy);
    return copy;
}

} // namespace fw
