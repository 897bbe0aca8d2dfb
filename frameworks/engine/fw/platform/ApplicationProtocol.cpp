/*
 * Ends the shared script engine holder and the autorelease pools with the application.
 */
#include "platform/ApplicationProtocol.h"

#include "base/AutoreleasePool.h"
#include "base/ScriptSupport.h"

namespace fw {

ApplicationProtocol::~ApplicationProtocol()
{
    ScriptEngineManager::destroyInstance();
    PoolManager::destroyInstance();
}

} // namespace fw
