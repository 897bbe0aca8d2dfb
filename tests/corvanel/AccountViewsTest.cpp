// The account windows' parts: the titled window, the account and password
// pair, the tab pair, the bound-account tile, and the account pictures that
// go to the photo album.
#include <string>
#include <vector>

#include "Categories/BQViewLayoutConstraint.h"
#include "CorvanelUiTest.h"
#include "Foundation/BQLanguage.h"
#include "Login/BQAccountInfoImage.h"
#include "Login/BQAccountViews.h"
#include "plat/PhotoAlbum.h"
#include "plat/ui/TextMetrics.h"

using cv::BQAccountInfoImage;
using cv::BQAccountView;
using cvtest::sameRect;
using plat::Rect;
using plat::ui::Font;
using plat::ui::Image;

namespace {

// Checks where the account views place their parts, which artwork they pick, where their presses
// go, and what is written on the generated account pictures. The fixture first fills a sandbox
// bundle with images of known sizes, and many expected coordinates are worked out from those
// sizes. Expected wording goes through the same language lookup as the product code, so the checks
// do not depend on a translation. The picture tests read the text runs an image recorded instead
// of its pixels. Save results arrive through a selector that fills a Saved record, and the driver
// must be advanced before that record is read.
std::string text(const std::string& key)
{
    return cv::BQLanguage::languageStringWithKey(key);
}

class AccountViewsTest : public cvtest::CorvanelUiTest {
protected:
    void SetUp() override
    {
        useKeysAsTexts();
        cv::BQLanguage::setLanguageArea(std::string("en"));
        writeBundleImage("bg-white.png", 698, 698);
        writeBundleImage("top-blue.png", 698, 88);
        writeBundleImage("back2.png", 40, 40);
        writeBundleImage("btn-orange-b.png", 600, 100);
        writeBundleImage("iput-big.png", 600, 200);
        for (const char* name :
             {"icon1.png", "icon3.png", "icon7.png", "icon2.png", "icon-phone.png", "icon-email.png"}) {
            writeBundleImage(name, 44, 44);
        }
        // These two sizes feed later arithmetic: the guest picture is built on fint2.png and must
        // come out 700 x 800, and the member picture centres the game name on the 760 height of
        // fint1.png.
        writeBundleImage("fint2.png", 700, 800);
        writeBundleImage("fint1.png", 700, 760);
        // The display name is the game name the picture tests search for, so changing it here
        // means changing it there.
        writePlist(sandbox.bundle() + "/Info.plist", plat::Value::dict({{"CFBundleDisplayName", "Tide Keep"}}));
    }
    void TearDown() override
    {
        // Album access is static state that outlives a test, so it is switched back on here for
        // whichever test runs next.
        plat::PhotoAlbum::setAccessAllowed(true);
        CorvanelUiTest::TearDown();
    }

    // The runs drawn with the text, in order.
    static std::vector<Image::TextRun> runs(const Image& image, const std::string& text)
    {
        std::vector<Image::TextRun> out;
        for (const Image::TextRun& run : image.texts()) {
            // The whole run must match, so a value broken over several lines gives no match, and a
            // result of exactly one run also proves the value was drawn unbroken.
            if (run.text == text) {
                out.push_back(run);
            }
        }
        return out;
    }

    static double widthOf(const std::string& text, const Font& font)
    {
        return plat::ui::TextMetrics::current().measure(text, font).width;
    }

