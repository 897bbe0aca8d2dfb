/*
 * Builds the shared top of the password windows, the account window with a two-tab row under its
 * title bar, and answers common questions about server replies from optional texts, so a missing
 * field reads as no match or no name.
 */
#include "Login/BQPasswordFindView.h"

#include "Categories/BQLayoutRules.h"
#include "Foundation/BQPublicFunction.h"
#include "Views/BQAlertView.h"

namespace cv {

using namespace layout;

void BQPasswordFindView::buildPasswordFind(const std::string& title)
{
    // The tab row is pinned below _titleBarView, which has to exist by then, so the base is built
    // first.
    buildAccountBase(title);
    _accountType = BQAccountTypeView::init();
    layout::addConstrained(*this, _accountType);
    addConstraint(equal(*_accountType, Attribute::Left, this, Attribute::Left, scaled(10)));
    addConstraint(equal(*_accountType, Attribute::Right, this, Attribute::Right, -scaled(10)));
    addConstraint(equal(*_accountType, Attribute::Top, _titleBarView.get(), Attribute::Bottom, scaled(15)));
    _accountType->addConstraint(equalTo(*_accountType, Attribute::Height, scaled(47.5)));
}

void BQPasswordFindView::selectTab(bool phone)
{
    _accountType->leftButton()->setSelected(phone);
    _accountType->rightButton()->setSelected(!phone);
}

void BQPasswordFindView::showAlert(const std::string& text)
{
    auto alert = BQAlertView::initWithTitle(text);
    alert->setAlertblock([](int) {});
    alert->showInView(nullptr);
}

bool BQPasswordFindView::isSuccess(const Value& reply)
{
    // An empty optional never equals "1000", so a reply without a readable code counts as failed.
    return textOf(reply.find("code")) == Text("1000");
}

Text BQPasswordFindView::lastUsername(const Value& reply)
{
    const Value* data = reply.find("data");
    if (data == nullptr || !data->isArray() || data->arrayItems().empty()) {
        return std::nullopt;
    }
    return textOf(data->arrayItems().back().find("username"));
}

} // namespace cv
