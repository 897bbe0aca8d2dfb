/*
 * Turns each event sent to the fake into one flat Received record, so a test can check what a
 * script would have been told. sendEvent reads the event's untyped data by its kind, stores the
 * record, runs the test's hook and then picks the answer. An engine made by install belongs to the
 * script engine manager, and its destructor reports the deletion through the flag given to the
 * constructor, if there was one.
 */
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
    // Fields that a kind does not fill stay null, zero or empty; a kind with no case below is
    // still recorded.
    Received r{evt->type, nullptr, 0, 0, 0.0f, nullptr, {}};
    switch (evt->type) {
    case kNodeEvent: {
        auto* data = static_cast<BasicScriptData*>(evt->data);
        r.object = data->nativeObject;
        r.code = *static_cast<int*>(data->value);
        break;
    }
    case kMenuClickedEvent: {
        auto* data = static_cast<BasicScriptData*>(evt->data);
        r.object = data->nativeObject;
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
    case kTouchEvent: {
        auto* data = static_cast<TouchScriptData*>(evt->data);
        r.object = data->nativeObject;
        r.code = data->actionType;
        r.value = data->touch;
        break;
    }
    case kTouchesEvent: {
        auto* data = static_cast<TouchesScriptData*>(evt->data);
        r.object = data->nativeObject;
        r.code = data->actionType;
        // Only the first touch is kept. The check is needed because front() on an empty list is
        // undefined.
        r.value = data->touches.empty() ? nullptr : data->touches.front();
        break;
    }
    case kKeypadEvent: {
        auto* data = static_cast<KeypadScriptData*>(evt->data);
        r.object = data->nativeObject;
        r.code = data->actionType;
        break;
    }
    case kControlEvent: {
        auto* data = static_cast<BasicScriptData*>(evt->data);
        r.object = data->nativeObject;
        r.code = *static_cast<int*>(data->value);
        break;
    }
    case kAccelerometerEvent: {
        auto* data = static_cast<BasicScriptData*>(evt->data);
        r.object = data->nativeObject;
        // This keeps the sender's pointer, not a copy of the reading, so it must not be followed
        // once the sender's data is gone.
        r.value = data->value;
        break;
    }
    case kCommonEvent: {
        auto* data = static_cast<CommonScriptData*>(evt->data);
        r.object = data->eventSource;
        r.handler = data->handler;
        r.name = data->eventName;
        break;
    }
    default:
        break;
    }
    // Stored before the hook runs, so the hook finds its own event in the list. The hook gets the
    // local record, which stays valid if a nested event makes the list grow.
    events.push_back(r);
    if (onEvent) {
        onEvent(r);
    }
    // A reply of 0 counts as set. With the default -1 the kind decides: 9 answers 1, 10 answers 0.
    if (reply >= 0) {
        return reply;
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
