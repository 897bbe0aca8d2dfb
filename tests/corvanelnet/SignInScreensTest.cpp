// The sign-in screens against the publisher on loopback, on the virtual
// clock: the first sign-in screen (button row, agreement gate, guest
// outcomes, the bound-account prompt, links), account switching (choosing,
// deleting, "Entergame" replies) and automatic sign-in (switching away,
// outcomes, the guest banner), and one walk through the facade.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Categories/BQImageSize.h"
#include "Categories/BQMatchingURL.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Core/CVFormat.h"
#include "Core/CVJson.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Login/BQAccountViews.h"
#include "Login/BQFindTypeView.h"
#include "Login/BQFreeLoginView.h"
#include "Login/BQLoginView.h"
#include "Login/BQMemberLoginView.h"
#include "Login/BQSwitchLoginView.h"
#include "LoginFixture.h"
#include "Manager/BQRealManager.h"
#include "MemberCenter/BQWebMessageView.h"
#include "Start/BQStartHandle.h"
#include "Views/BQContactView.h"
#include "Views/BQCustomAlertView.h"
#include "plat/DeviceInfo.h"
#include "plat/PhotoAlbum.h"

using cv::BQFreeLoginView;
using cv::BQLanguage;
using cv::BQLoginView;
using cv::BQRealManager;
using cv::BQSelectLoginView;
using cv::BQSwitchLoginView;
using cv::BQUserInfoCenter;
using cv::Value;
using cvtest::PublisherReply;
using plat::ui::Attribute;

namespace {

// The layout tests multiply their design distances by this scale, so 30 * p() is 30 design units
// on the screen in use. Comparing against bare numbers would hold at one screen size only.
double p()
{
    return cv::BQPublicFunction::proportion();
}

// The show helpers replace `screen` and `switcher`, and both screens answer into `results`. A test
// that runs several cases in one body therefore has to clear `results` and take the old screen out
// of the window itself, or a later find or wait would be met by what an earlier case left behind.
class SignInScreensTest : public cvtest::LoginTest {
protected:
    // The base goes first, and the loop is reset to the virtual clock after it, so that the tests
    // run on this clock whatever the base did with the loop.
    void SetUp() override
    {
        LoginTest::SetUp();
        // Replies are posted to the loop and run by waitFor; timers wait for
        // advance.
        plat::MainLoop::reset(plat::MainLoop::Clock::Virtual);
        for (const char* name : {"checkbox-off.png", "checkbox-on.png", "mem-close.png", "back2.png", "del.png",
                                 "kefu-select.png", "kefu-select-up.png", "jt.png", "icon-9.png", "icon_1.png",
                                 "icon-8.png", "icon1.png", "icon2.png", "icon3.png", "icon7.png"}) {
            writeImage(name, 40, 40);
        }
        // The sign-in icons share one width, which the three-button layout counts on. In picture
        // pixels, a 698 wide panel less three icons of 120 leaves 338, or 84.5 for each of four
        // gaps.
        writeImage("icon-sw.png", 120, 120);
        writeImage("icon-cv.png", 120, 120);
        writeImage("icon-fb.png", 120, 120);
        writeImage("icon-kf.png", 100, 100);
        writeImage("bg-white.png", 698, 698);
        writeImage("top-blue.png", 698, 88);
        writeImage("logo.png", 300, 100);
        writeImage("lin1.png", 600, 2);
        writeImage("input-white.png", 600, 100);
        writeImage("iput-big.png", 600, 200);
        writeImage("btn-orange-b.png", 600, 100);
        writeImage("btn-gray.png", 240, 80);
        writeImage("acc_tips.png", 600, 500);
        writeImage("btn-acc.png", 300, 70);
        writeImage("icon-phone.png", 100, 100);
        writeImage("icon-email.png", 100, 100);
        writeImage("tips-bg.png", 500, 300);
        writeImage("tips-btn.png", 200, 60);
        writeImage("fint1.png", 400, 300);
        writeImage("fint2.png", 400, 300);
        // The manager is a shared instance, so a view it still held from another test would be
        // found here as well.
        BQRealManager::destroyInstance();
        // An empty maker leaves the banner with its default window; the test that wants to record
        // the call installs its own.
        BQFreeLoginView::setFindTypeMaker({});
        // Plenty of room and an open album are the starting point for account pictures. The tests
        // on low space and on refusal change one of the two.
        plat::DeviceInfo::setFreeDiskSpace(64.0 * 1024 * 1024);
        plat::PhotoAlbum::setAccessAllowed(true);
        // This flag is what keeps a guest's picture from being written twice. Left set, it would
        // make the first guest of a test look like one whose picture is already in the album.
        BQUserInfoCenter::visitorAccountInfoSaveSuccess(false);
        // The current record decides whether the manager starts with automatic sign-in, and the
        // saved list decides what the switcher shows, so both have to start empty of earlier
        // accounts.
        BQUserInfoCenter::cleanCurrentUserInfo();
        BQUserInfoCenter::deleteUser(std::string(kShowName));
    }

    // Views go before the objects that own them: first the manager's, then what is left under the
    // root view, then the test's own pointers and the manager itself.
    void TearDown() override
    {
        BQRealManager::shareInstance().removeAllFunctionView();
        // The loop walks a copy of the child list, because removeFromSuperview changes the list it
        // would otherwise be walking. The copied shared pointers also keep each view alive through
        // its own removal.
        for (const auto& child :
             std::vector<std::shared_ptr<plat::ui::View>>(cv::BQViewLayoutConstraint::rootView()->subviews())) {
            child->removeFromSuperview();
        }
        screen.reset();
        switcher.reset();
        BQRealManager::destroyInstance();
        BQFreeLoginView::setFindTypeMaker({});
        plat::DeviceInfo::setFreeDiskSpace(std::nullopt);
        // Runs what is still posted to the loop while the base fixture is still up, as a posted
        // step may reach for something the base is about to take down.
        plat::MainLoop::runOnce();
        LoginTest::TearDown();
    }

    // Goes through the start-up configuration rather than a screen's argument. The switcher is
    // built with Facebook off in showSwitcher and still has the button once this is set, so its
    // Facebook tests must call this before they show it.
    static void setShowFb(bool on)
    {
        ASSERT_TRUE(cv::BQStartHandle::storeConfigReply(
            Value::dict({{"code", 1000}, {"data", Value::dict({{"isShowFb", on}})}})));
    }

    // Builds the screen, gives it its completion, then puts it in the window. Layout runs last
    // because frames and taps need placed views. A screen shown earlier is not removed here.
    void showLoginScreen(bool facebook)
    {
        screen = BQLoginView::initWithEnableFacebook(facebook);
        screen->setCallback(into(results));
        cv::BQViewLayoutConstraint::addWithBlackToSupperView(*screen, nullptr);
        driver->layout();
    }

    // Records must be saved before this call: the new switcher picks its account from the current
    // record, or failing that from the saved list, and a test reads the choice right after.
    void showSwitcher()
    {
        switcher = BQSwitchLoginView::initWithEnableFacebook(false);
        switcher->setSwitchCallback(into(results));
        cv::BQViewLayoutConstraint::addWithBlackToSupperView(*switcher, nullptr);
        driver->layout();
    }

    // A refused tap prints the driver's reason. The assertion leaves just this helper, so the test
    // itself runs on after a failure here.
    void tap(plat::ui::View* view) { ASSERT_TRUE(driver->tap(view)) << driver->lastRefusal(); }

    // Confirms the message box on screen.
    void confirmAlert()
    {
        ASSERT_NE(alert(), nullptr);
        tap(alert()->confirmlbutton().get());
        // A second of virtual time lets the box finish what it does after the tap, so that a later
        // look for an alert does not meet this one.
        driver->advance(1);
    }

    // The session is made from the name, so a request shows which account it was sent for:
    // record("bob", "3") signs in with "S-bob".
    static Value record(const std::string& name, const std::string& type)
    {
        return Value::dict({{"showname", name}, {"sessionid", "S-" + name}, {"currentType", type}});
    }

