#include "IOSPlatform.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "AppController.h"
#include "AppHost.h"
#include "LaunchFolders.h"
#include "UIWebViewIOS.h"
#include "app/Application.h"
#include "base/fwLog.h"
#include "plat/DeviceDirectories.h"
#include "plat/DeviceInfo.h"
#include "plat/Pasteboard.h"
#include "plat/Reachability.h"
#include "plat/ScreenSettings.h"
#include "plat/SecureStore.h"
#include "plat/SystemApplication.h"
#include "platform/FileUtils.h"

namespace {

// The bundle's "CFBundleShortVersionString"; empty without an application.
std::string shortVersion()
{
    fw::Application* application = fw::Application::getInstance();
    return application ? application->getVersion() : std::string();
}

// A text of the bundle's Info.plist; empty when it is not there.
std::string bundleInfoText(const char* key)
{
    std::string root = plat::DeviceDirectories::getResourceRoot();
    if (!root.empty() && root.back() != '/') {
        root.push_back('/');
    }
    const fw::ValueMap info = fw::FileUtils::getInstance()->getValueMapFromSettingsFile(root + "Info.plist");
    const auto found = info.find(key);
    if (found == info.end() || found->second.getType() != fw::Value::Type::STRING) {
        return std::string();
    }
    return found->second.asString();
}

// The network probed once, when the bridge is made.
const char* networkType()
{
    switch (plat::Reachability::status()) {
    case plat::Reachability::Status::ReachableViaWWAN:
        return "3G";
    case plat::Reachability::Status::ReachableViaWiFi:
        return "wifi";
    case plat::Reachability::Status::NotReachable:
        break;
    }
    return "unkown";
}

// The physical memory in MiB, worked in single precision and cut toward zero.
int memoryInMiB()
{
    const float mib = static_cast<float>(plat::DeviceInfo::physicalMemory()) * (1.0f / 1024.0f) * (1.0f / 1024.0f);
    return mib < static_cast<float>(std::numeric_limits<int>::max()) ? static_cast<int>(mib)
                                                                     : std::numeric_limits<int>::max();
}

// The system's version read as a number, as far as it reads as one ("5.1.1"
// gives 5.1); 0 for text that does not start with a number.
float systemVersionNumber()
{
    const std::string version = plat::DeviceInfo::systemVersion();
    return std::strtof(version.c_str(), nullptr);
}

// The link-level address of "en0" in lower-case hex, or the zero address
// after a console line saying which step failed.
std::string en0LinkAddress()
{
    const char* const name = "en0";
    if (if_nametoindex(name) == 0) {
        fw::log("Error: if_nametoindex error");
        return IOSPlatform::kZeroMAC;
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        fw::log("Error: sysctl, take 1");
        return IOSPlatform::kZeroMAC;
    }
    std::string address;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || !entry->ifa_name ||
            std::string(entry->ifa_name) != name) {
            continue;
        }
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        if (link->sll_halen < 6) {
            continue;
        }
        char text[18];
        std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", link->sll_addr[0], link->sll_addr[1],
                      link->sll_addr[2], link->sll_addr[3], link->sll_addr[4], link->sll_addr[5]);
        address = text;
        break;
    }
    freeifaddrs(list);
    if (address.empty()) {
        fw::log("Error: sysctl, take 2");
        return IOSPlatform::kZeroMAC;
    }
    return address;
}

// Whether the text starts with a scheme and "://" ("https://", "itms-apps://").
bool hasScheme(const std::string& text)
{
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    size_t i = 1;
    while (i < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' || text[i] == '-' || text[i] == '.')) {
        ++i;
    }
    return text.compare(i, 3, "://") == 0;
}

// Where native views go over the game: the root view controller's view,
// which stands where the GL view is in the window; null before the shell
// has launched.
std::shared_ptr<plat::ui::View> glViewPlace()
{
    AppController* controller = AppHost::controller();
    RootViewController* root = controller ? controller->viewController() : nullptr;
    return root ? root->view() : nullptr;
}

} // namespace

