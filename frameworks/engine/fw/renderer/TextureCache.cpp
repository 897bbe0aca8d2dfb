/*
 * Loads pictures into textures and keeps them by full path or by a caller's key, holding one
 * reference to each until it is removed. An asynchronous request passes from the main thread
 * through _requestQueue to one loader thread, which only decodes, and back through _responseQueue
 * to addImageAsyncCallBack, which the scheduler runs to upload, cache and answer.
 * _asyncStructQueue lists the undelivered requests and is used without a lock, so only the main
 * thread may touch it; each of the other two queues has its own mutex. _asyncRefCount keeps the
 * delivery scheduled while requests are outstanding. waitForQuit ends the loader, and a later
 * request starts it again.
 */
#include "renderer/TextureCache.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <system_error>

#include "base/Scheduler.h"
#include "base/fwLog.h"
#include "base/fwMacros.h"
#include "platform/FileUtils.h"
#include "renderer/DirectorBridge.h"
#include "renderer/Texture2D.h"

namespace fw {

namespace {

std::string s_etc1AlphaFileSuffix = "@alpha";
TextureCache::NinePatchCapInsetReader s_ninePatchReader = nullptr;

// A texture uploaded from image in format, with its creation reference;
// null when it cannot be made.
Texture2D* textureFromImage(Image* image, PixelFormat format)
{
    // The caller owns the one reference this returns; on failure it is released here, which also
    // frees the half-made texture.
    auto* texture = new (std::nothrow) Texture2D();
    if (texture && !texture->initWithImage(image, format)) {
        texture->release();
        return nullptr;
    }
    return texture;
}

// A second texture holding the alpha channel of `texture`, made from the
// decoded companion image; nothing happens when it cannot be made.
void attachAlphaTexture(Texture2D* texture, Image* alphaImage, PixelFormat format)
{
    if (Texture2D* alphaTexture = textureFromImage(alphaImage, format)) {
        texture->setAlphaTexture(alphaTexture);
        // Drops the creation reference, so from here on the alpha texture lives by what
        // setAlphaTexture holds.
        alphaTexture->release();
    }
}

} // namespace

void TextureCache::setNinePatchCapInsetReader(NinePatchCapInsetReader reader)
{
    s_ninePatchReader = reader;
}

void TextureCache::setETC1AlphaFileSuffix(const std::string& suffix)
{
    s_etc1AlphaFileSuffix = suffix;
}

TextureCache::TextureCache() = default;

TextureCache::~TextureCache()
{
    // A thread object destroyed while its thread runs ends the process.
    waitForQuit();
    stopSchedule();
    // With the loader joined, every undelivered request is in this queue
    // (the other two only hold the same records). A waiting thread is told
    // to ask elsewhere; script callbacks are dropped with the cache.
    for (AsyncRequest* request : _asyncStructQueue) {
        if (request->awaited) {
            request->awaited(nullptr, true);
        }
        delete request;
    }
    // The other two queues hold pointers to records just deleted above, so they are cleared
    // without deleting anything again.
    _asyncStructQueue.clear();
    _requestQueue.clear();
    _responseQueue.clear();
    removeAllTextures();
}

std::string TextureCache::getDescription() const
{
    char buf[96];
    std::snprintf(buf, sizeof(buf), "<TextureCache | Number of textures = %d>", static_cast<int>(_textures.size()));
    return buf;
}

void TextureCache::applyNinePatch(const std::string& path, Image* image, Texture2D* texture)
{
    Rect capInsets;
    // The insets are used only when the reader reports that it found some. The reader is handed
    // the decoded image, so callers must run this before releasing it.
    if (s_ninePatchReader && s_ninePatchReader(path, image, &capInsets)) {
        texture->addSpriteFrameCapInset(nullptr, capInsets);
    }
}

Texture2D* TextureCache::addImage(const std::string& path)
{
    // The full path is the key, so different spellings that resolve to one file share one texture.
    // The pointer returned is borrowed: a caller that keeps it must retain it, or
    // removeUnusedTextures may free it.
    const std::string fullpath = FileUtils::getInstance()->fullPathForFilename(path);
    // Only a named picture that is missing is news: an empty name asked for
    // nothing, and a caller that has a fallback turns the notices off first.
    if (fullpath.empty() && (path.empty() || !FileUtils::getInstance()->isPopupNotify())) {
        return nullptr;
    }
    if (fullpath.empty()) {
        std::string folders;
        for (const std::string& folder : FileUtils::getInstance()->getSearchFolders()) {
            folders += (folders.empty() ? "" : ", ") + folder;
        }
        log("TextureCache: cannot load \"%s\": it is in none of the search folders (%s)", path.c_str(),
            folders.c_str());
        return nullptr;
    }
    auto it = _textures.find(fullpath);
    if (it != _textures.end()) {
        return it->second;
    }

    auto* image = new (std::nothrow) Image();
    if (!image) {
        return nullptr;
    }
    if (!image->initWithImageFile(fullpath)) {
        image->release();
        return nullptr;
    }
    Texture2D* texture = textureFromImage(image, Texture2D::getDefaultAlphaPixelFormat());
    if (!texture) {
        image->release();
        return nullptr;
    }
    // The creation reference becomes the cache's.
    _textures.emplace(fullpath, texture);

    // A compressed ETC texture carries no alpha: a companion file may.
    const std::string& suffix = s_etc1AlphaFileSuffix;
    if (image->getFileType() == Image::Format::ETC && !suffix.empty()) {
        // The suffix goes after the whole name, extension included: "a.pkm" with "@alpha" looks
        // for "a.pkm@alpha". A companion that is missing or unreadable leaves the texture usable
        // without alpha.
        const std::string alphaPath = path + suffix;
        if (FileUtils::getInstance()->isFileExist(alphaPath)) {
            if (auto* alphaImage = new (std::nothrow) Image()) {
                if (alphaImage->initWithImageFile(alphaPath)) {
                    attachAlphaTexture(texture, alphaImage, Texture2D::getDefaultAlphaPixelFormat());
                }
                alphaImage->release();
            }
        }
    }

    applyNinePatch(path, image, texture);
    image->release();
    return texture;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key)
{
    // The key is taken as given and not resolved to a path. A texture already under it wins and
    // the image is ignored, so a null image still serves as a lookup.
    auto it = _textures.find(key);
    if (it != _textures.end()) {
        return it->second;
    }
    if (!image) {
        return nullptr;
    }
    Texture2D* texture = textureFromImage(image, Texture2D::getDefaultAlphaPixelFormat());
    if (!texture) {
        return nullptr;
    }
    _textures.emplace(key, texture);
    return texture;
}

void TextureCache::addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback)
{
    queueImageAsync(path, callback, nullptr);
}

