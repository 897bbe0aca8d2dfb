/*
 * Maps editor class names to loaders and holds one reference to each loader entered. Loaders come
 * in through registerLoader, are lent out by findLoader with their count unchanged, and leave when
 * clearLoaders empties the map. The first loader under a name wins, so code that wants its own
 * loader for a built-in name has to register it before registerDefaultLoaders runs on that
 * library.
 */
#include "editor-support/scenebuilder/NodeLoaderLibrary.h"

#include <new>

#include "base/fwCreate.h"
#include "editor-support/scenebuilder/ControlButtonLoader.h"
#include "editor-support/scenebuilder/LabelBMFontLoader.h"
#include "editor-support/scenebuilder/LabelTTFLoader.h"
#include "editor-support/scenebuilder/LayerColorLoader.h"
#include "editor-support/scenebuilder/LayerGradientLoader.h"
#include "editor-support/scenebuilder/LayerLoader.h"
#include "editor-support/scenebuilder/MenuItemImageLoader.h"
#include "editor-support/scenebuilder/MenuLoader.h"
#include "editor-support/scenebuilder/NodeLoader.h"
#include "editor-support/scenebuilder/ParticleSystemQuadLoader.h"
#include "editor-support/scenebuilder/SBFileLoader.h"
#include "editor-support/scenebuilder/Scale9SpriteLoader.h"
#include "editor-support/scenebuilder/ScrollViewLoader.h"
#include "editor-support/scenebuilder/SpriteLoader.h"

namespace scenebuilder {

NodeLoaderLibrary* NodeLoaderLibrary::create()
{
    return fw::createAutoreleased<NodeLoaderLibrary>();
}

NodeLoaderLibrary* NodeLoaderLibrary::getInstance()
{
    // The function-local static runs the lambda once, even if several threads make the first call
    // together. The reference that came with `new` is kept, so balanced retains and releases
    // elsewhere cannot destroy the library.
    static NodeLoaderLibrary* shared = [] {
        auto* library = new NodeLoaderLibrary();
        library->registerDefaultLoaders();
        return library;
    }();
    return shared;
}

void NodeLoaderLibrary::registerDefaultLoaders()
{
    // This loader arrives autoreleased, so the retain in registerLoader is what carries it past
    // the pool's next drain. Calling the method a second time changes nothing, since the names are
    // then taken.
    registerLoader("FWNode", fw::createAutoreleased<NodeLoader>());
    registerLoader("FWLayer", LayerLoader::create());
    registerLoader("FWLayerColor", LayerColorLoader::create());
    registerLoader("FWLayerGradient", LayerGradientLoader::create());
    registerLoader("FWSprite", SpriteLoader::create());
    registerLoader("FWLabelBMFont", LabelBMFontLoader::create());
    registerLoader("FWLabelTTF", LabelTTFLoader::create());
    registerLoader("FWScale9Sprite", Scale9SpriteLoader::create());
    registerLoader("FWScrollView", ScrollViewLoader::create());
    registerLoader("SBFile", SBFileLoader::create());
    registerLoader("FWMenu", MenuLoader::create());
    registerLoader("FWMenuItemImage", MenuItemImageLoader::create());
    registerLoader("FWControlButton", ControlButtonLoader::create());
    registerLoader("FWParticleSystemQuad", ParticleSystemQuadLoader::create());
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
    // Pairs with the release in clearLoaders.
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
    // With the flag unset the pointers go but their references stay, so the caller takes over the
    // duty to release the loaders.
    if (releaseLoaders) {
        for (auto& entry : _loaders) {
            entry.second->release();
        }
    }
    _loaders.clear();
}

} // namespace scenebuilder
