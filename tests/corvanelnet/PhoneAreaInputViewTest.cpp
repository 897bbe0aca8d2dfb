// The phone-number line's area picker against the publisher on loopback:
// the cached areas at once, the fresh list from the server, the list that
// opens under the area text, and the request that goes with the view.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/BQPublicFunction.h"
#include "SessionFixture.h"
#include "Views/BQPhoneAreaInputView.h"
#include "plat/ui/Image.h"
#include "plat/ui/UiDriver.h"

using cv::BQPhoneAreaInputView;
using cv::BQPublicFunction;
using cv::Value;
using plat::Rect;

namespace {

// Drives the area picker the way a player would, with taps and row picks, while a scripted
// publisher answers, refuses or stalls. The tests seed the area cache or leave it empty, script
// the reply, and only then call makeView, because the view has its request running once it is
// made. They then turn the main loop until the cache, the list or the failure records change, and
// compare label, code, rows and cache. The notifications about the list opening and closing
// collect in posted, so their order can be checked as well.
constexpr const char* kPath = "/enum/getPhoneArea";

// One entry as the publisher sends it. The view shows name and value joined with nothing between,
// so area("Taiwan", "+886") reads "Taiwan+886".
Value area(const char* name, const char* code)
{
    return Value::dict({{"name", name}, {"value", code}});
}

class PhoneAreaInputViewTest : public cvtest::SessionTest {
protected:
    void SetUp() override
    {
        cvtest::SessionTest::SetUp();
        // The screen is fixed before the driver is made, and the form in makeView takes the same
        // 375 x 667, so the exact frames compared later hold.
        plat::ScreenSettings::setBounds(plat::Size{375, 667});
        plat::ScreenSettings::setIdiom(plat::DeviceIdiom::Phone);
        driver.emplace();
        // Blank pictures of these sizes are enough, since the tests compare frames, texts and
        // colours and not pixels.
        writeImage("input-white.png", 600, 100);
        writeImage("icon4.png", 44, 44);
        writeImage("icon6.png", 24, 24);
        for (const char* name :
             {BQPhoneAreaInputView::kShowAreaListNotification, BQPhoneAreaInputView::kHideAreaListNotification}) {
            // Both names feed one list, so an open followed by a close shows up in that order. The
            // object is expected to be null: a listener cannot tell from it which view posted.
            plat::NotificationCenter::defaultCenter().addObserver(this, name, [this](const plat::Notification& n) {
                EXPECT_EQ(n.object, nullptr);
                posted.push_back(n.name);
            });
        }
    }

    void TearDown() override
    {
        // A running request is cancelled with the view and must be seen to
        // end while the loop still delivers (the driver resets it).
        std::weak_ptr<cv::BQURLSession> request;
        // Weak, so that this check does not itself keep the request alive. If a test has already
        // dropped its view, the pointer stays empty, which counts as expired.
        if (view) {
            request = view->areaRequest();
            view->removeFromSuperview();
        }
        // The fixture's own reference has to go before the wait, or the view would live on and
        // hold its request.
        view.reset();
        EXPECT_TRUE(runUntilGone(request));
        form.reset();
        driver.reset();
        cvtest::SessionTest::TearDown();
    }

    void writeImage(const std::string& name, int width, int height)
    {
        plat::ui::Image image(width, height);
        const std::string path = shippedBundle() + "/Images/" + name;
        fwtest::SandboxRoot::write(path, "");
        // A failed ASSERT leaves only this helper; SetUp goes on with the failure recorded.
        ASSERT_TRUE(image.writePNG(path));
    }

    // The view on the screen, in a form 300 x 50 at (20, 100).
    void makeView()
    {
        form = std::make_shared<plat::ui::View>();
        form->setFrame(Rect{{0, 0}, {375, 667}});
        driver->rootView().addSubview(form);
        // The request starts with the view, so a reply scripted after this point may come too
        // late.
        view = BQPhoneAreaInputView::create();
        view->setFrame(Rect{{20, 100}, {300, 50}});
        form->addSubview(view);
    }

    // Turns the main loop until done holds or kWait has passed. The tests assert the result, so a
    // condition that never comes true stops them there.
    bool waitFor(const std::function<bool()>& done) { return plat::MainLoop::runUntil(done, kWait); }

    static std::optional<Value> cache() { return BQPublicFunction::getPhoneAreas(); }

    // Needs an open list, because areaList() is null while it is closed. The layout pass comes
    // first so that the cells reflect the current rows.
    std::vector<std::string> rowTexts()
    {
        std::vector<std::string> texts;
        driver->layout();
        for (auto* cell : view->areaList()->visibleCells()) {
            texts.push_back(cell->textLabel().text());
        }
        return texts;
    }

