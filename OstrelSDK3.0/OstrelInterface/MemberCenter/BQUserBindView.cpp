/*
 * Lists the contacts an account can be bound to, shows for each whether it is bound, and starts
 * the binding when an unbound row is tapped. The row titles steer it: a title gives a kind, and
 * the kind picks the flag to show and the action to run. The flags are filled from the stored bind
 * information. Phone and e-mail go on to windows supplied by BQMemberCenterMakers, while Facebook
 * asks for confirmation, binds, stores the answer and refreshes the list. The view has to be
 * placed before it is laid out, and its windows and alerts open over its parent.
 */
#include "MemberCenter/BQUserBindView.h"

#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Log/BQLogHandle.h"
#include "MemberCenter/BQMemberCenterMakers.h"
#include "Views/BQAlertView.h"
#include "Views/BQCustomAlertView.h"
#include "Views/BQTapAction.h"
#include "plat/Log.h"
#include "plat/ui/Button.h"

namespace cv {

using namespace layout;

namespace {

// These are matched against "type" in the stored bind entries; refreshBindStatus passes over other
// numbers.
constexpr int64_t kEmailType = 3;
constexpr int64_t kPhoneType = 4;
constexpr int64_t kFacebookType = 5;

// Fixes only the vertical place. The caller has to add the horizontal constraints, which the cell
// does once all the neighbours they refer to exist.
std::shared_ptr<plat::ui::Label> centredRowLabel(plat::ui::View& parent)
{
    auto label = std::make_shared<plat::ui::Label>();
    label->setFont(BQLanguage::fontSizeCHENINTHKO(10, 10, 12, 12, 12));
    layout::addConstrained(parent, label);
    parent.addConstraint(equal(*label, Attribute::CenterY, &parent, Attribute::CenterY));
    return label;
}

// A window binding one kind of contact, told whether the other kind is
// bound already; `what` names it in the log when none is installed.
void openBindWindow(const std::function<BQMemberCenterMakers::Window(bool)>& maker, const char* what, bool otherBound,
                    plat::ui::View* over)
{
    if (!maker) {
        plat::log("BQUserBindView: no %s window is installed", what);
        return;
    }
    // Both parts of the window are optional and checked separately. The views are built before the
    // window is placed, unlike the Facebook alert below, which is placed first.
    BQMemberCenterMakers::Window window = maker(otherBound);
    if (window.initSubViews) {
        window.initSubViews();
    }
    if (window.view) {
        BQViewLayoutConstraint::addToSuperViewWithContentSize(*window.view, over);
    }
}

} // namespace

BQUserBindCell::BQUserBindCell() : plat::ui::TableViewCell(plat::ui::TableViewCellStyle::Default, kIdentifier)
{
    setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
    _margin = scaled(6);
    plat::ui::View& content = *contentView();
    _describeLabel = centredRowLabel(content);
    _levelLabel = centredRowLabel(content);
    _levelIconView = std::make_shared<plat::ui::ImageView>();
    layout::addConstrained(content, _levelIconView);
    content.addConstraint(equal(*_levelIconView, Attribute::CenterY, &content, Attribute::CenterY));
    // The icon has no size until setState sets these two constants from the picture it picks.
    _iconWidth = equalTo(*_levelIconView, Attribute::Width, 0);
    _iconHeight = equalTo(*_levelIconView, Attribute::Height, 0);
    _levelIconView->addConstraint(_iconWidth);
    _levelIconView->addConstraint(_iconHeight);
    _bindLabel = centredRowLabel(content);
    auto line = BQImageCenter::imagesNamedFromCustomBundle("line2.png");
    _lineView = std::make_shared<plat::ui::ImageView>(std::move(line));
    layout::addConstrained(content, _lineView);
    content.addConstraint(equal(*_lineView, Attribute::CenterY, &content, Attribute::CenterY));
    _lineView->addConstraint(equalTo(*_lineView, Attribute::Height, 1));

    // Description, level and icon are chained from the left and the bind text hangs on the right,
    // so the line takes whatever lies between. With a margin of 6, an icon ending at 150 and a
    // bind text starting at 250, it runs from 156 to 244.
    content.addConstraint(equal(*_describeLabel, Attribute::Left, &content, Attribute::Left, _margin));
    content.addConstraint(equal(*_levelLabel, Attribute::Left, _describeLabel.get(), Attribute::Right, _margin));
    content.addConstraint(equal(*_levelIconView, Attribute::Left, _levelLabel.get(), Attribute::Right, _margin));
    content.addConstraint(equal(*_bindLabel, Attribute::Right, &content, Attribute::Right, -_margin));
    content.addConstraint(equal(*_lineView, Attribute::Left, _levelIconView.get(), Attribute::Right, _margin));
    content.addConstraint(equal(*_lineView, Attribute::Right, _bindLabel.get(), Attribute::Left, -_margin));
}

// Sets texts, colours and icon for either state, so a reused cell keeps none of them from its
// former row.
void BQUserBindCell::setState(bool bound)
{
    const Color colour = bound ? Color::rgb255(90, 183, 28) : Color::rgb255(227, 20, 3);
    _levelLabel->setText(BQLanguage::languageStringWithKey(bound ? "binded" : "notbinded"));
    _bindLabel->setText(BQLanguage::languageStringWithKey(bound ? "bindAleardy" : "bindnow"));
    _levelLabel->setTextColor(colour);
    _bindLabel->setTextColor(colour);
    auto icon = BQImageCenter::imagesNamedFromCustomBundle(bound ? "point-safe.png" : "pointer-danger.png");
    // Both sizes are read before the icon is moved into the view; afterwards the local may no
    // longer hold a picture.
    _iconWidth->setConstant(BQImageSize::getImageWidth(icon));
    _iconHeight->setConstant(BQImageSize::getImageHeight(icon));
    _levelIconView->setImage(std::move(icon));
}

// Only false has an effect: it greys the three texts and leaves the icon and the line as they are.
// True does not bring the colours back.
void BQUserBindCell::setEditing(bool editing)
{
    if (!editing) {
        for (const auto& label : {_describeLabel, _levelLabel, _bindLabel}) {
            label->setTextColor(Color::lightGray());
        }
    }
}

std::shared_ptr<BQUserBindView> BQUserBindView::create()
{
    auto view = std::make_shared<BQUserBindView>();
    layout::addTapAbsorber(*view);
    const std::string phone = BQLanguage::languageStringWithKey("PhoneNumber");
    const std::string email = BQLanguage::languageStringWithKey("Email");
    // Type "2" gets three rows with Facebook first; any other type, or none, gets two. The order
    // here is the order on screen.
    if (BQUserInfoCenter::getUserCurrentType().value_or("") == "2") {
        view->_arr = {kFacebookTitle, phone, email};
    } else {
        view->_arr = {phone, email};
    }
    view->_margin = scaled(25);
    view->_contentView = std::make_shared<plat::ui::TableView>();
    view->serve(*view->_contentView);
    // Rows are scaled(25) high, and setLayoutToTop reserves three times that, so the longer list
    // just fits. The two heights have to change together.
    view->_contentView->setRowHeight(view->_margin);
    view->_contentView->setBounces(false);
    view->_contentView->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
    layout::addConstrained(*view, view->_contentView);
    layout::pinEdges(*view->_contentView, *view, *view);
    // Comes last because it reloads the table, which must exist and have its titles by then.
    view->refreshBindStatus();
    return view;
}

// Raises the flags for the kinds found in the stored information. It never lowers one: a kind that
// has gone from the stored information stays bound in this view. Without stored information it
// returns early, with no reload and no change to _reloads.
void BQUserBindView::refreshBindStatus()
{
    const std::optional<Value> binds = BQUserInfoCenter::getCurrentUserBindInfo();
    if (!binds) {
        return;
    }
    for (const Value& entry : binds->arrayItems()) {
        const Value* type = entry.find("type");
        if (type == nullptr) {
            continue;
        }
        switch (type->integerValue()) {
        case kEmailType:
            _isBindEmail = true;
            break;
        case kPhoneType:
            _isBindPhone = true;
            break;
        case kFacebookType:
            _isBindFB = true;
            break;
        default:
            break;
        }
    }
    ++_reloads;
    _contentView->reloadData();
}

// Call it after the view was added to its parent, as the side constraints belong to the parent;
// without one it logs and changes nothing.
void BQUserBindView::setLayoutToTop(plat::ui::View& view)
{
    plat::ui::View* parent = superview();
    if (parent == nullptr) {
        plat::log("BQUserBindView: the list must be placed before it is laid out");
        return;
    }
    const double side = scaled(10);
    setTranslatesAutoresizingMaskIntoConstraints(false);
    parent->addConstraint(equal(*this, Attribute::Left, parent, Attribute::Left, side));
    parent->addConstraint(equal(*this, Attribute::Right, parent, Attribute::Right, -side));
    // The list starts scaled(5) above the lower edge of the given view, so the two overlap by that
    // much.
    layout::hold(equal(*this, Attribute::Top, &view, Attribute::Bottom, -scaled(5)));
    addConstraint(equalTo(*this, Attribute::Height, 3 * scaled(25)));
}

// Compares with the texts of the current language, so it relies on _arr having been filled in that
// same language. Whatever matches neither e-mail nor Facebook is taken as phone.
BQUserBindView::Kind BQUserBindView::kindOf(const std::string& title) const
{
    if (title == BQLanguage::languageStringWithKey("Email")) {
        return Kind::Email;
    }
    return title == kFacebookTitle ? Kind::Facebook : Kind::Phone;
}

// Phone is answered after the switch, so every path returns a value.
bool BQUserBindView::flagOf(Kind kind) const
{
    switch (kind) {
    case Kind::Email:
        return _isBindEmail;
    case Kind::Facebook:
        return _isBindFB;
    case Kind::Phone:
        break;
    }
    return _isBindPhone;
}

int BQUserBindView::rowCount()
{
    return static_cast<int>(_arr.size());
}

std::shared_ptr<plat::ui::TableViewCell> BQUserBindView::cellForRow(plat::ui::TableView& table, int row)
{
    auto cell =
        std::dynamic_pointer_cast<BQUserBindCell>(table.dequeueReusableCellWithIdentifier(BQUserBindCell::kIdentifier));
    if (!cell) {
        cell = std::make_shared<BQUserBindCell>();
    }
    // at() throws for a row outside the list, so the row must lie below rowCount(); didSelectRow,
    // in contrast, ignores such a row.
    const std::string& title = _arr.at(static_cast<size_t>(row));
    cell->describeLabel()->setText(title);
    cell->setState(flagOf(kindOf(title)));
    return cell;
}

void BQUserBindView::didSelectRow(plat::ui::TableView&, int row)
{
    const std::string* title = entryAt(_arr, row);
    if (title == nullptr) {
        return;
    }
    switch (kindOf(*title)) {
    case Kind::Phone:
        phoneBindAction();
        break;
    case Kind::Email:
        emailBindAction();
        break;
    case Kind::Facebook:
        facebookBindAction();
        break;
    }
}

// A tap on a row that is already bound does nothing.
void BQUserBindView::phoneBindAction()
{
    if (_isBindPhone) {
        return;
    }
    // Refreshing first makes the e-mail flag passed on current: if an e-mail address was bound
    // since the list was last filled, the window is told true. The call for e-mail below does the
    // same with the phone flag.
    refreshBindStatus();
    openBindWindow(BQMemberCenterMakers::shared().bindPhone, "bind-phone", _isBindEmail, superview());
}

void BQUserBindView::emailBindAction()
{
    if (_isBindEmail) {
        return;
    }
    refreshBindStatus();
    openBindWindow(BQMemberCenterMakers::shared().bindEmail, "bind-e-mail", _isBindPhone, superview());
}

// Nothing is sent until the alert is confirmed; any other button leaves the binding as it was.
void BQUserBindView::facebookBindAction()
{
    if (_isBindFB) {
        return;
    }
    auto alert =
        BQCustomAlertView::initWithTitleContentString(BQLanguage::languageStringWithKey("bindFacebookTitle"),
                                                      BQLanguage::languageStringWithKey("bindFacebookContent"));
    // The alert keeps this function, so a weak reference stops it from keeping the list alive. If
    // the list has gone by the time a button is pressed, the press has no effect.
    std::weak_ptr<BQUserBindView> weakSelf = std::static_pointer_cast<BQUserBindView>(shared_from_this());
    alert->setAlertblock([weakSelf](int button) {
        auto self = weakSelf.lock();
        if (self && button == BQCustomAlertView::kConfirm) {
            self->facebookBind();
        }
    });
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*alert, superview());
    alert->initSubViews();
    alert->cancelbutton()->setTitle(BQLanguage::languageStringWithKey("cancel"), plat::ui::ControlState::Normal);
    alert->confirmlbutton()->setTitle(BQLanguage::languageStringWithKey("confirmBind"), plat::ui::ControlState::Normal);
}

