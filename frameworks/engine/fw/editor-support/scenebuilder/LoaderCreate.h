// The autoreleased loader every loader class's create hands out.
#pragma once

#include <new>

namespace scenebuilder {

template <class Loader>
Loader* createAutoreleased()
{
    auto* loader = new (std::nothrow) Loader();
    if (loader != nullptr) {
        loader->autorelease();
    }
    return loader;
}

} // namespace scenebuilder
