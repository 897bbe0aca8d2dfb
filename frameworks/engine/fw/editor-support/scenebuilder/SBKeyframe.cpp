/*
 * Creates keyframes and manages their one counted reference, the object, which is given back on
 * replacement or destruction.
 */
#include "editor-support/scenebuilder/SBKeyframe.h"

#include "base/RefAssign.h"
#include "base/fwCreate.h"

#include <new>

namespace scenebuilder {

SBKeyframe* SBKeyframe::create()
{
    return fw::createAutoreleased<SBKeyframe>();
}

SBKeyframe::~SBKeyframe()
{
    if (_object != nullptr) {
        _object->release();
    }
}

void SBKeyframe::setObject(fw::Ref* object)
{
    fw::assignRetained(_object, object);
}

} // namespace scenebuilder