void TextureCache::addImageAsyncAwaited(const std::string& path, const AwaitedCallback& callback)
{
    queueImageAsync(path, nullptr, callback);
}

void TextureCache::queueImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback,
                                   const AwaitedCallback& awaited)
{
    // An answer given at once is never `stopped`: a caller may ask from
    // inside its own locks, and asks again only when told `stopped`.
    auto answerNow = [&callback, &awaited](Texture2D* texture) {
        if (callback) {
            callback(texture);
        }
        if (awaited) {
            awaited(texture, false);
        }
    };
    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string fullpath = fileUtils->fullPathForFilename(path);
    // An unresolved name must not be looked up, as an empty string could itself be a key given to
    // addImage with an image.
    auto it = fullpath.empty() ? _textures.end() : _textures.find(fullpath);
    if (it != _textures.end()) {
        answerNow(it->second);
        return;
    }
    if (fullpath.empty() || !fileUtils->isFileExist(fullpath)) {
        answerNow(nullptr);
        return;
    }

    // Results are delivered from the director's scheduler; without one they
    // never would be.
    Scheduler* scheduler = _scheduler;
    if (!scheduler) {
        DirectorBridge* director = DirectorBridge::get();
        scheduler = director ? director->getScheduler() : nullptr;
    }
    if (!scheduler) {
        log("TextureCache::addImageAsync: no scheduler to deliver \"%s\" on", path.c_str());
        answerNow(nullptr);
        return;
    }

    // Started on first use, and again after waitForQuit ended it.
    if (!_loadingThread) {
        {
            // Cleared before the thread starts, or a loader begun after waitForQuit would see the
            // old flag and leave at once.
            std::lock_guard<std::mutex> lock(_requestMutex);
            _needQuit = false;
        }
        try {
            // If the thread cannot start, the exception leaves _loadingThread null, so the next
            // request tries again.
            _loadingThread = new std::thread(&TextureCache::loadImage, this);
        } catch (const std::system_error& e) {
            log("TextureCache::addImageAsync: the loader thread cannot start (%s)", e.what());
            answerNow(nullptr);
            return;
        }
    }

    // Two requests for one file are both queued and decoded; the second finds the first's texture
    // in the cache at delivery and its own pixels are dropped. The pixel format and suffix are
    // passed along here, so the loader works from the request and not from the current settings.
    auto* request = new (std::nothrow)
        AsyncRequest(fullpath, callback, Texture2D::getDefaultAlphaPixelFormat(), s_etc1AlphaFileSuffix);
    if (!request) {
        answerNow(nullptr);
        return;
    }
    request->awaited = awaited;

    // The scheduler is retained for as long as the delivery is scheduled, and stopSchedule gives
    // it back. A non-null _scheduler means the delivery is already running, so it is not scheduled
    // twice.
    if (_asyncRefCount == 0 && !_scheduler) {
        scheduler->retain();
        _scheduler = scheduler;
        _scheduler->schedule(FW_SCHEDULE_SELECTOR(TextureCache::addImageAsyncCallBack), this, 0.0f, false);
    }
    ++_asyncRefCount;

    // Recorded before the loader can see the request, so every request in its hands is also listed
    // for unbinding and for the destructor.
    _asyncStructQueue.push_back(request);
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        _requestQueue.push_back(request);
    }
    _sleepCondition.notify_one();
}

