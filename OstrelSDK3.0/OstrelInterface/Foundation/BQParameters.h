// The one door to what the SDK knows about the game, the build and the
// region: the configuration property list (the downloaded one when it is
// there, else the one shipped in the bundle), the application's Info.plist,
// the remote configuration the start-up stored, and the values handed over at
// run time (push token, validation text). Nothing is cached: every call reads
// its source again, so a replaced file counts from the next call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Core/CVValue.h"

namespace cv {

class BQParameters {
public:
    // The SDK's own version, the first half of getCurrentSDKVersion.
    static const char* const kBuiltInSDKVersion; // "1.3.0517"

    // Where the configurations are: the downloaded one and the host override
    // file inside Documents/Corvanel/CorvanelResources.bundle, the built-in one
    // inside the bundle's CorvanelResources.bundle.
    static std::string newConfigPath();
    static std::string localConfigPath();
    static std::string httpDomainPath();

    // The configuration dictionary, or nothing when the chosen file cannot be
    // read as one.
    static std::optional<Value> configDic();

    static Text getGamecode();
    static std::optional<Value> getEmailAddress();
    static Text getSDKVersion();
    static Text getAppStoreID();
    static Text getAppsFlyerDevKey();
    static Text getSDK_area();
    static std::optional<Value> getACTConversionReporter();
    static std::optional<Value> getChartboost();
    static Text comefrom();
    static Text platform();
    static bool withoutServer();
    // True when "FireBase" is absent.
    static bool useFirebase();
    static Text getTencentAppID();
    static Text getWechatAppID();
    static Text getWechatSectet();
    static Text getTalkingDataID();

    // From the application's Info.plist.
    static Text gameName();
    static Text getAppVersion();
    static Text getFacebookAppID();
    static Text getBundleID();

    // From the remote configuration.
    static bool isShowFb();
    static bool isShowAPPScore();
    static Text noticeUrlStr();

    // "1.3.0517-" followed by the configuration's SDK version.
    static std::string getCurrentSDKVersion();
    // The start-up configuration fetch's address.
    static Text getConfigHttp();

    // The push token as lower-case hexadecimal text.
    static void setDeviceToken(const std::vector<uint8_t>& token);
    // The text given when push registration failed; nothing removes it.
    static void setDeviceTokenStr(const Text& text);
    static Text getDeviceToken();
    // Nothing keeps the stored text.
    static void setValidation(const Text& text);
    static Text getValidation();
};

} // namespace cv
