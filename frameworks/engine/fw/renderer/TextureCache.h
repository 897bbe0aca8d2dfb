// The engine's cache of textures by key (an image file's full path, or a key
// the caller chooses for an image it decoded itself), so that everything that
// names the same image shares one GL texture. The director owns the one
// instance.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "base/Ref.h"

namespace fw {

class Image;
class Texture2D;

class TextureCache : public Ref {
public:
    TextureCache();
    // Releases every cached texture. When the loader thread was started,
    // waitForQuit must have run first.
    ~TextureCache() override;

    virtual std::string getDescription() const;

    // The texture cached under the key, or a new one made from the image and
    // cached under the key unchanged; null when the texture cannot be made.
    // The cache keeps the reference: the result is not autoreleased.
    Texture2D* addImage(Image* image, const std::string& key);

    // The key unchanged first, then its full path.
    Texture2D* getTextureForKey(const std::string& key) const;
    // The key of the first entry holding the texture, or "".
    std::string getTextureFilePath(Texture2D* texture) const;

    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Drops every texture that only the cache holds.
    void removeUnusedTextures();

    // One line per texture and a summary line.
    std::string getCachedTextureInfo() const;

    // Tells the loader thread to end and, when it was started, joins it.
    void waitForQuit();

private:
    std::unordered_map<std::string, Texture2D*>::const_iterator findByKey(const std::string& key) const;

    std::thread* _loadingThread = nullptr;
    std::mutex _requestMutex;
    std::condition_variable _sleepCondition;
    bool _needQuit = false;
    std::unordered_map<std::string, Texture2D*> _textures;
};

} // namespace fw