void TextureCache::loadImage()
{
    for (;;) {
        AsyncRequest* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(_requestMutex);
            // The condition is tested before sleeping and after each wake, so a notice sent while
            // the loader was decoding is not lost and a spurious wake does no harm. The quit is
            // checked first and wins over requests still queued.
            _sleepCondition.wait(lock, [this] { return _needQuit || !_requestQueue.empty(); });
            if (_needQuit) {
                break;
            }
            request = _requestQueue.front();
            _requestQueue.pop_front();
        }

        // Decoding only: textures are made on the main thread, which owns GL.
        request->loadSuccess = request->image.initWithImageFileThreadSafe(request->filename);
        if (request->loadSuccess && request->image.getFileType() == Image::Format::ETC &&
            !request->alphaSuffix.empty()) {
            const std::string alphaFile = request->filename + request->alphaSuffix;
            FileUtils* fileUtils = FileUtils::getInstance();
            if (fileUtils && fileUtils->isFileExist(alphaFile)) {
                // The result is not kept; delivery looks at the companion's file type instead.
                request->imageAlpha.initWithImageFileThreadSafe(alphaFile);
            }
        }

        // Failed decodes are passed on too, since each request must be answered and counted down.
        // A request being decoded when the quit arrives still gets here before the loop ends.
        std::lock_guard<std::mutex> lock(_responseMutex);
        _responseQueue.push_back(request);
    }
}

void TextureCache::addImageAsyncCallBack(float /*dt*/)
{
    for (;;) {
        AsyncRequest* request = nullptr;
        {
            // Held only while one request is taken. The callbacks below may call back into the
            // cache, and waitForQuit locks this same mutex.
            std::lock_guard<std::mutex> lock(_responseMutex);
            if (_responseQueue.empty()) {
                break;
            }
            request = _responseQueue.front();
            _responseQueue.pop_front();
        }
        // One loader serves the requests in order, so this is the oldest
        // outstanding record.
        auto record = std::find(_asyncStructQueue.begin(), _asyncStructQueue.end(), request);
        if (record != _asyncStructQueue.end()) {
            _asyncStructQueue.erase(record);
        }

        Texture2D* texture = nullptr;
        bool stopped = false;
        auto it = _textures.find(request->filename);
        // The cache is asked first: the file may have been loaded by addImage or an earlier
        // request in the meantime, and then even a stopped or failed request gets its texture.
        if (it != _textures.end()) {
            texture = it->second;
        } else if (request->stopped) {
            stopped = true;
        } else if (request->loadSuccess) {
            // Decoded but not uploaded: nothing is reported rather than a
            // cached texture that can never draw.
            texture = textureFromImage(&request->image, request->pixelFormat);
            if (texture) {
                applyNinePatch(request->filename, &request->image, texture);
                _textures.emplace(request->filename, texture);
                if (request->imageAlpha.getFileType() == Image::Format::ETC) {
                    attachAlphaTexture(texture, &request->imageAlpha, request->pixelFormat);
                }
            }
        }

        // Called for failures as well, with null, so a caller waiting on several pictures can
        // still count them off.
        if (request->callback) {
            request->callback(texture);
        }
        if (request->awaited) {
            request->awaited(texture, stopped);
        }
        delete request;
        // Lowered only after the callbacks. If the last request's callback queues another, the
        // count goes from 1 to 2 and back to 1, and the delivery stays scheduled; lowered earlier,
        // it would pass through zero.
        --_asyncRefCount;
    }
    if (_asyncRefCount == 0) {
        stopSchedule();
    }
}

void TextureCache::stopSchedule()
{
    // Null means nothing is scheduled, so calling this twice is harmless. The pointer is cleared
    // so that the next request schedules the delivery afresh.
    if (_scheduler) {
        _scheduler->unschedule(FW_SCHEDULE_SELECTOR(TextureCache::addImageAsyncCallBack), this);
        _scheduler->release();
        _scheduler = nullptr;
    }
}

void TextureCache::unbindImageAsync(const std::string& path)
{
    if (_asyncStructQueue.empty()) {
        return;
    }
    const std::string fullpath = FileUtils::getInstance()->fullPathForFilename(path);
    // Only the plain callback is dropped: the picture is still decoded and cached, and an awaited
    // callback is still answered. A name that resolves to nothing matches no request, as none is
    // queued with an empty path.
    for (AsyncRequest* request : _asyncStructQueue) {
        if (request->filename == fullpath) {
            request->callback = nullptr;
        }
    }
}

