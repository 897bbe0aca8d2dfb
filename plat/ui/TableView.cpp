/*
 * Shows a window of cells over rows whose counts come from a data source. The layout turns those
 * counts into row positions, recycles cells that scrolled out, asks for missing ones and places
 * them. Shown cells and measured heights are kept in maps keyed by row, so a batch of row changes
 * has to re-key both, and the selection, together with the counts. Counts are read late: a reload
 * only raises a flag, and the count queries, the row rectangle, the end of a batch and the layout
 * act on it before they use the counts.
 */
#include "plat/ui/TableView.h"

#include <algorithm>
#include <cmath>

#include "plat/Log.h"
#include "plat/ui/LayoutEngine.h"

namespace plat::ui {

namespace {
// The system's row height when nothing says otherwise.
constexpr double kDefaultRowHeight = 44.0;
constexpr double kTextInset = 15.0;
constexpr double kValueLabelWidth = 91.0;
// Automatic heights settle once the rows on screen are measured; a few
// rounds cover rows that measuring brings into view.
constexpr int kMeasureRounds = 4;
} // namespace

const char* rowAnimationName(TableViewRowAnimation animation)
{
    switch (animation) {
    case TableViewRowAnimation::Fade:
        return "fade";
    case TableViewRowAnimation::Right:
        return "right";
    case TableViewRowAnimation::Left:
        return "left";
    case TableViewRowAnimation::Top:
        return "top";
    case TableViewRowAnimation::Bottom:
        return "bottom";
    case TableViewRowAnimation::None:
        return "none";
    case TableViewRowAnimation::Middle:
        return "middle";
    case TableViewRowAnimation::Automatic:
        return "automatic";
    }
    // Reached only by a value that matches no enumerator, such as one cast from an integer.
    return "none";
}

// --- Cell ------------------------------------------------------------------

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : _style(style), _reuseIdentifier(std::move(reuseIdentifier)), _contentView(std::make_shared<View>())
{
    // The content view's frame is set by hand, in TableView::layoutSubviews.
    _contentView->setTranslatesAutoresizingMaskIntoConstraints(true);
    addSubview(_contentView);
}

Label& TableViewCell::textLabel()
{
    if (!_textLabel) {
        _textLabel = std::make_shared<Label>();
        _textLabel->setTranslatesAutoresizingMaskIntoConstraints(true);
        _contentView->addSubview(_textLabel);
    }
    return *_textLabel;
}

// Gives null for the default style, so callers have to check the result.
Label* TableViewCell::detailTextLabel()
{
    if (_style == TableViewCellStyle::Default) {
        return nullptr;
    }
    if (!_detailTextLabel) {
        // The first text is made as well, because layoutSubviews places the second one only when
        // the first exists.
        textLabel();
        _detailTextLabel = std::make_shared<Label>();
        _detailTextLabel->setTranslatesAutoresizingMaskIntoConstraints(true);
        _contentView->addSubview(_detailTextLabel);
    }
    return _detailTextLabel.get();
}

// Looks at the direct superview only, so a cell wrapped in another view reports no table.
TableView* TableViewCell::tableView() const
{
    return dynamic_cast<TableView*>(superview());
}

std::optional<IndexPath> TableViewCell::indexPath() const
{
    return tableView() != nullptr ? _indexPath : std::nullopt;
}

// With Value2 and a content view 320 wide, the first text takes 15 to 106, and the second starts
// at 15 + 91 + 6 = 112 and is 320 - 15 - 112 = 193 wide.
void TableViewCell::layoutSubviews()
{
    const Rect b = Rect{{}, _contentView->frame().size};
    const double width = std::max(0.0, b.size.width - 2 * kTextInset);
    if (_textLabel) {
        double textWidth = width;
        if (_detailTextLabel && _style == TableViewCellStyle::Value2) {
            textWidth = std::min(width, kValueLabelWidth);
        }
        _textLabel->setFrame(Rect{{kTextInset, 0}, {textWidth, b.size.height}});
        if (_detailTextLabel) {
            const double left = kTextInset + textWidth + 6;
            _detailTextLabel->setFrame(
                Rect{{left, 0}, {std::max(0.0, b.size.width - kTextInset - left), b.size.height}});
        }
    }
}

// A cell outside a table, or without a row, leaves the tap unhandled by returning false.
bool TableViewCell::handleTap(View*)
{
    TableView* table = tableView();
    if (table == nullptr || !_indexPath) {
        return false;
    }
    table->selectRowByUser(*_indexPath);
    return true;
}

// --- Table -----------------------------------------------------------------

TableView::TableView() = default;

TableView::~TableView() = default;

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource)
{
    _dataSource = std::move(dataSource);
    reloadData();
}