    // Keeps the stored order, which the expectations compare, and gives an empty vector when no
    // list is stored. A stored record must have a "showname", since the lookup is dereferenced
    // unchecked.
    static std::vector<std::string> savedNames()
    {
        std::vector<std::string> names;
        if (auto list = BQUserInfoCenter::getUserListInfo()) {
            for (const Value& item : list->arrayItems()) {
                names.push_back(*item.findString("showname"));
            }
        }
        return names;
    }

    // The rows the open list shows, by name.
    std::vector<std::string> listedNames()
    {
        std::vector<std::string> names;
        // The list has to be open: accountList() is null while it is closed, and this line
        // dereferences it.
        plat::ui::TableView& table = *switcher->accountList();
        // Asks the switcher as the table's data source instead of reading cells on screen, so rows
        // scrolled out of sight are counted too.
        for (int row = 0; row < switcher->tableViewNumberOfRowsInSection(table, 0); ++row) {
            auto cell = std::static_pointer_cast<cv::BQAccountCell>(
                switcher->tableViewCellForRowAtIndexPath(table, plat::ui::IndexPath{0, row}));
            names.push_back(cell->accountLabel()->text());
        }
        return names;
    }

    // Answers the `assign` request. A guest or Facebook sign-in that succeeds is scripted with two
    // replies, its own and then this one, while an automatic sign-in is scripted with its own
    // alone.
    const Value server = success({{"data", Value::dict({{"servercode", "s1"}})}});
    // Shared ownership keeps a screen usable after it has left the window. Pointers from
    // driver->find own nothing, so they must not be used once their view may be gone. Both members
    // are null until the matching show helper has run.
    std::shared_ptr<BQLoginView> screen;
    std::shared_ptr<BQSwitchLoginView> switcher;
    // Takes the answers of both screens. An empty vector after a step means the game has heard
    // nothing yet, and a size of one also shows that it was not told twice.
    std::vector<Result> results;
};

// Without Facebook the two buttons stand 30 units to each side of the row's centre. With it the
// guest button takes the centre, Facebook goes to its left and the member button to its right.
TEST_F(SignInScreensTest, TheButtonRowShowsTwoOrThreeButtons)
{
    for (bool facebook : {false, true}) {
        SCOPED_TRACE(facebook);
        showLoginScreen(facebook);
        // The reference stays good through the rebuild below, because the row is updated in place.
        // Its buttons are fetched again each time, as the rebuild may replace them.
        const cv::BQButtonsView& row = *screen->buttonsView();
        const plat::Rect frame = row.frameInWindow();
        const double centre = frame.origin.x + frame.size.width / 2;
        const plat::Rect guest = row.visitorButton()->frameInWindow();
        const plat::Rect member = row.accountButton()->frameInWindow();
        EXPECT_NEAR(guest.origin.y, frame.origin.y + 5 * p(), 1e-6);
        EXPECT_NEAR(guest.size.width, cv::BQImageSize::imageSizeNamed("icon-sw.png").width, 1e-6);
        if (!facebook) {
            EXPECT_EQ(row.facebookButton(), nullptr);
            EXPECT_NEAR(guest.origin.x + guest.size.width, centre - 30 * p(), 1e-6);
            EXPECT_NEAR(member.origin.x, centre + 30 * p(), 1e-6);
        } else {
            // Three icons leave four equal gaps: one at each edge and two between the buttons.
            const double space = (cv::BQImageSize::imageSizeNamed("bg-white.png").width -
                                  3 * cv::BQImageSize::imageSizeNamed("icon-sw.png").width) /
                                 4;
            EXPECT_NEAR(row.buttonSpace(), space, 1e-9);
            ASSERT_NE(row.facebookButton(), nullptr);
            const plat::Rect fb = row.facebookButton()->frameInWindow();
            EXPECT_NEAR(guest.origin.x + guest.size.width / 2, centre, 1e-6);
            EXPECT_NEAR(fb.origin.x + fb.size.width, guest.origin.x - space, 1e-6);
            EXPECT_NEAR(member.origin.x, guest.origin.x + guest.size.width + space, 1e-6);
            // Rebuilt without Facebook, in place: two buttons, same row.
            screen->buttonsView()->updateWithEnableFacebook(false);
            // The frames read next are those of the last layout, so the rebuilt row has to be laid
            // out before it is measured.
            driver->layout();
            EXPECT_EQ(row.facebookButton(), nullptr);
            EXPECT_NEAR(row.frameInWindow().size.height, 95 * p(), 1e-6);
            EXPECT_NEAR(row.accountButton()->frameInWindow().origin.x, centre + 30 * p(), 1e-6);
        }
        screen->removeFromSuperview();
    }
}

// The agreement box gates each sign-in button on both screens. The test looks for the traces a tap
// could leave: requests, a call to the social network, an alert, the loading view, a new child
// view or an answer.
TEST_F(SignInScreensTest, WithTheAgreementClearedNoSignInButtonDoesAnything)
{
    // Needed for the Facebook button on the switcher, whose pointer is used below without a check.
    setShowFb(true);
    showLoginScreen(true);
    // The box starts ticked, so one tap clears it.
    tap(screen->selectedButton().get());
    EXPECT_FALSE(screen->selectedButton()->isSelected());
    // Member forms and prompts open as children of the screen, so an unchanged count shows that
    // none was opened.
    const size_t children = screen->subviews().size();
    const cv::BQButtonsView& row = *screen->buttonsView();
    for (const auto& button : {row.visitorButton(), row.accountButton(), row.facebookButton()}) {
        tap(button.get());
    }
    // With no account to choose, the switcher's game button would put up a message of its own. A
    // saved account makes sure that it is the cleared box that keeps the button quiet.
    BQUserInfoCenter::addToUserListInfo(record("amy", "3"));
    showSwitcher();
    tap(switcher->selectedButton().get());
    const size_t switcherChildren = switcher->subviews().size();
    for (const auto& button : {switcher->gameButton(), switcher->buttonsView()->visitorButton(),
                               switcher->buttonsView()->accountButton(), switcher->buttonsView()->facebookButton()}) {
        tap(button.get());
    }
    // Gives posted work and short timers a chance to run, so that a late effect of a tap would be
    // seen as well.
    plat::MainLoop::runOnce();
    driver->advance(1);
    EXPECT_TRUE(publisher->calls().empty());
    EXPECT_TRUE(plat::OutsideClients::calls(plat::OutsideClient::SocialNetwork).empty());
    EXPECT_TRUE(driver->alerts().empty());
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(screen->subviews().size(), children);
    EXPECT_EQ(switcher->subviews().size(), switcherChildren);
    EXPECT_TRUE(results.empty());
}

// The list under "data" decides the end. A lone Facebook entry or an empty list signs the guest in
// at once; a phone entry, or two entries of whatever kind, brings up the prompt, and the game
// hears nothing until the player has chosen.
TEST_F(SignInScreensTest, AGuestSignInEndsByTheBoundAccountsItHas)
{
    const Value facebookOnly = Value::array({Value::dict({{"type", "5"}, {"username", "fb"}})});
    // The type is a number here and a string in the lists around it, as both forms have to be
    // understood.
    const Value phoneOnly = Value::array({Value::dict({{"type", 4}, {"username", "0912"}})});
    const Value two = Value::array(
        {Value::dict({{"type", "5"}, {"username", "fb"}}), Value::dict({{"type", "6"}, {"username", "wx"}})});
    struct Case {
        const char* name;
        std::optional<Value> data;
        bool prompt;
    };
    for (const Case& c : {Case{"facebook only", facebookOnly, false}, Case{"phone", phoneOnly, true},
                          Case{"two of any kind", two, true}, Case{"empty list", Value::array({}), false}}) {
        SCOPED_TRACE(c.name);
        results.clear();
        showLoginScreen(false);
        Value guest = success({{"sessionid", "G1"}, {"showname", "guest1"}, {"currentType", "2"}});
        // The local `guest` is the reply and hides the fixture member of the same name, which
        // names the request. That is why the script call says this->guest.
        guest.set("data", *c.data);
        publisher->scriptJson(this->guest, guest);
        publisher->scriptJson(assign, server);
        tap(screen->buttonsView()->visitorButton().get());
        // The reply is not handled until waitFor runs the loop, so the loading view can be checked
        // in between without a race.
        EXPECT_TRUE(loadingShown());
        // Waits for either end, so a wrong branch fails at once in the checks below and not by
        // running out the wait.
        ASSERT_TRUE(waitFor([&] { return !results.empty() || driver->find<BQSelectLoginView>() != nullptr; }));
        EXPECT_FALSE(loadingShown());
        EXPECT_EQ(driver->find<BQSelectLoginView>() != nullptr, c.prompt);
        EXPECT_EQ(results.size(), c.prompt ? 0u : 1u);
        // A list, even an empty one, means no account picture.
        EXPECT_TRUE(plat::PhotoAlbum::savedPaths().empty());
        if (auto* prompt = driver->find<BQSelectLoginView>()) {
            // Taken out by hand, as the next case's wait would otherwise be met by this prompt.
            prompt->removeFromSuperview();
        }
        screen->removeFromSuperview();
    }
}

// A guest reply without a "data" list stands for a new guest, whose name and password are kept as
// a picture in the album. That happens once, and not at all when the disk is too full.
TEST_F(SignInScreensTest, ANewGuestGetsItsAccountPictureOnceAndOnlyWithRoomForIt)
{
    const Value guest = success(
        {{"sessionid", "G1"}, {"showname", "guest1"}, {"showid", "U77"}, {"randomPwd", "R55"}, {"currentType", "2"}});
    struct Case {
        double freeBytes;
        size_t pictures; // in the album afterwards
    };
    // The limit itself is enough: 2 * 1024 * 1024 is 2097152 bytes, so 2097151 free bytes give no
    // picture and 2097152 give one.
    for (const Case& c : {Case{2.0 * 1024 * 1024 - 1, 0}, Case{2.0 * 1024 * 1024, 1}, Case{64.0 * 1024 * 1024, 1}}) {
        SCOPED_TRACE(c.freeBytes);
        results.clear();
        plat::DeviceInfo::setFreeDiskSpace(c.freeBytes);
        showLoginScreen(false);
        publisher->scriptJson(this->guest, guest);
        publisher->scriptJson(assign, server);
        tap(screen->buttonsView()->visitorButton().get());
        ASSERT_TRUE(waitFor([&] { return !results.empty(); }));
        // Delivered at once; the picture's prompt comes when it is saved.
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(*results[0].info->findString("showid"), "U77");
        // The sign-in is delivered before the picture is written: no notice yet, and the next pass
        // of the loop does the saving.
        EXPECT_EQ(driver->findByText(cv::localized("visitorRecoverSaving")), nullptr);
        plat::MainLoop::runOnce();
        EXPECT_EQ(plat::PhotoAlbum::savedPaths().size(), c.pictures);
        if (c.pictures == 0) {
            // The flag stays clear when there was no room, so the next case still counts as a
            // first picture.
            EXPECT_FALSE(BQUserInfoCenter::visitorAccoountInfoAlreadySaved());
            continue;
        }
        EXPECT_TRUE(BQUserInfoCenter::visitorAccoountInfoAlreadySaved());
        EXPECT_NE(driver->findByText(cv::localized("visitorRecoverSaving")), nullptr);
        // The two steps stand on either side of 1.5 s: the notice is still there at 1.4 s and gone
        // at 1.6 s.
        driver->advance(1.4);
        EXPECT_NE(driver->findByText(cv::localized("visitorRecoverSaving")), nullptr);
        driver->advance(0.2);
        EXPECT_EQ(driver->findByText(cv::localized("visitorRecoverSaving")), nullptr);
        // Never written again.
        results.clear();
        showLoginScreen(false);
        publisher->scriptJson(this->guest, guest);
        publisher->scriptJson(assign, server);
        tap(screen->buttonsView()->visitorButton().get());
        ASSERT_TRUE(waitFor([&] { return !results.empty(); }));
        plat::MainLoop::runOnce();
        // The album's paths add up over the whole test, so a count of one after a second sign-in
        // means that nothing was written this time.
        EXPECT_EQ(plat::PhotoAlbum::savedPaths().size(), 1u);
        break;
    }
}

// The sign-in succeeds even though the picture cannot be saved. The player sees the failure text,
// and the saved flag stays clear, which leaves the next guest sign-in free to try again.
TEST_F(SignInScreensTest, ARefusedAlbumSaysSoAndTriesAgainNextTime)
{
    plat::PhotoAlbum::setAccessAllowed(false);
    showLoginScreen(false);
    // There is no "data" list in this reply; even an empty one would keep the picture from being
    // tried at all.
    publisher->scriptJson(guest, success({{"sessionid", "G1"}, {"showname", "guest1"}, {"showid", "U"}}));
    publisher->scriptJson(assign, server);
    tap(screen->buttonsView()->visitorButton().get());
    ASSERT_TRUE(waitFor([&] { return !results.empty(); }));
    plat::MainLoop::runOnce();
    EXPECT_NE(driver->findByText(cv::localized("visitorRecoverSavingFail")), nullptr);
    EXPECT_FALSE(BQUserInfoCenter::visitorAccoountInfoAlreadySaved());
}

// Left alone, the prompt counts from 10 down to 1 on its guest button and then signs in as the
// guest. The game is answered once, in the eleventh second.
TEST_F(SignInScreensTest, TheBoundAccountPromptCountsDownAndGoesOnAsGuest)
{
    showLoginScreen(false);
    Value guest = success({{"sessionid", "G1"}, {"showname", "guest1"}, {"currentType", "2"}});
    guest.set("data", Value::array({Value::dict({{"type", "4"}, {"username", "0912"}}),
                                    Value::dict({{"type", "3"}, {"username", "a@b.co"}})}));
    publisher->scriptJson(this->guest, guest);
    publisher->scriptJson(assign, server);
    tap(screen->buttonsView()->visitorButton().get());
    BQSelectLoginView* prompt = nullptr;
    // The wait also stores the pointer it found. The view tree owns the prompt, so the pointer is
    // good only while the prompt is still up.
    ASSERT_TRUE(waitFor([&] { return (prompt = driver->find<BQSelectLoginView>()) != nullptr; }));
    ASSERT_NE(prompt->phoneCard(), nullptr);
    ASSERT_NE(prompt->emailCard(), nullptr);
    // Type 4 fills the phone card and type 3 the email card, each with the username of its entry.
    EXPECT_EQ(prompt->phoneCard()->account(), "0912");
    EXPECT_EQ(prompt->emailCard()->account(), "a@b.co");
    EXPECT_LT(prompt->phoneCard()->frameInWindow().origin.x, prompt->emailCard()->frameInWindow().origin.x);
    std::vector<std::string> titles;
    // The first tick puts up "10s", not "9s": after tick n the title reads 11 - n, so the tenth
    // reads "1s" and the game still has no answer.
    for (int tick = 1; tick <= 10; ++tick) {
        driver->advance(1);
        titles.push_back(prompt->visitorButton()->currentTitle());
    }
    EXPECT_EQ(titles.front(), cv::localized("continueVisitorLogin") + "10s");
    EXPECT_EQ(titles.back(), cv::localized("continueVisitorLogin") + "1s");
    EXPECT_TRUE(results.empty());
    driver->advance(1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(*results[0].info->findString("showname"), "guest1");
    driver->advance(1);
    EXPECT_EQ(driver->find<BQSelectLoginView>(), nullptr);
    // Well past a second full countdown, so a timer left running would have answered the game
    // again.
    driver->advance(20);
    EXPECT_EQ(results.size(), 1u);
}

// Choosing a bound account gives up the guest sign-in: the member form opens inside the sign-in
// screen with the account filled in, and the player still has to sign in there.
TEST_F(SignInScreensTest, PickingABoundAccountOpensTheMemberFormWithIt)
{
    showLoginScreen(false);
    Value guest = success({{"sessionid", "G1"}, {"showname", "guest1"}, {"currentType", "2"}});
    guest.set("data", Value::array({Value::dict({{"type", 4}, {"username", "0912"}})}));
    publisher->scriptJson(this->guest, guest);
    publisher->scriptJson(assign, server);
    tap(screen->buttonsView()->visitorButton().get());
    BQSelectLoginView* prompt = nullptr;
    ASSERT_TRUE(waitFor([&] { return (prompt = driver->find<BQSelectLoginView>()) != nullptr; }));
    EXPECT_EQ(prompt->emailCard(), nullptr);
    tap(prompt->phoneCard()->loginButton().get());
    auto* form = driver->find<cv::BQMemberLoginView>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->superview(), screen.get());
    EXPECT_EQ(form->inputView()->accountView()->inputField()->text(), "0912");
    // Longer than the eleven seconds of the countdown. If choosing a card did not stop it, the
    // guest would be signed in behind the open form.
    driver->advance(30);
    EXPECT_TRUE(results.empty());
}

// With both kinds bound, the cards stand side by side around the panel's centre line; a single
// card takes the panel's width less a margin. The prompt is built straight from bind data here, so
// no request is involved.
TEST_F(SignInScreensTest, ThePromptPlacesItsCardsAroundThePanelsCentre)
{
    const Value phone = Value::dict({{"type", "4"}, {"username", "0912"}});
    const Value email = Value::dict({{"type", "3"}, {"username", "a@b.co"}});
    for (bool both : {true, false}) {
        SCOPED_TRACE(both);
        auto prompt = BQSelectLoginView::initWithBindData(both ? Value::array({phone, email}) : Value::array({email}));
        prompt->showWithLoginCallback([](const cv::Text&) {});
        // Half a second passes before measuring, so that the frames are read after the prompt has
        // had time to open.
        driver->advance(0.5);
        const plat::Rect screenRect = prompt->frameInWindow();
        const plat::Rect panel = prompt->panel()->frameInWindow();
        const double centreX = panel.origin.x + panel.size.width / 2;
        const double centreY = panel.origin.y + panel.size.height / 2;
        EXPECT_NEAR(centreX, screenRect.origin.x + screenRect.size.width / 2, 1e-6);
        // The panel sits 10 units below the middle of the screen, and its cards 22 units below the
        // panel's own middle.
        EXPECT_NEAR(centreY, screenRect.origin.y + screenRect.size.height / 2 + 10 * p(), 1e-6);
        const plat::Rect e = prompt->emailCard()->frameInWindow();
        EXPECT_NEAR(e.size.height, 160 * p(), 1e-6);
        EXPECT_NEAR(e.origin.y + e.size.height / 2, centreY + 22 * p(), 1e-6);
        if (both) {
            const plat::Rect ph = prompt->phoneCard()->frameInWindow();
            // Five units to each side of the centre line make a gap of ten between the cards.
            EXPECT_NEAR(ph.origin.x + ph.size.width, centreX - 5 * p(), 1e-6);
            EXPECT_NEAR(e.origin.x, centreX + 5 * p(), 1e-6);
        } else {
            // The lone card is 15 units from both panel edges, so its width follows the panel and
            // is not the width of a card in a pair.
            EXPECT_NEAR(e.origin.x, panel.origin.x + 15 * p(), 1e-6);
            EXPECT_NEAR(e.origin.x + e.size.width, panel.origin.x + panel.size.width - 15 * p(), 1e-6);
        }
        const plat::Rect button = prompt->visitorButton()->frameInWindow();
        EXPECT_NEAR(button.origin.y + button.size.height, panel.origin.y + panel.size.height - 20 * p(), 1e-6);
        EXPECT_TRUE(prompt->isVisibleOnScreen());
        prompt->close();
        // Closing is not checked at once; the prompt gets a second to leave its parent.
        driver->advance(1);
        EXPECT_EQ(prompt->superview(), nullptr);
    }
}

// Entries of other types bring no card, and the one without a username must do no harm. The guest
// button is there all the same, so the player can still go on.
TEST_F(SignInScreensTest, APromptWithoutPhoneOrEmailEntriesShowsNoCards)
{
    auto prompt = BQSelectLoginView::initWithBindData(
        Value::array({Value::dict({{"type", "5"}, {"username", "fb"}}), Value::dict({{"type", 6}})}));
    EXPECT_EQ(prompt->phoneCard(), nullptr);
    EXPECT_EQ(prompt->emailCard(), nullptr);
    EXPECT_NE(prompt->visitorButton(), nullptr);
    // A later entry of the same kind wins.
    auto later =
        BQSelectLoginView::initWithBindData(Value::array({Value::dict({{"type", "3"}, {"username", "first@x.co"}}),
                                                          Value::dict({{"type", "3"}, {"username", "b@x.co"}})}));
    EXPECT_EQ(later->emailAccount(), "b@x.co");
}

// Both screens treat a refusal, a cancel and a success alike. They part on a lost connection: the
// first screen shows a message and keeps it from the game, while the switcher passes the error to
// the game and stays open.
TEST_F(SignInScreensTest, FacebookSignInOnBothScreens)
{
    setShowFb(true);
    BQUserInfoCenter::addToUserListInfo(record("amy", "3"));
    enum class Outcome { SignedIn, Refused, Lost, Cancelled };
    for (bool onSwitcher : {false, true}) {
        for (Outcome outcome : {Outcome::Refused, Outcome::Lost, Outcome::Cancelled, Outcome::SignedIn}) {
            // The trace gives the screen and the outcome's place in the enum: "1/2" is the
            // switcher with a lost connection, "0/1" the first screen with a refusal.
            SCOPED_TRACE(std::to_string(onSwitcher) + "/" + std::to_string(static_cast<int>(outcome)));
            results.clear();
            plat::ui::Button* button = nullptr;
            if (onSwitcher) {
                showSwitcher();
                button = switcher->buttonsView()->facebookButton().get();
            } else {
                showLoginScreen(true);
                button = screen->buttonsView()->facebookButton().get();
            }
            ASSERT_NE(button, nullptr);
            if (outcome == Outcome::Cancelled) {
                plat::SocialSignIn::scriptResult(plat::SocialSignInResult::cancelled());
            } else {
                // A refusal or a lost connection here comes from the publisher, so the social
                // network has to succeed first or the request would not be sent.
                plat::SocialSignIn::scriptResult(plat::SocialSignInResult::signedIn("fb42"));
            }
            if (outcome == Outcome::Refused) {
                publisher->scriptJson(facebook, Value::dict({{"code", "2004"}, {"message", "not allowed"}}));
            } else if (outcome == Outcome::Lost) {
                // Two hang-ups, so that a second attempt at the request fails too and the loss
                // reaches the screen.
                for (int i = 0; i < 2; ++i) {
                    publisher->script(facebook, PublisherReply::hangUp());
                }
            } else if (outcome == Outcome::SignedIn) {
                publisher->scriptJson(facebook, success({{"sessionid", "F1"}, {"showname", "fbuser"}}));
                publisher->scriptJson(assign, server);
            }
            // The publisher's calls add up over the cases, so the cancelled one compares with the
            // count before its tap instead of with zero.
            const size_t sent = publisher->calls().size();
            tap(button);
            EXPECT_TRUE(loadingShown());
            switch (outcome) {
            case Outcome::Refused:
                ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
                // rfind with position 0 tests how the text begins. The message comes first, and
                // the alert may add more after it.
                EXPECT_EQ(driver->alerts().front().rfind("not allowed", 0), 0u);
                EXPECT_TRUE(results.empty());
                confirmAlert();
                break;
            case Outcome::Lost:
                if (onSwitcher) {
                    // The game hears the lost connection; the screen stays.
                    ASSERT_TRUE(waitFor([&] { return !results.empty(); }));
                    EXPECT_TRUE(results[0].error.has_value());
                    EXPECT_TRUE(switcher->isVisibleOnScreen());
                } else {
                    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
                    EXPECT_TRUE(results.empty());
                    confirmAlert();
                }
                break;
            case Outcome::Cancelled:
                // A cancel brings neither an answer nor an alert, so the loading view going away
                // is the one sign to wait for. The pass after it would bring out a request sent by
                // mistake.
                ASSERT_TRUE(waitFor([&] { return !loadingShown(); }));
                plat::MainLoop::runOnce();
                EXPECT_EQ(publisher->calls().size(), sent);
                EXPECT_TRUE(results.empty());
                EXPECT_EQ(alert(), nullptr);
                break;
            case Outcome::SignedIn:
                ASSERT_TRUE(waitFor([&] { return !results.empty(); }));
                ASSERT_EQ(results.size(), 1u);
                EXPECT_EQ(*results[0].info->findString("showname"), "fbuser");
                break;
            }
            EXPECT_FALSE(loadingShown());
            // `switcher` is null during the first round, hence the checks. In the second round
            // `screen` still holds the first round's last view, which has already left the window.
            if (screen) {
                screen->removeFromSuperview();
            }
            if (switcher) {
                switcher->removeFromSuperview();
            }
        }
    }
}

// The switcher follows the same path as the first screen: Facebook alone is no reason to ask,
// while a bound phone is, and the form it leads to opens inside the switcher.
TEST_F(SignInScreensTest, TheSwitchersGuestSignInOffersBoundAccountsButFacebook)
{
    BQUserInfoCenter::addToUserListInfo(record("amy", "3"));
    struct Case {
        const char* name;
        Value data;
        bool prompt;
    };
    const Value facebookOnly = Value::array({Value::dict({{"type", 5}, {"username", "fb"}})});
    const Value withPhone = Value::array(
        {Value::dict({{"type", "5"}, {"username", "fb"}}), Value::dict({{"type", "4"}, {"username", "0912"}})});
    for (const Case& c : {Case{"facebook only", facebookOnly, false}, Case{"with a phone", withPhone, true}}) {
        SCOPED_TRACE(c.name);
        results.clear();
        showSwitcher();
        Value guest = success({{"sessionid", "G1"}, {"showname", "guest1"}, {"currentType", "2"}});
        guest.set("data", c.data);
        publisher->scriptJson(this->guest, guest);
        publisher->scriptJson(assign, server);
        tap(switcher->buttonsView()->visitorButton().get());
        ASSERT_TRUE(waitFor([&] { return !results.empty() || driver->find<BQSelectLoginView>() != nullptr; }));
        if (!c.prompt) {
            ASSERT_EQ(results.size(), 1u);
            EXPECT_EQ(*results[0].info->findString("showname"), "guest1");
            continue;
        }
        auto* prompt = driver->find<BQSelectLoginView>();
        ASSERT_NE(prompt, nullptr);
        // The phone stands second in the list, after Facebook, so this also shows that the entries
        // are searched by type and not by place.
        EXPECT_EQ(prompt->phoneAccount(), "0912");
        tap(prompt->phoneCard()->loginButton().get());
        auto* form = driver->find<cv::BQMemberLoginView>();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->superview(), switcher.get());
        EXPECT_EQ(form->inputView()->accountView()->inputField()->text(), "0912");
        EXPECT_TRUE(results.empty());
    }
}