    // The call count tells a selector that never ran from one that ran without an error, and also
    // catches a second call.
    struct Saved {
        Image image;
        std::optional<plat::Error> error;
        int calls = 0;
    };
    // The selector keeps a reference, so the Saved must outlive the driver advance that delivers
    // the result.
    BQAccountInfoImage::Selector into(Saved& saved)
    {
        return [&saved](const Image& image, const plat::Error* error) {
            ++saved.calls;
            saved.image = image;
            // A null pointer means success. The error is copied so that the test can still read it
            // after the selector has returned.
            if (error) {
                saved.error = *error;
            }
        };
    }
};

// Overrides the bottom button's action to count presses, which shows that a tap on the button
// reaches the subclass.
class PressCounter : public cv::BQAccountBaseView {
public:
    void bottomButtonAction() override { ++presses; }
    int presses = 0;
    static std::shared_ptr<PressCounter> make()
    {
        auto view = std::make_shared<PressCounter>();
        view->buildAccountBase("Title");
        return view;
    }
};

TEST_F(AccountViewsTest, TheTileShowsItsKindOnlyForPhoneAndEmail)
{
    struct Case {
        int type;
        std::string picture;
        std::string title;
    };
    // Types 3 and 0 lie on either side of the known kinds 1 and 2, and must leave both picture and
    // title empty.
    for (const Case& c : {Case{1, "icon-phone.png", text("loginPhoneTittle")},
                          Case{2, "icon-email.png", text("loginEmailTittle")}, Case{3, "", ""}, Case{0, "", ""}}) {
        SCOPED_TRACE(c.type);
        auto tile = BQAccountView::initWithAccountAndType("0912345678", c.type);
        tile->setFrame(Rect{{0, 0}, {120, 140}});
        driver.rootView().addSubview(tile);
        const Image* picture = tile->loginButton()->currentBackgroundImage();
        EXPECT_EQ(picture ? picture->name() : std::string(), c.picture);
        EXPECT_EQ(tile->titleLabel()->text(), c.title);
        EXPECT_EQ(tile->accountLabel()->text(), "0912345678");
        EXPECT_EQ(tile->accountLabel()->numberOfLines(), 0);
        // The 60 wide button is centred in the 120 wide tile, (120 - 60) / 2 = 30. It ends at 10 +
        // 60 = 70, and the title starts 5 below that.
        EXPECT_TRUE(sameRect(frameOf(*tile->loginButton()), Rect{{30, 10}, {60, 60}}));
        EXPECT_NEAR(frameOf(*tile->titleLabel()).origin.y, 75, 1e-6);
        tile->removeFromSuperview();
    }
}

TEST_F(AccountViewsTest, TheWindowClosesByItsBackButtonAndPassesItsPressOn)
{
    for (bool withMask : {false, true}) {
        auto window = PressCounter::make();
        window->showInSuperViewEnableContainBlackView(nullptr, withMask);
        const double side = cv::BQViewLayoutConstraint::viewSize();
        // With no parent given, the window is still centred on the 375 x 667 screen, with or
        // without the mask. A side of 335, for instance, would give the origin (20, 166).
        EXPECT_TRUE(sameRect(frameOf(*window), Rect{{(375 - side) / 2, (667 - side) / 2}, {side, side}}));
        EXPECT_EQ(window->imageName(), "bg-white.png");

        auto line = std::make_shared<plat::ui::View>();
        window->addLayoutTopViewDownViewHeight(*window->titleBarView(), *line, 33);
        const Rect bar = frameOf(*window->titleBarView());
        EXPECT_TRUE(sameRect(frameOf(*line), Rect{{bar.origin.x + 10, bar.origin.y + 44 + 10}, {side - 20, 33}}));

        window->bottomButton()->setFrame(Rect{{10, 200}, {100, 40}});
        ASSERT_TRUE(driver.tap(window->bottomButton().get())) << driver.lastRefusal();
        EXPECT_EQ(window->presses, 1);
        ASSERT_TRUE(driver.tap(window->backButton().get())) << driver.lastRefusal();
        // The local pointer still owns the window after it leaves its parent, so it can be queried
        // here.
        EXPECT_EQ(window->superview(), nullptr);
    }
}

TEST_F(AccountViewsTest, ThePairSplitsItsBoxAndTheTabsSplitTheirs)
{
    auto pair = cv::BQDoubleInputView::init();
    pair->setFrame(Rect{{20, 100}, {300, 110}});
    driver.rootView().addSubview(pair);
    // The rows start 1 inside the box at (20, 100). The account row is 110 / 2 - 3 = 52 high, and
    // the password row follows after a gap of 1, at 101 + 52 + 1 = 154, with the full half of 55.
    EXPECT_TRUE(sameRect(frameOf(*pair->accountView()), Rect{{21, 101}, {300, 52}}));
    EXPECT_TRUE(sameRect(frameOf(*pair->passwordView()), Rect{{21, 154}, {300, 55}}));
    EXPECT_FALSE(pair->accountView()->inputField()->isSecureTextEntry());
    EXPECT_EQ(pair->accountView()->iconView()->imageName(), "icon1.png");
    EXPECT_EQ(pair->accountView()->borderWidth(), 0);
    EXPECT_EQ(pair->passwordView()->inputField()->placeholder(), text("password"));

    auto tabs = cv::BQAccountTypeView::init();
    tabs->setFrame(Rect{{0, 300}, {300, 40}});
    driver.rootView().addSubview(tabs);
    EXPECT_TRUE(sameRect(frameOf(*tabs->leftButton()), Rect{{0, 300}, {150, 40}}));
    EXPECT_TRUE(sameRect(frameOf(*tabs->rightButton()), Rect{{150, 300}, {150, 40}}));
    tabs->rightButton()->setSelected(true);
    EXPECT_EQ(tabs->rightButton()->currentBackgroundImage(), nullptr); // the art is not in this bundle
    EXPECT_EQ(tabs->rightButton()->currentTitleColor(), plat::ui::Color::white());
    EXPECT_EQ(tabs->leftButton()->currentTitle(), text("PhoneNumber"));
}

TEST_F(AccountViewsTest, TheGuestPictureCentresItsValuesAndGoesToTheAlbum)
{
    Saved saved;
    // If this measured 900 wide, the expected x would be (700 - 900) / 2 = -100, so wrapping the
    // value or clamping it to the left edge would fail the check.
    const std::string uid = "UID-00112233445566778899-LONGER-THAN-THE-PICTURE";
    BQAccountInfoImage::saveVisitorAcountUIDRecoverCodeWithTargetSelector(uid, std::string("R3C0"), into(saved));
    // The selector must not run inside the save call itself; it runs once the driver advances,
    // even by zero time.
    EXPECT_EQ(saved.calls, 0);
    driver.advance(0);
    ASSERT_EQ(saved.calls, 1);
    ASSERT_FALSE(saved.error) << saved.error->domain;
    EXPECT_EQ(saved.image.pixelWidth(), 700);
    EXPECT_EQ(saved.image.pixelHeight(), 800);

    const Font big = Font::system(44);
    struct Value {
        std::string text;
        double y;
    };
    for (const Value& v : {Value{"Tide Keep", 215}, Value{uid, 325}, Value{"R3C0", 435}}) {
        SCOPED_TRACE(v.text);
        const auto drawn = runs(saved.image, v.text);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_DOUBLE_EQ(drawn[0].frame.origin.y, v.y);
        EXPECT_DOUBLE_EQ(drawn[0].frame.origin.x, (700 - widthOf(v.text, big)) / 2); // one line, even past the edges
        EXPECT_EQ(drawn[0].font, big);
        EXPECT_EQ(drawn[0].color, (plat::ui::Color{0.21, 0.21, 0.21, 1}));
    }
    const auto label = runs(saved.image, text("visitorAcountRecoveryCode"));
    ASSERT_EQ(label.size(), 1u);
    EXPECT_DOUBLE_EQ(label[0].frame.origin.x, 50);
    EXPECT_DOUBLE_EQ(label[0].frame.origin.y, 394);
    const auto tip = runs(saved.image, text("visitorAcountTip"));
    ASSERT_EQ(tip.size(), 1u);
    EXPECT_EQ(tip[0].font, cv::BQLanguage::fontSizeCHENINTHKO(18, 18, 18, 18, 18)); // English
    EXPECT_DOUBLE_EQ(tip[0].frame.origin.y, 536);

    const std::vector<std::string> album = plat::PhotoAlbum::savedPaths();
    ASSERT_EQ(album.size(), 1u);
    const auto written = Image::readPNG(album[0]);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->pixelWidth(), 700);
}

