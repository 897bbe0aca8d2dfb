/*
 * Draws the gift strip and runs the receive window. Setting the packages rebuilds the scroll list,
 * with one button per package tagged by its index; a tap turns that tag back into the package and
 * opens a window for it. The window shows an activity sign, sends the request, and builds its
 * one-row table once a reply says what the row should hold. The row joins two sources: title,
 * content and end time come from the package dictionary, the code or message from the reply.
 * Replies and taps reach views through weak pointers, so a view that has gone is skipped.
 */
#include "MemberCenter/BQGiftView.h"

#include <utility>

#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Core/BQDebugLog.h"
#include "Core/BQRedaction.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Network/BQImageLoader.h"
#include "Views/BQAlertView.h"
#include "Views/BQCopyButton.h"
#include "Views/BQReusedCell.h"
#include "Views/BQTapAction.h"
#include "plat/Pasteboard.h"

namespace cv {

using namespace layout;

namespace {

// Distance from one button's left edge to the next, in units before scaling. With a width of 104
// it leaves a gap of 8: buttons start at 0, 112, 224. A width above the step would make neighbours
// overlap.
constexpr double kButtonStep = 112;
constexpr double kButtonWidth = 104;
constexpr double kButtonHeight = 43;
// The reply codes that put up a table: the first brings the code in "num", the second a text in
// "message".
constexpr int64_t kCodeGiven = 1000;
constexpr int64_t kEventOver = 5001;
// Between a label and its text, as the player's language writes it.
const char* const kFullWidthColon = "\xEF\xBC\x9A";

// A one-line label as high as the "unread" text in its font.
std::shared_ptr<plat::ui::Label> rowLabel(plat::ui::View& parent, double fontSize, const Color& colour)
{
    auto label = std::make_shared<plat::ui::Label>();
    const plat::ui::Font font = BQLanguage::fontOfSize(fontSize);
    label->setFont(font);
    label->setTextColor(colour);
    label->setNumberOfLines(1);
    // This label is used for measuring and is not added to a view. Taking the height from a fixed
    // text keeps the rows equally high whatever they show, so an empty text does not collapse its
    // row and pull up the rows chained below it.
    plat::ui::Label measure;
    measure.setFont(font);
    measure.setText(BQLanguage::languageStringWithKey("unread"));
    layout::addConstrained(parent, label);
    label->addConstraint(equalTo(*label, Attribute::Height, measure.intrinsicContentSize().height));
    return label;
}

} // namespace

// Builds the icon on the left and the name in the space that remains. The setters write to these
// two subviews without a null check, so a button has to come from here and not from the bare
// constructor.
std::shared_ptr<BQGiftButton> BQGiftButton::create()
{
    auto button = std::make_shared<BQGiftButton>();
    const double inset = scaled(5);
    button->_iconView = std::make_shared<plat::ui::ImageView>();
    // A package's picture, of whatever shape, shows whole in the square.
    button->_iconView->setContentMode(plat::ui::ContentMode::ScaleAspectFit);
    layout::addConstrained(*button, button->_iconView);
    button->addConstraint(equal(*button->_iconView, Attribute::Left, button.get(), Attribute::Left, inset));
    button->addConstraint(equal(*button->_iconView, Attribute::Top, button.get(), Attribute::Top, inset));
    // A square as high as the button leaves inside its insets.
    const double side = scaled(kButtonHeight) - 2 * inset;
    layout::setSize(*button->_iconView, side, side);

    button->_nameLabel = std::make_shared<plat::ui::Label>();
    button->_nameLabel->setFont(BQLanguage::fontOfSize(12));
    button->_nameLabel->setTextColor(Color::rgb255(81, 79, 80));
    button->_nameLabel->setNumberOfLines(0);
    // A name longer than the pill shows its first lines, cut at the end.
    button->_nameLabel->setLineBreakMode(plat::ui::LineBreakMode::TruncatingTail);
    layout::addConstrained(*button, button->_nameLabel);
    button->addConstraint(
        equal(*button->_nameLabel, Attribute::Left, button->_iconView.get(), Attribute::Right, inset));
    button->addConstraint(equal(*button->_nameLabel, Attribute::Right, button.get(), Attribute::Right, -inset));
    button->addConstraint(equal(*button->_nameLabel, Attribute::Top, button.get(), Attribute::Top, inset));
    button->addConstraint(equal(*button->_nameLabel, Attribute::Bottom, button.get(), Attribute::Bottom, -inset));
    return button;
}

void BQGiftButton::setGiftTitle(const std::string& title)
{
    _giftTitle = title;
    _nameLabel->setText(title);
}

// Remembers the address before the load starts, because the callback compares against it. If the
// load yields no image, the icon stays as it was. shared_from_this needs the button to be owned by
// a shared_ptr already, which create ensures.
void BQGiftButton::setUrlString(const std::string& url)
{
    _urlString = url;
    std::weak_ptr<BQGiftButton> weakSelf = std::static_pointer_cast<BQGiftButton>(shared_from_this());
    BQImageLoader::loadImage(url, [weakSelf, url](const std::optional<plat::ui::Image>& image) {
        auto self = weakSelf.lock();
        // A later address may have replaced this one meanwhile.
        if (self && image && self->_urlString == url) {
            self->_iconView->setImage(image);
        }
    });
}

// Builds the title line alone. The list hangs from the title's bottom edge and does not exist
// until setGiftArr runs, so listsView is null before that.
std::shared_ptr<BQGiftView> BQGiftView::create()
{
    auto view = std::make_shared<BQGiftView>();
    layout::addTapAbsorber(*view);
    view->_titleLabel = std::make_shared<plat::ui::Label>();
    view->_titleLabel->setText(BQLanguage::languageStringWithKey("gamegift"));
    view->_titleLabel->setFont(BQLanguage::fontOfSize(13));
    layout::addConstrained(*view, view->_titleLabel);
    view->addConstraint(equal(*view->_titleLabel, Attribute::Top, view.get(), Attribute::Top));
    view->addConstraint(equal(*view->_titleLabel, Attribute::Left, view.get(), Attribute::Left));
    view->addConstraint(equal(*view->_titleLabel, Attribute::Right, view.get(), Attribute::Right));
    return view;
}

// Replaces the whole list instead of updating buttons, so tags and packages match again after each
// call. An empty array leaves the title over a list with no buttons. The view must be owned by a
// shared_ptr and have its title label, both of which create provides.
void BQGiftView::setGiftArr(const Value& packages)
{
    _giftArr = packages;
    if (_listsView) {
        _listsView->removeFromSuperview();
    }
    _listsView = std::make_shared<plat::ui::ScrollView>();
    _listsView->setShowsHorizontalScrollIndicator(false);
    layout::addConstrained(*this, _listsView);
    addConstraint(equal(*_listsView, Attribute::Top, _titleLabel.get(), Attribute::Bottom));
    addConstraint(equal(*_listsView, Attribute::Left, this, Attribute::Left));
    addConstraint(equal(*_listsView, Attribute::Right, this, Attribute::Right));
    addConstraint(equal(*_listsView, Attribute::Bottom, this, Attribute::Bottom));
    // A button with an empty action that takes the taps landing between the package buttons. It is
    // added before them so that they lie above it and get their own taps. Its size follows the
    // strip, not the scrolled content.
    auto absorber = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    absorber->addTarget(
        this, [] {}, plat::ui::ControlEvent::TouchUpInside);
    layout::addConstrained(*_listsView, absorber);
    addConstraint(equal(*absorber, Attribute::Left, _listsView.get(), Attribute::Left));
    addConstraint(equal(*absorber, Attribute::Top, _listsView.get(), Attribute::Top));
    addConstraint(equal(*absorber, Attribute::Width, this, Attribute::Width));
    addConstraint(equal(*absorber, Attribute::Height, this, Attribute::Height));

    const auto& items = _giftArr.arrayItems();
    // The width counts a full step per package, so the last button keeps its gap: three packages
    // give 3 * 112 = 336 unscaled units, while the third button ends at 2 * 112 + 104 = 328. The
    // height equals a button's height, so there is nothing to scroll vertically.
    _listsView->setContentSize(
        plat::Size{static_cast<double>(items.size()) * scaled(kButtonStep), scaled(kButtonHeight)});
    // The buttons belong to the list, and the list to this view. A strong pointer in their actions
    // would close that circle and keep the view alive for good.
    std::weak_ptr<BQGiftView> weakSelf = std::static_pointer_cast<BQGiftView>(shared_from_this());
    for (size_t i = 0; i < items.size(); ++i) {
        const Value& package = items[i];
        auto button = BQGiftButton::create();
        // The tag is the index into _giftArr, and giftButtonAction has nothing else to find the
        // package by.
        button->setTag(static_cast<int>(i));
        button->setBackgroundImage(BQImageCenter::imagesNamedFromCustomBundle("btn-gray.png"),
                                   plat::ui::ControlState::Normal);
        button->setUrlString(descriptionOf(package.find("icon")));
        button->setGiftTitle(descriptionOf(package.find("packageName")));
        layout::addConstrained(*_listsView, button);
        layout::setSize(*button, scaled(kButtonWidth), scaled(kButtonHeight));
        _listsView->addConstraint(equal(*button, Attribute::Left, _listsView.get(), Attribute::Left,
                                        scaled(kButtonStep) * static_cast<double>(i)));
        _listsView->addConstraint(equal(*button, Attribute::CenterY, _listsView.get(), Attribute::CenterY));
        button->addTarget(
            this,
            [weakSelf](plat::ui::Control& sender) {
                if (auto self = weakSelf.lock()) {
                    self->giftButtonAction(static_cast<plat::ui::Button&>(sender));
                }
            },
            plat::ui::ControlEvent::TouchUpInside);
    }
}

// The range check covers a tag that does not fit the present array, such as tag 4 after the
// packages shrank to two. The window goes into the strip's superview because the strip itself is
// only as large as its own row; no member here keeps a pointer to it.
void BQGiftView::giftButtonAction(const plat::ui::Button& button)
{
    const auto& items = _giftArr.arrayItems();
    if (button.tag() < 0 || static_cast<size_t>(button.tag()) >= items.size()) {
        return;
    }
    auto window = BQGiftReceiveView::initWithPackId(items[static_cast<size_t>(button.tag())]);
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*window, superview());
}

