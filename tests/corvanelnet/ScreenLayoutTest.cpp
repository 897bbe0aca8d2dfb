// The first sign-in screen, the member centre, its orders, the store and the
// customer service's questions as a player sees them: the shipped pictures
// and texts measured with the fonts the program draws with, in every
// language area, on a phone and on a tablet. Every caption lies in its row or
// on its button, whole, centred where it is centred, and over no part of a
// picture's symbol; the loading wheels show on the grounds they turn on.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "Categories/BQImageSize.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQPublicFunction.h"
#include "Foundation/BQUserInfoCenter.h"
#include "InkBands.h"
#include "Login/BQLoginView.h"
#include "Manager/BQRealManager.h"
#include "MemberCenter/BQSystemMessageView.h"
#include "MemberCenterFixture.h"
#include "Service/BQDialogueCells.h"
#include "Service/BQServiceOnlineView.h"
#include "Service/BQServiceView.h"
#include "ShippedScreensFixture.h"
#include "Start/BQStartView.h"
#include "Store/BQOrderInquiryView.h"
#include "Store/BQStoreHandle.h"
#include "Store/BQStoreView.h"
#include "Views/BQContactView.h"
#include "Views/BQLoading.h"
#include "plat/PaymentQueue.h"
#include "plat/ui/PangoTextMetrics.h"
#include "plat/ui/TextMetrics.h"
#include "plat/ui/ViewRenderer.h"

