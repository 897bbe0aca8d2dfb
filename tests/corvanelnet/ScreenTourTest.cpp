// Every SDK screen a player meets, one after another, as the program draws
// them (the shipped pictures and texts, measured in the faces the renderer
// draws with) in every language the shipped texts have, one test each, on
// phones and tablets either way up: each shows every text of its labels and
// buttons whole, and a text drawn over a picture (a question's state over
// its mark) lies wholly on it. With FW_SCREEN_PICTURES naming a folder, each
// screen's picture is written there as it is checked ("phone-en-orders.png",
// "tablet-th-questions.png"), to look at.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQPublicFunction.h"
#include "Login/BQLoginView.h"
#include "Login/BQMemberForgetView.h"
#include "Login/BQMemberLoginView.h"
#include "Manager/BQRealManager.h"
#include "MemberCenter/BQGiftView.h"
#include "MemberCenter/BQSystemMessageView.h"
#include "MemberCenterFixture.h"
#include "Service/BQServiceDialogueView.h"
#include "Service/BQServiceEmailView.h"
#include "Service/BQServiceOnlineView.h"
#include "Service/BQServiceView.h"
#include "ShippedScreensFixture.h"
#include "Store/BQOrderInquiryView.h"
#include "Store/BQStoreHandle.h"
#include "Store/BQStoreView.h"
#include "plat/PaymentQueue.h"
#include "plat/PropertyList.h"
#include "plat/TextCodec.h"
#include "plat/ui/Button.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/Label.h"
#include "plat/ui/PangoTextMetrics.h"
#include "plat/ui/ViewRenderer.h"

namespace cvtest {
namespace {

using plat::ui::Label;
using plat::ui::View;

// The language areas of the shipped texts (each key is there as key_area),
// so that a language added to them is toured too.
std::vector<std::string> shippedAreas()
{
    plat::Value table;
    std::set<std::string> areas;
    if (plat::readPropertyListFile(CV_SHIPPED_BUNDLE "/LanguageKit.strings", &table) && table.isDict()) {
        for (const auto& entry : table.dictItems()) {
            const size_t mark = entry.first.rfind('_');
            if (mark != std::string::npos) {
                areas.insert(entry.first.substr(mark + 1));
            }
        }
    }
    return {areas.begin(), areas.end()};
}

class ScreenTourTest : public ShippedScreensTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override
    {
        ShippedScreensTest::SetUp();
        plat::StoreSimulator::reset();
    }

    void TearDown() override
    {
        cv::BQRealManager::shareInstance().removeAllFunctionView();
        cv::BQStoreHandle::destroyInstance();
        plat::StoreSimulator::reset();
        ShippedScreensTest::TearDown();
    }

    // The label's text shows whole in the room: no line cut, none wider.
    void expectWhole(const Label& label, const plat::Rect& room, const std::string& where)
    {
        if (label.text().empty()) {
            return;
        }
        const plat::ui::ShownText shown = label.shownText(room.size);
        std::string lines;
        bool cut = false;
        for (const plat::ui::ShownLine& line : shown.lines) {
            cut = cut || line.ellipsis || line.width > room.size.width + 0.5;
            lines += "[" + shown.textOf(line) + "]";
        }
        EXPECT_FALSE(cut) << where << ": \"" << label.text() << "\" shows " << lines << " in " << room.size.width
                          << " x " << room.size.height;
    }

    // Every label and button title in the tree shows its text whole.
    void expectTextsWhole(View& view, const std::string& where)
    {
        if (view.isHidden() || view.alpha() <= 0.0) {
            return;
        }
        if (auto* label = dynamic_cast<Label*>(&view)) {
            expectWhole(*label, label->drawnTextRect(), where);
        }
        if (auto* button = dynamic_cast<plat::ui::Button*>(&view)) {
            const plat::Rect b = button->bounds();
            const plat::EdgeInsets c = button->contentEdgeInsets();
            const plat::EdgeInsets t = button->titleEdgeInsets();
            expectWhole(button->titleLabel(),
                        plat::Rect{{0, 0},
                                   {b.size.width - c.left - c.right - t.left - t.right,
                                    b.size.height - c.top - c.bottom - t.top - t.bottom}},
                        where + " button");
        }
        for (const auto& child : view.subviews()) {
            expectTextsWhole(*child, where);
        }
    }

