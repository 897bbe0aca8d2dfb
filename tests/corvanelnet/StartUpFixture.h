// The publisher's start-up against the publisher on loopback: a phone screen
// driven by the view layer's driver (the main loop on its virtual clock),
// language keys as texts, and the facade made fresh for each test.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/BQPublicFunction.h"
#include "Log/BQLogHandle.h"
#include "Manager/BQRealManager.h"
#include "Manager/CorvanelManager.h"
#include "SessionFixture.h"
#include "Start/BQStartHandle.h"
#include "plat/OutsideClients.h"
#include "plat/SystemApplication.h"
#include "plat/ui/AlertView.h"
#include "plat/ui/Image.h"
#include "plat/ui/UiDriver.h"

namespace cvtest {

class StartUpTest : public SessionTest {
protected:
    static constexpr const char* kConfigPath = "/mobile/get/config";

    struct Started {
        int calls = 0;
        std::optional<cv::Value> result;
        bool errorGiven = false;
    };

    // Counts what a configuration fetch told its delegate.
    struct ConfigHeard : cv::BQStartHandleDelegate {
        void getconfigSuccess() override { ++successes; }
        void getconfigFault() override { ++faults; }
        void totalBytesWrittenExpected(int64_t, int64_t) override {}
        void updateSuccess() override {}
        void updatefault() override {}
        int successes = 0;
        int faults = 0;
    };

    void SetUp() override
    {
        SessionTest::SetUp();
        useKeysAsTexts();
        // The session's texts took the downloaded bundle's table: keys there too.
        fwtest::SandboxRoot::write(downloadedBundle() + "/LanguageKit.strings",
                                   fwtest::SandboxRoot::read(shippedBundle() + "/LanguageKit.strings"));
        for (const char* picture : {"top-blue.png", "mem-close.png", "back2.png"}) {
            plat::ui::Image image(80, 80);
            const std::string path = shippedBundle() + "/Images/" + picture;
            fwtest::SandboxRoot::write(path, "");
            ASSERT_TRUE(image.writePNG(path));
        }
        plat::ScreenSettings::setBounds(plat::Size{375, 667});
        plat::ScreenSettings::setIdiom(plat::DeviceIdiom::Phone);
        driver.emplace();
        plat::SystemApplication::reset();
        plat::OutsideClients::reset();
        publisher->expectSignature(kConfigPath,
                                   {"version", "sdkVersion", "gamecode", "platform", "comefrom", "timestamp"});
    }

    void TearDown() override
    {
        std::weak_ptr<cv::BQStartHandle> handle;
        if (auto& view = cv::CorvanelManager::shareInstance().startView()) {
            handle = view->startHandle();
        }
        const auto pings = cv::BQRealManager::shareInstance().runningPings();
        cv::CorvanelManager::destroyInstance();
        cv::BQRealManager::destroyInstance();
        plat::ui::AlertView::dismissAll();
        // Everything the network was still doing ends while the loop runs.
        EXPECT_TRUE(driver->runUntil(
            [&] {
                for (const auto& ping : pings) {
                    if (!ping.expired()) {
                        return false;
                    }
                }
                return handle.expired() && cv::BQLogHandle::uploadsRunning() == 0;
            },
            kWait));
        driver.reset();
        plat::SystemApplication::reset();
        plat::OutsideClients::reset();
        // A launch started the log system: its timer and crash capture go.
        cv::BQLogHandle::reset();
        SessionTest::TearDown();
    }

    static cv::CorvanelManager& facade() { return cv::CorvanelManager::shareInstance(); }

    void start(Started& started)
    {
        facade().corvanelStartWithSuperViewAndCompletion(&driver->rootView(),
                                                         [&started](const cv::Value& result, const plat::Error* error) {
                                                             ++started.calls;
                                                             started.result = result;
                                                             started.errorGiven = error != nullptr;
                                                         });
    }

    // A configuration reply with the data.
    void scriptConfig(const cv::Value& data, const cv::Value& code = cv::Value(1000))
    {
        publisher->script(kConfigPath, PublisherReply::json(cv::Value::dict({{"code", code}, {"data", data}})));
    }

    bool waitFor(const std::function<bool()>& done) { return driver->runUntil(done, kWait); }
    bool waitForCalls(const std::string& path, size_t count)
    {
        return waitFor([&] { return publisher->calls(path).size() >= count; });
    }

    // The system alert showing with the tag, or null.
    static std::shared_ptr<plat::ui::AlertView> alertTagged(int tag)
    {
        for (const auto& alert : plat::ui::AlertView::visibleAlerts()) {
            if (alert->tag() == tag) {
                return alert;
            }
        }
        return nullptr;
    }
    bool waitForAlert(int tag)
    {
        return waitFor([&] { return alertTagged(tag) != nullptr; });
    }

    std::string statusText() { return facade().startView()->bottomView()->bottomLabel()->text(); }

    std::optional<plat::ui::UiDriver> driver;
};

} // namespace cvtest
