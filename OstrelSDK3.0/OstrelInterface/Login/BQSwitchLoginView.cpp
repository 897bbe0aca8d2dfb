/*
 * Lets the player choose a saved account and enter the game with it, or sign in as a guest, as a
 * member or through Facebook instead. The selected record drives the account row and the
 * "Entergame" request, while the saved list feeds a drop-down table that opens and closes under
 * that row. Replies either finish through succeed, show a message, offer a retry or open another
 * sign-in form that receives the same result block. Callbacks hold the screen weakly, so a late
 * tap or reply does nothing once it is gone.
 */
#include "Login/BQSwitchLoginView.h"

#include "Categories/BQHexColor.h"
#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQParameters.h"
#include "Foundation/BQPublicFunction.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Login/BQMemberLoginView.h"
#include "Manager/BQRealManager.h"
#include "Views/BQCustomAlertView.h"
#include "Views/BQLoading.h"
#include "Views/BQLoadingReply.h"
#include "Views/BQTapAction.h"
#include "plat/ui/TapGestureRecognizer.h"

namespace cv {

using namespace layout;
using plat::ui::Button;
using plat::ui::ControlEvent;
using plat::ui::ControlState::Normal;

namespace {

std::optional<plat::ui::Image> bundleImage(const std::string& name)
{
    return BQImageCenter::imagesNamedFromCustomBundle(name);
}

// The icon's display size, or none for no icon.
void setPictureSize(plat::ui::View& view, const std::optional<plat::ui::Image>& picture)
{
    layout::setSize(view, BQImageSize::getImageWidth(picture), BQImageSize::getImageHeight(picture));
}

// A row across the screen, 10 points in from both sides, `gap` below the
// view above it and `height` tall.
void placeSwitchRow(plat::ui::View& screen, plat::ui::View& row, plat::ui::View* above, double gap, double height)
{
    // Only the side insets are scaled here; gap and height are used as passed, so callers scale
    // them beforehand. The row's height constraint sits on the row itself, the other three on the
    // screen.
    screen.addConstraint(equal(row, Attribute::Left, &screen, Attribute::Left, scaled(10)));
    screen.addConstraint(equal(row, Attribute::Right, &screen, Attribute::Right, -scaled(10)));
    screen.addConstraint(equal(row, Attribute::Top, above, Attribute::Bottom, gap));
    row.addConstraint(equalTo(row, Attribute::Height, height));
}

// The height of the white input picture sets the account row, each table row and, doubled, the
// open list, so these stay in step when the picture changes.
double rowHeight()
{
    return BQImageSize::imageSizeNamed("input-white.png").height;
}

// A missing list and a stored value that is not an array both come back as an empty vector, so
// callers need to test only for emptiness.
std::vector<Value> savedAccounts()
{
    const std::optional<Value> saved = BQUserInfoCenter::getUserListInfo();
    if (saved && saved->isArray()) {
        return saved->arrayItems();
    }
    return {};
}

Text showname(const Value& record)
{
    return textOf(record.find("showname"));
}

} // namespace

// Picks the icon from the record's "currentType", compared as text. Types "3" and "4" share one
// picture, and a missing or unlisted type falls through to icon_1.png: a record with "7", or with
// no type, gets that one.
std::optional<plat::ui::Image> loginTypeImageOf(const Value& record)
{
    const std::string type = textOf(record.find("currentType")).value_or("");
    if (type == "3" || type == "4") {
        return bundleImage("icon-9.png");
    }
    if (type == "2") {
        return BQImageCenter::visitorImage();
    }
    if (type == "6") {
        return bundleImage("icon_wechat.png");
    }
    if (type == "5") {
        return bundleImage("icon_qq.png");
    }
    return bundleImage("icon_1.png");
}

// ---------------------------------------------------------------------------
// BQSwitchAccount

std::shared_ptr<BQSwitchAccount>
BQSwitchAccount::initWithLeftRightAccountAndLeftAction(std::optional<plat::ui::Image> left,
                                                       std::optional<plat::ui::Image> right, const Text& account,
                                                       std::function<void()> rightAction)
{
    // The order matters: build sizes the button and its picture from _rightImage, and the update
    // needs the picture view and label that build creates. build also takes a weak reference to
    // the row, which works only once a shared_ptr owns it, so this can't move into a constructor.
    auto view = std::make_shared<BQSwitchAccount>();
    view->_rightImage = std::move(right);
    view->_rightAction = std::move(rightAction);
    view->build();
    view->updateLoginTypeImageAndAccount(std::move(left), account);
    return view;
}

// Lays out the row from left to right: login type picture, account name, then a button with the
// arrow picture centred on it. The left picture gets no size here, because that depends on the
// account and is set with each update.
void BQSwitchAccount::build()
{
    setImage(bundleImage("input-white.png"));
    setUserInteractionEnabled(true);
    _leftView = std::make_shared<plat::ui::ImageView>();
    layout::addConstrained(*this, _leftView);
    addConstraint(equal(*_leftView, Attribute::Left, this, Attribute::Left, scaled(12)));
    addConstraint(equal(*_leftView, Attribute::CenterY, this, Attribute::CenterY));

    _accountLabel = std::make_shared<plat::ui::Label>();
    _accountLabel->setTextColor(plat::ui::Color::black());
    _accountLabel->setFont(BQLanguage::fontOfSize(18));
    // Labels ignore touches by default; the screen later attaches a tap recognizer to this one.
    _accountLabel->setUserInteractionEnabled(true);
    layout::addConstrained(*this, _accountLabel);
    addConstraint(equal(*_accountLabel, Attribute::Left, _leftView.get(), Attribute::Right, scaled(15)));
    addConstraint(equal(*_accountLabel, Attribute::CenterY, this, Attribute::CenterY));
    addConstraint(equal(*_accountLabel, Attribute::Height, this, Attribute::Height));

    _rightButton = Button::buttonWithType(plat::ui::ButtonType::Custom);
    layout::addConstrained(*this, _rightButton);
    addConstraint(equal(*_rightButton, Attribute::Right, this, Attribute::Right, -scaled(5)));
    addConstraint(equal(*_rightButton, Attribute::CenterY, this, Attribute::CenterY));
    setPictureSize(*_rightButton, _rightImage);
    _rightView = std::make_shared<plat::ui::ImageView>();
    _rightView->setImage(_rightImage);
    // The arrow lies on top of the button, so it must let touches through or it would swallow the
    // taps meant for the button.
    _rightView->setUserInteractionEnabled(false);
    layout::addConstrained(*this, _rightView);
    addConstraint(equal(*_rightView, Attribute::CenterX, _rightButton.get(), Attribute::CenterX));
    addConstraint(equal(*_rightView, Attribute::CenterY, _rightButton.get(), Attribute::CenterY));
    setPictureSize(*_rightView, _rightImage);
    std::weak_ptr<plat::ui::View> weakSelf = weak_from_this();
    _rightButton->addTarget(
        this,
        [weakSelf]() {
            if (auto self = weakSelf.lock()) {
                // The action is copied and the row kept alive by the lock, so both last until the
                // call returns even if the action replaces the row or removes it from the screen.
                const auto action = static_cast<BQSwitchAccount&>(*self)._rightAction;
                if (action) {
                    action();
                }
            }
        },
        ControlEvent::TouchUpInside);
}

// Shows another account in the row. Without a picture or a name the row turns blank, which is how
// a cleared selection is displayed.
void BQSwitchAccount::updateLoginTypeImageAndAccount(std::optional<plat::ui::Image> picture, const Text& account)
{
    // The old size has to go first, or it would compete with the size of the new picture. The loop
    // runs over a copy because removing a constraint changes the view's own list. The position
    // constraints were added to the row, not to the picture, so they survive.
    for (const auto& constraint : std::vector<std::shared_ptr<plat::ui::Constraint>>(_leftView->constraints())) {
        _leftView->removeConstraint(constraint.get());
    }
    setPictureSize(*_leftView, picture);
    _leftView->setImage(std::move(picture));
    _account = account;
    _accountLabel->setText(account.value_or(""));
    setNeedsLayout();
}

// Changes just the arrow: the "up" picture while the list is open, the picture given at creation
// once it is closed. Opening and closing the list itself is up to the screen.
void BQSwitchAccount::updateRigthViewState(bool open)
{
    _rightView->setImage(open ? bundleImage("kefu-select-up.png") : _rightImage);
}

// ---------------------------------------------------------------------------
// BQAccountCell

BQAccountCell::BQAccountCell(const std::string& reuseIdentifier)
    : plat::ui::TableViewCell(plat::ui::TableViewCellStyle::Default, reuseIdentifier)
{
    setSelectionStyle(plat::ui::TableViewCellSelectionStyle::Gray);
    plat::ui::View& content = *contentView();
    auto background = std::make_shared<plat::ui::ImageView>();
    background->setImage(bundleImage("input-white.png"));
    layout::addConstrained(content, background);
    layout::pinEdges(*background, content, content);

    _leftView = std::make_shared<plat::ui::ImageView>();
    layout::addConstrained(content, _leftView);
    content.addConstraint(equal(*_leftView, Attribute::Left, &content, Attribute::Left, scaled(12)));
    content.addConstraint(equal(*_leftView, Attribute::CenterY, &content, Attribute::CenterY));

    _accountLabel = std::make_shared<plat::ui::Label>();
    _accountLabel->setFont(BQLanguage::fontOfSize(17));
    layout::addConstrained(content, _accountLabel);
    content.addConstraint(equal(*_accountLabel, Attribute::Left, _leftView.get(), Attribute::Right, scaled(15)));
    content.addConstraint(equal(*_accountLabel, Attribute::CenterY, &content, Attribute::CenterY));
    content.addConstraint(equal(*_accountLabel, Attribute::Height, &content, Attribute::Height));

    _rightButton = Button::buttonWithType(plat::ui::ButtonType::Custom);
    _rightButton->setBackgroundImage(bundleImage("del.png"), Normal);
    layout::addConstrained(content, _rightButton);
    content.addConstraint(equal(*_rightButton, Attribute::Right, &content, Attribute::Right, -scaled(12)));
    content.addConstraint(equal(*_rightButton, Attribute::CenterY, &content, Attribute::CenterY));
    layout::setImageSize(*_rightButton, "del.png");
}

// Runs each time the cell is given a record, also when it is reused, so the size left by the
// previous record's picture is removed before the new one is set. Constraints that place the
// picture belong to the content view and stay.
void BQAccountCell::loginTypeImageAndAccount(std::optional<plat::ui::Image> picture, const Text& account)
{
    for (const auto& constraint : std::vector<std::shared_ptr<plat::ui::Constraint>>(_leftView->constraints())) {
        _leftView->removeConstraint(constraint.get());
    }
    setPictureSize(*_leftView, picture);
    _leftView->setImage(std::move(picture));
    _accountLabel->setText(account.value_or(""));
    setNeedsLayout();
}

// ---------------------------------------------------------------------------
// BQSwitchLoginView

std::shared_ptr<BQSwitchLoginView> BQSwitchLoginView::initWithEnableFacebook(bool enableFacebook)
{
    return makeScreen(enableFacebook, &BQSwitchLoginView::initSubViews);
}

std::shared_ptr<BQSwitchLoginView> BQSwitchLoginView::self()
{
    return std::static_pointer_cast<BQSwitchLoginView>(shared_from_this());
}

// Builds the screen from top to bottom, each part pinned to the one above it, so a part must be
// created before the next refers to it. The starting selection is settled before the account row
// is made, because the row is created with its icon and name.
void BQSwitchLoginView::initSubViews()
{
    BQViewLayoutConstraint::addWhiteBackground(*this);
    _logoView = std::make_shared<plat::ui::ImageView>();
    _logoView->setImage(bundleImage("logo.png"));
    layout::addConstrained(*this, _logoView);
    layout::setImageSize(*_logoView, "logo.png");
    addConstraint(equal(*_logoView, Attribute::CenterX, this, Attribute::CenterX));
    addConstraint(equal(*_logoView, Attribute::Top, this, Attribute::Top, scaled(5)));

    _userInfoList = savedAccounts();
    const std::optional<Value> current = BQUserInfoCenter::getCurrentUserInfo();
    // The current user wins when its record is a dictionary with entries; otherwise the last saved
    // account is taken. With saved accounts A and B and no current record, B is selected. With
    // neither, nothing is selected and entering the game shows a message instead.
    if (current && current->isDict() && current->size() > 0) {
        _selectedUserInfo = current;
    } else if (!_userInfoList.empty()) {
        _selectedUserInfo = _userInfoList.back();
    }
    std::optional<plat::ui::Image> icon;
    Text shown;
    // The row needs both a saved list and a selection to show an account; otherwise the icon and
    // name stay empty.
    if (!_userInfoList.empty() && _selectedUserInfo) {
        icon = loginTypeImageOf(*_selectedUserInfo);
        shown = showname(*_selectedUserInfo);
    }
    // The arrow button works as a toggle, and _enableAccountList records which way the next press
    // goes. showAccountList and hideAccountList keep that flag in step with the table.
    _accountView = BQSwitchAccount::initWithLeftRightAccountAndLeftAction(icon, bundleImage("kefu-select.png"), shown,
                                                                          whileAliveDo(*this, [](BQSwitchLoginView& v) {
                                                                              if (v._enableAccountList) {
                                                                                  v.hideAccountList();
                                                                              } else {
                                                                                  v.showAccountList();
                                                                              }
                                                                          }));
    // A tap on the name only closes the list; opening it is left to the arrow button.
    auto closeOnTap = whileAlive(*this, &BQSwitchLoginView::hideAccountList);
    _accountView->accountLabel()->addGestureRecognizer(std::make_shared<plat::ui::TapGestureRecognizer>(
        [closeOnTap](plat::ui::TapGestureRecognizer&) { closeOnTap(); }));
    layout::addConstrained(*this, _accountView);
    placeSwitchRow(*this, *_accountView, _logoView.get(), scaled(15), rowHeight());

    const auto touch = ControlEvent::TouchUpInside;
    _gameButton = Button::buttonWithType(plat::ui::ButtonType::Custom);
    _gameButton->setTitle(localized("Entergame"), Normal);
    _gameButton->setTitleColor(BQHexColor::colorWithHexString("#ffffff"), Normal);
    _gameButton->titleLabel().setFont(BQLanguage::fontOfSize(20));
    _gameButton->setBackgroundImage(bundleImage("btn-orange-b.png"), Normal);
    _gameButton->addTarget(this, whileAlive(*this, &BQSwitchLoginView::enterGameAction), touch);
    layout::addConstrained(*this, _gameButton);
    placeSwitchRow(*this, *_gameButton, _accountView.get(), scaled(15), scaled(50));

    _bottomLine = std::make_shared<plat::ui::ImageView>();
    _bottomLine->setImage(bundleImage("lin1.png"));
    layout::addConstrained(*this, _bottomLine);
    // A thin line with the label centred on it: the label's white background hides the part of the
    // line behind the text, so it must be added after the line.
    placeSwitchRow(*this, *_bottomLine, _gameButton.get(), scaled(15), scaled(1));
    _switchTypeLabel = std::make_shared<plat::ui::Label>();
    _switchTypeLabel->setText(localized("Switchwaytologin"));
    _switchTypeLabel->setTextColor(BQHexColor::colorWithHexString("#666666"));
    _switchTypeLabel->setFont(BQLanguage::fontOfSize(17));
    _switchTypeLabel->setBackgroundColor(plat::ui::Color::white());
    layout::addConstrained(*this, _switchTypeLabel);
    addConstraint(equal(*_switchTypeLabel, Attribute::CenterX, this, Attribute::CenterX));
    addConstraint(equal(*_switchTypeLabel, Attribute::CenterY, _bottomLine.get(), Attribute::CenterY));

    _buttonsView = BQButtonsView::initWithEnableFacebook(BQParameters::isShowFb());
    layout::addConstrained(*this, _buttonsView);
    addConstraint(equal(*_buttonsView, Attribute::Left, this, Attribute::Left, scaled(10)));
    addConstraint(equal(*_buttonsView, Attribute::Right, this, Attribute::Right, -scaled(10)));
    addConstraint(equal(*_buttonsView, Attribute::Top, _switchTypeLabel.get(), Attribute::Bottom, scaled(15)));
    addConstraint(equal(*_buttonsView, Attribute::Bottom, this, Attribute::Bottom));
    _buttonsView->visitorButton()->addTarget(this, whileAlive(*this, &BQSwitchLoginView::touristLoginAction), touch);
    _buttonsView->accountButton()->addTarget(this, whileAlive(*this, &BQSwitchLoginView::accountLoginAction), touch);
    // The Facebook button can be absent, so it is wired only when the buttons view has one.
    if (_buttonsView->facebookButton()) {
        _buttonsView->facebookButton()->addTarget(this, whileAlive(*this, &BQSwitchLoginView::faceBookLoginAction),
                                                  touch);
    }

    // The agreement row must be added before its check button can be pinned. That button sits just
    // above the sign-in buttons, and its state is what the agreement check before each sign-in
    // depends on.
    addAgreement(true);
    addConstraint(equal(*_selectedButton, Attribute::Bottom, _buttonsView.get(), Attribute::Top, scaled(1)));
    addConstraint(equal(*_selectedButton, Attribute::Left, _buttonsView.get(), Attribute::Left, scaled(10)));
}

// Opens the list under the account row. It is added last and so covers the "Entergame" button and
// whatever else lies beneath it.
void BQSwitchLoginView::showAccountList()
{
    // Closing first removes a table that is still up, so two never overlap. This also turns the
    // arrow down, hence the arrow is turned up afterwards.
    hideAccountList();
    _accountView->updateRigthViewState(true);
    _accountList = std::make_shared<plat::ui::TableView>();
    serve(*_accountList);
    _accountList->setRowHeight(rowHeight());
    _accountList->setBackgroundColor(plat::ui::Color::clear());
    _accountList->setBounces(false);
    _accountList->setShowsVerticalScrollIndicator(false);
    _accountList->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
    layout::addConstrained(*this, _accountList);
    // Two rows are visible at a time; with five saved accounts the other three are reached by
    // scrolling.
    placeSwitchRow(*this, *_accountList, _accountView.get(), 0.0, 2 * rowHeight());
    _enableAccountList = true;
}

// Works whether or not a list is open, so it can be called from the name tap, after a choice or a
// deletion, and before opening. The table is thrown away and made anew next time, which is why a
// reopened list reflects the current accounts.
void BQSwitchLoginView::hideAccountList()
{
    _accountView->updateRigthViewState(false);
    if (_accountList) {
        _accountList->removeFromSuperview();
        _accountList.reset();
    }
    _enableAccountList = false;
}

int BQSwitchLoginView::rowCount()
{
    return static_cast<int>(_userInfoList.size());
}

std::optional<double> BQSwitchLoginView::heightOfRow(int)
{
    return rowHeight();
}

// Hands out a cell for one saved account, reusing an old one where possible. The delete action is
// attached only when a cell is created; attaching it on reuse as well would add another action
// each time and ask the question more than once.
std::shared_ptr<plat::ui::TableViewCell> BQSwitchLoginView::cellForRow(plat::ui::TableView& table, int row)
{
    auto cell = std::dynamic_pointer_cast<BQAccountCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = std::make_shared<BQAccountCell>(kCellIdentifier);
        // The row is read when the button is pressed, so a reused or moved
        // cell deletes the account it shows then.
        std::weak_ptr<BQAccountCell> weakCell = cell;
        // The cell is captured weakly because its own button holds this action; a strong reference
        // would keep the cell alive forever. If the cell is gone or has no row, no record is found
        // and the press does nothing.
        cell->rightButton()->addTarget(cell.get(),
                                       whileAliveDo(*this,
                                                    [weakCell](BQSwitchLoginView& v) {
                                                        auto shown = weakCell.lock();
                                                        const auto row = shown ? shown->indexPath() : std::nullopt;
                                                        const Value* record =
                                                            row ? entryAt(v._userInfoList, row->row) : nullptr;
                                                        if (record != nullptr) {
                                                            v.deleteLocalUserInfo(showname(*record).value_or(""));
                                                        }
                                                    }),
                                       ControlEvent::TouchUpInside);
    }
    if (const Value* record = entryAt(_userInfoList, row)) {
        cell->loginTypeImageAndAccount(loginTypeImageOf(*record), showname(*record));
    }
    return cell;
}