namespace cvtest {
namespace {

using plat::Rect;
using plat::ui::Button;
using plat::ui::Label;
using plat::ui::TextMetrics;
using plat::ui::View;

std::string show(const Rect& r)
{
    std::ostringstream out;
    out << "{" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << "}";
    return out.str();
}

bool within(const Rect& inner, const Rect& outer, double slack = 0.5)
{
    return inner.origin.x >= outer.origin.x - slack && inner.origin.y >= outer.origin.y - slack &&
           inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width + slack &&
           inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height + slack;
}

bool overlap(const Rect& a, const Rect& b)
{
    const double slack = 0.5;
    return a.origin.x + slack < b.origin.x + b.size.width && b.origin.x + slack < a.origin.x + a.size.width &&
           a.origin.y + slack < b.origin.y + b.size.height && b.origin.y + slack < a.origin.y + a.size.height;
}

double centreX(const Rect& r)
{
    return r.origin.x + r.size.width / 2;
}

double centreY(const Rect& r)
{
    return r.origin.y + r.size.height / 2;
}

Rect inset(const Rect& r, double by)
{
    return Rect{{r.origin.x + by, r.origin.y + by}, {r.size.width - 2 * by, r.size.height - 2 * by}};
}

// Where a text drawn centred in the rectangle goes, wrapped to its width in
// at most maxLines lines (0: any number); empty with the reason when some of
// the text would not show.
std::optional<Rect> centredText(const std::string& text, const plat::ui::Font& font, const Rect& rect, int maxLines,
                                std::string* why)
{
    const TextMetrics& metrics = TextMetrics::current();
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        if (metrics.measure(word, font).width > rect.size.width + 0.5) {
            *why = "\"" + word + "\" (" + std::to_string(metrics.measure(word, font).width) + ") is wider than " +
                   show(rect);
            return std::nullopt;
        }
    }
    const auto lines = metrics.wrap(text, font, rect.size.width);
    if (maxLines > 0 && lines.size() > static_cast<size_t>(maxLines)) {
        *why = "\"" + text + "\" takes " + std::to_string(lines.size()) + " lines";
        return std::nullopt;
    }
    const plat::Size size = metrics.measureWrapped(text, font, rect.size.width, maxLines, 0.0);
    if (size.height > rect.size.height + 0.5) {
        *why = "\"" + text + "\" is higher than " + show(rect);
        return std::nullopt;
    }
    return Rect{
        {rect.origin.x + (rect.size.width - size.width) / 2, rect.origin.y + (rect.size.height - size.height) / 2},
        size};
}

// Whether the picture, stretched over the frame, shows one colour under
// the box (both in the same coordinates): nothing of its symbol.
::testing::AssertionResult plainUnder(const plat::ui::Image& image, const Rect& frame, const Rect& box)
{
    const double sx = image.pixelWidth() / frame.size.width;
    const double sy = image.pixelHeight() / frame.size.height;
    const int left = std::max(0, static_cast<int>(std::floor((box.origin.x - frame.origin.x) * sx)));
    const int top = std::max(0, static_cast<int>(std::floor((box.origin.y - frame.origin.y) * sy)));
    const int right = std::min(image.pixelWidth(),
                               static_cast<int>(std::ceil((box.origin.x + box.size.width - frame.origin.x) * sx)));
    const int bottom = std::min(image.pixelHeight(),
                                static_cast<int>(std::ceil((box.origin.y + box.size.height - frame.origin.y) * sy)));
    const uint32_t first = image.pixelAt(left, top);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const uint32_t p = image.pixelAt(x, y);
            for (int shift : {8, 16, 24}) {
                if (std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((first >> shift) & 0xff)) > 24) {
                    return ::testing::AssertionFailure()
                           << "the picture changes colour under the text at pixel " << x << ", " << y;
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// How far in from the left and from the right each pixel row of a drawn
// picture begins to show: the outline of its ends.
std::vector<std::pair<int, int>> endsOf(const plat::ui::Image& drawn)
{
    std::vector<std::pair<int, int>> ends;
    for (int y = 0; y < drawn.pixelHeight(); ++y) {
        int left = drawn.pixelWidth();
        int right = drawn.pixelWidth();
        for (int x = 0; x < drawn.pixelWidth(); ++x) {
            if ((drawn.pixelAt(x, y) & 0xff) >= 128) {
                left = std::min(left, x);
                right = drawn.pixelWidth() - 1 - x;
            }
        }
        ends.emplace_back(left, right);
    }
    return ends;
}

// A picture drawn wider keeps the ends it has at its own size: the two
// outlines agree within a pixel, pixel row by pixel row.
void expectSameEnds(const std::vector<std::pair<int, int>>& drawn, const std::vector<std::pair<int, int>>& own,
                    const std::string& where)
{
    ASSERT_EQ(drawn.size(), own.size()) << where;
    for (size_t y = 0; y < own.size(); ++y) {
        EXPECT_NEAR(drawn[y].first, own[y].first, 1) << where << " line " << y;
        EXPECT_NEAR(drawn[y].second, own[y].second, 1) << where << " line " << y;
    }
}

class ScreenLayoutTest : public ShippedScreensTest {
protected:
    // The label's text fits its frame.
    void expectWhole(Label& label, const std::string& where)
    {
        const Rect frame = frameOf(label);
        const plat::Size size = TextMetrics::current().measureWrapped(
            label.text(), label.font(), label.numberOfLines() == 1 ? 0.0 : frame.size.width, label.numberOfLines(), 0);
        EXPECT_LE(size.width, frame.size.width + 0.5) << where << ": \"" << label.text() << "\"";
        EXPECT_LE(size.height, frame.size.height + 0.5) << where << ": \"" << label.text() << "\"";
    }

    // A mark with a word over it: as high as its picture and at least as
    // wide (exactly as wide where `pictureWide`), its text whole, in white,
    // on the plain middle of the picture drawn without the text. Answers the
    // picture so drawn, or nothing.
    std::optional<plat::ui::Image> expectMarkHoldsItsText(View& markView, Label& label, const plat::Size& picture,
                                                          bool pictureWide, const std::string& where)
    {
        constexpr double kScale = 2.0;
        const Rect mark = frameOf(markView);
        const Rect text = frameOf(label);
        EXPECT_NEAR(mark.size.height, picture.height, 1e-6) << where;
        if (pictureWide) {
            EXPECT_NEAR(mark.size.width, picture.width, 1e-6) << where;
        } else {
            EXPECT_GE(mark.size.width, picture.width - 1e-6) << where;
        }
        EXPECT_EQ(label.textColor(), plat::ui::Color::white()) << where;
        expectWhole(label, where);
        EXPECT_TRUE(within(text, mark)) << where << " " << show(text) << " leaves its mark " << show(mark);
        const bool hidden = label.isHidden();
        label.setHidden(true);
        auto drawn = plat::ui::ViewRenderer::renderView(markView, kScale);
        label.setHidden(hidden);
        EXPECT_TRUE(drawn) << where;
        if (drawn) {
            EXPECT_TRUE(plainUnder(*drawn, mark, text)) << where;
        }
        return drawn;
    }

    // Each named part of a row lies inside it and clear of the others.
    static void expectApartInside(const Rect& row, const std::vector<std::pair<const char*, Rect>>& parts,
                                  const std::string& where)
    {
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_TRUE(within(parts[i].second, row))
                << where << " " << parts[i].first << " " << show(parts[i].second) << " leaves " << show(row);
            for (size_t j = i + 1; j < parts.size(); ++j) {
                EXPECT_FALSE(overlap(parts[i].second, parts[j].second))
                    << where << " " << parts[i].first << " " << show(parts[i].second) << " and " << parts[j].first
                    << " " << show(parts[j].second);
            }
        }
    }

    // The button's title shows whole within its insets, over a plain part
    // of its background picture; answers where the text goes.
    Rect expectTitleShows(Button& button, const std::string& where)
    {
        const Rect frame = frameOf(button);
        const plat::EdgeInsets c = button.contentEdgeInsets();
        const plat::EdgeInsets t = button.titleEdgeInsets();
        const Rect area{{frame.origin.x + c.left + t.left, frame.origin.y + c.top + t.top},
                        {frame.size.width - c.left - c.right - t.left - t.right,
                         frame.size.height - c.top - c.bottom - t.top - t.bottom}};
        std::string why;
        const Label& title = button.titleLabel();
        const auto box = centredText(title.text(), title.font(), area, title.numberOfLines(), &why);
        EXPECT_TRUE(box) << where << ": " << why;
        if (!box) {
            return area;
        }
        if (const plat::ui::Image* background = button.currentBackgroundImage()) {
            EXPECT_TRUE(plainUnder(*background, frame, *box)) << where << ": \"" << title.text() << "\"";
        }
        return *box;
    }

    void checkSignInScreen(bool facebook, const std::string& where)
    {
        auto screen = cv::BQLoginView::initWithEnableFacebook(facebook);
        cv::BQViewLayoutConstraint::addWithBlackToSupperView(*screen, &driver->rootView());
        driver->layout();
        const Rect panel = frameOf(*screen);
        EXPECT_NEAR(centreX(frameOf(*screen->loginLabel())), centreX(panel), 1.0) << where;
        expectWhole(*screen->loginLabel(), where + " heading");

        // The row: each caption whole, inside the row, centred under a
        // button and over none.
        auto& row = *screen->buttonsView();
        const Rect rowFrame = frameOf(row);
        std::vector<Rect> buttons;
        for (const auto& button : {row.visitorButton(), row.accountButton(), row.facebookButton()}) {
            if (button) {
                buttons.push_back(frameOf(*button));
            }
        }
        int captions = 0;
        for (const auto& child : row.subviews()) {
            auto* label = dynamic_cast<Label*>(child.get());
            if (label == nullptr) {
                continue;
            }
            ++captions;
            const Rect frame = frameOf(*label);
            const std::string what = where + " caption \"" + label->text() + "\" " + show(frame);
            expectWhole(*label, what);
            EXPECT_TRUE(within(frame, rowFrame)) << what << " leaves the row " << show(rowFrame);
            bool centred = false;
            for (const Rect& button : buttons) {
                centred = centred || std::abs(centreX(frame) - centreX(button)) <= 1.0;
                EXPECT_FALSE(overlap(frame, button)) << what << " covers the button " << show(button);
            }
            EXPECT_TRUE(centred) << what << " is under no button";
        }
        EXPECT_EQ(captions, facebook ? 4 : 3) << where;

        // The check box's text.
        expectTitleShows(*screen->provisionButton(), where + " agreement");

        // The foot: its texts inside it and apart; the agreement text keeps
        // a space before the first link; the customer-service caption on
        // the plain lower half of its button.
        auto& foot = *screen->bottomView();
        const Rect footFrame = frameOf(foot);
        std::vector<std::pair<std::string, Rect>> texts;
        for (const auto& child : foot.subviews()) {
            if (auto* label = dynamic_cast<Label*>(child.get())) {
                expectWhole(*label, where + " foot");
                texts.emplace_back(label->text(), frameOf(*label));
            }
        }
        for (const auto& link : {foot.privacyPolicy(), foot.serviceTerm(), foot.standingRules()}) {
            if (!link->isHidden()) {
                texts.emplace_back(link->titleLabel().text(), frameOf(*link));
                expectTitleShows(*link, where + " link");
            }
        }
        const Rect service = frameOf(*foot.serviceCenterButton());
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_TRUE(within(texts[i].second, footFrame))
                << where << " \"" << texts[i].first << "\" " << show(texts[i].second) << " leaves " << show(footFrame);
            EXPECT_FALSE(overlap(texts[i].second, service))
                << where << " \"" << texts[i].first << "\" " << show(texts[i].second) << " covers " << show(service);
            for (size_t j = i + 1; j < texts.size(); ++j) {
                EXPECT_FALSE(overlap(texts[i].second, texts[j].second))
                    << where << " \"" << texts[i].first << "\" and \"" << texts[j].first << "\"";
            }
        }
        auto* agreement = dynamic_cast<Label*>(foot.subviews().front().get());
        ASSERT_NE(agreement, nullptr);
        const Rect agreementFrame = frameOf(*agreement);
        std::string shown = agreement->text();
        while (!shown.empty() && shown.back() == ' ') {
            shown.pop_back();
        }
        const double textEnd = agreementFrame.origin.x + TextMetrics::current().measure(shown, agreement->font()).width;
        const Rect privacy = frameOf(*foot.privacyPolicy());
        const double gap = privacy.origin.x - textEnd;
        // The text's own closing space, in the face that draws the text.
        const double space = TextMetrics::current().measure(agreement->text(), agreement->font()).width -
                             TextMetrics::current().measure(shown, agreement->font()).width;
        const bool spaced = cv::BQLanguage::languageArea().rfind("zh", 0) != 0;
        if (spaced && privacy.origin.y == agreementFrame.origin.y) {
            EXPECT_GE(gap, space * 0.9) << where << ": \"" << agreement->text() << "\" runs into its link";
        }
        auto& serviceButton = *foot.serviceCenterButton();
        Label* caption = nullptr;
        for (const auto& child : serviceButton.subviews()) {
            caption = caption ? caption : dynamic_cast<Label*>(child.get());
        }
        ASSERT_NE(caption, nullptr);
        const Rect captionFrame = frameOf(*caption);
        EXPECT_NEAR(captionFrame.origin.y, service.origin.y + service.size.height / 2, 0.5) << where;
        std::string why;
        const auto captionBox = centredText(caption->text(), caption->font(), captionFrame, 1, &why);
        EXPECT_TRUE(captionBox) << where << " service caption: " << why;
        if (captionBox && serviceButton.currentImage() != nullptr) {
            Rect picture = serviceButton.imageRect();
            picture.origin.x += service.origin.x;
            picture.origin.y += service.origin.y;
            EXPECT_TRUE(plainUnder(*serviceButton.currentImage(), picture, *captionBox)) << where << " service caption";
        }
        screen->removeFromSuperview();
        cv::BQRealManager::shareInstance().removeAllFunctionView();
    }

    void checkMemberCentre(const std::string& where)
    {
        cv::BQMemberCenterView& center = openCenter("3");
        const double scale = cv::BQPublicFunction::proportion();
        // The user strip: its parts apart, inside it; the two buttons'
        // titles whole, readable and clear of their symbols.
        const Rect strip = frameOf(*center.userView());
        std::vector<std::pair<std::string, Rect>> parts{{"avatar", frameOf(*center.memberHead())},
                                                        {"name", frameOf(*center.userIdLabel())},
                                                        {"kind", frameOf(*center.userTypeIcon())},
                                                        {"message", frameOf(*center.newsButton())},
                                                        {"sign-out", frameOf(*center.logoutButton())}};
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_TRUE(within(parts[i].second, strip)) << where << " " << parts[i].first;
            for (size_t j = i + 1; j < parts.size(); ++j) {
                EXPECT_FALSE(overlap(parts[i].second, parts[j].second))
                    << where << " " << parts[i].first << " and " << parts[j].first;
            }
        }
        for (Button* button : {static_cast<Button*>(center.newsButton().get()), center.logoutButton().get()}) {
            expectTitleShows(*button, where + " \"" + button->titleLabel().text() + "\"");
            EXPECT_GE(button->titleLabel().font().pointSize, 8 * scale - 1e-9)
                << where << " \"" << button->titleLabel().text() << "\"";
        }
        // The function strip: its title clear of the buttons, each button
        // inside it with its title whole on the plain face.
        const Rect functions = frameOf(*center.otherFunctionView());
        Label* title = nullptr;
        for (const auto& child : center.otherFunctionView()->subviews()) {
            title = title ? title : dynamic_cast<Label*>(child.get());
        }
        ASSERT_NE(title, nullptr);
        expectWhole(*title, where + " strip title");
        const Rect titleFrame = frameOf(*title);
        for (const auto& button : {center.eventNoticeButton(), center.customerServiceButton(),
                                   center.orderInquiryButton(), center.passwordButton()}) {
            ASSERT_NE(button, nullptr);
            const Rect frame = frameOf(*button);
            const std::string what = where + " \"" + button->titleLabel().text() + "\" " + show(frame);
            EXPECT_TRUE(within(frame, functions)) << what;
            EXPECT_FALSE(overlap(frame, titleFrame)) << what << " cuts into " << show(titleFrame);
            expectTitleShows(*button, what);
        }
        cv::BQRealManager::shareInstance().removeAllFunctionView();
        driver->layout();
    }

    // The orders of a month with one order's detail open: the tabs, the
    // list and the month chooser inside the window, clear of its edges and
    // of one another; each text whole on its button or in its row.
    static cv::Value order(const std::string& id, int status)
    {
        return cv::Value::dict(
            {{"cvOrderid", id}, {"createTime", 1700000000000LL}, {"price", 9.9}, {"status", status}});
    }

    // The orders window showing the month's records, once its list came.
    std::shared_ptr<cv::BQOrderInquiryView> openOrders(const cv::Value& records)
    {
        publisher->script("/data/getStoreList", reply("1000", cv::Value::dict({{"data", records}})));
        auto window = cv::BQOrderInquiryView::create();
        cv::BQViewLayoutConstraint::addToSuperViewWithContentSize(*window, &driver->rootView());
        window->initSubViews();
        EXPECT_TRUE(waitFor([] {
            auto& loading = cv::BQLoading::sharedManager();
            return loading.superview() == nullptr || loading.isHidden();
        }));
        return window;
    }

