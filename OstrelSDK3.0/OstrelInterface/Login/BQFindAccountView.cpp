/*
 * Lays out the panel once, when it is made: the account input on top, the code field under it, and
 * the code button filling the rest of that row. After that the only work left is stacking order.
 * Once keepAreaListOver has been given a sibling view, the area list's show and hide notifications
 * swap the panel and that view within their common superview.
 */
#include "Login/BQFindAccountView.h"

#include "Categories/BQHexColor.h"
#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "plat/NotificationCenter.h"

namespace cv {

using namespace layout;
using plat::ui::ControlState::Normal;

// The panel has to be owned by a shared_ptr, as it is here, because areaListShown calls
// shared_from_this.
std::shared_ptr<BQFindAccountView> BQFindAccountView::initWithAccountType(int type)
{
    auto panel = std::make_shared<BQFindAccountView>();
    panel->build(type);
    return panel;
}

BQFindAccountView::~BQFindAccountView()
{
    plat::NotificationCenter::defaultCenter().removeObserver(this);
}

namespace {

// Puts `front` directly in front of `back` when it lies behind it.
void placeInFrontOf(View& parent, const std::shared_ptr<View>& front, const View* back)
{
    const auto& subviews = parent.subviews();
    // The subview count serves as "not found", since no index can reach it.
    size_t frontAt = subviews.size();
    size_t backAt = subviews.size();
    for (size_t i = 0; i < subviews.size(); ++i) {
        if (subviews[i] == front) {
            frontAt = i;
        } else if (subviews[i].get() == back) {
            backAt = i;
        }
    }
    // A view already in front stays where it is, and so does everything if either view is missing.
    // Taking front out of its old place moves back down by one, so backAt is then the slot just
    // after it: in [front, x, back] the indices are 0 and 2, and the result is [x, back, front].
    if (frontAt < backAt && backAt < subviews.size()) {
        parent.insertSubview(front, backAt);
    }
}

} // namespace

void BQFindAccountView::keepAreaListOver(const std::shared_ptr<View>& view)
{
    // Held weakly, so the panel does not keep the other view alive.
    _coveredView = view;
    auto& centre = plat::NotificationCenter::defaultCenter();
    // Clears the pair from an earlier call; without this a second call would leave each
    // notification handled twice.
    centre.removeObserver(this);
    // The destructor removes the observer, so the callbacks never outlive
    // the panel.
    for (const bool shown : {true, false}) {
        const char* name =
            shown ? BQPhoneAreaInputView::kShowAreaListNotification : BQPhoneAreaInputView::kHideAreaListNotification;
        // The callback ignores the notification's contents, so it does not check which area input
        // sent it.
        centre.addObserver(this, name, [this, shown](const plat::Notification&) { areaListShown(shown); });
    }
}

void BQFindAccountView::areaListShown(bool shown)
{
    auto covered = _coveredView.lock();
    View* parent = superview();
    // Sibling order means nothing if the other view is gone, either view has no superview, or the
    // two lie in different ones.
    if (!covered || parent == nullptr || covered->superview() != parent) {
        return;
    }
    if (shown) {
        placeInFrontOf(*parent, shared_from_this(), covered.get());
    } else {
        placeInFrontOf(*parent, covered, this);
    }
}

void BQFindAccountView::build(int type)
{
    // Stores the type actually built and not the argument: 7 is kept as 0, the phone type.
    _findAccountType = type == kTypeEmail ? kTypeEmail : kTypePhone;
    if (_findAccountType == kTypePhone) {
        _phoneAccount = BQPhoneAreaInputView::create();
        _phoneAccount->setUserInteractionEnabled(true);
        _phoneAccount->phoneField()->setReturnKeyType(plat::ui::ReturnKeyType::Next);
        _accountView = _phoneAccount;
    } else {
        _emailAccount = std::make_shared<BQEmailInputView>();
        _emailAccount->setViews();
        _emailAccount->inputField()->setPlaceholder(BQLanguage::languageStringWithKey("PleaseEnterBoundEmail"));
        _accountView = _emailAccount;
    }
    layout::addConstrained(*this, _accountView);
    addConstraint(equal(*_accountView, Attribute::Left, this, Attribute::Left));
    addConstraint(equal(*_accountView, Attribute::Right, this, Attribute::Right));
    addConstraint(equal(*_accountView, Attribute::Top, this, Attribute::Top, scaled(10)));
    // The input is as tall as its background picture. This constraint involves no other view, so
    // it is added to the input itself.
    _accountView->addConstraint(
        equalTo(*_accountView, Attribute::Height,
                BQImageSize::getImageHeight(BQImageCenter::imagesNamedFromCustomBundle("input-white.png"))));

    // The code field reuses the e-mail input view, so its placeholder and icon are set for a code
    // here.
    _codeField = std::make_shared<BQEmailInputView>();
    _codeField->setViews();
    _codeField->inputField()->setFont(BQLanguage::fontOfSize(14));
    _codeField->inputField()->setPlaceholder(BQLanguage::languageStringWithKey("enterVerificationCode"));
    _codeField->inputField()->setReturnKeyType(plat::ui::ReturnKeyType::Done);
    _codeField->iconView()->setImage(BQImageCenter::imagesNamedFromCustomBundle("icon5.png"));
    layout::addConstrained(*this, _codeField);
    addConstraint(equal(*_codeField, Attribute::Left, this, Attribute::Left));
    // Ten points whatever the scale: the row sits close under the account.
    addConstraint(equal(*_codeField, Attribute::Top, _accountView.get(), Attribute::Bottom, 10));
    _codeField->addConstraint(equalTo(*_codeField, Attribute::Width, scaled(200)));
    _codeField->addConstraint(equalTo(*_codeField, Attribute::Height, scaled(50)));

    const plat::ui::Color blue = BQHexColor::colorWithHexString("#079dda");
    _codeButton = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    _codeButton->setTitle(BQLanguage::languageStringWithKey("GetVerificationCode"), Normal);
    _codeButton->setTitleColor(blue, Normal);
    _codeButton->setBorderColor(blue);
    _codeButton->setCornerRadius(scaled(6));
    _codeButton->setBorderWidth(scaled(0.6));
    _codeButton->titleLabel().setFont(BQLanguage::fontOfSize(16));
    layout::addConstrained(*this, _codeButton);
    // The button has no width of its own; it takes what the code field leaves. Were scaled to
    // leave numbers unchanged, a panel 320 wide would give it 320 - 200 - 10 = 110.
    addConstraint(equal(*_codeButton, Attribute::Left, _codeField.get(), Attribute::Right, scaled(10)));
    addConstraint(equal(*_codeButton, Attribute::Right, this, Attribute::Right));
    addConstraint(equal(*_codeButton, Attribute::Top, _codeField.get(), Attribute::Top));
    addConstraint(equal(*_codeButton, Attribute::Bottom, _codeField.get(), Attribute::Bottom));

    // The area list opens downwards, over the code row.
    if (_phoneAccount) {
        // The code field and button were added later and so lie above the phone input until this
        // call.
        bringSubviewToFront(_phoneAccount.get());
    }
}

} // namespace cv
