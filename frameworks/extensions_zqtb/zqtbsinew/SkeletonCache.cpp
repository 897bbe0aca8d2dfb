#include "SkeletonCache.h"

#include "SkeletonExtend.h"

#include <system_error>
#include <utility>
#include <vector>

#include "2d/core/Director.h"
#include "base/Scheduler.h"
#include "base/fwLog.h"
#include "platform/FileUtils.h"
#include "renderer/DirectorBridge.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace {

bool handOff(const std::string& path, sinew::snAtlasPage* page, const sinew::snPageTextureLoaded& onLoaded)
{
    return SkeletonCache::getInstance()->loadTextureOnMainThread(path, page, onLoaded);
}

bool handOffRelease(fw::Texture2D* texture)
{
    return SkeletonCache::getInstance()->releaseTextureOnMainThread(texture);
}

} // namespace

SkeletonCache* SkeletonCache::getInstance()
{
    // Never destroyed: loader threads may still be running at exit.
    static SkeletonCache* instance = new SkeletonCache();
    return instance;
}

namespace {

fw::Scheduler* directorScheduler()
{
    fw::DirectorBridge* director = fw::DirectorBridge::get();
    return director ? director->getScheduler() : nullptr;
}

} // namespace

SkeletonCache::SkeletonCache()
{
    scheduleOn(directorScheduler());
    fw::Director::addCacheHook(nullptr, &SkeletonCache::onDirectorReset);
    sinew::snAtlas_setPageTextureHandoff(handOff);
    sinew::snAtlas_setPageTextureReleaseHandoff(handOffRelease);
}

SkeletonCache::~SkeletonCache() = default;

void SkeletonCache::scheduleOn(fw::Scheduler* scheduler)
{
    // Held first: the scheduler may be the one released below.
    if (scheduler) {
        scheduler->retain();
    }
    if (_scheduler) {
        _scheduler->unschedule(FW_SCHEDULE_SELECTOR(SkeletonCache::update), this);
        _scheduler->release();
    }
    _scheduler = scheduler;
    if (_scheduler) {
        _scheduler->schedule(FW_SCHEDULE_SELECTOR(SkeletonCache::update), this, 0, false);
    }
}

void SkeletonCache::onDirectorReset()
{
    SkeletonCache* cache = getInstance();
    // Loads in flight are delivered after a restart too; after the
    // director's end, by the next director a load is asked under.
    cache->scheduleOn(directorScheduler());

    // The reset destroys the file reader next. A loader waiting for a page
    // stays waiting until an update after the reset; one still reading could
    // be left reading a destroyed reader, so the reset waits for it to reach
    // its next page, or its end.
    std::unique_lock<std::mutex> requests(cache->_requestMutex);
    const size_t reading = cache->loadersReading();
    if (reading == 0) {
        return;
    }
    requests.unlock();
    fw::log("SkeletonCache: the director's reset waits for the loader threads still reading their files (%zu)",
            reading);
    requests.lock();
    cache->_loaderSettled.wait(requests, [cache] { return cache->loadersReading() == 0; });
}

size_t SkeletonCache::loadersReading()
{
    size_t reading = 0;
    std::lock_guard<std::mutex> flags(_pageLoadedMutex);
    for (const auto& entry : _requests) {
        const AsyncRequest& request = entry.second;
        if (request.finished) {
            continue;
        }
        // False from the moment the loader queues a page until the main
        // thread has answered it; an older thread's entry is true.
        auto waiting = _pageLoaded.find(request.loaderThread);
        if (waiting == _pageLoaded.end() || waiting->second) {
            ++reading;
        }
    }
    return reading;
}

bool SkeletonCache::loadTextureOnMainThread(const std::string& path, sinew::snAtlasPage* page,
                                            const sinew::snPageTextureLoaded& onLoaded)
{
    const std::thread::id self = std::this_thread::get_id();
    {
        std::lock_guard<std::mutex> requests(_requestMutex);
        AsyncRequest* mine = requestOfThisLoader();
        if (!mine) {
            return false;
        }
        mine->pageRequests.push_back(PageTextureRequest{path, onLoaded, page, false});
        std::lock_guard<std::mutex> flags(_pageLoadedMutex);
        _pageLoaded[self] = false;
    }
    _loaderSettled.notify_all();
    // The flag is set under _waitMutex, so a completion can never slip in
    // between the test and the wait.
    std::unique_lock<std::mutex> wait(_waitMutex);
    _pageLoadedCondition.wait(wait, [this, self] {
        std::lock_guard<std::mutex> flags(_pageLoadedMutex);
        return _pageLoaded[self];
    });
    return true;
}

bool SkeletonCache::releaseTextureOnMainThread(fw::Texture2D* texture)
{
    std::lock_guard<std::mutex> requests(_requestMutex);
    AsyncRequest* mine = requestOfThisLoader();
    if (!mine) {
        return false;
    }
    mine->texturesToRelease.push_back(texture);
    return true;
}

SkeletonCache::AsyncRequest* SkeletonCache::requestOfThisLoader()
{
    const std::thread::id self = std::this_thread::get_id();
    for (auto& entry : _requests) {
        if (entry.second.loaderThread == self && !entry.second.finished) {
            return &entry.second;
        }
    }
    return nullptr;
}

