// The studio's background loader of skeleton data. Its loader threads cannot
// make GL textures, so while one reads an atlas each page waits here until
// the main thread's `update` has had the texture cache make it; nor may they
// touch a texture's reference count, so the textures of an atlas a loader
// disposes of (a failed read) are released by `update` with the delivery.
#pragma once

#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Ref.h"
#include "editor-support/sinew/AtlasGlue.h"

namespace fw {
class Scheduler;
}

class sinewSkeletonData;

class SkeletonCache : public fw::Ref {
public:
    using Loaded = std::function<void(sinewSkeletonData*)>;

    // The process-wide cache, made (and scheduled) on first use on the main
    // thread; it installs itself as the atlas reader's page-texture hand-off.
    // Its update is put back on the director's scheduler by every reset of
    // the director (a restart, or its end), which unschedules everything, and
    // moved to the scheduler of the director a load is asked under.
    static SkeletonCache* getInstance();

    // On a loader thread of an unfinished request: queues the page for the
    // main thread, waits until onLoaded has run there and returns true. On
    // any other thread: false at once, and the caller makes the texture.
    bool loadTextureOnMainThread(const std::string& path, sinew::snAtlasPage* page,
                                 const sinew::snPageTextureLoaded& onLoaded);
    // On a loader thread of an unfinished request: keeps the texture until
    // `update` delivers the request, and releases it then, on the main
    // thread; returns true. On any other thread: false at once, and the
    // caller releases it.
    bool releaseTextureOnMainThread(fw::Texture2D* texture);

    // Runs `load` for the skeleton file on a thread of its own; once it has
    // returned, `update` joins the thread and hands its result to `loaded` on
    // the main thread, run by the scheduler of the director in place now. A
    // file already loading gains one more callback, called in the order they
    // were given; an empty one is skipped. False when no thread could be
    // started.
    bool startLoad(const std::string& path, std::function<sinewSkeletonData*()> load, Loaded loaded);

    // Loads the binary skeleton and its atlas on a thread of its own (one
    // load per skeleton file: a request for a file already loading joins it
    // and gets the first request's atlas and scale). Each callback receives
    // one reference of the record on the main thread, or null when the
    // files could not be read.
    void addAsyncRequest(const std::string& skeletonFile, const std::string& atlasFile, const Loaded& callback,
                         float scale);
    // Running loads always finish and deliver: nothing to cancel.
    void clearAsyncRequest() {}

    // Per frame, main thread: delivers finished loads in path order (and
    // releases the textures their loaders gave up) and hands waiting pages to
    // the texture cache, again when it stopped before reading one. A callback
    // that asks for the file being delivered is answered in the same pass
    // with the same record.
    void update(float dt);

    // Loads still running or not yet delivered.
    size_t getRequestCount();

private:
    SkeletonCache();
    ~SkeletonCache() override;

    struct PageTextureRequest {
        std::string path;
        sinew::snPageTextureLoaded onLoaded;
        sinew::snAtlasPage* page;
        bool issued;
    };

    struct AsyncRequest {
        sinewSkeletonData* data = nullptr;
        bool finished = false; // the load returned, with data or without
        std::thread::id loaderThread;
        // Joined when the load is delivered.
        std::thread loader;
        std::list<Loaded> callbacks;
        std::list<PageTextureRequest> pageRequests;
        // References the loader gave up, for the main thread to release.
        std::vector<fw::Texture2D*> texturesToRelease;
    };

    void pageLoaded(std::thread::id loaderThread);
    // Main thread: moves the update to `scheduler` (none when null), held
    // while the update is on it.
    void scheduleOn(fw::Scheduler* scheduler);
    // The director's cache hook, run inside its reset after everything was
    // unscheduled and before the file reader goes: schedules the update
    // again and waits until no loader is reading a file.
    static void onDirectorReset();
    // Loaders that are neither finished nor waiting for a page: they may be
    // reading their files. Under _requestMutex.
    size_t loadersReading();
    // The unfinished request of the calling thread, or null; under _requestMutex.
    AsyncRequest* requestOfThisLoader();

    std::map<std::string, AsyncRequest> _requests;
    std::mutex _requestMutex;
    std::mutex _waitMutex;
    std::condition_variable _pageLoadedCondition;
    std::map<std::thread::id, bool> _pageLoaded;
    std::mutex _pageLoadedMutex;
    // Signalled when a loader starts waiting for a page or finishes; waited
    // on with _requestMutex.
    std::condition_variable _loaderSettled;
    // Where the update is scheduled (main thread only).
    fw::Scheduler* _scheduler = nullptr;
};
