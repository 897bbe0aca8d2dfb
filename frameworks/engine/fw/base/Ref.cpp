#include "base/Ref.h"

#include <atomic>

#include "base/AutoreleasePool.h"
#include "base/ScriptSupport.h"

namespace fw {

namespace {
// Loaders on worker threads make objects too (a model bundle's reader), so
// the counter is atomic.
std::atomic<unsigned int> g_lastScriptId{0};
} // namespace

unsigned int peekNextScriptId()
{
    return g_lastScriptId.load() + 1;
}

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
