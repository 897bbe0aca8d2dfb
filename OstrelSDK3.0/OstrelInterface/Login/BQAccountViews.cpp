/*
 * Builds the account window and the parts placed inside such windows. Each create function makes
 * an empty shared object first, then gives it its pictures, texts, subviews and constraints, and
 * returns it ready to be placed. Children join their parent before the constraints that tie them
 * to it are added. The window connects its own back and bottom buttons to virtual methods, while
 * the tabs and the account tile leave their buttons without an action for the owner to supply.
 */
#include "Login/BQAccountViews.h"

#include "Categories/BQHexColor.h"
#include "Categories/BQImageSize.h"
#include "Categories/BQKeyboardNotificationHandler.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Core/CVFormat.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Views/BQTapAction.h"

namespace cv {

using namespace layout;
using plat::ui::Button;
using plat::ui::ControlState::Normal;
using plat::ui::ControlState::Selected;

namespace {

// Holds only the label's centre and top, so its size is left to its text. The top hangs from the
// bottom of the view above, so labels chained this way move down when an upper one grows. The gap
// is scaled here; the font size is passed on as given.
std::shared_ptr<plat::ui::Label> centredLabel(View& parent, View& under, double gap, const std::string& text,
                                              double fontSize, const char* colour)
{
    auto label = std::make_shared<plat::ui::Label>();
    label->setText(text);
    label->setFont(BQLanguage::fontOfSize(fontSize));
    label->setTextColor(BQHexColor::colorWithHexString(colour));
    label->setTextAlignment(plat::ui::TextAlignment::Center);
    layout::addConstrained(parent, label);
    parent.addConstraint(equal(*label, Attribute::CenterX, &under, Attribute::CenterX));
    parent.addConstraint(equal(*label, Attribute::Top, &under, Attribute::Bottom, scaled(gap)));
    return label;
}

} // namespace

std::shared_ptr<BQAccountBaseView> BQAccountBaseView::initWithTitle(const std::string& title)
{
    auto window = std::make_shared<BQAccountBaseView>();
    window->buildAccountBase(title);
    return window;
}

BQAccountBaseView::~BQAccountBaseView()
{
    // Done in the base destructor so that it covers the windows derived from this one. It also
    // runs for a window that did not register for the keyboard.
    BQKeyboardNotificationHandler::removeKeyboardNotifitation(*this);
}

void BQAccountBaseView::buildAccountBase(const std::string& title)
{
    // The window is an image view, a kind that commonly ignores touches until told otherwise; the
    // buttons inside it rely on this.
    setUserInteractionEnabled(true);
    setImage(BQImageCenter::imagesNamedFromCustomBundle("bg-white.png"));
    _titleBarView = BQViewLayoutConstraint::addTitleBarWithTitle(*this, title);
    // The window owns the button and the button owns its action, so an action holding a shared
    // pointer to the window would close a circle and the destructor would not run. whileAlive ties
    // the action to the window's life instead.
    _backButton = BQViewLayoutConstraint::addWhiteBackButtonWithTargetAction(
        *this, this, whileAlive(*this, &BQAccountBaseView::closeView));
    _bottomButton = Button::buttonWithType(plat::ui::ButtonType::Custom);
    _bottomButton->setTitleColor(BQHexColor::colorWithHexString("#ffffff"), Normal);
    _bottomButton->titleLabel().setFont(BQLanguage::fontOfSize(20));
    _bottomButton->setBackgroundImage(BQImageCenter::imagesNamedFromCustomBundle("btn-orange-b.png"), Normal);
    // The method is virtual, so naming the base version here still reaches the override of a
    // derived window.
    _bottomButton->addTarget(this, whileAlive(*this, &BQAccountBaseView::bottomButtonAction),
                             plat::ui::ControlEvent::TouchUpInside);
    // Placed by the frame until a window built on this one constrains it.
    addSubview(_bottomButton);
}

// Only takes the window off its parent; it is destroyed then if nobody else holds a pointer to it.
void BQAccountBaseView::closeView()
{
    removeFromSuperview();
}

void BQAccountBaseView::addLayoutTopViewDownViewHeight(View& top, View& down, double height)
{
    down.setTranslatesAutoresizingMaskIntoConstraints(false);
    // A view that is already a child is not added again. Any other must be owned by a shared_ptr,
    // as shared_from_this needs one. Call this once for each view: a second call adds a second set
    // of constraints, so heights of 40 and then 50 would both be demanded.
    if (down.superview() != this) {
        addSubview(down.shared_from_this());
    }
    addConstraint(equal(down, Attribute::Left, this, Attribute::Left, scaled(10)));
    // The offset is added to the window's right edge, so it has to be negative to point inwards:
    // in a window 320 wide at scale 1 the view runs from 10 to 310.
    addConstraint(equal(down, Attribute::Right, this, Attribute::Right, -scaled(10)));
    layout::hold(equal(down, Attribute::Top, &top, Attribute::Bottom, scaled(10)));
    down.addConstraint(equalTo(down, Attribute::Height, height));
}

void BQAccountBaseView::showInSuperViewEnableContainBlackView(View* superview, bool)
{
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*this, superview);
}

