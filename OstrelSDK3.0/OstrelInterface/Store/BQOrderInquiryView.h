// The member centre's order inquiry: the orders of one calendar month,
// asked for at once through BQOrderHandle and filtered on the device by
// three tabs (all, successful, failed); a month chooser steps to the month
// before or back to this one; tapping an order unfolds a detail row under
// it with the amount, the state in words and a button copying the order
// number. Main thread only.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/CVValue.h"
#include "Store/BQOrderHandle.h"
#include "Views/BQReusedCell.h"
#include "Views/BQTableWindow.h"
#include "plat/ui/Button.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/Label.h"
#include "plat/ui/TableView.h"
#include "plat/ui/View.h"

namespace cv {

// The three filter tabs; the callback hears "0", "1" or "2".
class BQOSelectButtonView : public plat::ui::View {
public:
    static std::shared_ptr<BQOSelectButtonView> initWithCompletion(std::function<void(const std::string&)> callback);

    void clickedButton(plat::ui::Button& button);

    const std::vector<std::shared_ptr<plat::ui::Button>>& buttons() const { return _buttons; }
    const std::vector<std::string>& results() const { return _results; }

    BQOSelectButtonView() = default;

private:
    std::vector<std::shared_ptr<plat::ui::Button>> _buttons;
    std::vector<std::string> _results;
    std::function<void(const std::string&)> _callback;
};

// The month chooser: last month, this month, and the month between them.
class BQQueryButtonView : public plat::ui::View {
public:
    static constexpr int kLastMonthTag = 1;
    static constexpr int kNowMonthTag = 2;
    static constexpr int kShowDateTag = 3;

    static std::shared_ptr<BQQueryButtonView> initWithCompletion(std::function<void(std::time_t)> callback);

    void clickedButton(plat::ui::Button& button);
    // Last month (tag 1) or today (tag 2); other tags keep the shown date.
    std::time_t changeTimeWihtIdentifies(int tag);
    // "yyyy/M" in the device's time zone.
    static std::string dateToNSString(std::time_t date);
    // The month a date lies in, one before it (noon of its first day).
    static std::time_t previousMonth(std::time_t date);
    void bgButtonAction() {}

    std::time_t currDate() const { return _currDate; }
    // Shows the date (the label follows); the callback is not called.
    void setCurrDate(std::time_t date);

    const std::shared_ptr<plat::ui::Button>& lastMonthButton() const { return _lastMonthButton; }
    const std::shared_ptr<plat::ui::Button>& nowMonthButton() const { return _nowMonthButton; }
    const std::shared_ptr<plat::ui::Button>& showDateButton() const { return _showDateButton; }

    BQQueryButtonView() = default;

private:
    std::shared_ptr<plat::ui::Button> _lastMonthButton;
    std::shared_ptr<plat::ui::Button> _nowMonthButton;
    std::shared_ptr<plat::ui::Button> _showDateButton;
    std::shared_ptr<plat::ui::View> _line;
    std::time_t _currDate = 0;
    std::function<void(std::time_t)> _callback;
};

class BQOrderListCell : public BQClearCell {
public:
    static std::shared_ptr<BQOrderListCell> cellWithTableView(plat::ui::TableView& table);
    BQOrderListCell();

    bool isOpen() const { return _isOpen; }
    void setIsOpen(bool open);
    void setStatus(const std::string& status);
    void setOrderDate(const std::string& date);
    void setOrderId(const std::string& orderId);
    const std::string& status() const { return _status; }
    const std::string& orderDate() const { return _orderDate; }
    const std::string& orderId() const { return _orderId; }
    void prepareForReuse() override;

    const std::shared_ptr<plat::ui::ImageView>& backgroundImageView() const { return _backgroundView; }
    const std::shared_ptr<plat::ui::ImageView>& statusView() const { return _statusView; }
    const std::shared_ptr<plat::ui::Label>& orderDateLabel() const { return _orderDateLabel; }
    const std::shared_ptr<plat::ui::Label>& orderIDLable() const { return _orderIDLable; }

private:
    bool _isOpen = false;
    std::string _status, _orderDate, _orderId;
    std::shared_ptr<plat::ui::ImageView> _backgroundView;
    std::shared_ptr<plat::ui::ImageView> _statusView;
    std::shared_ptr<plat::ui::Label> _orderDateLabel;
    std::shared_ptr<plat::ui::Label> _orderIDLable;
};

class BQOrderDetailCell : public BQClearCell {
public:
    static std::shared_ptr<BQOrderDetailCell> cellWithTableView(plat::ui::TableView& table);
    BQOrderDetailCell();

