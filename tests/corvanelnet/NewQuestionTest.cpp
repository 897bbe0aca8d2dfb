// The form for a new question against the publisher on loopback: the type
// chooser with its cache, its reply and its retries, the photos with their
// limit and count, the checks before sending, the request and what a
// success does where the form was opened.
#include <memory>
#include <string>
#include <vector>

#include "Categories/BQKeyboardNotificationHandler.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQPublicFunction.h"
#include "MemberCenterFixture.h"
#include "Service/BQNewQuestionView.h"
#include "Service/BQPhotoViews.h"
#include "Service/BQServiceOnlineView.h"
#include "Service/BQServiceView.h"
#include "Views/BQAlertView.h"
#include "plat/PhotoAlbum.h"
#include "plat/ScreenSettings.h"
#include "plat/TextCodec.h"
#include "plat/ui/Keyboard.h"

using cv::BQNewQuestionBottomView;
using cv::BQNewQuestionView;
using cv::BQQuestionTypeSelectView;
using cv::Value;
using cvtest::PublisherReply;

using cvtest::kQuestions;

namespace {

// The publisher's scripted replies and its record of calls are both kept by these paths.
constexpr const char* kTypes = "/enum/getCustomerType";
constexpr const char* kSave = "/gameQuestion/question/save";

// Values count up from 1 in the order of the names: {"Payment", "Account"} gives Payment 1 and
// Account 2. A row's index is therefore one less than the value the form sends for it.
Value types(std::initializer_list<const char*> names)
{
    Value all = Value::array({});
    int value = 1;
    for (const char* name : names) {
        all.append(Value::dict({{"name", name}, {"value", value++}}));
    }
    return all;
}

} // namespace

// The tests share state that outlives a form: the cached question types, the online makers, the
// signed-in account and a presented photo picker. SetUp and TearDown clear what could leak from
// one test into the next, and the helpers drive the form through the same taps as a player.
class NewQuestionTest : public cvtest::MemberCenterTest {
protected:
    void SetUp() override
    {
        // The base goes first, since the publisher and the bundle's folder used below come from
        // it.
        MemberCenterTest::SetUp();
        cv::BQServiceOnlineMakers::reset();
        // The types are cached outside the form. Cleared here, the chooser starts without a list
        // unless a test puts one in.
        cv::BQPublicFunction::setQAquestionType(std::nullopt);
        // Each pair is a file name and a height; the picture is made twice as wide, so 100 gives
        // 200 by 100. Buttons take their images from these files, and arrow() later reads an
        // image's name.
        for (const auto& picture : std::vector<std::pair<const char*, int>>{{"kefu-bottom.png", 100},
                                                                            {"icon8.png", 40},
                                                                            {"input-white.png", 100},
                                                                            {"kefu-select.png", 20},
                                                                            {"kefu-select-up.png", 20},
                                                                            {"back.png", 24},
                                                                            {"write.png", 40},
                                                                            {"icon-olkf.png", 50},
                                                                            {"icon-email.png", 50},
                                                                            {"kefu-1.png", 40}}) {
            plat::ui::Image image(picture.second * 2, picture.second);
            const std::string path = shippedBundle() + "/Images/" + picture.first;
            fwtest::SandboxRoot::write(path, "");
            ASSERT_TRUE(image.writePNG(path));
        }
        // Saves are checked for a signature over these fields, and the result is read from
        // signatureAccepted on the recorded call.
        publisher->expectSignature(kSave, {"gamecode", "type", "timestamp"});
        signInAs("3");
    }

    void TearDown() override
    {
        // Closed forms cancel their requests; the cancellations end while
        // the loop runs.
        std::vector<std::weak_ptr<cv::BQURLSession>> running;
        // The sessions are collected before close() is called on their form, and held weakly so
        // that the list itself does not keep any of them alive.
        for (auto* form : driver->findAll<BQNewQuestionView>()) {
            if (form->questionTypeSelectView()) {
                running.push_back(form->questionTypeSelectView()->dataSession());
            }
            form->close();
        }
        settle(running);
        // A test that stopped halfway through picking a photo can leave the picker up, and it
        // would stand in the way of the next test.
        if (cv::BQImagePickController::presented() != nullptr) {
            cv::BQImagePickController::presented()->dismiss();
        }
        cv::BQServiceOnlineMakers::reset();
        // The base goes last, because settling the cancelled requests still needs the loop and the
        // publisher.
        MemberCenterTest::TearDown();
    }

