#include "editor-support/scenebuilder/NodeLoaderLibrary.h"

#include <new>

#include "editor-support/scenebuilder/NodeLoader.h"

namespace scenebuilder {

NodeLoaderLibrary* NodeLoaderLibrary::create()
{
    auto* library = new (std::nothrow) NodeLoaderLibrary();
    if (library != nullptr) {
        library->autorelease();
    }
    return library;
}

NodeLoaderLibrary::~NodeLoaderLibrary()
{
    clearLoaders(true);
}

void NodeLoaderLibrary::registerLoader(const std::string& className, NodeLoader* loader)
{
    if (loader == nullptr || _loaders.count(className) != 0) {
        return;
    }
    loader->retain();
    _loaders.emplace(className, loader);
}

NodeLoader* NodeLoaderLibrary::findLoader(const std::string& className) const
{
    auto it = _loaders.find(className);
    return it != _loaders.end() ? it->second : nullptr;
}

void NodeLoaderLibrary::clearLoaders(bool releaseLoaders)
{
    if (releaseLoaders) {
        for (auto& entry : _loaders) {
            entry.second->release();
        }
    }
    _loaders.clear();
}

} // namespace scenebuilder