IOSPlatform::IOSPlatform()
{
    std::string version = shortVersion();
    if (version.empty()) {
        // Most game folders name no version, and the launch would take the
        // fallback anyway; an item that is never set would only log a miss.
        version = kFallbackClientVersion;
        fw::log("No CFBundleShortVersionString in the game folder's Info.plist, or no Info.plist (both "
                "optional): the client version is %s",
                kFallbackClientVersion);
    }
    setConfigItems("ClientVersion=" + version);
    setConfigItems(std::string("NetworkType=") + networkType());
    char memory[32];
    std::snprintf(memory, sizeof memory, "MemoryAvail=%d", memoryInMiB());
    setConfigItems(memory);
}

IOSPlatform::~IOSPlatform()
{
    closeWebView(0);
}

std::string IOSPlatform::getOSType()
{
    return plat::DeviceInfo::machine();
}

std::string IOSPlatform::getOSVersion()
{
    return plat::DeviceInfo::systemVersion();
}

std::string IOSPlatform::getDeviceMAC()
{
    // Later systems hide the hardware address and answer zeros anyway.
    if (systemVersionNumber() >= 6.0f) {
        return kZeroMAC;
    }
    return en0LinkAddress();
}

std::string IOSPlatform::getDeviceUUID()
{
    if (systemVersionNumber() < 6.0f) {
        return getDeviceMAC();
    }
    plat::SecureStore& store = plat::SecureStore::standard();
    plat::SecureStore::Query query;
    query.service = bundleInfoText("CFBundleIdentifier");
    query.account = kDeviceIdentifierAccount;
    std::string identifier;
    if (store.load(query, &identifier) == plat::SecureStore::Status::Success && !identifier.empty()) {
        return identifier;
    }
    identifier = plat::DeviceInfo::advertisingIdentifier();
    std::string digits = identifier;
    digits.erase(std::remove_if(digits.begin(), digits.end(), [](char c) { return c == '-' || c == '0'; }),
                 digits.end());
    if (digits.empty()) {
        // Advertising tracking is limited: the identifier is all zeros.
        identifier = plat::DeviceInfo::vendorIdentifier();
    }
    // A failed write only means a new identifier may be made next time.
    store.add(query, identifier, plat::SecureStore::Accessibility::WhenUnlocked);
    return identifier;
}

void IOSPlatform::openUrl(const std::string& url)
{
    if (url.empty()) {
        return;
    }
    // Only a text without a scheme is a bare web address: "https://..." and
    // other schemes open as they are.
    plat::SystemApplication::openExternalURL(hasScheme(url) ? url : "http://" + url);
}

void IOSPlatform::reboot()
{
    // At once: no exit handlers or static destructors run over a live frame.
    std::fflush(nullptr);
    _exit(0);
}

int IOSPlatform::openWebView(int x, int y, int width, int height, const std::string& html)
{
    const float scale = plat::ScreenSettings::getEffectiveScale();
    if (_webView) {
        return 1;
    }
    // Each quotient in single precision, cut toward zero; a screen scale
    // below 1 cannot push it past an int.
    const auto points = [scale](int pixels) {
        const float quotient = static_cast<float>(pixels) / scale;
        const float limit = static_cast<float>(std::numeric_limits<int>::max());
        return static_cast<double>(quotient >= limit    ? std::numeric_limits<int>::max()
                                   : quotient <= -limit ? std::numeric_limits<int>::min()
                                                        : static_cast<int>(quotient));
    };
    _webView = UIWebViewIOS::create(plat::Rect{{points(x), points(y)}, {points(width), points(height)}});
    _webView->loadHtmlString(html);
    if (std::shared_ptr<plat::ui::View> place = glViewPlace()) {
        place->addSubview(_webView);
    } else {
        fw::log("openWebView: no GL view to show the page over yet");
    }
    return 1;
}

void IOSPlatform::closeWebView(int)
{
    if (!_webView) {
        return;
    }
    _webView->hide(true);
    _webView.reset();
}

void IOSPlatform::copyWords(const std::string& text)
{
    plat::Pasteboard::generalPasteboard().setString(text);
}

std::string IOSPlatform::getVersionDigits()
{
    std::string digits = shortVersion();
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    if (digits.size() <= 2) {
        digits += "0";
    }
    return digits;
}
