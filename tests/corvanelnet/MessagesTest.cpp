// The member centre's messages against the publisher on loopback: the
// unread badge, the list and its read marks kept on the device for every
// account, the rows' icon, one message's window, and the event page.
#include <algorithm>
#include <string>
#include <vector>

#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQPublicFunction.h"
#include "MemberCenter/BQNewsButton.h"
#include "MemberCenter/BQSystemMessageView.h"
#include "MemberCenter/BQWebMessageView.h"
#include "MemberCenterFixture.h"
#include "Start/BQStartHandle.h"
#include "plat/ui/ActivityIndicatorView.h"
#include "plat/ui/ViewRenderer.h"

using cv::BQMessageDetailView;
using cv::BQMessageListCell;
using cv::BQSystemMessageView;
using cv::BQUserInfoCenter;
using cv::Value;

namespace {

// The same moment is served once as a number and once as text; the label expected for it is worked
// out with dateFromTimestamp, so no formatted date is spelled out in the tests.
constexpr int64_t kMillis = 1700000000123;

// The helpers reach each window through the buttons a player would tap and hand back plain
// pointers that own nothing, so a pointer must not be used once its window has closed. The ids in
// the sample news differ in kind too, the number 7 and the text "8", so reading and marking have
// to cope with both.
class MessagesTest : public cvtest::MemberCenterTest {
protected:
    // Two messages of the same time, one as a number and one as text.
    const Value news = Value::array(
        {Value::dict({{"id", 7}, {"title", "Maintenance"}, {"content", "Down at noon"}, {"createTime", kMillis}}),
         Value::dict(
             {{"id", "8"}, {"title", "Event"}, {"content", "Double gems"}, {"createTime", std::to_string(kMillis)}})});

    // Gives null when the tap opened no list, after recording the failure, so a caller has to
    // assert on the result before using it.
    BQSystemMessageView* openList(cv::BQMemberCenterView& center)
    {
        EXPECT_TRUE(driver->tap(center.newsButton().get())) << driver->lastRefusal();
        auto* list = driver->find<BQSystemMessageView>();
        EXPECT_NE(list, nullptr);
        if (list) {
            EXPECT_EQ(list->superview(), &center);
        }
        // The rows are asked for next, and they need a finished layout.
        driver->layout();
        return list;
    }

    // The event page of the configuration's notice address, opened from the
    // centre's button.
    cv::BQWebMessageView* openEventPage(cv::BQMemberCenterView& center)
    {
        // The address has to be stored before the tap, since the page opened by the button
        // requests it straight away.
        EXPECT_TRUE(cv::BQStartHandle::storeConfigReply(
            Value::dict({{"code", 1000}, {"data", Value::dict({{"noticeUrl", "https://n.example/notice"}})}})));
        EXPECT_TRUE(driver->tap(center.eventNoticeButton().get())) << driver->lastRefusal();
        return driver->find<cv::BQWebMessageView>();
    }

    // Lays out first so that changes since the last look are in the cell. A missing cell and a
    // cell of another class both come back as null.
    BQMessageListCell* row(BQSystemMessageView& list, int index)
    {
        driver->layout();
        return dynamic_cast<BQMessageListCell*>(list.tableView()->cellForRowAtIndexPath({0, index}));
    }

    // Reads the stored ids as integers, so an id that came as text compares like a number. A store
    // that was never written gives an empty list, the same as one without entries.
    static std::vector<int64_t> readIds()
    {
        std::vector<int64_t> ids;
        if (auto read = BQUserInfoCenter::getReadedNewsArray()) {
            for (const Value& id : read->arrayItems()) {
                ids.push_back(id.integerValue());
            }
        }
        return ids;
    }
};

TEST_F(MessagesTest, TheBadgeShowsTheCountUpTo99AndGoesAtZero)
{
    // The number is kept as it was given and just the label is capped: "250" stays "250" in
    // numString while the badge reads "99". Text that is no number, such as "none", counts as
    // zero.
    const struct {
        const char* num;
        const char* shown; // null: no badge
    } cases[] = {{"1", "1"}, {"99", "99"}, {"100", "99"}, {"250", "99"}, {"0", nullptr}, {"none", nullptr}};
    // One button goes through all the cases, so a badge left over from an earlier number would
    // show up.
    auto button = cv::BQNewsButton::create();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.num);
        // From a shown badge each time, so that zero must take it away.
        button->setNumString("5");
        button->setNumString(c.num);
        EXPECT_EQ(button->numString(), c.num);
        if (c.shown == nullptr) {
            EXPECT_EQ(button->bg(), nullptr);
            EXPECT_EQ(button->numLabel(), nullptr);
            EXPECT_TRUE(button->subviews().empty() || !button->bg());
        } else {
            ASSERT_NE(button->numLabel(), nullptr);
            EXPECT_EQ(button->numLabel()->text(), c.shown);
            EXPECT_EQ(button->numLabel()->superview(), button->bg().get());
        }
    }
}

