// The table view: where the cells go in each fill order, which cells exist
// as the view scrolls and how they are reused, what the data source is
// asked, touches on cells, and removing and inserting cells.
#include "extensions/views/TableView.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ScrollViewTestSupport.h"

namespace fw::test {
namespace {

using extension::TableView;
using extension::TableViewCell;
using extension::TableViewDataSource;
using extension::TableViewDelegate;
using Code = EventTouch::EventCode;
using FillOrder = TableView::VerticalFillOrder;

// Cells of one height; reuses what the table frees and makes new ones only
// when there is nothing to reuse.
class Rows : public TableViewDataSource {
public:
    Rows(ssize_t count, float height) : count(count), height(height) {}

    Size tableCellSizeForIndex(TableView*, ssize_t) override
    {
        ++sizeCalls;
        return Size(40, height);
    }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override
    {
        asked.push_back(idx);
        if (std::find(missing.begin(), missing.end(), idx) != missing.end()) {
            return nullptr;
        }
        TableViewCell* cell = table->dequeueCell();
        if (cell) {
            reused.push_back(cell);
            reusedIdx.push_back(cell->getIdx());
        } else {
            cell = TableViewCell::create();
            ++made;
        }
        return cell;
    }
    ssize_t numberOfCellsInTableView(TableView*) override { return count; }

    ssize_t count;
    float height;
    std::vector<ssize_t> asked;
    std::vector<ssize_t> missing;
    std::vector<TableViewCell*> reused;
    std::vector<ssize_t> reusedIdx;
    int made = 0;
    long sizeCalls = 0;
};

struct CellLog : TableViewDelegate {
    void cellTouched(TableView*, TableViewCell* cell) override { note("touched", cell); }
    void cellHighlighted(TableView*, TableViewCell* cell) override { note("highlighted", cell); }
    void cellUnhighlighted(TableView*, TableViewCell* cell) override { note("unhighlighted", cell); }
    void cellWillRecycle(TableView*, TableViewCell* cell) override
    {
        note("recycle", cell);
        recycled.push_back(cell);
    }
    void note(const char* what, TableViewCell* cell) { log.push_back(what + (":" + std::to_string(cell->getIdx()))); }

    std::vector<std::string> log;
    std::vector<TableViewCell*> recycled;
};

// Index and container position of every shown cell, by index.
std::vector<std::pair<ssize_t, Vec2>> shown(TableView* table)
{
    std::vector<std::pair<ssize_t, Vec2>> cells;
    for (TableViewCell* cell : table->getUsedCells()) {
        EXPECT_EQ(cell->getParent(), table->getContainer());
        cells.emplace_back(cell->getIdx(), cell->getPosition());
    }
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return cells;
}

using Shown = std::vector<std::pair<ssize_t, Vec2>>;

class TableViewTest : public ScrollSceneTest {};

TEST_F(TableViewTest, ANewCellHasNoIndex)
{
    TableViewCell* cell = TableViewCell::create();
    EXPECT_EQ(cell->getIdx(), -1);
    cell->setIdx(4);
    cell->reset();
    EXPECT_EQ(cell->getIdx(), -1);
}

TEST_F(TableViewTest, BottomUpAndTopDownPlaceTheCells)
{
    Rows rows(3, 50);
    TableView* table = TableView::create(&rows, Size(40, 100));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getDirection(), ScrollView::Direction::VERTICAL);
    EXPECT_EQ(table->getVerticalFillOrder(), FillOrder::BOTTOM_UP);
    table->reloadData();
    EXPECT_EQ(table->getContentSize(), Size(40, 150));
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -50));
    EXPECT_EQ(shown(table), (Shown{{1, Vec2(0, 50)}, {2, Vec2(0, 100)}}));
    EXPECT_EQ(table->cellAtIndex(0), nullptr);
    EXPECT_EQ(table->cellAtIndex(2)->getAnchorPoint(), Vec2(0, 0));

    table->setVerticalFillOrder(FillOrder::TOP_DOWN);
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -50));
    EXPECT_EQ(shown(table), (Shown{{0, Vec2(0, 100)}, {1, Vec2(0, 50)}}));
}

TEST_F(TableViewTest, SettingTheSameFillOrderDoesNothing)
{
    Rows rows(3, 50);
    CellLog log;
    TableView* table = TableView::create(&rows, Size(40, 100));
    table->setDelegate(&log);
    const size_t asked = rows.asked.size();
    table->setVerticalFillOrder(FillOrder::BOTTOM_UP);
    EXPECT_TRUE(log.log.empty());
    EXPECT_EQ(rows.asked.size(), asked);
    // The other order reloads: every cell is freed and the view refilled.
    table->setVerticalFillOrder(FillOrder::TOP_DOWN);
    EXPECT_EQ(log.log, (std::vector<std::string>{"recycle:1", "recycle:2"}));
    EXPECT_EQ(rows.made, 2);
}