void SkeletonCache::pageLoaded(std::thread::id loaderThread)
{
    {
        std::lock_guard<std::mutex> wait(_waitMutex);
        std::lock_guard<std::mutex> flags(_pageLoadedMutex);
        _pageLoaded[loaderThread] = true;
    }
    _pageLoadedCondition.notify_all();
}

bool SkeletonCache::startLoad(const std::string& path, std::function<sinewSkeletonData*()> load, Loaded loaded)
{
    // The director may be a new one since the last load: its scheduler
    // delivers this one.
    fw::Scheduler* scheduler = directorScheduler();
    if (scheduler != _scheduler) {
        scheduleOn(scheduler);
    }
    std::lock_guard<std::mutex> requests(_requestMutex);
    auto found = _requests.find(path);
    if (found != _requests.end()) {
        found->second.callbacks.push_back(std::move(loaded));
        return true;
    }
    // The file reader is made on first use, which is not safe on two threads
    // at once: it is made here, on the main thread, before any loader reads.
    fw::FileUtils::getInstance();
    AsyncRequest& request = _requests[path];
    request.callbacks.push_back(std::move(loaded));
    try {
        // The thread's first hand-off waits for _requestMutex, held until
        // its identifier is recorded.
        request.loader = std::thread([this, path, load = std::move(load)] {
            sinewSkeletonData* data = load ? load() : nullptr;
            {
                std::lock_guard<std::mutex> lock(_requestMutex);
                AsyncRequest& done = _requests[path];
                done.data = data;
                done.finished = true;
            }
            _loaderSettled.notify_all();
        });
        request.loaderThread = request.loader.get_id();
    } catch (const std::system_error&) {
        _requests.erase(path);
        return false;
    }
    return true;
}

void SkeletonCache::addAsyncRequest(const std::string& skeletonFile, const std::string& atlasFile,
                                    const Loaded& callback, float scale)
{
    startLoad(
        skeletonFile,
        [skeletonFile, atlasFile, scale] {
            return SkeletonExtend::createSkeletonData(skeletonFile, atlasFile, false, scale);
        },
        callback);
}

void SkeletonCache::update(float)
{
    std::unique_lock<std::mutex> requests(_requestMutex);
    for (auto it = _requests.begin(); it != _requests.end();) {
        AsyncRequest& request = it->second;
        if (request.finished) {
            // Its loader has handed over the result and is only ending: it
            // is joined before anything is delivered, so no loader outlives
            // its load. Map entries stay put while unlocked.
            if (request.loader.joinable()) {
                std::thread loader = std::move(request.loader);
                requests.unlock();
                loader.join();
                requests.lock();
            }
            // The next callback is taken only after relocking, so one added
            // by a callback meanwhile is called in this pass too.
            while (!request.callbacks.empty()) {
                Loaded callback = std::move(request.callbacks.front());
                request.callbacks.pop_front();
                if (!callback) {
                    // Nobody to hand a reference to.
                    continue;
                }
                sinewSkeletonData* data = request.data;
                requests.unlock();
                if (data) {
                    ++data->refCount;
                }
                callback(data);
                requests.lock();
            }
            // The loader's own reference, and those it gave up: the
            // textures of an atlas it disposed of, which the main thread may
            // have retained for another load meanwhile.
            SkeletonExtend::releaseSkeletonData(request.data);
            for (fw::Texture2D* texture : request.texturesToRelease) {
                texture->release();
            }
            it = _requests.erase(it);
            continue;
        }
        for (PageTextureRequest& page : request.pageRequests) {
            if (page.issued) {
                continue;
            }
            page.issued = true;
            // A reset of the director destroys the file reader; it is made
            // again here, on the main thread, before the loader reads on.
            fw::FileUtils::getInstance();
            fw::DirectorBridge* director = fw::DirectorBridge::get();
            fw::TextureCache* cache = director ? director->getTextureCache() : nullptr;
            const std::thread::id loaderThread = request.loaderThread;
            // The page stays listed while its loader waits for it, and
            // `issued` is only the main thread's.
            PageTextureRequest* asked = &page;
            auto completion = [this, loaderThread, asked, onLoaded = page.onLoaded,
                               atlasPage = page.page](fw::Texture2D* texture, bool stopped) {
                if (stopped) {
                    // The texture cache stopped before it read the picture:
                    // the next update asks again, of whichever texture
                    // cache the director then has.
                    asked->issued = false;
                    return;
                }
                // A null texture leaves the page without one: the atlas
                // read fails, and the loader still goes on.
                onLoaded(atlasPage, texture);
                pageLoaded(loaderThread);
            };
            // Awaited, so that a script's unbind cannot drop the answer the
            // loader is waiting for.
            if (cache) {
                cache->addImageAsyncAwaited(page.path, completion);
            } else {
                completion(nullptr, false);
            }
        }
        ++it;
    }
}

size_t SkeletonCache::getRequestCount()
{
    std::lock_guard<std::mutex> requests(_requestMutex);
    return _requests.size();
}