std::shared_ptr<BQAccountInputView> BQAccountInputView::init()
{
    auto view = std::make_shared<BQAccountInputView>();
    // Leaves the placing to constraints; a frame turned into constraints would compete with those
    // the owner adds.
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Comes before the calls that adjust the field, the border and the icon, so that the settings
    // of the account line are the last ones made.
    view->setViews();
    view->inputField()->setSecureTextEntry(false);
    view->setBorderWidth(0);
    view->iconView()->setImage(BQImageCenter::imagesNamedFromCustomBundle("icon1.png"));
    return view;
}

std::shared_ptr<BQAccountInputView> BQAccountInputView::initWithPlaceholder(const std::string& placeholder)
{
    auto view = init();
    view->inputField()->setPlaceholder(placeholder);
    return view;
}

std::shared_ptr<BQDoubleInputView> BQDoubleInputView::init()
{
    auto view = std::make_shared<BQDoubleInputView>();
    view->setImage(BQImageCenter::imagesNamedFromCustomBundle("iput-big.png"));
    view->setUserInteractionEnabled(true);
    view->_accountView = BQAccountInputView::init();
    // The password line has no create function in use here, so the steps that the account line's
    // init does for itself are done by hand.
    view->_passwordView = std::make_shared<BQPasswordInputView>();
    view->_passwordView->setViews();
    view->_passwordView->setBorderWidth(0);
    view->_passwordView->inputField()->setPlaceholder(BQLanguage::languageStringWithKey("password"));
    layout::addConstrained(*view, view->_accountView);
    layout::addConstrained(*view, view->_passwordView);

    View& frame = *view;
    BQAccountInputView& account = *view->_accountView;
    BQPasswordInputView& password = *view->_passwordView;
    // Both lines reach one point past the frame's right edge, as the box's
    // picture has its border inside it.
    for (View* line : {static_cast<View*>(&account), static_cast<View*>(&password)}) {
        frame.addConstraint(equal(*line, Attribute::Left, &frame, Attribute::Left, 1));
        frame.addConstraint(equal(*line, Attribute::Right, &frame, Attribute::Right, 1));
    }
    // The lines meet just above the middle. In a frame 100 high the account line runs from 1 to
    // 48, two above the centre at 50, and the password line from 49 to 99.
    frame.addConstraint(equal(account, Attribute::Top, &frame, Attribute::Top, 1));
    frame.addConstraint(equal(account, Attribute::Bottom, &frame, Attribute::CenterY, -2));
    frame.addConstraint(equal(password, Attribute::Top, &account, Attribute::Bottom, 1));
    frame.addConstraint(equal(password, Attribute::Bottom, &frame, Attribute::Bottom, -1));
    return view;
}