    // Without a window to lie over, the form is put on the root view; without a title or content
    // it is opened with neither. The caller shares ownership, so the form can still be examined
    // after it has closed.
    std::shared_ptr<BQNewQuestionView> open(plat::ui::View* over = nullptr, cv::Text title = std::nullopt,
                                            cv::Text content = std::nullopt)
    {
        return BQNewQuestionView::openOver(over != nullptr ? *over : driver->rootView(), std::move(title),
                                           std::move(content));
    }

    // The picture's name tells the chooser's state: "kefu-select-up.png" with the list open,
    // "kefu-select.png" with it closed. No picture gives an empty text, so a comparison fails
    // instead of reading through null.
    std::string arrow(BQQuestionTypeSelectView& chooser)
    {
        const plat::ui::Image* image = chooser.selectButton()->currentBackgroundImage();
        return image != nullptr ? image->name() : std::string();
    }

    // The types must already be there, since a tap without them opens no list. A failed assertion
    // here leaves just this helper; the calling test runs on with the failure recorded.
    void chooseType(BQNewQuestionView& form, int row)
    {
        auto& chooser = *form.questionTypeSelectView();
        ASSERT_TRUE(driver->tap(&chooser)) << driver->lastRefusal();
        ASSERT_NE(chooser.typeTableView(), nullptr);
        driver->layout();
        ASSERT_TRUE(driver->selectRow(chooser.typeTableView().get(), plat::ui::IndexPath{0, row}))
            << driver->lastRefusal();
    }

    // The width is part of the file's name, so photos of different widths are different files: 30
    // gives photo30.png, 30 by 20.
    std::string photoFile(int width)
    {
        const std::string path = sandbox.documents() + "/photo" + std::to_string(width) + ".png";
        fwtest::SandboxRoot::write(path, plat::ui::Image(width, 20).encodePNG());
        return path;
    }

    // Through the picture button, the album and the confirmation.
    void attachPhoto(BQNewQuestionView& form, int width)
    {
        ASSERT_TRUE(driver->tap(form.bottomView()->imagePickerButton().get())) << driver->lastRefusal();
        std::string error;
        // Stands for the player's choice in the album, which the tap above has opened. The photo
        // still has to be confirmed in the overlay before the form takes it.
        ASSERT_TRUE(plat::PhotoAlbum::choose(photoFile(width), &error)) << error;
        driver->advance(0.5);
        auto* overlay = driver->find<cv::BQSelectedPhotoView>();
        ASSERT_NE(overlay, nullptr);
        ASSERT_TRUE(driver->tap(overlay->selectedButton().get())) << driver->lastRefusal();
        driver->advance(0.5);
    }

    // An empty text means that no alert is up, so the function can be polled while waiting for
    // one.
    std::string alertText()
    {
        auto* alert = driver->find<cv::BQAlertView>();
        return alert != nullptr ? alert->titleLabel()->text() : std::string();
    }

    // Takes the alerts down without pressing their buttons, so whatever a confirmation would do
    // does not happen. The loop goes on until none is left, as one may lie over another.
    void dismissAlerts()
    {
        while (auto* alert = driver->find<cv::BQAlertView>()) {
            alert->removeFromSuperview();
            driver->advance(0.5);
        }
    }
};

