// The input panel of the forgotten-password window, phone and e-mail: which
// inputs it holds, how they are set up and where they sit.
#include <memory>
#include <string>
#include <vector>

#include "Categories/BQHexColor.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Login/BQFindAccountView.h"
#include "LoginFixture.h"

using cv::BQFindAccountView;

namespace {

// Writes the images a panel needs and owns the panel under test, which closePanel takes down
// together with its area request.
class FindAccountViewTest : public cvtest::LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        // The images are written before any panel is created, and the test later checks the code
        // row's icon by its file name.
        writeImage("input-white.png", 600, 100);
        for (const char* name : {"icon4.png", "icon5.png", "icon7.png"}) {
            writeImage(name, 44, 44);
        }
        writeImage("icon6.png", 24, 24);
    }

    void TearDown() override
    {
        // Closing comes before the base is torn down, because it still waits for a request to end.
        closePanel();
        LoginTest::TearDown();
    }

    // The phone line's area request ends with it.
    void closePanel()
    {
        // The pointer is taken while the panel is still there, since the request is reached
        // through it. It stays empty without a panel or for an e-mail panel, and the wait must
        // succeed then too.
        std::weak_ptr<cv::BQURLSession> request;
        if (panel) {
            if (panel->phoneAccount()) {
                request = panel->phoneAccount()->areaRequest();
            }
            // The panel was handed to the root view as well, so it is taken out there before the
            // test drops its own pointer.
            panel->removeFromSuperview();
            panel.reset();
        }
        EXPECT_TRUE(runUntilGone(request));
    }

    std::shared_ptr<BQFindAccountView> panel;
};

TEST_F(FindAccountViewTest, ThePanelHoldsTheAccountOfItsTypeAndTheCodeRow)
{
    for (const int type : {BQFindAccountView::kTypePhone, BQFindAccountView::kTypeEmail}) {
        SCOPED_TRACE(type);
        // Closes the phone panel before the e-mail one is made; on the first pass there is nothing
        // to close, and TearDown closes the last.
        closePanel();
        panel = BQFindAccountView::initWithAccountType(type);
        // The frames checked below are relative to the panel, so its origin of 20, 100 does not
        // appear in them, while its width of 300 does.
        panel->setFrame(plat::Rect{{20, 100}, {300, 200}});
        driver->rootView().addSubview(panel);
        driver->layout();

        EXPECT_EQ(panel->findAccountType(), type);
        // The type decides which account view exists; the other stays null, and accountView gives
        // whichever is there.
        if (type == BQFindAccountView::kTypePhone) {
            ASSERT_TRUE(panel->phoneAccount());
            EXPECT_FALSE(panel->emailAccount());
            EXPECT_EQ(panel->accountView(), panel->phoneAccount());
            EXPECT_EQ(panel->phoneAccount()->phoneField()->returnKeyType(), plat::ui::ReturnKeyType::Next);
            EXPECT_TRUE(panel->phoneAccount()->isUserInteractionEnabled());
            // In front, so that its area list opens over the code row.
            EXPECT_EQ(panel->subviews().back(), panel->phoneAccount());
        } else {
            ASSERT_TRUE(panel->emailAccount());
            EXPECT_FALSE(panel->phoneAccount());
            EXPECT_EQ(panel->accountView(), panel->emailAccount());
            EXPECT_EQ(panel->emailAccount()->inputField()->placeholder(), cv::localized("PleaseEnterBoundEmail"));
        }
        const plat::Rect account = panel->accountView()->frame();
        EXPECT_EQ(account, (plat::Rect{{0, cvtest::onScreen(10)}, {300, cvtest::onScreen(50)}}));

        const auto& code = panel->codeField();
        // The gap of 10 below the account line is not scaled, unlike the one above it. If onScreen
        // left numbers unchanged, the code row would start at 10 + 50 + 10 = 70.
        EXPECT_EQ(code->frame(), (plat::Rect{{0, account.origin.y + account.size.height + 10},
                                             {cvtest::onScreen(200), cvtest::onScreen(50)}}));
        EXPECT_EQ(code->inputField()->placeholder(), cv::localized("enterVerificationCode"));
        EXPECT_EQ(code->inputField()->returnKeyType(), plat::ui::ReturnKeyType::Done);
        EXPECT_EQ(code->inputField()->font(), plat::ui::Font::system(14));
        EXPECT_EQ(code->iconView()->image()->name(), "icon5.png");

        const auto& button = panel->codeButton();
        // The button takes the width that the code field leaves over, so its right edge stays at
        // 300 whatever the scale. With unscaled numbers it would start at 210, 10 after the field,
        // and be 90 wide.
        EXPECT_EQ(button->frame(), (plat::Rect{{cvtest::onScreen(210), code->frame().origin.y},
                                               {300 - cvtest::onScreen(210), cvtest::onScreen(50)}}));
        EXPECT_EQ(button->currentTitle(), cv::localized("GetVerificationCode"));
        EXPECT_EQ(button->currentTitleColor(), cv::BQHexColor::colorWithHexString("#079dda"));
        EXPECT_EQ(button->borderColor(), cv::BQHexColor::colorWithHexString("#079dda"));
        EXPECT_EQ(button->cornerRadius(), cvtest::onScreen(6));
        EXPECT_EQ(button->borderWidth(), cvtest::onScreen(0.6));
    }
}

} // namespace
