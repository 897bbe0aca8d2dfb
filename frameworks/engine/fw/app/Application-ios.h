// The device's application object: the one instance of the game's
// application delegate, the frame loop it starts, and the device's answers
// for language, platform, version and opening URLs. The loop is the host's
// frame driver, which runs the director's main loop on each due refresh
// while the application is active.
#pragma once

#include <functional>
#include <string>

#include "platform/ApplicationProtocol.h"

namespace fw {

class Application : public ApplicationProtocol {
public:
    // Records this object as the application; only one may exist at a time.
    Application();
    // Forgets the application, then tears the protocol's services down.
    ~Application() override;

    // The application, or null before one is constructed.
    static Application* getInstance() { return static_cast<Application*>(s_sharedApplication); }

    // Calls applicationDidFinishLaunching and, when it answers true, starts
    // the frame loop. Always answers 0.
    int run();

    // Hands the interval to the frame driver: trunc(seconds x 60) refreshes
    // per frame; the loop is rebuilt and started at once.
    void setAnimationInterval(float interval) override;

    // The language of the user's first preferred locale: the override when
    // set, else the first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is
    // set and not empty ("fr_CA.UTF-8", "zh-Hans", "sv"). Codes longer than
    // two letters, and locales that name no language ("C", "POSIX", ""),
    // give the empty code and ENGLISH.
    LanguageType getCurrentLanguage() override;
    // Valid until the next call.
    const char* getCurrentLanguageCode() override;
    // OS_IPAD when the host reports the tablet idiom, OS_IPHONE otherwise.
    Platform getTargetPlatform() override;
    // "CFBundleShortVersionString" of "Info.plist" in the resource root, or
    // "" when the file or a string under that key is missing, or when the
    // file is no settings file FileUtils reads (a FIFO, a huge file: logged).
    std::string getVersion() override;
    // Records the URL. Only http and https URLs are opened, with xdg-open
    // started directly (the URL is one argument, never shell text); answers
    // whether it was handed over.
    bool openURL(const std::string& url) override;
    virtual void applicationScreenSizeChanged(int newWidth, int newHeight) {}

    // Host settings. An empty override means "read the environment".
    static void setPreferredLanguageOverride(const std::string& locale);
    // Replaces what opens accepted URLs (tests); null restores xdg-open.
    static void setURLOpener(std::function<bool(const std::string& url)> opener);
    // The URL last given to openURL, whether it was opened or not.
    static const std::string& getLastOpenedURL();
};

} // namespace fw
