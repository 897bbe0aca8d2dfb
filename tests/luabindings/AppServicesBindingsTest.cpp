// The device services, the application and the GL view as scripts see them:
// the texts bad calls raise, what each call asks of the host (recorded by its
// stand-ins), and GL views made from a script.
#include <string>
#include <vector>

#include "GLBindingTestSupport.h"
#include "LuaTestHelpers.h"
#include "app/Application.h"
#include "plat/DeviceDirectories.h"
#include "plat/ScreenSettings.h"
#include "platform/Device.h"
#include "platform/FileUtils.h"
#include "platform/ios/FWAccelerometerDispatcher.h"
#include "platform/linux-host/AccelerometerSource.h"
#include "platform/linux-host/FrameDriver.h"
#include "platform/linux-host/SystemSounds.h"

namespace fw::test {
namespace {

class ScriptApp : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class AppServicesBindingsTest : public BindingTest {};

TEST_F(AppServicesBindingsTest, EachSignatureShapeRaisesItsOwnText)
{
    // The numbers given to wrongCountText are the count found and the count expected. For
    // setKeepScreenOn(true) with a dot, true takes the place of self, so 0 are found where 1 is
    // expected. createWithRect also takes 3 arguments, as the 'near' row shows by failing on type,
    // yet its count error names 2.
    const struct {
        const char* call;
        std::string error;
    } cases[] = {
        // A dot call leaves out the class table: one argument fewer.
        {"fw.Device.setKeepScreenOn(true)", wrongCountText("fw.Device:setKeepScreenOn", 0, 1, "\n ")},
        {"fw.Device:vibrate()", wrongCountText("fw.Device:vibrate", 0, 1, "\n ")},
        {"fw.Device:getDPI(1)", wrongCountText("fw.Device:getDPI", 1, 0, "\n ")},
        {"fw.Device:setAccelerometerEnabled(1)",
         "invalid arguments in function 'lua_fw_Device_setAccelerometerEnabled'"},
        {"fw.Device:setAccelerometerInterval('soon')",
         "invalid arguments in function 'lua_fw_Device_setAccelerometerInterval'"},
        {"fw.GLViewImpl:createWithRect('view', {width = 8, height = 8}, 1, 2)",
         wrongCountText("fw.GLViewImpl:createWithRect", 4, 2, "\n ")},
        {"fw.GLViewImpl:createWithRect('view')", wrongCountText("fw.GLViewImpl:createWithRect", 1, 2, "\n ")},
        {"fw.GLViewImpl:createWithRect('view', 'wide')",
         "invalid arguments in function 'lua_fw_GLViewImpl_createWithRect'"},
        {"fw.GLViewImpl:createWithRect('view', {width = 8, height = 8}, 'near')",
         "invalid arguments in function 'lua_fw_GLViewImpl_createWithRect'"},
        {"fw.GLViewImpl:create()", wrongCountText("fw.GLViewImpl:create", 0, 1, "\n ")},
        {"fw.Application:getInstance(1)", wrongCountText("fw.Application:getInstance", 1, 0, "\n ")},
        {"fw.Application:getVersion()", "invalid 'self' in function 'lua_fw_Application_getVersion'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        // Only the end is compared, so a script position in front of the message does not matter.
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }
}

TEST_F(AppServicesBindingsTest, DeviceCallsReachTheHost)
{
    // The setter hands back the class table it was called on, so calls can be chained. Keeping the
    // screen on means the idle timer is disabled.
    EXPECT_TRUE(boolean("return fw.Device:setKeepScreenOn(true) == fw.Device"));
    EXPECT_TRUE(plat::ScreenSettings::isIdleTimerDisabled());
    run("fw.Device:setKeepScreenOn(false)");
    EXPECT_FALSE(plat::ScreenSettings::isIdleTimerDisabled());

    // Emptied first, so that the one sound counted below can only come from this vibrate call.
    host::SystemSounds::clearPlayed();
    run("fw.Device:vibrate(0.5)");
    EXPECT_EQ(host::SystemSounds::played().size(), 1u);

    run("fw.Device:setAccelerometerInterval(0.05) fw.Device:setAccelerometerEnabled(true)");
    host::AccelerometerSource* sensor = host::AccelerometerSource::getInstance();
    EXPECT_TRUE(sensor->isActive());
    // The tolerance leaves room for 0.05 being rounded differently as a float and as a double.
    EXPECT_NEAR(sensor->getUpdateInterval(), 0.05, 1e-6);
    run("fw.Device:setAccelerometerEnabled(false)");
    EXPECT_FALSE(sensor->isActive());
    // Destroyed once the sensor is off, so that no shared dispatcher is carried into a later test.
    FWAccelerometerDispatcher::destroySharedAccelerometerDispatcher();

    EXPECT_TRUE(boolean("local dpi = fw.Device:getDPI() return dpi > 0 and dpi == math.floor(dpi)"));
    EXPECT_EQ(number("return fw.Device:getDPI()"), static_cast<double>(Device::getDPI()));
}

TEST_F(AppServicesBindingsTest, TheApplicationReadsItsVersionAndLanguageAndHandsOverWebAddresses)
{
    // Must exist before the script asks for the instance, and must outlive every use of the global
    // app below.
    ScriptApp application;
    let("app", "fw.Application:getInstance()");

    // The version comes from the bundle's Info.plist.
    const std::string previousRoot = plat::DeviceDirectories::getResourceRoot();
    // The resource root points at the test's own directory only while the version is read; the
    // plist written there stands for the bundle's.
    plat::DeviceDirectories::setResourceRoot(_dir);
    ValueMap info;
    info["CFBundleShortVersionString"] = "3.1.4";
    ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(info, _dir + "/Info.plist"));
    EXPECT_EQ(text("return app:getVersion()"), "3.1.4");
    plat::DeviceDirectories::setResourceRoot(previousRoot);

    // The region and the encoding are dropped: fr_CA.UTF-8 gives the code fr and the language
    // FRENCH.
    Application::setPreferredLanguageOverride("fr_CA.UTF-8");
    EXPECT_EQ(text("return app:getCurrentLanguageCode()"), "fr");
    EXPECT_EQ(number("return app:getCurrentLanguage()"), static_cast<double>(LanguageType::FRENCH));
    Application::setPreferredLanguageOverride("");

    // Web addresses are handed over; anything else is only recorded.
    std::vector<std::string> opened;
    Application::setURLOpener([&opened](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(boolean("return app:openURL('https://example.org/news')"));
    EXPECT_FALSE(boolean("return app:openURL('file:///etc/passwd')"));
    // Still one entry: the file address was refused without the opener being called, though it is
    // recorded as the last one.
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/news"});
    EXPECT_EQ(Application::getLastOpenedURL(), "file:///etc/passwd");
    // The opener holds a reference to the local vector, so it is removed before that vector goes
    // out of scope.
    Application::setURLOpener(nullptr);

    EXPECT_TRUE(boolean("return app:setAnimationInterval(0.05) == app"));
    // The driver counts in frames: 0.05 seconds at 60 frames a second is 3.
    EXPECT_EQ(host::FrameDriver::getInstance()->getInterval(), 3);
    host::FrameDriver::destroy();
}

class GLViewBindingsTest : public GLBindingTest {};

TEST_F(GLViewBindingsTest, ScriptsMakeViewsOfTheirOwn)
{
    // The third argument of the second row leaves the frame size alone: 30 by 20 is expected, not
    // 60 by 40.
    const struct {
        const char* make;
        float width;
        float height;
    } cases[] = {
        {"fw.GLViewImpl:createWithRect('two', {x = 0, y = 0, width = 120, height = 80})", 120, 80},
        {"fw.GLViewImpl:createWithRect('three', {x = 0, y = 0, width = 30, height = 20}, 2)", 30, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.make);
        let("view", c.make);
        EXPECT_EQ(text("return tolua.type(view)"), "fw.GLViewImpl");
        // to_string writes 120 as 120.000000, which Lua reads back as the same number.
        EXPECT_TRUE(boolean("local s = view:getFrameSize() return s.width == " + std::to_string(c.width) +
                            " and s.height == " + std::to_string(c.height)));
    }
    let("full", "fw.GLViewImpl:createWithFullScreen('full')");
    EXPECT_TRUE(boolean("local a, b = full:getFrameSize(), fw.GLViewImpl:create('plain'):getFrameSize()\n"
                        "return a.width > 0 and a.width == b.width and a.height == b.height"));
    // The views made their own contexts current: back to the test's.
    run("view = nil full = nil");
    // Emptied after the globals are dropped and before the context is switched, so that views
    // released here cannot affect the context made current next.
    PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_TRUE(gl.context->makeCurrent());
}

} // namespace
} // namespace fw::test
