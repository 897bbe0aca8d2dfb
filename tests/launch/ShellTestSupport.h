// Shared by the application shell's in-process tests: a fresh app sandbox
// with every singleton the shell touches put back afterwards, a game written
// into the sandbox's bundle, the engine's log collected, and a publisher SDK
// facade that records what the shell asks of it and holds the start
// completion until the test releases it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/core/Director.h"
#include "AppBuildSettings.h"
#include "AppHost.h"
#include "DebugFileStore.h"
#include "DirectorFixture.h"
#include "LaunchConfigReader.h"
#include "LuaModules.h"
#include "SandboxRoot.h"
#include "ZQHandlerHelper.h"
#include "app/FWEAGLView-ios.h"
#include "audio/AudioSessionStandIn.h"
#include "base/AutoreleasePool.h"
#include "base/ScriptSupport.h"
#include "base/fwLog.h"
#include "plat/CrashReportAgent.h"
#include "plat/DeviceInfo.h"
#include "plat/MainLoop.h"
#include "plat/OutsideClients.h"
#include "plat/Reachability.h"
#include "plat/ScreenSettings.h"
#include "plat/SystemApplication.h"
#include "platform/FileUtils.h"
#include "platform/IPlatform.h"
#include "platform/RQPlatform.h"
#include "platform/linux-host/FrameDriver.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "sdk/PublisherFacade.h"
#include "sdk/YKSDK.h"
#include "sdk/YKStudioRequest.h"

namespace shelltest {

// The engine's log lines (without their line feed) while alive.
class LogLines {
public:
    LogLines()
    {
        lines().clear();
        fw::setLogSink([](const char* line, size_t length) {
            std::string text(line, length);
            while (!text.empty() && text.back() == '\n') {
                text.pop_back();
            }
            lines().push_back(text);
        });
    }
    ~LogLines() { fw::setLogSink(nullptr); }
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> captured;
        return captured;
    }
    static int count(const std::string& line)
    {
        int n = 0;
        for (const std::string& l : lines()) {
            n += l == line ? 1 : 0;
        }
        return n;
    }
    static bool anyContains(const std::string& text)
    {
        for (const std::string& l : lines()) {
            if (l.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

// Records the shell's calls in order and keeps the start completion.
class RecordingFacade : public PublisherFacade {
public:
    void corvanelStartWithSuperView(PublisherView* superview, Completion completion) override
    {
        calls.push_back(superview ? "start(view)" : "start(nil)");
        start = std::move(completion);
    }
    void corvanelLoginWithSuperView(PublisherView*, Completion) override { calls.push_back("login"); }
    bool corvanelLogout() override
    {
        calls.push_back("logout");
        return true;
    }
    void setDelegate(PublisherFacadeDelegate* d) override
    {
        calls.push_back(d ? "setDelegate" : "setDelegate(nil)");
        _delegate = d;
    }
    PublisherFacadeDelegate* delegate() const override { return _delegate; }

    bool didFinishLaunchingWithOptions(const plat::Value&) override
    {
        calls.push_back("didFinishLaunching");
        return true;
    }
    bool openURLWithOptions(const std::string& url, const plat::Value&) override
    {
        calls.push_back("openURL:options: " + url);
        return true;
    }
    bool openURLFromSourceApplication(const std::string& url, const std::string& source,
                                      const plat::Value& annotation) override
    {
        calls.push_back("openURL:sourceApplication: " + url + " " + source + " " + annotation.description());
        return true;
    }
    bool handleOpenURL(const std::string& url) override
    {
        calls.push_back("handleOpenURL: " + url);
        return false;
    }
    void willResignActive() override { calls.push_back("willResignActive"); }
    void didBecomeActive() override { calls.push_back("didBecomeActive"); }
    void didEnterBackground() override { calls.push_back("didEnterBackground"); }
    void willEnterForeground() override { calls.push_back("willEnterForeground"); }
    void willTerminate() override { calls.push_back("willTerminate"); }
    void didReceiveMemoryWarning() override { calls.push_back("didReceiveMemoryWarning"); }
    void didRegisterForRemoteNotificationsWithDeviceToken(const plat::Value::Bytes& token) override
    {
        calls.push_back("token " + std::to_string(token.size()));
    }
    void didFailToRegisterForRemoteNotificationsWithError(const std::string& error) override
    {
        calls.push_back("no token " + error);
    }

    std::vector<std::string> calls;
    Completion start;

private:
    PublisherFacadeDelegate* _delegate = nullptr;
};

// A fresh sandbox whose bundle is the game folder; every singleton the shell
// touches starts new and is put back when the object goes.
class ShellSandbox {
public:
    ShellSandbox() { resetSingletons(); }
    ~ShellSandbox()
    {
        // A test's own facade may be gone before this.
        PublisherFacade::setInstance(nullptr);
        // The director is made, where no test made one, before the view's
        // context is current, as the purge below would otherwise do after.
        fw::Director::getInstance();
        if (fw::FWEAGLView* view = AppHost::controller() ? AppHost::controller()->glView() : nullptr) {
            view->makeCurrent();
        }
        fw::test::purgeDirector();
        fw::host::FrameDriver::destroy();
        AppHost::stop();
        fw::ScriptEngineManager::getInstance()->removeScriptEngine();
        fw::ScriptHandlerMgr::destroyInstance();
        resetSingletons();
    }
    ShellSandbox(const ShellSandbox&) = delete;
    ShellSandbox& operator=(const ShellSandbox&) = delete;

    // Writes a file relative to the bundle (the game folder).
    void writeGameFile(const std::string& relative, const std::string& bytes)
    {
        fwtest::SandboxRoot::write(root.bundle() + "/" + relative, bytes);
    }
    // Writes a file relative to the writable folder.
    void writeWritableFile(const std::string& relative, const std::string& bytes)
    {
        fwtest::SandboxRoot::write(root.documents() + "/" + relative, bytes);
    }
    // The bundle's short version in its Info.plist.
    void setBundleVersion(const std::string& version)
    {
        writeGameFile("Info.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                    "<key>CFBundleShortVersionString</key><string>" +
                                        version + "</string></dict></plist>\n");
    }
    std::string writable() const { return root.documents() + "/"; }

    fwtest::SandboxRoot root;

private:
    static void resetSingletons()
    {
        fw::FileUtils::destroyInstance();
        DebugFileStore::destroyInstance();
        LaunchConfigReader::destroyInstance();
        IPlatform::destroyInstance();
        installEditionPlatform();
        RQPlatform::resetAdapter();
        YKSDK::reset();
        YKStudioRequest::clearBaseAddress();
        plat::OutsideClients::reset();
        ZQHandlerHelper::getInstance()->removeAllEventHandler();
        PublisherFacade::setInstance(nullptr);
        plat::SystemApplication::reset();
        plat::CrashReportAgent::reset();
        plat::DeviceInfo::reset();
        plat::Reachability::reset();
        plat::ScreenSettings::reset();
        // Work and timers left by a test go unrun.
        plat::MainLoop::reset(plat::MainLoop::Clock::Real);
        setLuaRegistrationObserver(nullptr);
        fw::experimental::AudioSessionStandIn::destroyInstance();
    }
};

} // namespace shelltest