// Each link opens a web page as a child of the sign-in screen, with the address of its type and
// its own title. The screen hides the standing rules when the configured area is "KR".
TEST_F(SignInScreensTest, TheLinksOpenTheirPagesAndKoreaHasNoStandingRules)
{
    showLoginScreen(false);
    EXPECT_FALSE(screen->bottomView()->standingRules()->isHidden());
    // Each row holds the button, the text key of the page's title and the number its address is
    // looked up by. The provision link beside the agreement leads to the same page as the service
    // terms.
    const std::vector<std::pair<plat::ui::Button*, std::pair<std::string, int>>> links = {
        {screen->bottomView()->privacyPolicy().get(), {"privacypolicy", 801}},
        {screen->bottomView()->serviceTerm().get(), {"serviceterm", 802}},
        {screen->bottomView()->standingRules().get(), {"standingrules", 803}},
        {screen->provisionButton().get(), {"serviceterm", 802}},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.second.first);
        tap(link.first);
        auto* page = driver->find<cv::BQWebMessageView>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->superview(), screen.get());
        EXPECT_EQ(page->webView()->requestURL(), *cv::BQMatchingURL::matchingURLOfType(link.second.second));
        const std::string title = cv::localized(link.second.first);
        // The link on the screen may carry the same words, so only a label inside the opened page
        // counts as its title.
        EXPECT_NE(driver->find<plat::ui::Label>([&](const plat::ui::Label& label) {
            return label.text() == title && label.isDescendantOf(page);
        }),
                  nullptr);
        // The next round looks for a page by type and would otherwise find this one.
        page->removeFromSuperview();
    }
    screen->removeFromSuperview();

    // The area is set before a new screen is built, and the check is made on that new screen.
    configure(Value::dict({{"SDKArea", "KR"}}));
    showLoginScreen(false);
    EXPECT_TRUE(screen->bottomView()->standingRules()->isHidden());
}