TEST_F(NewQuestionTest, WithoutTypesTheChooserWaitsAndRetriesAfterGrowingDelays)
{
    // Enough for three failed tries of two requests each: the one on opening and those after 2 and
    // 4 seconds. The reply scripted later is then the next one in line.
    for (int i = 0; i < 6; ++i) {
        publisher->script(kTypes, PublisherReply::hangUp());
    }
    auto form = open();
    auto& chooser = *form->questionTypeSelectView();
    ASSERT_TRUE(waitForCalls(kTypes, 2));
    // The delay is already doubled when a wait begins: a value of 4 means that the wait now
    // running is 2 seconds and the next will be 4.
    ASSERT_TRUE(waitFor([&] { return chooser.retryDelay() == 4.0; }));
    ASSERT_TRUE(driver->tap(&chooser)) << driver->lastRefusal();
    EXPECT_EQ(chooser.typeTableView(), nullptr);
    EXPECT_EQ(arrow(chooser), "kefu-select.png");

    // Each try is the request and its one automatic resend.
    for (const auto& delay : std::vector<std::pair<double, double>>{{2.0, 8.0}, {4.0, 16.0}}) {
        const size_t before = publisher->calls(kTypes).size();
        driver->advance(delay.first - 0.1);
        // A condition that is never true simply runs the loop for the given time, so a request
        // sent too early has the chance to arrive and be counted.
        driver->runUntil([] { return false; }, 0.2);
        EXPECT_EQ(publisher->calls(kTypes).size(), before) << "too early";
        driver->advance(0.1);
        ASSERT_TRUE(waitForCalls(kTypes, before + 2));
        ASSERT_TRUE(waitFor([&] { return chooser.retryDelay() == delay.second; }));
    }

    publisher->script(kTypes, reply("1000", Value::dict({{"data", types({"Payment", "Account"})}})));
    // The third wait is 8 seconds, and this try gets the scripted list.
    driver->advance(8);
    ASSERT_TRUE(waitFor([&] { return chooser.typeArray().has_value(); }));
    ASSERT_TRUE(cv::BQPublicFunction::getQAquestionType().has_value());
    // The reply goes to the shared cache as well as to this chooser, so a later form can start
    // from it.
    EXPECT_EQ(*cv::BQPublicFunction::getQAquestionType(), types({"Payment", "Account"}));
    chooseType(*form, 1);
    EXPECT_EQ(chooser.typeField()->text(), "Account");
    // Row 1 is Account, the second name, whose value is 2; the chooser hands it out as text.
    EXPECT_EQ(chooser.selectId(), cv::Text("2"));
    EXPECT_EQ(chooser.typeTableView(), nullptr);
    EXPECT_EQ(arrow(chooser), "kefu-select.png");

    // Closed, it asks no more.
    for (int i = 0; i < 2; ++i) {
        publisher->script(kTypes, PublisherReply::hangUp());
    }
    // Starts a request that is bound to fail, so that closing the form has a pending request or
    // retry to stop.
    chooser.getTypeData();
    const size_t calls = publisher->calls(kTypes).size();
    form->close();
    driver->advance(120);
    driver->runUntil([] { return false; }, 0.3);
    // The count may have been taken before the request reached the publisher, so one more call is
    // allowed. A retry during the 120 seconds would bring further ones.
    EXPECT_LE(publisher->calls(kTypes).size(), calls + 1);
}

TEST_F(NewQuestionTest, ACachedListOpensAtOnceAndReloadsWhenTheReplyComes)
{
    // Has to be set before the form opens, so that the tap finds a list without waiting for the
    // publisher.
    cv::BQPublicFunction::setQAquestionType(types({"Payment", "Account"}));
    publisher->script(kTypes, reply("1000", Value::dict({{"data", types({"Payment", "Account", "Other"})}})));
    auto form = open();
    auto& chooser = *form->questionTypeSelectView();
    ASSERT_TRUE(driver->tap(chooser.selectButton().get())) << driver->lastRefusal();
    ASSERT_NE(chooser.typeTableView(), nullptr);
    EXPECT_EQ(arrow(chooser), "kefu-select-up.png");
    driver->layout();
    // Two rows are the cached list; the reply has three, so the row count tells which of them is
    // shown.
    EXPECT_EQ(chooser.typeTableView()->numberOfRowsInSection(0), 2);
    const plat::Rect list = frameOf(*chooser.typeTableView());
    const plat::Rect field = frameOf(chooser);
    // The list hangs from the field's lower edge and has the field's width.
    EXPECT_NEAR(list.origin.y, field.origin.y + field.size.height, 1e-6);
    EXPECT_NEAR(list.size.width, field.size.width, 1e-6);
    // The list stays open during the wait and must grow from 2 rows to 3 by itself. Each check
    // lays out first, so that a reload is taken in.
    ASSERT_TRUE(waitFor([&] {
        driver->layout();
        return chooser.typeTableView()->numberOfRowsInSection(0) == 3;
    }));
    auto* cell = chooser.typeTableView()->cellForRowAtIndexPath(plat::ui::IndexPath{0, 2});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->reuseIdentifier(), "phone");
    EXPECT_EQ(cell->textLabel().text(), "Other");
    // Another code leaves the list as it is.
    publisher->script(kTypes, reply("4001"));
    chooser.getTypeData();
    ASSERT_TRUE(waitForCalls(kTypes, 2));
    // A call is counted when it reaches the publisher, before its reply has been handled. The loop
    // runs on so that a wrong change to the list would be seen.
    driver->runUntil([] { return false; }, 0.2);
    EXPECT_EQ(chooser.typeArray()->arrayItems().size(), 3u);
    EXPECT_EQ(driver->find<cv::BQAlertView>(), nullptr);
}