// Choosing a row changes just the selection and the account row, then closes the list. No request
// is sent until "Entergame" is pressed.
void BQSwitchLoginView::didSelectRow(plat::ui::TableView&, int row)
{
    const Value* record = entryAt(_userInfoList, row);
    if (record == nullptr) {
        return;
    }
    // A copy is kept, so the selection does not depend on the list's storage, which moves when
    // entries are erased or reloaded.
    _selectedUserInfo = *record;
    _accountView->updateLoginTypeImageAndAccount(loginTypeImageOf(*_selectedUserInfo), showname(*_selectedUserInfo));
    hideAccountList();
}

// Asks before deleting; any answer other than kConfirm leaves the account alone. The name is
// captured by value and not as a row number, since the list may have changed by the time the
// question is answered.
void BQSwitchLoginView::deleteLocalUserInfo(const std::string& name)
{
    auto box = BQCustomAlertView::initWithTitle(localized("deleteSwitchAccount"));
    std::weak_ptr<BQSwitchLoginView> weakSelf = self();
    box->setAlertblock([weakSelf, name](int button) {
        auto view = weakSelf.lock();
        if (view && button == BQCustomAlertView::kConfirm) {
            view->confirmDelete(name);
        }
    });
    box->initSubViews();
    // The colours steer towards keeping the account: cancel gets the orange picture, delete the
    // gray one.
    box->cancelbutton()->setBackgroundImage(bundleImage("btn-orange2.png"), Normal);
    box->cancelbutton()->setTitle(localized("cancelButton"), Normal);
    box->cancelbutton()->setTitleColor(plat::ui::Color::white(), Normal);
    box->confirmlbutton()->setBackgroundImage(bundleImage("btn-gray.png"), Normal);
    box->confirmlbutton()->setTitle(localized("deleteButton"), Normal);
    box->confirmlbutton()->setTitleColor(plat::ui::Color::gray(), Normal);
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*box, this);
}

