// A window that answers its own list: it is the table's data source and its
// delegate, and the table's questions reach it by row. A window with one
// section needs only its rows: how many, each one's cell, its height and what
// a tap on it does. A tap takes the row's selection mark away before the
// window hears of it, unless the window keeps marks (a picker whose choice
// stays shown). Screen is the kind of view the window is.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "plat/ui/TableView.h"
#include "plat/ui/View.h"

namespace cv {

template <class Screen = plat::ui::View>
class BQTableWindow : public Screen, public plat::ui::TableViewDataSource, public plat::ui::TableViewDelegate {
public:
    int tableViewNumberOfRowsInSection(plat::ui::TableView&, int) final { return rowCount(); }
    std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& table,
                                                                            const plat::ui::IndexPath& path) final
    {
        return cellForRow(table, path.row);
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath& path) final
    {
        return heightOfRow(path.row);
    }
    void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& table, const plat::ui::IndexPath& path) final
    {
        if (_tapMark == TapMark::Cleared) {
            table.deselectRowAtIndexPath(path, true);
        }
        didSelectRow(table, path.row);
    }

protected:
    enum class TapMark { Cleared, Kept };
    explicit BQTableWindow(TapMark tapMark = TapMark::Cleared) : _tapMark(tapMark) {}

    virtual int rowCount() = 0;
    virtual std::shared_ptr<plat::ui::TableViewCell> cellForRow(plat::ui::TableView& table, int row) = 0;
    // Nothing leaves the row as high as the table says.
    virtual std::optional<double> heightOfRow(int) { return std::nullopt; }
    virtual void didSelectRow(plat::ui::TableView&, int) {}

    // The table asks this window of its rows and tells it of taps; it holds
    // the window weakly, as it holds every source.
    void serve(plat::ui::TableView& table)
    {
        auto self = sharedWindow();
        table.setDataSource(self);
        table.setDelegate(self);
    }
    // The row's entry of a list the rows show, or null for a row past
    // either end of it.
    template <class List>
    static const typename List::value_type* entryAt(const List& list, int row)
    {
        return row >= 0 && static_cast<size_t>(row) < list.size() ? &list[static_cast<size_t>(row)] : nullptr;
    }
    std::shared_ptr<BQTableWindow> sharedWindow()
    {
        return std::static_pointer_cast<BQTableWindow>(this->shared_from_this());
    }

private:
    TapMark _tapMark;
};

} // namespace cv
