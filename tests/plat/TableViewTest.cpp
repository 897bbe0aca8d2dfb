/*
 * Checks a table that keeps cells just for the rows in view, and a web view whose loads end when
 * the test says so. Rows serves the table as both data source and delegate, and counts how often
 * it is asked for a cell and how often it has to make one. Tests change Rows::names first and tell
 * the table afterwards, because the table checks announced changes against the data source's row
 * count. The shown() helper runs a layout before it reads the cells, so it reflects the latest
 * scrolling and changes.
 */
#include <string>
#include <vector>

#include "UiTest.h"
#include "plat/ui/LayoutEngine.h"
#include "plat/ui/TableView.h"
#include "plat/ui/WebView.h"

using namespace uitest;
using plat::ui::IndexPath;
using plat::ui::Label;
using plat::ui::TableView;
using plat::ui::TableViewCell;
using plat::ui::TableViewRowAnimation;

namespace {

// Rows named "row N"; each cell made is counted.
struct Rows : plat::ui::TableViewDataSource, plat::ui::TableViewDelegate {
    std::vector<std::string> names;
    int made = 0;
    // Counts each request, also those met by a reused cell, so asked minus made is the number of
    // reuses.
    int asked = 0;
    std::vector<int> picked;
    // Empty unless a test sets it. What it makes must carry the identifier "row", or it could not
    // be found again for reuse.
    std::function<std::shared_ptr<TableViewCell>()> makeCell;

    int tableViewNumberOfRowsInSection(TableView&, int) override { return static_cast<int>(names.size()); }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        ++asked;
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell =
                makeCell ? makeCell() : std::make_shared<TableViewCell>(plat::ui::TableViewCellStyle::Default, "row");
            ++made;
        }
        // A cell from makeCell may bring its own label under tag 5, which then gets the text
        // instead of the built-in one. The text is set on each request, as a reused cell still
        // shows the row it had before.
        if (auto* own = dynamic_cast<Label*>(cell->viewWithTag(5))) {
            own->setText(names[static_cast<size_t>(path.row)]);
        } else {
            cell->textLabel().setText(names[static_cast<size_t>(path.row)]);
        }
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& path) override { picked.push_back(path.row); }
};

class TableViewTest : public UiTest {
protected:
    void SetUp() override
    {
        // 30 rows of 40 points make 1200 points of content in a table 200 high, so five rows fit
        // and the furthest offset is 1000. The table starts at 100 in the window, which the
        // expected frames below include.
        for (int i = 0; i < 30; ++i) {
            rows->names.push_back("row " + std::to_string(i));
        }
        table = add<TableView>(root());
        table->setFrame(Rect{{0, 100}, {200, 200}});
        table->setRowHeight(40);
        // The fixture keeps its own pointer to the same object, so a change a test makes to names
        // is what the table sees next.
        table->setDataSource(rows);
        table->setDelegate(rows);
    }

    std::vector<std::string> shown()
    {
        // Without a layout the cells could still be those from before the last scroll or change.
        driver.layout();
        std::vector<std::string> out;
        for (TableViewCell* cell : table->visibleCells()) {
            out.push_back(cell->textLabel().text());
        }
        return out;
    }

    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<TableView> table;
};

TEST_F(TableViewTest, OnlyRowsOnScreenHaveCellsAndCellsAreReused)
{
    // Row 5 would begin at 200, exactly the lower edge, and so gets no cell.
    EXPECT_EQ(shown(), (std::vector<std::string>{"row 0", "row 1", "row 2", "row 3", "row 4"}));
    EXPECT_EQ(table->contentSize().height, 1200);
    EXPECT_EQ(rows->made, 5);
    table->setContentOffset(plat::Point{0, 420}); // rows 10.5 to 15.5
    EXPECT_EQ(shown(), (std::vector<std::string>{"row 10", "row 11", "row 12", "row 13", "row 14", "row 15"}));
    EXPECT_EQ(rows->made, 6); // five came back for reuse
    // Row 11 lies at 440 in the content; less the offset of 420 and plus the table's 100, that is
    // 120 in the window.
    EXPECT_TRUE(sameRect(table->cellForRowAtIndexPath(IndexPath{0, 11})->frameInWindow(), Rect{{0, 120}, {200, 40}}));
    table->setContentOffset(plat::Point{0, 5000}); // kept within the content
    EXPECT_EQ(table->contentOffset().y, 1000);
}

