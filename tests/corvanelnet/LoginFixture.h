// The sign-in against the publisher on loopback, with a screen: a driver for
// the alerts and the loading overlay, the activity records and the outside
// clients' login events, and the paths of the sign-in calls.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Foundation/BQPublicFunction.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Log/BQLogHandle.h"
#include "Login/BQLoginHandle.h"
#include "SessionFixture.h"
#include "Views/BQAlertView.h"
#include "Views/BQLoading.h"
#include "Views/BQPhoneAreaInputView.h"
#include "plat/OutsideClients.h"
#include "plat/SocialSignIn.h"
#include "plat/ui/UiDriver.h"

namespace cvtest {

// Layout points as they come out on this screen.
inline double onScreen(double points)
{
    return points * cv::BQPublicFunction::proportion();
}

class LoginTest : public SessionTest {
protected:
    struct Result {
        std::optional<cv::Value> info;
        std::optional<plat::Error> error;
    };

    void SetUp() override
    {
        SessionTest::SetUp();
        plat::ScreenSettings::setIdiom(plat::DeviceIdiom::Phone);
        driver.emplace();
        // The loading overlay is made, shown, by its first use: made here and
        // hidden, every test starts with it hidden whichever tests ran before
        // (a test asking whether it is shown would otherwise be the one to
        // make it, and find it shown).
        cv::BQLoading::sharedManager().hideLoading();
        const std::string area = std::string("_") + kLanguage;
        writePlist(downloadedBundle() + "/LanguageKit.strings",
                   cv::Value::dict({{"serverWrong" + area, "wrong %@"},
                                    {"serverConnectFail" + area, "no connection %@"},
                                    {"servermaintenance" + area, "closed for repairs"}}));
        cv::BQLogHandle::setActivitySink(
            [this](const cv::BQLogMessage& record) { activities.push_back(record.actionType.value_or("")); });
        plat::OutsideClients::reset();
        plat::SocialSignIn::reset();
        // The buttons of the alerts and prompts take their pictures' sizes.
        for (const char* name : {"btn-white.png", "btn-orange2.png"}) {
            writeImage(name, 240, 80);
        }
        login = path(cv::BQRequest::requestWithAccountPassword("a", "b"));
        guest = path(cv::BQRequest::tourLoginRequest());
        facebook = path(cv::BQRequest::facebookLoginRequestWithFacebookID("f"));
        automatic = path(cv::BQRequest::freeLoginCheckRequest());
        assign = path(cv::BQRequest::assignServerRequest());
        check = path(cv::BQRequest::serverCheckRequest("s"));
    }

    void TearDown() override
    {
        cv::BQLoading::sharedManager().hideLoading();
        cv::BQLogHandle::setActivitySink(nullptr);
        plat::SocialSignIn::reset();
        plat::OutsideClients::reset();
        driver.reset();
        // Animations that still hold a window end (virtual clock only), and
        // the cancelled requests finish, however slow the machine: a
        // settle, not a check, whose bound only keeps the suite from
        // hanging.
        plat::MainLoop::advance(10);
        plat::MainLoop::runUntil(
            [&] {
                for (const auto& request : areaRequests) {
                    if (!request.expired()) {
                        return false;
                    }
                }
                return true;
            },
            kWait);
        SessionTest::TearDown();
    }

    // An opaque picture of the pixel size in the shipped bundle.
    void writeImage(const std::string& name, int pixelWidth, int pixelHeight)
    {
        plat::ui::Image image(pixelWidth, pixelHeight);
        for (size_t i = 3; i < image.pixels().size(); i += 4) {
            image.mutablePixels()[i] = 255;
        }
        const std::string path = shippedBundle() + "/Images/" + name;
        fwtest::SandboxRoot::write(path, "");
        ASSERT_TRUE(image.writePNG(path));
    }

    // A block that keeps every result it hears.
    cv::BQLoginHandle::ResultBlock into(std::vector<Result>& results)
    {
        return [&results](const cv::Value* info, const plat::Error* error) {
            EXPECT_TRUE((info == nullptr) != (error == nullptr));
            Result result;
            if (info) {
                result.info = *info;
            }
            if (error) {
                result.error = *error;
            }
            results.push_back(std::move(result));
        };
    }

    bool waitFor(const std::function<bool()>& done) { return plat::MainLoop::runUntil(done, kWait); }

    // Paths in the order the publisher was asked.
    std::vector<std::string> paths() const
    {
        std::vector<std::string> out;
        for (const PublisherCall& call : publisher->calls()) {
            out.push_back(call.path);
        }
        return out;
    }

    // The outside clients' login events, by their "loginType".
    static std::vector<std::string> loginEvents()
    {
        std::vector<std::string> out;
        for (const plat::OutsideCall& call : plat::OutsideClients::calls(plat::OutsideClient::SocialNetwork)) {
            if (call.call == "logEvent" && call.name == "login") {
                out.push_back(*call.values.findString("loginType"));
            }
        }
        return out;
    }

    // Keeps the area-list requests of the phone inputs now on the screen.
    // A window that goes cancels them; the test's end waits for them to
    // end, so that no cancelled request outlives the test.
    void noteAreaRequests()
    {
        for (cv::BQPhoneAreaInputView* input : driver->findAll<cv::BQPhoneAreaInputView>()) {
            areaRequests.push_back(input->areaRequest());
        }
    }

    static bool loadingShown() { return cv::BQLoading::sharedManager().isVisibleOnScreen(); }

    cv::BQAlertView* alert() { return driver->find<cv::BQAlertView>(); }

    static std::optional<cv::Value> current() { return cv::BQUserInfoCenter::getCurrentUserInfo(); }

    static cv::Value success(std::initializer_list<cv::Value::Dict::value_type> entries)
    {
        cv::Value reply = cv::Value::dict(entries);
        reply.set("code", "1000");
        reply.set("message", "ok");
        return reply;
    }

    std::optional<plat::ui::UiDriver> driver;
    std::vector<std::weak_ptr<cv::BQURLSession>> areaRequests;
    std::vector<std::string> activities;
    std::string login, guest, facebook, automatic, assign, check;
};

} // namespace cvtest