TEST_F(NewQuestionTest, AFourthPhotoIsRefusedAndTheCountFollowsThePhotos)
{
    auto form = open();
    auto& bar = *form->bottomView();
    EXPECT_EQ(bar.imageCountButton(), nullptr);
    // Three photos is the limit, so these must all be taken and the next one refused.
    for (int width : {30, 40, 50}) {
        attachPhoto(*form, width);
    }
    ASSERT_EQ(form->photosArray().size(), 3u);
    ASSERT_NE(bar.imageCountButton(), nullptr);
    // The bare key is shown here, and it has no placeholder that could take the 3.
    EXPECT_EQ(bar.imageCountButton()->currentTitle(), "selectedImageCount");
    ASSERT_EQ(bar.imageCountButton()->titleLabel().runs().size(), 1u);
    EXPECT_TRUE(bar.imageCountButton()->titleLabel().runs()[0].underline);

    ASSERT_TRUE(driver->tap(bar.imagePickerButton().get())) << driver->lastRefusal();
    EXPECT_EQ(alertText(), "selectedMostCount");
    // The refusal comes before the album is opened, so the player does not choose a photo in vain.
    EXPECT_FALSE(plat::PhotoAlbum::isPicking());
    dismissAlerts();

    // The viewer hands back what is left; all gone takes the count away.
    ASSERT_TRUE(driver->tap(bar.imageCountButton().get())) << driver->lastRefusal();
    driver->advance(0.5);
    auto* viewer = driver->find<cv::BQPhotoShowView>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->photosArray().size(), 3u);
    // Each tap removes one photo. No close button is tapped afterwards: deleting the last one is
    // enough for the form to get its empty list back.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(driver->tap(viewer->deleteButton().get())) << driver->lastRefusal();
        driver->advance(0.3);
    }
    driver->advance(0.5);
    EXPECT_TRUE(form->photosArray().empty());
    EXPECT_EQ(bar.imageCountButton(), nullptr);
    // The count button was taken away with the last photo, so it has to be made again for a new
    // one.
    attachPhoto(*form, 60);
    ASSERT_NE(bar.imageCountButton(), nullptr);
    EXPECT_EQ(form->photosArray().size(), 1u);
}

TEST_F(NewQuestionTest, TheCountFormatTakesOnlyItsNumber)
{
    struct Case {
        const char* format;
        const char* text;
    };
    // Only the first number placeholder takes the count, whether written %d, %lu or %@: "%@ and
    // %d" with 2 gives "2 and %d". "%%" becomes one percent sign, and anything else, such as %s,
    // %n or a lone %, stays as text, so a format cannot ask for arguments that were not passed.
    for (const Case& c : std::vector<Case>{{"%d photos", "2 photos"},
                                           {"%lu / 3", "2 / 3"},
                                           {"%@ and %d", "2 and %d"},
                                           {"100%% %s %n", "100% %s %n"},
                                           {"no number", "no number"},
                                           {"%", "%"}}) {
        EXPECT_EQ(BQNewQuestionBottomView::formatCount(c.format, 2), c.text) << c.format;
    }
}

