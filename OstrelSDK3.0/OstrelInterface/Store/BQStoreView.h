// The store window: the publisher store's items (icon, name, description,
// price) in a table, the item whose price is tapped bought through the
// store handle, and the handle's results shown as the player expects: the
// list, a retry prompt, a purchase's completion, a contact prompt that
// leads to a new question, or an alert. Also the payment-channel chooser
// the window's family offers. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/CVValue.h"
#include "Views/BQReusedCell.h"
#include "Views/BQTableWindow.h"
#include "plat/Error.h"
#include "plat/ui/Button.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/Label.h"
#include "plat/ui/TableView.h"
#include "plat/ui/View.h"

namespace cv {

class BQContentList;

class BQProductCell : public BQClearCell {
public:
    static std::shared_ptr<BQProductCell> cellWithTableView(plat::ui::TableView& table);
    BQProductCell();

    // Loads the logo from the address (https only).
    void setLogoStr(const std::string& url);
    void setName(const std::string& name);
    // Builds the row text from the name and this description.
    void setDescri(const std::string& descri);
    // "<amount>  USD" on the price button, the amount styled.
    void setAmount(const std::string& amount);
    void setBuyTag(const std::string& tag) { _buyTag = tag; }
    void setDelegate(std::weak_ptr<BQContentList> delegate) { _delegate = std::move(delegate); }
    void clickedBuyButton();
    void prepareForReuse() override;

    // The content with the first text's length in font and colour 1 and,
    // when text 2 is given, its first occurrence (or, when both are equal,
    // the rest after text 1) in font and colour 2.
    static std::vector<plat::ui::TextRun> changeFontSizeAndColorWithText1AndText2AndContent(
        const std::string& text1, const std::string& text2, const std::string& content, const plat::ui::Font& font1,
        const plat::ui::Font& font2, const plat::ui::Color& color1, const plat::ui::Color& color2);

    const std::string& logoStr() const { return _logoStr; }
    const std::string& name() const { return _name; }
    const std::string& descri() const { return _descri; }
    const std::string& amount() const { return _amount; }
    const std::string& buyTag() const { return _buyTag; }
    const std::shared_ptr<plat::ui::ImageView>& logoView() const { return _logoView; }
    const std::shared_ptr<plat::ui::ImageView>& line() const { return _line; }
    const std::shared_ptr<plat::ui::Button>& buyButton() const { return _buyButton; }
    const std::shared_ptr<plat::ui::Label>& descriLabel() const { return _descriLabel; }

private:
    std::string _logoStr, _name, _descri, _amount, _buyTag;
    std::weak_ptr<BQContentList> _delegate;
    std::shared_ptr<plat::ui::ImageView> _logoView;
    std::shared_ptr<plat::ui::ImageView> _line;
    std::shared_ptr<plat::ui::Button> _buyButton;
    std::shared_ptr<plat::ui::Label> _descriLabel;
};

class BQContentList : public BQTableWindow<> {
public:
    using Completion = std::function<void(const Value& item)>;
    static std::shared_ptr<BQContentList> initWithCompletion(Completion completion);

    void setProductsAry(const Value& items);
    const Value& productsAry() const { return _productsAry; }
    // The row number as text; anything not a row buys nothing.
    void buyedProduct(const std::string& tag);
    const std::shared_ptr<plat::ui::TableView>& productList() const { return _productList; }

    // Rows buy through their own buttons; a tap on a row changes nothing.
    BQContentList() : BQTableWindow(TapMark::Kept) {}

private:
    int rowCount() override;
    std::shared_ptr<plat::ui::TableViewCell> cellForRow(plat::ui::TableView& table, int row) override;

    void addTableView();

    Value _productsAry = Value::array({});
    Completion _callback;
    std::shared_ptr<plat::ui::TableView> _productList;
};

class BQStoreView : public plat::ui::View {
public:
    using Callback = std::function<void(const Value* result, const plat::Error* error)>;

    static std::shared_ptr<BQStoreView> create();
    void setCallback(Callback callback) { _callback = std::move(callback); }

    // Records the visit, builds the window and starts the store handle.
    void initSubViews();
    void addListView();
    void refreshUIWithData(const Value& items);
    void buyProductAction(const Value& item);
    // Stops the handle, resends pending confirmations and closes every
    // framework window; the completion is not called.
    void closeButtonAction();
    // What the window does with one of the handle's result codes.
    void handleResult(const Value& result, int code);

    const std::shared_ptr<BQContentList>& listView() const { return _listView; }
    const Value& productDataArray() const { return _productDataArray; }
    bool holdsStoreHandle() const { return _holdsStoreHandle; }

    BQStoreView() = default;

private:
    std::shared_ptr<BQContentList> _listView;
    Value _productDataArray = Value::array({});
    bool _holdsStoreHandle = false;
    Callback _callback;
};

// The payment-channel chooser: its caller sets the records and the callback
// before initSubViews.
class BQProductView : public BQTableWindow<> {
public:
    using Callback = std::function<void(const Value* record)>;
    static std::shared_ptr<BQProductView> create();

    void setProductArray(const Value& records) { _productArray = records; }
    void setCallback(Callback callback) { _callback = std::move(callback); }
    void initSubViews();
    void closeButtonAction();
    void confirmButtonAction();

    int index() const { return _index; }
    const std::shared_ptr<plat::ui::Label>& infoLabel() const { return _infoLabel; }
    const std::shared_ptr<plat::ui::TableView>& listView() const { return _listView; }
    const std::shared_ptr<plat::ui::Button>& confirmButton() const { return _confirmlbutton; }

    // The chosen channel stays marked.
    BQProductView() : BQTableWindow(TapMark::Kept) {}

private:
    int rowCount() override;
    std::shared_ptr<plat::ui::TableViewCell> cellForRow(plat::ui::TableView& table, int row) override;
    std::optional<double> heightOfRow(int row) override;
    void didSelectRow(plat::ui::TableView& table, int row) override;

    void removeMasks();

    Value _productArray = Value::array({});
    int _index = 0;
    Callback _callback;
    std::shared_ptr<plat::ui::ImageView> _backgroundView;
    std::shared_ptr<plat::ui::Label> _infoLabel;
    std::shared_ptr<plat::ui::TableView> _listView;
    std::shared_ptr<plat::ui::Button> _confirmlbutton;
};

} // namespace cv