TEST_F(TableViewTest, ScrolledOutCellsAreRecycledAndReused)
{
    // Ten rows of 50 under a view of 100: at the start the top of the list
    // shows, rows 7 to 9 (row 7 just touches the view's lower edge).
    Rows rows(10, 50);
    CellLog log;
    TableView* table = TableView::create(&rows, Size(40, 100));
    table->setDelegate(&log);
    EXPECT_EQ(rows.asked, (std::vector<ssize_t>{7, 8, 9}));
    TableViewCell* nine = table->cellAtIndex(9);
    TableViewCell* eight = table->cellAtIndex(8);

    rows.asked.clear();
    table->setContentOffset(Vec2(0, -300));
    // Freed from the far end inwards, and reused oldest first.
    EXPECT_EQ(log.recycled, (std::vector<TableViewCell*>{nine, eight}));
    // Row 7 stays; only the rows that were not shown are asked for.
    EXPECT_EQ(rows.asked, (std::vector<ssize_t>{5, 6}));
    EXPECT_EQ(rows.reused, (std::vector<TableViewCell*>{nine, eight}));
    EXPECT_EQ(rows.reusedIdx, (std::vector<ssize_t>{-1, -1}));
    EXPECT_EQ(rows.made, 3);
    EXPECT_EQ(shown(table), (Shown{{5, Vec2(0, 250)}, {6, Vec2(0, 300)}, {7, Vec2(0, 350)}}));
    EXPECT_EQ(table->cellAtIndex(8), nullptr);
    EXPECT_EQ(table->cellAtIndex(9), nullptr);
    EXPECT_EQ(table->getContainer()->getChildrenCount(), 3);
}

TEST_F(TableViewTest, ARowWithoutACellStaysEmptyAndIsAskedAgain)
{
    Rows rows(10, 50);
    rows.missing = {8};
    TableView* table = TableView::create(&rows, Size(40, 100));
    EXPECT_EQ(table->cellAtIndex(8), nullptr);
    EXPECT_EQ(shown(table).size(), 2u);
    rows.missing.clear();
    rows.asked.clear();
    table->setContentOffset(Vec2(0, -401));
    EXPECT_EQ(rows.asked, (std::vector<ssize_t>{8}));
    EXPECT_NE(table->cellAtIndex(8), nullptr);
}

TEST_F(TableViewTest, EmptyOrNegativeCountsShowNothing)
{
    for (ssize_t count : {ssize_t{0}, ssize_t{-4}}) {
        Rows rows(count, 50);
        TableView* table = TableView::create(&rows, Size(40, 100));
        table->reloadData();
        EXPECT_EQ(table->getContentSize(), Size(0, 0));
        EXPECT_TRUE(table->getUsedCells().empty());
        EXPECT_TRUE(rows.asked.empty());
        table->updateCellAtIndex(0);
        table->insertCellAtIndex(0);
        table->removeCellAtIndex(0);
        EXPECT_EQ(table->cellIndexAtOffset(Vec2(0, 10)), -1);
    }
    // A count that grew without a reload is held to the measured rows.
    Rows rows(3, 50);
    TableView* table = TableView::create(&rows, Size(40, 100));
    rows.count = 1000;
    table->setContentOffset(Vec2(0, -5000));
    table->updateCellAtIndex(500);
    EXPECT_EQ(table->cellAtIndex(500), nullptr);
}

TEST_F(TableViewTest, HorizontalTablesLayCellsAlongX)
{
    Rows rows(4, 50);
    TableView* table = TableView::create(&rows, Size(60, 30));
    table->setDirection(ScrollView::Direction::HORIZONTAL);
    table->reloadData();
    // Cells are 40 wide in a horizontal table.
    EXPECT_EQ(table->getContentSize(), Size(160, 30));
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
    EXPECT_EQ(shown(table), (Shown{{0, Vec2(0, 0)}, {1, Vec2(40, 0)}}));
}

TEST_F(TableViewTest, RemovingACellRenumbersTheCellsBehindIt)
{
    Rows rows(3, 50);
    CellLog log;
    TableView* table = TableView::create(&rows, Size(40, 100));
    table->setDelegate(&log);
    TableViewCell* two = table->cellAtIndex(2);
    rows.count = 2;
    table->removeCellAtIndex(1);
    EXPECT_EQ(log.log, (std::vector<std::string>{"recycle:1"}));
    EXPECT_EQ(shown(table), (Shown{{1, Vec2(0, 50)}}));
    EXPECT_EQ(table->cellAtIndex(1), two);
    EXPECT_EQ(table->cellAtIndex(2), nullptr);
    EXPECT_EQ(table->getContentSize(), Size(40, 150));
    // Indices that are not shown, or past the end, are ignored.
    table->removeCellAtIndex(0);
    table->removeCellAtIndex(5);
    table->removeCellAtIndex(-1);
    EXPECT_EQ(log.log.size(), 1u);
}

