#pragma once

// Lines a test captures from a log, behind one lock: the log may be written
// from any thread while the test reads. Readers get copies, never references
// into the list, so what they hold stays valid as more lines come in.
// Header-only and free of engine headers: the standalone tests (of plat and
// the SDK) use it too.

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fw::test {

class CapturedLines {
public:
    void add(std::string line)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _lines.push_back(std::move(line));
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _lines.clear();
    }

    // What was captured so far, in order.
    std::vector<std::string> lines() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _lines;
    }
    std::string operator[](size_t i) const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _lines.at(i);
    }
    size_t size() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _lines.size();
    }
    bool empty() const { return size() == 0; }

    // Every line with a line feed after it.
    std::string joined() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        std::string text;
        for (const std::string& line : _lines) {
            text += line;
            text += '\n';
        }
        return text;
    }
    // How many lines hold `text`.
    size_t countContaining(std::string_view text) const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        size_t n = 0;
        for (const std::string& line : _lines) {
            n += line.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
};

} // namespace fw::test