// The copy button comes first because each label ends at its left edge, which keeps long texts
// from running under it. The labels then stack downwards, each fixed to the one before.
BQReceiveCell::BQReceiveCell(std::string reuseIdentifier)
    : plat::ui::TableViewCell(plat::ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
{
    setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
    plat::ui::View& content = *contentView();
    _copyButton = addCopyButton(content, 12, 0, this, [this] { copyButtonAction(); });

    _titleLabel = rowLabel(content, 14, Color::rgb255(75, 75, 75));
    _contentLabel = rowLabel(content, 12, Color::rgb255(75, 75, 75));
    _serialNumLabel = rowLabel(content, 12, Color::rgb255(81, 81, 81));
    _timeLabel = rowLabel(content, 12, Color::rgb255(81, 81, 81));
    // Null marks the first label, which sits 14 below the top of the cell; the other three sit 6
    // below their predecessor. The raw pointer stays valid because the members own the labels.
    plat::ui::View* above = nullptr;
    for (const auto& label : {_titleLabel, _contentLabel, _serialNumLabel, _timeLabel}) {
        content.addConstraint(equal(*label, Attribute::Left, &content, Attribute::Left));
        content.addConstraint(equal(*label, Attribute::Right, _copyButton.get(), Attribute::Left));
        if (above == nullptr) {
            content.addConstraint(equal(*label, Attribute::Top, &content, Attribute::Top, scaled(14)));
        } else {
            content.addConstraint(equal(*label, Attribute::Top, above, Attribute::Bottom, scaled(6)));
        }
        above = label.get();
    }

    addRowDivider(content);
}

void BQReceiveCell::setTitleString(const std::string& title)
{
    _titleLabel->setText(title);
}

void BQReceiveCell::setContent(const std::string& content)
{
    _contentLabel->setText(content);
}

// Depends on setActiveOver having been called before, since the flag decides how the text is read.
// An ended event shows the text bare; otherwise a caption and colon go in front. The button is
// switched both ways because a reused cell may arrive with it disabled.
void BQReceiveCell::setSerialNum(const std::string& serial)
{
    _serialNum = serial;
    if (_activeOver) {
        _serialNumLabel->setText(serial);
        _copyButton->setEnabled(false);
        return;
    }
    _serialNumLabel->setText(BQLanguage::languageStringWithKey("GiftNumber") + kFullWidthColon + serial);
    _copyButton->setEnabled(true);
}

void BQReceiveCell::setTimeString(const std::string& time)
{
    _timeLabel->setText(BQLanguage::languageStringWithKey("endtime") + kFullWidthColon + time);
}

void BQReceiveCell::copyButtonAction()
{
    // Takes the stored text and not the label's, which carries the caption as well.
    plat::Pasteboard::generalPasteboard().setString(_serialNum);
    BQAlertView::initWithTitle(BQLanguage::languageStringWithKey("copySuccess"))->showInView(this);
}

// The activity sign goes up before the request starts, as the reply is what takes it down. The
// package is kept whole because the row needs its other fields later. An "id" that is absent or
// null becomes an empty optional; another value is passed on as text.
std::shared_ptr<BQGiftReceiveView> BQGiftReceiveView::initWithPackId(const Value& package)
{
    auto window = std::make_shared<BQGiftReceiveView>();
    window->_margin = scaled(10);
    BQViewLayoutConstraint::addWhiteWindowFrame(*window, BQLanguage::languageStringWithKey("obtainingrecord"),
                                                whileAlive(*window, &BQGiftReceiveView::close));
    BQViewLayoutConstraint::showActivity(*window);
    window->_packDic = package;
    const Value* id = package.find("id");
    window->getPackageData(id != nullptr && !id->isNull() ? Text(id->description()) : std::nullopt);
    return window;
}

void BQGiftReceiveView::getPackageData(const Text& packageId)
{
    std::weak_ptr<BQGiftReceiveView> weakSelf = std::static_pointer_cast<BQGiftReceiveView>(shared_from_this());
    _packDataSession = BQURLSession::sessionWithRequestComplete(
        BQRequest::getGamePackageNumRequest(packageId), [weakSelf](const Value* reply, const plat::Error* error) {
            // Logged before the check on the window, so a reply to a window that has gone is still
            // recorded. The reply passes through redaction first. The error is read without a
            // check, which relies on one of the two being given.
            if (BQDebugLog::isOn()) {
                BQDebugLog::write("-[BQGiftReceiveView getPackageData:]",
                                  reply != nullptr ? BQRedaction::redactValue(*reply).description()
                                                   : error->localizedDescription());
            }
            auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            BQViewLayoutConstraint::hideActivity(*self);
            // After an error the activity sign is gone but the window stays open without a table,
            // until it is closed.
            if (reply == nullptr) {
                return;
            }
            const Value* code = reply->find("code");
            // A reply without "code" counts as 0, which matches neither branch and so adds no
            // table.
            const int64_t number = code != nullptr ? code->integerValue() : 0;
            if (number == kCodeGiven) {
                self->_message = descriptionOf(reply->find("num"));
                self->_acitveOver = false;
                self->addTableView();
            } else if (number == kEventOver) {
                self->_message = descriptionOf(reply->find("message"));
                self->_acitveOver = true;
                self->addTableView();
            }
        });
}

// Call it after _message and _acitveOver are set, because cellForRow reads both. Removing the
// earlier table first keeps a second reply from stacking one table on another.
void BQGiftReceiveView::addTableView()
{
    if (_tableView) {
        _tableView->removeFromSuperview();
    }
    _tableView = BQViewLayoutConstraint::addContentTableView(*this, sharedWindow(), sharedWindow(), _margin);
}

// Leaving the superview comes last, since it may release the last strong pointer to the window;
// members should not be touched after it.
void BQGiftReceiveView::close()
{
    if (_packDataSession) {
        _packDataSession->cancelSession();
    }
    removeFromSuperview();
}

int BQGiftReceiveView::rowCount()
{
    return 1;
}

std::optional<double> BQGiftReceiveView::heightOfRow(int)
{
    // A third of the shared content size, so 300 would give a row of 100, though the table has one
    // row.
    return BQViewLayoutConstraint::contentViewSize() / 3;
}

// Sets every text anew, as the cell may have been used before. setActiveOver must stay ahead of
// setSerialNum, which would otherwise choose caption and button state by the old flag.
std::shared_ptr<plat::ui::TableViewCell> BQGiftReceiveView::cellForRow(plat::ui::TableView& table, int row)
{
    auto cell = rowCell<BQReceiveCell>(table, row);
    cell->setActiveOver(_acitveOver);
    cell->setTitleString(descriptionOf(_packDic.find("packageName")));
    cell->setContent(descriptionOf(_packDic.find("content")));
    cell->setSerialNum(_message);
    cell->setTimeString(BQPublicFunction::dateFromTimestamp(descriptionOf(_packDic.find("effectiveTime"))));
    return cell;
}

} // namespace cv
