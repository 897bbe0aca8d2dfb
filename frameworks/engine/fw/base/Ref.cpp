#include "base/Ref.h"

#include "base/AutoreleasePool.h"
#include "base/ScriptSupport.h"

namespace fw {

namespace {
// Script ids are only handed out on the main thread; no lock is taken.
unsigned int g_lastScriptId = 0;
} // namespace

unsigned int peekNextScriptId() { return g_lastScriptId + 1; }

Ref::Ref()
{
    _ID = ++g_lastScriptId;
}

Ref::~Ref()
{
    ScriptEngineProtocol* engine = ScriptEngineManager::peekScriptEngine();
    if (!engine) {
        return;
    }
    if (_luaID != 0) {
        engine->removeScriptObjectByObject(this);
    } else if (engine->getScriptType() == kScriptTypeJavascript) {
        engine->removeScriptObjectByObject(this);
    }
}

void Ref::retain()
{
    ++_referenceCount;
}

void Ref::release()
{
    --_referenceCount;
    if (_referenceCount == 0) {
        delete this;
    }
}

Ref* Ref::autorelease()
{
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

} // namespace fw
