/*
 * Holds the installed script engine and turns node and action events into ScriptEvent objects for
 * it. Each send function first fetches the engine through peekScriptEngine and gives up quietly
 * when there is none.
 */
#include "base/ScriptSupport.h"

#include "base/SharedInstance.h"

namespace fw {

namespace {
LazyInstance<ScriptEngineManager> s_scriptEngineManager;
} // namespace

ScriptEngineManager* ScriptEngineManager::getInstance()
{
    return s_scriptEngineManager.get();
}

void ScriptEngineManager::destroyInstance()
{
    s_scriptEngineManager.destroy();
}

ScriptEngineProtocol* ScriptEngineManager::peekScriptEngine()
{
    // Null means either no manager or a manager without an engine; callers treat both alike.
    const ScriptEngineManager* manager = s_scriptEngineManager.peek();
    return manager ? manager->_scriptEngine : nullptr;
}

ScriptEngineManager::~ScriptEngineManager()
{
    removeScriptEngine();
}

void ScriptEngineManager::setScriptEngine(ScriptEngineProtocol* engine)
{
    // The manager owns its engine, so setting the same one again would otherwise delete it and
    // keep a dangling pointer.
    if (_scriptEngine == engine) {
        return;
    }
    removeScriptEngine();
    _scriptEngine = engine;
}

void ScriptEngineManager::removeScriptEngine()
{
    // Clear the pointer before deleting: objects dying inside the engine's
    // destructor must not call back into a half-destroyed engine.
    ScriptEngineProtocol* old = _scriptEngine;
    _scriptEngine = nullptr;
    delete old;
}

void ScriptEngineManager::sendNodeEvent(Ref* node, int action)
{
    ScriptEngineProtocol* engine = peekScriptEngine();
    if (!engine) {
        return;
    }
    // The event points at locals and at the action parameter, so it is valid only until this call
    // returns.
    BasicScriptData data(node, &action);
    ScriptEvent event(kNodeEvent, &data);
    engine->sendEvent(&event);
}

bool ScriptEngineManager::sendNodeEventToLua(Ref* node, int action)
{
    ScriptEngineProtocol* engine = peekScriptEngine();
    // During a script call the event is dropped, not queued.
    if (!engine || engine->isInScriptCall()) {
        return false;
    }
    BasicScriptData data(node, &action);
    ScriptEvent event(kNodeEvent, &data);
    return engine->sendEvent(&event) != 0;
}

bool ScriptEngineManager::sendNodeEventClearingScriptCall(Ref* node, int action)
{
    ScriptEngineProtocol* engine = peekScriptEngine();
    if (!engine) {
        return false;
    }
    // The flag suppresses one event: this call clears it and sends nothing, and the next call
    // sends unless the flag was set again.
    if (engine->isInScriptCall()) {
        engine->setInScriptCall(false);
        return false;
    }
    BasicScriptData data(node, &action);
    ScriptEvent event(kNodeEvent, &data);
    return engine->sendEvent(&event) != 0;
}

// Sends even while the engine is in a script call; false also covers a zero result from the
// engine.
bool ScriptEngineManager::sendActionEvent(Ref* action, int eventType, void* param)
{
    ScriptEngineProtocol* engine = peekScriptEngine();
    if (!engine) {
        return false;
    }
    ActionObjectScriptData data(action, &eventType, param);
    ScriptEvent event(kActionEvent, &data);
    return engine->sendEvent(&event) != 0;
}

} // namespace fw