void TextureCache::unbindAllImageAsync()
{
    for (AsyncRequest* request : _asyncStructQueue) {
        request->callback = nullptr;
    }
}

TextureCache::TextureMap::const_iterator TextureCache::findByKey(const std::string& key) const
{
    // The key as written comes first, for textures added from an image under a name that is no
    // file; only then is it resolved as a path.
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
    // A linear search by pointer. What comes back is the key, which is a file path only if the
    // texture was loaded from a file.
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
            // The entry goes before the reference, so the map never holds a pointer to a destroyed
            // texture. Other owners keep theirs, but the next addImage for that file makes a
            // separate texture.
            _textures.erase(it);
            texture->release();
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key)
{
    auto it = findByKey(key);
    if (it != _textures.end()) {
        Texture2D* texture = it->second;
        _textures.erase(it);
        texture->release();
    }
}

void TextureCache::removeAllTextures()
{
    TextureMap textures;
    // Swapped out first, so the cache is already empty while the textures are being destroyed.
    textures.swap(_textures);
    for (auto& entry : textures) {
        entry.second->release();
    }
}

void TextureCache::removeUnusedTextures()
{
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 is the cache's own reference, so nobody else retains the texture. Code
        // holding a bare pointer does not show in the count.
        if (it->second->getReferenceCount() == 1) {
            Texture2D* texture = it->second;
            it = _textures.erase(it);
            texture->release();
        } else {
            ++it;
        }
    }
}

bool TextureCache::reloadTexture(const std::string& fileName)
{
    const std::string fullpath = FileUtils::getInstance()->fullPathForFilename(fileName);
    if (fullpath.empty()) {
        return false;
    }
    auto it = _textures.find(fullpath);
    if (it == _textures.end()) {
        return addImage(fullpath) != nullptr;
    }
    auto* image = new (std::nothrow) Image();
    if (!image) {
        return false;
    }
    // The new pixels go into the existing object, so everyone who holds the texture sees them
    // without asking the cache again.
    const bool reloaded = image->initWithImageFile(fullpath) && it->second->initWithImage(image);
    image->release();
    return reloaded;
}

void TextureCache::renameTextureWithKey(const std::string& srcName, const std::string& dstName)
{
    auto it = findByKey(srcName);
    if (it == _textures.end()) {
        return;
    }
    // Copied, because the entry that owns this string is erased below.
    const std::string srcKey = it->first;
    Texture2D* texture = it->second;
    const std::string dstKey = FileUtils::getInstance()->fullPathForFilename(dstName);

    auto* image = new (std::nothrow) Image();
    if (!image) {
        return;
    }
    if (!image->initWithImageFile(dstName)) {
        image->release();
        return;
    }
    const bool reinitialised = texture->initWithImage(image);
    image->release();
    // The key changes only once the texture has taken the new picture. When both names resolve to
    // one key, the call amounts to a reload.
    if (!reinitialised || srcKey == dstKey) {
        return;
    }

    if (_textures.find(dstKey) == _textures.end()) {
        // The cache's reference moves with the texture.
        _textures.emplace(dstKey, texture);
        _textures.erase(srcKey);
    } else {
        // The destination keeps its own texture; the source's reference has
        // nowhere to go and is dropped rather than leaked.
        _textures.erase(srcKey);
        texture->release();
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
                // snprintf returns the length it needed, not what it wrote. With 4000 used and 200
                // needed it writes 95 characters, and the sum is cut back to 4095, after which
                // further lines are skipped, the totals included.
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
        // Size of the base image: 512 x 512 at 32 bits is 1048576 bytes, printed as 1024 KB.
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
    // Taken with the quit, so the loader starts none of them.
    std::deque<AsyncRequest*> notStarted;
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        _needQuit = true;
        notStarted.swap(_requestQueue);
    }
    if (!notStarted.empty()) {
        log("TextureCache: the loader stopped before reading %zu pictures; their requests get no texture",
            notStarted.size());
    }
    _sleepCondition.notify_one();
    if (_loadingThread) {
        if (_loadingThread->joinable()) {
            // The response mutex must not be held here: the loader may still need it to hand over
            // its last picture, and the join would then never return.
            _loadingThread->join();
        }
        delete _loadingThread;
        _loadingThread = nullptr;
    }
    // After the join the one being read is answered first: the order holds.
    // The delivery is still scheduled, as they are still counted.
    std::lock_guard<std::mutex> lock(_responseMutex);
    for (AsyncRequest* request : notStarted) {
        // Lets an awaiting caller tell a request that was never read from a picture that failed,
        // and ask again.
        request->stopped = true;
        _responseQueue.push_back(request);
    }
}

} // namespace fw