TEST_F(NewQuestionTest, ChecksRunTypeThenTitleThenContentAndSpacesPass)
{
    cv::BQPublicFunction::setQAquestionType(types({"Payment"}));
    struct Case {
        const char* name;
        bool type;
        std::string title;
        std::string content;
        std::string refusal;
    };
    // An empty refusal means that the form is sent. The second case fills in title and content and
    // is still refused for the type, which shows that the type is checked first; the last shows
    // that blanks are not trimmed away.
    for (Case& c : std::vector<Case>{
             {"nothing", false, "", "", "questionType"},
             {"no type", false, "t", "c", "questionType"},
             {"no title", true, "", "", "inputQuestionTitle"},
             {"no content", true, "t", "", "inputQuestionContent"},
             {"spaces and line breaks", true, "  ", " \n", ""},
         }) {
        SCOPED_TRACE(c.name);
        // Queued for each case although only the last one sends. The replies left over all have
        // the same code, so it does not matter which of them is used.
        publisher->script(kSave, reply("4001"));
        const size_t before = publisher->calls(kSave).size();
        auto form = open();
        if (c.type) {
            chooseType(*form, 0);
        }
        form->titleField()->setText(c.title);
        form->inputTextView()->setText(c.content);
        ASSERT_TRUE(driver->tap(form->bottomView()->commitButton().get())) << driver->lastRefusal();
        if (!c.refusal.empty()) {
            EXPECT_EQ(alertText(), c.refusal);
            // Gives a request that should not have been sent the time to arrive before the calls
            // are counted.
            driver->runUntil([] { return false; }, 0.1);
            EXPECT_EQ(publisher->calls(kSave).size(), before);
        } else {
            ASSERT_TRUE(waitForCalls(kSave, before + 1));
            const auto sent = publisher->calls(kSave).back();
            EXPECT_EQ(sent.field("title"), c.title);
            // The content travels as base64, which carries the line break unchanged; the title is
            // sent as it is.
            EXPECT_EQ(sent.field("content"), plat::base64Encode(c.content));
            EXPECT_EQ(sent.field("type"), "1");
            EXPECT_TRUE(sent.signatureAccepted);
            // A refusal is shown and the form stays for another try.
            ASSERT_TRUE(waitFor([&] { return alertText().find("said 4001") != std::string::npos; }));
            EXPECT_NE(form->superview(), nullptr);
        }
        dismissAlerts();
        // The next case opens a form of its own, so this one has to be gone along with its alert.
        form->close();
        driver->advance(1);
    }
}

TEST_F(NewQuestionTest, ASuccessReloadsTheListUnderTheFormOrJustClosesIt)
{
    cv::BQPublicFunction::setQAquestionType(types({"Payment"}));
    publisher->script(kQuestions, reply("3505"));
    facade().corvanelCsWithSuperView(&driver->rootView(), nullptr);
    cv::BQServiceView* service = cv::BQRealManager::shareInstance().serviceView();
    ASSERT_NE(service, nullptr);
    ASSERT_TRUE(driver->tap(service->onlineButton().get())) << driver->lastRefusal();
    auto* list = driver->find<cv::BQServiceOnlineView>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitForCalls(kQuestions, 1));
    driver->advance(0.5);
    // The hints picture covers the list; the write button sits on top of it.
    for (auto* tips : driver->findAll<cv::BQTipsView>()) {
        tips->closeFromSuperview();
    }
    ASSERT_TRUE(driver->tap(list->writeButton().get())) << driver->lastRefusal();
    auto* form = driver->find<BQNewQuestionView>();
    ASSERT_NE(form, nullptr);
    // The form lies directly on the list, which is the window a success has to reload.
    EXPECT_EQ(form->superview(), list);

    struct Case {
        const char* name;
        bool overList;
    };
    // The first case goes on with the form opened by the write button above. The second opens one
    // over a plain view, with title and content handed in.
    for (const Case& c : std::vector<Case>{{"over the list", true}, {"over another window", false}}) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<plat::ui::View> store;
        std::shared_ptr<BQNewQuestionView> held;
        if (!c.overList) {
            store = std::make_shared<plat::ui::View>();
            cv::BQViewLayoutConstraint::addToSuperViewWithContentSize(*store, &driver->rootView());
            held = open(store.get(), cv::Text("storeError"), cv::Text("failed\norder-7"));
            // The plain pointer is used for both cases; held keeps the second form alive behind it
            // until the case ends.
            form = held.get();
            EXPECT_EQ(form->titleField()->text(), "storeError");
            EXPECT_EQ(form->inputTextView()->text(), "failed\norder-7");
        } else {
            form->titleField()->setText("Lost items");
            form->inputTextView()->setText("Where are they?");
        }
        chooseType(*form, 0);
        for (int width : {30, 40}) {
            attachPhoto(*form, width);
        }
        // Counted before the save is sent, so the calls made when the list opened are not taken
        // for the reload.
        const size_t lists = publisher->calls(kQuestions).size();
        publisher->script(kSave, reply("1000"));
        publisher->script(kQuestions, reply("3505"));
        ASSERT_TRUE(driver->tap(form->bottomView()->commitButton().get())) << driver->lastRefusal();
        ASSERT_TRUE(waitFor([&] { return alertText() == "commitSuccess"; }));
        const auto sent = publisher->calls(kSave).back();
        EXPECT_EQ(sent.field("title"), c.overList ? "Lost items" : "storeError");
        EXPECT_EQ(sent.field("content"), plat::base64Encode(c.overList ? "Where are they?" : "failed\norder-7"));
        // Two photos were attached, so there is a second file and no third. A field that was not
        // sent reads as "<absent>".
        EXPECT_NE(sent.field("file2"), "<absent>");
        EXPECT_EQ(sent.field("file3"), "<absent>");
        auto* alert = driver->find<cv::BQAlertView>();
        ASSERT_NE(alert, nullptr);
        // The form closes once the success message is confirmed.
        ASSERT_TRUE(driver->tap(alert->confirmlbutton().get())) << driver->lastRefusal();
        driver->advance(0.5);
        EXPECT_EQ(driver->find<BQNewQuestionView>(), nullptr);
        if (c.overList) {
            ASSERT_TRUE(waitForCalls(kQuestions, lists + 1));
        } else {
            // The question list opened earlier must not be asked for again when the form lay over
            // another window. That window itself stays.
            driver->runUntil([] { return false; }, 0.3);
            EXPECT_EQ(publisher->calls(kQuestions).size(), lists);
            EXPECT_NE(store->superview(), nullptr);
        }
    }
    // The service window belongs to the shared manager, so it would otherwise still be up when the
    // next test starts.
    cv::BQRealManager::shareInstance().removeAllFunctionView();
    driver->advance(1);
}

