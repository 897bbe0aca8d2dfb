// The engine's cache of textures by key (an image file's full path, or a key
// the caller chooses for an image it decoded itself), so that everything that
// names the same image shares one GL texture. Files load on the caller's
// thread or on one loader thread whose results reach the main thread in
// request order. The director owns the one instance.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "base/Ref.h"
#include "math/Geometry.h"
#include "platform/Image.h"
#include "platform/PixelFormat.h"

namespace fw {

class Scheduler;
class Texture2D;

class TextureCache : public Ref {
public:
    // Reads the cap insets (in points) of a nine-patch image file. Answers
    // false when the path names no nine-patch image. The scene graph, which
    // owns the parser, installs it; without one no insets are read.
    using NinePatchCapInsetReader = bool (*)(const std::string& path, Image* image, Rect* capInsets);
    static void setNinePatchCapInsetReader(NinePatchCapInsetReader reader);

    // The name added to a compressed ETC file's path to find the file that
    // holds its alpha channel; empty switches the lookup off.
    static void setETC1AlphaFileSuffix(const std::string& suffix);

    TextureCache();
    // Releases every cached texture; stops and joins the loader thread when
    // it still runs, and drops requests that were not delivered.
    ~TextureCache() override;

    virtual std::string getDescription() const;

    // The texture for the file, cached under its full path; null when the
    // file cannot be found, decoded or uploaded. The cache keeps the
    // reference: the result is not autoreleased.
    Texture2D* addImage(const std::string& path);
    // The texture cached under the key, or a new one made from the image and
    // cached under the key unchanged; null when the texture cannot be made.
    Texture2D* addImage(Image* image, const std::string& key);

    // Decodes the file on the loader thread and calls back on the main thread
    // (from the director's scheduler) with the texture or null. Callbacks come
    // in request order; a cached file or a missing one calls back at once.
    virtual void addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback);
    // The pending requests for the file still load and cache, without callback.
    // Awaited requests keep theirs.
    virtual void unbindImageAsync(const std::string& path);
    virtual void unbindAllImageAsync();

    // The answer to an awaited request. `stopped` is true, with no texture,
    // when the loader was stopped (waitForQuit) or the cache released before
    // the file was read: the file may well load, and asking again starts a
    // new loader.
    using AwaitedCallback = std::function<void(Texture2D* texture, bool stopped)>;
    // As addImageAsync, for engine code that holds a thread of its own until
    // the answer comes: the callback is called exactly once, on the main
    // thread, whatever scripts unbind meanwhile; also from the cache's
    // release, told `stopped`, when it comes first (it must not use the
    // cache then).
    virtual void addImageAsyncAwaited(const std::string& path, const AwaitedCallback& callback);

    // The key unchanged first, then its full path.
    Texture2D* getTextureForKey(const std::string& key) const;
    // The key of the first entry holding the texture, or "".
    std::string getTextureFilePath(Texture2D* texture) const;

    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Drops every texture that only the cache holds.
    void removeUnusedTextures();

    // Uploads the file again into its cached texture (or caches it).
    bool reloadTexture(const std::string& fileName);
    // Re-initialises the texture cached under the source key from the
    // destination file and moves it to the destination's full path.
    void renameTextureWithKey(const std::string& srcName, const std::string& dstName);

    // One line per texture and a summary line.
    std::string getCachedTextureInfo() const;

    // Ends the loader thread once it has read the file in hand, and joins it.
    // The requests it had not started are answered with null (awaited ones
    // as stopped) in the next delivery, in request order; a later request
    // starts a new loader.
    void waitForQuit();

    // Run by the scheduler on the main thread while requests are pending:
    // turns decoded images into textures and calls back, in request order.
    void addImageAsyncCallBack(float dt);

    // One asynchronous request, owned by the cache until it is delivered.
    struct AsyncRequest {
        AsyncRequest(const std::string& fileName, const std::function<void(Texture2D*)>& callback,
                     PixelFormat pixelFormat, const std::string& alphaSuffix)
            : filename(fileName), callback(callback), pixelFormat(pixelFormat), alphaSuffix(alphaSuffix)
        {
        }
        std::string filename;
        std::function<void(Texture2D*)> callback;
        AwaitedCallback awaited;
        Image image;
        Image imageAlpha;
        PixelFormat pixelFormat;
        // Taken at request time: the loader thread must not read the
        // process-wide setting while the main thread may change it.
        std::string alphaSuffix;
        bool loadSuccess = false;
        // The loader was stopped before it read the file.
        bool stopped = false;
    };

private:
    using TextureMap = std::unordered_map<std::string, Texture2D*>;

    TextureMap::const_iterator findByKey(const std::string& key) const;
    // Both kinds of asynchronous request; one of the callbacks is set.
    void queueImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback,
                         const AwaitedCallback& awaited);
    void loadImage();
    void stopSchedule();
    // The texture-wide cap insets of a nine-patch file, when it is one.
    static void applyNinePatch(const std::string& path, Image* image, Texture2D* texture);

    std::thread* _loadingThread = nullptr;
    std::deque<AsyncRequest*> _requestQueue;
    std::deque<AsyncRequest*> _responseQueue;
    std::mutex _requestMutex;
    std::mutex _responseMutex;
    std::condition_variable _sleepCondition;
    bool _needQuit = false;
    int _asyncRefCount = 0;
    TextureMap _textures;

    // Every outstanding request in request order (main thread only).
    std::deque<AsyncRequest*> _asyncStructQueue;
    // The scheduler the delivery runs on, held while it is scheduled so that
    // it can be unscheduled whatever the director tears down first.
    Scheduler* _scheduler = nullptr;
};

} // namespace fw
