// A signed-in player on a configured device, for the request tests: every
// value a request reads has its own text, so a value sent or signed in the
// wrong place shows.
#pragma once

#include <string>
#include <vector>

#include "CapturedLines.h"
#include "CorvanelTest.h"
#include "FormDecoding.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Foundation/BRisqaSingleID.h"
#include "Network/BQRequest.h"
#include "plat/Log.h"

namespace cvtest {

// Lines written to the system log while it lives; the log may be written
// from any thread.
class LogCapture {
public:
    LogCapture()
    {
        plat::setLogSink([this](const std::string& line) { lines.add(line); });
    }
    ~LogCapture() { plat::setLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string all() const { return lines.joined(); }

    fw::test::CapturedLines lines;
};

class RequestTest : public CorvanelTest {
protected:
    static constexpr const char* kGame = "game1";
    static constexpr const char* kComefrom = "from2";
    static constexpr const char* kPlatform = "plat3";
    static constexpr const char* kVersion = "4.5";
    static constexpr const char* kLanguage = "th";
    static constexpr const char* kMachine = "MACHINE6";
    static constexpr const char* kIdfa = "AD-7";
    static constexpr const char* kSession = "sess8";
    static constexpr const char* kToken = "tok9";
    static constexpr const char* kShowName = "name10";
    static constexpr const char* kLoginType = "11";
    static constexpr const char* kServer = "srv12";
    static constexpr const char* kRole = "role13";
    static constexpr const char* kRoleName = "roleName14";

    void SetUp() override
    {
        configure(cv::Value::dict({}));
        writePlist(sandbox.bundle() + "/Info.plist", cv::Value::dict({{"CFBundleShortVersionString", kVersion}}));
        cv::BQLanguage::setLanguageArea(std::string(kLanguage));
        cv::BRisqaSingleID::setSingleID(kMachine);
        plat::DeviceInfo::setAdvertisingIdentifier(std::string(kIdfa));
        cv::BQUserInfoCenter::setCurrentUserInfo(cv::Value::dict(
            {{"sessionid", kSession}, {"token", kToken}, {"showname", kShowName}, {"currentType", kLoginType}}));
        cv::BQUserInfoCenter::setCurrentUserServerInfo(cv::Value::dict({{"servercode", kServer}}));
        cv::BQUserInfoCenter::setCurrentUserRoleID(std::string(kRole));
        cv::BQUserInfoCenter::setCurrentUserRoleName(std::string(kRoleName));
    }

    // The shipped configuration: game code, comefrom and platform, plus the
    // extra entries (an "SDKArea", say).
    void configure(const cv::Value& extra)
    {
        cv::Value config = cv::Value::dict({{"GameCode", kGame}, {"Comefrom", kComefrom}, {"Platform", kPlatform}});
        for (const auto& entry : extra.dictItems()) {
            config.set(entry.first, entry.second);
        }
        writePlist(shippedBundle() + "/CorvanelConfig.plist", config);
    }

    static FormPairs fieldsOf(const cv::BQRequest& request) { return decodeForm(request.HTTPBody()); }

    // The value of the first pair of that name; "<absent>" without one.
    static std::string field(const cv::BQRequest& request, const std::string& name)
    {
        for (const auto& pair : fieldsOf(request)) {
            if (pair.first == name) {
                return pair.second;
            }
        }
        return "<absent>";
    }

    // The pairs the call itself sent: everything before the common tail.
    static FormPairs ownFields(const cv::BQRequest& request)
    {
        FormPairs pairs = fieldsOf(request);
        pairs.resize(pairs.size() >= 3 ? pairs.size() - 3 : 0);
        return pairs;
    }

    static std::vector<std::string> namesOf(const FormPairs& pairs)
    {
        std::vector<std::string> names;
        for (const auto& pair : pairs) {
            names.push_back(pair.first);
        }
        return names;
    }
};

} // namespace cvtest