// Takes a finite height from 0 up, or exactly kAutomaticDimension; another value is ignored and
// the old height stays.
void TableView::setRowHeight(double height)
{
    if (std::isfinite(height) && (height >= 0 || height == kAutomaticDimension)) {
        _rowHeight = height;
        setNeedsLayout();
    }
}

// Zero is allowed and means no estimate: heightFor then falls back to kDefaultRowHeight.
void TableView::setEstimatedRowHeight(double height)
{
    if (std::isfinite(height) && height >= 0) {
        _estimatedRowHeight = height;
        setNeedsLayout();
    }
}

// Hands out the cell that was recycled last. It leaves the pool before it is returned, so the same
// cell cannot be given to two rows, and the caller becomes its owner.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    auto it = _pool.find(identifier);
    if (it == _pool.end() || it->second.empty()) {
        return nullptr;
    }
    std::shared_ptr<TableViewCell> cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

void TableView::reloadData()
{
    _needsReload = true;
    setNeedsLayout();
}

// Sends the shown cells to the pool, forgets the measured heights and reads the counts afresh. A
// data source that is gone gives no sections, and a negative count is taken as 0.
void TableView::reloadCounts()
{
    for (auto it = _visible.begin(); it != _visible.end();) {
        // The next position is taken first because recycle erases the current entry, which
        // invalidates its iterator.
        auto next = std::next(it);
        recycle(it->first);
        it = next;
    }
    _counts.clear();
    _measured.clear();
    if (auto ds = _dataSource.lock()) {
        const int sections = std::max(0, ds->numberOfSectionsInTableView(*this));
        for (int s = 0; s < sections; ++s) {
            _counts.push_back(std::max(0, ds->tableViewNumberOfRowsInSection(*this, s)));
        }
    }
    // The selection survives a reload as a position, not as an item: it is dropped only when its
    // section or row is now past the end.
    if (_selected && (_selected->section >= static_cast<int>(_counts.size()) ||
                      _selected->row >= _counts[static_cast<size_t>(_selected->section)])) {
        _selected.reset();
    }
    _needsReload = false;
    ++_reloads;
}

// Pairs may nest; the depth makes only the outermost end apply the gathered changes.
void TableView::beginUpdates()
{
    ++_updateDepth;
}

void TableView::endUpdates()
{
    // An end without a matching begin is ignored, which keeps the depth from going below 0.
    if (_updateDepth == 0) {
        return;
    }
    if (--_updateDepth == 0) {
        applyRowChanges();
    }
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation)
{
    for (const IndexPath& path : paths) {
        _pendingRowChanges.push_back(RowChange{path, true, animation});
    }
    if (_updateDepth == 0) {
        applyRowChanges();
    }
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation)
{
    for (const IndexPath& path : paths) {
        _pendingRowChanges.push_back(RowChange{path, false, animation});
    }
    if (_updateDepth == 0) {
        applyRowChanges();
    }
}