TEST_F(MessagesTest, OpeningAMessageMarksItReadOnceAndClosingTheListRecountsTheBadge)
{
    cv::BQMemberCenterView& center = openCenter("3", news);
    ASSERT_NE(center.newsNumLabel(), nullptr);
    // Neither id has been marked as read yet, so both messages count.
    EXPECT_EQ(center.newsNumLabel()->text(), "2");
    BQSystemMessageView* list = openList(center);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 2);
    for (int i = 0; i < 2; ++i) {
        BQMessageListCell* cell = row(*list, i);
        ASSERT_NE(cell, nullptr);
        EXPECT_FALSE(cell->isReaded());
        EXPECT_EQ(cell->markTitleLabel()->text(), text("unread"));
        // The identifier carries the row's index, so rows 0 and 1 have different ones.
        EXPECT_EQ(cell->reuseIdentifier(), "cellRow_" + std::to_string(i));
    }
    // A number and a text of the same milliseconds show the same time.
    EXPECT_EQ(row(*list, 0)->timeLabel()->text(), cv::BQPublicFunction::dateFromTimestamp(std::to_string(kMillis)));
    EXPECT_EQ(row(*list, 1)->timeLabel()->text(), row(*list, 0)->timeLabel()->text());
    EXPECT_EQ(row(*list, 1)->titleLabel()->text(), "Event");

    // The second pass opens a message that is already read. It must go through the same steps and
    // leave the stored ids as they were.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(driver->selectRow(list->tableView().get(), {0, 1}));
        auto* detail = driver->find<BQMessageDetailView>();
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->superview(), list);
        EXPECT_EQ(detail->titleLabel()->text(), "Event");
        EXPECT_EQ(detail->contentTextView()->text(), "Double gems");
        // Row 0 can serve as the measure for the detail of row 1, because both messages have the
        // same time.
        EXPECT_EQ(detail->timeLabel()->text(), row(*list, 0)->timeLabel()->text());
        // The whole list is compared, so a second 8 added by the second pass would fail here. The
        // message's id was the text "8" and is read back as the integer 8.
        EXPECT_EQ(readIds(), std::vector<int64_t>{8});
        // Back to the list, which stays, with the row marked.
        ASSERT_TRUE(driver->tap(detail->backButton().get())) << driver->lastRefusal();
        EXPECT_EQ(driver->find<BQMessageDetailView>(), nullptr);
        EXPECT_EQ(driver->find<BQSystemMessageView>(), list);
        EXPECT_TRUE(row(*list, 1)->isReaded());
        EXPECT_EQ(row(*list, 1)->markTitleLabel()->text(), text("read"));
        // The mark belongs to the one id that was opened; the other message, although of the same
        // time, stays unread.
        EXPECT_FALSE(row(*list, 0)->isReaded());
    }
    // The badge waits for the list to close.
    EXPECT_EQ(center.newsNumLabel()->text(), "2");
    ASSERT_TRUE(driver->tap(list->backButton().get())) << driver->lastRefusal();
    EXPECT_EQ(driver->find<BQSystemMessageView>(), nullptr);
    // The label is asked for afresh, as the recount may have replaced it. Two messages less one
    // read leaves 1.
    ASSERT_NE(center.newsNumLabel(), nullptr);
    EXPECT_EQ(center.newsNumLabel()->text(), "1");
}