    // Where the label's lines are drawn, in the window's space.
    static plat::Rect inkOf(const Label& label)
    {
        const plat::Rect rect = label.drawnTextRect();
        const plat::ui::ShownText shown = label.shownText(rect.size);
        const plat::Point at = label.convertToWindow(rect.origin);
        double left = 0;
        double top = 0;
        double right = 0;
        double bottom = 0;
        bool any = false;
        for (const plat::ui::ShownLine& line : shown.lines) {
            double x = at.x;
            if (label.textAlignment() == plat::ui::TextAlignment::Center) {
                x += (rect.size.width - line.width) / 2;
            } else if (label.textAlignment() == plat::ui::TextAlignment::Right) {
                x += rect.size.width - line.width;
            }
            const double y = at.y + line.top;
            left = any ? std::min(left, x) : x;
            top = any ? std::min(top, y) : y;
            right = any ? std::max(right, x + line.width) : x + line.width;
            bottom = any ? std::max(bottom, y + line.height) : y + line.height;
            any = true;
        }
        return plat::Rect{{left, top}, {right - left, bottom - top}};
    }

    // What a view paints before its subviews: its background colour over
    // its frame, and a picture view its picture.
    struct Ground {
        plat::Rect rect;
        bool picture = false;
        bool opaque = false; // hides what lies under it
    };
    // A text drawn off the picture under it, unless something painted
    // later hides it.
    struct OffPicture {
        plat::Rect ink;
        size_t paintedBefore = 0;
        std::string what;
    };

    static bool meets(const plat::Rect& a, const plat::Rect& b)
    {
        constexpr double slack = 0.5;
        return a.origin.x + slack < b.origin.x + b.size.width && b.origin.x + slack < a.origin.x + a.size.width &&
               a.origin.y + slack < b.origin.y + b.size.height && b.origin.y + slack < a.origin.y + a.size.height;
    }

    static bool within(const plat::Rect& inner, const plat::Rect& outer)
    {
        constexpr double slack = 0.5;
        return inner.origin.x >= outer.origin.x - slack && inner.origin.y >= outer.origin.y - slack &&
               inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width + slack &&
               inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height + slack;
    }

    static std::string show(const plat::Rect& r)
    {
        std::ostringstream out;
        out << "{" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << " x " << r.size.height << "}";
        return out.str();
    }

    // Walks the tree in drawing order: what each view paints, and each
    // label whose lines meet a picture as the last thing painted under
    // them but do not lie wholly on it.
    static void paint(View& view, std::vector<Ground>& painted, std::vector<OffPicture>& off)
    {
        if (view.isHidden() || view.alpha() <= 0.0) {
            return;
        }
        if (view.backgroundColor() && view.backgroundColor()->alpha > 0.0) {
            painted.push_back(Ground{view.frameInWindow(), false, view.backgroundColor()->alpha >= 1.0});
        }
        if (auto* picture = dynamic_cast<plat::ui::ImageView*>(&view); picture && picture->displayedImage()) {
            const plat::Rect shown = picture->displayedImageRect();
            painted.push_back(Ground{{picture->convertToWindow(shown.origin), shown.size}, true, true});
        }
        if (auto* label = dynamic_cast<Label*>(&view); label && !label->text().empty()) {
            const plat::Rect ink = inkOf(*label);
            const auto under = std::find_if(painted.rbegin(), painted.rend(),
                                            [&ink](const Ground& ground) { return meets(ink, ground.rect); });
            if (under != painted.rend() && under->picture && !within(ink, under->rect)) {
                off.push_back(OffPicture{ink, painted.size(),
                                         "\"" + label->text() + "\" is drawn at " + show(ink) +
                                             ", off the picture under it at " + show(under->rect)});
            }
        }
        for (const auto& child : view.subviews()) {
            paint(*child, painted, off);
        }
    }

    // Every text drawn over a picture lies wholly on it: a text that runs
    // off the edge of the picture it is drawn over (white words off a
    // coloured mark onto a light card) is lost there, though the label's own
    // box holds it whole. What a text is drawn over is the last thing
    // painted before it that its lines meet; a text that a window laid over
    // it hides is not seen.
    void expectTextsOnTheirPictures(View& root, const std::string& where)
    {
        std::vector<Ground> painted;
        std::vector<OffPicture> off;
        paint(root, painted, off);
        for (const OffPicture& text : off) {
            const bool hidden = std::any_of(painted.begin() + static_cast<long>(text.paintedBefore), painted.end(),
                                            [&text](const Ground& g) { return g.opaque && within(text.ink, g.rect); });
            EXPECT_TRUE(hidden) << where << ": " << text.what;
        }
    }

