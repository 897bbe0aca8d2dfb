/*
 * Shows a rating panel with five stars and a confirm button, and sends the chosen mark for a
 * question. A tapped star sets the mark, confirming sends it as text, and a reply leads to the
 * evaluation block, called from the main loop with the mark that was sent. A failed request shows
 * an alert over the panel instead and leaves the panel open. The panel must be held by a shared
 * pointer before initSubViews or confirmButtonAction runs, since both call shared_from_this;
 * create gives such a pointer.
 */
#include "Service/BQEvaluationView.h"

#include <cmath>

#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Network/BQRequest.h"
#include "Views/BQAlertView.h"
#include "Views/BQTapAction.h"
#include "plat/MainLoop.h"
#include "plat/ui/TextMetrics.h"

namespace cv {

using namespace layout;
namespace ControlState = plat::ui::ControlState;

std::shared_ptr<BQEvaluationView> BQEvaluationView::create()
{
    auto view = std::make_shared<BQEvaluationView>();
    view->setCornerRadius(11);
    view->setBackgroundColor(Color::rgb255(10, 10, 10, 50));
    return view;
}

void BQEvaluationView::initSubViews()
{
    const plat::ui::Font font = BQLanguage::fontOfSize(14);
    _background = std::make_shared<plat::ui::View>();
    _background->setBackgroundColor(Color::white());
    _background->setCornerRadius(4);
    // The title, stars and button are added to the panel itself, not to this white box, and are
    // only aligned to it. Their constraints therefore belong to the panel, the common parent.
    layout::addConstrained(*this, _background);
    addConstraint(equal(*_background, Attribute::CenterX, this, Attribute::CenterX));
    addConstraint(equal(*_background, Attribute::CenterY, this, Attribute::CenterY));
    layout::setSize(*_background, scaled(300), scaled(180));

    _titleLabel = std::make_shared<plat::ui::Label>();
    _titleLabel->setText(BQLanguage::languageStringWithKey("evaluateTheService"));
    _titleLabel->setTextAlignment(plat::ui::TextAlignment::Center);
    _titleLabel->setNumberOfLines(0);
    _titleLabel->setTextColor(Color::rgb255(158, 154, 153));
    _titleLabel->setFont(font);
    layout::addConstrained(*this, _titleLabel);
    addConstraint(equal(*_titleLabel, Attribute::Left, _background.get(), Attribute::Left, scaled(20)));
    addConstraint(equal(*_titleLabel, Attribute::Right, _background.get(), Attribute::Right, -scaled(20)));
    addConstraint(equal(*_titleLabel, Attribute::Top, _background.get(), Attribute::Top, scaled(35)));
    // The height is rounded up, so that a measured 16.2 becomes 17 and the line is not clipped.
    const double lineHeight = std::ceil(plat::ui::TextMetrics::current().measure(_titleLabel->text(), font).height);
    _titleLabel->addConstraint(equalTo(*_titleLabel, Attribute::Height, lineHeight));

    auto normal = BQImageCenter::imagesNamedFromCustomBundle("icon-stzr2.png");
    auto selected = BQImageCenter::imagesNamedFromCustomBundle("icon-star.png");
    // Both star pictures use the size of the unselected one, so selecting a star does not shift
    // the row.
    const double starWidth = BQImageSize::getImageWidth(normal);
    const double starHeight = BQImageSize::getImageHeight(normal);
    // The panel owns the buttons, so their handlers hold it weakly; a strong pointer would keep
    // both alive.
    std::weak_ptr<BQEvaluationView> weakSelf = std::static_pointer_cast<BQEvaluationView>(shared_from_this());
    for (int tag = 1; tag <= 5; ++tag) {
        auto star = std::make_shared<plat::ui::Button>();
        star->setTag(tag);
        star->setImage(normal, ControlState::Normal);
        star->setImage(selected, ControlState::Selected);
        star->addTarget(
            this,
            [weakSelf, tag] {
                if (auto self = weakSelf.lock()) {
                    self->clickButton(tag);
                }
            },
            plat::ui::ControlEvent::TouchUpInside);
        layout::addConstrained(*this, star);
        layout::setSize(*star, starWidth, starHeight);
        addConstraint(equal(*star, Attribute::Top, _titleLabel.get(), Attribute::Bottom, scaled(20)));
        // Tags run from 1 to 5 and are the mark itself; the array counts from 0.
        _btnArray[static_cast<size_t>(tag - 1)] = star;
    }
    const double gap = scaled(20);
    // The third star is centred and the others are chained outwards from it, which centres the row
    // at any star width. Stars 30 wide with gaps of 20 would take 5 * 30 + 4 * 20 = 230 of the
    // box's 300. This has to follow the loop, as it needs all five stars.
    addConstraint(equal(*_btnArray[2], Attribute::CenterX, _background.get(), Attribute::CenterX));
    addConstraint(equal(*_btnArray[1], Attribute::Right, _btnArray[2].get(), Attribute::Left, -gap));
    addConstraint(equal(*_btnArray[0], Attribute::Right, _btnArray[1].get(), Attribute::Left, -gap));
    addConstraint(equal(*_btnArray[3], Attribute::Left, _btnArray[2].get(), Attribute::Right, gap));
    addConstraint(equal(*_btnArray[4], Attribute::Left, _btnArray[3].get(), Attribute::Right, gap));

    auto orange = BQImageCenter::imagesNamedFromCustomBundle("btn-orange2.png");
    const double buttonWidth = BQImageSize::getImageWidth(orange);
    const double buttonHeight = BQImageSize::getImageHeight(orange);
    _confirmlbutton = std::make_shared<plat::ui::Button>();
    _confirmlbutton->setBackgroundImage(orange, ControlState::Normal);
    _confirmlbutton->setTitle(BQLanguage::languageStringWithKey("Confirm"), ControlState::Normal);
    _confirmlbutton->setTitleColor(Color::white(), ControlState::Normal);
    _confirmlbutton->titleLabel().setFont(font);
    onTapCall(*_confirmlbutton, this, weakSelf, &BQEvaluationView::confirmButtonAction);
    layout::addConstrained(*this, _confirmlbutton);
    layout::setSize(*_confirmlbutton, buttonWidth, buttonHeight);
    addConstraint(equal(*_confirmlbutton, Attribute::CenterX, _background.get(), Attribute::CenterX));
    addConstraint(equal(*_confirmlbutton, Attribute::Bottom, _background.get(), Attribute::Bottom, -scaled(20)));
}

void BQEvaluationView::clickButton(int tag)
{
    for (const auto& star : _btnArray) {
        if (star) {
            // Tapping star 3 selects 1 to 3 and clears 4 and 5, so a lower mark can replace a
            // higher one.
            star->setSelected(star->tag() <= tag);
        }
    }
    _mark = tag;
}

void BQEvaluationView::confirmButtonAction()
{
    // The mark is copied at the tap; stars touched while the request is under way do not change
    // what the block receives.
    const std::string mark = std::to_string(_mark);
    // The completion holds the panel until it has run.
    auto self = std::static_pointer_cast<BQEvaluationView>(shared_from_this());
    _markSession = BQURLSession::sessionWithRequestComplete(
        BQRequest::questionMarkMark(Text(_qpid), Text(mark)),
        [self, mark](const Value* reply, const plat::Error* error) {
            // A null reply is the failure case. The error may be null too, and then the alert has
            // no title.
            if (reply == nullptr) {
                BQAlertView::initWithTitle(error != nullptr ? Text(error->domain) : std::nullopt)
                    ->showInView(self.get());
                // The block is not called, and the stars keep their state, so the player can
                // confirm again.
                return;
            }
            plat::MainLoop::post([self, mark] {
                if (self->_evaluationBlock) {
                    // The block is copied before the call, so it may replace or clear the panel's
                    // block while it is running.
                    EvaluationBlock block = self->_evaluationBlock;
                    block(mark);
                }
            });
        });
}

} // namespace cv
