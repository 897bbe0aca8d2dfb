#include <cstdio>

#include "CorvanelTest.h"
#include "Foundation/BQHostSets.h"
#include "Foundation/BQParameters.h"
#include "Start/BQStartHandle.h"

using cv::BQParameters;
using cv::Value;

namespace {

class ParametersTest : public cvtest::CorvanelTest {
protected:
    std::string downloadedConfig() const { return downloadedBundle() + "/CorvanelConfig.plist"; }
    std::string builtInConfig() const { return shippedBundle() + "/CorvanelConfig.plist"; }
    std::string hostOverride() const { return downloadedBundle() + "/HttpDomain.plist"; }
};

TEST_F(ParametersTest, ADownloadedConfigurationReplacesTheBuiltInOneWholeAndIsReadEveryTime)
{
    writePlist(builtInConfig(), Value::dict({{"GameCode", "built-in"}, {"AppStoreID", "123"}}));
    EXPECT_EQ(BQParameters::getGamecode(), "built-in");
    writePlist(downloadedConfig(), Value::dict({{"GameCode", "downloaded"}}));
    EXPECT_EQ(BQParameters::getGamecode(), "downloaded");
    EXPECT_EQ(BQParameters::getAppStoreID(), std::nullopt); // no merging
    std::remove(downloadedConfig().c_str());
    EXPECT_EQ(BQParameters::getGamecode(), "built-in");
    EXPECT_EQ(BQParameters::getAppStoreID(), "123");
}

TEST_F(ParametersTest, WithoutAReadableConfigurationEveryGetterIsEmpty)
{
    fwtest::SandboxRoot::write(builtInConfig(), "<plist><dict><key>GameCode</key>");
    EXPECT_EQ(BQParameters::configDic(), std::nullopt);
    EXPECT_EQ(BQParameters::getGamecode(), std::nullopt);
    EXPECT_EQ(BQParameters::getEmailAddress(), std::nullopt);
    EXPECT_FALSE(BQParameters::withoutServer());
    EXPECT_TRUE(BQParameters::useFirebase());
    // A list where a dictionary belongs is no configuration either.
    writePlist(builtInConfig(), Value::array({"GameCode"}));
    EXPECT_EQ(BQParameters::configDic(), std::nullopt);
}

TEST_F(ParametersTest, ValuesReadAsTheirKind)
{
    struct Case {
        Value fireBase;
        bool useFirebase;
    };
    const Case cases[] = {{Value(false), false}, {Value(true), true}, {Value("NO"), false}, {Value(0), false}};
    for (const Case& c : cases) {
        writePlist(builtInConfig(), Value::dict({{"FireBase", c.fireBase},
                                                 {"GameCode", 77},
                                                 {"Email", "not a list"},
                                                 {"Chartboost", Value::dict({{"startWithAppId", "x"}})}}));
        EXPECT_EQ(BQParameters::useFirebase(), c.useFirebase) << c.fireBase.description();
    }
    writePlist(builtInConfig(), Value::dict({{"GameCode", 77}}));
    EXPECT_TRUE(BQParameters::useFirebase());
    EXPECT_EQ(BQParameters::getGamecode(), "77");
    EXPECT_EQ(BQParameters::getEmailAddress(), std::nullopt);
}

TEST_F(ParametersTest, ApplicationFactsComeFromInfoPlist)
{
    writePlist(sandbox.bundle() + "/Info.plist", Value::dict({{"CFBundleDisplayName", "Farrowind"},
                                                              {"CFBundleShortVersionString", "2.1.0"},
                                                              {"CFBundleIdentifier", "com.example.farrowind"}}));
    EXPECT_EQ(BQParameters::gameName(), "Farrowind");
    EXPECT_EQ(BQParameters::getAppVersion(), "2.1.0");
    EXPECT_EQ(BQParameters::getBundleID(), "com.example.farrowind");
    EXPECT_EQ(BQParameters::getFacebookAppID(), std::nullopt);
}

TEST_F(ParametersTest, TheRemoteConfigurationIsWhatTheStartUpStored)
{
    EXPECT_FALSE(BQParameters::isShowFb());
    EXPECT_EQ(BQParameters::noticeUrlStr(), std::nullopt);
    const Value data = Value::dict({{"isShowFb", true}, {"commentOn", "1"}, {"noticeUrl", "https://n.example/"}});
    EXPECT_FALSE(cv::BQStartHandle::storeConfigReply(Value::dict({{"code", "1001"}, {"data", data}})));
    EXPECT_FALSE(BQParameters::isShowFb());
    EXPECT_TRUE(cv::BQStartHandle::storeConfigReply(Value::dict({{"code", 1000}, {"data", data}})));
    EXPECT_TRUE(BQParameters::isShowFb());
    EXPECT_TRUE(BQParameters::isShowAPPScore());
    EXPECT_EQ(BQParameters::noticeUrlStr(), "https://n.example/");
}

TEST_F(ParametersTest, RunTimeValuesAreKeptInTheDefaults)
{
    BQParameters::setDeviceToken({0x0a, 0xbc});
    EXPECT_EQ(BQParameters::getDeviceToken(), "0abc");
    BQParameters::setDeviceTokenStr(std::string("no push"));
    EXPECT_EQ(BQParameters::getDeviceToken(), "no push");

    EXPECT_EQ(BQParameters::getValidation(), std::nullopt);
    BQParameters::setValidation(std::string("v1"));
    BQParameters::setValidation(std::nullopt);
    EXPECT_EQ(BQParameters::getValidation(), "v1");
    // Written through at once.
    EXPECT_NE(fwtest::SandboxRoot::read(sandbox.documents() + "/Preferences.xml").find("v1"), std::string::npos);
}

TEST_F(ParametersTest, TheCurrentVersionPrintsAMissingConfigurationVersion)
{
    EXPECT_EQ(BQParameters::getCurrentSDKVersion(), "1.3.0517-(null)");
    writePlist(builtInConfig(), Value::dict({{"SDKVersion", "3.0"}}));
    EXPECT_EQ(BQParameters::getCurrentSDKVersion(), "1.3.0517-3.0");
}

TEST_F(ParametersTest, TheConfigurationAddressFollowsTheRegionOrTheOverrideFile)
{
    const std::string tw = cv::BQHostSets::configDomain(cv::HostSet::TW) + "/mobile/get/config";
    const std::string other = cv::BQHostSets::configDomain(cv::HostSet::Default) + "/mobile/get/config";
    ASSERT_NE(tw, other);
    const std::pair<Value, std::string> cases[] = {
        {Value("TW"), tw}, {Value("Talvaro"), other}, {Value("Ferrasol"), other}, {Value(""), other}, {Value(), other},
    };
    for (const auto& c : cases) {
        Value config = Value::dict({});
        if (!c.first.isNull()) {
            config.set("SDKArea", c.first);
        }
        writePlist(builtInConfig(), config);
        EXPECT_EQ(BQParameters::getConfigHttp(), c.second) << c.first.description();
    }
    writePlist(hostOverride(), Value::dict({{"ConfigHttp", "https://127.0.0.1:9/mobile/get/config"}}));
    EXPECT_EQ(BQParameters::getConfigHttp(), "https://127.0.0.1:9/mobile/get/config");
    writePlist(hostOverride(), Value::dict({{"UserDomain", "https://u"}}));
    EXPECT_EQ(BQParameters::getConfigHttp(), std::nullopt);
    // Only https is taken from the file.
    writePlist(hostOverride(), Value::dict({{"ConfigHttp", "http://127.0.0.1:9/mobile/get/config"}}));
    EXPECT_EQ(BQParameters::getConfigHttp(), std::nullopt);
}

} // namespace