    void setOrderID(const std::string& orderID);
    // "<amount> USD", the amount coloured and bold.
    void setMoney(const std::string& money);
    // The state in words.
    void setStatus(const std::string& status);
    // Copies "<order id caption>:<number>" and says so.
    void copyButtonAction();
    void prepareForReuse() override;

    // The content with the first `content.size()` bytes in font and colour.
    static void changeFontSizeAndColorAndContent(plat::ui::Label& label, const std::string& text,
                                                 const std::string& content);

    const std::string& orderID() const { return _orderID; }
    const std::string& money() const { return _money; }
    const std::string& status() const { return _status; }
    const std::vector<std::string>& labelNames() const { return _labelNames; }
    const std::vector<std::shared_ptr<plat::ui::Label>>& captionLabels() const { return _captions; }
    const std::shared_ptr<plat::ui::Label>& orderIDLabel() const { return _orderIDLabel; }
    const std::shared_ptr<plat::ui::Label>& moneyLebel() const { return _moneyLebel; }
    const std::shared_ptr<plat::ui::Label>& statusLabel() const { return _statusLabel; }
    const std::shared_ptr<plat::ui::Button>& copyButton() const { return _copyButton; }

private:
    std::string _orderID, _money, _status;
    std::vector<std::string> _labelNames;
    std::vector<std::shared_ptr<plat::ui::Label>> _captions;
    std::shared_ptr<plat::ui::ImageView> _backgroundView;
    std::shared_ptr<plat::ui::Label> _orderIDLabel;
    std::shared_ptr<plat::ui::Label> _moneyLebel;
    std::shared_ptr<plat::ui::Label> _statusLabel;
    std::shared_ptr<plat::ui::Button> _copyButton;
};

class BQOrderListView : public BQTableWindow<> {
public:
    static std::shared_ptr<BQOrderListView> create();

    // Replaces the records, closes the detail row and reloads.
    void setListAry(Value records);
    const Value& listAry() const { return _listAry; }
    // The row of the open detail, if any.
    std::optional<int> currIndexPath() const { return _currIndexPath; }
    const std::shared_ptr<plat::ui::TableView>& listview() const { return _listview; }

    // A tap leaves the row's selection mark: the rows show none.
    BQOrderListView() : BQTableWindow(TapMark::Kept) {}

private:
    int rowCount() override;
    std::shared_ptr<plat::ui::TableViewCell> cellForRow(plat::ui::TableView& table, int row) override;
    std::optional<double> heightOfRow(int row) override;
    void didSelectRow(plat::ui::TableView& table, int row) override;

    Value _listAry = Value::array({});
    std::optional<int> _currIndexPath;
    std::shared_ptr<plat::ui::TableView> _listview;
};

class BQOrderInquiryView : public plat::ui::View, public BQOrderHandleDelegate {
public:
    // Records the visit and builds the frame; the member centre places it
    // and then calls initSubViews.
    static std::shared_ptr<BQOrderInquiryView> create();
    ~BQOrderInquiryView() override;

    // Builds the content and asks for this month.
    void initSubViews();
    // Ends the request (it reports nothing) and leaves.
    void close();
    void clickedSelectButtonWithResult(const std::string& result);
    void clickedQueryButtonWithDate(std::time_t date);
    void refreshData(const std::string& result);

    void getDateSuccess(const Value& reply) override;
    void getDateFail(const Value* reply, const plat::Error* error) override;

    std::time_t queryDate() const { return _queryDate; }
    void setQueryDate(std::time_t date) { _queryDate = date; }
    const std::string& dataStatus() const { return _dataStatus; }
    const Value& dataAry() const { return _dataAry; }
    BQOrderHandle* orderHandle() const { return _orderHandle.get(); }
    const std::shared_ptr<BQOSelectButtonView>& selectButtonView() const { return _selectButtonView; }
    const std::shared_ptr<BQQueryButtonView>& queryView() const { return _queryView; }
    const std::shared_ptr<BQOrderListView>& orderListView() const { return _orderListView; }

    BQOrderInquiryView() = default;

private:
    void request();

    std::shared_ptr<BQOSelectButtonView> _selectButtonView;
    std::shared_ptr<BQQueryButtonView> _queryView;
    std::shared_ptr<BQOrderListView> _orderListView;
    std::unique_ptr<BQOrderHandle> _orderHandle;
    std::string _dataStatus = "0";
    Value _dataAry = Value::array({});
    std::string _pageId = "0", _pageSize = "10000", _requestStatus = "0";
    std::time_t _queryDate = 0;
};

} // namespace cv
