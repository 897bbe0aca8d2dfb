#include "renderer/TextureCache.h"

#include <cstdio>
#include <new>

#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"

namespace fw {

TextureCache::TextureCache() = default;

TextureCache::~TextureCache()
{
    for (auto& entry : _textures) {
        entry.second->release();
    }
    _textures.clear();
    delete _loadingThread;
}

std::string TextureCache::getDescription() const
{
    char buf[96];
    std::snprintf(buf, sizeof(buf), "<TextureCache | Number of textures = %d>", static_cast<int>(_textures.size()));
    return buf;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key)
{
    auto it = _textures.find(key);
    if (it != _textures.end()) {
        return it->second;
    }
    if (!image) {
        return nullptr;
    }
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) {
        return nullptr;
    }
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    // The creation reference becomes the cache's.
    _textures.emplace(key, texture);
    return texture;
}

std::unordered_map<std::string, Texture2D*>::const_iterator TextureCache::findByKey(const std::string& key) const
{
    auto it = _textures.find(key);
    if (it == _textures.end()) {
        it = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    }
    return it;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const
{
    auto it = findByKey(key);
    return it != _textures.end() ? it->second : nullptr;
}

std::string TextureCache::getTextureFilePath(Texture2D* texture) const
{
    for (const auto& entry : _textures) {
        if (entry.second == texture) {
            return entry.first;
        }
    }
    return "";
}

void TextureCache::removeTexture(Texture2D* texture)
{
    if (!texture) {
        return;
    }
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second == texture) {
            texture->release();
            _textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key)
{
    auto it = findByKey(key);
    if (it != _textures.end()) {
        it->second->release();
        _textures.erase(it);
    }
}

void TextureCache::removeAllTextures()
{
    for (auto& entry : _textures) {
        entry.second->release();
    }
    _textures.clear();
}

void TextureCache::removeUnusedTextures()
{
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

std::string TextureCache::getCachedTextureInfo() const
{
    char buffer[4096];
    size_t used = 0;
    unsigned int count = 0;
    unsigned int totalBytes = 0;
    auto append = [&](const char* format, auto... args) {
        if (used < sizeof(buffer) - 1) {
            int n = std::snprintf(buffer + used, sizeof(buffer) - used, format, args...);
            if (n > 0) {
                used += static_cast<size_t>(n);
                if (used > sizeof(buffer) - 1) {
                    used = sizeof(buffer) - 1;
                }
            }
        }
    };
    for (const auto& entry : _textures) {
        Texture2D* tex = entry.second;
        const unsigned int bpp = tex->getBitsPerPixelForFormat();
        const unsigned int wide = static_cast<unsigned int>(tex->getPixelsWide());
        const unsigned int high = static_cast<unsigned int>(tex->getPixelsHigh());
        const unsigned int bytes = wide * high * bpp / 8;
        totalBytes += bytes;
        ++count;
        append("\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n", entry.first.c_str(),
               static_cast<unsigned long>(tex->getReferenceCount()), static_cast<unsigned long>(tex->getName()),
               static_cast<unsigned long>(wide), static_cast<unsigned long>(high), static_cast<long>(bpp),
               static_cast<unsigned long>(bytes / 1024));
    }
    append("TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n", static_cast<long>(count),
           static_cast<unsigned long>(totalBytes / 1024), totalBytes / (1024.0f * 1024.0f));
    return std::string(buffer, used);
}

void TextureCache::waitForQuit()
{
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        _needQuit = true;
    }
    _sleepCondition.notify_one();
    if (_loadingThread && _loadingThread->joinable()) {
        _loadingThread->join();
    }
}

} // namespace fw