TEST_F(TableViewTest, APickedRowReachesTheDelegate)
{
    EXPECT_TRUE(driver.selectRow(table.get(), IndexPath{0, 2}));
    EXPECT_TRUE(driver.selectRow(table.get(), IndexPath{0, 20})); // scrolled to first
    EXPECT_EQ(rows->picked, (std::vector<int>{2, 20}));
    // The second pick replaced the first: one row is selected at a time here.
    EXPECT_EQ(table->indexPathForSelectedRow()->row, 20);
    EXPECT_TRUE(table->cellForRowAtIndexPath(IndexPath{0, 20})->isSelected());
    table->deselectRowAtIndexPath(IndexPath{0, 20}, true);
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(TableViewTest, DeletedRowsMustLeaveTheDataSourceFirst)
{
    // Lets the table take in the 30 rows before one goes, so that 30 less one deletion can be
    // matched with the 29 that the data source then reports.
    shown();
    // The name goes first. The second deletion below skips this step: the data source still
    // reports 29 rows where 28 are due, and the table throws.
    rows->names.erase(rows->names.begin() + 1);
    table->deleteRowsAtIndexPaths({IndexPath{0, 1}}, TableViewRowAnimation::Fade);
    EXPECT_EQ(plat::ui::rowAnimationName(*table->lastRowAnimation()), std::string("fade"));
    EXPECT_EQ(shown(), (std::vector<std::string>{"row 0", "row 2", "row 3", "row 4", "row 5"}));
    // Counts that do not add up are a fault of the caller.
    EXPECT_THROW(table->deleteRowsAtIndexPaths({IndexPath{0, 0}}, TableViewRowAnimation::Left), plat::ui::LayoutError);
}

TEST_F(TableViewTest, RowsInsertedAndDeletedTogetherKeepTheCellsOfTheRest)
{
    shown();
    std::vector<TableViewCell*> before;
    // The cells' addresses are kept to show later that the same objects moved along with their
    // rows.
    for (int r = 0; r < 5; ++r) {
        before.push_back(table->cellForRowAtIndexPath(IndexPath{0, r}));
    }
    table->selectRowByUser(IndexPath{0, 4});
    // Read after the first layout and the selection, so the differences below come from the batch
    // alone.
    const int reloads = table->reloadCount();
    const int batches = table->rowBatchCount();
    const int asked = rows->asked;

    // Row 1 goes and a new row comes in at 3 (counted after the change),
    // named in either order; an inner pair changes nothing by itself.
    rows->names.erase(rows->names.begin() + 1);
    // With "row 1" gone the list runs row 0, row 2, row 3, row 4; putting "new" at 3 pushes "row
    // 4" back to index 4, where it began.
    rows->names.insert(rows->names.begin() + 3, "new");
    table->beginUpdates();
    table->insertRowsAtIndexPaths({IndexPath{0, 3}}, TableViewRowAnimation::Top);
    table->beginUpdates();
    // The deletion's index counts in the rows before the change and the insertion's in the rows
    // after it, so neither depends on which was named first.
    table->deleteRowsAtIndexPaths({IndexPath{0, 1}}, TableViewRowAnimation::Top);
    table->endUpdates();
    EXPECT_EQ(table->rowBatchCount(), batches);
    // The outermost end applies everything gathered as a single batch. The names must already be
    // changed by now, as the counts are compared here.
    table->endUpdates();

    EXPECT_EQ(table->rowBatchCount(), batches + 1);
    const auto& changes = table->lastRowChanges();
    ASSERT_EQ(changes.size(), 2u);
    // Deletions are reported ahead of insertions, though the insertion was announced first.
    EXPECT_TRUE(!changes[0].inserted && changes[0].path == (IndexPath{0, 1}));
    EXPECT_TRUE(changes[1].inserted && changes[1].path == (IndexPath{0, 3}));
    EXPECT_EQ(changes[1].animation, TableViewRowAnimation::Top);
    EXPECT_EQ(table->indexPathForSelectedRow()->row, 4); // "row 4" stayed selected
    EXPECT_EQ(shown(), (std::vector<std::string>{"row 0", "row 2", "row 3", "new", "row 4"}));
    // Only the new row's cell was asked for; the rest moved with their rows.
    EXPECT_EQ(rows->asked, asked + 1);
    EXPECT_EQ(table->reloadCount(), reloads);
    // The cell now at 1 is the one that was at 2, and the cell at 2 was at 3. The cell of "row 4"
    // is back at 4, one row having gone and one come in above it.
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath{0, 0}), before[0]);
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath{0, 1}), before[2]);
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath{0, 2}), before[3]);
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath{0, 4}), before[4]);
    // The moved cell's own idea of its place has to follow too: it was made for row 2.
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath{0, 1})->indexPath()->row, 1);

    // An insertion the data source does not have is the caller's fault; the
    // table then shows what the data source has.
    EXPECT_THROW(table->insertRowsAtIndexPaths({IndexPath{0, 0}}, TableViewRowAnimation::Fade), plat::ui::LayoutError);
    // The data source still has 30 names where one insertion would need 31. The table recovers by
    // one full reload.
    EXPECT_EQ(table->reloadCount(), reloads + 1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"row 0", "row 2", "row 3", "new", "row 4"}));
}