    void checkOrders(const std::string& where)
    {
        const auto window = openOrders(cv::Value::array({order("CV1", 1), order("CV2", 2)}));
        auto& table = *window->orderListView()->listview();
        table.selectRowByUser(plat::ui::IndexPath{0, 0});

        const Rect inside = inset(frameOf(*window), 10 * cv::BQPublicFunction::proportion() - 0.5);
        const Rect tabs = frameOf(*window->selectButtonView());
        const Rect list = frameOf(*window->orderListView());
        const Rect chooser = frameOf(*window->queryView());
        for (const auto& [name, frame] :
             {std::pair<const char*, Rect>{"tabs", tabs}, {"list", list}, {"month chooser", chooser}}) {
            EXPECT_TRUE(within(frame, inside))
                << where << " " << name << " " << show(frame) << " leaves " << show(inside);
        }
        EXPECT_FALSE(overlap(tabs, list)) << where;
        EXPECT_FALSE(overlap(list, chooser)) << where;

        for (const auto& tab : window->selectButtonView()->buttons()) {
            EXPECT_TRUE(within(frameOf(*tab), tabs)) << where << " tab " << show(frameOf(*tab));
            expectTitleShows(*tab, where + " tab");
        }
        auto& query = *window->queryView();
        const Rect last = frameOf(*query.lastMonthButton());
        const Rect now = frameOf(*query.nowMonthButton());
        for (const auto& button : {query.lastMonthButton(), query.nowMonthButton()}) {
            EXPECT_TRUE(within(frameOf(*button), chooser)) << where << " " << show(frameOf(*button));
            expectTitleShows(*button, where + " month button");
        }
        const Rect month = frameOf(*query.showDateButton());
        const std::string what = where + " month \"" + query.showDateButton()->currentTitle() + "\" " + show(month);
        EXPECT_TRUE(within(month, chooser)) << what << " leaves " << show(chooser);
        EXPECT_FALSE(overlap(month, last)) << what;
        EXPECT_FALSE(overlap(month, now)) << what;
        EXPECT_NEAR(centreY(month), centreY(last), 0.5) << what;
        expectTitleShows(*query.showDateButton(), what);

        // The open order's card with its state mark, and its detail.
        auto* row = dynamic_cast<cv::BQOrderListCell*>(table.cellForRowAtIndexPath(plat::ui::IndexPath{0, 0}));
        auto* detail = dynamic_cast<cv::BQOrderDetailCell*>(table.cellForRowAtIndexPath(plat::ui::IndexPath{0, 1}));
        ASSERT_NE(row, nullptr) << where;
        ASSERT_NE(detail, nullptr) << where;
        const Rect card = frameOf(*row->backgroundImageView());
        EXPECT_TRUE(within(frameOf(*row->statusView()), card)) << where << " state mark";
        EXPECT_TRUE(within(card, list)) << where << " card " << show(card);
        for (const auto& caption : detail->captionLabels()) {
            expectWhole(*caption, where + " detail");
        }
        expectTitleShows(*detail->copyButton(), where + " copy");
        window->close();
        driver->layout();
    }
};

TEST_F(ScreenLayoutTest, EveryCaptionShowsWholeInItsPlaceOnPhonesAndTablets)
{
    struct Screen {
        plat::Size bounds;
        plat::DeviceIdiom idiom;
        const char* name;
    };
    for (const Screen& screen : {Screen{{375, 667}, plat::DeviceIdiom::Phone, "phone"},
                                 Screen{{960, 640}, plat::DeviceIdiom::Phone, "wide phone"},
                                 Screen{{1024, 768}, plat::DeviceIdiom::Pad, "tablet"}}) {
        useScreen(screen.bounds, screen.idiom);
        for (const char* area : {"en", "zh-Hans", "zh-Hant", "id", "th", "ko"}) {
            cv::BQLanguage::setLanguageArea(std::string(area));
            const std::string where = std::string(screen.name) + " " + area;
            checkMemberCentre(where);
            checkSignInScreen(false, where + " without Facebook");
            checkSignInScreen(true, where + " with Facebook");
        }
    }
}

TEST_F(ScreenLayoutTest, TheShippedPicturesAreDrawnForTheirPlaces)
{
    const auto picture = [](const char* name) {
        return cv::BQImageCenter::imagesNamedFromCustomBundle(name).value_or(plat::ui::Image());
    };
    // The logo is a mark: transparent around shapes of more than one
    // colour, not a filled box.
    const plat::ui::Image logo = picture("logo.png");
    std::set<uint32_t> colours;
    bool clear = false;
    for (int y = 0; y < logo.pixelHeight(); ++y) {
        for (int x = 0; x < logo.pixelWidth(); ++x) {
            const uint32_t p = logo.pixelAt(x, y);
            clear = clear || (p & 0xff) == 0;
            if ((p & 0xff) == 0xff) {
                colours.insert(p);
            }
        }
    }
    EXPECT_TRUE(clear);
    EXPECT_GE(colours.size(), 2u);
    // The account pictures hold every text drawn on them.
    for (const auto& [name, height] : {std::pair<const char*, int>{"fint2.png", 755}, {"fint1.png", 710}}) {
        const plat::ui::Image background = picture(name);
        EXPECT_GE(background.pixelWidth(), 656) << name;
        EXPECT_GE(background.pixelHeight(), height) << name;
    }
}

TEST_F(ScreenLayoutTest, TheOrdersShowTheirTabsRowsAndMonthInsideTheirWindow)
{
    for (const auto& [bounds, idiom] : {std::pair{plat::Size{375, 667}, plat::DeviceIdiom::Phone},
                                        std::pair{plat::Size{1024, 768}, plat::DeviceIdiom::Pad}}) {
        useScreen(bounds, idiom);
        for (const char* area : {"en", "zh-Hans", "zh-Hant", "id", "th", "ko"}) {
            cv::BQLanguage::setLanguageArea(std::string(area));
            checkOrders(std::string(idiom == plat::DeviceIdiom::Pad ? "tablet " : "phone ") + area);
        }
    }
}

// An order's row names it as far as the row has room: a number longer than
// a line (longer than any the publisher issues) goes on the line after the
// caption and ends in an ellipsis after whole characters, drawn inside the
// row, so the orders read apart; a short one shows whole on one line.
TEST_F(ScreenLayoutTest, AnOrderNumberTooLongForItsRowEndsInAnEllipsis)
{
    const std::string longId = "CV100000000000000000000000000001";
    for (const auto& [bounds, idiom] : {std::pair{plat::Size{375, 667}, plat::DeviceIdiom::Phone},
                                        std::pair{plat::Size{1024, 768}, plat::DeviceIdiom::Pad}}) {
        useScreen(bounds, idiom);
        for (const char* area : {"en", "th"}) {
            cv::BQLanguage::setLanguageArea(std::string(area));
            const std::string where = std::string(idiom == plat::DeviceIdiom::Pad ? "tablet " : "phone ") + area;
            const auto window = openOrders(cv::Value::array({order(longId, 1), order("CV7", 1)}));
            driver->layout();
            auto& table = *window->orderListView()->listview();
            for (int index : {0, 1}) {
                auto* row =
                    dynamic_cast<cv::BQOrderListCell*>(table.cellForRowAtIndexPath(plat::ui::IndexPath{0, index}));
                ASSERT_NE(row, nullptr) << where;
                Label& label = *row->orderIDLable();
                const plat::Rect room = label.drawnTextRect();
                const plat::ui::ShownText shown = label.shownText(room.size);
                const std::string caption = cv::BQLanguage::languageStringWithKey("ordernumber") + ":";
                ASSERT_EQ(shown.lines.size(), index == 0 ? 2u : 1u) << where;
                for (const plat::ui::ShownLine& line : shown.lines) {
                    const std::string text = shown.textOf(line);
                    EXPECT_LE(line.width, room.size.width + 0.5) << where << ": \"" << text << "\"";
                    EXPECT_GE(line.top, -0.5) << where << ": \"" << text << "\"";
                    EXPECT_LE(line.top + line.height, room.size.height + 0.5) << where << ": \"" << text << "\"";
                }
                if (index == 0) {
                    EXPECT_FALSE(shown.lines[0].ellipsis) << where;
                    EXPECT_EQ(shown.textOf(shown.lines[0]).compare(0, caption.size(), caption), 0) << where;
                    const std::string number = shown.textOf(shown.lines[1]);
                    EXPECT_TRUE(shown.lines[1].ellipsis) << where << ": \"" << number << "\"";
                    EXPECT_EQ(number.compare(0, 2, "CV"), 0) << where << ": \"" << number << "\"";
                } else {
                    EXPECT_EQ(shown.textOf(shown.lines[0]), caption + " CV7") << where;
                }
            }
            window->close();
            driver->layout();
        }
    }
}