    // The screen as it stands: its texts whole and on their pictures, and
    // its picture written when asked for.
    void look(const std::string& name)
    {
        driver->layout();
        const std::string where = screenName + "-" + cv::BQLanguage::languageArea() + "-" + name;
        expectTextsWhole(driver->window(), where);
        expectTextsOnTheirPictures(driver->window(), where);
        const char* folder = std::getenv("FW_SCREEN_PICTURES");
        if (folder == nullptr || *folder == '\0') {
            return;
        }
        plat::ui::ViewRenderer renderer;
        ASSERT_EQ(renderer.update(&driver->window(), 2.0), plat::ui::ViewRenderer::Outcome::Drawn) << where;
        // Over a light grey, as a picture viewer shows it.
        plat::ui::Image image(renderer.pixelWidth(), renderer.pixelHeight(), 2.0);
        std::vector<uint8_t>& out = image.mutablePixels();
        const std::vector<uint8_t>& in = renderer.premultipliedPixels();
        for (size_t i = 0; i + 3 < in.size() && i + 3 < out.size(); i += 4) {
            const int clear = 255 - in[i + 3];
            for (size_t c = 0; c < 3; ++c) {
                out[i + c] = static_cast<uint8_t>(std::min(255, in[i + c] + clear * 200 / 255));
            }
            out[i + 3] = 255;
        }
        EXPECT_TRUE(image.writePNG(std::string(folder) + "/" + where + ".png")) << where;
    }

    static cv::Value order(const std::string& id, int status)
    {
        return cv::Value::dict(
            {{"cvOrderid", id}, {"createTime", 1700000000000LL}, {"price", 9.9}, {"status", status}});
    }

    void signInScreens()
    {
        auto screen = cv::BQLoginView::initWithEnableFacebook(true);
        cv::BQViewLayoutConstraint::addWithBlackToSupperView(*screen, &driver->rootView());
        look("signin");
        screen->removeFromSuperview();
        cv::BQRealManager::shareInstance().removeAllFunctionView();

        auto form = cv::BQMemberLoginView::initWithTitleAndAccount(cv::localized("memberlogin"), std::nullopt);
        cv::BQViewLayoutConstraint::addToSuperViewWithContentSize(*form, &driver->rootView());
        look("membersignin");
        form->removeFromSuperview();

        auto forget = cv::BQMemberForgetView::initWithTitle(text("forgetPassword"));
        cv::BQViewLayoutConstraint::addToSuperViewWithContentSize(*forget, &driver->rootView());
        look("forgot");
        forget->removeFromSuperview();
    }

