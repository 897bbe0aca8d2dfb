// The platform bridge: the one door through which the scripts reach the
// device and the publisher (sign-in, purchase, named commands, device facts,
// URLs, the pasteboard, an in-game web view) and the store of platform
// configuration items, named texts the start-up and the device set in
// batches ("name=value" pieces joined by "|") and the scripts read. Every
// operation has a harmless default here; the platform classes override what
// they support. The process-wide bridge is the edition's class, made on first
// use by the maker the edition installs at start-up. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "base/Value.h"

class IPlatform : public fw::Ref {
public:
    // The process-wide bridge, made on first use by the installed maker (a
    // plain IPlatform, every operation its default, when none is installed;
    // reference count 1, never autoreleased) and kept for the process's life.
    static IPlatform* getInstance();
    // How getInstance makes the bridge: the edition installs its own class
    // here at start-up, so this interface never names its implementation.
    using Maker = IPlatform* (*)();
    static void setMaker(Maker maker);
    // The bridge when it exists; never makes it.
    static IPlatform* peekInstance();
    // Releases the bridge, so the next getInstance makes a new one (tests).
    static void destroyInstance();
    // Makes the platform (retained) the process-wide bridge in place of the
    // current one, which is released (tests).
    static void setInstance(IPlatform* platform);

    IPlatform() = default;
    ~IPlatform() override = default;

    // Reports the batch through dump, then stores each "name=value" piece,
    // replacing an earlier value; a malformed piece is reported through dump
    // and skipped. Blanks around names and values are dropped.
    void setConfigItems(const std::string& text);
    // The item's text; empty, after a log line, when it was never set.
    std::string getConfigItem(const std::string& name);
    bool hasConfigItem(const std::string& name) const { return _items.count(name) != 0; }

    // Takes one text; called on the main thread, as it enters Lua.
    using Callback = std::function<void(const std::string& text)>;

    // The operations, each with its harmless default.
    virtual void onEnter() {}
    virtual void onExit() {}
    virtual void rechargeBegin() {}
    virtual void rechargeEnd() {}
    virtual void destroy() {}
    // The device queries answer "unkown" (so written: scripts compare it).
    virtual std::string getOSType() { return kUnknown; }
    virtual std::string getOSVersion() { return kUnknown; }
    virtual std::string getDeviceMAC() { return kUnknown; }
    virtual std::string getDeviceUUID() { return kUnknown; }
    virtual std::string getDeviceIMEI() { return kUnknown; }
    virtual void openUrl(const std::string& url) {}
    virtual bool isLowMemory() { return false; }
    virtual void background() {}
    virtual void foreground() {}
    virtual void reboot() {}
    virtual void crash(const std::string& text) {}
    virtual void login() {}
    // Sends LOGOUT with {"result":"success","message":""} through the event
    // bridge.
    virtual void logout();
    // The rectangle in pixels, origin at the top left of the GL view.
    virtual int openWebView(int x, int y, int width, int height, const std::string& html) { return 1; }
    virtual void closeWebView(int tag) {}
    virtual void copyWords(const std::string& text) {}
    virtual void recharge(const std::string& order, Callback callback) {}
    // Where the bridge's reports go; nowhere in this system's platforms.
    virtual void dump(const std::string& text) {}
    virtual void stepInfo(int step, int total, const std::string& text) {}
    virtual void invoke(const std::string& command, const std::string& arguments, Callback callback) {}

    static constexpr const char* kUnknown = "unkown";

    // The split rule of configuration batches: a text without the delimiter
    // (or shorter than it) is its own only part, untouched; otherwise the
    // trimmed text is cut at every delimiter and the trimmed, non-empty
    // stretches are kept in order.
    static std::vector<std::string> split(const std::string& text, const std::string& delimiter);

private:
    std::unordered_map<std::string, fw::Value> _items;
};
