// The device's platform bridge: the device queries (model, system version,
// MAC text, a stable device identifier), URLs, the pasteboard, the in-game
// web view and ending the process. Made once, as the process-wide bridge's
// base, it sets the three device items: ClientVersion (the bundle's short
// version), NetworkType ("3G", "wifi" or "unkown") and MemoryAvail (physical
// memory in MiB). Sign-in, purchase and commands keep the bridge's defaults.
#pragma once

#include <memory>
#include <string>

#include "IPlatform.h"

class UIWebViewIOS;

class IOSPlatform : public IPlatform {
public:
    // The keychain account of the device identifier; its service is the
    // bundle's identifier.
    static constexpr const char* kDeviceIdentifierAccount = "kDeviceIdentifier";
    static constexpr const char* kZeroMAC = "00:00:00:00:00:00";

    IOSPlatform();
    ~IOSPlatform() override;

    // The machine text ("hw.machine") and the system's version.
    std::string getOSType() override;
    std::string getOSVersion() override;
    // "00:00:00:00:00:00" on a system of version 6 and later; before, the
    // link-level address of "en0" in lower case.
    std::string getDeviceMAC() override;
    // Kept in the secure store once made: the advertising identifier, or the
    // vendor identifier when advertising tracking is limited (all zeros).
    std::string getDeviceUUID() override;
    // Opens the address with the system; a text without a scheme is taken
    // as a web address ("http://" in front). Empty text does nothing.
    void openUrl(const std::string& url) override;
    // Ends the process at once with exit status 0.
    void reboot() override;
    // Shows the HTML text in a panel over the GL view, the rectangle given
    // in pixels and placed in points; while one is open it stays as it is.
    // Always 1.
    int openWebView(int x, int y, int width, int height, const std::string& html) override;
    // Takes the open panel away at once; the number is not used.
    void closeWebView(int tag) override;
    // Puts the text on the general pasteboard.
    void copyWords(const std::string& text) override;

    virtual bool isEnabled() { return true; }
    // The bundle's short version without its dots, with a "0" added when two
    // characters or fewer remain ("1.2" gives "120", "" gives "0").
    virtual std::string getVersionDigits();
    virtual std::string getExtraInfo() { return "unknow"; }

    // The open panel, null when none is (tests).
    const std::shared_ptr<UIWebViewIOS>& openWebViewPanel() const { return _webView; }

private:
    std::shared_ptr<UIWebViewIOS> _webView;
};
