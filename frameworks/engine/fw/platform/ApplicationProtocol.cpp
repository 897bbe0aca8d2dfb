#include "platform/ApplicationProtocol.h"

#include "base/AutoreleasePool.h"
#include "base/ScriptSupport.h"
#include "app/Application.h"

namespace fw {

// Kept here, below the scene graph, so the director can find the application
// without linking the application layer above it.
Application* Application::s_sharedApplication = nullptr;

ApplicationProtocol::~ApplicationProtocol()
{
    ScriptEngineManager::destroyInstance();
    PoolManager::destroyInstance();
}

} // namespace fw
