/*
 * Builds the customer-service window in two steps. The factory makes the frame and corner button
 * and, for a root window, reads the sign-in state into _isfromLogin; initSubViews later reads that
 * flag and _margin to lay out the service buttons, their captions and two divider lines. The
 * e-mail button anchors the layout, as it exists in both variants. A tap opens the matching list
 * over this window, while the corner button either removes this window alone or has the manager
 * clear its windows and then runs the callback.
 */
#include "Service/BQServiceView.h"

#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Log/BQLogHandle.h"
#include "Manager/BQRealManager.h"
#include "Service/BQServiceEmailView.h"
#include "Service/BQServiceOnlineView.h"
#include "Views/BQTapAction.h"
#include "plat/ui/ImageView.h"

namespace cv {

using namespace layout;

namespace {

// Points (scaled) between the heading's text and the divider line on either
// side.
constexpr double kHeadingMargin = 10.0;

// Places a button as large as its picture at mid-height of the window. The offset shifts its
// centre sideways: with -scaled(70) and scaled(70) two buttons stand symmetrically, 2 * scaled(70)
// between their centres, and 0 centres a lone one.
std::shared_ptr<plat::ui::Button> serviceButton(View& window, const std::string& picture, double offsetFromCentre)
{
    auto image = BQImageCenter::imagesNamedFromCustomBundle(picture);
    // Both sizes are read before the image is moved into the button; afterwards the local pointer
    // can no longer be relied on.
    const double width = BQImageSize::getImageWidth(image);
    const double height = BQImageSize::getImageHeight(image);
    auto button = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    button->setBackgroundImage(std::move(image), plat::ui::ControlState::Normal);
    layout::addConstrained(window, button);
    window.addConstraint(equal(*button, Attribute::CenterX, &window, Attribute::CenterX, offsetFromCentre));
    window.addConstraint(equal(*button, Attribute::CenterY, &window, Attribute::CenterY));
    layout::setSize(*button, width, height);
    return button;
}

// The caption is tied to the button's centre and bottom edge, so it follows wherever the button
// was put. The button must already be in the window.
std::shared_ptr<plat::ui::Label> caption(View& window, View& button, const std::string& key)
{
    auto label = std::make_shared<plat::ui::Label>();
    label->setText(BQLanguage::languageStringWithKey(key));
    label->setFont(BQLanguage::fontOfSize(14));
    label->setTextColor(Color::rgb255(103, 103, 103));
    label->setTextAlignment(plat::ui::TextAlignment::Center);
    layout::addConstrained(window, label);
    window.addConstraint(equal(*label, Attribute::CenterX, &button, Attribute::CenterX));
    window.addConstraint(equal(*label, Attribute::Top, &button, Attribute::Bottom, scaled(12)));
    return label;
}

// Stretches a line picture across the window, keeping the picture's own height: a window 320 wide
// with a margin of 10 gives a line of 300. No vertical position is set here, so the caller has to
// add that constraint.
std::shared_ptr<plat::ui::ImageView> divider(View& window, const std::string& picture, double margin)
{
    auto image = BQImageCenter::imagesNamedFromCustomBundle(picture);
    const double height = BQImageSize::getImageHeight(image);
    auto line = std::make_shared<plat::ui::ImageView>(std::move(image));
    layout::addConstrained(window, line);
    window.addConstraint(equal(*line, Attribute::Left, &window, Attribute::Left, margin));
    window.addConstraint(equal(*line, Attribute::Right, &window, Attribute::Right, -margin));
    line->addConstraint(equalTo(*line, Attribute::Height, height));
    return line;
}

} // namespace

std::shared_ptr<BQServiceView> BQServiceView::create()
{
    return initWithIsRootView(false);
}

std::shared_ptr<BQServiceView> BQServiceView::initWithIsRootView(bool root)
{
    auto window = std::make_shared<BQServiceView>();
    // Has to be set before initSubViews, which insets both divider lines by it.
    window->_margin = scaled(10);
    BQViewLayoutConstraint::addWhiteBackground(*window);
    BQViewLayoutConstraint::addTitleBarWithTitle(*window, BQLanguage::languageStringWithKey("customerservice"));
    if (root) {
        window->_cornerButton = BQViewLayoutConstraint::addCloseButtonWithTargetAction(
            *window, window.get(), whileAlive(*window, &BQServiceView::closeButtonAction));
        // Looked up for a root window alone; otherwise the flag stays false and both services are
        // offered unless the opener sets it. A change after initSubViews no longer alters the
        // buttons.
        window->_isfromLogin = !BQUserInfoCenter::getCurrentUserInfo().has_value();
    } else {
        window->_cornerButton = BQViewLayoutConstraint::addWhiteBackButtonWithTargetAction(
            *window, window.get(), whileAlive(*window, &BQServiceView::close));
    }
    BQLogHandle::recordUserActivityType(BQLogHandle::kActivityCustomerService);
    return window;
}

void BQServiceView::emailButtonAction()
{
    auto list = BQServiceEmailView::create();
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*list, this);
    list->initSubViews();
}

