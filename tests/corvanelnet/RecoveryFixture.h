// The password reset and guest recovery windows against the publisher on
// loopback: the pictures their layout reads, the recovery paths, room on
// the device for the account picture, and helpers that fill a field, tap
// and wait for a window.
#pragma once

#include <string>
#include <vector>

#include "Foundation/BQLanguage.h"
#include "LoginFixture.h"
#include "plat/DeviceInfo.h"
#include "plat/PhotoAlbum.h"
#include "plat/ui/TextField.h"

namespace cvtest {

// Gives password and guest recovery tests a prepared screen and a small vocabulary for driving it.
// SetUp puts the pictures and device state in place on top of the login fixture, and TearDown
// clears the device state and the views before the base closes down. In between, a test acts
// through fill and tap, then reads the outcome through waitForView, takeAlert and recoveryPaths.
class RecoveryTest : public LoginTest {
protected:
    static constexpr const char* kPhoneCode = "/user/forgetPwdSMS";
    static constexpr const char* kEmailCode = "/user/forgetPwdMail";
    static constexpr const char* kCheckSms = "/user/validsms";
    static constexpr const char* kCheckMail = "/user/validmail";
    static constexpr const char* kNewPassword = "/user/forgotPwd";
    static constexpr const char* kCheckGuest = "/user/checkTouristPwd";
    static constexpr const char* kGuestByPhone = "/user/forgotNMobileBind";
    static constexpr const char* kBindSms = "/user/userBindSMS";
    static constexpr const char* kPhoneBind = "/user/mobileBind";
    static constexpr const char* kAreas = "/enum/getPhoneArea";

    void SetUp() override
    {
        LoginTest::SetUp();
        for (const char* name : {"back2.png", "checkbox-off.png", "checkbox-on.png", "mem-close.png"}) {
            writeImage(name, 40, 40);
        }
        for (const char* name :
             {"icon1.png", "icon2.png", "icon2-2.png", "icon3.png", "icon4.png", "icon5.png", "icon7.png"}) {
            writeImage(name, 44, 44);
        }
        writeImage("icon6.png", 24, 24);
        writeImage("top-blue.png", 698, 88);
        writeImage("bg-white.png", 698, 698);
        writeImage("iput-big.png", 600, 200);
        writeImage("input-white.png", 600, 100);
        writeImage("btn-orange-b.png", 600, 100);
        for (const char* name : {"tab-w-l.png", "tab-b-l.png", "tab-w-r.png", "tab-b-r.png"}) {
            writeImage(name, 300, 90);
        }
        writeImage("lin1.png", 600, 2);
        writeImage("line2.png", 600, 2);
        writeImage("icon-phone.png", 90, 100);
        writeImage("icon-email.png", 100, 96);
        writeImage("icon-fb.png", 100, 100);
        // The member account picture's background.
        writeImage("fint1.png", 350, 380);
        plat::PhotoAlbum::setAccessAllowed(true);
        plat::DeviceInfo::setFreeDiskSpace(1e9);
    }

    void TearDown() override
    {
        // The free space is static state that would carry over into later tests, so nullopt drops
        // the 1e9 given in SetUp.
        plat::DeviceInfo::setFreeDiskSpace(std::nullopt);
        driver->rootView().endEditing(true);
        noteAreaRequests();
        // Iterates over a copy, because removeFromSuperview changes the root's own list; the
        // copied shared pointers also keep each child alive while it is being detached.
        for (const auto& child : std::vector<std::shared_ptr<plat::ui::View>>(driver->rootView().subviews())) {
            child->removeFromSuperview();
        }
        LoginTest::TearDown();
    }

    static std::string text(const std::string& key) { return cv::BQLanguage::languageStringWithKey(key); }

    // A failed ASSERT returns from this helper only, so the calling test runs on unless it checks
    // HasFatalFailure.
    void tap(plat::ui::View* view)
    {
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(driver->tap(view)) << driver->lastRefusal();
        driver->layout();
    }

    // Replaces the content rather than adding to it: "12" over "345" leaves "12". An empty value
    // just leaves the field cleared, with nothing typed.
    void fill(const std::shared_ptr<plat::ui::TextField>& field, const std::string& value)
    {
        ASSERT_TRUE(field);
        field->setText("");
        if (!value.empty()) {
            ASSERT_TRUE(driver->type(field.get(), value)) << driver->lastRefusal();
        }
    }

    // The alert's text, then the alert gone; empty when none is shown.
    std::string takeAlert()
    {
        cv::BQAlertView* shown = alert();
        if (shown == nullptr) {
            return "";
        }
        // Copied before the removal, which may destroy the alert and its label. An alert with an
        // empty title reads the same as no alert.
        const std::string said = shown->titleLabel()->text();
        shown->removeFromSuperview();
        return said;
    }

    // The condition stores each search result in found, so a wait that runs out returns null,
    // which the caller must check. The pointer does not own the view.
    template <typename T>
    T* waitForView()
    {
        T* found = nullptr;
        waitFor([&] { return (found = driver->find<T>()) != nullptr; });
        return found;
    }

    // The paths asked, without the phone input's area list.
    std::vector<std::string> recoveryPaths() const
    {
        // Order and repeats are kept: kAreas, kPhoneCode, kPhoneCode gives kPhoneCode twice, so a
        // test can count resends.
        std::vector<std::string> out;
        for (const std::string& asked : paths()) {
            if (asked != kAreas) {
                out.push_back(asked);
            }
        }
        return out;
    }
};

} // namespace cvtest
