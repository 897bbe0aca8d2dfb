// Holds the texture cache's loader inside the read of one picture until the
// test opens the gate, so that the requests queued behind it are certainly
// still waiting when the test acts on them. The cache's notice that its loader
// stopped with pictures unread opens the gate too: that loader can then end,
// and waitForQuit (or the cache's release) return. Another notice may be
// named instead, for another thread held in the read of another file. The
// gate also counts the reads of every file.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/fwLog.h"
#include "platform/ios/FileUtils-ios.h"

namespace fw::test {

class LoaderGate : public FileUtilsApple {
public:
    // Replaces the file utilities with a gate over `gatedPath` (a full path)
    // that searches `dir` first and opens on a log line holding `opensOn`;
    // the tests' tear-down deletes it with the other file utilities (or a
    // reset of the director does).
    static LoaderGate* install(const std::string& dir, const std::string& gatedPath,
                               const std::string& opensOn = "the loader stopped before reading")
    {
        FileUtils::destroyInstance();
        auto* gate = new LoaderGate(gatedPath, opensOn);
        s_sharedFileUtils = gate;
        gate->addSearchPath(dir, true);
        current().store(gate);
        setLogSink(noteLine);
        return gate;
    }

    // A gate deleted while a reader is still inside the gated read counts it
    // (readersCutOff) and lets it finish first, so the fault shows as a
    // failed expectation rather than a read of freed memory.
    ~LoaderGate() override
    {
        setLogSink(nullptr);
        current().store(nullptr);
        std::unique_lock<std::mutex> lock(_mutex);
        if (_inside > 0) {
            readersCutOff() += _inside;
            _open = true;
            _changed.notify_all();
            _changed.wait(lock, [this] { return _inside == 0; });
        }
    }

    Data getDataFromFile(const std::string& filename) override
    {
        const bool gated = filename == _gated;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            ++_reads[filename];
            if (gated) {
                ++_inside;
                _held = true;
                _changed.notify_all();
                _changed.wait(lock, [this] { return _open; });
            }
        }
        Data data = FileUtilsApple::getDataFromFile(filename);
        if (gated) {
            std::lock_guard<std::mutex> lock(_mutex);
            --_inside;
            _changed.notify_all();
        }
        return data;
    }

    // Readers found inside the gated read by a gate's deletion, for the process.
    static int& readersCutOff()
    {
        static int count = 0;
        return count;
    }

    // How often the file (a full path) was read through the gate.
    size_t reads(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto found = _reads.find(path);
        return found == _reads.end() ? 0 : found->second;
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
    LoaderGate(const std::string& gatedPath, const std::string& opensOn) : _gated(gatedPath), _opensOn(opensOn)
    {
        init();
    }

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
        const bool opens = text.find(gate->_opensOn) != std::string::npos;
        std::lock_guard<std::mutex> lock(gate->_mutex);
        gate->_lines.push_back(text);
        if (opens) {
            gate->_open = true;
            gate->_changed.notify_all();
        }
    }

    const std::string _gated;
    const std::string _opensOn;
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _held = false;
    bool _open = false;
    // Readers between the gate and the end of their read.
    int _inside = 0;
    std::map<std::string, size_t> _reads;
    std::vector<std::string> _lines;
};

} // namespace fw::test
