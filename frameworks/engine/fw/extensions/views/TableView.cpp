/*
 * Lays out a long run of cells along one axis and keeps nodes only for the indices in view.
 * computeCellOffsets turns the data source's sizes into running start offsets, _updateContentSize
 * sizes the container from their total, and scrollViewDidScroll searches them for the first and
 * last visible index. It then recycles cells outside that range and asks the data source for the
 * ones not yet in use. _usedCells and _usedIndices describe the same cells, so they must change
 * together. A change in the data needs reloadData, insertCellAtIndex or removeCellAtIndex, because
 * lookups stay bounded by the last measurement.
 */
#include "extensions/views/TableView.h"

#include <algorithm>
#include <new>

#include "base/Touch.h"
#include "base/fwCreate.h"

namespace fw::extension {

TableViewCell* TableViewCell::create()
{
    return createInitialized<TableViewCell>(&TableViewCell::init);
}

Size TableViewDataSource::tableCellSizeForIndex(TableView* table, ssize_t)
{
    return defaultCellSize(table);
}

TableView::TableView() = default;

// The cell lists release their cells; the container goes with the scroll view.
TableView::~TableView() = default;

TableView* TableView::create(TableViewDataSource* dataSource, const Size& size)
{
    return create(dataSource, size, nullptr);
}

TableView* TableView::create(TableViewDataSource* dataSource, const Size& size, Node* container)
{
    // The order matters: initialisation sets the direction along which cells are measured,
    // measuring needs the data source, and the content size is read from the last measured offset.
    return createInitialized<TableView>([&](TableView* table) {
        if (!table->initWithViewSize(size, container)) {
            return false;
        }
        table->setDataSource(dataSource);
        table->computeCellOffsets();
        table->_updateContentSize();
        return true;
    });
}

bool TableView::initWithViewSize(const Size& size, Node* container)
{
    if (!ScrollView::initWithViewSize(size, container)) {
        return false;
    }
    _usedIndices.clear();
    _fillOrder = VerticalFillOrder::BOTTOM_UP;
    setDirection(Direction::VERTICAL);
    // The qualified call is needed because TableView's own setDelegate stores the table delegate
    // instead. With the table as its own scroll delegate, scrolling reaches scrollViewDidScroll,
    // which passes it on to the table delegate.
    ScrollView::setDelegate(this);
    return true;
}

void TableView::setVerticalFillOrder(VerticalFillOrder order)
{
    if (_fillOrder == order) {
        return;
    }
    _fillOrder = order;
    // With no cells in use there is nothing to move; the next fill reads the new order.
    if (!_usedCells.empty()) {
        reloadData();
    }
}

ssize_t TableView::cellCount()
{
    if (!_dataSource) {
        return 0;
    }
    // Never more than were measured: a data source that grew without a
    // reload must not send a lookup past the offsets.
    const ssize_t count = _dataSource->numberOfCellsInTableView(this);
    // Before the first measurement laidOutCount() is -1, so the outer max is what turns the result
    // into 0.
    return std::max<ssize_t>(0, std::min(count, laidOutCount()));
}

void TableView::computeCellOffsets()
{
    ssize_t count = _dataSource ? _dataSource->numberOfCellsInTableView(this) : 0;
    count = std::max<ssize_t>(count, 0);
    // One entry more than there are cells, so that cell i always ends at entry i + 1. Sizes 40, 60
    // and 50 give 0, 40, 100, 150. With no cells a single 0 remains and laidOutCount() is 0.
    _cellOffsets.assign(static_cast<size_t>(count) + 1, 0.0f);
    const bool horizontal = getDirection() == Direction::HORIZONTAL;
    float sum = 0.0f;
    for (ssize_t i = 0; i < count; ++i) {
        _cellOffsets[static_cast<size_t>(i)] = sum;
        const Size cell = _dataSource->tableCellSizeForIndex(this, i);
        sum += horizontal ? cell.width : cell.height;
    }
    _cellOffsets[static_cast<size_t>(count)] = sum;
}

void TableView::_updateContentSize()
{
    const ssize_t count = laidOutCount();
    Size size;
    if (count > 0) {
        const float length = _cellOffsets[static_cast<size_t>(count)];
        size = getDirection() == Direction::HORIZONTAL ? Size(length, _viewSize.height) : Size(_viewSize.width, length);
    }
    setContentSize(size);

    // The offset is only placed when the direction differs from the one last laid out. reloadData
    // forces this by storing -1 first, while an insertion in the same direction keeps the user's
    // scroll position.
    if (_laidOutDirection != static_cast<int>(getDirection())) {
        if (getDirection() == Direction::HORIZONTAL) {
            setContentOffset(Vec2(0.0f, 0.0f));
        } else {
            setContentOffset(Vec2(0.0f, minContainerOffset().y));
        }
        _laidOutDirection = static_cast<int>(getDirection());
    }
}

Vec2 TableView::cellStartOffset(ssize_t idx) const
{
    const float start = _cellOffsets[static_cast<size_t>(idx)];
    return getDirection() == Direction::HORIZONTAL ? Vec2(start, 0.0f) : Vec2(0.0f, start);
}

Vec2 TableView::cellPosition(ssize_t idx)
{
    Vec2 position = cellStartOffset(idx);
    // Offsets count from the first cell, but y grows upwards and a cell is anchored at its lower
    // left corner. In a container 300 high, a cell starting at 100 and 80 high therefore gets y =
    // 300 - 100 - 80 = 120.
    if (_fillOrder == VerticalFillOrder::TOP_DOWN) {
        position.y =
            _container->getContentSize().height - position.y - _dataSource->tableCellSizeForIndex(this, idx).height;
    }
    return position;
}

// Binary search for the cell whose span holds the coordinate. Both ends of a span are included, so
// on a shared border the cell probed first wins: with offsets 0, 40, 80, 120, a search for 40
// probes cell 1 first and returns 1. A coordinate before the first cell gives 0, one past the last
// gives -1.
ssize_t TableView::searchCellIndex(const Vec2& offset) const
{
    const ssize_t count = laidOutCount();
    if (count <= 0) {
        return 0;
    }
    const float search = getDirection() == Direction::HORIZONTAL ? offset.x : offset.y;
    ssize_t low = 0;
    ssize_t high = count - 1;
    while (high >= low) {
        const ssize_t mid = low + (high - low) / 2;
        const float start = _cellOffsets[static_cast<size_t>(mid)];
        const float end = _cellOffsets[static_cast<size_t>(mid) + 1];
        if (search >= start && search <= end) {
            return mid;
        }
        if (search < start) {
            high = mid - 1;
        } else {
            low = mid + 1;
        }
    }
    return low <= 0 ? 0 : -1;
}

ssize_t TableView::cellIndexAtOffset(const Vec2& offset)
{
    return cellIndexAtOffset(offset, cellCount());
}

ssize_t TableView::cellIndexAtOffset(const Vec2& offset, ssize_t count)
{
    Vec2 at = offset;
    // Mirrors the point into distance from the top, the way the offsets are measured: y 250 in a
    // container 300 high becomes 50.
    if (_fillOrder == VerticalFillOrder::TOP_DOWN) {
        at.y = _container->getContentSize().height - at.y;
    }
    ssize_t index = searchCellIndex(at);
    if (index == -1) {
        return -1;
    }
    index = std::max<ssize_t>(index, 0);
    return index < count ? index : -1;
}

bool TableView::isIndexUsed(ssize_t idx) const
{
    return std::binary_search(_usedIndices.begin(), _usedIndices.end(), idx);
}

void TableView::markUsed(ssize_t idx)
{
    // Inserting at the lower bound keeps the list sorted and free of duplicates, which the binary
    // search in isIndexUsed depends on.
    auto at = std::lower_bound(_usedIndices.begin(), _usedIndices.end(), idx);
    if (at == _usedIndices.end() || *at != idx) {
        _usedIndices.insert(at, idx);
    }
}

void TableView::markFree(ssize_t idx)
{
    auto at = std::lower_bound(_usedIndices.begin(), _usedIndices.end(), idx);
    if (at != _usedIndices.end() && *at == idx) {
        _usedIndices.erase(at);
    }
}

void TableView::sortUsedCells()
{
    if (_usedCellsUnsorted) {
        _usedCellsUnsorted = false;
        std::sort(_usedCells.begin(), _usedCells.end(),
                  [](TableViewCell* a, TableViewCell* b) { return a->getIdx() < b->getIdx(); });
    }
}

TableViewCell* TableView::cellAtIndex(ssize_t idx)
{
    // The cheap index lookup settles the common miss; the walk below then works whether or not the
    // used cells are sorted.
    if (!isIndexUsed(idx)) {
        return nullptr;
    }
    for (TableViewCell* cell : _usedCells) {
        if (cell->getIdx() == idx) {
            return cell;
        }
    }
    return nullptr;
}

void TableView::placeCell(ssize_t idx, TableViewCell* cell)
{
    cell->setAnchorPoint(Vec2(0.0f, 0.0f));
    cell->setPosition(cellPosition(idx));
    cell->setIdx(idx);
}

void TableView::adoptCell(TableViewCell* cell)
{
    if (cell->getParent() != _container) {
        _container->addChild(cell);
    }
    _usedCells.pushBack(cell);
    markUsed(cell->getIdx());
    _usedCellsUnsorted = true;
}

void TableView::recycleCell(TableViewCell* cell)
{
    // Ends the press while the cell still has its index, so the delegate hears of the unhighlight
    // before the recycling and no pressed pointer to a free cell remains.
    if (cell == _pressedCell) {
        releasePressedCell();
    }
    if (_tableDelegate) {
        _tableDelegate->cellWillRecycle(this, cell);
    }
    // Onto the free list first: that reference keeps the cell alive while
    // the used list and the container let go of it.
    _freeCells.pushBack(cell);
    _usedCells.eraseObject(cell);
    _usedCellsUnsorted = true;
    // Has to come before reset(), which overwrites the index with -1.
    markFree(cell->getIdx());
    cell->reset();
    if (cell->getParent() == _container) {
        _container->removeChild(cell, true);
    }
}

void TableView::releasePressedCell()
{
    if (_pressedCell && _tableDelegate) {
        _tableDelegate->cellUnhighlighted(this, _pressedCell);
    }
    _pressedCell = nullptr;
}

TableViewCell* TableView::dequeueCell()
{
    if (_freeCells.empty()) {
        return nullptr;
    }
    TableViewCell* cell = _freeCells.front();
    // Erasing the cell drops the free list's reference; the autoreleased one keeps it alive until
    // the data source has returned it and the container has taken it.
    cell->retain();
    cell->autorelease();
    _freeCells.erase(0);
    return cell;
}

void TableView::updateCellAtIndex(ssize_t idx)
{
    if (idx < 0 || !_dataSource) {
        return;
    }
    const ssize_t count = cellCount();
    if (count == 0 || idx >= count) {
        return;
    }
    // Recycled before the data source is asked, so that dequeueCell can already hand this node out
    // again.
    if (TableViewCell* shown = cellAtIndex(idx)) {
        recycleCell(shown);
    }
    TableViewCell* cell = _dataSource->tableCellAtIndex(this, idx);
    // A data source that has no cell for the index leaves the place empty;
    // the next scroll asks again.
    if (!cell) {
        return;
    }
    // Placing comes first because adoptCell records the index that placeCell sets.
    placeCell(idx, cell);
    adoptCell(cell);
}

void TableView::insertCellAtIndex(ssize_t idx)
{
    if (idx < 0 || !_dataSource) {
        return;
    }
    // Takes the data source's own count, since cellCount() is still bounded by the measurement
    // from before the insertion.
    const ssize_t count = std::max<ssize_t>(0, _dataSource->numberOfCellsInTableView(this));
    if (count == 0 || idx >= count) {
        return;
    }
    // Measured first, so that every cell lands where the new data puts it.
    computeCellOffsets();
    _updateContentSize();
    sortUsedCells();
    // Makes room for the new index: with 3, 4 and 5 shown, an insertion at 4 renumbers them to 3,
    // 5 and 6. The index set is rebuilt afterwards from the new numbers.
    for (TableViewCell* cell : _usedCells) {
        if (cell->getIdx() >= idx) {
            cell->setIdx(cell->getIdx() + 1);
        }
    }
    _usedIndices.clear();
    for (TableViewCell* cell : _usedCells) {
        // The container may have grown: every shown cell is placed anew.
        if (cell->getIdx() < laidOutCount()) {
            placeCell(cell->getIdx(), cell);
        }
        markUsed(cell->getIdx());
    }
    // A shifted cell that now lies past the end waits for the next scroll
    // to be freed; the new one takes the index.
    if (TableViewCell* cell = _dataSource->tableCellAtIndex(this, idx)) {
        placeCell(idx, cell);
        adoptCell(cell);
    }
}

void TableView::removeCellAtIndex(ssize_t idx)
{
    if (idx < 0 || !_dataSource) {
        return;
    }
    const ssize_t count = _dataSource->numberOfCellsInTableView(this);
    if (count <= 0 || idx >= count) {
        return;
    }
    TableViewCell* cell = cellAtIndex(idx);
    if (!cell) {
        return;
    }
    sortUsedCells();
    // Taken before recycling: once the cell is erased, the same position holds the first cell
    // behind it.
    const ptrdiff_t place = _usedCells.getIndex(cell);
    recycleCell(cell);
    // recycleCell raised the flag, but erasing from a sorted list leaves it sorted.
    _usedCellsUnsorted = false;
    computeCellOffsets();
    // Must run in ascending order. With 5 and 6 behind a removed 4, the first step frees 5 and
    // marks 4, the second frees 6 and marks 5. The other way round, 5 would be marked first and
    // then freed while a cell still holds it.
    for (ptrdiff_t i = place; i < _usedCells.size(); ++i) {
        TableViewCell* behind = _usedCells.at(i);
        markFree(behind->getIdx());
        const ssize_t moved = behind->getIdx() - 1;
        // Past the new end there is no place to move to; the next scroll
        // frees the cell.
        if (moved < laidOutCount()) {
            placeCell(moved, behind);
        } else {
            behind->setIdx(moved);
        }
        markUsed(moved);
    }
}

void TableView::reloadData()
{
    _laidOutDirection = -1;
    releasePressedCell();
    // Repeats the steps of recycleCell because that method erases from the very list being walked
    // here; the list is cleared in one go afterwards.
    for (TableViewCell* cell : _usedCells) {
        if (_tableDelegate) {
            _tableDelegate->cellWillRecycle(this, cell);
        }
        _freeCells.pushBack(cell);
        cell->reset();
        if (cell->getParent() == _container) {
            _container->removeChild(cell, true);
        }
    }
    _usedIndices.clear();
    _usedCells.clear();
    _usedCellsUnsorted = false;
    computeCellOffsets();
    _updateContentSize();
    if (laidOutCount() > 0) {
        scrollViewDidScroll(this);
    }
}

void TableView::scrollViewDidScroll(ScrollView*)
{
    const ssize_t count = cellCount();
    if (count == 0) {
        return;
    }
    sortUsedCells();
    if (_tableDelegate) {
        _tableDelegate->scrollViewDidScroll(this);
    }

    const float scaleX = _container->getScaleX();
    const float scaleY = _container->getScaleY();
    // The negated content offset is the view's lower left corner in the container. Top down, the
    // first visible cell is at the upper edge, so the view height is added for the start and taken
    // off again for the end. With ten cells of 100, a view 200 high and a content offset of -800,
    // y is 1000 and then 800, mirrored to 0 and 200, which finds cells 0 to 1.
    Vec2 offset = getContentOffset() * -1.0f;
    if (_fillOrder == VerticalFillOrder::TOP_DOWN) {
        offset.y += _viewSize.height / scaleY;
    }
    ssize_t startIdx = cellIndexAtOffset(offset, count);
    // The view's edge can lie past the last cell; the range is then held at the last index.
    if (startIdx == -1) {
        startIdx = count - 1;
    }
    if (_fillOrder == VerticalFillOrder::TOP_DOWN) {
        offset.y -= _viewSize.height / scaleY;
    } else {
        offset.y += _viewSize.height / scaleY;
    }
    offset.x += _viewSize.width / scaleX;
    ssize_t endIdx = cellIndexAtOffset(offset, count);
    if (endIdx == -1) {
        endIdx = count - 1;
    }

    while (!_usedCells.empty() && _usedCells.front()->getIdx() < startIdx) {
        recycleCell(_usedCells.front());
    }
    const ssize_t last = std::max<ssize_t>(count - 1, 0);
    while (!_usedCells.empty()) {
        const ssize_t idx = _usedCells.back()->getIdx();
        if (idx > last || idx <= endIdx) {
            break;
        }
        recycleCell(_usedCells.back());
    }
    for (ssize_t i = startIdx; i <= endIdx; ++i) {
        if (!isIndexUsed(i)) {
            updateCellAtIndex(i);
        }
    }
}

// ------------------------------------------------------------------ touches

bool TableView::handleTouchBegan(Touch* touch, Event* event)
{
    if (!isVisible() || !hasVisibleParents()) {
        return false;
    }
    const bool taken = ScrollView::handleTouchBegan(touch, event);
    // A refused touch never presses a cell.
    if (!taken) {
        return false;
    }
    // Only a lone touch presses a cell; a further finger ends the press.
    if (_activeTouches.size() == 1) {
        const ssize_t idx = cellIndexAtOffset(_container->convertTouchToNodeSpace(touch));
        _pressedCell = idx == -1 ? nullptr : cellAtIndex(idx);
        if (_pressedCell && _tableDelegate) {
            _tableDelegate->cellHighlighted(this, _pressedCell);
        }
    } else {
        releasePressedCell();
    }
    return true;
}

void TableView::handleTouchMoved(Touch* touch, Event* event)
{
    // The base class goes first so that isTouchMoved() takes this move into account. A drag ends
    // the press, so lifting the finger later reports no touched cell.
    ScrollView::handleTouchMoved(touch, event);
    if (_pressedCell && isTouchMoved()) {
        releasePressedCell();
    }
}

void TableView::handleTouchEnded(Touch* touch, Event* event)
{
    if (!isVisible()) {
        return;
    }
    if (_pressedCell) {
        TableViewCell* cell = _pressedCell;
        // Cleared before the delegate is called, so that a reload from within a callback does not
        // report the unhighlight a second time.
        _pressedCell = nullptr;
        Rect box = getBoundingBox();
        if (Node* parent = getParent()) {
            // The touch location is compared in world space, so the box's origin is moved there
            // from the parent's space.
            box.origin = parent->convertToWorldSpace(box.origin);
        }
        if (_tableDelegate) {
            // The highlight always ends; only a touch that ends on the table
            // counts as a touch on the cell.
            _tableDelegate->cellUnhighlighted(this, cell);
            if (box.containsPoint(touch->getLocation())) {
                _tableDelegate->cellTouched(this, cell);
            }
        }
    }
    ScrollView::handleTouchEnded(touch, event);
}

void TableView::handleTouchCancelled(Touch* touch, Event* event)
{
    ScrollView::handleTouchCancelled(touch, event);
    releasePressedCell();
}

} // namespace fw::extension