// Removes an account from the stored list, from the current user if it is the same one, and from
// this screen's copy of the list, which is not reloaded here and so has to be changed by hand.
void BQSwitchLoginView::confirmDelete(const std::string& name)
{
    BQUserInfoCenter::deleteUser(name);
    // Compared by show name, the same key the list uses. When the current user is the one deleted,
    // its record is cleared as well, so that the screen does not select it again when it is next
    // opened.
    if (BQUserInfoCenter::getCurrentUserShowName() == Text(name)) {
        BQUserInfoCenter::cleanCurrentUserInfo();
        _selectedUserInfo.reset();
        _accountView->updateLoginTypeImageAndAccount(std::nullopt, std::nullopt);
    }
    // The list's size stands for "not found", as no valid index can equal it. Only the first entry
    // with the name is taken.
    size_t row = _userInfoList.size();
    for (size_t i = 0; i < _userInfoList.size(); ++i) {
        if (showname(_userInfoList[i]) == Text(name)) {
            row = i;
            break;
        }
    }
    if (row == _userInfoList.size()) {
        return;
    }
    // The entry must leave the list before the table is told to delete its row: the table asks
    // rowCount again and expects one row fewer.
    _userInfoList.erase(_userInfoList.begin() + static_cast<std::ptrdiff_t>(row));
    // Going from three accounts to two, the row fades out and the list stays open. Going from two
    // to one, the selection is cleared and the list closes; the remaining account can then be
    // chosen by opening it again.
    if (_userInfoList.size() > 1) {
        if (_accountList) {
            _accountList->deleteRowsAtIndexPaths({plat::ui::IndexPath{0, static_cast<int>(row)}},
                                                 plat::ui::TableViewRowAnimation::Fade);
        }
        return;
    }
    _accountView->updateLoginTypeImageAndAccount(std::nullopt, std::nullopt);
    _selectedUserInfo.reset();
    hideAccountList();
}

