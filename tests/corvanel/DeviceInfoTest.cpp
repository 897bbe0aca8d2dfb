/*
 * Checks what BQDeviceInfo reports about the model, system, screen, network and free space. Most
 * tests first set a value through the plat classes and then read it back through BQDeviceInfo's
 * static methods, which take no arguments. One test sets no machine name and depends on the real
 * host. Network type and carrier are optional texts, where nullopt means there is nothing to
 * report.
 */
#include <sys/utsname.h>

#include "CorvanelTest.h"
#include "Foundation/BQDeviceInfo.h"

using cv::BQDeviceInfo;

namespace {

class DeviceInfoTest : public cvtest::CorvanelTest {};

TEST_F(DeviceInfoTest, MachineIdentifiersBecomeModelNames)
{
    // An identifier that matches exactly becomes a model name, and several identifiers may share
    // one. Anything else comes back unchanged, such as "iPhone9,1", the empty text, or a known
    // identifier followed by a blank.
    const std::pair<const char*, const char*> cases[] = {
        {"iPhone3,1", "iPhone 4 (A1332)"},
        {"iPhone3,2", "iPhone 4 (A1332)"},
        {"iPhone8,2", "iPhone 7"},
        {"iPad4,6", "iPad Mini 2G (A1491)"},
        {"i386", "iPhone Simulator"},
        {"iPhone9,1", "iPhone9,1"},
        {"iPhone3,2 ", "iPhone3,2 "}, // whole texts only
        {"", ""},
    };
    for (const auto& c : cases) {
        plat::DeviceInfo::setMachine(std::string(c.first));
        EXPECT_EQ(BQDeviceInfo::deviceModel(), c.second) << c.first;
    }
}

TEST_F(DeviceInfoTest, ThisHostIsTheSimulator)
{
    struct utsname u;
    ASSERT_EQ(::uname(&u), 0);
    // With no machine name set, the host's own is used. The expected name holds for x86_64, so
    // other hosts skip the test.
    if (std::string(u.machine) != "x86_64") {
        GTEST_SKIP() << "the host is " << u.machine;
    }
    EXPECT_EQ(BQDeviceInfo::deviceModel(), "iPhone Simulator");
}

TEST_F(DeviceInfoTest, ScreenFactsInPointsAndPixels)
{
    plat::ScreenSettings::setBounds(plat::Size{320, 568});
    plat::ScreenSettings::setScale(2.0f);
    EXPECT_EQ(BQDeviceInfo::deviceScreenInfo(), "320x568");
    // The screen info stays in points, while the ratio and dpi values are multiplied by the scale:
    // 320 x 2 = 640 and 568 x 2 = 1136.
    EXPECT_EQ(BQDeviceInfo::deviceRatioInfo(), (plat::Rect{{0, 0}, {640, 1136}}));
    EXPECT_EQ(BQDeviceInfo::deviceWidthdpi(), "640");
    EXPECT_EQ(BQDeviceInfo::deviceHeightdpi(), "1136");
    EXPECT_EQ(BQDeviceInfo::deviceScale(), 2.0);
    plat::ScreenSettings::setScale(0.0f); // a screen that reports none counts as 1
    EXPECT_EQ(BQDeviceInfo::deviceWidthdpi(), "320");
}

TEST_F(DeviceInfoTest, NetworkTypeAndCarrier)
{
    using Status = plat::Reachability::Status;
    struct Case {
        Status status;
        cv::Text technology;
        cv::Text expected;
    };
    // The radio technology is set for the offline and WiFi cases too, to show that it is ignored
    // there. It is passed on unchanged only over WWAN.
    const Case cases[] = {
        {Status::NotReachable, std::string("CTRadioAccessTechnologyLTE"), std::nullopt},
        {Status::ReachableViaWiFi, std::string("CTRadioAccessTechnologyLTE"), std::string("WiFi")},
        {Status::ReachableViaWWAN, std::string("CTRadioAccessTechnologyLTE"),
         std::string("CTRadioAccessTechnologyLTE")},
        {Status::ReachableViaWWAN, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        plat::Reachability::setStatus(c.status);
        plat::Reachability::setRadioAccessTechnology(c.technology);
        EXPECT_EQ(BQDeviceInfo::connectType(), c.expected);
    }
    EXPECT_EQ(BQDeviceInfo::serviceProvider(), std::nullopt);
    plat::Reachability::setCarrierName(std::string("Carrier"));
    EXPECT_EQ(BQDeviceInfo::serviceProvider(), "Carrier");
}

TEST_F(DeviceInfoTest, SystemAndSpace)
{
    EXPECT_EQ(BQDeviceInfo::deviceSystem(), "iOS");
    plat::DeviceInfo::setSystemVersion(std::string("13.4"));
    EXPECT_EQ(BQDeviceInfo::deviceSystemVersion(), "13.4");
    plat::DeviceInfo::setFreeDiskSpace(2.0 * 1024 * 1024);
    // The free space is passed on without conversion: 2 x 1024 x 1024 = 2097152.
    EXPECT_EQ(BQDeviceInfo::deviceFreeSpace(), 2097152.0);
}

} // namespace
