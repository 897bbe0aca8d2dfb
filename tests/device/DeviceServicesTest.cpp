// Density, screen-awake, vibration, controller notices and the version text,
// read back from the host's stand-ins for the device's kits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "plat/ScreenSettings.h"
#include "platform/Device.h"
#include "platform/ios/GCControllerConnectionEventHandler.h"
#include "platform/linux-host/ControllerConnections.h"
#include "platform/linux-host/SystemSounds.h"

using namespace fw;
using plat::DeviceIdiom;

namespace {

// The density is worked out once per process, so each case runs in a child.
struct DpiCase {
    DeviceIdiom idiom;
    float scale; // 0: the screen reports none
    int dpi;
};

class DeviceDpi : public testing::TestWithParam<DpiCase> {};

TEST_P(DeviceDpi, IsScaleTimesTheIdiomsBaseAndWorkedOutOnce)
{
    // The threadsafe style runs the test binary afresh for the child, so a density already cached
    // in this process is not inherited as it would be after a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const DpiCase c = GetParam();
    // The child reports through its exit code, 0 only when the first value is the expected one and
    // the second call repeats it after scale and idiom have changed.
    EXPECT_EXIT(
        {
            plat::ScreenSettings::setIdiom(c.idiom);
            plat::ScreenSettings::setScale(c.scale);
            const int first = Device::getDPI();
            // Later changes to the screen do not move the cached value.
            plat::ScreenSettings::setScale(c.scale + 5.0f);
            plat::ScreenSettings::setIdiom(DeviceIdiom::TV);
            std::exit(first == c.dpi && Device::getDPI() == first ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// The expected values are scale times a base of 132 for Pad, 163 for Phone and Unspecified, and
// 160 for TV and CarPlay, so Pad at 2 gives 264 and Phone at 3 gives 489. A scale of 0 counts as
// 1, which leaves Phone at 163.
INSTANTIATE_TEST_SUITE_P(Screens, DeviceDpi,
                         testing::Values(DpiCase{DeviceIdiom::Pad, 2.0f, 264}, DpiCase{DeviceIdiom::Phone, 3.0f, 489},
                                         DpiCase{DeviceIdiom::Unspecified, 2.0f, 326},
                                         DpiCase{DeviceIdiom::Phone, 0.0f, 163}, DpiCase{DeviceIdiom::TV, 1.0f, 160},
                                         DpiCase{DeviceIdiom::CarPlay, 2.0f, 320}));

TEST(DeviceServices, KeepScreenOnSwitchesTheIdleTimer)
{
    Device::setKeepScreenOn(true);
    EXPECT_TRUE(plat::ScreenSettings::isIdleTimerDisabled());
    // The switch is shared by the whole process, so this also leaves the idle timer running for
    // the tests that follow.
    Device::setKeepScreenOn(false);
    EXPECT_FALSE(plat::ScreenSettings::isIdleTimerDisabled());
}

TEST(DeviceServices, VibratePlaysTheSoundForTheModel)
{
    struct Case {
        const char* model;
        host::SystemSounds::Kind kind;
        unsigned id;
    } cases[] = {
        {"iPhone", host::SystemSounds::Kind::SystemSound, 1352},
        {"iPad", host::SystemSounds::Kind::AlertSound, 4095},
        {"iPod touch", host::SystemSounds::Kind::AlertSound, 4095},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // Emptied for each case, so a size of 1 below means that one vibrate call plays exactly
        // one sound.
        host::SystemSounds::clearPlayed();
        // Set before vibrating because the model decides both the kind of sound and its id. Of the
        // three models only iPhone gets the system sound.
        host::SystemSounds::setModel(c.model);
        Device::vibrate(0.5f);
        const auto played = host::SystemSounds::played();
        ASSERT_EQ(played.size(), 1u);
        EXPECT_EQ(played[0].model, c.model);
        EXPECT_EQ(played[0].kind, c.kind);
        EXPECT_EQ(played[0].soundId, c.id);
    }
    // The model outlives the test, so it is not left at the last case's value.
    host::SystemSounds::setModel("iPhone");
}

TEST(DeviceServices, ControllerNoticesReachTheObserverUntilItIsDestroyed)
{
    // The callbacks hold this by reference, so the handler has to be destroyed or given other
    // callbacks before the vector goes out of scope.
    std::vector<std::string> heard;
    auto* handler = GCControllerConnectionEventHandler::getInstance();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(GCControllerConnectionEventHandler::getInstance(), handler);
    handler->observerConnection([&heard](const host::GameController& c) { heard.push_back("+" + c.name); },
                                [&heard](const host::GameController& c) { heard.push_back("-" + c.name); });
    host::ControllerConnections::postConnected({0, "pad A"});
    host::ControllerConnections::postConnected({1, "pad B"});
    host::ControllerConnections::postDisconnected({0, "pad A"});
    // Observing again replaces the callbacks without doubling the notices.
    handler->observerConnection([&heard](const host::GameController& c) { heard.push_back("again " + c.name); },
                                nullptr);
    // The second registration has no disconnect callback, so the pair of notices for pad C adds a
    // single entry. Had the first callbacks stayed registered, "+pad C" and "-pad C" would show up
    // too.
    host::ControllerConnections::postConnected({2, "pad C"});
    host::ControllerConnections::postDisconnected({2, "pad C"});
    EXPECT_EQ(heard, (std::vector<std::string>{"+pad A", "+pad B", "-pad A", "again pad C"}));

    GCControllerConnectionEventHandler::destroyInstance();
    // Posted with no handler alive, so the count has to stay at the 4 entries collected so far.
    host::ControllerConnections::postConnected({3, "pad D"});
    EXPECT_EQ(heard.size(), 4u);
    // A new instance starts with no callbacks.
    GCControllerConnectionEventHandler::getInstance();
    // This time a handler exists but nothing was registered on it, so the notice must be accepted
    // without calling anything.
    host::ControllerConnections::postConnected({4, "pad E"});
    EXPECT_EQ(heard.size(), 4u);
    GCControllerConnectionEventHandler::destroyInstance();
}

TEST(DeviceServices, VersionText)
{
    // Compares the characters, where EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(fwVersion(), "fw-3.14.1");
}

} // namespace