// Checks the agreement first and the selection second, so without agreement the missing account is
// not mentioned.
void BQSwitchLoginView::enterGameAction()
{
    if (!agreed()) {
        return;
    }
    if (!_selectedUserInfo) {
        signin::showMessage(localized("nullSwitchAccount"));
        return;
    }
    // The handler is set before the request goes out, so the answer finds this screen's enter-game
    // handler and not one set for another kind of sign-in.
    _loginHandle->setHandleCallback(whileAlive(*this, &BQSwitchLoginView::handleEnterGameLoginResultAndError));
    _loginHandle->switchLoginWithUser(*_selectedUserInfo);
}

// Sorts the answer to "Entergame". Without a result, an error offers a retry that runs the whole
// action again, agreement check and present selection included; with neither result nor error
// nothing happens.
void BQSwitchLoginView::handleEnterGameLoginResultAndError(const Value* result, const plat::Error* error)
{
    if (result == nullptr) {
        if (error != nullptr) {
            signin::showRetryPrompt(*error, whileAlive(*this, &BQSwitchLoginView::enterGameAction));
        }
        return;
    }
    const std::string code = textOf(result->find("code")).value_or("");
    if (code == "1000") {
        // The stored current record is preferred over the raw reply, which serves only when there
        // is none.
        const std::optional<Value> current = BQUserInfoCenter::getCurrentUserInfo();
        succeed(current ? *current : *result);
        return;
    }
    // For code "2011" the full sign-in screen is laid over this one. It gets this screen's result
    // block, so its outcome goes straight to whoever opened the switch screen.
    if (code == "2011") {
        auto login = BQLoginView::initWithEnableFacebook(BQParameters::isShowFb());
        login->setCallback(_resultBlock);
        BQViewLayoutConstraint::addToSuperViewWithContentSize(*login, this);
        return;
    }
    signin::showMessage(cv::describe(textOf(result->find("message"))));
    // The list is read from storage again after other codes, so the next opening shows what is
    // saved by then. A list that was empty is left empty.
    if (!_userInfoList.empty()) {
        _userInfoList = savedAccounts();
    }
}

