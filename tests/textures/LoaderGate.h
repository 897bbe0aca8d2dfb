// Holds the texture cache's loader inside the read of one picture until the
// test opens the gate, so that the requests queued behind it are certainly
// still waiting when the test acts on them. The cache's notice that its loader
// stopped with pictures unread opens the gate too: that loader can then end,
// and waitForQuit (or the cache's release) return.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "base/fwLog.h"
#include "platform/ios/FileUtils-ios.h"

namespace fw::test {

class LoaderGate : public FileUtilsApple {
public:
    // Replaces the file utilities with a gate over `gatedPath` (a full path)
    // that searches `dir` first; the tests' tear-down deletes it with the
    // other file utilities.
    static LoaderGate* install(const std::string& dir, const std::string& gatedPath)
    {
        FileUtils::destroyInstance();
        auto* gate = new LoaderGate(gatedPath);
        s_sharedFileUtils = gate;
        gate->addSearchPath(dir, true);
        current().store(gate);
        setLogSink(noteLine);
        return gate;
    }

    ~LoaderGate() override
    {
        setLogSink(nullptr);
        current().store(nullptr);
    }

    Data getDataFromFile(const std::string& filename) override
    {
        if (filename == _gated) {
            std::unique_lock<std::mutex> lock(_mutex);
            _held = true;
            _changed.notify_all();
            _changed.wait(lock, [this] { return _open; });
        }
        return FileUtilsApple::getDataFromFile(filename);
    }

    // True once a reader waits at the gate. The bound only keeps a broken
    // build from hanging.
    bool waitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, std::chrono::seconds(20), [this] { return _held; });
    }

    void open()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _open = true;
        _changed.notify_all();
    }

    // Every log line since the gate was installed.
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _lines;
    }

private:
    explicit LoaderGate(const std::string& gatedPath) : _gated(gatedPath) { init(); }

    static std::atomic<LoaderGate*>& current()
    {
        static std::atomic<LoaderGate*> gate{nullptr};
        return gate;
    }

    // Lines come from any thread: a loader logs a picture it cannot decode.
    static void noteLine(const char* line, size_t length)
    {
        LoaderGate* gate = current().load();
        if (!gate) {
            return;
        }
        const std::string text(line, length);
        const bool stopped = text.find("the loader stopped before reading") != std::string::npos;
        std::lock_guard<std::mutex> lock(gate->_mutex);
        gate->_lines.push_back(text);
        if (stopped) {
            gate->_open = true;
            gate->_changed.notify_all();
        }
    }

    const std::string _gated;
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _held = false;
    bool _open = false;
    std::vector<std::string> _lines;
};

} // namespace fw::test
