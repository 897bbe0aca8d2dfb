// The rows of a question's dialogue: their measures from text and pictures,
// their layout on either side, pictures that fail to load, the full-screen
// picture, links opened in the system, and the records' text and picture
// addresses as the dialogue reads them.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CorvanelUiTest.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Network/BQImageLoader.h"
#include "Service/BQDialogueCells.h"
#include "Service/BQServiceDialogueView.h"
#include "plat/SystemApplication.h"
#include "plat/TextCodec.h"
#include "plat/ui/TextMetrics.h"
#include "plat/ui/ViewRenderer.h"

using cv::BQBigImageView;
using cv::BQDialogueCell;
using cv::BQQuestionCell;
using cv::BQReplyCell;
using cv::BQServiceDialogueView;
using cv::Value;

namespace {

// Shows the rows it is given, each as high as it measures itself.
struct Rows : plat::ui::TableViewDataSource, plat::ui::TableViewDelegate {
    // A cell's position here is its row number. The same objects are handed to the table without
    // reuse, so a test can go on inspecting the cell it created.
    std::vector<std::shared_ptr<BQDialogueCell>> cells;

    int tableViewNumberOfRowsInSection(plat::ui::TableView&, int) override { return static_cast<int>(cells.size()); }
    std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView&,
                                                                            const plat::ui::IndexPath& path) override
    {
        return cells[static_cast<size_t>(path.row)];
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                           const plat::ui::IndexPath& path) override
    {
        return cells[static_cast<size_t>(path.row)]->cellHeight();
    }
};

} // namespace

// Shows question and reply rows in a real table and compares their frames with expected values.
// Sizes are written in design units and turned into points by u(), while textBox() measures text
// independently of the cells. shownRow() builds a row, adds it to the table and lays everything
// out.
class DialogueCellsTest : public cvtest::CorvanelUiTest {
protected:
    void SetUp() override
    {
        // The picture cache and the list of opened addresses are static, so both are cleared to
        // keep one test's results out of the next.
        cv::BQImageLoader::clearCache();
        plat::SystemApplication::reset();
        writeBundleImage("icon-member.png", 52, 52);
        writeBundleImage("icon-kft.png", 52, 52);
        // The loading animation's six frames carry odd numbers. The test of a failing question
        // picture counts on finding all six.
        for (int frame : {1, 3, 5, 7, 9, 11}) {
            writeBundleImage("kefu-loading" + std::to_string(frame) + ".png", 20, 20);
        }
        table = std::make_shared<plat::ui::TableView>();
        table->setFrame(plat::Rect{{0, 40}, {375, 600}});
        table->setDataSource(rows);
        table->setDelegate(rows);
        driver.rootView().addSubview(table);
    }

    void TearDown() override
    {
        plat::SystemApplication::reset();
        CorvanelUiTest::TearDown();
    }

    // Turns design units into points with the same factor the cells use, so the expected sizes
    // follow the screen's proportion instead of being fixed.
    static double u(double units) { return units * cv::BQPublicFunction::proportion(); }

    // The text's box in the rows' font, by the fixed metric.
    static plat::Size textBox(const std::string& text)
    {
        // Empty text has no size at all, not even the height of a line, which is also what a cell
        // reports for an absent text.
        if (text.empty()) {
            return plat::Size{0, 0};
        }
        // Text wraps at 200 units. The font size and this width must match the cells' own, or
        // every expected bubble size would be off.
        return plat::ui::TextMetrics::current().measureWrapped(
            text, cv::BQLanguage::fontSizeCHENINTHKO(12, 12, 12, 12, 12), u(200), 0, 0.0);
    }

    // A row laid out across the screen's width in the root view.
    template <class Cell>
    std::shared_ptr<Cell> shownRow(const std::string& text, std::vector<std::string> pictures)
    {
        // The text and pictures are set before setSubViews, and the cell joins the table last, so
        // the table's first question about its height already sees the final content. Rows add up:
        // a second call puts its row below the first unless the test clears the list.
        auto cell = std::make_shared<Cell>("row");
        cell->addSubViews();
        cell->setMessageString(text);
        cell->setImagesArray(std::move(pictures));
        cell->setSubViews();
        rows->cells.push_back(cell);
        table->reloadData();
        driver.layout();
        return cell;
    }

    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<plat::ui::TableView> table;
};