void BQSwitchLoginView::touristLoginAction()
{
    startIfAgreed(answerUnderLoading(*this, &BQSwitchLoginView::handleVisitorLoginResult, OverlayDown::AfterAnswer),
                  &BQLoginHandle::guestLogin);
}

// Handles the guest sign-in. Here the mere presence of "code" means failure, unlike the enter-game
// reply, where "1000" is success. A good reply either finishes at once or first asks about the
// accounts listed in its "data".
void BQSwitchLoginView::handleVisitorLoginResult(const Value* result, const plat::Error* error)
{
    if (result == nullptr) {
        if (error != nullptr) {
            // The retry calls the handle directly, so the agreement is not checked a second time.
            signin::showRetryPrompt(*error,
                                    whileAliveDo(*this, [](BQSwitchLoginView& v) { v._loginHandle->guestLogin(); }));
        }
        return;
    }
    if (result->find("code") != nullptr) {
        signin::showMessage(cv::describe(textOf(result->find("message"))));
        return;
    }
    std::vector<Value> binds;
    if (const Value* data = result->find("data"); data != nullptr && data->isArray()) {
        binds = data->arrayItems();
    }
    // Drops the first entry of type 5 from the choice. The loop must stop right after erase, which
    // invalidates its iterators. Types 5 and 3 leave 3, so the prompt appears; a lone 5 leaves
    // nothing, and the guest goes straight in.
    for (auto it = binds.begin(); it != binds.end(); ++it) {
        const Value* type = it->find("type");
        if (type != nullptr && type->integerValue() == 5) {
            binds.erase(it);
            break;
        }
    }
    if (binds.empty()) {
        succeed(*result);
        return;
    }
    auto prompt = BQSelectLoginView::initWithBindData(Value(Value::Array(binds)));
    std::weak_ptr<BQSwitchLoginView> weakSelf = self();
    // The reply is only lent to this handler, while the prompt answers later, so the callback
    // carries its own copy.
    const Value record = *result;
    prompt->showWithLoginCallback([weakSelf, record](const Text& account) {
        auto view = weakSelf.lock();
        if (!view) {
            return;
        }
        // A named account leads to the member sign-in form for that account; no name or an empty
        // one continues as the guest with the saved reply.
        if (account && !account->empty()) {
            auto form = BQMemberLoginView::initWithTitleAndAccount(localized("memberlogin"), account);
            if (view->_resultBlock) {
                form->setMemberLoginCallback(view->_resultBlock);
            }
            BQViewLayoutConstraint::addToSuperViewWithContentSize(*form, view.get());
        } else {
            view->succeed(record);
        }
    });
}

