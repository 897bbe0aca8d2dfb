// A scrolling list of rows in sections. A data source tells it how many rows
// there are and makes the cell of each row as it comes into view (cells that
// leave it wait to be reused by their identifier); a delegate may size rows
// and hears of rows the player picks. Rows are as high as the table's row
// height, or as their cells' constraints make them when it is automatic.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plat/ui/Label.h"
#include "plat/ui/ScrollView.h"

namespace plat::ui {

struct IndexPath {
    int section = 0;
    int row = 0;
};

inline bool operator==(const IndexPath& a, const IndexPath& b)
{
    return a.section == b.section && a.row == b.row;
}

inline bool operator<(const IndexPath& a, const IndexPath& b)
{
    return a.section != b.section ? a.section < b.section : a.row < b.row;
}

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellSeparatorStyle { None, SingleLine };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };

const char* rowAnimationName(TableViewRowAnimation animation);

class TableView;

class TableViewCell : public View {
public:
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {});

    TableViewCellStyle style() const { return _style; }
    const std::string& reuseIdentifier() const { return _reuseIdentifier; }
    // What the cell shows goes in here; it fills the cell.
    const std::shared_ptr<View>& contentView() const { return _contentView; }
    // Made on first use inside the content view.
    Label& textLabel();
    // Styles other than the default have a second text.
    Label* detailTextLabel();

    TableViewCellSelectionStyle selectionStyle() const { return _selectionStyle; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { _selectionStyle = style; }
    bool isSelected() const { return _selected; }
    void setSelected(bool selected) { _selected = selected; }

    // The table showing it and its row there, while it is shown.
    TableView* tableView() const;
    std::optional<IndexPath> indexPath() const;

    // Called before the cell is handed out again.
    virtual void prepareForReuse() {}

    bool isLayoutRoot() const override { return true; }
    void layoutSubviews() override;
    bool handleTap(View* hit) override;

private:
    friend class TableView;
    TableViewCellStyle _style;
    std::string _reuseIdentifier;
    std::shared_ptr<View> _contentView;
    std::shared_ptr<Label> _textLabel;
    std::shared_ptr<Label> _detailTextLabel;
    TableViewCellSelectionStyle _selectionStyle = TableViewCellSelectionStyle::Default;
    bool _selected = false;
    std::optional<IndexPath> _indexPath;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int tableViewNumberOfRowsInSection(TableView& table, int section) = 0;
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const IndexPath& path) = 0;
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    // Nothing leaves the row as high as the table says.
    virtual std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, const IndexPath&)
    {
        return std::nullopt;
    }
    virtual void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath&) {}
};

class TableView : public ScrollView {
public:
    // A row height that lets each cell's constraints size it.
    static constexpr double kAutomaticDimension = -1.0;

    TableView();
    ~TableView() override;

    // Both are held weakly: usually the view or screen that owns the table.
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate) { _delegate = std::move(delegate); }

    double rowHeight() const { return _rowHeight; }
    void setRowHeight(double height);
    // What rows not yet measured count as while heights are automatic.
    double estimatedRowHeight() const { return _estimatedRowHeight; }
    void setEstimatedRowHeight(double height);
    TableViewCellSeparatorStyle separatorStyle() const { return _separatorStyle; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style) { _separatorStyle = style; }

    // A cell waiting to be reused, or null.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // Asks the data source again on the next layout.
    void reloadData();

    // Rows inserted and deleted between these two calls change together, at
    // the outermost end: deleted rows are named as they were before the
    // changes, inserted ones as they are after, whatever the order of the
    // calls. The data source already has the new rows when the changes end;
    // the table checks its counts against them, keeps the cells of the rows
    // that stay (moved to their new places) and asks only for the inserted
    // rows' cells. A change outside such a pair is a batch of its own. Counts
    // that do not add up are a fault of the caller: logged (and thrown when
    // layout faults are), and the table reloads.
    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    // A row a batch inserted or deleted, with the animation asked for (the
    // table shows the change at once).
    struct RowChange {
        IndexPath path;
        bool inserted = false;
        TableViewRowAnimation animation = TableViewRowAnimation::None;
    };
    // The changes of the batch that ended last, deletions first; batches
    // ended and full reloads made so far.
    const std::vector<RowChange>& lastRowChanges() const { return _lastRowChanges; }
    int rowBatchCount() const { return _rowBatches; }
    int reloadCount() const { return _reloads; }
    std::optional<TableViewRowAnimation> lastRowAnimation() const { return _lastRowAnimation; }

    int numberOfSections();
    int numberOfRowsInSection(int section);
    Rect rectForRowAtIndexPath(const IndexPath& path);
    // The cells on screen, in row order, as of the last layout.
    std::vector<TableViewCell*> visibleCells() const;
    TableViewCell* cellForRowAtIndexPath(const IndexPath& path) const;

    // A player's pick: selects the row and tells the delegate.
    void selectRowByUser(const IndexPath& path);
    void deselectRowAtIndexPath(const IndexPath& path, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return _selected; }

    void layoutSubviews() override;

private:
    void reloadCounts();
    void applyRowChanges();
    void recycle(const IndexPath& path);
    void recycleCell(const std::shared_ptr<TableViewCell>& cell);
    double heightFor(const IndexPath& path) const;
    std::vector<IndexPath> allRows() const;

    std::weak_ptr<TableViewDataSource> _dataSource;
    std::weak_ptr<TableViewDelegate> _delegate;
    double _rowHeight = 44.0;
    double _estimatedRowHeight = 0.0;
    TableViewCellSeparatorStyle _separatorStyle = TableViewCellSeparatorStyle::SingleLine;
    bool _needsReload = true;
    std::vector<int> _counts;
    std::map<IndexPath, double> _measured;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> _visible;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> _pool;
    std::optional<IndexPath> _selected;
    std::optional<TableViewRowAnimation> _lastRowAnimation;
    int _updateDepth = 0;
    std::vector<RowChange> _pendingRowChanges;
    std::vector<RowChange> _lastRowChanges;
    int _rowBatches = 0;
    int _reloads = 0;
};

} // namespace plat::ui
