#include "editor-support/atelier/ComExtensionData.h"

#include <new>

#include "base/ObjectFactory.h"
#include "base/fwCreate.h"
#include "editor-support/atelier/ActionTimeline/ActionTimelineData.h"

namespace atelier {

const std::string ComExtensionData::COMPONENT_NAME = "ComExtensionData";

namespace {
const fw::ObjectFactory::TInfo s_comExtensionDataType("ComExtensionData", &ComExtensionData::createInstance);
}

ComExtensionData::~ComExtensionData()
{
    if (_timelineData) {
        _timelineData->release();
    }
}

bool ComExtensionData::init()
{
    if (_timelineData) {
        _timelineData->release();
    }
    _timelineData = timeline::ActionTimelineData::create(0);
    if (!_timelineData) {
        return false;
    }
    _timelineData->retain();
    return true;
}

void ComExtensionData::onEnter()
{
}

void ComExtensionData::onExit()
{
    onRemove();
}

void ComExtensionData::onAdd()
{
}

void ComExtensionData::onRemove()
{
}

void ComExtensionData::setActionTag(int actionTag)
{
    // A component made without init (a script's new) has no timeline data
    // yet: it gets it here, so the tag is kept rather than lost.
    if (!_timelineData) {
        _timelineData = timeline::ActionTimelineData::create(actionTag);
        if (_timelineData) {
            _timelineData->retain();
        }
        return;
    }
    _timelineData->setActionTag(actionTag);
}

int ComExtensionData::getActionTag() const
{
    return _timelineData ? _timelineData->getActionTag() : 0;
}

} // namespace atelier