// Opens the member form over this screen after the agreement check. The form gets the result block
// itself, so its result does not pass through this screen's handlers.
void BQSwitchLoginView::accountLoginAction()
{
    if (!agreed()) {
        return;
    }
    auto form = BQMemberLoginView::initWithTitle(localized("memberlogin"));
    form->setMemberLoginCallback(_resultBlock);
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*form, this);
}

void BQSwitchLoginView::faceBookLoginAction()
{
    startIfAgreed(answerUnderLoading(*this, &BQSwitchLoginView::handleFacebookLoginResult, OverlayDown::AfterAnswer),
                  &BQLoginHandle::facebookLogin);
}

// As with the guest reply, a "code" means failure and its message is shown. Success hands on the
// stored current record, or the reply if there is none. An error goes to the caller instead of a
// retry prompt.
void BQSwitchLoginView::handleFacebookLoginResult(const Value* result, const plat::Error* error)
{
    if (result != nullptr && result->find("code") != nullptr) {
        signin::showMessage(cv::describe(textOf(result->find("message"))));
    } else if (result != nullptr) {
        const std::optional<Value> current = BQUserInfoCenter::getCurrentUserInfo();
        succeed(current ? *current : *result);
    } else if (error != nullptr && _resultBlock) {
        // The caller may take the screen down from inside the callback, so the screen and a copy
        // of the block are held until the call returns.
        const auto keep = self();
        const ResultBlock callback = _resultBlock;
        callback(nullptr, error);
    }
}

} // namespace cv
