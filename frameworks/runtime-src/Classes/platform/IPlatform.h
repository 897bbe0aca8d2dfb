// The platform bridge: the one door through which the scripts reach the
// device and the publisher. This part holds the platform configuration items,
// named texts the start-up and the device set in batches ("name=value" pieces
// joined by "|") and the scripts read. The process-wide bridge is the
// edition's class, made on first use. Main thread only.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "base/Value.h"

class IPlatform : public fw::Ref {
public:
    // The process-wide bridge: an RQPlatform, made on first use (reference
    // count 1, never autoreleased) and kept for the process's life.
    static IPlatform* getInstance();
    // The bridge when it exists; never makes it.
    static IPlatform* peekInstance();
    // Releases the bridge, so the next getInstance makes a new one (tests).
    static void destroyInstance();

    IPlatform() = default;
    ~IPlatform() override = default;

    // Reports the batch through dump, then stores each "name=value" piece,
    // replacing an earlier value; a malformed piece is reported through dump
    // and skipped. Blanks around names and values are dropped.
    void setConfigItems(const std::string& text);
    // The item's text; empty, after a log line, when it was never set.
    std::string getConfigItem(const std::string& name);
    bool hasConfigItem(const std::string& name) const { return _items.count(name) != 0; }

    // Where the bridge's reports go; nowhere in this system's platforms.
    virtual void dump(const std::string& text) {}

    // The split rule of configuration batches: a text without the delimiter
    // (or shorter than it) is its own only part, untouched; otherwise the
    // trimmed text is cut at every delimiter and the trimmed, non-empty
    // stretches are kept in order.
    static std::vector<std::string> split(const std::string& text, const std::string& delimiter);

private:
    std::unordered_map<std::string, fw::Value> _items;
};