// The handle is made on first use and kept as a member, so a retry uses the same one.
void BQUserBindView::facebookBind()
{
    if (!_memberHandle) {
        _memberHandle = BQMemberCenterHandle::create();
    }
    _memberHandle->bindFacebookComplete(whileAlive(*this, &BQUserBindView::facebookBindResult));
}

// A reply takes precedence over an error, and with neither nothing is shown. Only the code "1000"
// counts as success; a reply with another code or none shows its message, or an empty title if it
// has none.
void BQUserBindView::facebookBindResult(const Value* reply, const plat::Error* error)
{
    if (reply != nullptr) {
        const std::string* code = reply->findString("code");
        if (code != nullptr && *code == "1000") {
            BQAlertView::initWithTitle(BQLanguage::languageStringWithKey("bindSuccess"))->showInView(superview());
            const Value* data = reply->find("data");
            // Must come before refreshBindStatus, which reads the stored information back to set
            // the flag and redraw the row. A reply without "data" passes on an empty optional.
            BQUserInfoCenter::setCurrentUserBindInfo(data != nullptr ? std::optional<Value>(*data) : std::nullopt);
            BQLogHandle::recordUserActivityType(BQLogHandle::kActivityFacebookBound);
            refreshBindStatus();
            return;
        }
        const std::string* message = reply->findString("message");
        BQAlertView::initWithTitle(message != nullptr ? *message : std::string())->showInView(superview());
        return;
    }
    if (error == nullptr) {
        return;
    }
    // Tested before the general case, so a failed sign-in shows its own text and offers no retry.
    if (error->domain == BQMemberCenterHandle::kFacebookSignInErrorDomain) {
        BQAlertView::initWithTitle(std::string(kFacebookLoginFail))->showInView(superview());
        return;
    }
    // An error with the code 500 gives "(error:500)" followed directly by the localized text.
    const std::string title =
        "(error:" + std::to_string(error->code) + ")" + BQLanguage::languageStringWithKey("isNeedService");
    std::weak_ptr<BQUserBindView> weakSelf = std::static_pointer_cast<BQUserBindView>(shared_from_this());
    // A retry goes straight to facebookBind and does not ask for confirmation again; it too is
    // dropped if the list has gone.
    BQContactView::initWithTitle(title)->showWithRetry([weakSelf](int choice) {
        auto self = weakSelf.lock();
        if (self && choice == BQContactView::kRetry) {
            self->facebookBind();
        }
    });
}

} // namespace cv