TEST_F(NewQuestionTest, EditingMovesTheWindowUnderTheFormOutOfTheKeyboardsWay)
{
    auto under = std::make_shared<plat::ui::View>();
    cv::BQViewLayoutConstraint::addToSuperViewWithContentSize(*under, &driver->rootView());
    auto form = open(under.get());
    // Read once, and used as the measure for all six cases, turned or upright.
    const double keyboard = plat::ui::Keyboard::height();
    struct Case {
        const char* name;
        plat::DeviceIdiom idiom;
        bool landscape;
        bool title;
        double multiple; // of the keyboard's height the window goes up
    };
    // The window's move depends on device, orientation and field. With a keyboard 300 high, the
    // content on an upright phone moves it up by 0.25 of that, 75, while the title there needs no
    // move.
    for (const Case& c : std::vector<Case>{
             {"phone, upright, title", plat::DeviceIdiom::Phone, false, true, 0.0},
             {"phone, upright, content", plat::DeviceIdiom::Phone, false, false, 0.25},
             {"phone, landscape, title", plat::DeviceIdiom::Phone, true, true, 0.4},
             {"phone, landscape, content", plat::DeviceIdiom::Phone, true, false, 0.6},
             {"pad, landscape, title", plat::DeviceIdiom::Pad, true, true, 0.1},
             {"pad, landscape, content", plat::DeviceIdiom::Pad, true, false, 0.2},
         }) {
        SCOPED_TRACE(c.name);
        plat::ScreenSettings::setIdiom(c.idiom);
        driver->rotate(c.landscape ? plat::DeviceOrientation::LandscapeLeft : plat::DeviceOrientation::Portrait);
        driver->advance(1);
        if (c.title) {
            ASSERT_TRUE(driver->tap(form->titleField().get())) << driver->lastRefusal();
        } else {
            ASSERT_TRUE(driver->tap(form->inputTextView().get())) << driver->lastRefusal();
        }
        // The constraint asked for is that of the window underneath, not of the form: the form
        // lies in that window and moves along with it.
        auto centre = cv::BQKeyboardNotificationHandler::oldConstraintY(*under);
        ASSERT_NE(centre, nullptr);
        // Up is negative.
        EXPECT_NEAR(centre->constant(), -keyboard * c.multiple, 1e-9);
        if (c.title) {
            // Return ends the title's editing and brings the window back.
            ASSERT_TRUE(form->titleField()->pressReturn());
            EXPECT_FALSE(form->titleField()->isEditing());
        } else {
            // The content's editing is ended through the form instead of the return key, and the
            // window has to come back just the same.
            form->endEditing(true);
        }
        driver->advance(1);
        // Compared exactly: the constant must be back at zero, or a remainder would carry over
        // into the next case, which uses the same window.
        EXPECT_EQ(centre->constant(), 0.0);
    }
    // Idiom and orientation are settings of the whole process, so they are put back for the tests
    // that follow.
    driver->rotate(plat::DeviceOrientation::Portrait);
    plat::ScreenSettings::setIdiom(plat::DeviceIdiom::Phone);
}
