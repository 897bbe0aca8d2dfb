// The registry from an editor class name to the loader that makes its nodes.
#pragma once

#include <map>
#include <string>

#include "base/Ref.h"

namespace scenebuilder {

class NodeLoader;

class NodeLoaderLibrary : public fw::Ref {
public:
    static NodeLoaderLibrary* create();
    // The shared library, made with the default loaders on first use and
    // kept for the rest of the process.
    static NodeLoaderLibrary* getInstance();

    NodeLoaderLibrary() = default;
    // Clears the registry, releasing every loader.
    ~NodeLoaderLibrary() override;

    // Retains the loader under the name; a name already held keeps its first
    // loader. A null loader is not entered.
    void registerLoader(const std::string& className, NodeLoader* loader);
    // The loader registered under the name, or null.
    NodeLoader* findLoader(const std::string& className) const;
    // Registers one loader of each built-in editor class under its name.
    void registerDefaultLoaders();
    // Empties the registry, releasing every loader when the flag is set.
    void clearLoaders(bool releaseLoaders);

private:
    std::map<std::string, NodeLoader*> _loaders;
};

} // namespace scenebuilder
