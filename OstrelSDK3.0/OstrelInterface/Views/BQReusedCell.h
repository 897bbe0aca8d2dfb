// A table's spare cell of a kind, or a new one: the one way the SDK's cells
// that build their own content are fetched for a row.
#pragma once

#include <memory>
#include <string>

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

} // namespace cv