// Every order's row shows its whole date ("font 12, one line, 130 wide",
// scaled) and its whole number, in every language, on phones and tablets
// either way up: measured as drawn, in a face of the system face's widths,
// the date takes about 111 of its 130. The caption and the number share one
// line where they fit (English with a number of nine characters, about
// 145 of the row's 147); elsewhere the line breaks after the caption and
// the number has the second line to itself, up to the longest a publisher's
// counter gives: "CV" and the 19 digits of the largest 64-bit number. The
// lines lie on the order's card, clear of its mark and date, and the detail
// a tap opens shows the number whole, clear of its copy button.
TEST_F(ScreenLayoutTest, EveryOrderRowShowsItsWholeDateAndItsWholeNumber)
{
    struct Screen {
        plat::Size bounds;
        plat::DeviceIdiom idiom;
        const char* name;
    };
    const std::vector<std::string> ids{"CV1000001", "CV9223372036854775807", "CV7"};
    const auto trimmed = [](std::string text) {
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        return text;
    };
    for (const Screen& screen : {Screen{{375, 667}, plat::DeviceIdiom::Phone, "phone"},
                                 Screen{{667, 375}, plat::DeviceIdiom::Phone, "phone on its side"},
                                 Screen{{1024, 768}, plat::DeviceIdiom::Pad, "tablet"},
                                 Screen{{768, 1024}, plat::DeviceIdiom::Pad, "tablet upright"}}) {
        useScreen(screen.bounds, screen.idiom);
        for (const char* area : {"en", "zh-Hans", "zh-Hant", "id", "th", "ko"}) {
            cv::BQLanguage::setLanguageArea(std::string(area));
            const auto window = openOrders(cv::Value::array({order(ids[0], 1), order(ids[1], 2), order(ids[2], 0)}));
            driver->layout();
            auto& table = *window->orderListView()->listview();
            const std::string date = cv::BQPublicFunction::dateFromTimestamp("1700000000000");
            const std::string caption = cv::BQLanguage::languageStringWithKey("ordernumber") + ":";
            for (int index = 0; index < static_cast<int>(ids.size()); ++index) {
                const std::string& id = ids[static_cast<size_t>(index)];
                const std::string where = std::string(screen.name) + " " + area + " " + id;
                auto* row =
                    dynamic_cast<cv::BQOrderListCell*>(table.cellForRowAtIndexPath(plat::ui::IndexPath{0, index}));
                ASSERT_NE(row, nullptr) << where;
                Label& dateLabel = *row->orderDateLabel();
                Label& number = *row->orderIDLable();
                const std::string oneLine = caption + " " + id;
                const bool fits =
                    TextMetrics::current().measure(oneLine, number.font()).width <= number.bounds().size.width;
                if (std::string(area) == "en" && id.size() <= 9) {
                    EXPECT_TRUE(fits) << where << ": the design's one line";
                }
                for (const auto& [label, lines] :
                     {std::pair<Label*, std::vector<std::string>>{&dateLabel, {date}},
                      {&number, fits ? std::vector<std::string>{oneLine} : std::vector<std::string>{caption, id}}}) {
                    const plat::Rect room = label->drawnTextRect();
                    const plat::ui::ShownText shown = label->shownText(room.size);
                    std::vector<std::string> texts;
                    for (const plat::ui::ShownLine& line : shown.lines) {
                        texts.push_back(trimmed(shown.textOf(line)));
                        EXPECT_FALSE(line.ellipsis) << where << ": \"" << shown.textOf(line) << "\"";
                        EXPECT_LE(line.width, room.size.width + 0.5) << where << ": \"" << shown.textOf(line) << "\"";
                        EXPECT_GE(line.top, -0.5) << where << ": \"" << shown.textOf(line) << "\"";
                        EXPECT_LE(line.top + line.height, room.size.height + 0.5)
                            << where << ": \"" << shown.textOf(line) << "\"";
                    }
                    EXPECT_EQ(texts, lines) << where;
                }
                const Rect card = frameOf(*row->backgroundImageView());
                const Rect numberFrame = frameOf(number);
                EXPECT_TRUE(within(numberFrame, card)) << where << " " << show(numberFrame) << " leaves " << show(card);
                EXPECT_FALSE(overlap(numberFrame, frameOf(dateLabel))) << where;
                EXPECT_FALSE(overlap(numberFrame, frameOf(*row->statusView()))) << where;
            }

            // The longest number's detail, opened under it.
            table.selectRowByUser(plat::ui::IndexPath{0, 1});
            driver->layout();
            auto* detail = dynamic_cast<cv::BQOrderDetailCell*>(table.cellForRowAtIndexPath(plat::ui::IndexPath{0, 2}));
            ASSERT_NE(detail, nullptr) << screen.name << " " << area;
            Label& value = *detail->orderIDLabel();
            const plat::ui::ShownText shown = value.shownText(value.drawnTextRect().size);
            ASSERT_EQ(shown.lines.size(), 1u) << screen.name << " " << area;
            const plat::ui::ShownLine& line = shown.lines.front();
            EXPECT_EQ(shown.textOf(line), ids[1]) << screen.name << " " << area;
            const Rect valueFrame = frameOf(value);
            const Rect ink{{valueFrame.origin.x, valueFrame.origin.y + line.top}, {line.width, line.height}};
            EXPECT_FALSE(overlap(ink, frameOf(*detail->copyButton())))
                << screen.name << " " << area << ": " << show(ink) << " under the copy button";
            window->close();
            driver->layout();
        }
    }
}

// ---- The start screen and the sign-in heading, as drawn ----

// Whether a drawn pixel (premultiplied RGBA) differs from white.
bool scratchedPaper(const uint8_t* p)
{
    return p[0] < 235 || p[1] < 235 || p[2] < 235;
}