TEST_F(DialogueCellsTest, ARowMeasuresItselfFromItsTextAndPictures)
{
    const std::string longText(120, 'w');
    struct Case {
        const char* name;
        std::string text;
        size_t pictures;
        double width;
        double height;
    };
    const plat::Size hi = textBox("hi");
    const plat::Size wrapped = textBox(longText);
    // These two checks guard the long-text case: without a real line break it would only repeat
    // the single-line case.
    ASSERT_GT(wrapped.height, hi.height * 1.5) << "the long text wraps";
    ASSERT_LE(wrapped.width, u(200));
    // A strip of n pictures is 43n + 3 units wide, so one gives 46 and three give 132. The bubble
    // is as wide as the wider of text and strip, plus 30. With no pictures the strip formula still
    // leaves the minimum of 3. Pictures add 46 + 3 to the height, and when there is no text the
    // padding falls from 20 to 10.
    for (const Case& c : std::vector<Case>{
             {"text only", "hi", 0, std::max(hi.width, u(3)) + u(30), hi.height + u(20)},
             {"nothing", "", 0, u(3) + u(30), u(20)},
             {"one picture, no text", "", 1, u(46) + u(30), u(10) + u(46) + u(3)},
             {"three pictures and text", "hi", 3, u(132) + u(30), hi.height + u(20) + u(46) + u(3)},
             {"long text wraps at 200 units", longText, 0, wrapped.width + u(30), wrapped.height + u(20)},
         }) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> pictures(c.pictures, "http://pictures.test/a.png");
        // Both kinds of row must measure the same. They differ in which side they sit on, not in
        // size.
        for (const bool question : {true, false}) {
            std::shared_ptr<BQDialogueCell> cell;
            if (question) {
                cell = std::make_shared<BQQuestionCell>("row");
            } else {
                cell = std::make_shared<BQReplyCell>("row");
            }
            // Measured before it was ever laid out, as the dialogue does.
            cell->setMessageString(c.text);
            cell->setImagesArray(pictures);
            EXPECT_NEAR(cell->backgroundWidth(), c.width, 1e-6);
            EXPECT_NEAR(cell->backgroundHeight(), c.height, 1e-6);
            // The row is 10 units higher than its bubble, which is the gap above the icon that the
            // layout test checks.
            EXPECT_NEAR(cell->cellHeight(), c.height + u(10), 1e-6);
        }
    }
    // An absent text measures as the empty one.
    BQReplyCell absent("row");
    // An absent text must measure without failing, because a record whose content cannot be
    // decoded yields nullopt.
    absent.setMessageString(std::nullopt);
    EXPECT_EQ(absent.messageStringSize().width, 0.0);
    EXPECT_EQ(absent.messageStringSize().height, 0.0);
}

TEST_F(DialogueCellsTest, TheBubbleSitsBesideTheIconOnTheWritersSide)
{
    // 26 divided by 1.3 is 20, so the icon is 20 design units wide.
    const double iconSide = 26 * cv::BQPublicFunction::proportion() / 1.3;
    auto question = shownRow<BQQuestionCell>("hello", {"http://pictures.test/a.png"});
    auto reply = shownRow<BQReplyCell>("hello", {"http://pictures.test/a.png"});
    for (BQDialogueCell* cell :
         {static_cast<BQDialogueCell*>(question.get()), static_cast<BQDialogueCell*>(reply.get())}) {
        // The question sits on the right and the reply on the left. The horizontal checks are
        // mirrored accordingly, while the vertical ones are shared.
        const bool right = cell == question.get();
        SCOPED_TRACE(right ? "question" : "reply");
        const plat::Rect row = frameOf(*cell);
        const plat::Rect icon = frameOf(*cell->iconView());
        const plat::Rect bubble = frameOf(*cell->bubbleView());
        const plat::Rect label = frameOf(*cell->messageLabel());
        const plat::Rect strip = frameOf(*cell->imagesView());
        EXPECT_NEAR(icon.size.width, iconSide, 1e-6);
        EXPECT_NEAR(icon.origin.y, row.origin.y + u(10), 1e-6);
        if (right) {
            EXPECT_NEAR(icon.origin.x + icon.size.width, row.origin.x + row.size.width - u(10), 1e-6);
            EXPECT_NEAR(bubble.origin.x + bubble.size.width, icon.origin.x - u(10), 1e-6);
        } else {
            EXPECT_NEAR(icon.origin.x, row.origin.x + u(10), 1e-6);
            EXPECT_NEAR(bubble.origin.x, icon.origin.x + icon.size.width + u(10), 1e-6);
        }
        // The size on screen must equal the size the cell measured, since the row's height was
        // taken from that measure before layout.
        EXPECT_NEAR(bubble.size.width, cell->backgroundWidth(), 1e-6);
        EXPECT_NEAR(bubble.size.height, cell->backgroundHeight(), 1e-6);
        // The side facing the icon has 20 units of padding and the far side 10. A question's icon
        // is on its right, so its content starts 10 from the left; a reply's starts 20 from the
        // left. Together they make the 30 units added to the bubble's width.
        const double inset = right ? u(10) : u(20);
        EXPECT_NEAR(label.origin.x, bubble.origin.x + inset, 1e-6);
        EXPECT_NEAR(label.origin.y, bubble.origin.y + u(10), 1e-6);
        // The label is wider than the measured text by one point, not by one design unit, so the 1
        // is not passed through u().
        EXPECT_NEAR(label.size.width, cell->messageStringSize().width + 1, 1e-6);
        EXPECT_NEAR(strip.origin.x, bubble.origin.x + inset, 1e-6);
        EXPECT_NEAR(strip.origin.y + strip.size.height, bubble.origin.y + bubble.size.height - u(3), 1e-6);
        EXPECT_NEAR(strip.size.width, u(46), 1e-6);
        ASSERT_EQ(cell->thumbnails().size(), 1u);
        const plat::Rect picture = frameOf(*cell->thumbnails()[0]);
        // A picture 40 wide with 3 on either side fills the strip's 46 units.
        EXPECT_NEAR(picture.origin.x, strip.origin.x + u(3), 1e-6);
        EXPECT_NEAR(picture.size.width, u(40), 1e-6);
    }
    EXPECT_EQ(question->messageLabel()->textColor().red, 1.0);
}

