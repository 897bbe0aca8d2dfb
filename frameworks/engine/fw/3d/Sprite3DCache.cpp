/*
 * Keeps one lazily made shared map from key to owned model entry; lookups lend out raw pointers
 * that stay valid until that entry is removed.
 */
#include "3d/Sprite3DCache.h"

#include <utility>

namespace fw {

Sprite3DCache* Sprite3DCache::s_instance = nullptr;

Sprite3DCache* Sprite3DCache::getInstance()
{
    if (!s_instance) {
        s_instance = new Sprite3DCache();
    }
    return s_instance;
}

void Sprite3DCache::destroyInstance()
{
    if (s_instance) {
        s_instance->removeAllSprite3DData();
        delete s_instance;
        s_instance = nullptr;
    }
}

bool Sprite3DCache::addEntry(const std::string& key, std::unique_ptr<Sprite3DCacheEntry> entry)
{
    // The first entry under a key wins: a refused one is destroyed on return, because the
    // parameter owns it, and pointers from findEntry stay good.
    if (!entry || _entries.count(key) != 0) {
        return false;
    }
    _entries.emplace(key, std::move(entry));
    return true;
}

Sprite3DCacheEntry* Sprite3DCache::findEntry(const std::string& key) const
{
    auto found = _entries.find(key);
    return found == _entries.end() ? nullptr : found->second.get();
}

void Sprite3DCache::removeSprite3DData(const std::string& key)
{
    _entries.erase(key);
}

void Sprite3DCache::removeAllSprite3DData()
{
    _entries.clear();
}

} // namespace fw