// Checks the batch against the data source's new counts, then works out where each surviving row
// goes and moves cells, heights and selection there. Until the check has passed, the row state is
// left as it was, so a bad batch can still fall back to a full reload.
void TableView::applyRowChanges()
{
    std::vector<RowChange> changes;
    changes.swap(_pendingRowChanges);
    // The partition is stable, so deletions, and insertions after them, keep the order in which
    // they were asked for. The animation remembered below is therefore that of the last insertion,
    // or of the last deletion if nothing was inserted.
    std::stable_partition(changes.begin(), changes.end(), [](const RowChange& c) { return !c.inserted; });
    if (!changes.empty()) {
        _lastRowAnimation = changes.back().animation;
    }
    _lastRowChanges = changes;
    // Counts empty batches and refused ones too, as it comes before the checks.
    ++_rowBatches;
    setNeedsLayout();
    if (_needsReload) {
        // Rows never counted, or a reload already asked for: all are read
        // afresh anyway.
        reloadCounts();
        return;
    }

    const std::vector<int> before = _counts;
    std::vector<int> after;
    if (auto ds = _dataSource.lock()) {
        const int sections = std::max(0, ds->numberOfSectionsInTableView(*this));
        for (int s = 0; s < sections; ++s) {
            after.push_back(std::max(0, ds->tableViewNumberOfRowsInSection(*this, s)));
        }
    }
    // Rows can change only inside existing sections; a different number of sections makes the
    // batch invalid.
    bool valid = after.size() == before.size();
    // Deletions are marked at the old row numbers and insertions at the new ones, so each table of
    // marks is sized by its own counts.
    std::vector<std::vector<char>> deleted(before.size());
    std::vector<std::vector<char>> inserted(before.size());
    for (size_t s = 0; valid && s < before.size(); ++s) {
        deleted[s].assign(static_cast<size_t>(before[s]), 0);
        inserted[s].assign(static_cast<size_t>(after[s]), 0);
    }
    for (const RowChange& change : changes) {
        if (!valid) {
            break;
        }
        const IndexPath& p = change.path;
        std::vector<std::vector<char>>& marks = change.inserted ? inserted : deleted;
        // A path out of range, or one named twice in the same direction, refuses the whole batch.
        // The range tests have to come first, since the last test indexes with the path.
        if (p.section < 0 || p.section >= static_cast<int>(marks.size()) || p.row < 0 ||
            p.row >= static_cast<int>(marks[static_cast<size_t>(p.section)].size()) ||
            marks[static_cast<size_t>(p.section)][static_cast<size_t>(p.row)] != 0) {
            valid = false;
            break;
        }
        marks[static_cast<size_t>(p.section)][static_cast<size_t>(p.row)] = 1;
    }
    for (size_t s = 0; valid && s < before.size(); ++s) {
        const auto gone = std::count(deleted[s].begin(), deleted[s].end(), 1);
        const auto added = std::count(inserted[s].begin(), inserted[s].end(), 1);
        // For example, 5 rows with 2 deleted and 1 inserted must leave 5 - 2 + 1 = 4.
        valid = before[s] - gone + added == after[s];
    }
    if (!valid) {
        // The reload comes before the throw, so the table already holds fresh counts when the
        // exception leaves.
        reloadCounts();
        plat::log("TableView: invalid update: the data source's row counts do not match the rows inserted and "
                  "deleted");
        if (LayoutEngine::failsLoudly()) {
            throw LayoutError("table view: the row counts after inserting and deleting rows do not match the "
                              "data source");
        }
        return;
    }

    // Where each row that stays goes: the rows after the changes, less the
    // inserted ones, are the rows before, less the deleted ones, in order.
    std::vector<std::vector<int>> movedTo(before.size());
    // Walks the new rows, skipping inserted ones, while old steps over deleted ones; -1 marks a
    // row that goes away. With 5 rows, deleting row 1 and inserting at row 0 gives {1, -1, 2, 3,
    // 4}.
    for (size_t s = 0; s < before.size(); ++s) {
        movedTo[s].assign(static_cast<size_t>(before[s]), -1);
        size_t old = 0;
        for (int row = 0; row < after[s]; ++row) {
            if (inserted[s][static_cast<size_t>(row)] != 0) {
                continue;
            }
            while (old < deleted[s].size() && deleted[s][old] != 0) {
                ++old;
            }
            if (old == deleted[s].size()) {
                break; // the counts were checked: never reached
            }
            movedTo[s][old++] = row;
        }
    }
    // Gives nothing for a deleted row or for a path outside the old counts, so either is dropped
    // by the callers below.
    auto moved = [&movedTo](const IndexPath& p) -> std::optional<IndexPath> {
        if (p.section < 0 || p.section >= static_cast<int>(movedTo.size()) || p.row < 0 ||
            p.row >= static_cast<int>(movedTo[static_cast<size_t>(p.section)].size())) {
            return std::nullopt;
        }
        const int row = movedTo[static_cast<size_t>(p.section)][static_cast<size_t>(p.row)];
        return row < 0 ? std::nullopt : std::optional<IndexPath>(IndexPath{p.section, row});
    };
    // A new map is filled because old and new paths overlap: when row 0 moves to row 1, the old
    // row 1 may still be under that key.
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible;
    for (const auto& [path, cell] : _visible) {
        if (auto to = moved(path)) {
            cell->_indexPath = *to;
            visible.emplace(*to, cell);
        } else {
            // recycleCell is used rather than recycle, which would erase from the map being
            // walked.
            recycleCell(cell);
        }
    }
    _visible.swap(visible);
    // Heights move with their rows, so a row that stays need not fall back to the estimate.
    std::map<IndexPath, double> measured;
    for (const auto& [path, height] : _measured) {
        if (auto to = moved(path)) {
            measured.emplace(*to, height);
        }
    }
    _measured.swap(measured);
    if (_selected) {
        // A deleted selected row leaves nothing selected.
        _selected = moved(*_selected);
    }
    _counts = after;
}