// The start screen's round logo stays round on every screen shape, and
// while the failure prompt shows, the status text and its spinner are gone
// from under it; a try again brings them back for the new check.
TEST_F(ScreenLayoutTest, TheStartLogoKeepsItsShapeAndNoStatusShowsUnderTheFailurePrompt)
{
    struct Screen {
        plat::Size bounds;
        plat::DeviceIdiom idiom;
        const char* name;
    };
    for (const Screen& screen : {Screen{{375, 667}, plat::DeviceIdiom::Phone, "phone"},
                                 Screen{{667, 375}, plat::DeviceIdiom::Phone, "phone on its side"},
                                 Screen{{1024, 768}, plat::DeviceIdiom::Pad, "tablet"}}) {
        SCOPED_TRACE(screen.name);
        useScreen(screen.bounds, screen.idiom);
        publisher->script(kConfigPath, PublisherReply::hangUp());
        scriptConfig(cv::Value::dict({}));
        Started started;
        start(started);
        cv::BQStartView& view = *facade().startView();

        // The logo drawn on its own: as wide as it is high.
        driver->layout();
        const auto logo = plat::ui::ViewRenderer::renderView(*view.logoView(), 1.0);
        ASSERT_TRUE(logo);
        int left = logo->pixelWidth();
        int right = -1;
        int top = logo->pixelHeight();
        int bottom = -1;
        for (int y = 0; y < logo->pixelHeight(); ++y) {
            for (int x = 0; x < logo->pixelWidth(); ++x) {
                if ((logo->pixelAt(x, y) & 0xff) > 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        ASSERT_GT(right, left);
        EXPECT_NEAR(right - left, bottom - top, 2)
            << "the logo's mark is drawn " << right - left + 1 << " by " << bottom - top + 1;

        cv::BQContactView* prompt = nullptr;
        ASSERT_TRUE(waitFor([&] {
            prompt = driver->find<cv::BQContactView>([](const cv::BQContactView& v) { return v.superview(); });
            return prompt != nullptr;
        }));
        driver->advance(cv::BQContactView::kFadeDuration);
        cv::BQStartBottomView& bar = *view.bottomView();
        EXPECT_FALSE(bar.bottomLabel()->isVisibleOnScreen());
        EXPECT_FALSE(bar.checkingActivity()->isVisibleOnScreen());
        // Nothing light on the dark bar.
        plat::ui::ViewRenderer renderer;
        ASSERT_EQ(renderer.update(&driver->window(), 1.0), plat::ui::ViewRenderer::Outcome::Drawn);
        const auto lit = fwtest::inkBands(renderer, 1.0, frameOf(bar), [](const uint8_t* p) { return p[0] > 100; });
        EXPECT_TRUE(lit.empty()) << "something light at row " << lit.front().top << " of the bar";

        ASSERT_TRUE(driver->tap(prompt->retryButton().get())) << driver->lastRefusal();
        EXPECT_TRUE(bar.bottomLabel()->isVisibleOnScreen());
        EXPECT_TRUE(bar.checkingActivity()->isVisibleOnScreen());
        EXPECT_EQ(bar.bottomLabel()->text(), cv::BQLanguage::languageStringWithKey("checkingVersion"));
        ASSERT_TRUE(waitFor([&] { return started.calls > 0; }));
        cv::CorvanelManager::destroyInstance();
        driver->advance(cv::BQStartView::kRemoveDelay);
    }
}

// The line through a heading (the sign-in screen's, the customer-service
// window's) stops short of its text on either side, in every language, on
// phones and tablets.
TEST_F(ScreenLayoutTest, HeadingsStayClearOfTheirLines)
{
    struct Screen {
        plat::Size bounds;
        plat::DeviceIdiom idiom;
        const char* name;
    };
    constexpr double kScale = 2.0;
    // Opens the window over the root view; answers it and its heading.
    using Open = std::pair<std::shared_ptr<plat::ui::View>, std::shared_ptr<plat::ui::Label>> (*)(plat::ui::View&);
    const std::pair<const char*, Open> windows[] = {
        {"sign-in",
         [](plat::ui::View& root) {
             auto signIn = cv::BQLoginView::initWithEnableFacebook(false);
             cv::BQViewLayoutConstraint::addWithBlackToSupperView(*signIn, &root);
             return std::make_pair(std::shared_ptr<plat::ui::View>(signIn), signIn->loginLabel());
         }},
        {"customer service",
         [](plat::ui::View& root) {
             auto service = cv::BQServiceView::create();
             cv::BQViewLayoutConstraint::addToSuperViewWithContentSize(*service, &root);
             service->initSubViews();
             return std::make_pair(std::shared_ptr<plat::ui::View>(service), service->chooseLabel());
         }},
    };
    for (const Screen& screen : {Screen{{375, 667}, plat::DeviceIdiom::Phone, "phone"},
                                 Screen{{1024, 768}, plat::DeviceIdiom::Pad, "tablet"}}) {
        useScreen(screen.bounds, screen.idiom);
        const double gap = 5 * cv::BQPublicFunction::proportion();
        for (const auto& [name, open] : windows) {
            for (const char* area : {"en", "zh-Hans", "zh-Hant", "id", "th", "ko"}) {
                cv::BQLanguage::setLanguageArea(std::string(area));
                const std::string where = std::string(screen.name) + " " + name + " " + area;
                const auto [window, label] = open(driver->rootView());
                ASSERT_TRUE(label) << where;
                const Rect heading = frameOf(*label);
                plat::ui::ViewRenderer renderer;
                ASSERT_EQ(renderer.update(&driver->window(), kScale), plat::ui::ViewRenderer::Outcome::Drawn);
                // The label's white ground hides the line: what is drawn in
                // it is the text.
                const auto text = fwtest::inkBands(renderer, kScale, heading, scratchedPaper);
                ASSERT_FALSE(text.empty()) << where;
                int inkLeft = text.front().left;
                int inkRight = text.front().right;
                for (const fwtest::InkBand& band : text) {
                    inkLeft = std::min(inkLeft, band.left);
                    inkRight = std::max(inkRight, band.right);
                }
                EXPECT_GE(inkLeft / kScale - heading.origin.x, gap)
                    << where << ": \"" << label->text() << "\" touches the line on its left";
                EXPECT_GE(heading.origin.x + heading.size.width - inkRight / kScale, gap)
                    << where << ": \"" << label->text() << "\" touches the line on its right";
                EXPECT_EQ(label->shownLines(), std::vector<std::string>{label->text()}) << where;
                // The line itself runs up to the label on both sides.
                const double lineY = heading.origin.y + heading.size.height / 2;
                for (double x : {heading.origin.x - 3, heading.origin.x + heading.size.width + 3}) {
                    const auto line =
                        fwtest::inkBands(renderer, kScale, Rect{{x - 0.5, lineY - 2}, {1, 4}}, scratchedPaper);
                    EXPECT_FALSE(line.empty()) << where << ": no line at " << x;
                }
                window->removeFromSuperview();
                cv::BQRealManager::shareInstance().removeAllFunctionView();
            }
        }
    }
}

// Each message row's read mark shows its text whole in white on the plain
// middle of its picture, in every language, on a phone and a tablet: the
// mark is as high as its picture and at least as wide, widened where its
// text needs it (the Indonesian "unread"), and drawn with the picture's own
// rounded ends; the English marks keep their picture's size. The title, the
// text and the time keep clear of the mark inside the row, and the titles
// end in one column, a margin short of the wider mark.
TEST_F(ScreenLayoutTest, MessageRowsShowTheirReadMarkWholeOnItAndKeepTheirPartsApart)
{
    constexpr double kScale = 2.0;
    auto message = [](int id, const char* title) {
        return cv::Value::dict(
            {{"id", id}, {"title", title}, {"content", "Down at noon for an hour."}, {"createTime", 1700000000000LL}});
    };
    // The mark's picture drawn at its own size, by which the ends of a
    // widened mark are measured.
    auto ownEnds = [](const char* name) {
        auto view = std::make_shared<plat::ui::ImageView>(cv::BQImageCenter::imagesNamedFromCustomBundle(name));
        view->setFrame(Rect{{0, 0}, cv::BQImageSize::imageSizeNamed(name)});
        const auto drawn = plat::ui::ViewRenderer::renderView(*view, kScale);
        return drawn ? endsOf(*drawn) : std::vector<std::pair<int, int>>{};
    };
    cv::BQUserInfoCenter::setReadedNews(8);
    bool widened = false;
    for (const auto& [bounds, idiom, screen] :
         {std::tuple<plat::Size, plat::DeviceIdiom, const char*>{{375, 667}, plat::DeviceIdiom::Phone, "phone"},
          {{1024, 768}, plat::DeviceIdiom::Pad, "tablet"}}) {
        useScreen(bounds, idiom);
        for (const char* area : {"en", "zh-Hans", "zh-Hant", "id", "th", "ko"}) {
            cv::BQLanguage::setLanguageArea(std::string(area));
            const double margin = 10 * cv::BQPublicFunction::proportion();
            cv::BQMemberCenterView& center =
                openCenter("3", cv::Value::array({message(7, "Maintenance"), message(8, "Event")}));
            ASSERT_TRUE(driver->tap(center.newsButton().get())) << driver->lastRefusal();
            auto* list = driver->find<cv::BQSystemMessageView>();
            ASSERT_NE(list, nullptr);
            driver->layout();
            std::vector<double> titleEnds;
            for (int r = 0; r < 2; ++r) {
                auto* cell = dynamic_cast<cv::BQMessageListCell*>(
                    list->tableView()->cellForRowAtIndexPath(plat::ui::IndexPath{0, r}));
                ASSERT_NE(cell, nullptr) << screen << " " << area << " row " << r;
                ASSERT_EQ(cell->isReaded(), r == 1) << screen << " " << area << " row " << r;
                const char* pictureName = cell->isReaded() ? "kefu-4.png" : "kefu-1.png";
                Label& label = *cell->markTitleLabel();
                const std::string where = std::string(screen) + " " + area + " \"" + label.text() + "\"";
                const plat::Size picture = cv::BQImageSize::imageSizeNamed(pictureName);
                const Rect mark = frameOf(*cell->markView());
                widened = widened || mark.size.width > picture.width + 1;
                const auto drawn =
                    expectMarkHoldsItsText(*cell->markView(), label, picture, std::string(area) == "en", where);
                ASSERT_TRUE(drawn) << where;
                expectSameEnds(endsOf(*drawn), ownEnds(pictureName), where);

                const Rect row = frameOf(*cell);
                const Rect title = frameOf(*cell->titleLabel());
                expectApartInside(row,
                                  {{"mark", mark},
                                   {"title", title},
                                   {"text", frameOf(*cell->describeLabel())},
                                   {"time", frameOf(*cell->timeLabel())}},
                                  where);
                EXPECT_LE(title.origin.x + title.size.width, mark.origin.x - margin + 1e-6) << where;
                titleEnds.push_back(title.origin.x + title.size.width);
            }
            EXPECT_NEAR(titleEnds[0], titleEnds[1], 1e-6) << screen << " " << area;
            cv::BQRealManager::shareInstance().removeAllFunctionView();
            driver->layout();
        }
    }
    EXPECT_TRUE(widened) << "no mark needed more than its picture";
}

// ---- The store's rows -----------------------------------------------------------

class StoreLayoutTest : public ScreenLayoutTest {
protected:
    void SetUp() override
    {
        ScreenLayoutTest::SetUp();
        plat::StoreSimulator::reset();
        cv::BQUserInfoCenter::setCurrentUserInfo(cv::Value::dict({{"userid", "u77"}}));
    }

    void TearDown() override
    {
        cv::BQRealManager::shareInstance().removeAllFunctionView();
        cv::BQStoreHandle::destroyInstance();
        plat::StoreSimulator::reset();
        ScreenLayoutTest::TearDown();
    }

    static cv::Value item(const char* name, const char* description, double amount)
    {
        cv::Value record = cv::Value::dict({{"productId", "gem"}, {"amount", amount}, {"description", name}});
        if (description != nullptr) {
            record.set("activeDescription", description);
        }
        return record;
    }

    // The price drawn on its button: the amount in red, then "USD" in
    // black, the two together in the button's middle.
    void checkPrice(Button& button, const std::string& where)
    {
        constexpr double kScale = 2.0;
        const auto drawn = plat::ui::ViewRenderer::renderView(button, kScale);
        ASSERT_TRUE(drawn) << where;
        // The text lies inside the picture's rim.
        const int x0 = drawn->pixelWidth() / 8;
        const int x1 = drawn->pixelWidth() - x0;
        const int y0 = drawn->pixelHeight() / 5;
        const int y1 = drawn->pixelHeight() - y0;
        int redLeft = x1, redRight = -1, darkLeft = x1, darkRight = -1, dark = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = drawn->pixelAt(x, y);
                const int r = static_cast<int>(p >> 24), g = static_cast<int>((p >> 16) & 0xff),
                          b = static_cast<int>((p >> 8) & 0xff);
                if (r < 110 && g < 110 && b < 110) {
                    ++dark;
                    darkLeft = std::min(darkLeft, x);
                    darkRight = std::max(darkRight, x + 1);
                } else if (r - g > 60 && r - b > 60) {
                    redLeft = std::min(redLeft, x);
                    redRight = std::max(redRight, x + 1);
                }
            }
        }
        ASSERT_GT(redRight, redLeft) << where << ": no amount drawn";
        EXPECT_GT(dark, 20) << where << ": \"USD\" is not drawn dark on the picture";
        EXPECT_GT(darkLeft, redRight) << where << ": \"USD\" does not follow the amount";
        const double left = redLeft / kScale;
        const double right = std::max(redRight, darkRight) / kScale;
        EXPECT_NEAR((left + right) / 2, button.bounds().size.width / 2, 1.5)
            << where << ": the price runs from " << left << " to " << right << " in " << button.bounds().size.width;
    }
};

// Every row holds its text, at least 67.5u high, 5u from its top and bottom,
// and its price button 5u clear of its bottom, with or without a
// description, on a phone and a tablet; the name has a line of its own and
// the description's lines fill the row in the description's font (a short
// one stays on one line); the price reads "0.99  USD" with both parts
// showing, centred.
TEST_F(StoreLayoutTest, RowsHoldTheirTextAndPriceOnPhonesAndTablets)
{
    const char* longest = "First purchase bonus +980 and a special gift for every new player who joins this season";
    const cv::Value items =
        cv::Value::array({item("60 Gems", "First purchase bonus +60", 0.99), item("300 Gems", nullptr, 4.99),
                          item("980 Gems", "First purchase bonus +980 and a special gift for new players", 14.99),
                          item("2000 Gems", longest, 29.99)});
    const size_t rows = items.arrayItems().size();
    for (const auto& [bounds, idiom, screen] :
         {std::tuple<plat::Size, plat::DeviceIdiom, const char*>{{375, 667}, plat::DeviceIdiom::Phone, "phone"},
          {{768, 1024}, plat::DeviceIdiom::Pad, "tablet"}}) {
        useScreen(bounds, idiom);
        for (const char* area : {"en", "th"}) {
            cv::BQLanguage::setLanguageArea(std::string(area));
            const std::string where = std::string(screen) + " " + area;
            const double u = cv::BQPublicFunction::proportion();
            publisher->script(kList, reply("1000", cv::Value::dict({{"data", items}})));
            cv::BQRealManager::shareInstance().storeWithSuperView(&driver->rootView(),
                                                                  [](const cv::Value*, const plat::Error*) {});
            auto* window = dynamic_cast<cv::BQStoreView*>(cv::BQRealManager::shareInstance().storeView());
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(waitFor([&] { return window->listView()->productsAry().arrayItems().size() == rows; }));
            auto& table = *window->listView()->productList();
            const plat::ui::Font descriptionFont = cv::BQLanguage::fontSizeCHENINTHKO(11, 10, 11, 11, 11);
            for (int r = 0; r < static_cast<int>(rows); ++r) {
                driver->layout();
                auto* cell = dynamic_cast<cv::BQProductCell*>(table.cellForRowAtIndexPath({0, r}));
                ASSERT_NE(cell, nullptr) << where << " row " << r;
                const std::string what = where + " row " + std::to_string(r);
                const Rect row = frameOf(*cell);
                const Rect text = frameOf(*cell->descriLabel());
                const Rect button = frameOf(*cell->buyButton());
                EXPECT_GE(row.size.height, 77.5 * u - 1e-6) << what;
                EXPECT_GE(text.size.height, 67.5 * u - 1e-6) << what;
                EXPECT_GE(text.origin.y - row.origin.y, 5 * u - 1e-6) << what;
                EXPECT_GE(row.origin.y + row.size.height - (text.origin.y + text.size.height), 5 * u - 1e-6) << what;
                EXPECT_GE(row.origin.y + row.size.height - (button.origin.y + button.size.height), 5 * u - 1e-6)
                    << what;
                const Label& label = *cell->descriLabel();
                const plat::Size needs = TextMetrics::current().measureWrapped(
                    label.text(), label.font(), text.size.width, 0, 0.0, label.fontSpans());
                EXPECT_LE(needs.height, text.size.height + 0.5) << what << ": \"" << label.text() << "\"";
                const auto lines = label.shownLines();
                const cv::Value& shown = items.arrayItems()[static_cast<size_t>(r)];
                ASSERT_FALSE(lines.empty()) << what;
                EXPECT_EQ(lines[0], *shown.findString("description")) << what;
                // No line of the description could have taken the next word.
                for (size_t i = 1; i + 1 < lines.size(); ++i) {
                    const std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
                    EXPECT_GT(TextMetrics::current().measure(lines[i] + " " + next, descriptionFont).width,
                              text.size.width)
                        << what << ": \"" << lines[i] << "\" has room for \"" << next << "\"";
                }
                if (r == 0) {
                    ASSERT_EQ(lines.size(), 2u) << what;
                    EXPECT_EQ(lines[1], "First purchase bonus +60") << what;
                    EXPECT_EQ(cell->buyButton()->currentTitle(), "0.99  USD");
                    checkPrice(*cell->buyButton(), what);
                }
            }
            window->closeButtonAction();
            driver->advance(1);
            cv::BQStoreHandle::destroyInstance();
        }
    }
}

// ---- Names in the member centre: the top row's name and the gift pills --------

// Names in each script; a test signs in with the first 1 to 40 characters.
// A guest's row shows the visitor picture, an e-mail member's the account
// icon; an e-mail member's name is the address.
struct NameScript {
    const char* script;
    const char* area; // the language the screens are in
    const char* kind; // the account kind
    const char* name;
};

const NameScript kNameScripts[] = {
    {"Latin", "en", "3", "alice.johnson.wellington-smith@example.com"},
    {"Thai", "th", "2",
     "\u0e2a\u0e21\u0e0a\u0e32\u0e22\u0e43\u0e08\u0e14\u0e35\u0e21\u0e35\u0e04\u0e27\u0e32\u0e21"
     "\u0e2a\u0e38\u0e02\u0e21\u0e32\u0e01\u0e17\u0e35\u0e48\u0e2a\u0e38\u0e14\u0e43\u0e19"
     "\u0e42\u0e25\u0e01\u0e01\u0e27\u0e49\u0e32\u0e07\u0e43\u0e2b\u0e0d\u0e48\u0e44\u0e1e"
     "\u0e28\u0e32\u0e25"},
    {"Korean", "ko", "3",
     "\uae40\ucca0\uc218\ubc15\uc601\ud76c\uc774\ubbfc\ud638\ucd5c\uc9c0\uc6b0\uc815\ud574"
     "\uc778\uac15\ub3d9\uc6d0\ud55c\uc9c0\ubbfc\uc1a1\ud61c\uad50\uc804\uc9c0\ud604\uc190"
     "\uc608\uc9c4\ud604\ube48\uacf5\uc720\uae40\ud0dc\ud76c\uc724\uc544\ub984"},
    {"CJK", "zh-Hans", "2",
     "\u5f20\u4f1f\u738b\u82b3\u674e\u5a1c\u5218\u6d0b\u9648\u9759\u6768\u5e06\u8d75\u78ca"
     "\u9ec4\u654f\u5468\u6770\u5434\u660a\u5f90\u660e\u5b59\u4e3d\u9a6c\u8d85\u6731\u7ea2"
     "\u80e1\u519b\u90ed\u6d9b\u4f55\u7433\u6797\u5cf0\u9ad8\u7fd4\u7f57\u658c"},
    {"Arabic", "en", "3",
     "\u0645\u062d\u0645\u062f \u0639\u0628\u062f \u0627\u0644\u0644\u0647 \u0639\u0628\u062f "
     "\u0627\u0644\u0631\u062d\u0645\u0646 \u0627\u0644\u0633\u0639\u064a\u062f "
     "\u0627\u0644\u0642\u062d\u0637\u0627\u0646\u064a"},
};

const std::string kNameEllipsis = "\xe2\x80\xa6";

// The first n characters of the text.
std::string nameStart(const std::string& text, size_t n)
{
    size_t at = 0;
    for (size_t seen = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xc0) != 0x80 && seen++ == n) {
            break;
        }
    }
    return text.substr(0, at);
}

