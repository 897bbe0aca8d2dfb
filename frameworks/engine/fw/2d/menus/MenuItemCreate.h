// The create idiom of the menu items, for their own sources: a new item of
// class Item, initialised by init (a callable taking the item), autoreleased,
// or null (and released) when initialisation fails.
#pragma once

#include <new>

namespace fw {

template <class Item, class Init>
Item* makeMenuItem(Init init)
{
    auto* item = new (std::nothrow) Item();
    if (item && init(item)) {
        item->autorelease();
        return item;
    }
    if (item) {
        item->release();
    }
    return nullptr;
}

} // namespace fw