TEST_F(TableViewTest, EmptyAndReloadedTablesShowWhatTheDataSourceHas)
{
    rows->names.clear();
    // Replacing all the names needs no announced changes: a reload drops the old count and asks
    // afresh.
    table->reloadData();
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(table->contentSize().height, 0);
    rows->names = {"only"};
    table->reloadData();
    EXPECT_EQ(shown(), std::vector<std::string>{"only"});
}

TEST_F(TableViewTest, AutomaticRowsAreAsHighAsTheirCellsConstraintsSay)
{
    // A cell whose text, 4 below the top and at least 36 high, sets its
    // height; wrapped at 100 points a line.
    rows->makeCell = []() {
        auto cell = std::make_shared<TableViewCell>(plat::ui::TableViewCellStyle::Default, "row");
        View& content = *cell->contentView();
        auto text = std::make_shared<Label>();
        text->setTag(5);
        text->setNumberOfLines(0);
        text->setFont(plat::ui::Font::system(10));
        content.addSubview(text);
        UiTest::rule(content, *text, Attribute::Left, &content, Attribute::Left, 10);
        UiTest::rule(content, *text, Attribute::Width, nullptr, Attribute::NotAnAttribute, 100);
        UiTest::rule(content, *text, Attribute::Top, &content, Attribute::Top, 4);
        // The height has a lower limit and no upper one, so longer text can push the label past
        // 36.
        UiTest::size(content, *text, Attribute::Height, 36, Relation::GreaterThanOrEqual);
        // Ties the content's lower edge to the text's, 4 below it, which is what makes the cell
        // grow with its label. At 750 it is weaker than a required rule and can give way to one.
        UiTest::rule(content, content, Attribute::Bottom, text.get(), Attribute::Bottom, 4)->setPriority(750);
        return cell;
    };
    rows->names = {"short", std::string(100, 'x'), "short"}; // the middle one: five lines of 12
    table->setRowHeight(TableView::kAutomaticDimension);
    table->reloadData();
    driver.layout();
    // A short text takes the minimum, 4 + 36 + 4 = 44; five lines of 12 take 4 + 60 + 4 = 68. The
    // label's own height is therefore always the row's less 8.
    const double heights[] = {44, 68, 44};
    // Starts at the table's upper edge and adds up the heights so far, giving 100, 144 and 212.
    double y = 100;
    for (int r = 0; r < 3; ++r) {
        TableViewCell* cell = table->cellForRowAtIndexPath(IndexPath{0, r});
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(sameRect(cell->frameInWindow(), Rect{{0, y}, {200, heights[r]}})) << "row " << r;
        EXPECT_TRUE(sameRect(cell->viewWithTag(5)->frame(), Rect{{10, 4}, {100, heights[r] - 8}})) << "row " << r;
        y += heights[r];
    }
}

// Joins the callbacks into one string, each followed by a blank, so their order and number are
// checked in a single comparison.
struct PageWatcher : plat::ui::WebViewDelegate {
    std::string events;
    void webViewDidStartLoad(plat::ui::WebView&) override { events += "start "; }
    void webViewDidFinishLoad(plat::ui::WebView&) override { events += "finish "; }
    void webViewDidFailLoadWithError(plat::ui::WebView&, const plat::Error& error) override
    {
        events += "fail:" + error.localizedDescription() + " ";
    }
};

TEST_F(TableViewTest, APageLoadsWhenItsHostSaysSo)
{
    auto watcher = std::make_shared<PageWatcher>();
    auto web = add<plat::ui::WebView>(root());
    web->setDelegate(watcher);
    EXPECT_FALSE(driver.finishLoad(web.get())); // nothing asked for yet
    // The load stays open until the driver finishes or fails it, so the state in between can be
    // checked.
    web->loadRequest("https://example.test/terms");
    EXPECT_TRUE(web->isLoading());
    EXPECT_EQ(web->requestURL(), "https://example.test/terms");
    EXPECT_TRUE(driver.finishLoad(web.get()));
    web->loadHTMLString("<p>hi</p>", "https://example.test/");
    EXPECT_EQ(web->html(), "<p>hi</p>");
    // The error carries no text of its own, so its description is built from the domain and the
    // code, as the expected events show.
    EXPECT_TRUE(driver.failLoad(web.get(), plat::Error{"NSURLErrorDomain", -1009, {}}));
    EXPECT_EQ(watcher->events, "start finish start fail:The operation couldn't be completed. (NSURLErrorDomain error "
                               "-1009.) ");
    EXPECT_FALSE(web->isLoading());
}

} // namespace
