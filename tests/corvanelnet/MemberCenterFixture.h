// The member centre against the publisher on loopback: a signed-in player
// on a phone screen driven by the view layer's driver, language keys as
// texts, the activity log and the social sign-in heard, the member centre's
// outside makers forgotten after each test.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Foundation/BQLanguage.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Log/BQLogHandle.h"
#include "MemberCenter/BQMemberCenterMakers.h"
#include "MemberCenter/BQMemberCenterView.h"
#include "Network/BQURLSession.h"
#include "StartUpFixture.h"
#include "Views/BQAlertView.h"
#include "Views/BQLoading.h"
#include "plat/SocialSignIn.h"

namespace cvtest {

class MemberCenterTest : public StartUpTest {
protected:
    static constexpr const char* kPackages = "/active/getGamePackage";
    static constexpr const char* kPackageCode = "/active/getGamePackageNum";
    static constexpr const char* kMessages = "/data/getGameMessage";
    static constexpr const char* kEmailBind = "/user/emailBind";
    static constexpr const char* kPhoneBind = "/user/mobileBind";
    static constexpr const char* kFacebookBind = "/user/tourBindFB";
    static constexpr const char* kChangePassword = "/user/changePwd";
    static constexpr const char* kSmsCode = "/user/userBindSMS";
    static constexpr const char* kCheckSms = "/user/validsms";

    void SetUp() override
    {
        StartUpTest::SetUp();
        plat::SocialSignIn::reset();
        cv::BQMemberCenterMakers::reset();
        // The pictures whose sizes place buttons and rows.
        for (const auto& picture : std::vector<std::pair<const char*, int>>{
                 {"btn-white.png", 200},     {"btn-orange2.png", 200}, {"btn-gray.png", 200},
                 {"btn-orange-s.png", 120},  {"men-btn.png", 120},     {"mem-off.png", 110},
                 {"mem-inf.png", 110},       {"member-head.png", 90},  {"point-safe.png", 24},
                 {"pointer-danger.png", 24}, {"icon-9.png", 30},       {"icon_1.png", 30},
                 {"icon-8.png", 60},         {"bg-white.png", 80},     {"btn-orange-b.png", 200},
                 {"point-red.png", 20},      {"logo.png", 60},         {"kefu-1.png", 40},
                 {"kefu-4.png", 40},         {"icon5.png", 30}}) {
            plat::ui::Image image(picture.second, picture.second / 2);
            const std::string path = shippedBundle() + "/Images/" + picture.first;
            fwtest::SandboxRoot::write(path, "");
            ASSERT_TRUE(image.writePNG(path));
        }
        cv::BQLogHandle::setActivitySink(
            [this](const cv::BQLogMessage& record) { activities.push_back(cv::describe(record.actionType)); });
    }

    void TearDown() override
    {
        cv::BQLoading::sharedManager().hideLoading();
        cv::BQMemberCenterMakers::reset();
        plat::SocialSignIn::reset();
        StartUpTest::TearDown();
    }

    // The current login record's account kind and bind list (none when
    // binds is null).
    static void signInAs(const char* kind, const cv::Value& binds = cv::Value())
    {
        cv::Value record = cv::Value::dict({{"currentType", kind}});
        if (!binds.isNull()) {
            record.set("data", binds);
        }
        cv::BQUserInfoCenter::setCurrentUserInfo(record);
    }

    static cv::Value bind(int type, const char* name = "someone")
    {
        return cv::Value::dict({{"type", type}, {"username", name}});
    }

    static PublisherReply reply(const char* code, const cv::Value& extra = cv::Value::dict({}))
    {
        cv::Value body = cv::Value::dict({{"code", code}, {"message", std::string("said ") + code}});
        for (const auto& entry : extra.dictItems()) {
            body.set(entry.first, entry.second);
        }
        return PublisherReply::json(body);
    }

    // Where the view is on screen once the window is laid out.
    plat::Rect frameOf(plat::ui::View& view)
    {
        driver->layout();
        return view.frameInWindow();
    }

    // Runs the loop until the sessions have ended (cancelled ones report
    // nothing, but end only while the loop runs), and a moment longer for
    // those cancelled earlier in the test, so that none is left for the
    // next test's loop to drop.
    void settle(const std::vector<std::weak_ptr<cv::BQURLSession>>& sessions)
    {
        EXPECT_TRUE(waitFor([&] {
            for (const auto& session : sessions) {
                if (!session.expired()) {
                    return false;
                }
            }
            return true;
        }));
        driver->runUntil([] { return false; }, 0.3);
    }

    static std::string text(const std::string& key) { return cv::BQLanguage::languageStringWithKey(key); }

    // The member centre of a signed-in player of the kind, over the root
    // view, its lists answered empty unless given.
    cv::BQMemberCenterView& openCenter(const char* kind, const cv::Value& news = cv::Value::array({}))
    {
        signInAs(kind);
        publisher->script(kMessages, reply("1000", cv::Value::dict({{"data", news}})));
        publisher->script(kPackages, reply("1000", cv::Value::dict({{"data", cv::Value::array({})}})));
        facade().corvanelMemberCenterWithSuperView(&driver->rootView(), [] {});
        auto* center = dynamic_cast<cv::BQMemberCenterView*>(cv::BQRealManager::shareInstance().memberCenterView());
        EXPECT_NE(center, nullptr);
        EXPECT_TRUE(waitFor([&] { return center->newsButton()->isEnabled(); }));
        driver->layout();
        return *center;
    }

    cv::BQAlertView* alert() { return driver->find<cv::BQAlertView>(); }
    std::string alertText()
    {
        auto* shown = alert();
        return shown ? shown->titleLabel()->text() : std::string("(no alert)");
    }
    // Confirms the alert on screen and lets it fade away.
    void confirmAlert()
    {
        auto* shown = alert();
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(driver->tap(shown->confirmlbutton().get())) << driver->lastRefusal();
        driver->advance(1);
    }

    // The text of a label showing it, or null.
    bool showsText(const std::string& text) { return driver->findByText(text) != nullptr; }

    std::vector<std::string> activities;
};

} // namespace cvtest