int TableView::numberOfSections()
{
    if (_needsReload) {
        reloadCounts();
    }
    return static_cast<int>(_counts.size());
}

int TableView::numberOfRowsInSection(int section)
{
    if (_needsReload) {
        reloadCounts();
    }
    return section >= 0 && section < static_cast<int>(_counts.size()) ? _counts[static_cast<size_t>(section)] : 0;
}

// Uses the counts as they stand, so a caller has to settle a pending reload first.
std::vector<IndexPath> TableView::allRows() const
{
    std::vector<IndexPath> rows;
    for (size_t s = 0; s < _counts.size(); ++s) {
        for (int r = 0; r < _counts[s]; ++r) {
            rows.push_back(IndexPath{static_cast<int>(s), r});
        }
    }
    return rows;
}

// The delegate's height wins, with a negative one taken as 0; then comes a fixed row height, then
// the height measured from the cell, then the estimate, and last the default.
double TableView::heightFor(const IndexPath& path) const
{
    if (auto d = _delegate.lock()) {
        if (auto h = d->tableViewHeightForRowAtIndexPath(const_cast<TableView&>(*this), path)) {
            return std::max(0.0, *h);
        }
    }
    if (_rowHeight >= 0) {
        return _rowHeight;
    }
    if (auto it = _measured.find(path); it != _measured.end()) {
        return it->second;
    }
    return _estimatedRowHeight > 0 ? _estimatedRowHeight : kDefaultRowHeight;
}

// Adds up the heights of the rows above, so the cost grows with the row's position: after rows of
// 44 and 60, the third starts at 104. With automatic heights the result can shift as more rows are
// measured. An unknown path gives a default Rect.
Rect TableView::rectForRowAtIndexPath(const IndexPath& path)
{
    if (_needsReload) {
        reloadCounts();
    }
    double y = 0.0;
    for (const IndexPath& p : allRows()) {
        const double h = heightFor(p);
        if (p == path) {
            return Rect{{0, y}, {frame().size.width, h}};
        }
        y += h;
    }
    return Rect{};
}

void TableView::recycle(const IndexPath& path)
{
    auto it = _visible.find(path);
    if (it == _visible.end()) {
        return;
    }
    std::shared_ptr<TableViewCell> cell = it->second;
    // The path may refer to the key inside this entry, as in reloadCounts, so it must not be read
    // after the erase. The copied pointer keeps the cell alive.
    _visible.erase(it);
    recycleCell(cell);
}

// Clears the row and selection so that the cell carries neither to its next use. A cell without a
// reuse identifier is not pooled and lives on only if someone else holds it.
void TableView::recycleCell(const std::shared_ptr<TableViewCell>& cell)
{
    cell->removeFromSuperview();
    cell->_indexPath.reset();
    cell->_selected = false;
    if (!cell->reuseIdentifier().empty()) {
        _pool[cell->reuseIdentifier()].push_back(cell);
    }
}