    // The member centre with its gifts, its messages (one read before, one
    // opened on every screen and one never opened, so that each screen
    // shows both marks), a gift's code and the password window.
    void memberCentre()
    {
        auto package = [](int id, const char* name) {
            return cv::Value::dict({{"id", id},
                                    {"icon", ""},
                                    {"packageName", name},
                                    {"content", "gems x" + std::to_string(id)},
                                    {"effectiveTime", 1700000000}});
        };
        auto message = [](int id, const char* title, const char* content) {
            return cv::Value::dict(
                {{"id", id}, {"title", title}, {"content", content}, {"createTime", 1700000000000LL}});
        };
        cv::BQUserInfoCenter::setCurrentUserInfo(cv::Value::dict({{"currentType", "3"}, {"showname", "amy"}}));
        cv::BQUserInfoCenter::setReadedNews(6);
        publisher->script(
            kMessages,
            reply("1000",
                  cv::Value::dict({{"data", cv::Value::array({message(7, "Maintenance", "Down at noon for an hour."),
                                                              message(8, "Event", "Double gems"),
                                                              message(6, "Welcome", "Glad you are here")})}})));
        publisher->script(
            kPackages,
            reply("1000",
                  cv::Value::dict({{"data", cv::Value::array({package(1, "Starter pack"), package(2, "Gold")})}})));
        facade().corvanelMemberCenterWithSuperView(&driver->rootView(), [] {});
        auto* center = dynamic_cast<cv::BQMemberCenterView*>(cv::BQRealManager::shareInstance().memberCenterView());
        ASSERT_NE(center, nullptr);
        ASSERT_TRUE(waitFor([&] { return center->newsButton()->isEnabled() && !center->giftView()->isHidden(); }));
        look("centre");

        ASSERT_TRUE(driver->tap(center->newsButton().get())) << driver->lastRefusal();
        auto* list = driver->find<cv::BQSystemMessageView>();
        ASSERT_NE(list, nullptr);
        look("messages");
        driver->layout();
        ASSERT_TRUE(driver->tap(list->tableView()->cellForRowAtIndexPath({0, 0}))) << driver->lastRefusal();
        look("message");
        list->removeFromSuperview();

        publisher->script(kPackageCode, reply("1000", cv::Value::dict({{"num", 123456}})));
        driver->layout();
        const auto gifts = driver->findAll<cv::BQGiftButton>();
        ASSERT_EQ(gifts.size(), 2u);
        ASSERT_TRUE(driver->tap(gifts[0])) << driver->lastRefusal();
        auto* code = driver->find<cv::BQGiftReceiveView>();
        ASSERT_NE(code, nullptr);
        ASSERT_TRUE(waitFor([&] { return code->tableView() != nullptr; }));
        look("giftcode");
        code->removeFromSuperview();

        ASSERT_NE(center->passwordButton(), nullptr);
        ASSERT_TRUE(driver->tap(center->passwordButton().get())) << driver->lastRefusal();
        look("password");
        cv::BQRealManager::shareInstance().removeAllFunctionView();
        driver->layout();
    }

    // The month's orders with the first one's detail open.
    void orders()
    {
        const cv::Value records =
            cv::Value::array({order("CV1000001", 1), order("CV1000002", 2), order("CV1000003", 0)});
        publisher->script("/data/getStoreList", reply("1000", cv::Value::dict({{"data", records}})));
        auto window = cv::BQOrderInquiryView::create();
        cv::BQViewLayoutConstraint::addToSuperViewWithContentSize(*window, &driver->rootView());
        window->initSubViews();
        ASSERT_TRUE(waitFor([] {
            auto& loading = cv::BQLoading::sharedManager();
            return loading.superview() == nullptr || loading.isHidden();
        }));
        driver->layout();
        window->orderListView()->listview()->selectRowByUser(plat::ui::IndexPath{0, 0});
        driver->advance(0.5);
        look("orders");
        window->close();
        driver->layout();
    }

    void store()
    {
        cv::BQUserInfoCenter::setCurrentUserInfo(cv::Value::dict({{"userid", "u77"}}));
        auto item = [](const char* name, const char* description, double amount) {
            cv::Value record = cv::Value::dict({{"productId", "gem"}, {"amount", amount}, {"description", name}});
            if (description != nullptr) {
                record.set("activeDescription", description);
            }
            return record;
        };
        const cv::Value items =
            cv::Value::array({item("60 Gems", "First purchase bonus +60", 0.99), item("300 Gems", nullptr, 4.99),
                              item("980 Gems", "First purchase bonus +980 and a special gift", 14.99)});
        publisher->script(kList, reply("1000", cv::Value::dict({{"data", items}})));
        cv::BQRealManager::shareInstance().storeWithSuperView(&driver->rootView(),
                                                              [](const cv::Value*, const plat::Error*) {});
        auto* window = dynamic_cast<cv::BQStoreView*>(cv::BQRealManager::shareInstance().storeView());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(waitFor([&] { return window->listView()->productsAry().arrayItems().size() == 3; }));
        look("store");
        window->closeButtonAction();
        driver->advance(1);
        cv::BQStoreHandle::destroyInstance();
    }