// The account chosen at the start is the current record if there is one, else the last one saved.
// The arrow then opens and closes the list, and choosing a row or tapping the name closes it as
// well.
TEST_F(SignInScreensTest, TheSwitcherChoosesTheCurrentAccountElseTheLastSaved)
{
    for (const char* name : {"amy", "bob", "cat"}) {
        BQUserInfoCenter::addToUserListInfo(record(name, "3"));
    }
    // "bob" is neither first nor last in the saved list, so finding him chosen can come from the
    // current record alone.
    BQUserInfoCenter::setCurrentUserInfo(record("bob", "4"));
    showSwitcher();
    EXPECT_EQ(*switcher->selectedUserInfo()->findString("showname"), "bob");
    switcher->removeFromSuperview();

    BQUserInfoCenter::cleanCurrentUserInfo();
    showSwitcher();
    // With no current record the choice falls to "cat", who was saved last.
    EXPECT_EQ(*switcher->selectedUserInfo()->findString("showname"), "cat");
    EXPECT_EQ(switcher->accountView()->account(), "cat");

    // The arrow opens the list; choosing a row closes it; the arrow opens it again.
    tap(switcher->accountView()->rightButton().get());
    ASSERT_NE(switcher->accountList(), nullptr);
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"amy", "bob", "cat"}));
    ASSERT_TRUE(driver->selectRow(switcher->accountList().get(), plat::ui::IndexPath{0, 0}));
    EXPECT_EQ(switcher->accountList(), nullptr);
    EXPECT_EQ(switcher->accountView()->account(), "amy");
    EXPECT_EQ(*switcher->selectedUserInfo()->findString("showname"), "amy");
    tap(switcher->accountView()->rightButton().get());
    EXPECT_NE(switcher->accountList(), nullptr);
    // The arrow works as a toggle. A helper that opens the list with it has to know that the list
    // is closed.
    tap(switcher->accountView()->rightButton().get());
    EXPECT_EQ(switcher->accountList(), nullptr);
    // A tap on the name closes it too, and the arrow's next tap opens it.
    tap(switcher->accountView()->rightButton().get());
    tap(switcher->accountView()->accountLabel().get());
    EXPECT_EQ(switcher->accountList(), nullptr);
    tap(switcher->accountView()->rightButton().get());
    EXPECT_NE(switcher->accountList(), nullptr);
}