size_t nameLength(const std::string& text)
{
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

bool endsInEllipsis(const std::string& text)
{
    return text.size() >= kNameEllipsis.size() &&
           text.compare(text.size() - kNameEllipsis.size(), kNameEllipsis.size(), kNameEllipsis) == 0;
}

std::string nameWithoutSpaces(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// Where the picture, stretched over the frame, last shows its symbol left
// of x (both in the same coordinates): the right edge of the first column,
// going left from x, whose middle rows are not all of the face's colour.
double symbolRightOf(const plat::ui::Image& image, const Rect& frame, double x)
{
    const double sx = image.pixelWidth() / frame.size.width;
    const int top = image.pixelHeight() * 3 / 10;
    const int bottom = image.pixelHeight() * 7 / 10;
    const uint32_t face = image.pixelAt(image.pixelWidth() / 2, image.pixelHeight() / 2);
    for (int column = static_cast<int>(std::floor((x - frame.origin.x) * sx)) - 1; column >= 0; --column) {
        for (int y = top; y < bottom; ++y) {
            const uint32_t p = image.pixelAt(column, y);
            for (int shift : {8, 16, 24}) {
                if (std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((face >> shift) & 0xff)) > 24) {
                    return frame.origin.x + (column + 1) / sx;
                }
            }
        }
    }
    return frame.origin.x;
}

class MemberNamesLayoutTest : public ScreenLayoutTest {
protected:
    // The top row with names of each script, of lengths from 1 to 40
    // characters: short ones, those about as wide as the room, long ones.
    void checkNames(const std::string& screen)
    {
        for (const NameScript& script : kNameScripts) {
            ASSERT_GE(nameLength(script.name), 40u) << script.script;
            cv::BQLanguage::setLanguageArea(std::string(script.area));
            for (size_t n : {1, 2, 4, 6, 8, 10, 12, 13, 14, 15, 16, 18, 20, 25, 30, 40}) {
                const std::string name = nameStart(script.name, n);
                const std::string where = screen + " " + script.script + " " + std::to_string(n);
                expectNameRow(openCenterNamed(script.kind, name), name, where);
                closeCenter();
                if (HasFatalFailure()) {
                    return;
                }
            }
        }
    }

    // The member centre of a signed-in player of the kind showing the name,
    // with the packages; waits for both lists.
    cv::BQMemberCenterView& openCenterNamed(const char* kind, const std::string& name,
                                            const cv::Value& packages = cv::Value::array({}))
    {
        cv::BQUserInfoCenter::setCurrentUserInfo(cv::Value::dict({{"currentType", kind}, {"showname", name}}));
        publisher->script(kMessages, reply("1000", cv::Value::dict({{"data", cv::Value::array({})}})));
        publisher->script(kPackages, reply("1000", cv::Value::dict({{"data", packages}})));
        facade().corvanelMemberCenterWithSuperView(&driver->rootView(), [] {});
        auto* center = dynamic_cast<cv::BQMemberCenterView*>(cv::BQRealManager::shareInstance().memberCenterView());
        EXPECT_NE(center, nullptr);
        EXPECT_TRUE(waitFor([&] {
            return center->newsButton()->isEnabled() && (packages.size() == 0 || !center->giftView()->isHidden());
        }));
        driver->layout();
        return *center;
    }

    void closeCenter()
    {
        cv::BQRealManager::shareInstance().removeAllFunctionView();
        driver->layout();
    }

    // The top row: avatar, name, account icon and the two buttons apart and
    // inside it, the icon 5u clear of the message button; the name within
    // 120u, as wide as itself when it has the room, else cut at its end
    // with an ellipsis and the rest of its line inside its frame.
    void expectNameRow(cv::BQMemberCenterView& center, const std::string& name, const std::string& where)
    {
        const double u = cv::BQPublicFunction::proportion();
        const Rect strip = frameOf(*center.userView());
        const Rect nameFrame = frameOf(*center.userIdLabel());
        const Rect kind = frameOf(*center.userTypeIcon());
        const Rect message = frameOf(*center.newsButton());
        const std::vector<std::pair<std::string, Rect>> parts{{"avatar", frameOf(*center.memberHead())},
                                                              {"name", nameFrame},
                                                              {"account icon", kind},
                                                              {"message", message},
                                                              {"sign-out", frameOf(*center.logoutButton())}};
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_TRUE(within(parts[i].second, strip))
                << where << ": " << parts[i].first << " " << show(parts[i].second) << " leaves " << show(strip);
            for (size_t j = i + 1; j < parts.size(); ++j) {
                EXPECT_FALSE(overlap(parts[i].second, parts[j].second))
                    << where << ": " << parts[i].first << " " << show(parts[i].second) << " covers " << parts[j].first
                    << " " << show(parts[j].second);
            }
        }
        EXPECT_LE(kind.origin.x + kind.size.width + 5 * u, message.origin.x + 0.5)
            << where << ": the account icon " << show(kind) << " is not clear of " << show(message);
        EXPECT_LE(nameFrame.size.width, 120 * u + 0.5) << where;

        Label& label = *center.userIdLabel();
        const TextMetrics& metrics = TextMetrics::current();
        const std::vector<std::string> shown = label.shownLines();
        ASSERT_EQ(shown.size(), 1u) << where;
        const double width = metrics.measure(name, label.font()).width;
        if (width + 1 <= std::min(120 * u, nameFrame.size.width) + 0.5) {
            EXPECT_EQ(shown[0], name) << where;
            EXPECT_NEAR(nameFrame.size.width, width + 1, 0.5) << where;
            return;
        }
        // Cut to its slot, a name within half a point of it still shows
        // whole, as any label's text does.
        if (width <= nameFrame.size.width + 0.5) {
            EXPECT_EQ(shown[0], name) << where;
            return;
        }
        const std::string what = where + ": \"" + shown[0] + "\" in " + show(nameFrame);
        ASSERT_TRUE(endsInEllipsis(shown[0])) << what;
        const std::string kept = shown[0].substr(0, shown[0].size() - kNameEllipsis.size());
        EXPECT_GE(nameLength(kept), 1u) << what;
        EXPECT_EQ(name.compare(0, kept.size(), kept), 0) << what;
        EXPECT_LE(metrics.measure(shown[0], label.font()).width, nameFrame.size.width + 0.5) << what;
    }
};