TEST_F(AccountViewsTest, TheMemberPictureCentresTheGameNameOnItsHeight)
{
    const auto picture = BQAccountInfoImage::memberImage(std::string("amy@mail.com"));
    ASSERT_TRUE(picture);
    const Font big = Font::system(44);
    const auto game = runs(*picture, "Tide Keep");
    ASSERT_EQ(game.size(), 1u);
    // The line height is taken as 44 * 1.2 = 52.8, so the name starts at (760 - 52.8) / 2 + 60 =
    // 413.6.
    EXPECT_DOUBLE_EQ(game[0].frame.origin.y, (760 - big.pointSize * 1.2) / 2 + 60);
    const auto account = runs(*picture, "amy@mail.com");
    ASSERT_EQ(account.size(), 1u);
    EXPECT_DOUBLE_EQ(account[0].frame.origin.y, 250);
    // The message wraps inside its rectangle, lines 6 apart.
    std::vector<Image::TextRun> message;
    for (const Image::TextRun& run : picture->texts()) {
        // The wrapped message is spread over several runs, so it is picked out by its position
        // below the other text and not by its wording.
        if (run.frame.origin.y >= 570) {
            message.push_back(run);
        }
    }
    ASSERT_FALSE(message.empty());
    EXPECT_DOUBLE_EQ(message[0].frame.origin.x, 56);
    EXPECT_EQ(message[0].font, cv::BQLanguage::fontSizeCHENINTHKO(16, 16, 16, 16, 16));
}

TEST_F(AccountViewsTest, ARefusedOrImpossibleSaveReachesTheSelectorWithAnError)
{
    plat::PhotoAlbum::setAccessAllowed(false);
    Saved refused;
    BQAccountInfoImage::saveMemberAccountNameWithTargetSelector(std::string("amy"), into(refused));
    std::filesystem::remove(shippedBundle() + "/Images/fint2.png");
    // Access returns before either selector has run, so the first save must have been refused at
    // the time of its call. It also leaves the removed background as the only reason for the
    // second save to fail.
    plat::PhotoAlbum::setAccessAllowed(true);
    Saved missing;
    BQAccountInfoImage::saveVisitorAcountUIDRecoverCodeWithTargetSelector(std::string("u"), std::string("r"),
                                                                          into(missing));
    driver.advance(0);
    ASSERT_EQ(refused.calls, 1);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->domain, plat::PhotoAlbum::kErrorDomain);
    ASSERT_EQ(missing.calls, 1);
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->code, BQAccountInfoImage::kNoBackgroundCode);
    EXPECT_TRUE(plat::PhotoAlbum::savedPaths().empty());
}

} // namespace