// Deleting the current account takes its saved entry, the current record and the choice on screen
// together. The list stays open while two accounts remain and closes when one is left.
TEST_F(SignInScreensTest, DeletingAccountsRemovesTheTappedOneAndTheCurrentRecordWithIt)
{
    for (const char* name : {"amy", "bob", "cat"}) {
        BQUserInfoCenter::addToUserListInfo(record(name, "3"));
    }
    BQUserInfoCenter::setCurrentUserInfo(record("bob", "3"));
    showSwitcher();
    // The list must be closed when this is called, because the arrow tap would close an open one.
    // A failed assertion inside leaves just the lambda, not the test.
    auto deleteRow = [&](int row, bool confirm) {
        tap(switcher->accountView()->rightButton().get());
        driver->layout();
        auto cell = std::static_pointer_cast<cv::BQAccountCell>(
            switcher->tableViewCellForRowAtIndexPath(*switcher->accountList(), plat::ui::IndexPath{0, row}));
        // Finds the cell on screen by its row, since the delete button has to be tapped on the
        // cell that the window really shows.
        auto* shown = driver->find<cv::BQAccountCell>(
            [&](const cv::BQAccountCell& c) { return c.indexPath() && c.indexPath()->row == row; });
        ASSERT_NE(shown, nullptr);
        tap(shown->rightButton().get());
        auto* box = driver->find<cv::BQCustomAlertView>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->titleLabel()->text(), cv::localized("deleteSwitchAccount"));
        tap(confirm ? box->confirmlbutton().get() : box->cancelbutton().get());
        driver->advance(1);
    };
    deleteRow(1, false);
    // Cancelling in the box leaves the saved accounts as they were.
    EXPECT_EQ(savedNames(), (std::vector<std::string>{"amy", "bob", "cat"}));
    // Closes the list if the cancelled deletion left it open, so that the arrow tap in the next
    // deleteRow opens it again.
    if (switcher->accountList()) {
        tap(switcher->accountView()->rightButton().get());
    }

    // Row 1 is "bob", who is both the account chosen on screen and the current record, so one
    // deletion has to clear both.
    deleteRow(1, true);
    EXPECT_EQ(savedNames(), (std::vector<std::string>{"amy", "cat"}));
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserInfo(), std::nullopt);
    EXPECT_EQ(switcher->selectedUserInfo(), std::nullopt);
    EXPECT_EQ(switcher->accountView()->account(), std::nullopt);
    ASSERT_NE(switcher->accountList(), nullptr);
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"amy", "cat"}));
    EXPECT_EQ(switcher->accountList()->lastRowAnimation(), plat::ui::TableViewRowAnimation::Fade);
    tap(switcher->accountView()->rightButton().get());
    EXPECT_EQ(switcher->accountList(), nullptr);

    // Down to one: the list closes and nothing is chosen.
    deleteRow(1, true);
    // "cat" had moved up to row 1 after the first deletion, which leaves "amy" as the last
    // account. She is not chosen in place of the deleted one.
    EXPECT_EQ(savedNames(), std::vector<std::string>{"amy"});
    EXPECT_EQ(switcher->accountList(), nullptr);
    EXPECT_EQ(switcher->accountView()->account(), std::nullopt);
    // With nothing chosen, the button tells the player so and sends no request.
    tap(switcher->gameButton().get());
    EXPECT_EQ(driver->alerts(), std::vector<std::string>{cv::localized("nullSwitchAccount")});
    EXPECT_TRUE(publisher->calls().empty());
}

