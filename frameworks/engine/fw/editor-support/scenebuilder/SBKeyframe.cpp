#include "editor-support/scenebuilder/SBKeyframe.h"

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
    if (object != nullptr) {
        object->retain();
    }
    if (_object != nullptr) {
        _object->release();
    }
    _object = object;
}

} // namespace scenebuilder