// The row's icon is a wide mark in a square: drawn whole, three times as
// wide as high, not squeezed to the square.
TEST_F(MessagesTest, TheRowIconKeepsItsShape)
{
    // Three times as wide as high, so a mark squeezed into the square would come out at a ratio of
    // about 1 instead of 3.
    plat::ui::Image logo(300, 100);
    for (size_t i = 0; i < logo.mutablePixels().size(); i += 4) {
        logo.mutablePixels()[i + 2] = 200; // opaque blue
        logo.mutablePixels()[i + 3] = 255;
    }
    // The picture has to be in the bundle before the centre and its rows are made, since the rows
    // take their icon from there.
    ASSERT_TRUE(logo.writePNG(shippedBundle() + "/Images/logo.png"));
    cv::BQMemberCenterView& center = openCenter("3", news);
    BQSystemMessageView* list = openList(center);
    ASSERT_NE(list, nullptr);
    BQMessageListCell* cell = row(*list, 0);
    ASSERT_NE(cell, nullptr);
    const plat::Rect square = cell->iconView()->frame();
    EXPECT_NEAR(square.size.width, square.size.height, 1e-6);
    // Drawn at scale 2, so the sizes below are in pixels and are compared with the bitmap's own
    // width, not with the frame in points.
    const auto drawn = plat::ui::ViewRenderer::renderView(*cell->iconView(), 2.0);
    ASSERT_TRUE(drawn);
    // The box around the mark starts inside out. The first painted pixel sets all four edges, and
    // if nothing is painted right stays below left, which the assertion after the loops catches
    // before the division.
    int left = drawn->pixelWidth(), right = -1, top = drawn->pixelHeight(), bottom = -1;
    for (int y = 0; y < drawn->pixelHeight(); ++y) {
        for (int x = 0; x < drawn->pixelWidth(); ++x) {
            // The low byte holds the blue. The mark's 200 passes the limit of 128, while pixels at
            // its edge that are blended to a fainter blue are left out.
            if ((drawn->pixelAt(x, y) & 0xff) > 128) {
                left = std::min(left, x);
                // The right and bottom edges lie one past the last painted pixel, so a difference
                // of edges is a size without adding 1.
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        }
    }
    ASSERT_GT(right, left);
    EXPECT_NEAR(right - left, drawn->pixelWidth(), 2) << "the mark spans the square";
    // A mark 120 pixels wide should be about 40 high. The tolerance of 0.1 leaves room for
    // rounding at the edges.
    EXPECT_NEAR(static_cast<double>(right - left) / (bottom - top), 3.0, 0.1)
        << "drawn " << right - left << " by " << bottom - top;
}

TEST_F(MessagesTest, AMessageReadUnderOneAccountIsReadUnderEveryOther)
{
    // The marks are set by id alone, before account "4" opens the centre and without naming an
    // account. The integer 8 must match the message whose id is the text "8".
    BQUserInfoCenter::setReadedNews(7);
    BQUserInfoCenter::setReadedNews(8);
    cv::BQMemberCenterView& center = openCenter("4", news);
    // Nothing unread: no badge at all.
    EXPECT_EQ(center.newsNumLabel(), nullptr);
    // The button still opens the list when it carries no badge.
    BQSystemMessageView* list = openList(center);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(row(*list, 0)->isReaded());
    EXPECT_TRUE(row(*list, 1)->isReaded());
}

// A row shows a message's title on one line and its body on two, each cut
// with an ellipsis where the row has no room for the rest; short ones whole.
TEST_F(MessagesTest, ARowCutsALongTitleAndBodyWithAnEllipsis)
{
    // Twenty sentences of 45 characters make 900, far more than two lines of a row can hold.
    std::string body;
    for (int i = 0; i < 20; ++i) {
        body += "The servers go down for maintenance at noon. ";
    }
    const std::string title = "Maintenance of every server in every region of the world this weekend";
    cv::BQMemberCenterView& center = openCenter(
        "3", Value::array(
                 {Value::dict({{"id", 7}, {"title", title}, {"content", body}, {"createTime", kMillis}}),
                  Value::dict({{"id", 8}, {"title", "Event"}, {"content", "Double gems"}, {"createTime", kMillis}})}));
    BQSystemMessageView* list = openList(center);
    ASSERT_NE(list, nullptr);
    // The UTF-8 form of the single character U+2026, three bytes long, so the comparison below is
    // made on bytes.
    const std::string ellipsis = "\xe2\x80\xa6";
    // The order of the checks matters: back() needs a line, and the subtraction needs that line to
    // be longer than the ellipsis. A line holding nothing but the ellipsis does not count as cut
    // text.
    const auto endsCut = [&ellipsis](const std::vector<std::string>& lines) {
        return !lines.empty() && lines.back().size() > ellipsis.size() &&
               lines.back().compare(lines.back().size() - ellipsis.size(), std::string::npos, ellipsis) == 0;
    };
    BQMessageListCell* cut = row(*list, 0);
    ASSERT_NE(cut, nullptr);
    const std::vector<std::string> titleLines = cut->titleLabel()->shownLines();
    EXPECT_EQ(titleLines.size(), 1u);
    EXPECT_TRUE(endsCut(titleLines)) << ::testing::PrintToString(titleLines);
    const std::vector<std::string> bodyLines = cut->describeLabel()->shownLines();
    EXPECT_EQ(bodyLines.size(), 2u);
    EXPECT_TRUE(endsCut(bodyLines)) << ::testing::PrintToString(bodyLines);
    // The short message guards the other side: an ellipsis added without need would fail here.
    BQMessageListCell* whole = row(*list, 1);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->titleLabel()->shownLines(), std::vector<std::string>{"Event"});
    EXPECT_EQ(whole->describeLabel()->shownLines(), std::vector<std::string>{"Double gems"});
}