    // Taiwan stands first because the label and code follow the first entry. Three rows of 40 need
    // 120, which fits the list's height of 140, so all of them count as visible.
    const Value threeAreas = Value::array({area("Taiwan", "+886"), area("Hong Kong", "+852"), area("Thailand", "+66")});
    std::optional<plat::ui::UiDriver> driver;
    std::shared_ptr<plat::ui::View> form;
    std::shared_ptr<BQPhoneAreaInputView> view;
    std::vector<std::string> posted;
};

TEST_F(PhoneAreaInputViewTest, WithoutACacheTheAreaIsEmptyUntilTheServerAnswers)
{
    publisher->scriptJson(kPath, Value::dict({{"code", "1000"}, {"data", threeAreas}}));
    makeView();
    EXPECT_EQ(view->phoneArea()->text(), "");
    EXPECT_EQ(view->areaCode(), std::nullopt);
    // The list is opened before the reply is in, so the later row check also shows that an open
    // list is refilled without another tap.
    ASSERT_TRUE(driver->tap(view->phoneArea().get())) << driver->lastRefusal();
    EXPECT_EQ(rowTexts(), std::vector<std::string>{""}); // one empty row

    ASSERT_TRUE(waitFor([&] { return view->areas().size() == 3; }));
    EXPECT_EQ(view->phoneArea()->text(), "Taiwan+886");
    EXPECT_EQ(view->areaCode(), std::string("+886"));
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Taiwan+886", "Hong Kong+852", "Thailand+66"}));
    EXPECT_EQ(cache(), threeAreas);
    ASSERT_EQ(publisher->calls(kPath).size(), 1u);

    // The next view starts from the cache at once.
    auto next = BQPhoneAreaInputView::create();
    EXPECT_EQ(next->phoneArea()->text(), "Taiwan+886");
    EXPECT_EQ(next->areaCode(), std::string("+886"));
    // This second view has a request of its own, which TearDown does not know about, so the test
    // waits for its end here.
    std::weak_ptr<cv::BQURLSession> request = next->areaRequest();
    next.reset();
    EXPECT_TRUE(runUntilGone(request));
}

TEST_F(PhoneAreaInputViewTest, AReplyWithACodeReplacesTheListAndTheCacheWhateverTheCode)
{
    const struct {
        const char* name;
        Value reply;
        Value expectedList;
        std::string label;
        cv::Text code;
    } cases[] = {
        // No data: the list and the cache empty, the label and code stay.
        {"no data", Value::dict({{"code", "1000"}}), Value::array({}), "Taiwan+886", std::string("+886")},
        {"data not a list", Value::dict({{"code", "1000"}, {"data", "oops"}}), Value::array({}), "Taiwan+886",
         std::string("+886")},
        {"another code", Value::dict({{"code", "2001"}, {"data", Value::array({area("Japan", "+81")})}}),
         Value::array({area("Japan", "+81")}), "Japan+81", std::string("+81")},
        // Entries that are not areas show what they have.
        {"odd entries", Value::dict({{"code", "1000"}, {"data", Value::array({7, Value::dict({{"name", "Macau"}})})}}),
         Value::array({7, Value::dict({{"name", "Macau"}})}), "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case overwrote the cache. Seeding it again also makes the wait below start
        // out false, as no expected list equals threeAreas.
        BQPublicFunction::setPhoneAreas(threeAreas);
        publisher->scriptJson(kPath, c.reply);
        makeView();
        EXPECT_EQ(view->phoneArea()->text(), "Taiwan+886");
        ASSERT_TRUE(waitFor([&] { return cache() != threeAreas; }));
        EXPECT_EQ(cache(), c.expectedList);
        EXPECT_EQ(Value(view->areas()), c.expectedList);
        EXPECT_EQ(view->phoneArea()->text(), c.label);
        EXPECT_EQ(view->areaCode(), c.code);
        view->showAreaList();
        // An empty list still shows one blank row, so 0 entries give 1 row and 2 entries give 2.
        const size_t rows = c.expectedList.size() == 0 ? 1 : c.expectedList.size();
        EXPECT_EQ(rowTexts().size(), rows);
        view->hideAreaList();
        view.reset();
        // Without this the next makeView would lay a second form over the old one.
        form->removeFromSuperview();
    }
}

TEST_F(PhoneAreaInputViewTest, NoReplyOrAReplyWithoutACodeChangesNothing)
{
    const struct {
        const char* name;
        std::function<void(cvtest::FakePublisher&)> serve;
    } cases[] = {
        {"no code",
         [](cvtest::FakePublisher& p) {
             p.scriptJson(kPath, Value::dict({{"message", "busy"}}));
         }},
        {"not JSON", [](cvtest::FakePublisher& p) { p.script(kPath, cvtest::PublisherReply::raw("<html>", 502)); }},
        {"no server", [](cvtest::FakePublisher& p) { p.pointHostsAt(p.closedPortBase()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The wait below looks for any record, so one left from the case before would end it too
        // early.
        records.clear();
        BQPublicFunction::setPhoneAreas(threeAreas);
        // Nothing in the loop points the hosts back, so the case with the closed port stands last.
        c.serve(*publisher);
        makeView();
        ASSERT_TRUE(waitFor([&] { return !records.empty(); })); // the failure record comes after the completion
        EXPECT_EQ(cache(), threeAreas);
        EXPECT_EQ(view->areas().size(), 3u);
        EXPECT_EQ(view->phoneArea()->text(), "Taiwan+886");
        EXPECT_EQ(view->areaCode(), std::string("+886"));
        view.reset();
        form->removeFromSuperview();
    }
}

TEST_F(PhoneAreaInputViewTest, TheListOpensUnderTheAreaAndPickingARowChoosesIt)
{
    BQPublicFunction::setPhoneAreas(threeAreas);
    // With the reply held back, the seeded list cannot change while frames and picks are compared.
    publisher->script(kPath, cvtest::PublisherReply::stall());
    makeView();

    // The label opens it, the button closes it: one flag for both.
    ASSERT_TRUE(driver->tap(view->phoneArea().get())) << driver->lastRefusal();
    ASSERT_NE(view->areaList(), nullptr);
    EXPECT_FALSE(view->isListHidden());
    ASSERT_TRUE(driver->tap(view->areaButton().get())) << driver->lastRefusal();
    EXPECT_EQ(view->areaList(), nullptr);
    EXPECT_TRUE(view->isListHidden());
    EXPECT_EQ(posted, (std::vector<std::string>{"ostrel_showAreaList", "ostrel_hideAreaList"}));

    ASSERT_TRUE(driver->tap(view->areaButton().get()));
    // Holding the list keeps it alive after the pick, so its missing superview can be checked at
    // the end.
    auto list = view->areaList();
    ASSERT_NE(list, nullptr);
    // The list hangs in the form and not in the view, as it reaches below the view's 50 points,
    // and it is the last subview so that it lies on top.
    EXPECT_EQ(list->superview(), form.get());
    EXPECT_EQ(form->subviews().back(), list);
    driver->layout();
    // Label: 20 right of the icon (6 in), as high as the view.
    const Rect label = view->phoneArea()->frameInWindow();
    EXPECT_EQ(label, (Rect{{46, 100}, {110, 50}}));
    // Left is 20 + 6 = 26, in line with the icon; top is 100 + 50 - 1 = 149, one point up into the
    // view.
    EXPECT_EQ(list->frameInWindow(), (Rect{{26, 149}, {140, 140}}));
    EXPECT_EQ(list->rowHeight(), 40);
    EXPECT_EQ(list->borderWidth(), 1);
    EXPECT_EQ(list->borderColor(), plat::ui::Color::rgb255(219, 219, 219));
    EXPECT_EQ(list->separatorStyle(), plat::ui::TableViewCellSeparatorStyle::None);
    EXPECT_TRUE(list->clipsToBounds());
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Taiwan+886", "Hong Kong+852", "Thailand+66"}));
    EXPECT_EQ(list->visibleCells()[0]->reuseIdentifier(), "phone");
    EXPECT_EQ(list->visibleCells()[0]->textLabel().textColor(), plat::ui::Color::lightGray());

    posted.clear();
    ASSERT_TRUE(driver->selectRow(list.get(), plat::ui::IndexPath{0, 2})) << driver->lastRefusal();
    EXPECT_EQ(view->areaCode(), std::string("+66"));
    EXPECT_EQ(view->phoneArea()->text(), "Thailand+66");
    EXPECT_EQ(view->areaList(), nullptr);
    EXPECT_EQ(list->superview(), nullptr);
    EXPECT_EQ(posted, std::vector<std::string>{"ostrel_hideAreaList"});
}

TEST_F(PhoneAreaInputViewTest, PickingTheEmptyRowOnlyClosesTheList)
{
    publisher->script(kPath, cvtest::PublisherReply::stall());
    makeView();
    // A code set by hand with no area behind it shows that the blank row neither clears nor
    // replaces the choice.
    view->setAreaCode(std::string("+1"));
    ASSERT_TRUE(driver->tap(view->areaButton().get()));
    ASSERT_TRUE(driver->selectRow(view->areaList().get(), plat::ui::IndexPath{0, 0})) << driver->lastRefusal();
    EXPECT_EQ(view->areaList(), nullptr);
    EXPECT_EQ(view->areaCode(), std::string("+1"));
    EXPECT_EQ(view->phoneArea()->text(), "");
}

TEST_F(PhoneAreaInputViewTest, TheRequestGoesWithTheView)
{
    BQPublicFunction::setPhoneAreas(threeAreas);
    publisher->script(kPath, cvtest::PublisherReply::stall());
    makeView();
    // The server must already hold the request, so that dropping the view cancels a live one.
    ASSERT_TRUE(publisher->server().waitForActiveRequests(1));
    std::weak_ptr<cv::BQURLSession> request = view->areaRequest();
    ASSERT_FALSE(request.expired());
    ASSERT_TRUE(driver->tap(view->areaButton().get()));
    std::weak_ptr<plat::ui::TableView> list = view->areaList();

    // The list is open in the form at this point, so it has to be taken down separately from the
    // view's own subviews.
    view->removeFromSuperview();
    view.reset();
    EXPECT_TRUE(runUntilGone(request)); // cancelled, not left to time out
    EXPECT_TRUE(list.expired() || list.lock()->superview() == nullptr);
    // A cancelled request leaves no failure record, unlike one that got no answer.
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(cache(), threeAreas);
}

} // namespace
