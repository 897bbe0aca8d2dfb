#include "editor-support/scenebuilder/SBKeyframe.h"

#include <new>

namespace scenebuilder {

SBKeyframe* SBKeyframe::create()
{
    auto* keyframe = new (std::nothrow) SBKeyframe();
    if (keyframe != nullptr) {
        keyframe->autorelease();
    }
    return keyframe;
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
