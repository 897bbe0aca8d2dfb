#include "base/Clonable.h"

#include "base/Ref.h"

namespace fw {

Ref* adoptClone(Clonable* cloned)
{
    auto* ref = dynamic_cast<Ref*>(cloned);
    if (ref == nullptr) {
        // A copy the containers cannot hold: nobody else will free it.
        delete cloned;
    }
    return ref;
}

} // namespace fw
