// A scroll view that shows a long list of cells along one axis while only
// the visible ones exist as nodes. A data source tells how many cells there
// are, how large each is, and hands out the node for an index; a cell that
// scrolls out of sight goes onto a free list from which the data source
// takes it back (dequeueCell) instead of making a new one.
#pragma once

#include <sys/types.h>

#include <vector>

#include "base/fwVector.h"
#include "extensions/views/ScrollView.h"

namespace fw::extension {

class TableView;

// One row (or column) of a table. Its index is -1 while it is not placed.
class TableViewCell : public Node {
public:
    static TableViewCell* create();

    ssize_t getIdx() const { return _idx; }
    void setIdx(ssize_t idx) { _idx = idx; }
    // Back to -1, as a free cell.
    void reset() { _idx = -1; }

    TableViewCell() = default;

protected:
    ~TableViewCell() override = default;

private:
    ssize_t _idx = -1;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // Without an override every cell takes the default size.
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t idx);
    virtual Size defaultCellSize(TableView*) { return Size::ZERO; }
    // A new cell or one from dequeueCell. Null places nothing at the index.
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
    // A negative count counts as none.
    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual void cellTouched(TableView*, TableViewCell*) {}
    virtual void cellHighlighted(TableView*, TableViewCell*) {}
    virtual void cellUnhighlighted(TableView*, TableViewCell*) {}
    virtual void cellWillRecycle(TableView*, TableViewCell*) {}
};

class TableView : public ScrollView, public ScrollViewDelegate {
public:
    enum class VerticalFillOrder : int {
        TOP_DOWN = 0,
        BOTTOM_UP = 1,
    };

    // Lays the cells out right away. Null when initialisation fails.
    static TableView* create(TableViewDataSource* dataSource, const Size& size);
    static TableView* create(TableViewDataSource* dataSource, const Size& size, Node* container);

    // Vertical, bottom up, its own scroll-view delegate.
    bool initWithViewSize(const Size& size, Node* container = nullptr) override;

    // Neither is owned: the caller keeps them alive as long as the table.
    TableViewDataSource* getDataSource() const { return _dataSource; }
    void setDataSource(TableViewDataSource* source) { _dataSource = source; }
    TableViewDelegate* getDelegate() const { return _tableDelegate; }
    void setDelegate(TableViewDelegate* delegate) { _tableDelegate = delegate; }

    // A change reloads the cells in use.
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return _fillOrder; }

    // Frees every cell, measures the cells anew and fills the view.
    void reloadData();
    // The cell shown at the index; null when none is.
    TableViewCell* cellAtIndex(ssize_t idx);
    // Asks the data source for the cell at a shown index again.
    void updateCellAtIndex(ssize_t idx);
    // After the data source gained a cell at the index.
    void insertCellAtIndex(ssize_t idx);
    // After the data source lost the cell at the index; the content size
    // stays until the next reload or insertion.
    void removeCellAtIndex(ssize_t idx);
    // The oldest free cell, autoreleased; null when there is none.
    TableViewCell* dequeueCell();

    // Sizes the container to the cells.
    void _updateContentSize();

    // Fills the view after every scroll: frees the cells that left it and
    // asks the data source for those that entered.
    void scrollViewDidScroll(ScrollView* view) override;
    void scrollViewDidZoom(ScrollView*) override {}

    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    void handleTouchCancelled(Touch* touch, Event* event) override;

    // The cells shown and the cells waiting for reuse.
    const Vector<TableViewCell*>& getUsedCells() const { return _usedCells; }
    const Vector<TableViewCell*>& getFreeCells() const { return _freeCells; }
    // The index of the cell under a point of the container; -1 past the end.
    ssize_t cellIndexAtOffset(const Vec2& offset);

    TableView();

protected:
    ~TableView() override;

    void computeCellOffsets();
    // How many cells the offsets were measured for.
    ssize_t laidOutCount() const { return static_cast<ssize_t>(_cellOffsets.size()) - 1; }
    // The data source's count, bounded by the measured cells.
    ssize_t cellCount();
    ssize_t cellIndexAtOffset(const Vec2& offset, ssize_t count);
    Vec2 cellStartOffset(ssize_t idx) const;
    Vec2 cellPosition(ssize_t idx);
    ssize_t searchCellIndex(const Vec2& offset) const;
    void placeCell(ssize_t idx, TableViewCell* cell);
    void adoptCell(TableViewCell* cell);
    void recycleCell(TableViewCell* cell);
    bool isIndexUsed(ssize_t idx) const;
    void markUsed(ssize_t idx);
    void markFree(ssize_t idx);
    void sortUsedCells();
    void releasePressedCell();

    TableViewCell* _pressedCell = nullptr;
    VerticalFillOrder _fillOrder = VerticalFillOrder::BOTTOM_UP;
    // The indices of the cells in use, kept sorted: a set that, once it has
    // grown to the visible count, takes and drops indices without allocating.
    std::vector<ssize_t> _usedIndices;
    // _cellOffsets[i] is where cell i starts along the axis; the last entry
    // is the total length.
    std::vector<float> _cellOffsets;
    Vector<TableViewCell*> _usedCells;
    Vector<TableViewCell*> _freeCells;
    TableViewDataSource* _dataSource = nullptr;
    TableViewDelegate* _tableDelegate = nullptr;
    int _laidOutDirection = -1;
    bool _usedCellsUnsorted = false;
};

} // namespace fw::extension