// Each round places the rows with the heights known so far, swaps cells to match what is on screen
// and measures them; a changed height moves the rows below and so calls for another round.
void TableView::layoutSubviews()
{
    if (_needsReload) {
        reloadCounts();
    }
    auto ds = _dataSource.lock();
    const double width = frame().size.width;
    const double top = contentOffset().y;
    const double bottom = top + frame().size.height;
    const std::vector<IndexPath> rows = ds ? allRows() : std::vector<IndexPath>();
    // One entry more than there are rows: row i spans ys[i] to ys[i + 1], and the last entry is
    // the content height, 0 without rows.
    std::vector<double> ys(rows.size() + 1, 0.0);
    for (int round = 0; round < kMeasureRounds; ++round) {
        for (size_t i = 0; i < rows.size(); ++i) {
            ys[i + 1] = ys[i] + heightFor(rows[i]);
        }
        std::map<IndexPath, size_t> onScreen;
        for (size_t i = 0; i < rows.size(); ++i) {
            // Rows that only touch an edge are left out. With rows of 44, a top of 100 and a
            // bottom of 188, rows 2 to 4 are shown; row 1 ends at 88.
            if (ys[i + 1] > top && ys[i] < bottom) {
                onScreen[rows[i]] = i;
            }
        }
        // Cells that left the screen wait to be reused before new ones are
        // asked for.
        std::vector<IndexPath> gone;
        // Paths are gathered first because recycle erases from the map this loop walks.
        for (const auto& entry : _visible) {
            if (!onScreen.count(entry.first)) {
                gone.push_back(entry.first);
            }
        }
        for (const IndexPath& path : gone) {
            recycle(path);
        }
        bool changed = false;
        for (const auto& [path, i] : onScreen) {
            auto it = _visible.find(path);
            if (it == _visible.end()) {
                // The data source is not null here: without one there are no rows, and so nothing
                // on screen.
                std::shared_ptr<TableViewCell> cell = ds->tableViewCellForRowAtIndexPath(*this, path);
                if (!cell) {
                    plat::log("TableView: the data source gave no cell for row %d of section %d", path.row,
                              path.section);
                    // The row keeps its space but has no cell, and the placing loop below skips
                    // it.
                    continue;
                }
                it = _visible.emplace(path, std::move(cell)).first;
            }
            if (_rowHeight == kAutomaticDimension) {
                const double h = it->second->contentView()->fittingHeight(width);
                auto m = _measured.find(path);
                // The small tolerance keeps rounding noise from starting another round.
                if (m == _measured.end() || std::fabs(m->second - h) > 1e-9) {
                    _measured[path] = h;
                    changed = true;
                }
            }
        }
        if (!changed) {
            break;
        }
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        auto it = _visible.find(rows[i]);
        if (it == _visible.end()) {
            continue;
        }
        const std::shared_ptr<TableViewCell> cell = it->second;
        // Taken from the positions rather than from heightFor, so neighbouring frames meet without
        // gaps or overlaps.
        const double h = ys[i + 1] - ys[i];
        cell->_indexPath = rows[i];
        cell->_selected = _selected && *_selected == rows[i];
        cell->setFrame(Rect{{0, ys[i]}, {width, h}});
        cell->_contentView->setFrame(Rect{{0, 0}, {width, h}});
        // Cells that stayed are already subviews; new and reused ones are added here.
        if (cell->superview() != this) {
            addSubview(cell);
        }
    }
    setContentSize(Size{width, ys.back()});
}

// The pointers do not own the cells, so they are not for keeping across a layout or reload.
std::vector<TableViewCell*> TableView::visibleCells() const
{
    std::vector<TableViewCell*> cells;
    for (const auto& entry : _visible) {
        cells.push_back(entry.second.get());
    }
    return cells;
}

// Null for a row that has no cell at present, even if the row exists.
TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& path) const
{
    auto it = _visible.find(path);
    return it == _visible.end() ? nullptr : it->second.get();
}

// The old cell is cleared before the new one is set, so picking the selected row again leaves it
// selected. The delegate is told last and can therefore read the new selection or undo it.
void TableView::selectRowByUser(const IndexPath& path)
{
    if (_selected) {
        if (TableViewCell* old = cellForRowAtIndexPath(*_selected)) {
            old->_selected = false;
        }
    }
    _selected = path;
    if (TableViewCell* cell = cellForRowAtIndexPath(path)) {
        cell->_selected = true;
    }
    if (auto d = _delegate.lock()) {
        d->tableViewDidSelectRowAtIndexPath(*this, path);
    }
}

void TableView::deselectRowAtIndexPath(const IndexPath& path, bool)
{
    if (_selected && *_selected == path) {
        _selected.reset();
    }
    // The cell's own flag is cleared even when the path is not the table's selection, as
    // setSelected can set it independently.
    if (TableViewCell* cell = cellForRowAtIndexPath(path)) {
        cell->_selected = false;
    }
}

} // namespace plat::ui
