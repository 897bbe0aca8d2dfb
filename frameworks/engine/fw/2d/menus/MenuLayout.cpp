// The menu's layouts: a column, a row, and grids by rows or by columns. The
// grids keep their historical spacings (see each function); their counts come
// from scripts, so they are checked before use.
#include <algorithm>
#include <cmath>
#include <vector>

#include "2d/core/Director.h"
#include "2d/menus/Menu.h"

namespace fw {

namespace {

// The positive counts, in order: a count below 1 would take a row or column
// that holds nothing.
std::vector<int> positiveCounts(const ValueVector& values)
{
    std::vector<int> counts;
    counts.reserve(values.size());
    for (const Value& value : values) {
        const int count = value.asInt();
        if (count > 0) {
            counts.push_back(count);
        }
    }
    return counts;
}

// A size taken into the grids' unsigned arithmetic: the larger of the two,
// where NaN keeps the old value; clamped so that the conversion is defined.
unsigned int widerOf(unsigned int current, float size)
{
    constexpr float kLimit = 1 << 30;
    const float larger = std::max(static_cast<float>(current), size);
    return static_cast<unsigned int>(std::min(larger, kLimit));
}

// A float truncated into int range (NaN as 0).
int64_t truncated(float value)
{
    constexpr float kLimit = 1 << 30;
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<int64_t>(std::clamp(value, -kLimit, kLimit));
}

// Puts the items in one line through the menu's origin, `padding` apart and
// the line centred: a column running top down, or a row running left to
// right. Each item's scaled size along the line counts.
void lineUpItems(const Vector<Node*>& items, float padding, bool column)
{
    const auto extent = [column](const Node* item) {
        return column ? item->getContentSize().height * item->getScaleY()
                      : item->getContentSize().width * item->getScaleX();
    };
    float length = -padding;
    for (Node* item : items) {
        length += extent(item) + padding;
    }
    const float direction = column ? -1.0f : 1.0f;
    float at = -direction * length * 0.5f;
    for (Node* item : items) {
        const float itemLength = extent(item);
        const float centre = at + direction * itemLength * 0.5f;
        item->setPosition(column ? 0.0f : centre, column ? centre : 0.0f);
        at += direction * (itemLength + padding);
    }
}

} // namespace

void Menu::alignItemsVertically()
{
    alignItemsVerticallyWithPadding(5.0f);
}

void Menu::alignItemsVerticallyWithPadding(float padding)
{
    lineUpItems(_children, padding, true);
}

void Menu::alignItemsHorizontally()
{
    alignItemsHorizontallyWithPadding(5.0f);
}

void Menu::alignItemsHorizontallyWithPadding(float padding)
{
    lineUpItems(_children, padding, false);
}

// Rows of counts[i] items, 5 points apart, the whole block centred on the
// menu's origin; each row spread evenly over the window's width. Scale is
// not applied.
void Menu::alignItemsInColumnsWithArray(const ValueVector& rows)
{
    const std::vector<int> counts = positiveCounts(rows);

    int64_t height = -5;
    size_t row = 0;
    unsigned int rowHeight = 0;
    int occupied = 0;
    for (Node* child : _children) {
        if (row >= counts.size()) {
            break;
        }
        rowHeight = widerOf(rowHeight, child->getContentSize().height);
        if (++occupied >= counts[row]) {
            height += rowHeight + 5;
            occupied = 0;
            rowHeight = 0;
            ++row;
        }
    }

    // A short last row leaves the first pass part way; the second starts
    // afresh so that its rows match the counts.
    const float windowWidth = _director->getWinSize().width;
    row = 0;
    rowHeight = 0;
    occupied = 0;
    int columns = 0;
    float y = static_cast<float>(height / 2);
    float x = 0.0f;
    float step = 0.0f;
    for (Node* child : _children) {
        if (columns == 0) {
            if (row >= counts.size()) {
                break;
            }
            columns = counts[row];
            step = windowWidth / (static_cast<float>(columns) + 1.0f);
            x = step;
        }
        const float childHeight = child->getContentSize().height;
        rowHeight = widerOf(rowHeight, childHeight);
        child->setPosition(x - windowWidth / 2, y - childHeight / 2);
        x += step;
        if (++occupied >= columns) {
            y -= static_cast<float>(rowHeight + 5);
            columns = 0;
            occupied = 0;
            rowHeight = 0;
            ++row;
        }
    }
}

// Columns of counts[i] items. The spacings differ between the passes: 10
// between columns when summing the width but 5 when stepping across, 5
// between items when summing a column's height but 10 when stepping down.
void Menu::alignItemsInRowsWithArray(const ValueVector& columns)
{
    const std::vector<int> counts = positiveCounts(columns);

    std::vector<unsigned int> columnWidths;
    std::vector<int64_t> columnHeights;
    int64_t width = -10;
    int64_t columnHeight = -5;
    size_t column = 0;
    unsigned int columnWidth = 0;
    int occupied = 0;
    for (Node* child : _children) {
        if (column >= counts.size()) {
            break;
        }
        const Size& size = child->getContentSize();
        columnWidth = widerOf(columnWidth, size.width);
        columnHeight += truncated(size.height + 5);
        if (++occupied >= counts[column]) {
            columnWidths.push_back(columnWidth);
            columnHeights.push_back(columnHeight);
            width += columnWidth + 10;
            occupied = 0;
            columnWidth = 0;
            columnHeight = -5;
            ++column;
        }
    }
    // A short last column still has its measures for the second pass.
    if (occupied > 0) {
        columnWidths.push_back(columnWidth);
        columnHeights.push_back(columnHeight);
    }

    const float windowHeight = _director->getWinSize().height;
    column = 0;
    columnWidth = 0;
    occupied = 0;
    int rows = 0;
    float x = static_cast<float>(-(width / 2));
    float y = 0.0f;
    for (Node* child : _children) {
        if (rows == 0) {
            if (column >= counts.size() || column >= columnHeights.size()) {
                break;
            }
            rows = counts[column];
            y = static_cast<float>(columnHeights[column]);
        }
        const Size& size = child->getContentSize();
        columnWidth = widerOf(columnWidth, size.width);
        child->setPosition(x + static_cast<float>(columnWidths[column] / 2), y - windowHeight / 2);
        y -= size.height + 10;
        if (++occupied >= rows) {
            x += static_cast<float>(columnWidth + 5);
            occupied = 0;
            rows = 0;
            columnWidth = 0;
            ++column;
        }
    }
}

} // namespace fw
