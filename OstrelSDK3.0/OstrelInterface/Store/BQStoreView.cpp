/*
 * Builds the store window with its item rows, and a separate chooser for payment channels. The
 * item list arrives from BQStoreHandle in handleResult and moves through refreshUIWithData into
 * the table; a tap travels the other way, from a row's tag to its record and on to
 * startBuyProduct, whose reported codes come back to handleResult. Rows identify themselves by
 * index, so the array the list holds must be the one it shows. The chooser works on its own record
 * array, which has to be filled before its initSubViews, and answers its completion with the
 * chosen record, or with null when closed.
 */
#include "Store/BQStoreView.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "Categories/BQHexColor.h"
#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Core/BQDebugLog.h"
#include "Core/BQRedaction.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Log/BQLogHandle.h"
#include "Manager/BQRealManager.h"
#include "Network/BQImageLoader.h"
#include "Service/BQNewQuestionView.h"
#include "Store/BQStoreHandle.h"
#include "Views/BQAlertView.h"
#include "Views/BQContactView.h"
#include "Views/BQReusedCell.h"
#include "Views/BQTapAction.h"

namespace cv {

using namespace layout;
using plat::ui::ControlEvent;
using plat::ui::ControlState::Normal;

namespace {

} // namespace

// ---- one item row

std::shared_ptr<BQProductCell> BQProductCell::cellWithTableView(plat::ui::TableView& table)
{
    return reusedCell<BQProductCell>(table, "product");
}

// The logo sits left, the button right and the text label fills the space between. The label is
// tied to the top and bottom of the content, so its text drives the row's height.
BQProductCell::BQProductCell() : BQClearCell("product")
{
    plat::ui::View& content = *contentView();

    _logoView = std::make_shared<plat::ui::ImageView>();
    layout::addConstrained(content, _logoView);
    layout::setSize(*_logoView, scaled(37.5), scaled(37.5));
    content.addConstraint(equal(*_logoView, Attribute::Left, &content, Attribute::Left));
    content.addConstraint(equal(*_logoView, Attribute::CenterY, &content, Attribute::CenterY));

    auto linePicture = BQImageCenter::imagesNamedFromCustomBundle("line2.png");
    // Measured before the picture is moved into the view below; afterwards the local one can no
    // longer be relied on for its size. The button picture follows the same order.
    const double lineHeight = BQImageSize::getImageHeight(linePicture);
    _line = std::make_shared<plat::ui::ImageView>();
    _line->setImage(std::move(linePicture));
    layout::addConstrained(content, _line);
    content.addConstraint(equal(*_line, Attribute::Left, &content, Attribute::Left, scaled(2)));
    content.addConstraint(equal(*_line, Attribute::Right, &content, Attribute::Right, -scaled(2)));
    content.addConstraint(equal(*_line, Attribute::Bottom, &content, Attribute::Bottom));
    _line->addConstraint(equalTo(*_line, Attribute::Height, lineHeight));

    auto buttonPicture = BQImageCenter::imagesNamedFromCustomBundle("order-btn.png");
    const double buttonWidth = BQImageSize::getImageWidth(buttonPicture);
    const double buttonHeight = BQImageSize::getImageHeight(buttonPicture);
    _buyButton = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    _buyButton->setBackgroundImage(std::move(buttonPicture), Normal);
    _buyButton->titleLabel().setFont(BQLanguage::fontOfSize(11.5));
    layout::addConstrained(content, _buyButton);
    layout::setSize(*_buyButton, buttonWidth, buttonHeight);
    content.addConstraint(equal(*_buyButton, Attribute::Right, &content, Attribute::Right));
    content.addConstraint(equal(*_buyButton, Attribute::CenterY, &content, Attribute::CenterY));
    // The button is centred, so this bound makes the row at least the button's height plus twice
    // the margin: a button 30 high with a margin of 5 needs 40. It holds even where the label's
    // weaker minimum gives way.
    content.addConstraint(plat::ui::Constraint::create(&content, Attribute::Bottom,
                                                       plat::ui::Relation::GreaterThanOrEqual, _buyButton.get(),
                                                       Attribute::Bottom, 1.0, scaled(5)));
    // The handler captures a bare this, so it must not run once the cell is gone; the button is
    // held by the cell and its content view.
    _buyButton->addTarget(
        this, [this] { clickedBuyButton(); }, ControlEvent::TouchUpInside);

    _descriLabel = std::make_shared<plat::ui::Label>();
    // Zero lifts the line limit, so a long description wraps and makes the row taller instead of
    // being cut.
    _descriLabel->setNumberOfLines(0);
    _descriLabel->setTextAlignment(plat::ui::TextAlignment::Left);
    layout::addConstrained(content, _descriLabel);
    content.addConstraint(equal(*_descriLabel, Attribute::Left, _logoView.get(), Attribute::Right, scaled(5)));
    content.addConstraint(equal(*_descriLabel, Attribute::Right, _buyButton.get(), Attribute::Left, -scaled(5)));
    content.addConstraint(equal(*_descriLabel, Attribute::Top, &content, Attribute::Top, scaled(5)));
    content.addConstraint(equal(*_descriLabel, Attribute::Bottom, &content, Attribute::Bottom, -scaled(5)));
    // One step below required: a row not yet measured must not break the
    // layout while its height is still the estimate.
    auto minimum = layout::atLeast(*_descriLabel, Attribute::Height, scaled(67.5));
    minimum->setPriority(plat::ui::LayoutPriority::Required - 1);
    _descriLabel->addConstraint(minimum);
}

// The stored address doubles as the ticket for the load. If a cell asks for A and is then reused
// for B, the late picture of A finds B stored and is dropped. An empty address starts no load and
// also voids one still running. A failed load leaves the view as it was.
void BQProductCell::setLogoStr(const std::string& url)
{
    _logoStr = url;
    if (url.empty()) {
        return;
    }
    std::weak_ptr<BQProductCell> weakSelf = std::static_pointer_cast<BQProductCell>(shared_from_this());
    BQImageLoader::loadImage(url, [weakSelf, url](const std::optional<plat::ui::Image>& image) {
        auto self = weakSelf.lock();
        // A reused cell may show another item by now.
        if (self && image && self->_logoStr == url) {
            self->_logoView->setImage(image);
        }
    });
}

// Only stores the name; setDescri draws it, so this has to be called first for each row.
void BQProductCell::setName(const std::string& name)
{
    _name = name;
}

// Marks which parts of content get which font and colour, as offsets and lengths in the bytes of
// the string. The first run starts at 0 and assumes that content begins with text1; the second is
// left out when text2 is empty or not found.
std::vector<plat::ui::TextRun> BQProductCell::changeFontSizeAndColorWithText1AndText2AndContent(
    const std::string& text1, const std::string& text2, const std::string& content, const plat::ui::Font& font1,
    const plat::ui::Font& font2, const Color& color1, const Color& color2)
{
    std::vector<plat::ui::TextRun> runs;
    plat::ui::TextRun first;
    first.location = 0;
    // Capped so the run cannot reach past the end of a content shorter than text1.
    first.length = std::min(text1.size(), content.size());
    first.font = font1;
    first.color = color1;
    runs.push_back(first);
    if (!text2.empty()) {
        plat::ui::TextRun second;
        second.font = font2;
        second.color = color2;
        // With equal texts a search would find the first one again, so the second run takes all
        // that follows it. For "Gems" twice, content "Gems \nGems" has 10 bytes: the first run
        // covers 0 to 3, the second starts at 4 with length 6.
        if (text1 == text2) {
            second.location = first.length;
            second.length = content.size() - first.length;
            runs.push_back(second);
        } else if (const size_t at = content.find(text2); at != std::string::npos) {
            second.location = at;
            second.length = text2.size();
            runs.push_back(second);
        }
    }
    return runs;
}

// Draws name and description as one text in two styles. Name "60 Gems" and description "Bonus"
// give "60 Gems \nBonus", with the name's run at 0 for 7 bytes and the description's at 9 for 5. A
// name alone is drawn without the line break.
void BQProductCell::setDescri(const std::string& descri)
{
    _descri = descri;
    std::string text;
    if (!descri.empty()) {
        text = _name + " \n" + descri;
    } else if (!_name.empty()) {
        text = _name;
    } else {
        return;
    }
    // The label breaks and measures each part in its run's font: the
    // description's lines fill the row in the description's font.
    _descriLabel->setAttributedText(text, changeFontSizeAndColorWithText1AndText2AndContent(
                                              _name, descri, text,
                                              BQLanguage::fontSizeCHENINTHKO(13.5, 12.5, 13.5, 13.5, 13.5),
                                              BQLanguage::fontSizeCHENINTHKO(11, 10, 11, 11, 11),
                                              BQHexColor::cvStringTOColor(std::string("#6e6d6c")),
                                              BQHexColor::cvStringTOColor(std::string("#a8a8a8"))));
}

void BQProductCell::setAmount(const std::string& amount)
{
    _amount = amount;
    // The store's prices are dollars whatever the item's own currency.
    const std::string title = amount + "  USD";
    const plat::ui::Font font = BQLanguage::fontOfSize(11.5);
    const Color red = BQHexColor::cvStringTOColor(std::string("#f75546"));
    // With an empty second text just the amount gets a run: for "4.99" the title is "4.99  USD"
    // and the run covers its first 4 bytes.
    _buyButton->setAttributedTitle(
        title, changeFontSizeAndColorWithText1AndText2AndContent(amount, "", title, font, font, red, red), Normal);
}

void BQProductCell::clickedBuyButton()
{
    // The delegate is held weakly, because the list owns the table that shows this cell; a tap
    // after the list is gone does nothing.
    if (auto delegate = _delegate.lock()) {
        delegate->buyedProduct(_buyTag);
    }
}

void BQProductCell::prepareForReuse()
{
    // Clearing the address as well as the picture keeps a load begun for the old row from filling
    // the cell before its next address is set.
    _logoStr.clear();
    _logoView->setImage(std::nullopt);
}

// ---- the item table

std::shared_ptr<BQContentList> BQContentList::initWithCompletion(Completion completion)
{
    auto list = std::make_shared<BQContentList>();
    list->_callback = std::move(completion);
    list->setTranslatesAutoresizingMaskIntoConstraints(false);
    list->setBackgroundColor(Color::clear());
    list->addTableView();
    return list;
}

void BQContentList::addTableView()
{
    _productList = std::make_shared<plat::ui::TableView>();
    serve(*_productList);
    _productList->setBackgroundColor(Color::clear());
    _productList->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
    _productList->setShowsVerticalScrollIndicator(false);
    _productList->setShowsHorizontalScrollIndicator(false);
    // Rows take their height from the cell's constraints; the estimate below stands in until a row
    // is measured and equals the label's minimum height.
    _productList->setRowHeight(plat::ui::TableView::kAutomaticDimension);
    _productList->setEstimatedRowHeight(scaled(67.5));
    layout::addConstrained(*this, _productList);
    layout::pinEdges(*_productList, *this, *this);
}

void BQContentList::setProductsAry(const Value& items)
{
    // Anything but an array becomes an empty one, so the count, the cells and the tap lookup can
    // read items without asking again. The array is replaced before the reload, which reads it.
    _productsAry = items.isArray() ? items : Value::array({});
    _productList->reloadData();
}

// Turns the tag that cellForRow wrote back into a record: "3" gives the fourth item. Tags without
// a leading number, negative rows and rows past the end are ignored, which also covers a tap on a
// row that a shorter list no longer has.
void BQContentList::buyedProduct(const std::string& tag)
{
    char* end = nullptr;
    const long row = std::strtol(tag.c_str(), &end, 10);
    const auto& items = _productsAry.arrayItems();
    if (tag.empty() || end == tag.c_str() || row < 0 || static_cast<size_t>(row) >= items.size()) {
        return;
    }
    if (_callback) {
        _callback(items[static_cast<size_t>(row)]);
    }
}

int BQContentList::rowCount()
{
    return static_cast<int>(_productsAry.arrayItems().size());
}

std::shared_ptr<plat::ui::TableViewCell> BQContentList::cellForRow(plat::ui::TableView& table, int row)
{
    // at throws for a row outside the array, so rowCount and this method must read the same list.
    const Value& item = _productsAry.arrayItems().at(static_cast<size_t>(row));
    auto cell = BQProductCell::cellWithTableView(table);
    cell->setDelegate(std::static_pointer_cast<BQContentList>(shared_from_this()));
    cell->setLogoStr(descriptionOf(item.find("icon")));
    // Name before description, since setDescri builds its text from the stored name.
    cell->setName(descriptionOf(item.find("description")));
    cell->setDescri(descriptionOf(item.find("activeDescription")));
    const Value* amount = item.find("amount");
    char price[64];
    // Two decimals always, so 4.5 becomes "4.50" and a missing amount "0.00". snprintf cuts what
    // does not fit the buffer and still terminates it.
    std::snprintf(price, sizeof price, "%.2lf", amount != nullptr ? amount->doubleValue() : 0.0);
    cell->setAmount(price);
    cell->setBuyTag(std::to_string(row));
    return cell;
}

// ---- the window

std::shared_ptr<BQStoreView> BQStoreView::create()
{
    return std::make_shared<BQStoreView>();
}

// Needs the window to be owned by a shared_ptr already, as shared_from_this is used below; that is
// why this work is not done in a constructor.
void BQStoreView::initSubViews()
{
    BQLogHandle::recordUserActivityType(BQLogHandle::kActivityStore);
    BQViewLayoutConstraint::addWhiteBackground(*this);
    BQViewLayoutConstraint::addTitleBarWithTitle(*this, BQLanguage::languageStringWithKey("topupcenter"));
    BQViewLayoutConstraint::addCloseButtonWithTargetAction(*this, this,
                                                           whileAlive(*this, &BQStoreView::closeButtonAction));
    // The list view comes before the handle is started, so that a result has a table to go to. The
    // handle gets the view before startListenWithCompletion, whose first request shows its spinner
    // there.
    addListView();
    BQStoreHandle& handle = BQStoreHandle::sharedManagerWithView(this);
    _holdsStoreHandle = true;
    // The handle keeps the handler until the next store window, and the
    // handler keeps the window: a purchase confirmed after closing still
    // reaches the window's completion.
    auto self = std::static_pointer_cast<BQStoreView>(shared_from_this());
    handle.startListenWithCompletion([self](const Value& result, int code) { self->handleResult(result, code); });
}

void BQStoreView::addListView()
{
    _listView = BQContentList::initWithCompletion(whileAlive(*this, &BQStoreView::buyProductAction));
    addSubview(_listView);
    addConstraint(equal(*_listView, Attribute::Left, this, Attribute::Left, scaled(10)));
    addConstraint(equal(*_listView, Attribute::Right, this, Attribute::Right, -scaled(10)));
    addConstraint(equal(*_listView, Attribute::Top, this, Attribute::Top, scaled(50)));
    addConstraint(equal(*_listView, Attribute::Bottom, this, Attribute::Bottom, -scaled(5)));
}

// Receives each code the handle reports: 0 fills the table, 1 offers a retry, 2 goes on to the
// window's completion, 3 offers the question form, and the rest, such as 5 and 6, show a plain
// alert.
void BQStoreView::handleResult(const Value& result, int code)
{
    // Checked first so that the redacted copy and its text are built only when debug logging is
    // on.
    if (BQDebugLog::isOn()) {
        BQDebugLog::write("-[BQStoreView initSubViews]_block_invoke", BQRedaction::redactValue(result).description());
    }
    const std::string message = descriptionOf(result.find("message"));
    std::weak_ptr<BQStoreView> weakSelf = std::static_pointer_cast<BQStoreView>(shared_from_this());
    switch (code) {
    case 0:
        return refreshUIWithData(result);
    case 1: {
        auto prompt = BQContactView::initWithTitle(message);
        prompt->showWithRetry([](int choice) {
            if (choice == BQContactView::kRetry) {
                // shared() leaves the handle's view as it is: while the window is open the spinner
                // shows on it, and after closing the list loads without one.
                BQStoreHandle::shared().startLoadingView(true);
            }
        });
        return;
    }
    case 2:
        if (_callback) {
            // The copy keeps the completion alive while it runs, even if the member is replaced or
            // cleared meanwhile.
            Callback callback = _callback;
            callback(&result, nullptr);
        }
        return;
    case 3: {
        const Value* orderID = result.find("orderID");
        // Without an order number the form says only what went wrong.
        const std::string content =
            orderID != nullptr && !orderID->isNull() ? message + "\n" + orderID->description() : message;
        auto prompt = BQContactView::initWithTitle(message);
        // The prompt holds the window weakly, and the form opens only if the window still exists
        // when the player chooses.
        prompt->showOnilyCancel([weakSelf, content](int choice) {
            auto self = weakSelf.lock();
            if (choice == BQContactView::kRetry && self) {
                BQNewQuestionView::openOver(*self, BQLanguage::languageStringWithKey("storeError"), content);
            }
        });
        return;
    }
    default:
        BQAlertView::initWithTitle(message)->showInView(this);
        return;
    }
}

void BQStoreView::refreshUIWithData(const Value& items)
{
    _productDataArray = items.isArray() ? items : Value::array({});
    if (_listView) {
        _listView->setProductsAry(_productDataArray);
    }
}

void BQStoreView::buyProductAction(const Value& item)
{
    // Attaches this window again before buying, so the overlay and alerts of the purchase have it
    // as their view.
    BQStoreHandle::sharedManagerWithView(this).startBuyProduct(item);
}

void BQStoreView::closeButtonAction()
{
    BQPublicFunction::set_store_ing(false);
    // Passing null makes the handle let go of this view, and removeListen cancels a list request
    // still running. Only then are the pending confirmations sent again, which needs neither the
    // view nor the queue.
    BQStoreHandle::sharedManagerWithView(nullptr).removeListen();
    BQStoreHandle::sharedManagerWithView(nullptr).repayback();
    _holdsStoreHandle = false;
    BQRealManager::shareInstance().removeAllFunctionView();
}

// ---- the payment-channel chooser

std::shared_ptr<BQProductView> BQProductView::create()
{
    return std::make_shared<BQProductView>();
}

void BQProductView::initSubViews()
{
    // The first record counts as chosen from the start, so confirming without touching a row
    // answers with it.
    _index = 0;
    auto self = std::static_pointer_cast<BQProductView>(shared_from_this());
    std::weak_ptr<BQProductView> weakSelf = self;

    _backgroundView = std::make_shared<plat::ui::ImageView>();
    _backgroundView->setImage(BQImageCenter::imagesNamedFromCustomBundle("bg-white.png"));
    _backgroundView->setUserInteractionEnabled(true);
    layout::addConstrained(*this, _backgroundView);
    _backgroundView->addConstraint(equalTo(*_backgroundView, Attribute::Width, 300));
    addConstraint(equal(*_backgroundView, Attribute::CenterX, this, Attribute::CenterX));
    addConstraint(equal(*_backgroundView, Attribute::CenterY, this, Attribute::CenterY));

    BQViewLayoutConstraint::addTitleBarWithTitleSuperView(*this, BQLanguage::languageStringWithKey("topupcenter"),
                                                          *_backgroundView);
    BQViewLayoutConstraint::addCloseButtonWithTargetActionSuperView(
        *this, this, whileAlive(*self, &BQProductView::closeButtonAction), *_backgroundView);

    _infoLabel = std::make_shared<plat::ui::Label>();
    _infoLabel->setTextColor(Color::lightGray());
    // One branch is a temporary, so the expression yields an array of its own, which the reference
    // keeps alive to the end of the method.
    const auto& records = _productArray.isArray() ? _productArray.arrayItems() : Value::Array();
    if (!records.empty()) {
        _infoLabel->setText(descriptionOf(records.front().find("description")));
    }
    layout::addConstrained(*_backgroundView, _infoLabel);
    _backgroundView->addConstraint(equal(*_infoLabel, Attribute::Left, _backgroundView.get(), Attribute::Left, 10));
    _backgroundView->addConstraint(equal(*_infoLabel, Attribute::Right, _backgroundView.get(), Attribute::Right, -10));
    _backgroundView->addConstraint(equal(*_infoLabel, Attribute::Top, _backgroundView.get(), Attribute::Top, 50));
    _infoLabel->addConstraint(equalTo(*_infoLabel, Attribute::Height, 32));

    _listView = std::make_shared<plat::ui::TableView>();
    _listView->setScrollEnabled(false);
    _listView->setBorderColor(Color::lightGray());
    _listView->setBorderWidth(0.5);
    _listView->setCornerRadius(5);
    serve(*_listView);
    layout::addConstrained(*_backgroundView, _listView);
    _backgroundView->addConstraint(equal(*_listView, Attribute::Left, _backgroundView.get(), Attribute::Left, 10));
    _backgroundView->addConstraint(equal(*_listView, Attribute::Right, _backgroundView.get(), Attribute::Right, -10));
    _backgroundView->addConstraint(equal(*_listView, Attribute::Top, _infoLabel.get(), Attribute::Bottom, 10));
    // Scrolling is off, so the table must be tall enough for its rows: three records give 132. The
    // factor has to match heightOfRow, and the height is set once, from the records present now.
    _listView->addConstraint(equalTo(*_listView, Attribute::Height, 44.0 * static_cast<double>(records.size())));

    _confirmlbutton = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    _confirmlbutton->setBackgroundImage(BQImageCenter::imagesNamedFromCustomBundle("btn-blue.png"), Normal);
    _confirmlbutton->setTitle(BQLanguage::languageStringWithKey("pay"), Normal);
    _confirmlbutton->setTitleColor(Color::white(), Normal);
    onTapCall(*_confirmlbutton, this, weakSelf, &BQProductView::confirmButtonAction);
    layout::addConstrained(*_backgroundView, _confirmlbutton);
    layout::setSize(*_confirmlbutton, 200, 40);
    _backgroundView->addConstraint(
        equal(*_confirmlbutton, Attribute::CenterX, _backgroundView.get(), Attribute::CenterX));
    _backgroundView->addConstraint(
        equal(*_confirmlbutton, Attribute::Top, _listView.get(), Attribute::Bottom, scaled(10)));
    // Closes the chain from the panel's top to its bottom, which gives the panel its height: with
    // three records 50 + 32 + 10 + 132 + scaled(10) + 40 + 10.
    _backgroundView->addConstraint(
        equal(*_confirmlbutton, Attribute::Bottom, _backgroundView.get(), Attribute::Bottom, -10));
}

// Finds the masks through the parent, so it must run before the view is closed and loses that
// parent. It takes every child of the parent with the mask tag.
void BQProductView::removeMasks()
{
    plat::ui::View* parent = superview();
    if (parent == nullptr) {
        return;
    }
    // Gathered first and removed in a second loop, because removing a child changes the list being
    // walked. The shared pointers keep the masks alive until then.
    std::vector<std::shared_ptr<plat::ui::View>> masks;
    for (const auto& child : parent->subviews()) {
        if (child->tag() == BQViewLayoutConstraint::kMaskTag) {
            masks.push_back(child);
        }
    }
    for (const auto& mask : masks) {
        mask->removeFromSuperview();
    }
}

void BQProductView::confirmButtonAction()
{
    // Kept alive until it is done: closing drops the last holder.
    auto self = shared_from_this();
    const auto& records = _productArray.isArray() ? _productArray.arrayItems() : Value::Array();
    // With no records the index 0 is already out of range, and the chooser closes without calling
    // its completion.
    if (_callback && _index >= 0 && static_cast<size_t>(_index) < records.size()) {
        Callback callback = _callback;
        // The record is passed as a pointer into this method's local array, so the completion must
        // copy what it wants to keep.
        callback(&records[static_cast<size_t>(_index)]);
    }
    removeMasks();
    BQViewLayoutConstraint::close(*this);
}

void BQProductView::closeButtonAction()
{
    // Held for the same reason as when confirming: _callback is still read after the close. Here
    // the completion runs last, and null tells it that nothing was chosen.
    auto self = shared_from_this();
    removeMasks();
    BQViewLayoutConstraint::close(*this);
    if (_callback) {
        Callback callback = _callback;
        callback(nullptr);
    }
}

int BQProductView::rowCount()
{
    return _productArray.isArray() ? static_cast<int>(_productArray.arrayItems().size()) : 0;
}

std::shared_ptr<plat::ui::TableViewCell> BQProductView::cellForRow(plat::ui::TableView& table, int row)
{
    auto cell = table.dequeueReusableCellWithIdentifier("cell");
    if (!cell) {
        cell = std::make_shared<plat::ui::TableViewCell>(plat::ui::TableViewCellStyle::Default, "cell");
    }
    const Value& record = _productArray.arrayItems().at(static_cast<size_t>(row));
    // The record's channel serves as the key of a language string, so the row shows the translated
    // name. It is set on reused cells too, which still carry another row's text.
    cell->textLabel().setText(BQLanguage::languageStringWithKey(descriptionOf(record.find("channel"))));
    return cell;
}

std::optional<double> BQProductView::heightOfRow(int)
{
    // Must stay equal to the row height used for the table's fixed height in initSubViews, or rows
    // would be cut off or leave a gap.
    return 44.0;
}

void BQProductView::didSelectRow(plat::ui::TableView&, int row)
{
    // Choosing a row only remembers it; the completion hears of it when the pay button is tapped.
    _index = row;
}

} // namespace cv
