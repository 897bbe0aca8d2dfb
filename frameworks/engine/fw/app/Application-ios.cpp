#include "app/Application-ios.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "2d/core/Director.h"
#include "app/FWEAGLView-ios.h"
#include "base/Value.h"
#include "base/fwLog.h"
#include "plat/DeviceDirectories.h"
#include "plat/ScreenSettings.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/linux-host/FrameDriver.h"

extern char** environ;

namespace fw {

namespace {

std::string s_languageOverride;
std::string s_lastOpenedURL;
std::function<bool(const std::string&)> s_urlOpener;
// The language code handed out by getCurrentLanguageCode: two letters and
// the terminator.
char s_languageCode[3] = {0, 0, 0};

// One display-link tick: only while the application is active (the driver
// checks that) the surface's context is made current and the director runs
// one frame.
void doCaller()
{
    Director* director = Director::getInstance();
    if (!director) {
        return;
    }
    if (GLView* glview = director->getOpenGLView()) {
        if (auto* eaglview = static_cast<FWEAGLView*>(glview->getEAGLView())) {
            eaglview->makeCurrent();
        }
    }
    director->mainLoop();
}

// The shared frame driver with the director's frame as its callback.
host::FrameDriver* directorCaller()
{
    host::FrameDriver* driver = host::FrameDriver::getInstance();
    if (driver) {
        driver->setFrameCallback(doCaller);
    }
    return driver;
}

// The user's first preferred locale as the environment gives it.
std::string preferredLocale()
{
    if (!s_languageOverride.empty()) {
        return s_languageOverride;
    }
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            std::string locale(value);
            // LANGUAGE lists several, most preferred first.
            const size_t colon = locale.find(':');
            if (colon != std::string::npos) {
                locale.resize(colon);
            }
            if (!locale.empty()) {
                return locale;
            }
        }
    }
    return std::string();
}

// The language part of a locale identifier ("fr_CA.UTF-8", "zh-Hans",
// "sv@euro"), lower-cased; empty when it is not two letters.
std::string languageOf(const std::string& locale)
{
    const size_t end = locale.find_first_of("_-.@");
    const std::string code = locale.substr(0, end);
    if (code.size() != 2) {
        return std::string();
    }
    std::string lower;
    for (char c : code) {
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            return std::string();
        }
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return lower;
}

bool startsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    if (text.size() < length) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// http and https URLs with something after the scheme, and nothing a
// browser would not take as part of one (spaces, control characters).
bool isWebURL(const std::string& url)
{
    const size_t schemeLength = startsWithNoCase(url, "https://") ? 8 : startsWithNoCase(url, "http://") ? 7 : 0;
    if (schemeLength == 0 || url.size() == schemeLength || url.size() > 8192) {
        return false;
    }
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

// Starts xdg-open with the URL as its one argument; no shell is involved.
bool openWithXdgOpen(const std::string& url)
{
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (error != 0) {
        log("Cannot open %s: xdg-open could not be started (%s)", url.c_str(), std::strerror(error));
        return false;
    }
    // Reaped off the main thread: xdg-open may wait for the browser.
    std::thread([pid]() {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace

Application::Application()
{
    s_sharedApplication = this;
}

Application::~Application()
{
    if (s_sharedApplication == this) {
        s_sharedApplication = nullptr;
    }
}

int Application::run()
{
    if (applicationDidFinishLaunching()) {
        if (host::FrameDriver* driver = directorCaller()) {
            driver->startMainLoop();
        }
    }
    return 0;
}

void Application::setAnimationInterval(float interval)
{
    if (host::FrameDriver* driver = directorCaller()) {
        driver->setAnimationInterval(static_cast<double>(interval));
    }
}

const char* Application::getCurrentLanguageCode()
{
    const std::string code = languageOf(preferredLocale());
    std::memset(s_languageCode, 0, sizeof s_languageCode);
    std::memcpy(s_languageCode, code.data(), code.size());
    return s_languageCode;
}

LanguageType Application::getCurrentLanguage()
{
    static const char* const kCodes[] = {"en", "zh", "fr", "it", "de", "es", "nl", "ru", "ko", "ja",
                                         "hu", "pt", "ar", "nb", "pl", "tr", "uk", "ro", "bg"};
    const std::string code = getCurrentLanguageCode();
    for (size_t i = 0; i < sizeof kCodes / sizeof kCodes[0]; ++i) {
        if (code == kCodes[i]) {
            return static_cast<LanguageType>(i);
        }
    }
    return LanguageType::ENGLISH;
}

Application::Platform Application::getTargetPlatform()
{
    return plat::ScreenSettings::getIdiom() == plat::DeviceIdiom::Pad ? Platform::OS_IPAD : Platform::OS_IPHONE;
}

std::string Application::getVersion()
{
    std::string root = plat::DeviceDirectories::getResourceRoot();
    if (!root.empty() && root.back() != '/') {
        root.push_back('/');
    }
    const ValueMap info = FileUtils::getInstance()->getValueMapFromSettingsFile(root + "Info.plist");
    const auto found = info.find("CFBundleShortVersionString");
    if (found == info.end() || found->second.getType() != Value::Type::STRING) {
        return std::string();
    }
    return found->second.asString();
}

bool Application::openURL(const std::string& url)
{
    s_lastOpenedURL = url;
    if (!isWebURL(url)) {
        return false;
    }
    return s_urlOpener ? s_urlOpener(url) : openWithXdgOpen(url);
}

void Application::setPreferredLanguageOverride(const std::string& locale)
{
    s_languageOverride = locale;
}

void Application::setURLOpener(std::function<bool(const std::string& url)> opener)
{
    s_urlOpener = std::move(opener);
}

const std::string& Application::getLastOpenedURL()
{
    return s_lastOpenedURL;
}

} // namespace fw
