/*
 * Draws the order inquiry window: status tabs at the top, a month chooser at the bottom and
 * between them a list that unfolds the detail of one order at a time. Choosing a month sends a new
 * request through the order handle, while choosing a tab only filters the records already
 * received. A successful reply replaces those records, and the list is then filled through
 * refreshData, which applies the current tab. A failure keeps them and shows a message.
 * initSubViews builds the parts and sends the first request; the window must be owned by a shared
 * pointer by then.
 */
#include "Store/BQOrderInquiryView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "Categories/BQHexColor.h"
#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Log/BQLogHandle.h"
#include "Views/BQAlertView.h"
#include "Views/BQCopyButton.h"
#include "Views/BQReusedCell.h"
#include "Views/BQTapAction.h"
#include "plat/Pasteboard.h"

namespace cv {

using namespace layout;
using plat::ui::ControlEvent;
using plat::ui::ControlState::Normal;
using plat::ui::ControlState::Selected;

namespace {

constexpr int kTabCount = 3;
const Color kBlue = Color::rgb255(11, 156, 216);

// The row's mark, the detail's wording and the success tab all ask here, so they agree on which
// orders succeeded. The comparison is by text: "1" matches, "01" would not.
bool isSuccessStatus(const std::string& status)
{
    return status == "1" || status == "4";
}

// Adds the label to the parent but gives it no position; the caller has to add those constraints.
std::shared_ptr<plat::ui::Label> greyLabel(plat::ui::View& parent, double size)
{
    auto label = std::make_shared<plat::ui::Label>();
    label->setTextColor(Color::gray());
    label->setFont(BQLanguage::fontOfSize(size));
    label->setNumberOfLines(1);
    layout::addConstrained(parent, label);
    return label;
}

std::tm localParts(std::time_t date)
{
    std::tm parts{};
    localtime_r(&date, &parts);
    return parts;
}

} // namespace

// ---- filter tabs

std::shared_ptr<BQOSelectButtonView>
BQOSelectButtonView::initWithCompletion(std::function<void(const std::string&)> callback)
{
    auto view = std::make_shared<BQOSelectButtonView>();
    view->_callback = std::move(callback);
    // Indexed by the buttons' tags, in the same order as the names below: the failed orders' tab
    // has tag 2 and reports "2".
    view->_results = {"0", "1", "2"};
    const char* const names[kTabCount] = {"allorders", "successfulorders", "failedorders"};
    // The view holds its buttons, so a strong pointer kept by their tap actions would form a cycle
    // and keep the view alive.
    std::weak_ptr<BQOSelectButtonView> weakView = view;
    for (int i = 0; i < kTabCount; ++i) {
        auto normal = BQImageCenter::imagesNamedFromCustomBundle("oder-tab-" + std::to_string(i) + "-w.png");
        auto selected = BQImageCenter::imagesNamedFromCustomBundle("oder-tab-" + std::to_string(i) + "-b.png");
        // Measured before the picture is moved into the button below.
        const double width = BQImageSize::getImageWidth(normal);
        const double height = BQImageSize::getImageHeight(normal);
        auto button = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
        button->setTag(i);
        button->setTitle(BQLanguage::languageStringWithKey(names[i]), Normal);
        button->titleLabel().setFont(BQLanguage::fontSizeCHENINTHKO(15, 15, 14, 14, 15));
        button->setTitleColor(kBlue, Normal);
        button->setTitleColor(Color::rgb255(241, 241, 241), Selected);
        button->setBackgroundImage(std::move(normal), Normal);
        button->setBackgroundImage(std::move(selected), Selected);
        // Whole points only: the middle tab overlaps its neighbours a little.
        const double left = std::floor(width * i - (i == 1 ? scaled(0.1) : 0.0));
        // With a picture 100 wide and a scale of 1, the tabs start at 0, 99 and 200. The middle
        // one is 104 wide and ends at 203, so it covers 1 point of the first tab's area and shares
        // 3 with the last.
        const double tabWidth = std::floor(width + (i == 1 ? scaled(4) : 0.0));
        layout::addConstrained(*view, button);
        layout::setSize(*button, tabWidth, height);
        view->addConstraint(equal(*button, Attribute::Left, view.get(), Attribute::Left, left));
        view->addConstraint(equal(*button, Attribute::Top, view.get(), Attribute::Top));
        // The first tab starts selected without a callback; this agrees with the "0" that
        // initSubViews puts in _dataStatus.
        button->setSelected(i == 0);
        onTapCall(*button, view.get(), weakView, &BQOSelectButtonView::clickedButton);
        view->_buttons.push_back(std::move(button));
    }
    return view;
}

void BQOSelectButtonView::clickedButton(plat::ui::Button& button)
{
    // A second tap on the current tab reports nothing, so the list is not reloaded and an open
    // detail stays open.
    if (button.isSelected()) {
        return;
    }
    // Clearing all the tabs before marking the tapped one keeps exactly one selected, without
    // remembering which it was.
    for (const auto& tab : _buttons) {
        tab->setSelected(false);
    }
    button.setSelected(true);
    const int index = button.tag();
    if (_callback && index >= 0 && index < static_cast<int>(_results.size())) {
        _callback(_results[static_cast<size_t>(index)]);
    }
}

// ---- month chooser

std::shared_ptr<BQQueryButtonView> BQQueryButtonView::initWithCompletion(std::function<void(std::time_t)> callback)
{
    auto view = std::make_shared<BQQueryButtonView>();
    view->_callback = std::move(callback);
    view->setBackgroundColor(Color::clear());
    std::weak_ptr<BQQueryButtonView> weakView = view;

    // Taps on the background go no further.
    auto background = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    onTapCall(*background, view.get(), weakView, &BQQueryButtonView::bgButtonAction);
    // Added before the line and the buttons, so that these lie above it and the month buttons
    // still get their own taps.
    layout::addConstrained(*view, background);
    layout::pinEdges(*background, *view, *view);

    view->_line = std::make_shared<plat::ui::View>();
    view->_line->setBackgroundColor(Color::rgb255(209, 209, 209));
    layout::addConstrained(*view, view->_line);
    view->addConstraint(equal(*view->_line, Attribute::Top, view.get(), Attribute::Top));
    view->addConstraint(equal(*view->_line, Attribute::Left, view.get(), Attribute::Left));
    view->addConstraint(equal(*view->_line, Attribute::Right, view.get(), Attribute::Right));
    view->_line->addConstraint(equalTo(*view->_line, Attribute::Height, scaled(0.5)));

    // The side names both the button's edge and the view's edge it is pinned to: Left for the
    // previous month, Right for the current one. The lambda captures by reference and is used only
    // inside this function.
    auto makeButton = [&](int tag, const char* key, Attribute side) {
        auto picture = BQImageCenter::imagesNamedFromCustomBundle("order-btn.png");
        auto button = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
        button->setTag(tag);
        button->setTitle(BQLanguage::languageStringWithKey(key), Normal);
        button->titleLabel().setFont(BQLanguage::fontSizeCHENINTHKO(15, 14, 15, 15, 15));
        button->setTitleColor(kBlue, Normal);
        const double width = BQImageSize::getImageWidth(picture);
        const double height = BQImageSize::getImageHeight(picture);
        button->setBackgroundImage(std::move(picture), Normal);
        layout::addConstrained(*view, button);
        layout::setSize(*button, width, height);
        view->addConstraint(equal(*button, side, view.get(), side));
        view->addConstraint(equal(*button, Attribute::Bottom, view.get(), Attribute::Bottom));
        onTapCall(*button, view.get(), weakView, &BQQueryButtonView::clickedButton);
        return button;
    };
    view->_lastMonthButton = makeButton(kLastMonthTag, "lastmonth", Attribute::Left);
    view->_nowMonthButton = makeButton(kNowMonthTag, "nowmonth", Attribute::Right);

    view->_showDateButton = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    view->_showDateButton->setTag(kShowDateTag);
    // A button that serves as a label: it has no tap action and takes no touches.
    view->_showDateButton->setUserInteractionEnabled(false);
    view->_showDateButton->setTitleColor(Color::black(), Normal);
    view->_showDateButton->titleLabel().setFont(BQLanguage::fontOfSize(15));
    view->_showDateButton->setBackgroundColor(Color::clear());
    layout::addConstrained(*view, view->_showDateButton);
    // Fills the space between the two month buttons, which must therefore exist before these
    // constraints are made.
    view->addConstraint(
        equal(*view->_showDateButton, Attribute::Left, view->_lastMonthButton.get(), Attribute::Right, scaled(10)));
    view->addConstraint(
        equal(*view->_showDateButton, Attribute::Right, view->_nowMonthButton.get(), Attribute::Left, -scaled(10)));
    view->addConstraint(
        equal(*view->_showDateButton, Attribute::CenterY, view->_lastMonthButton.get(), Attribute::CenterY));
    // Needs _showDateButton, so it comes last. It does not run the callback; the window reads
    // currDate() for its first request instead.
    view->setCurrDate(std::time(nullptr));
    return view;
}

// Keeps the stored date and the title in step. Telling the owner is left to clickedButton, so
// setting a date from code starts no request.
void BQQueryButtonView::setCurrDate(std::time_t date)
{
    _currDate = date;
    _showDateButton->setTitle(dateToNSString(date), Normal);
}

// 31 March 2024 becomes 1 March at noon and then 1 February 2024 at noon. Had the day stayed 31,
// mktime would have turned 31 February into 2 March and the month would not have changed.
std::time_t BQQueryButtonView::previousMonth(std::time_t date)
{
    std::tm parts = localParts(date);
    // The first day's noon: no month is too short for it, and no change of
    // clocks moves it into another day.
    parts.tm_mday = 1;
    parts.tm_hour = 12;
    parts.tm_min = parts.tm_sec = 0;
    // Lets mktime work out whether summer time applies on the new date; the flag copied from the
    // old date may not fit it.
    parts.tm_isdst = -1;
    // January wraps into the year before: month 0 of year 124 becomes month 11 of year 123,
    // December 2023.
    if (parts.tm_mon == 0) {
        parts.tm_mon = 11;
        parts.tm_year -= 1;
    } else {
        parts.tm_mon -= 1;
    }
    return std::mktime(&parts);
}

// The previous month is counted from the month shown, so repeated taps go further back: March,
// February, January. The other button jumps to the present from wherever the chooser stands. An
// unknown tag keeps the date.
std::time_t BQQueryButtonView::changeTimeWihtIdentifies(int tag)
{
    if (tag == kLastMonthTag) {
        return previousMonth(_currDate);
    }
    if (tag == kNowMonthTag) {
        return std::time(nullptr);
    }
    return _currDate;
}

// For display only, and without a leading zero: March 2024 reads "2024/3", while the request's
// dates are written "2024-03-01".
std::string BQQueryButtonView::dateToNSString(std::time_t date)
{
    const std::tm parts = localParts(date);
    return std::to_string(parts.tm_year + 1900) + "/" + std::to_string(parts.tm_mon + 1);
}

void BQQueryButtonView::clickedButton(plat::ui::Button& button)
{
    setCurrDate(changeTimeWihtIdentifies(button.tag()));
    // Runs even when the month stays the same, so tapping the current month again fetches its
    // orders anew.
    if (_callback) {
        _callback(_currDate);
    }
}

// ---- order row

std::shared_ptr<BQOrderListCell> BQOrderListCell::cellWithTableView(plat::ui::TableView& table)
{
    return reusedCell<BQOrderListCell>(table, "title");
}

BQOrderListCell::BQOrderListCell() : BQClearCell("title")
{
    plat::ui::View& content = *contentView();
    _backgroundView = std::make_shared<plat::ui::ImageView>();
    _backgroundView->setImage(BQImageCenter::imagesNamedFromCustomBundle("order-cell-normal.png"));
    layout::addConstrained(content, _backgroundView);
    // The card is pinned to the row's bottom, so spare row height stays above it. The detail row
    // pins its card to the top, and so an open order and its detail meet without a gap.
    content.addConstraint(equal(*_backgroundView, Attribute::Left, &content, Attribute::Left));
    content.addConstraint(equal(*_backgroundView, Attribute::Right, &content, Attribute::Right));
    content.addConstraint(equal(*_backgroundView, Attribute::Bottom, &content, Attribute::Bottom));
    // The height comes from a picture other than the two shown here, so the card keeps its size
    // when setIsOpen swaps them.
    _backgroundView->addConstraint(
        equalTo(*_backgroundView, Attribute::Height,
                BQImageSize::getImageHeight(BQImageCenter::imagesNamedFromCustomBundle("server-normal.png"))));

    // Used here only for its size, which holds for both marks; setStatus chooses the picture.
    auto right = BQImageCenter::imagesNamedFromCustomBundle("order-right.png");
    _statusView = std::make_shared<plat::ui::ImageView>();
    layout::addConstrained(*_backgroundView, _statusView);
    layout::setSize(*_statusView, BQImageSize::getImageWidth(right), BQImageSize::getImageHeight(right));
    _backgroundView->addConstraint(
        equal(*_statusView, Attribute::Left, _backgroundView.get(), Attribute::Left, scaled(2.5)));
    _backgroundView->addConstraint(equal(*_statusView, Attribute::CenterY, _backgroundView.get(), Attribute::CenterY));

    _orderDateLabel = greyLabel(*_backgroundView, 12);
    _orderDateLabel->setTextAlignment(plat::ui::TextAlignment::Left);
    _backgroundView->addConstraint(
        equal(*_orderDateLabel, Attribute::Left, _statusView.get(), Attribute::Right, scaled(12.5)));
    // A fixed width makes the order numbers start at the same place in each row; the number label
    // takes what is left of the card.
    _orderDateLabel->addConstraint(equalTo(*_orderDateLabel, Attribute::Width, scaled(130)));
    // "<caption>: <number>" on one line where it fits; else the text wraps at
    // the space after the caption (a number of letters and digits offers no
    // other break), so the number has the second line to itself and a
    // caption as long as the Thai one leaves it whole. Two lines of the font
    // fit the card.
    _orderIDLable = greyLabel(*_backgroundView, 12);
    _orderIDLable->setNumberOfLines(2);
    _backgroundView->addConstraint(
        equal(*_orderIDLable, Attribute::Left, _orderDateLabel.get(), Attribute::Right, scaled(10)));
    _backgroundView->addConstraint(
        equal(*_orderIDLable, Attribute::Right, _backgroundView.get(), Attribute::Right, -scaled(5)));
    for (auto* label : {_orderDateLabel.get(), _orderIDLable.get()}) {
        _backgroundView->addConstraint(equal(*label, Attribute::Top, _backgroundView.get(), Attribute::Top));
        _backgroundView->addConstraint(equal(*label, Attribute::Bottom, _backgroundView.get(), Attribute::Bottom));
    }
}

// Changes only this row's look. The detail is a table row of its own, which BQOrderListView
// inserts and removes.
void BQOrderListCell::setIsOpen(bool open)
{
    _isOpen = open;
    _backgroundView->setImage(
        BQImageCenter::imagesNamedFromCustomBundle(open ? "order-m-top.png" : "order-cell-normal.png"));
}

// There are two marks only: a status other than "1" or "4" shows order-wrong.png.
void BQOrderListCell::setStatus(const std::string& status)
{
    _status = status;
    _statusView->setImage(
        BQImageCenter::imagesNamedFromCustomBundle(isSuccessStatus(status) ? "order-right.png" : "order-wrong.png"));
}

void BQOrderListCell::setOrderDate(const std::string& date)
{
    _orderDate = date;
    _orderDateLabel->setText(date);
}

void BQOrderListCell::setOrderId(const std::string& orderId)
{
    _orderId = orderId;
    _orderIDLable->setText(BQLanguage::languageStringWithKey("ordernumber") + ": " + orderId);
}

// Cells are recycled for other orders, so the look, the stored values and the texts are all
// cleared; cellForRow sets them again.
void BQOrderListCell::prepareForReuse()
{
    setIsOpen(false);
    _status.clear();
    _orderDate.clear();
    _orderId.clear();
    _statusView->setImage(std::nullopt);
    _orderDateLabel->setText("");
    _orderIDLable->setText("");
}

// ---- detail row

std::shared_ptr<BQOrderDetailCell> BQOrderDetailCell::cellWithTableView(plat::ui::TableView& table)
{
    return reusedCell<BQOrderDetailCell>(table, "content");
}

BQOrderDetailCell::BQOrderDetailCell() : BQClearCell("content")
{
    plat::ui::View& content = *contentView();
    auto picture = BQImageCenter::imagesNamedFromCustomBundle("order-m-bottom.png");
    // Read before the picture is moved into the view.
    const double height = BQImageSize::getImageHeight(picture);
    _backgroundView = std::make_shared<plat::ui::ImageView>();
    _backgroundView->setImage(std::move(picture));
    layout::addConstrained(content, _backgroundView);
    content.addConstraint(equal(*_backgroundView, Attribute::Left, &content, Attribute::Left));
    content.addConstraint(equal(*_backgroundView, Attribute::Right, &content, Attribute::Right));
    content.addConstraint(equal(*_backgroundView, Attribute::Top, &content, Attribute::Top));
    _backgroundView->addConstraint(equalTo(*_backgroundView, Attribute::Height, height));

    // The order matters: caption n stands beside values[n] below, and copyButtonAction takes entry
    // 0 as the order number's caption.
    _labelNames = {BQLanguage::languageStringWithKey("orderid"), BQLanguage::languageStringWithKey("amount"),
                   BQLanguage::languageStringWithKey("status")};
    const plat::ui::Font font = BQLanguage::fontOfSize(11.5);
    // The captions differ in length with the language, so the widest one sets the column. Widths
    // of 40, 55 and 48 give 55, plus 10 at a scale of 1: 65. The names are measured without their
    // ": ", and the extra width leaves room for it.
    double widest = 0;
    for (const std::string& name : _labelNames) {
        plat::ui::Label measure;
        measure.setFont(font);
        measure.setText(name);
        widest = std::max(widest, measure.intrinsicContentSize().width);
    }
    const double captionWidth = widest + scaled(10);
    // Pointers to the members, so that the loop can store each new label in its own field.
    std::vector<std::shared_ptr<plat::ui::Label>*> values = {&_orderIDLabel, &_moneyLebel, &_statusLabel};
    for (size_t n = 0; n < _labelNames.size(); ++n) {
        auto caption = greyLabel(content, 11.5);
        caption->setText(_labelNames[n] + ": ");
        caption->setTextAlignment(plat::ui::TextAlignment::Right);
        layout::setSize(*caption, captionWidth, scaled(20));
        content.addConstraint(equal(*caption, Attribute::Left, &content, Attribute::Left, scaled(5)));
        // At a scale of 1 the three lines start at 6.25, 26.25 and 46.25, each 20 high.
        content.addConstraint(equal(*caption, Attribute::Top, &content, Attribute::Top,
                                    scaled(6.25) + scaled(20) * static_cast<double>(n)));
        auto value = greyLabel(content, 11.5);
        value->setTextAlignment(plat::ui::TextAlignment::Left);
        content.addConstraint(equal(*value, Attribute::Left, caption.get(), Attribute::Right, scaled(5)));
        content.addConstraint(equal(*value, Attribute::Right, _backgroundView.get(), Attribute::Right, -scaled(10)));
        content.addConstraint(equal(*value, Attribute::Top, caption.get(), Attribute::Top));
        content.addConstraint(equal(*value, Attribute::Bottom, caption.get(), Attribute::Bottom));
        *values[n] = value;
        _captions.push_back(std::move(caption));
    }

    _copyButton = addCopyButton(content, 12, 10, this, [this] { copyButtonAction(); });
}

void BQOrderDetailCell::setOrderID(const std::string& orderID)
{
    _orderID = orderID;
    _orderIDLabel->setText(orderID);
}

void BQOrderDetailCell::changeFontSizeAndColorAndContent(plat::ui::Label& label, const std::string& text,
                                                         const std::string& content)
{
    plat::ui::TextRun run;
    run.location = 0;
    run.length = std::min(text.size(), content.size());
    run.color = BQHexColor::cvStringTOColor(std::string("#f75546"));
    run.font = BQLanguage::boldFontOfSize(14);
    label.setAttributedText(content, {run});
}

void BQOrderDetailCell::setMoney(const std::string& money)
{
    // Keeps the bare amount; the currency is added only to the text shown.
    _money = money;
    changeFontSizeAndColorAndContent(*_moneyLebel, money, money + " USD");
}

void BQOrderDetailCell::setStatus(const std::string& status)
{
    _status = status;
    // "1" and "4" read as success, "0" as initOrder, and anything else, such as "3" or an empty
    // text, as fail.
    const char* key = isSuccessStatus(status) ? "success" : status == "0" ? "initOrder" : "fail";
    _statusLabel->setText(BQLanguage::languageStringWithKey(key));
}

void BQOrderDetailCell::copyButtonAction()
{
    // Takes the stored number and not the label's text, and puts the caption and a colon before
    // it, without a space.
    plat::Pasteboard::generalPasteboard().setString(_labelNames.at(0) + ":" + _orderID);
    BQAlertView::initWithTitle(BQLanguage::languageStringWithKey("copySuccess"))->showInView(this);
}

// Clears only what belongs to one order; the captions are the same for all of them and stay.
void BQOrderDetailCell::prepareForReuse()
{
    _orderID.clear();
    _money.clear();
    _status.clear();
    _orderIDLabel->setText("");
    _moneyLebel->setText("");
    _statusLabel->setText("");
}

// ---- order list

std::shared_ptr<BQOrderListView> BQOrderListView::create()
{
    auto view = std::make_shared<BQOrderListView>();
    view->setBackgroundColor(Color::clear());
    view->_listview = std::make_shared<plat::ui::TableView>();
    view->_listview->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
    view->_listview->setShowsVerticalScrollIndicator(false);
    view->_listview->setBackgroundColor(Color::clear());
    view->serve(*view->_listview);
    layout::addConstrained(*view, view->_listview);
    layout::pinEdges(*view->_listview, *view, *view);
    return view;
}

void BQOrderListView::setListAry(Value records)
{
    // Anything but an array becomes an empty one, so the methods below can use arrayItems without
    // checking.
    _listAry = records.isArray() ? std::move(records) : Value::array({});
    // The open row belonged to the old records. Kept, it would count one row too many and could
    // point past the end of the new ones.
    _currIndexPath.reset();
    _listview->reloadData();
}

// An open detail takes a row of its own: five orders make five rows, or six with one open.
int BQOrderListView::rowCount()
{
    return static_cast<int>(_listAry.arrayItems().size()) + (_currIndexPath ? 1 : 0);
}

std::optional<double> BQOrderListView::heightOfRow(int row)
{
    // _currIndexPath is the row of the detail itself, not of its order, which is the row above.
    // When set it is therefore at least 1.
    if (_currIndexPath && row == *_currIndexPath) {
        return BQImageSize::getImageHeight(BQImageCenter::imagesNamedFromCustomBundle("order-m-bottom.png"));
    }
    return scaled(40);
}

std::shared_ptr<plat::ui::TableViewCell> BQOrderListView::cellForRow(plat::ui::TableView& table, int row)
{
    const auto& items = _listAry.arrayItems();
    const int r = row;
    // With the detail at row 3, row 2 is the open order (record 2), row 3 shows that same record's
    // detail, and row 4 is record 3. Rows below the detail are thus one ahead of their records,
    // rows above it are not.
    if (_currIndexPath && r == *_currIndexPath) {
        const Value& record = items.at(static_cast<size_t>(r - 1));
        auto cell = BQOrderDetailCell::cellWithTableView(table);
        cell->setOrderID(descriptionOf(record.find("cvOrderid")));
        const Value* price = record.find("price");
        char money[64];
        // Two decimals are always shown: 4.9 gives "4.90", and a record without a price gives
        // "0.00".
        std::snprintf(money, sizeof money, "%.2lf", price != nullptr ? price->doubleValue() : 0.0);
        cell->setMoney(money);
        cell->setStatus(descriptionOf(record.find("status")));
        return cell;
    }
    const int index = _currIndexPath && *_currIndexPath < r ? r - 1 : r;
    const Value& record = items.at(static_cast<size_t>(index));
    auto cell = BQOrderListCell::cellWithTableView(table);
    // Worked out from the list's state each time, because a recycled cell knows nothing of the row
    // it now stands for.
    cell->setIsOpen(_currIndexPath && *_currIndexPath == r + 1);
    cell->setOrderDate(BQPublicFunction::dateFromTimestamp(descriptionOf(record.find("createTime"))));
    cell->setOrderId(descriptionOf(record.find("cvOrderid")));
    cell->setStatus(descriptionOf(record.find("status")));
    return cell;
}

// Opens the tapped order's detail and closes the one open before, in a single table update. With
// the detail at row 3, a tap on row 2 only closes it; a tap on row 1 puts the new detail at row 2;
// a tap on row 5 puts it at row 5, since that order moves up to row 4. A tap on the detail itself
// does nothing.
void BQOrderListView::didSelectRow(plat::ui::TableView& table, int r)
{
    if (_currIndexPath && r == *_currIndexPath) {
        return;
    }
    // The rows' marks change on the cells shown (named by the rows as they
    // are before the change); the rows that stay keep their cells.
    auto markOpen = [&table](int row, bool open) {
        // A row without a visible cell is skipped; cellForRow gives it the right look when it is
        // next built.
        if (auto* cell = dynamic_cast<BQOrderListCell*>(table.cellForRowAtIndexPath(plat::ui::IndexPath{0, row}))) {
            cell->setIsOpen(open);
        }
    };
    table.beginUpdates();
    std::optional<int> opened = r + 1;
    if (_currIndexPath) {
        const int d = *_currIndexPath;
        table.deleteRowsAtIndexPaths({plat::ui::IndexPath{0, d}}, plat::ui::TableViewRowAnimation::Top);
        markOpen(d - 1, false);
        // The tapped order is the one that was open, so nothing opens in its place.
        if (r == d - 1) {
            opened.reset();
        } else if (r > d) {
            opened = r; // the tapped order moved up into the closed detail's place
        }
    }
    // Set before the updates end, so that rowCount and cellForRow already describe the new rows.
    // Closing one detail and opening another leaves the count as it was; opening or closing alone
    // changes it by one.
    _currIndexPath = opened;
    if (opened) {
        // The insertion is named by the row after the change, markOpen by the row before it. In
        // the example of a tap on row 5, both say 5 but mean different rows.
        table.insertRowsAtIndexPaths({plat::ui::IndexPath{0, *opened}}, plat::ui::TableViewRowAnimation::Top);
        markOpen(r, true);
    }
    table.endUpdates();
}

// ---- the window

std::shared_ptr<BQOrderInquiryView> BQOrderInquiryView::create()
{
    BQLogHandle::recordUserActivityType(BQLogHandle::kActivityOrderInquiry);
    auto window = std::make_shared<BQOrderInquiryView>();
    BQViewLayoutConstraint::addWhiteWindowFrame(*window, BQLanguage::languageStringWithKey("orderinquiry"),
                                                whileAlive(*window, &BQOrderInquiryView::close));
    return window;
}

BQOrderInquiryView::~BQOrderInquiryView()
{
    // A window dropped without its back button still ends its request.
    if (_orderHandle) {
        _orderHandle->closeHandle();
    }
}

// The chooser and the tabs are built before the list, whose top and bottom are pinned to them. The
// handle comes last, so a reply finds all the views in place.
void BQOrderInquiryView::initSubViews()
{
    _dataStatus = "0";
    _selectButtonView =
        BQOSelectButtonView::initWithCompletion(whileAlive(*this, &BQOrderInquiryView::clickedSelectButtonWithResult));
    layout::addConstrained(*this, _selectButtonView);
    addConstraint(equal(*_selectButtonView, Attribute::Left, this, Attribute::Left, scaled(10)));
    addConstraint(equal(*_selectButtonView, Attribute::Right, this, Attribute::Right, -scaled(10)));
    addConstraint(equal(*_selectButtonView, Attribute::Top, this, Attribute::Top, scaled(52.5)));
    // The bar is as high as the tab picture, which also gives the buttons their height.
    _selectButtonView->addConstraint(
        equalTo(*_selectButtonView, Attribute::Height,
                BQImageSize::getImageHeight(BQImageCenter::imagesNamedFromCustomBundle("oder-tab-0-w.png"))));

    _queryView =
        BQQueryButtonView::initWithCompletion(whileAlive(*this, &BQOrderInquiryView::clickedQueryButtonWithDate));
    layout::addConstrained(*this, _queryView);
    addConstraint(equal(*_queryView, Attribute::Left, this, Attribute::Left, scaled(10)));
    addConstraint(equal(*_queryView, Attribute::Right, this, Attribute::Right, -scaled(10)));
    // As far in from the window's bottom as from its sides: the month
    // buttons and the label centred on them keep off the window's edge.
    addConstraint(equal(*_queryView, Attribute::Bottom, this, Attribute::Bottom, -scaled(10)));
    _queryView->addConstraint(equalTo(*_queryView, Attribute::Height, scaled(47.5)));

    _orderListView = BQOrderListView::create();
    layout::addConstrained(*this, _orderListView);
    addConstraint(equal(*_orderListView, Attribute::Left, this, Attribute::Left, scaled(10)));
    addConstraint(equal(*_orderListView, Attribute::Right, this, Attribute::Right, -scaled(10)));
    addConstraint(equal(*_orderListView, Attribute::Top, _selectButtonView.get(), Attribute::Bottom, scaled(7.5)));
    addConstraint(equal(*_orderListView, Attribute::Bottom, _queryView.get(), Attribute::Top, -scaled(5)));

    // The month is asked for as one large page of all states. The chosen tab goes into _dataStatus
    // and not into the request, so changing tabs needs no network.
    _pageId = "0";
    _pageSize = "10000";
    _requestStatus = "0";
    // Taken from the chooser, so the first request is for the month its title shows.
    _queryDate = _queryView->currDate();
    _orderHandle = std::make_unique<BQOrderHandle>();
    // The window owns the handle and the handle holds the window weakly, so neither keeps the
    // other alive. shared_from_this needs an existing shared owner, so this cannot run from the
    // constructor.
    _orderHandle->setDelegate(std::static_pointer_cast<BQOrderInquiryView>(shared_from_this()));
    request();
}

// Sends the whole month of _queryDate, for example "2024-02-01" to "2024-02-29". The handle
// cancels a request still running, so after quick taps only the last month chosen is answered.
void BQOrderInquiryView::request()
{
    _orderHandle->getStoreOrderListData(_pageId, _pageSize, _requestStatus, BQOrderHandle::monthStartDate(_queryDate),
                                        BQOrderHandle::monthEndDate(_queryDate));
}

void BQOrderInquiryView::close()
{
    if (_orderHandle) {
        _orderHandle->closeHandle();
        // With the handle gone, a month tap that still arrives finds a null pointer in
        // clickedQueryButtonWithDate and sends nothing.
        _orderHandle.reset();
    }
    removeFromSuperview();
}

void BQOrderInquiryView::clickedSelectButtonWithResult(const std::string& result)
{
    // Remembered because a reply may come later: getDateSuccess then filters the new records by
    // the tab chosen in the meantime.
    _dataStatus = result;
    refreshData(result);
}

void BQOrderInquiryView::clickedQueryButtonWithDate(std::time_t date)
{
    _queryDate = date;
    if (_orderHandle) {
        request();
    }
}

// Shows the records held, as the tab wants them, and leaves _dataAry whole so that another tab can
// filter it again. Since setListAry also closes an open detail, each change of tab starts with all
// rows folded. A result other than "0", "1" or "2" leaves the list as it is.
void BQOrderInquiryView::refreshData(const std::string& result)
{
    if (!_orderListView) {
        return;
    }
    if (result == "0") {
        _orderListView->setListAry(_dataAry);
        return;
    }
    if (result != "1" && result != "2") {
        return;
    }
    Value shown = Value::array({});
    for (const Value& record : _dataAry.arrayItems()) {
        const std::string status = descriptionOf(record.find("status"));
        // For orders with the states "1", "0", "4" and "7", the success tab shows "1" and "4" and
        // the failed tab shows "0". "7" appears only among all orders.
        const bool keep = result == "1" ? isSuccessStatus(status) : (status == "2" || status == "3" || status == "0");
        if (keep) {
            shown.append(record);
        }
    }
    _orderListView->setListAry(std::move(shown));
}

void BQOrderInquiryView::getDateSuccess(const Value& reply)
{
    const Value* data = reply.find("data");
    // Missing or malformed "data" empties the list instead of leaving another month's orders. The
    // records are copied because the reply is only lent for the call.
    _dataAry = data != nullptr && data->isArray() ? *data : Value::array({});
    refreshData(_dataStatus);
}

void BQOrderInquiryView::getDateFail(const Value* reply, const plat::Error* error)
{
    // _dataAry is not touched, so the records of the last successful reply are shown again under
    // the current tab.
    refreshData(_dataStatus);
    // The handle gives either a transport error, whose domain is the text to show, or a refused
    // reply with its "message". The empty title covers the case of neither.
    const std::string title = error != nullptr   ? error->domain
                              : reply != nullptr ? descriptionOf(reply->find("message"))
                                                 : "";
    BQAlertView::initWithTitle(title)->showInView(this);
}

} // namespace cv
