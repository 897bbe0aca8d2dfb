/*
 * Answers a picture request from a small in-memory cache or through a download of its own.
 * loadImage() checks the cache, then the scheme, then starts a session whose delegate gathers the
 * body, decodes it and stores the picture in the same cache before calling back. The cache is
 * shared by the whole process and has no lock, so the code relies on staying on one thread.
 */
#include "Network/BQImageLoader.h"

#include <deque>
#include <utility>

#include "Network/BQAnswerLimits.h"
#include "plat/Log.h"
#include "plat/URLSession.h"

namespace cv {

namespace {

struct CacheEntry {
    std::string url;
    plat::ui::Image image;
};

std::deque<CacheEntry>& cache()
{
    static std::deque<CacheEntry> entries;
    return entries;
}

// Evicts the oldest entry first: with 32 held, a 33rd pushes out the first. Reading an entry does
// not renew it, and two downloads of one address running together both add an entry.
void remember(const std::string& url, const plat::ui::Image& image)
{
    auto& entries = cache();
    entries.push_back(CacheEntry{url, image});
    while (entries.size() > BQImageLoader::kCacheSize) {
        entries.pop_front();
    }
}

class Download : public plat::URLSessionDelegate {
public:
    Download(std::string url, BQImageLoader::Completion completion)
        : _url(std::move(url)), _completion(std::move(completion))
    {
    }

    void didReceiveResponse(plat::URLSessionTask& task, const plat::HTTPURLResponse& response) override
    {
        _status = response.statusCode;
        if (_status != 200) {
            // The status kept above makes the completion give nothing, so the body is not worth
            // waiting for.
            task.cancel();
        }
    }

    void didReceiveData(plat::URLSessionTask& task, const std::string& bytes) override
    {
        // Without this check, data arriving after the cancel would start filling the cleared
        // buffer again.
        if (_tooLarge) {
            return;
        }
        // This 4 MiB bound is lower than the 8 MiB set on the request, so it is reached first. A
        // body of exactly 4 MiB still passes.
        if (_bytes.size() + bytes.size() > BQImageLoader::kMaxBytes) {
            _tooLarge = true;
            _bytes.clear();
            task.cancel();
            return;
        }
        _bytes += bytes;
    }

    void didCompleteWithError(plat::URLSessionTask&, const plat::Error* error) override
    {
        std::optional<plat::ui::Image> image;
        if (error == nullptr && !_tooLarge && _status == 200) {
            std::string reason;
            image = plat::ui::Image::decode(_bytes, &reason);
            if (!image) {
                plat::log("BQImageLoader: not a picture (%s)", reason.c_str());
            }
        } else if (_tooLarge) {
            plat::log("BQImageLoader: a picture larger than the limit was refused");
        }
        // Stored before the callback runs, so a callback that asks for the same address again gets
        // the picture at once.
        if (image) {
            remember(_url, *image);
        }
        BQImageLoader::Completion completion = std::move(_completion);
        if (completion) {
            completion(image);
        }
    }

private:
    std::string _url;
    BQImageLoader::Completion _completion;
    std::string _bytes;
    long _status = 0;
    bool _tooLarge = false;
};

} // namespace

std::optional<plat::ui::Image> BQImageLoader::cachedImage(const std::string& url)
{
    for (const CacheEntry& entry : cache()) {
        if (entry.url == url) {
            return entry.image;
        }
    }
    return std::nullopt;
}

void BQImageLoader::clearCache()
{
    cache().clear();
}

void BQImageLoader::loadImage(const std::string& url, Completion completion)
{
    if (auto cached = cachedImage(url)) {
        if (completion) {
            completion(cached);
        }
        return;
    }
    if (url.rfind("https://", 0) != 0) {
        plat::log("BQImageLoader: only https pictures are fetched");
        if (completion) {
            completion(std::nullopt);
        }
        return;
    }
    plat::URLRequest request;
    request.setURL(url);
    request.setMaximumAnswerBytes(BQAnswerLimits::kPictureBytes);
    request.setDeadlineInterval(BQAnswerLimits::kPictureSeconds);
    auto session =
        plat::URLSession::sessionWithConfiguration(plat::URLSessionConfiguration::defaultSessionConfiguration(),
                                                   std::make_shared<Download>(url, std::move(completion)));
    auto task = session->dataTaskWithRequest(request);
    task->resume();
    session->finishTasksAndInvalidate();
}

} // namespace cv
