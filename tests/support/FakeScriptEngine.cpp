#include "FakeScriptEngine.h"

namespace fw::test {

FakeScriptEngine::~FakeScriptEngine()
{
    if (_destroyed) {
        *_destroyed = true;
    }
}

int FakeScriptEngine::sendEvent(ScriptEvent* evt)
{
    Received r{evt->type, nullptr, 0, 0, 0.0f};
    switch (evt->type) {
    case kNodeEvent: {
        auto* data = static_cast<BasicScriptData*>(evt->data);
        r.object = data->nativeObject;
        r.code = *static_cast<int*>(data->value);
        break;
    }
    case kScheduleEvent: {
        auto* data = static_cast<SchedulerScriptData*>(evt->data);
        r.handler = data->handler;
        r.elapse = data->elapse;
        r.object = data->node;
        break;
    }
    case kActionEvent: {
        auto* data = static_cast<ActionObjectScriptData*>(evt->data);
        r.object = data->nativeObject;
        r.code = *data->eventType;
        break;
    }
    default:
        break;
    }
    events.push_back(r);
    if (onEvent) {
        onEvent(r);
    }
    return (evt->type >= 0 && evt->type <= 9) ? 1 : 0;
}

FakeScriptEngine* FakeScriptEngine::install()
{
    auto* engine = new FakeScriptEngine();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    return engine;
}

} // namespace fw::test