TEST_F(TableViewTest, InsertingACellMovesTheCellsBehindItAlong)
{
    Rows rows(3, 50);
    TableView* table = TableView::create(&rows, Size(40, 100));
    TableViewCell* one = table->cellAtIndex(1);
    TableViewCell* two = table->cellAtIndex(2);
    rows.count = 4;
    table->insertCellAtIndex(1);
    EXPECT_EQ(table->getContentSize(), Size(40, 200));
    EXPECT_EQ(table->cellAtIndex(2), one);
    EXPECT_EQ(table->cellAtIndex(3), two);
    EXPECT_EQ(shown(table), (Shown{{1, Vec2(0, 50)}, {2, Vec2(0, 100)}, {3, Vec2(0, 150)}}));
}

// A table of 10 rows of 10 points under a 40 x 40 view at (10, 10) of the
// scene, scrolled to its top: rows 6 to 9 fill the view.
class TableTouchTest : public ScrollSceneTest {
protected:
    TableView* shownTable()
    {
        TableView* table = TableView::create(&rows, Size(40, 40));
        table->setDelegate(&log);
        table->setPosition(Vec2(10, 10));
        scene->addChild(table);
        return table;
    }

    Rows rows{10, 10};
    CellLog log;
};

TEST_F(TableTouchTest, ATapTouchesTheCellUnderIt)
{
    shownTable();
    Touch touch;
    finger(touch, 0, Code::BEGAN, Vec2(20, 15));
    EXPECT_EQ(log.log, (std::vector<std::string>{"highlighted:6"}));
    finger(touch, 0, Code::ENDED, Vec2(20, 15));
    EXPECT_EQ(log.log, (std::vector<std::string>{"highlighted:6", "unhighlighted:6", "touched:6"}));
}

TEST_F(TableTouchTest, ADragUnhighlightsWithoutATouch)
{
    TableView* table = shownTable();
    Touch touch;
    finger(touch, 0, Code::BEGAN, Vec2(20, 45));
    finger(touch, 0, Code::MOVED, Vec2(20, 45 - below()));
    EXPECT_EQ(log.log, (std::vector<std::string>{"highlighted:9"}));
    finger(touch, 0, Code::MOVED, Vec2(20, 45 - beyond()));
    EXPECT_EQ(log.log, (std::vector<std::string>{"highlighted:9", "unhighlighted:9"}));
    finger(touch, 0, Code::ENDED, Vec2(20, 45 - beyond()));
    EXPECT_EQ(log.log.size(), 2u);
    EXPECT_FALSE(table->isDragging());
}

TEST_F(TableTouchTest, ASecondFingerOrACancelEndsTheHighlight)
{
    shownTable();
    Touch a, b;
    finger(a, 0, Code::BEGAN, Vec2(20, 15));
    finger(b, 1, Code::BEGAN, Vec2(30, 30));
    EXPECT_EQ(log.log, (std::vector<std::string>{"highlighted:6", "unhighlighted:6"}));
    finger(a, 0, Code::ENDED, Vec2(20, 15));
    finger(b, 1, Code::ENDED, Vec2(30, 30));
    EXPECT_EQ(log.log.size(), 2u);

    log.log.clear();
    finger(a, 0, Code::BEGAN, Vec2(20, 25));
    finger(a, 0, Code::CANCELLED, Vec2(20, 25));
    EXPECT_EQ(log.log, (std::vector<std::string>{"highlighted:7", "unhighlighted:7"}));
}

TEST_F(TableTouchTest, ALongFlingKeepsOnlyTheVisibleCells)
{
    // A hundred thousand rows: scrolling through them by programme, frame
    // by frame, touches only the rows that come into view.
    rows.count = 100000;
    TableView* table = shownTable();
    const long measured = rows.sizeCalls;
    for (int frame = 0; frame < 600; ++frame) {
        table->setContentOffset(table->getContentOffset() + Vec2(0, 37));
        frames(1);
        // Four rows fill the view; with both edges on row borders six touch it.
        ASSERT_EQ(table->getContainer()->getChildrenCount(), table->getUsedCells().size());
        ASSERT_LE(table->getUsedCells().size(), 6);
        ASSERT_LE(table->getUsedCells().size() + table->getFreeCells().size(), 12);
    }
    EXPECT_LE(rows.made, 12);
    // Each row that entered was asked for once.
    const std::set<ssize_t> distinct(rows.asked.begin(), rows.asked.end());
    EXPECT_EQ(distinct.size(), rows.asked.size());
    EXPECT_GT(rows.asked.size(), 2000u);
    // Bottom up, no row's size is needed again once measured.
    EXPECT_EQ(rows.sizeCalls, measured);
}

} // namespace
} // namespace fw::test