TEST_F(MemberNamesLayoutTest, NamesOfOneToFortyCharactersKeepToTheirSlotOnAPhone)
{
    useScreen({375, 667}, plat::DeviceIdiom::Phone);
    checkNames("phone");
}

TEST_F(MemberNamesLayoutTest, NamesOfOneToFortyCharactersKeepToTheirSlotOnATablet)
{
    useScreen({1024, 768}, plat::DeviceIdiom::Pad);
    checkNames("tablet");
}

TEST_F(MemberNamesLayoutTest, GiftNamesShowTheirStartCutAtTheEnd)
{
    cv::Value packages = cv::Value::array({cv::Value::dict({{"id", "0"}, {"packageName", "Gold"}, {"icon", ""}})});
    std::vector<std::string> names{"Gold"};
    for (const NameScript& script : kNameScripts) {
        packages.append(cv::Value::dict({{"id", "1"}, {"packageName", script.name}, {"icon", ""}}));
        names.emplace_back(script.name);
    }
    for (const auto& [bounds, idiom, screen] :
         {std::tuple<plat::Size, plat::DeviceIdiom, const char*>{{375, 667}, plat::DeviceIdiom::Phone, "phone"},
          {{1024, 768}, plat::DeviceIdiom::Pad, "tablet"}}) {
        useScreen(bounds, idiom);
        cv::BQMemberCenterView& center = openCenterNamed("3", "alice@example.com", packages);
        std::vector<cv::BQGiftButton*> buttons;
        for (const auto& child : center.giftView()->listsView()->subviews()) {
            if (auto* button = dynamic_cast<cv::BQGiftButton*>(child.get())) {
                buttons.push_back(button);
            }
        }
        ASSERT_EQ(buttons.size(), names.size()) << screen;
        const TextMetrics& metrics = TextMetrics::current();
        for (cv::BQGiftButton* button : buttons) {
            const std::string& name = names.at(static_cast<size_t>(button->tag()));
            Label& label = *button->nameLabel();
            const Rect frame = frameOf(label);
            const std::string where = std::string(screen) + " \"" + name + "\" in " + show(frame);
            EXPECT_TRUE(within(frame, frameOf(*button))) << where;
            const std::vector<std::string> lines = label.shownLines();
            ASSERT_FALSE(lines.empty()) << where;
            // The lines, top first, are the name's start; a name that does
            // not show whole ends in an ellipsis. Each is inside the label,
            // and so are they together.
            std::string shown;
            double height = 0;
            for (size_t i = 0; i < lines.size(); ++i) {
                const bool last = i + 1 == lines.size();
                shown += last && endsInEllipsis(lines[i]) ? lines[i].substr(0, lines[i].size() - kNameEllipsis.size())
                                                          : lines[i];
                const plat::Size size = metrics.measure(lines[i], label.font());
                EXPECT_LE(size.width, frame.size.width + 0.5) << where << ": \"" << lines[i] << "\"";
                height += size.height;
            }
            EXPECT_LE(height, frame.size.height + 0.5) << where;
            const std::string whole = nameWithoutSpaces(name);
            shown = nameWithoutSpaces(shown);
            EXPECT_FALSE(shown.empty()) << where;
            EXPECT_EQ(whole.compare(0, shown.size(), shown), 0) << where << ": shows \"" << shown << "\"";
            EXPECT_EQ(shown != whole, endsInEllipsis(lines.back())) << where << ": ends \"" << lines.back() << "\"";
        }
        closeCenter();
    }
}

// Each strip button's title keeps at least 7u between its symbol and its
// text in every language; the English titles leave about 10u, and the Thai
// sign-out title ran into its icon.
TEST_F(MemberNamesLayoutTest, StripButtonTitlesKeepClearOfTheirSymbols)
{
    for (const auto& [bounds, idiom, screen] :
         {std::tuple<plat::Size, plat::DeviceIdiom, const char*>{{375, 667}, plat::DeviceIdiom::Phone, "phone"},
          {{1024, 768}, plat::DeviceIdiom::Pad, "tablet"}}) {
        useScreen(bounds, idiom);
        for (const char* area : {"en", "zh-Hans", "zh-Hant", "id", "th", "ko"}) {
            cv::BQLanguage::setLanguageArea(std::string(area));
            cv::BQMemberCenterView& center = openCenterNamed("3", "alice@example.com");
            const double u = cv::BQPublicFunction::proportion();
            for (Button* button : {static_cast<Button*>(center.newsButton().get()), center.logoutButton().get()}) {
                const std::string where = std::string(screen) + " " + area + " \"" + button->titleLabel().text() + "\"";
                const Rect text = expectTitleShows(*button, where);
                ASSERT_NE(button->currentBackgroundImage(), nullptr) << where;
                const double symbol = symbolRightOf(*button->currentBackgroundImage(), frameOf(*button), text.origin.x);
                EXPECT_GE(text.origin.x - symbol, 7 * u - 1e-6)
                    << where << " is " << (text.origin.x - symbol) / u << "u from its symbol";
            }
            closeCenter();
        }
    }
}

// ---- Customer service: the question list's rows and the loading wheels ----

class ServiceLayoutTest : public ScreenLayoutTest {
protected:
    void TearDown() override
    {
        // Made (and shown) on first use, perhaps by a test here.
        cv::BQLoading::sharedManager().hideLoading();
        ScreenLayoutTest::TearDown();
    }

    static cv::Value question(int id, int status, const char* title)
    {
        return cv::Value::dict({{"gqid", id},
                                {"title", title},
                                {"anwserNum", 2},
                                {"createTime", 1700000000000LL},
                                {"lastAnserTime", 1700000600000LL},
                                {"status", status}});
    }

    // The list window once its rows came: a question waiting, one replied
    // (with a title of two lines) and one completed.
    std::shared_ptr<cv::BQServiceOnlineView> openQuestions()
    {
        signInAs("3");
        publisher->script(
            kQuestions,
            reply("1000", cv::Value::dict({{"data", cv::Value::array({
                                                        question(7, 0, "Cannot sign in"),
                                                        question(8, 1, "My gems are missing since the last update"),
                                                        question(9, 2, "Rewards"),
                                                    })}})));
        auto window = cv::BQServiceOnlineView::create();
        cv::BQViewLayoutConstraint::addToSuperViewWithContentSize(*window, &driver->rootView());
        window->initSubViews();
        EXPECT_TRUE(waitFor([&] { return window->tableView() != nullptr; }));
        driver->layout();
        return window;
    }

