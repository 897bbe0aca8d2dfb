#include "editor-support/scenebuilder/SBSequenceProperty.h"

#include <new>

namespace scenebuilder {

SBSequenceProperty* SBSequenceProperty::create()
{
    auto* property = new (std::nothrow) SBSequenceProperty();
    if (property != nullptr) {
        property->autorelease();
    }
    return property;
}

} // namespace scenebuilder