// Its button is built only while _isfromLogin is false. The list is placed before it is filled,
// the same order the e-mail list uses.
void BQServiceView::onlineButtonAction()
{
    auto list = BQServiceOnlineView::create();
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*list, this);
    list->initSubViews();
}

void BQServiceView::closeButtonAction()
{
    // The manager lets go of this window; keep it until the callback ran.
    auto self = shared_from_this();
    BQRealManager::shareInstance().removeAllFunctionView();
    if (_callback) {
        // Runs a copy, so a callback that replaces or clears _callback does not destroy the
        // function while it is running.
        auto callback = _callback;
        callback();
    }
}

void BQServiceView::close()
{
    removeFromSuperview();
}

void BQServiceView::initSubViews()
{
    // shared_from_this throws unless a shared_ptr owns the window, so this cannot run on a stack
    // object or in a constructor. The tap actions get a weak pointer because the window itself
    // holds the buttons; a strong one could keep it alive through its own child.
    std::weak_ptr<BQServiceView> weakSelf = std::static_pointer_cast<BQServiceView>(shared_from_this());
    _emailButton = serviceButton(*this, "icon-email.png", _isfromLogin ? 0.0 : -scaled(70));
    onTapCall(*_emailButton, this, weakSelf, &BQServiceView::emailButtonAction);
    _emailLabel = caption(*this, *_emailButton, "ServiceEmail");
    if (!_isfromLogin) {
        _onlineButton = serviceButton(*this, "icon-olkf.png", scaled(70));
        onTapCall(*_onlineButton, this, weakSelf, &BQServiceView::onlineButtonAction);
        _onlineLabel = caption(*this, *_onlineButton, "OnlineService");
    }

    // Both dividers hang on the e-mail button and its caption, which exist with or without the
    // online service: the upper line ends scaled(40) above the button, the lower starts scaled(40)
    // below the caption.
    auto upper = divider(*this, "lin1.png", _margin);
    addConstraint(equal(*upper, Attribute::Bottom, _emailButton.get(), Attribute::Top, -scaled(40)));
    _chooseLabel = std::make_shared<plat::ui::Label>();
    auto& choose = *_chooseLabel;
    choose.setText(BQLanguage::languageStringWithKey("chooseWayContactCS"));
    choose.setFont(BQLanguage::fontOfSize(14));
    choose.setTextColor(Color::rgb255(81, 179, 218));
    choose.setBackgroundColor(Color::white());
    layout::addConstrained(*this, _chooseLabel);
    addConstraint(equal(choose, Attribute::CenterX, upper.get(), Attribute::CenterX));
    addConstraint(equal(choose, Attribute::CenterY, upper.get(), Attribute::CenterY));
    // The white ground hides the line behind the text; a margin on each side
    // keeps the line off the text, as on the sign-in screen's heading. No
    // wider than the line, which a long text then cuts.
    choose.setTextAlignment(plat::ui::TextAlignment::Center);
    // A text measuring 100 asks for 100 + 2 * scaled(10). It is measured once, after the text and
    // font were set, so changing either later would leave this width as it is.
    auto wide = equalTo(choose, Attribute::Width, choose.textSize(0).width + 2 * scaled(kHeadingMargin));
    // Below required priority, so the limit added next wins when the two conflict; with both
    // required, a long text could not be laid out.
    wide->setPriority(plat::ui::LayoutPriority::DefaultHigh);
    choose.addConstraint(wide);
    addConstraint(plat::ui::Constraint::create(upper.get(), Attribute::Width, plat::ui::Relation::GreaterThanOrEqual,
                                               &choose, Attribute::Width));

    auto lower = divider(*this, "line2.png", _margin);
    addConstraint(equal(*lower, Attribute::Top, _emailLabel.get(), Attribute::Bottom, scaled(40)));
}

} // namespace cv
