/*
 * Builds and shows a one-button message box whose size follows its title. The text is measured
 * first, that height fixes the scrolling title area, and the box and the confirm button are pinned
 * to the area, so the layout methods need the views they pin to exist already. Showing puts the
 * box over the root view, builds it and fades it in; confirming calls the stored block, then fades
 * the box and takes it off the screen.
 */
#include "Views/BQAlertView.h"

#include <algorithm>

#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQLanguage.h"
#include "plat/Log.h"
#include "plat/MainLoop.h"
#include "plat/ui/TextMetrics.h"

namespace cv {

using namespace layout;
using plat::ui::Font;
using plat::ui::Label;

namespace {

// Points between two wrapped lines, added as they are and not passed through scaled() like the
// other measures.
constexpr double kLineSpacing = 1.5;

} // namespace

std::shared_ptr<BQAlertView> BQAlertView::initWithTitle(Text title)
{
    return std::make_shared<BQAlertView>(std::move(title));
}

// The base build has to come first: the title label is used here without a null check, while a
// missing button is tolerated.
void BQAlertView::initSubViews()
{
    BQCustomAlertView::initSubViews();
    if (_confirmlbutton) {
        _confirmlbutton->setTitle(BQLanguage::languageStringWithKey("Confirm"), plat::ui::ControlState::Normal);
    }
    _titleLabel->setTextAlignment(plat::ui::TextAlignment::Center);
}

// The view is held weakly while the task waits, so a pending message does not keep a closing view
// alive. A view that no shared_ptr owns gives an empty weak pointer and gets no box.
void BQAlertView::showSoonWhileAlive(plat::ui::View& view, Text title)
{
    std::weak_ptr<plat::ui::View> weak = view.weak_from_this();
    plat::MainLoop::post([weak, title = std::move(title)] {
        if (auto shown = weak.lock()) {
            initWithTitle(title)->showInView(shown.get());
        }
    });
}

void BQAlertView::showInView(View* /*view*/)
{
    // A caller's view may be a table cell or a window that closes soon: the
    // message belongs over the whole screen.
    View* root = BQViewLayoutConstraint::rootView();
    if (root == nullptr) {
        plat::log("BQAlertView: there is no root view to show \"%s\" on", _titleString.value_or("").c_str());
        return;
    }
    BQViewLayoutConstraint::addToSuperViewFullScreen(*this, root);
    setPresentsAlert(true);
    initSubViews();
    setAlpha(0);
    View::animate(kFadeDuration, [this]() { setAlpha(1); });
    root->bringSubviewToFront(this);
}

void BQAlertView::confirmButtonAction()
{
    if (_alertblock) {
        // Called through a copy, so a block that replaces or clears _alertblock while it runs does
        // not destroy itself.
        const AlertBlock block = _alertblock;
        block(kConfirm);
    }
    std::weak_ptr<View> weakSelf = weak_from_this();
    View::animate(
        kFadeDuration, [this]() { setAlpha(kFadedAlpha); },
        [weakSelf](bool) {
            if (auto self = weakSelf.lock()) {
                self->removeFromSuperview();
            }
        });
}

void BQAlertView::addTitleLabel(const Font& font)
{
    _titleScroll = std::make_shared<plat::ui::ScrollView>();
    _titleScroll->setShowsHorizontalScrollIndicator(false);
    layout::addConstrained(*this, _titleScroll);

    _titleLabel = std::make_shared<Label>();
    _titleLabel->setFont(font);
    _titleLabel->setTextColor(contentColor());
    _titleLabel->setNumberOfLines(0);
    _titleLabel->setTextAlignment(plat::ui::TextAlignment::Center);
    _titleLabel->setText(_titleString.value_or(""));
    layout::addConstrained(*_titleScroll, _titleLabel);
}

double BQAlertView::titleTextHeight() const
{
    const std::string& text = _titleLabel->text();
    if (text.empty()) {
        return 0;
    }
    const double side = scaled(260);
    const auto& metrics = plat::ui::TextMetrics::current();
    const std::vector<std::string> lines = metrics.wrap(text, _titleLabel->font(), side);
    // Line by line, as long as the lines fit in the area (the first always
    // counts).
    double height = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const double next =
            height + (i > 0 ? kLineSpacing : 0.0) + metrics.measure(lines[i], _titleLabel->font()).height;
        if (i > 0 && next > side) {
            break;
        }
        height = next;
    }
    return height;
}

void BQAlertView::titleLabelLayout()
{
    View* box = _background.get();
    plat::ui::ScrollView& area = *_titleScroll;
    addConstraint(equal(area, Attribute::Left, box, Attribute::Left, scaled(10)));
    addConstraint(equal(area, Attribute::Right, box, Attribute::Right, -scaled(10)));
    const double shown = titleTextHeight();
    area.addConstraint(equalTo(area, Attribute::Height, shown));

    // The label holds the whole text as it is drawn at the area's width: a
    // text that fits is centred in the area as before; a taller one starts
    // at the area's top, where a label of the area's height would show its
    // middle, and the player scrolls down to the rest.
    const double width = scaled(300) - 2 * scaled(10);
    // The area's height was measured at a width of 260, but the label is 280 wide (300 less 10 on
    // each side, all scaled), so the text may need fewer lines here. The max keeps the label at
    // least as high as the area, which is what centres a short text.
    const double whole = std::max(shown, _titleLabel->textSize(width).height);
    area.addConstraint(equal(*_titleLabel, Attribute::Left, &area, Attribute::Left));
    area.addConstraint(equal(*_titleLabel, Attribute::Top, &area, Attribute::Top));
    area.addConstraint(equal(*_titleLabel, Attribute::Width, &area, Attribute::Width));
    _titleLabel->addConstraint(equalTo(*_titleLabel, Attribute::Height, whole));
    area.setContentSize(plat::Size{width, whole});
}

void BQAlertView::confirmButtonLayout()
{
    addConstraint(equal(*_confirmlbutton, Attribute::CenterX, titleArea(), Attribute::CenterX));
    addConstraint(equal(*_confirmlbutton, Attribute::Top, titleArea(), Attribute::Bottom, scaled(10)));
    std::optional<plat::ui::Image> image;
    if (const plat::ui::Image* current = _confirmlbutton->currentBackgroundImage()) {
        image = *current;
    }
    layout::setSize(*_confirmlbutton, BQImageSize::getImageWidth(image), BQImageSize::getImageHeight(image));
}

// The box gets its height from the title area: 10 above it and 60 below, so an area 100 high makes
// a box of 170 and an empty title one of 70 (scaled). The area has no vertical position of its
// own; centring the box places both.
void BQAlertView::backgroundLayout()
{
    addConstraint(equal(*_background, Attribute::CenterX, this, Attribute::CenterX));
    addConstraint(equal(*_background, Attribute::CenterY, this, Attribute::CenterY));
    _background->addConstraint(equalTo(*_background, Attribute::Width, scaled(300)));
    addConstraint(equal(*_background, Attribute::Top, titleArea(), Attribute::Top, -scaled(10)));
    addConstraint(equal(*_background, Attribute::Bottom, titleArea(), Attribute::Bottom, scaled(60)));
}

} // namespace cv
