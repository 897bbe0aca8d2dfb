#include "editor-support/atelier/triggers/TriggerMng.h"

#include "2d/Director.h"
#include "2d/EventDispatcher.h"

namespace atelier {

namespace {
TriggerMng* s_triggerMng = nullptr;
}

TriggerMng* TriggerMng::getInstance()
{
    if (!s_triggerMng) {
        s_triggerMng = new TriggerMng();
    }
    return s_triggerMng;
}

void TriggerMng::destroyInstance()
{
    delete s_triggerMng;
    s_triggerMng = nullptr;
}

TriggerMng::TriggerMng() : _eventDispatcher(fw::Director::getInstance()->getEventDispatcher())
{
    if (_eventDispatcher) {
        _eventDispatcher->retain();
    }
}

TriggerMng::~TriggerMng()
{
    if (_eventDispatcher) {
        _eventDispatcher->release();
    }
}

void TriggerMng::addEventListenerWithFixedPriority(fw::EventListener* listener, int fixedPriority)
{
    if (_eventDispatcher && listener) {
        _eventDispatcher->addEventListenerWithFixedPriority(listener, fixedPriority);
    }
}

void TriggerMng::removeEventListener(fw::EventListener* listener)
{
    if (_eventDispatcher && listener) {
        _eventDispatcher->removeEventListener(listener);
    }
}

} // namespace atelier