TEST_F(MessagesTest, TheEventPageIsFetchedAfreshUnderASpinnerUntilItLoads)
{
    cv::BQMemberCenterView& center = openCenter("3");
    auto* page = openEventPage(center);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->superview(), &center);
    auto* web = page->webView().get();
    EXPECT_EQ(web->requestURL(), "https://n.example/notice");
    // A cached copy could show an old notice, so the request has to pass over the local cache.
    EXPECT_EQ(web->requestCachePolicy(), plat::URLRequest::CachePolicy::ReloadIgnoringLocalCacheData);
    // The view fetches the page itself: the spinner turns from the start.
    ASSERT_TRUE(web->isLoading());
    EXPECT_NE(driver->find<plat::ui::ActivityIndicatorView>(), nullptr);
    ASSERT_TRUE(driver->finishLoad(web));
    EXPECT_EQ(driver->find<plat::ui::ActivityIndicatorView>(), nullptr);
    // The web view is last among the page's subviews, so no sibling added after it lies over the
    // loaded notice.
    EXPECT_EQ(page->subviews().back().get(), web);
}

TEST_F(MessagesTest, TheEventPageGoesBackByItsWhiteBackButtonLeavingTheCentre)
{
    cv::BQMemberCenterView& center = openCenter("3");
    auto* page = openEventPage(center);
    ASSERT_NE(page, nullptr);
    driver->advance(1); // faded in
    driver->layout();
    // The list's and the detail's white back button, at the top left; no
    // close button.
    plat::ui::Button* back = page->backButton().get();
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->currentImage(), nullptr);
    EXPECT_EQ(back->currentImage()->name(), "back2.png");
    EXPECT_EQ(frameOf(*back).origin.x, frameOf(*page).origin.x);
    EXPECT_EQ(frameOf(*back).origin.y, frameOf(*page).origin.y);
    // The search is limited to buttons inside the page, because the centre beneath it may have a
    // close button of its own. The image is checked for null before its name is read.
    EXPECT_EQ(driver->find<plat::ui::Button>([page](const plat::ui::Button& b) {
        return b.isDescendantOf(page) && b.currentImage() != nullptr && b.currentImage()->name() == "mem-close.png";
    }),
              nullptr);

    ASSERT_TRUE(driver->tap(back)) << driver->lastRefusal();
    EXPECT_EQ(driver->find<cv::BQWebMessageView>(), nullptr);
    // The same centre object is still there, so going back closed just the page and did not build
    // the centre again.
    EXPECT_EQ(driver->find<cv::BQMemberCenterView>(), &center);
}

} // namespace