// The reply to the game button decides the next step. One code shows its message and drops the
// account, a lost connection offers a retry, and "2011" opens the first sign-in screen inside the
// switcher. The game hears nothing until a sign-in has succeeded.
TEST_F(SignInScreensTest, EnterGameRepliesLeadWhereTheyShould)
{
    for (const char* name : {"amy", "bob"}) {
        BQUserInfoCenter::addToUserListInfo(record(name, "3"));
    }
    showSwitcher();
    // Another code: the message shows and the list is read again.
    publisher->scriptJson(automatic, Value::dict({{"code", "2006"}, {"message", "gone away"}}));
    tap(switcher->gameButton().get());
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    // "bob" was saved last and there is no current record, so it is his session that goes out.
    EXPECT_EQ(publisher->calls().back().field("sessionid"), "S-bob");
    EXPECT_EQ(driver->alerts().front().rfind("gone away", 0), 0u);
    confirmAlert();
    tap(switcher->accountView()->rightButton().get());
    // The refused account is gone from the list, which leaves "amy". She is chosen by hand for the
    // next request.
    EXPECT_EQ(listedNames(), std::vector<std::string>{"amy"});
    ASSERT_TRUE(driver->selectRow(switcher->accountList().get(), plat::ui::IndexPath{0, 0}));

    // A lost connection offers a retry, which sends again.
    for (int i = 0; i < 2; ++i) {
        // Both attempts have to fail before the retry prompt comes up.
        publisher->script(automatic, PublisherReply::hangUp());
    }
    tap(switcher->gameButton().get());
    cv::BQContactView* prompt = nullptr;
    ASSERT_TRUE(waitFor([&] { return (prompt = driver->find<cv::BQContactView>()) != nullptr; }));
    // The title starts with an error code in brackets, followed by the text that offers help. The
    // code itself is left open here, so the test checks the two parts around it.
    EXPECT_EQ(prompt->titleLabel()->text().rfind("(error:", 0), 0u);
    EXPECT_NE(prompt->titleLabel()->text().find(")" + cv::localized("isNeedService")), std::string::npos);
    EXPECT_TRUE(prompt->withoutLogin());

    // "2011": the first sign-in screen opens inside the switcher.
    publisher->scriptJson(automatic, Value::dict({{"code", "2011"}, {"message", "expired"}}));
    // Calls the button's action directly. The reply for the new request was scripted first, so it
    // is waiting when the request arrives.
    prompt->retryButtonAction();
    BQLoginView* inside = nullptr;
    ASSERT_TRUE(waitFor([&] { return (inside = driver->find<BQLoginView>()) != nullptr; }));
    driver->advance(1);
    EXPECT_EQ(inside->superview(), switcher.get());
    EXPECT_TRUE(results.empty());
    // Its sign-in reaches the switcher's completion.
    publisher->scriptJson(guest, success({{"sessionid", "G9"}, {"showname", "g9"}, {"data", Value::array({})}}));
    publisher->scriptJson(assign, server);
    tap(inside->buttonsView()->visitorButton().get());
    ASSERT_TRUE(waitFor([&] { return !results.empty(); }));
    // The test gave the inner screen no completion, so an answer in `results` must have come by
    // way of the switcher's.
    EXPECT_EQ(*results[0].info->findString("showname"), "g9");
}

// Automatic sign-in waits one second before it sends its request. Switching within that second has
// to stop the request from starting, not just hide its result.
TEST_F(SignInScreensTest, AutomaticSignInNeverStartsWhenSwitchedWithinTheFirstSecond)
{
    // The current record makes the manager choose automatic sign-in. The saved list gives the
    // switcher something to show after the tap.
    BQUserInfoCenter::setCurrentUserInfo(record("amy", "3"));
    BQUserInfoCenter::addToUserListInfo(record("amy", "3"));
    std::vector<Result> heard;
    BQRealManager::shareInstance().loginWithSuperView(nullptr, into(heard));
    auto* view = driver->find<BQFreeLoginView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->userIdLabel()->text(), "amy");
    // Just short of the one second at which the request would go out.
    driver->advance(0.9);
    tap(view->switchButton().get());
    auto* inside = driver->find<BQSwitchLoginView>();
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->superview(), view);
    // Goes well past that second, and the pass after it would carry out a request that had been
    // posted.
    driver->advance(5);
    plat::MainLoop::runOnce();
    EXPECT_TRUE(publisher->calls().empty());
    EXPECT_TRUE(heard.empty());
}