    static cv::BQServiceOnlineCell* rowOf(cv::BQServiceOnlineView& window, int row)
    {
        return dynamic_cast<cv::BQServiceOnlineCell*>(
            window.tableView()->cellForRowAtIndexPath(plat::ui::IndexPath{0, row}));
    }

    // A pixel's brightness (0 to 255) laid over a ground of the colour.
    static int brightness(uint32_t pixel, const plat::ui::Color& ground)
    {
        const int alpha = static_cast<int>(pixel & 0xff);
        auto over = [alpha](uint32_t channel, double under) {
            return (static_cast<int>(channel) * alpha + static_cast<int>(std::lround(under * 255)) * (255 - alpha)) /
                   255;
        };
        return (over(pixel >> 24, ground.red) * 299 + over((pixel >> 16) & 0xff, ground.green) * 587 +
                over((pixel >> 8) & 0xff, ground.blue) * 114) /
               1000;
    }

    // The largest difference in brightness, over a white page, between a
    // pixel of the rectangle (in pixels) and its top left one, which the
    // round wheel leaves showing its ground.
    static int contrastIn(const plat::ui::Image& drawn, int left, int top, int right, int bottom)
    {
        const plat::ui::Color page = plat::ui::Color::white();
        const int ground = brightness(drawn.pixelAt(left, top), page);
        int most = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                most = std::max(most, std::abs(brightness(drawn.pixelAt(x, y), page) - ground));
            }
        }
        return most;
    }

    // The same for a whole picture laid over a ground of the colour.
    static int contrastOver(const plat::ui::Image& picture, const plat::ui::Color& ground)
    {
        const int plain = brightness(0, ground);
        int most = 0;
        for (int y = 0; y < picture.pixelHeight(); ++y) {
            for (int x = 0; x < picture.pixelWidth(); ++x) {
                most = std::max(most, std::abs(brightness(picture.pixelAt(x, y), ground) - plain));
            }
        }
        return most;
    }
};

// Each state's text shows whole in white on the plain middle of its mark, in
// every language, on a phone and a tablet: a mark is as high as its picture
// and at least as wide, widened where its text needs it (the Thai "waiting"
// text is half as wide again as the picture), and the English marks keep
// their picture's size. The title, the reply count and the time keep clear
// of the mark and of one another inside the row, and the titles start in
// one column past the marks.
TEST_F(ServiceLayoutTest, QuestionRowsShowTheirStateWholeOnTheMarkAndKeepTheirPartsApart)
{
    for (const auto& [bounds, idiom, screen] :
         {std::tuple<plat::Size, plat::DeviceIdiom, const char*>{{375, 667}, plat::DeviceIdiom::Phone, "phone"},
          {{1024, 768}, plat::DeviceIdiom::Pad, "tablet"}}) {
        useScreen(bounds, idiom);
        for (const char* area : {"en", "zh-Hans", "zh-Hant", "id", "th", "ko"}) {
            cv::BQLanguage::setLanguageArea(std::string(area));
            const double u = cv::BQPublicFunction::proportion();
            const auto window = openQuestions();
            ASSERT_NE(window->tableView(), nullptr);
            std::vector<double> titleStarts;
            for (int r = 0; r < 3; ++r) {
                cv::BQServiceOnlineCell* cell = rowOf(*window, r);
                ASSERT_NE(cell, nullptr) << screen << " " << area << " row " << r;
                Label& label = *cell->markTitleLabel();
                const std::string where = std::string(screen) + " " + area + " \"" + label.text() + "\"";
                const plat::Size picture = cv::BQImageSize::imageSizeNamed(cell->markPicture());
                const Rect mark = frameOf(*cell->markView());
                expectMarkHoldsItsText(*cell->markView(), label, picture, std::string(area) == "en", where);

                const Rect row = frameOf(*cell);
                const Rect title = frameOf(*cell->titleLabel());
                expectApartInside(row,
                                  {{"mark", mark},
                                   {"title", title},
                                   {"reply count", frameOf(*cell->numberLabel())},
                                   {"time", frameOf(*cell->timeLabel())}},
                                  where);
                EXPECT_GE(title.origin.x, mark.origin.x + mark.size.width + 15 * u - 1e-6) << where;
                titleStarts.push_back(title.origin.x);
            }
            EXPECT_NEAR(titleStarts.front(), *std::max_element(titleStarts.begin(), titleStarts.end()), 1e-6)
                << screen << " " << area;
            EXPECT_NEAR(titleStarts.front(), *std::min_element(titleStarts.begin(), titleStarts.end()), 1e-6)
                << screen << " " << area;
            window->close();
            driver->layout();
        }
    }
}

// A mark widened for its text stretches its picture between its rounded
// ends: the ends are drawn as at the picture's own size, pixel row by pixel
// row, where stretching the whole picture would draw them wider.
TEST_F(ServiceLayoutTest, AWidenedStateMarkKeepsTheRoundedEndsOfItsPicture)
{
    constexpr double kScale = 2.0;
    for (const auto& [bounds, idiom, screen] :
         {std::tuple<plat::Size, plat::DeviceIdiom, const char*>{{375, 667}, plat::DeviceIdiom::Phone, "phone"},
          {{1024, 768}, plat::DeviceIdiom::Pad, "tablet"}}) {
        useScreen(bounds, idiom);
        // Each state's mark at its picture's size (English), then widened (Thai).
        std::vector<std::vector<std::pair<int, int>>> ends[2];
        std::vector<double> widths[2];
        for (int language = 0; language < 2; ++language) {
            cv::BQLanguage::setLanguageArea(std::string(language == 0 ? "en" : "th"));
            const auto window = openQuestions();
            ASSERT_NE(window->tableView(), nullptr);
            for (int r = 0; r < 3; ++r) {
                cv::BQServiceOnlineCell* cell = rowOf(*window, r);
                ASSERT_NE(cell, nullptr) << screen << " row " << r;
                const auto drawn = plat::ui::ViewRenderer::renderView(*cell->markView(), kScale);
                ASSERT_TRUE(drawn) << screen << " row " << r;
                ends[language].push_back(endsOf(*drawn));
                widths[language].push_back(frameOf(*cell->markView()).size.width);
            }
            window->close();
            driver->layout();
        }
        ASSERT_GT(widths[1][0], widths[0][0] * 1.5) << screen << ": the Thai waiting mark is widened";
        for (size_t r = 0; r < 3; ++r) {
            expectSameEnds(ends[1][r], ends[0][r], std::string(screen) + " row " + std::to_string(r));
        }
    }
}

// The loading wheel shows where it turns, every frame of it: on the white
// strip of a player's photo still coming, and on the overlay's dark veil over
// a white window.
TEST_F(ServiceLayoutTest, TheLoadingWheelsShowOnTheirGrounds)
{
    constexpr double kScale = 2.0;
    // A third of the way from black to white.
    constexpr int kReadable = 85;
    for (const auto& [bounds, idiom, screen] :
         {std::tuple<plat::Size, plat::DeviceIdiom, const char*>{{375, 667}, plat::DeviceIdiom::Phone, "phone"},
          {{1024, 768}, plat::DeviceIdiom::Pad, "tablet"}}) {
        useScreen(bounds, idiom);
        // Only https pictures are fetched: this one stays loading.
        auto cell = std::make_shared<cv::BQQuestionCell>("row");
        cell->addSubViews();
        cell->setMessageString(std::string("Here it is"));
        cell->setImagesArray({"http://pictures.test/receipt.png"});
        cell->setSubViews();
        cell->setFrame(Rect{{0, 100}, {bounds.width, cell->cellHeight()}});
        driver->rootView().addSubview(cell);
        driver->layout();
        ASSERT_EQ(cell->thumbnails().size(), 1u) << screen;
        plat::ui::ImageView& photo = *cell->thumbnails().front();
        ASSERT_TRUE(photo.isAnimating()) << screen;
        const size_t frames = photo.animationImages().size();
        ASSERT_EQ(frames, 6u) << screen;
        for (size_t frame = 0; frame < frames; ++frame) {
            const auto strip = plat::ui::ViewRenderer::renderView(*cell->imagesView(), kScale);
            ASSERT_TRUE(strip) << screen;
            const Rect at = photo.frame();
            EXPECT_GE(contrastIn(*strip, static_cast<int>(at.origin.x * kScale), static_cast<int>(at.origin.y * kScale),
                                 static_cast<int>((at.origin.x + at.size.width) * kScale),
                                 static_cast<int>((at.origin.y + at.size.height) * kScale)),
                      kReadable)
                << screen << ": the strip's wheel at " << frame << "/" << frames;
            driver->advance(1.0 / static_cast<double>(frames));
        }
        cell->removeFromSuperview();
    }
    // The overlay's frames on its veil, over a white window.
    const std::optional<plat::ui::Color> veil = cv::BQLoading::sharedManager().backgroundColor();
    ASSERT_TRUE(veil);
    const plat::ui::Color ground = plat::ui::Color::white(1.0 - veil->alpha + veil->red * veil->alpha, 1.0);
    for (int frame = 1; frame <= cv::BQLoading::kFrameCount; ++frame) {
        const std::string name = "loading" + std::to_string(frame) + ".png";
        const auto picture = cv::BQImageCenter::imagesNamedFromCustomBundle(name);
        ASSERT_TRUE(picture) << name;
        EXPECT_GE(contrastOver(*picture, ground), kReadable) << "the overlay's wheel, " << name;
    }
}

} // namespace
} // namespace cvtest
