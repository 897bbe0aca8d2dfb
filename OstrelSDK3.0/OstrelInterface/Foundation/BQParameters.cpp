/*
 * Answers questions about the game, the build and the region from four sources: the configuration
 * property list, Info.plist, the remote configuration and values stored at run time. The getters
 * are thin: each names a key and leaves the reading and type check to a helper above. Both files
 * pass through readDictionary, which turns a failure into nothing and logs it once. getConfigHttp
 * combines sources, as the region picks the host set unless an override file is there.
 */
#include "Foundation/BQParameters.h"

#include <mutex>
#include <set>

#include <sys/stat.h>

#include "Foundation/BQHostSets.h"
#include "Start/BQStartHandle.h"
#include "plat/AtomicFile.h"
#include "plat/DefaultsStore.h"
#include "plat/DeviceDirectories.h"
#include "plat/Log.h"
#include "plat/PropertyList.h"
#include "plat/TextCodec.h"

namespace cv {

namespace {

bool fileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Logs a line about a settings file once: the files are read anew for each
// value, many times a start. Kept for good, like the SDK's other statics.
void noteOnce(const std::string& line)
{
    static auto* mutex = new std::mutex;
    static auto* noted = new std::set<std::string>;
    std::lock_guard<std::mutex> lock(*mutex);
    // The whole line is the key, so a second, different trouble with the same file is still
    // logged.
    if (noted->insert(line).second) {
        plat::log("BQParameters: %s", line.c_str());
    }
}

// A settings file's dictionary. Only a regular file of at most the size a
// settings file may have is read, so nothing in its place can hold the start
// up or fill the memory. What is wrong with a file that is there is said;
// never what it holds (the configuration holds secrets).
std::optional<Value> readDictionary(const std::string& path)
{
    std::string text;
    std::string error;
    Value v;
    if (!plat::readWholeFile(path, &text, &error, plat::kMaxSettingsFileBytes)) {
        struct stat st;
        // A file that is simply absent is normal and stays silent. lstat does not follow links, so
        // a link whose target is gone counts as present and is noted.
        if (::lstat(path.c_str(), &st) == 0) {
            noteOnce(error); // the reader's reason names the file
        }
        return std::nullopt;
    }
    if (!plat::readPropertyList(text, &v) || !v.isDict()) {
        noteOnce(path + " is not a property-list dictionary");
        return std::nullopt;
    }
    return v;
}

Text configText(const char* key)
{
    auto config = BQParameters::configDic();
    // find answers with a pointer, null for a missing key, so the text is taken while config is
    // still alive.
    return config ? textOf(config->find(key)) : std::nullopt;
}

std::optional<Value> configValue(const char* key, Value::Type type)
{
    auto config = BQParameters::configDic();
    const Value* v = config ? config->find(key) : nullptr;
    // The type must match exactly: an "Email" entry that is a single string and not an array
    // counts as absent.
    if (v == nullptr || v->type() != type) {
        return std::nullopt;
    }
    return *v;
}

bool configBool(const char* key, bool absent)
{
    auto config = BQParameters::configDic();
    const Value* v = config ? config->find(key) : nullptr;
    // The fallback covers a missing key and an unreadable configuration alike. A value that is
    // there wins over it, so "FireBase" set to false turns off what would be true by default.
    return v == nullptr ? absent : v->boolValue();
}

Text infoText(const char* key)
{
    auto info = readDictionary(plat::DeviceDirectories::getResourceRoot() + "/Info.plist");
    return info ? textOf(info->find(key)) : std::nullopt;
}

const Value* remoteValue(const std::optional<Value>& remote, const char* key)
{
    // The result points into remote. Callers therefore keep the configuration in a local variable
    // for as long as they use the pointer; passing a temporary would leave it dangling.
    return remote && remote->isDict() ? remote->find(key) : nullptr;
}

std::optional<Value> remoteConfig()
{
    return plat::DefaultsStore::standard().get(BQStartHandle::kConfigInfoKey);
}

Text storedText(const char* key)
{
    auto v = plat::DefaultsStore::standard().get(key);
    return v ? textOf(&*v) : std::nullopt;
}

void storeText(const char* key, const Text& text)
{
    plat::DefaultsStore& defaults = plat::DefaultsStore::standard();
    // Text that is nothing is handed on as an empty optional, which clears the entry.
    // setValidation avoids this by not calling here.
    defaults.set(key, text ? std::optional<Value>(Value(*text)) : std::nullopt);
    defaults.synchronize();
}

const char* const kDeviceTokenKey = "OstrelDeviceToken";
const char* const kValidationKey = "OstrelValidation";

} // namespace

const char* const BQParameters::kBuiltInSDKVersion = "1.3.0517";

std::string BQParameters::newConfigPath()
{
    return BQStartHandle::downloadedBundlePath() + "/CorvanelConfig.plist";
}

std::string BQParameters::localConfigPath()
{
    return plat::DeviceDirectories::getResourceRoot() + "/CorvanelResources.bundle/CorvanelConfig.plist";
}

std::string BQParameters::httpDomainPath()
{
    return BQStartHandle::downloadedBundlePath() + "/HttpDomain.plist";
}

std::optional<Value> BQParameters::configDic()
{
    // A downloaded file replaces the built-in one whole; no merging.
    const std::string downloaded = newConfigPath();
    // Existence alone decides. A downloaded file that is there but cannot be read gives nothing,
    // and the built-in file is not tried after it.
    return readDictionary(fileExists(downloaded) ? downloaded : localConfigPath());
}

Text BQParameters::getGamecode()
{
    return configText("GameCode");
}
std::optional<Value> BQParameters::getEmailAddress()
{
    return configValue("Email", Value::Type::Array);
}
Text BQParameters::getSDKVersion()
{
    return configText("SDKVersion");
}
Text BQParameters::getAppStoreID()
{
    return configText("AppStoreID");
}
Text BQParameters::getAppsFlyerDevKey()
{
    return configText("AppsFlyerDevKey");
}
Text BQParameters::getSDK_area()
{
    return configText("SDKArea");
}
std::optional<Value> BQParameters::getACTConversionReporter()
{
    return configValue("ACTConversionReporter", Value::Type::Dict);
}
std::optional<Value> BQParameters::getChartboost()
{
    return configValue("Chartboost", Value::Type::Dict);
}
Text BQParameters::comefrom()
{
    return configText("Comefrom");
}
Text BQParameters::platform()
{
    return configText("Platform");
}
bool BQParameters::withoutServer()
{
    return configBool("WithoutServer", false);
}
bool BQParameters::useFirebase()
{
    return configBool("FireBase", true);
}
Text BQParameters::getTencentAppID()
{
    return configText("TencentAppID");
}
Text BQParameters::getWechatAppID()
{
    return configText("weChatAppID");
}
Text BQParameters::getWechatSectet()
{
    return configText("weChatSectet");
}
Text BQParameters::getTalkingDataID()
{
    return configText("TalkingDataID");
}

Text BQParameters::gameName()
{
    return infoText("CFBundleDisplayName");
}
Text BQParameters::getAppVersion()
{
    return infoText("CFBundleShortVersionString");
}
Text BQParameters::getFacebookAppID()
{
    return infoText("FacebookAppID");
}
Text BQParameters::getBundleID()
{
    return infoText("CFBundleIdentifier");
}

bool BQParameters::isShowFb()
{
    const auto remote = remoteConfig();
    const Value* v = remoteValue(remote, "isShowFb");
    // Without a remote configuration, or without the key in it, the answer is false.
    return v != nullptr && v->boolValue();
}

bool BQParameters::isShowAPPScore()
{
    const auto remote = remoteConfig();
    const Value* v = remoteValue(remote, "commentOn");
    return v != nullptr && v->boolValue();
}

Text BQParameters::noticeUrlStr()
{
    const auto remote = remoteConfig();
    return textOf(remoteValue(remote, "noticeUrl"));
}

std::string BQParameters::getCurrentSDKVersion()
{
    // A configured version of "2.0" is joined on as "1.3.0517-2.0".
    return std::string(kBuiltInSDKVersion) + "-" + describe(getSDKVersion());
}

Text BQParameters::getConfigHttp()
{
    const std::string overridePath = httpDomainPath();
    // Once the override file exists, the built-in address is out of play: an unreadable file or a
    // missing "ConfigHttp" gives nothing, and the caller gets no address.
    if (fileExists(overridePath)) {
        auto domains = readDictionary(overridePath);
        Text address = domains ? textOf(domains->find("ConfigHttp")) : std::nullopt;
        // The check comes before the address is handed out, so plain http or an address without a
        // host never leaves this method. The log line leaves out the refused text.
        if (address && !BQHostSets::isSecureAddress(*address)) {
            plat::log("BQParameters: ConfigHttp of the host override file is not an https address; refused");
            return std::nullopt;
        }
        return address;
    }
    // Talvaro and Ferrasol fetch their configuration from the default set too.
    HostSet set = getSDK_area() == "TW" ? HostSet::TW : HostSet::Default;
    // The set's base has no trailing slash, so the path brings its own.
    return BQHostSets::configDomain(set) + "/mobile/get/config";
}

void BQParameters::setDeviceToken(const std::vector<uint8_t>& token)
{
    // The bytes 0x0a 0xff are stored as "0aff". The failure text of setDeviceTokenStr goes under
    // the same key, so the later call wins and a reader of getDeviceToken may get either kind.
    storeText(kDeviceTokenKey, plat::hexText(token.data(), token.size()));
}

void BQParameters::setDeviceTokenStr(const Text& text)
{
    storeText(kDeviceTokenKey, text);
}

Text BQParameters::getDeviceToken()
{
    return storedText(kDeviceTokenKey);
}

void BQParameters::setValidation(const Text& text)
{
    // Nothing must not reach storeText, which would clear the text already stored.
    if (text) {
        storeText(kValidationKey, text);
    }
}

Text BQParameters::getValidation()
{
    return storedText(kValidationKey);
}

} // namespace cv