// Here the tap comes after the request has gone out. The publisher's reply must then change
// nothing: no answer to the game, no first sign-in screen and no new text on the waiting view.
TEST_F(SignInScreensTest, SwitchingDuringTheRequestCancelsIt)
{
    BQUserInfoCenter::setCurrentUserInfo(record("amy", "3"));
    BQUserInfoCenter::addToUserListInfo(record("amy", "3"));
    std::vector<Result> heard;
    BQRealManager::shareInstance().loginWithSuperView(nullptr, into(heard));
    auto* view = driver->find<BQFreeLoginView>();
    ASSERT_NE(view, nullptr);
    // The reply is held back until the tap has come, however busy the
    // machine: the wait for the call runs the main loop, which would take a
    // reply that came sooner.
    auto held = std::make_shared<fw::test::Gate>();
    PublisherReply late = PublisherReply::json(success({{"token", "T2"}}));
    late.response.pauseGate = held;
    publisher->script(automatic, late);
    // The first second ends the waiting time and starts the request, after which the view holds
    // its handle.
    driver->advance(1);
    ASSERT_NE(view->loginHandle(), nullptr);
    // Makes sure that the publisher has the request before the tap; without this wait, the test
    // might cancel something that never left.
    ASSERT_TRUE(waitFor([&] { return !publisher->calls().empty(); }));
    tap(view->switchButton().get());
    EXPECT_NE(driver->find<BQSwitchLoginView>(), nullptr);
    // Released only now, so the reply cannot come before the cancel.
    held->open();
    // Room for the released reply to come, were the request not cancelled.
    plat::MainLoop::runUntil([] { return false; }, 1.5);
    driver->advance(5);
    // On failure the message shows what the game was told, either the sign-in's data or the
    // error's text.
    ASSERT_TRUE(heard.empty()) << (heard[0].info ? cv::writeJson(*heard[0].info).value_or("?")
                                                 : heard[0].error->localizedDescription());
    EXPECT_EQ(driver->find<BQLoginView>(), nullptr);
    // The text is still the one for signing in, so the released reply did not reach the view's
    // success path.
    EXPECT_EQ(view->loadingAlertView()->alertLabel()->text(), cv::localized("Logining"));
}

// Guests are records of type "2". One with no bound account is signed in as usual and then
// reminded by a banner, which hangs from the root view and so stays when the sign-in view leaves.
TEST_F(SignInScreensTest, AGuestWithoutBindingSeesTheBannerWhileTheViewGoes)
{
    BQUserInfoCenter::setCurrentUserInfo(record("gus", "2"));
    std::vector<Result> heard;
    BQRealManager::shareInstance().loginWithSuperView(nullptr, into(heard));
    auto* view = driver->find<BQFreeLoginView>();
    ASSERT_NE(view, nullptr);
    publisher->scriptJson(automatic, success({{"data", Value::array({})}}));
    driver->advance(1);
    ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
    ASSERT_EQ(heard.size(), 1u);
    // The test puts no name in the reply; the one delivered is that of the stored record.
    EXPECT_EQ(*heard[0].info->findString("showname"), "gus");
    EXPECT_EQ(view->loadingAlertView()->alertLabel()->text(), cv::localized("visitorFreeLoginSuccess"));
    auto* banner = driver->find<cv::BQFreeloginAlert>();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->superview(), cv::BQViewLayoutConstraint::rootView());

    // Margins: 20 upright, 150 on its side.
    const plat::Rect root = cv::BQViewLayoutConstraint::rootView()->frameInWindow();
    EXPECT_NEAR(banner->frameInWindow().origin.x - root.origin.x, 20 * p(), 1e-6);
    EXPECT_NEAR(banner->frameInWindow().size.height, 36 * p(), 1e-6);
    driver->rotate(plat::DeviceOrientation::LandscapeLeft);
    // The root's frame is read again after the turn, because the position from before would be
    // measured against the wrong screen.
    EXPECT_NEAR(banner->frameInWindow().origin.x - cv::BQViewLayoutConstraint::rootView()->frameInWindow().origin.x,
                150 * p(), 1e-6);
    driver->rotate(plat::DeviceOrientation::Portrait);
    EXPECT_NEAR(banner->labelLeft()->constant(), 20 * p(), 1e-9);

    // The view and its mask go after 1 s; the manager forgets it 10 s
    // later; the banner closes 10 s after it appeared.
    driver->advance(1);
    EXPECT_EQ(driver->find<BQFreeLoginView>(), nullptr);
    EXPECT_EQ(driver->findByTag(cv::BQViewLayoutConstraint::kMaskTag), nullptr);
    // The view has left the window, but the manager keeps hold of it while the banner is up.
    EXPECT_NE(BQRealManager::shareInstance().freeLoginView(), nullptr);
    // Counted from the first of these advances, this is 9.5 s and the banner is still up. At 10.5
    // s it has closed and the manager still holds the view; at 11.5 s the manager has let go.
    driver->advance(8.5);
    EXPECT_NE(driver->find<cv::BQFreeloginAlert>(), nullptr);
    driver->advance(1);
    EXPECT_EQ(driver->find<cv::BQFreeloginAlert>(), nullptr);
    EXPECT_NE(BQRealManager::shareInstance().freeLoginView(), nullptr);
    driver->advance(1);
    EXPECT_EQ(BQRealManager::shareInstance().freeLoginView(), nullptr);
    EXPECT_EQ(heard.size(), 1u);
}

// The banner fills the player's account type into a text from the language file and colours that
// word red, the rest light grey. A text without a place for the word leaves the label empty.
TEST_F(SignInScreensTest, TheBannerNamesTheAccountTypeInRed)
{
    struct Case {
        const char* type;
        const char* format;
        std::string name; // empty: the label stays empty
    };
    // Type "2" takes its word from the "visitor" text and type "3" from "NotOfficialAccount",
    // while type "1" shows "Facebook", which the file written below does not supply.
    for (const Case& c : {Case{"2", "You play as %@. Bind now", "Guest"}, Case{"1", "%@ account", "Facebook"},
                          Case{"3", "Playing as %@", "Unofficial"}, Case{"2", "Bind your account", ""}}) {
        SCOPED_TRACE(c.format);
        const std::string area = std::string("_") + kLanguage;
        // The file is written before the banner is made, and its keys end in the language, as the
        // lookup expects.
        writePlist(downloadedBundle() + "/LanguageKit.strings",
                   Value::dict({{"visitorLoginAlert" + area, c.format},
                                {"visitor" + area, "Guest"},
                                {"NotOfficialAccount" + area, "Unofficial"}}));
        BQUserInfoCenter::setCurrentUserInfo(record("gus", c.type));
        auto banner = cv::BQFreeloginAlert::initWithImage(std::nullopt);
        const plat::ui::Label& label = *banner->messageLabel();
        if (c.name.empty()) {
            EXPECT_EQ(label.text(), "");
            continue;
        }
        const std::string message = cv::formatWithObject(c.format, c.name);
        EXPECT_EQ(label.text(), message);
        ASSERT_EQ(label.runs().size(), 2u);
        EXPECT_EQ(label.runs()[0].color, plat::ui::Color::lightGray());
        // For "You play as Guest. Bind now" the red run starts at 12 and is 5 long. For "Facebook
        // account" it starts at 0 and is 8 long, and the grey run is still listed first.
        EXPECT_EQ(label.runs()[1].location, message.find(c.name));
        EXPECT_EQ(label.runs()[1].length, c.name.size());
        EXPECT_EQ(label.runs()[1].color, (plat::ui::Color{1.0, 0.0, 0.0, 1.0}));
    }
}

// Tapping the banner's button takes away the banner and the sign-in view at once and asks the
// maker for the choice window, with its title and action 3.
TEST_F(SignInScreensTest, TheBannerOpensTheBindingChoice)
{
    std::vector<std::pair<std::string, int>> made;
    // Stands in for the real window: it notes what it was asked for and returns a plain view, so
    // the test depends on the call and not on that window.
    BQFreeLoginView::setFindTypeMaker([&](const std::string& title, int action) {
        made.emplace_back(title, action);
        return std::make_shared<plat::ui::View>();
    });
    BQUserInfoCenter::setCurrentUserInfo(record("gus", "2"));
    std::vector<Result> heard;
    BQRealManager::shareInstance().loginWithSuperView(nullptr, into(heard));
    publisher->scriptJson(automatic, success({}));
    driver->advance(1);
    ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
    auto* banner = driver->find<cv::BQFreeloginAlert>();
    ASSERT_NE(banner, nullptr);
    tap(banner->rightButton().get());
    EXPECT_EQ(made, (std::vector<std::pair<std::string, int>>{{cv::localized("visitorBindType"), 3}}));
    EXPECT_EQ(driver->find<cv::BQFreeloginAlert>(), nullptr);
    EXPECT_EQ(driver->find<BQFreeLoginView>(), nullptr);
    // The choice sits over a mask of its own; the manager may open sign-in again.
    EXPECT_NE(driver->findByTag(cv::BQViewLayoutConstraint::kMaskTag), nullptr);
    EXPECT_EQ(BQRealManager::shareInstance().freeLoginView(), nullptr);
    // Long enough for the banner's and the view's own timed closings, which must not take the mask
    // from under the open choice.
    driver->advance(20);
    EXPECT_NE(driver->findByTag(cv::BQViewLayoutConstraint::kMaskTag), nullptr);
}