    // Customer service: its choice, its e-mail addresses, the player's
    // questions and one question's dialogue.
    void service()
    {
        configure(cv::Value::dict(
            {{"Email",
              cv::Value::array({cv::Value::dict({{"area", "Asia"}, {"address", "asia@corvanel.example"}}),
                                cv::Value::dict({{"area", "Europe"}, {"address", "eu@corvanel.example"}})})}}));
        signInAs("3");
        facade().corvanelCsWithSuperView(&driver->rootView(), nullptr);
        auto* window = cv::BQRealManager::shareInstance().serviceView();
        ASSERT_NE(window, nullptr);
        look("service");
        ASSERT_TRUE(driver->tap(window->emailButton().get())) << driver->lastRefusal();
        auto* emails = driver->find<cv::BQServiceEmailView>();
        ASSERT_NE(emails, nullptr);
        look("serviceemail");
        emails->removeFromSuperview();

        auto question = [](int id, int status, bool replied, const char* title) {
            cv::Value record = cv::Value::dict({{"gqid", id},
                                                {"title", title},
                                                {"anwserNum", replied ? 2 : 0},
                                                {"createTime", 1700000000000LL},
                                                {"status", status}});
            if (replied) {
                record.set("lastAnserTime", 1700000600000LL);
            }
            return record;
        };
        publisher->script(
            kQuestions,
            reply("1000", cv::Value::dict({{"data", cv::Value::array({question(7, 1, true, "Gems missing"),
                                                                      question(8, 0, false, "Cannot sign in"),
                                                                      question(9, 2, false, "Rewards")})}})));
        driver->layout();
        ASSERT_TRUE(driver->tap(window->onlineButton().get())) << driver->lastRefusal();
        auto* questions = driver->find<cv::BQServiceOnlineView>();
        ASSERT_NE(questions, nullptr);
        ASSERT_TRUE(waitFor([&] { return questions->tableView() != nullptr; }));
        look("questions");

        // A question's dialogue: the player's bubble and the service's, and
        // the player's photo still loading (only https pictures are fetched,
        // so it stays so) under the wheel of its white strip.
        auto said = [](const char* from, const char* words) {
            return cv::Value::dict({{"from", from}, {"content", plat::base64Encode(words)}});
        };
        cv::Value photo = said("player", "Here is my receipt.");
        photo.set("file1", "http://pictures.test/receipt.png");
        publisher->script(kDialogue,
                          reply("1000", cv::Value::dict({{"data", cv::Value::array({
                                                                      said("player", "My gems are gone."),
                                                                      said("server", "Sorry! They are back."),
                                                                      said("player", "Thanks"),
                                                                      photo,
                                                                  })}})));
        auto dialogue = cv::BQServiceDialogueView::initWithQpidAndStatus("7", "1");
        cv::BQViewLayoutConstraint::addToSuperViewWithContentSize(*dialogue, questions);
        ASSERT_TRUE(waitFor([&] { return dialogue->tableView() != nullptr; }));
        look("dialogue");
        dialogue->close();
        cv::BQRealManager::shareInstance().removeAllFunctionView();
        driver->layout();
    }

    void alertBox()
    {
        auto alert = cv::BQAlertView::initWithTitle(text("copySuccess"));
        alert->showInView(&driver->rootView());
        look("alert");
        confirmAlert();
    }

    std::string screenName;
};

TEST_P(ScreenTourTest, EveryScreenShowsItsTextsWholeAndOnTheirPictures)
{
    struct Screen {
        plat::Size bounds;
        plat::DeviceIdiom idiom;
        const char* name;
    };
    cv::BQLanguage::setLanguageArea(GetParam());
    for (const Screen& screen : {Screen{{375, 667}, plat::DeviceIdiom::Phone, "phone"},
                                 Screen{{667, 375}, plat::DeviceIdiom::Phone, "phone-on-its-side"},
                                 Screen{{1024, 768}, plat::DeviceIdiom::Pad, "tablet"},
                                 Screen{{768, 1024}, plat::DeviceIdiom::Pad, "tablet-upright"}}) {
        useScreen(screen.bounds, screen.idiom);
        screenName = screen.name;
        const std::vector<std::function<void()>> parts{[this] { signInScreens(); }, [this] { memberCentre(); },
                                                       [this] { orders(); },        [this] { store(); },
                                                       [this] { service(); },       [this] { alertBox(); }};
        for (const auto& part : parts) {
            part();
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

// One test per language, so that they run side by side.
INSTANTIATE_TEST_SUITE_P(EveryLanguage, ScreenTourTest, ::testing::ValuesIn(shippedAreas()),
                         [](const ::testing::TestParamInfo<std::string>& area) {
                             std::string name = area.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
} // namespace cvtest