// A narrow and a wide bubble of one height show the same four corners, pixel
// for pixel: the picture stretches between its caps, not as a whole.
TEST_F(DialogueCellsTest, ANarrowAndAWideBubbleHaveTheSameCorners)
{
    // Bubble pictures whose every pixel differs from its neighbours, so that
    // a corner drawn at another scale shows.
    for (const char* name : {"kefu-input-member.png", "kefu-input-kf.png"}) {
        plat::ui::Image picture(100, 80);
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 100; ++x) {
                // Four bytes per pixel, row after row. The casts keep the low eight bits, so large
                // products wrap: at x = 99, y = 79 the third byte is 7821 modulo 256, which is
                // 141. Alpha stays at 255, so no background shows through and blurs the
                // comparison.
                uint8_t* p = &picture.mutablePixels()[(static_cast<size_t>(y) * 100 + x) * 4];
                p[0] = static_cast<uint8_t>(x * 5);
                p[1] = static_cast<uint8_t>(y * 3);
                p[2] = static_cast<uint8_t>(x * y);
                p[3] = 255;
            }
        }
        const std::string path = shippedBundle() + "/Images/" + name;
        // The empty file makes sure the path exists before the picture is written over it.
        fwtest::SandboxRoot::write(path, "");
        ASSERT_TRUE(picture.writePNG(path));
    }
    constexpr double kScale = 2.0;
    for (const bool question : {true, false}) {
        SCOPED_TRACE(question ? "question" : "reply");
        std::vector<std::shared_ptr<BQDialogueCell>> cells;
        // Index 0 is the narrow bubble and index 1 the wide one. Both texts fit on one line, which
        // keeps the heights equal.
        for (const char* text : {"hi", "hello there, my friend"}) {
            if (question) {
                cells.push_back(shownRow<BQQuestionCell>(text, {}));
            } else {
                cells.push_back(shownRow<BQReplyCell>(text, {}));
            }
        }
        // The caps are given in design units, so they are scaled by u() for points, and by kScale
        // as well for pixels.
        const plat::EdgeInsets caps = cells[0]->look().caps;
        // The picture at its layout size, stretchable between the caps.
        const plat::ui::Image* bubble = cells[0]->bubbleView()->displayedImage();
        ASSERT_NE(bubble, nullptr);
        EXPECT_NEAR(bubble->size().width, u(50), 1e-6);
        EXPECT_NEAR(bubble->size().height, u(40), 1e-6);
        EXPECT_NEAR(bubble->capInsets().top, u(caps.top), 1e-9);
        EXPECT_NEAR(bubble->capInsets().left, u(caps.left), 1e-9);
        EXPECT_NEAR(bubble->capInsets().bottom, u(caps.bottom), 1e-9);
        EXPECT_NEAR(bubble->capInsets().right, u(caps.right), 1e-9);

        const plat::Rect narrowFrame = frameOf(*cells[0]->bubbleView());
        const plat::Rect wideFrame = frameOf(*cells[1]->bubbleView());
        // The comparison rests on these two checks: the widths must differ clearly for stretching
        // to show, and the heights must be equal so that a pixel row means the same place in both
        // pictures.
        ASSERT_GT(wideFrame.size.width, narrowFrame.size.width * 2);
        ASSERT_EQ(wideFrame.size.height, narrowFrame.size.height);
        const auto narrow = plat::ui::ViewRenderer::renderView(*cells[0]->bubbleView(), kScale);
        const auto wide = plat::ui::ViewRenderer::renderView(*cells[1]->bubbleView(), kScale);
        ASSERT_TRUE(narrow && wide);
        ASSERT_EQ(narrow->pixelHeight(), wide->pixelHeight());
        // Caps are rounded to whole pixels, which sets the size of the corner areas compared
        // below.
        const int top = static_cast<int>(std::lround(u(caps.top) * kScale));
        const int left = static_cast<int>(std::lround(u(caps.left) * kScale));
        const int bottom = static_cast<int>(std::lround(u(caps.bottom) * kScale));
        const int right = static_cast<int>(std::lround(u(caps.right) * kScale));
        const int h = narrow->pixelHeight();
        const int nw = narrow->pixelWidth();
        const int ww = wide->pixelWidth();
        int differing = 0;
        for (int y = 0; y < h; ++y) {
            // Rows between the top and bottom caps are skipped, since they hold the stretched
            // sides and not the corners.
            if (y >= top && y < h - bottom) {
                continue;
            }
            for (int x = 0; x < left; ++x) {
                differing += narrow->pixelAt(x, y) != wide->pixelAt(x, y) ? 1 : 0;
            }
            // The right corners are lined up from the right edge. With a right cap of 20 and
            // widths of 100 and 300 pixels, column 80 of the narrow picture is compared with
            // column 280 of the wide one.
            for (int x = 0; x < right; ++x) {
                differing += narrow->pixelAt(nw - right + x, y) != wide->pixelAt(ww - right + x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0);
        // The top edge between the corners is stretched: the wide bubble's
        // is not the narrow one's.
        EXPECT_NE(narrow->pixelAt(nw / 2, 0), wide->pixelAt(ww / 2, 0));
    }
}

TEST_F(DialogueCellsTest, AQuestionPictureThatFailsKeepsLoadingAndIgnoresTaps)
{
    // Only https pictures are fetched, so this one fails at once.
    auto cell = shownRow<BQQuestionCell>("", {"http://pictures.test/a.png", "http://pictures.test/b.png"});
    const auto pictures = cell->thumbnails();
    ASSERT_EQ(pictures.size(), 2u);
    // Time is moved on before looking, so the checks see the state after the failure and not just
    // the first moment of loading.
    driver.advance(3);
    for (plat::ui::ImageView* picture : pictures) {
        EXPECT_TRUE(picture->isAnimating());
        EXPECT_EQ(picture->animationImages().size(), 6u);
        EXPECT_FALSE(picture->image().has_value());
    }
    // The tap itself is delivered, yet nothing opens. Both the cell's own pointer and the whole
    // view tree are checked, so a view that was shown but not remembered would also be noticed.
    ASSERT_TRUE(driver.tap(pictures[1])) << driver.lastRefusal();
    EXPECT_EQ(cell->bigImageView(), nullptr);
    EXPECT_EQ(driver.find<BQBigImageView>(), nullptr);
}

TEST_F(DialogueCellsTest, AReplyPictureThatFailsOpensAnEmptyFullScreenViewClosedByATap)
{
    // A reply differs from a question here: its picture shows no loading animation, and a tap
    // opens the full-screen view even though there is no image to put in it.
    auto cell = shownRow<BQReplyCell>("", {"http://pictures.test/a.png"});
    ASSERT_EQ(cell->thumbnails().size(), 1u);
    plat::ui::ImageView* picture = cell->thumbnails()[0];
    EXPECT_FALSE(picture->isAnimating());
    ASSERT_TRUE(driver.tap(picture)) << driver.lastRefusal();
    auto* big = driver.find<BQBigImageView>();
    ASSERT_NE(big, nullptr);
    // The view on screen must be the very one the cell remembers, not a second copy.
    EXPECT_EQ(big, cell->bigImageView().get());
    EXPECT_FALSE(big->image().has_value());
    EXPECT_FALSE(big->backgroundColor().has_value());
    EXPECT_TRUE(cvtest::sameRect(frameOf(*big), frameOf(driver.rootView())));
    ASSERT_TRUE(driver.tap(big)) << driver.lastRefusal();
    // The view is looked for after a short advance, as its removal need not be complete when the
    // tap returns.
    driver.advance(0.1);
    EXPECT_EQ(driver.find<BQBigImageView>(), nullptr);
}

TEST_F(DialogueCellsTest, ALinkInEitherRowOpensInTheSystem)
{
    for (const bool question : {true, false}) {
        SCOPED_TRACE(question ? "question" : "reply");
        plat::SystemApplication::reset();
        const std::string text = "See https://help.test/a?b=1, or www.help.test.";
        std::shared_ptr<BQDialogueCell> cell;
        if (question) {
            cell = shownRow<BQQuestionCell>(text, {});
        } else {
            cell = shownRow<BQReplyCell>(text, {});
        }
        ASSERT_EQ(cell->messageLabel()->links().size(), 2u);
        EXPECT_EQ(cell->messageLabel()->runs().size(), 2u);
        // A tap on the label opens the first link and tapLink(1) the second, which gives the order
        // of the opened addresses.
        ASSERT_TRUE(driver.tap(cell->messageLabel().get())) << driver.lastRefusal();
        EXPECT_TRUE(cell->messageLabel()->tapLink(1));
        EXPECT_EQ(plat::SystemApplication::openedExternalURLs(),
                  (std::vector<std::string>{"https://help.test/a?b=1", "http://www.help.test"}));
        // The question's row is removed so that the reply's is laid out as the first row too.
        rows->cells.clear();
        table->reloadData();
    }
}

TEST_F(DialogueCellsTest, PictureAddressesAreEscapedOnce)
{
    struct Case {
        const char* address;
        const char* url;
    };
    // Escapes already present, such as %41, are kept and not turned into %2541, and the query's
    // brackets stay as they are. Blanks, quotes and angle brackets are escaped, and other
    // characters byte by byte in UTF-8, so the two bytes C3 A9 become %C3%A9.
    for (const Case& c : std::vector<Case>{
             {"https://h.test/a.png", "https://h.test/a.png"},
             {"https://h.test/a b.png", "https://h.test/a%20b.png"},
             {"https://h.test/%41.png?x=1&y=[2]", "https://h.test/%41.png?x=1&y=[2]"},
             {"https://h.test/\xC3\xA9.png", "https://h.test/%C3%A9.png"},
             {"https://h.test/a\"<b>", "https://h.test/a%22%3Cb%3E"},
         }) {
        EXPECT_EQ(BQDialogueCell::escapedAddress(c.address), c.url) << c.address;
    }
}

TEST_F(DialogueCellsTest, ARecordsTextIsStrictBase64OfUtf8)
{
    // The text is six bytes long and encodes to eight characters without padding. Dropping the
    // last leaves seven, which is not a multiple of four and is refused.
    const std::string hello = plat::base64Encode("h\xC3\xA9llo");
    struct Case {
        const char* name;
        Value content;
        cv::Text text;
    };
    // Empty content is valid and gives an empty text, while refused content gives nullopt. Among
    // the invalid bytes, FF never occurs in UTF-8, ED A0 80 would be the surrogate U+D800, and E2
    // 82 is the start of a three-byte character without its last byte.
    for (const Case& c : std::vector<Case>{
             {"valid", Value(hello), cv::Text("h\xC3\xA9llo")},
             {"empty", Value(""), cv::Text("")},
             {"no padding", Value(hello.substr(0, hello.size() - 1)), std::nullopt},
             {"a blank inside", Value(hello.substr(0, 4) + " " + hello.substr(4)), std::nullopt},
             {"not UTF-8", Value(plat::base64Encode("a\xFF")), std::nullopt},
             {"a lone surrogate", Value(plat::base64Encode("\xED\xA0\x80")), std::nullopt},
             {"cut short", Value(plat::base64Encode("\xE2\x82")), std::nullopt},
             {"a number", Value(12), std::nullopt},
             {"absent", Value(), std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        Value record = Value::dict({});
        // For the absent case the key is left out altogether instead of being stored with a null
        // value.
        if (!c.content.isNull()) {
            record.set("content", c.content);
        }
        EXPECT_EQ(BQServiceDialogueView::decodedContent(record), c.text);
    }
}

TEST_F(DialogueCellsTest, ARecordsPicturesAreItsTextAddressesInOrder)
{
    // The keys are given out of order to show that the result follows their numbers. The number
    // under file2 is skipped without leaving a gap, and file4 is not read although it holds a
    // text, so "a" and "c" remain.
    const Value record =
        Value::dict({{"file3", "c"}, {"file1", "a"}, {"file2", 5}, {"file4", "d"}, {"from", "server"}});
    EXPECT_EQ(BQServiceDialogueView::getfilesArray(record), (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(BQServiceDialogueView::getfilesArray(Value::dict({})).empty());
}