// With the maker left empty, the same tap brings up the SDK's own window in place of the banner.
TEST_F(SignInScreensTest, WithoutAnotherMakerTheBannerOpensTheRecoveryTypeWindow)
{
    BQUserInfoCenter::setCurrentUserInfo(record("gus", "2"));
    std::vector<Result> heard;
    BQRealManager::shareInstance().loginWithSuperView(nullptr, into(heard));
    publisher->scriptJson(automatic, success({}));
    driver->advance(1);
    ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
    auto* banner = driver->find<cv::BQFreeloginAlert>();
    ASSERT_NE(banner, nullptr);
    tap(banner->rightButton().get());
    EXPECT_NE(driver->find<cv::BQFindTypeView>(), nullptr);
    EXPECT_EQ(driver->find<cv::BQFreeloginAlert>(), nullptr);
}

// A guest with a bound account and a member get no banner, and the view closes after a second. A
// refusal opens the first sign-in screen inside the view without a message, and that screen
// answers the game.
TEST_F(SignInScreensTest, OtherAutomaticOutcomesCloseEverythingOrHandOver)
{
    struct Case {
        const char* name;
        Value stored;
        Value reply;
        bool signedIn;
    };
    // One bound entry is enough to keep the banner away, even without a username.
    const Value boundGuest = success({{"data", Value::array({Value::dict({{"type", "3"}})})}});
    for (const Case& c :
         {Case{"bound guest", record("gus", "2"), boundGuest, true},
          Case{"member", record("amy", "3"), success({}), true},
          Case{"refused", record("amy", "3"), Value::dict({{"code", "2011"}, {"message", "x"}}), false}}) {
        SCOPED_TRACE(c.name);
        BQUserInfoCenter::setCurrentUserInfo(c.stored);
        std::vector<Result> heard;
        BQRealManager::shareInstance().loginWithSuperView(nullptr, into(heard));
        auto* view = driver->find<BQFreeLoginView>();
        ASSERT_NE(view, nullptr);
        publisher->scriptJson(automatic, c.reply);
        driver->advance(1);
        if (c.signedIn) {
            ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
            EXPECT_EQ(driver->find<cv::BQFreeloginAlert>(), nullptr);
            // The view is still held at 0.9 s and gone at 1.1 s. Without a banner the manager lets
            // go at the same time and does not wait the further ten seconds.
            driver->advance(0.9);
            EXPECT_NE(BQRealManager::shareInstance().freeLoginView(), nullptr);
            driver->advance(0.2);
            EXPECT_EQ(BQRealManager::shareInstance().freeLoginView(), nullptr);
            EXPECT_EQ(driver->find<BQFreeLoginView>(), nullptr);
        } else {
            BQLoginView* inside = nullptr;
            ASSERT_TRUE(waitFor([&] { return (inside = driver->find<BQLoginView>()) != nullptr; }));
            EXPECT_EQ(inside->superview(), view);
            EXPECT_TRUE(heard.empty());
            EXPECT_TRUE(driver->alerts().empty());
            // The screen inside answers the game.
            publisher->scriptJson(guest,
                                  success({{"sessionid", "G2"}, {"showname", "g2"}, {"data", Value::array({})}}));
            publisher->scriptJson(assign, server);
            tap(inside->buttonsView()->visitorButton().get());
            ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
            // No time is advanced here: a sign-in on the inner screen closes the outer view as
            // soon as the game has its answer.
            EXPECT_EQ(BQRealManager::shareInstance().freeLoginView(), nullptr);
            EXPECT_EQ(driver->find<BQFreeLoginView>(), nullptr);
        }
        EXPECT_EQ(heard.size(), 1u);
        // The manager is shared by the cases, so whatever it still shows has to go before the next
        // one begins.
        BQRealManager::shareInstance().removeAllFunctionView();
    }
}

// A stored record without a "sessionid" has nothing to sign in with. When the first second is
// over, the view drops the record and opens the first sign-in screen, and the publisher is not
// asked.
TEST_F(SignInScreensTest, ARecordWithoutASessionFallsBackToTheFirstSignInScreen)
{
    BQUserInfoCenter::setCurrentUserInfo(Value::dict({{"showname", "amy"}, {"currentType", "3"}}));
    std::vector<Result> heard;
    BQRealManager::shareInstance().loginWithSuperView(nullptr, into(heard));
    auto* view = driver->find<BQFreeLoginView>();
    ASSERT_NE(view, nullptr);
    driver->advance(1);
    // No wait is needed, since the fallback does not depend on a reply.
    auto* inside = driver->find<BQLoginView>();
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->superview(), view);
    EXPECT_EQ(BQUserInfoCenter::getCurrentUserInfo(), std::nullopt);
    plat::MainLoop::runOnce();
    EXPECT_TRUE(publisher->calls().empty());
}

// One player's path through the manager: automatic sign-in for "bob" begins, the player switches
// to "amy", signs out, and is offered the saved accounts on return.
TEST_F(SignInScreensTest, AWalkFromAutomaticSignInThroughSwitchingToSigningOutAndBack)
{
    BQUserInfoCenter::addToUserListInfo(record("amy", "3"));
    BQUserInfoCenter::addToUserListInfo(record("bob", "4"));
    BQUserInfoCenter::setCurrentUserInfo(record("bob", "4"));
    std::vector<Result> heard;
    BQRealManager::shareInstance().loginWithSuperView(nullptr, into(heard));
    auto* automaticView = driver->find<BQFreeLoginView>();
    ASSERT_NE(automaticView, nullptr);
    // Tapped before a second has passed, so the request for "bob" is not sent and the publisher
    // later shows a single call.
    tap(automaticView->switchButton().get());
    auto* inside = driver->find<BQSwitchLoginView>();
    ASSERT_NE(inside, nullptr);
    tap(inside->accountView()->rightButton().get());
    ASSERT_TRUE(driver->selectRow(inside->accountList().get(), plat::ui::IndexPath{0, 0}));
    publisher->scriptJson(automatic, success({{"token", "TA"}}));
    tap(inside->gameButton().get());
    ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
    EXPECT_EQ(paths(), std::vector<std::string>{automatic});
    // The list is in saved order, so row 0 was "amy", and it is her session that went out although
    // "bob" is the current record.
    EXPECT_EQ(publisher->calls()[0].field("sessionid"), "S-amy");
    ASSERT_TRUE(heard[0].info);
    EXPECT_EQ(*heard[0].info->findString("showname"), "amy");
    // The answer closes the whole stack: the automatic view, the switcher inside it and the mask
    // behind them.
    EXPECT_EQ(BQRealManager::shareInstance().freeLoginView(), nullptr);
    EXPECT_EQ(driver->find<BQSwitchLoginView>(), nullptr);
    EXPECT_EQ(driver->findByTag(cv::BQViewLayoutConstraint::kMaskTag), nullptr);

    // Signed out: the next sign-in offers the saved accounts.
    BQUserInfoCenter::cleanCurrentUserInfo();
    // With no current record but a saved list, the manager opens the switcher instead of automatic
    // sign-in.
    BQRealManager::shareInstance().loginWithSuperView(nullptr, into(heard));
    ASSERT_NE(driver->find<BQSwitchLoginView>(), nullptr);
    EXPECT_NE(BQRealManager::shareInstance().switchLoginView(), nullptr);
    // The second sign-in answers into the same vector, so a size still at one shows that merely
    // opening the switcher tells the game nothing.
    EXPECT_EQ(heard.size(), 1u);
}

} // namespace
