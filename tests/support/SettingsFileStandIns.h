// What may stand where a settings file belongs, for the tests of its readers:
// a FIFO, which a reader that opens it waits on until a writer comes, and a
// sparse file of gigabytes, which takes no disk but would take its size in
// memory if it were read.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace fwtest {

// A sparse file of the size (nothing written), making missing folders.
inline bool makeSparseFile(const std::string& path, int64_t size)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool sized = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    ::close(fd);
    return sized;
}

// Larger than any settings file may be.
constexpr int64_t kHugeSparseFileBytes = int64_t{3} << 30;

// A FIFO at the path, making missing folders.
inline bool makeFifo(const std::string& path)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return ::mkfifo(path.c_str(), 0644) == 0;
}

// Turns a reader that waits on a FIFO into a failing test rather than a hung
// one: once the bound has passed it keeps opening the FIFO's other end and
// closing it at once, which ends any reader's wait with an empty file, and
// says that it had to. A reader that never waits is done long before.
class FifoWaitBreaker {
public:
    explicit FifoWaitBreaker(std::string path, std::chrono::seconds bound = std::chrono::seconds(30))
        : _path(std::move(path)), _thread([this, bound] { run(bound); })
    {
    }
    ~FifoWaitBreaker()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stopped = true;
        }
        _wake.notify_all();
        _thread.join();
    }
    FifoWaitBreaker(const FifoWaitBreaker&) = delete;
    FifoWaitBreaker& operator=(const FifoWaitBreaker&) = delete;

    // Whether a reader was found waiting after the bound.
    bool released() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _released;
    }

private:
    void run(std::chrono::seconds bound)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        if (_wake.wait_for(lock, bound, [this] { return _stopped; })) {
            return;
        }
        while (!_stopped) {
            // Opens only while a reader has the FIFO open (else ENXIO).
            const int fd = ::open(_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                _released = true;
            }
            _wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return _stopped; });
        }
    }

    std::string _path;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopped = false;
    bool _released = false;
    std::thread _thread;
};

} // namespace fwtest
