// The interface the game's application delegate implements: the launch and
// background/foreground handlers, and what the engine asks of the device
// (frame interval, language, platform, version, opening URLs).
#pragma once

#include <string>

namespace fw {

// What getCurrentLanguage answers; codes not listed count as ENGLISH.
enum class LanguageType {
    ENGLISH = 0,
    CHINESE = 1,
    FRENCH = 2,
    ITALIAN = 3,
    GERMAN = 4,
    SPANISH = 5,
    DUTCH = 6,
    RUSSIAN = 7,
    KOREAN = 8,
    JAPANESE = 9,
    HUNGARIAN = 10,
    PORTUGUESE = 11,
    ARABIC = 12,
    NORWEGIAN = 13,
    POLISH = 14,
    TURKISH = 15,
    UKRAINIAN = 16,
    ROMANIAN = 17,
    BULGARIAN = 18,
};

class ApplicationProtocol {
public:
    // What getTargetPlatform answers.
    enum class Platform {
        OS_IPHONE = 4,
        OS_IPAD = 5,
    };

    // The application, or null before one is constructed. The engine below
    // the application layer reaches it through this protocol.
    static ApplicationProtocol* getInstance() { return s_sharedApplication; }

    // Tears the script engine holder down, then the autorelease pools.
    virtual ~ApplicationProtocol();

    // The game's launch handler; the frame loop starts only when it answers true.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void setAnimationInterval(float interval) = 0;
    // Where the game sets the GL context attributes; nothing by default.
    virtual void initGLContextAttrs() {}
    virtual LanguageType getCurrentLanguage() = 0;
    virtual const char* getCurrentLanguageCode() = 0;
    virtual Platform getTargetPlatform() = 0;
    virtual std::string getVersion() = 0;
    virtual bool openURL(const std::string& url) = 0;

protected:
    // Set and cleared by the application's constructor and destructor.
    static inline ApplicationProtocol* s_sharedApplication = nullptr;
};

} // namespace fw