std::shared_ptr<BQAccountTypeView> BQAccountTypeView::init()
{
    auto view = std::make_shared<BQAccountTypeView>();
    view->setUserInteractionEnabled(true);
    // Makes one tab and fixes it to the given edge. It captures the local pointer by reference, so
    // it must not outlive this function.
    auto tab = [&view](const std::string& key, const char* normal, const char* selected, Attribute edge) {
        auto button = Button::buttonWithType(plat::ui::ButtonType::Custom);
        button->setTitle(BQLanguage::languageStringWithKey(key), Normal);
        button->titleLabel().setFont(BQLanguage::fontOfSize(16));
        button->setBackgroundImage(BQImageCenter::imagesNamedFromCustomBundle(normal), Normal);
        button->setBackgroundImage(BQImageCenter::imagesNamedFromCustomBundle(selected), Selected);
        button->setTitleColor(BQHexColor::colorWithHexString("#079dda"), Normal);
        button->setTitleColor(plat::ui::Color::white(), Selected);
        layout::addConstrained(*view, button);
        view->addConstraint(equal(*button, edge, view.get(), edge));
        view->addConstraint(equal(*button, Attribute::Top, view.get(), Attribute::Top));
        // Half the view's width for each tab: in a view 320 wide, one covers 0 to 160 and the
        // other 160 to 320, with no gap. Neither is selected yet, so both start with their normal
        // picture.
        view->addConstraint(equal(*button, Attribute::Width, view.get(), Attribute::Width, 0, 0.5));
        view->addConstraint(equal(*button, Attribute::Height, view.get(), Attribute::Height));
        return button;
    };
    view->_leftButton = tab("PhoneNumber", "tab-w-l.png", "tab-b-l.png", Attribute::Left);
    view->_rightButton = tab("Email", "tab-w-r.png", "tab-b-r.png", Attribute::Right);
    return view;
}

std::shared_ptr<BQAccountView> BQAccountView::initWithAccountAndType(const std::string& account, int type)
{
    auto view = std::make_shared<BQAccountView>();
    view->_account = account;
    view->_type = type;
    view->setBackgroundColor(plat::ui::Color::clear());
    view->setUserInteractionEnabled(true);

    view->_loginButton = Button::buttonWithType(plat::ui::ButtonType::Custom);
    // Stays empty for a type that is neither phone nor e-mail; the tile is still built in full,
    // with its button and both labels.
    std::string title;
    if (type == kTypePhone) {
        view->_loginButton->setBackgroundImage(BQImageCenter::imagesNamedFromCustomBundle("icon-phone.png"), Normal);
        title = formatWithObject(BQLanguage::languageStringWithKey("loginPhoneTittle"), account);
    } else if (type == kTypeEmail) {
        view->_loginButton->setBackgroundImage(BQImageCenter::imagesNamedFromCustomBundle("icon-email.png"), Normal);
        title = formatWithObject(BQLanguage::languageStringWithKey("loginEmailTittle"), account);
    }
    layout::addConstrained(*view, view->_loginButton);
    view->addConstraint(equal(*view->_loginButton, Attribute::CenterX, view.get(), Attribute::CenterX));
    view->addConstraint(equal(*view->_loginButton, Attribute::Top, view.get(), Attribute::Top, scaled(10)));
    // The fixed size gives the labels below a steady start even when the button has no picture. At
    // scale 1 the button runs from 10 to 70 and the title begins at 75.
    layout::setSize(*view->_loginButton, scaled(60), scaled(60));

    view->_titleLabel = centredLabel(*view, *view->_loginButton, 5, title, 14, "#686868");
    // Hangs from the title, not the button: with a title 17 high it begins at 75 + 17 + 5 = 97.
    view->_accountLabel = centredLabel(*view, *view->_titleLabel, 5, account, 12, "#9d9d9d");
    // Zero lifts the limit on the number of lines, so that a long account is not held to a single
    // line.
    view->_accountLabel->setNumberOfLines(0);
    return view;
}

} // namespace cv
