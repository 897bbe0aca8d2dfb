// The SDK's table rows: how a row's cell is fetched (a table's spare cell of
// a kind, or a new one), and the parts its cells share.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "Categories/BQLayoutRules.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/TableView.h"

namespace cv {

template <class Cell>
std::shared_ptr<Cell> reusedCell(plat::ui::TableView& table, const std::string& identifier)
{
    if (auto cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier(identifier))) {
        return cell;
    }
    return std::make_shared<Cell>();
}

// A cell kept for one row alone under the row's own identifier
// ("cellRow_<row>"), for lists short enough that each row keeps its cell; a
// new one is made by make(identifier).
template <class Cell, class Make>
std::shared_ptr<Cell> rowCell(plat::ui::TableView& table, int row, Make make)
{
    const std::string identifier = "cellRow_" + std::to_string(row);
    if (auto cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier(identifier))) {
        return cell;
    }
    return make(identifier);
}

// The same for cells made from their identifier alone.
template <class Cell>
std::shared_ptr<Cell> rowCell(plat::ui::TableView& table, int row)
{
    return rowCell<Cell>(table, row, [](const std::string& identifier) { return std::make_shared<Cell>(identifier); });
}

// A cell that shows the list's own backdrop through it and no highlight
// when picked: rows that act through their own buttons.
class BQClearCell : public plat::ui::TableViewCell {
protected:
    explicit BQClearCell(std::string reuseIdentifier)
        : plat::ui::TableViewCell(plat::ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
    {
        setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
        setBackgroundColor(plat::ui::Color::clear());
    }
};

// A plain row of light grey text, as the drop-down pickers (phone areas,
// question types) show their choices; kept under the pickers' "phone" kind.
inline std::shared_ptr<plat::ui::TableViewCell> pickerCell(plat::ui::TableView& table, const std::string& text)
{
    auto cell = table.dequeueReusableCellWithIdentifier("phone");
    if (!cell) {
        cell = std::make_shared<plat::ui::TableViewCell>(plat::ui::TableViewCellStyle::Default, "phone");
    }
    plat::ui::Label& label = cell->textLabel();
    label.setText(text);
    label.setTextColor(plat::ui::Color::lightGray());
    label.setFont(BQLanguage::fontOfSize(16));
    return cell;
}

// The thin rule along a row's bottom edge, across its whole width.
inline void addRowDivider(plat::ui::View& content)
{
    using plat::ui::Attribute;
    auto line = std::make_shared<plat::ui::ImageView>(BQImageCenter::imagesNamedFromCustomBundle("line2.png"));
    layout::addConstrained(content, line);
    for (Attribute edge : {Attribute::Left, Attribute::Right, Attribute::Bottom}) {
        content.addConstraint(layout::equal(*line, edge, &content, edge));
    }
    line->addConstraint(layout::equalTo(*line, Attribute::Height, 0.6));
}

} // namespace cv
