/*
 * Makes an autoreleased, empty channel, to which the reader then appends keyframes.
 */
#include "editor-support/scenebuilder/SBSequenceProperty.h"

#include "base/fwCreate.h"

#include <new>

namespace scenebuilder {

SBSequenceProperty* SBSequenceProperty::create()
{
    return fw::createAutoreleased<SBSequenceProperty>();
}

} // namespace scenebuilder
