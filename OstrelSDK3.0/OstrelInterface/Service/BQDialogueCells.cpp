/*
 * Turns a dialogue record into a speech-bubble row, with thumbnails and a full-screen picture on
 * tap. The setters only store text and addresses; setSubViews then builds the views on its first
 * run, writes the measured sizes into constraints and refills the picture strip. The measuring
 * methods read stored content, margin and font but no view, so a row's height can be asked for
 * before it is built. Whoever fills a row sets its content first and calls setSubViews after that,
 * also when the row is reused.
 */
#include "Service/BQDialogueCells.h"

#include <algorithm>
#include <utility>

#include "Categories/BQImageExt.h"
#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Network/BQImageLoader.h"
#include "plat/SystemApplication.h"
#include "plat/TextCodec.h"
#include "plat/ui/TapGestureRecognizer.h"
#include "plat/ui/TextMetrics.h"

namespace cv {

using namespace layout;

namespace {

// These lengths are in layout units and pass through scaled() before use; the cycle below them is
// a duration and does not.
constexpr double kTextWidth = 200;
constexpr double kTextHeight = 9999;
constexpr double kPicture = 40;
constexpr double kPictureGap = 3;
// One picture of 40 with a gap of 3 above and below it; change it together with kPicture and
// kPictureGap.
constexpr double kStripHeight = 46;
constexpr double kLoadingCycle = 1.0;

// The loading wheel drawn for the strip's white ground: the overlay's own
// frames are white, made for its dark mask, and would not show here.
std::vector<plat::ui::Image> loadingFrames()
{
    std::vector<plat::ui::Image> frames;
    for (const char* name : {"kefu-loading1.png", "kefu-loading3.png", "kefu-loading5.png", "kefu-loading7.png",
                             "kefu-loading9.png", "kefu-loading11.png"}) {
        // A frame whose picture is missing is left out, so the wheel still turns with the frames
        // that were found.
        if (auto image = BQImageCenter::imagesNamedFromCustomBundle(name)) {
            frames.push_back(std::move(*image));
        }
    }
    return frames;
}

// The bubble picture stretchable between its caps (in layout units): a
// bubble of any size keeps its corners and its tail as drawn.
std::optional<plat::ui::Image> bubbleImage(const BQDialogueCell::Look& look)
{
    return BQImageExt::stretchableAtLayoutSize(BQImageCenter::imagesNamedFromCustomBundle(look.bubble),
                                               plat::EdgeInsets{scaled(look.caps.top), scaled(look.caps.left),
                                                                scaled(look.caps.bottom), scaled(look.caps.right)});
}

} // namespace

std::shared_ptr<BQBigImageView> BQBigImageView::create()
{
    auto view = std::make_shared<BQBigImageView>();
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    view->setUserInteractionEnabled(true);
    view->setBackgroundColor(std::nullopt);
    // The photo whole, its shape kept, the screen around it.
    view->setContentMode(plat::ui::ContentMode::ScaleAspectFit);
    // The view holds the recognizer, so a strong pointer in its handler would keep the view alive
    // for good.
    std::weak_ptr<BQBigImageView> weakView = view;
    view->addGestureRecognizer(std::make_shared<plat::ui::TapGestureRecognizer>([weakView](auto&) {
        if (auto v = weakView.lock()) {
            v->tapBigImageView();
        }
    }));
    return view;
}

void BQBigImageView::tapBigImageView()
{
    // This takes the picture off the screen; the cell's own pointer keeps the view until another
    // thumbnail is opened or the cell goes.
    removeFromSuperview();
}

std::string BQDialogueCell::escapedAddress(const std::string& address)
{
    // The percent sign is among the characters let through, so "a b%20c" becomes "a%20b%20c" and
    // the existing escape is not escaped twice.
    return plat::percentEncode(address, "-._~:/?#[]@!$&'()*+,;=%");
}

BQDialogueCell::BQDialogueCell(const Look& look, std::string reuseIdentifier)
    : plat::ui::TableViewCell(plat::ui::TableViewCellStyle::Default, std::move(reuseIdentifier)), _look(look)
{
    // Margin and font are set here and not in addSubViews because the measures need them before
    // any view exists.
    _margin = scaled(10);
    _messageFont = BQLanguage::fontOfSize(12);
}

void BQDialogueCell::addSubViews()
{
    // setSubViews calls this at each fill; the icon doubles as the mark that the views and their
    // constraints are already there.
    if (_iconView) {
        return;
    }
    plat::ui::View& content = *contentView();
    auto icon = BQImageCenter::imagesNamedFromCustomBundle(_look.icon);
    // The size must be read before the picture is moved into its view below. Dividing both sides
    // by 1.3 makes the icon smaller and keeps its shape.
    const double iconWidth = BQImageSize::getImageWidth(icon) / 1.3;
    const double iconHeight = BQImageSize::getImageHeight(icon) / 1.3;
    _iconView = std::make_shared<plat::ui::ImageView>(std::move(icon));
    layout::addConstrained(content, _iconView);
    layout::setSize(*_iconView, iconWidth, iconHeight);
    content.addConstraint(equal(*_iconView, Attribute::Top, &content, Attribute::Top, _margin));
    if (_look.iconOnRight) {
        content.addConstraint(equal(*_iconView, Attribute::Right, &content, Attribute::Right, -_margin));
    } else {
        content.addConstraint(equal(*_iconView, Attribute::Left, &content, Attribute::Left, _margin));
    }

    _backgroundView = std::make_shared<plat::ui::ImageView>(bubbleImage(_look));
    layout::addConstrained(content, _backgroundView);
    content.addConstraint(equal(*_backgroundView, Attribute::Top, &content, Attribute::Top, _margin));
    if (_look.iconOnRight) {
        // The bubble hangs on the icon and grows away from it, so a change of width never moves
        // the edge beside the icon.
        content.addConstraint(equal(*_backgroundView, Attribute::Right, _iconView.get(), Attribute::Left, -_margin));
    } else {
        content.addConstraint(equal(*_backgroundView, Attribute::Left, _iconView.get(), Attribute::Right, _margin));
    }
    // The sizes start at zero and are kept as members, so that setSubViews can change their
    // constants for new content without adding constraints again.
    _bubbleWidth = equalTo(*_backgroundView, Attribute::Width, 0);
    _bubbleHeight = equalTo(*_backgroundView, Attribute::Height, 0);
    _backgroundView->addConstraint(_bubbleWidth);
    _backgroundView->addConstraint(_bubbleHeight);

    const double inset = _margin * _look.insetMargins;
    _messageLabel = std::make_shared<plat::ui::LinkLabel>();
    _messageLabel->setFont(_messageFont);
    _messageLabel->setTextColor(_look.textColor);
    _messageLabel->setNumberOfLines(0);
    _messageLabel->setUserInteractionEnabled(true);
    _messageLabel->setLinkTapped([](const std::string& url) { plat::SystemApplication::openExternalURL(url); });
    // The label is a sibling of the bubble, not its child; it is added later so that it lies above
    // the bubble picture.
    layout::addConstrained(content, _messageLabel);
    content.addConstraint(equal(*_messageLabel, Attribute::Left, _backgroundView.get(), Attribute::Left, inset));
    content.addConstraint(equal(*_messageLabel, Attribute::Top, _backgroundView.get(), Attribute::Top, _margin));
    _labelWidth = equalTo(*_messageLabel, Attribute::Width, 0);
    // The measured height is a lower bound, which lets the label grow if its own layout needs more
    // than the measure gave.
    _labelHeight = atLeast(*_messageLabel, Attribute::Height, 0);
    _messageLabel->addConstraint(_labelWidth);
    _messageLabel->addConstraint(_labelHeight);

    _imagesView = std::make_shared<plat::ui::View>();
    _imagesView->setBackgroundColor(plat::ui::Color::white());
    _imagesView->setCornerRadius(scaled(3));
    layout::addConstrained(content, _imagesView);
    content.addConstraint(equal(*_imagesView, Attribute::Left, _backgroundView.get(), Attribute::Left, inset));
    // The strip is tied to the bubble's bottom and not to the label, so it stays clear of the text
    // only because backgroundHeight reserves the room.
    content.addConstraint(
        equal(*_imagesView, Attribute::Bottom, _backgroundView.get(), Attribute::Bottom, -scaled(kPictureGap)));
    _stripWidth = equalTo(*_imagesView, Attribute::Width, 0);
    _stripHeight = equalTo(*_imagesView, Attribute::Height, 0);
    _imagesView->addConstraint(_stripWidth);
    _imagesView->addConstraint(_stripHeight);
}

void BQDialogueCell::setMessageString(Text message)
{
    _messageString = std::move(message);
}

void BQDialogueCell::setImagesArray(std::vector<std::string> addresses)
{
    _imagesArray = std::move(addresses);
}

plat::Size BQDialogueCell::messageStringSize() const
{
    // A missing text and an empty one both measure zero; backgroundHeight relies on this to drop
    // the text's part.
    if (!_messageString || _messageString->empty()) {
        return plat::Size{0, 0};
    }
    plat::Size size =
        plat::ui::TextMetrics::current().measureWrapped(*_messageString, _messageFont, scaled(kTextWidth), 0, 0.0);
    size.height = std::min(size.height, scaled(kTextHeight));
    return size;
}

double BQDialogueCell::imagesViewWidth() const
{
    // A gap before each picture and one after the last: three pictures give 43 * 3 + 3 = 132
    // layout units. With no pictures it still gives 3, so setSubViews sets that width to zero
    // itself.
    return scaled(kPicture + kPictureGap) * static_cast<double>(_imagesArray.size()) + scaled(kPictureGap);
}

double BQDialogueCell::imagesViewHight() const
{
    return scaled(kStripHeight);
}

double BQDialogueCell::backgroundWidth() const
{
    // The 30 are the side spaces around the text. With a margin of 10, a question has 10 on the
    // left and 20 on the right, a reply 20 and 10, the wider space being towards the icon.
    return std::max(imagesViewWidth(), messageStringSize().width) + scaled(30);
}

double BQDialogueCell::backgroundHeight() const
{
    const double textHeight = messageStringSize().height;
    if (_imagesArray.empty()) {
        return textHeight + 2 * _margin;
    }
    // With text there is a margin above it and another between it and the strip; without text one
    // margin above the strip is enough. Pictures alone give 10 + 46 + 3 = 59 layout units.
    const double top = textHeight != 0 ? textHeight + 2 * _margin : _margin;
    return top + imagesViewHight() + scaled(kPictureGap);
}

double BQDialogueCell::cellHeight() const
{
    // The margin added is the one above the bubble. The bubble ends at the row's lower edge, and
    // the next row's top margin separates the two.
    return backgroundHeight() + _margin;
}

void BQDialogueCell::setSubViews()
{
    addSubViews();
    // A missing text is shown as an empty one, so a reused row does not keep the words of its
    // previous record.
    _messageLabel->setLinkText(_messageString.value_or(std::string()));
    const plat::Size text = messageStringSize();
    _bubbleWidth->setConstant(backgroundWidth());
    _bubbleHeight->setConstant(backgroundHeight());
    // One point more than measured, so that rounding cannot push the last word onto a line the
    // height does not count. The preferred wrapping width below must stay the same value.
    _labelWidth->setConstant(text.width + 1);
    _labelHeight->setConstant(text.height);
    _messageLabel->setPreferredMaxLayoutWidth(text.width + 1);
    const bool pictures = !_imagesArray.empty();
    _imagesView->setHidden(!pictures);
    _stripWidth->setConstant(pictures ? imagesViewWidth() : 0);
    _stripHeight->setConstant(pictures ? imagesViewHight() : 0);
    fillImagesView();
    setNeedsLayout();
}

void BQDialogueCell::fillImagesView()
{
    // Old pictures go first, since the row may be reused. Once released, their weak pointers no
    // longer lock, and a late load for the previous record cannot show in this one.
    while (!_imagesView->subviews().empty()) {
        _imagesView->subviews().back()->removeFromSuperview();
    }
    // The cell owns the pictures through the strip, so their tap handlers hold it weakly.
    std::weak_ptr<View> weakCell = weak_from_this();
    for (size_t i = 0; i < _imagesArray.size(); ++i) {
        auto picture = std::make_shared<plat::ui::ImageView>();
        // A photo of any shape shows whole in its square, uncropped.
        picture->setContentMode(plat::ui::ContentMode::ScaleAspectFit);
        picture->setUserInteractionEnabled(true);
        picture->setTag(static_cast<int>(i));
        const int index = static_cast<int>(i);
        picture->addGestureRecognizer(std::make_shared<plat::ui::TapGestureRecognizer>([weakCell, index](auto&) {
            if (auto cell = weakCell.lock()) {
                static_cast<BQDialogueCell&>(*cell).tapImageView(index);
            }
        }));
        // The left edges are 3, 46 and 89 layout units; the third picture ends at 129, which
        // leaves the closing gap of the 132 wide strip.
        const double x = scaled(kPictureGap + (kPicture + kPictureGap) * static_cast<double>(i));
        picture->setFrame(plat::Rect{{x, scaled(kPictureGap)}, {scaled(kPicture), scaled(kPicture)}});
        // These pictures are placed by their frames and have no constraints of their own, unlike
        // the rest of the row.
        picture->setTranslatesAutoresizingMaskIntoConstraints(true);
        _imagesView->addSubview(picture);
        // The animation starts before the load is asked for, so that even an immediate answer
        // finds it running and can stop it.
        if (_look.loadingAnimation) {
            picture->setAnimationImages(loadingFrames());
            picture->setAnimationDuration(kLoadingCycle);
            picture->startAnimating();
        }
        std::weak_ptr<plat::ui::ImageView> weakPicture = picture;
        BQImageLoader::loadImage(escapedAddress(_imagesArray[i]),
                                 [weakPicture](const std::optional<plat::ui::Image>& image) {
                                     auto shown = weakPicture.lock();
                                     // After a failed load the thumbnail stays as it was: in a
                                     // question it goes on animating and takes no taps, in a reply
                                     // it stays empty.
                                     if (!shown || !image) {
                                         return;
                                     }
                                     shown->stopAnimating();
                                     shown->setImage(*image);
                                 });
    }
}

std::vector<plat::ui::ImageView*> BQDialogueCell::thumbnails() const
{
    // The pointers are borrowed from the strip and hold until the next fill; before addSubViews
    // the list is empty.
    std::vector<plat::ui::ImageView*> out;
    if (_imagesView) {
        for (const auto& child : _imagesView->subviews()) {
            if (auto* picture = dynamic_cast<plat::ui::ImageView*>(child.get())) {
                out.push_back(picture);
            }
        }
    }
    return out;
}

void BQDialogueCell::tapImageView(int index)
{
    const auto pictures = thumbnails();
    // Both lists are checked because setImagesArray can change the addresses while the strip still
    // shows the pictures of the last fill.
    if (index < 0 || static_cast<size_t>(index) >= pictures.size() ||
        static_cast<size_t>(index) >= _imagesArray.size()) {
        return;
    }
    // Stopping the animation is what marks a picture as loaded. Replies have no animation, so
    // their pictures open at once, loaded or not.
    if (pictures[static_cast<size_t>(index)]->isAnimating()) {
        return;
    }
    _bigImageView = BQBigImageView::create();
    std::weak_ptr<BQBigImageView> weakBig = _bigImageView;
    // The picture is requested anew by its address, and the full-screen view is shown without
    // waiting for it.
    BQImageLoader::loadImage(escapedAddress(_imagesArray[static_cast<size_t>(index)]),
                             [weakBig](const std::optional<plat::ui::Image>& image) {
                                 if (auto big = weakBig.lock(); big && image) {
                                     big->setImage(*image);
                                 }
                             });
    BQViewLayoutConstraint::addToSuperViewFullScreen(*_bigImageView, nullptr);
}

const BQDialogueCell::Look& BQQuestionCell::questionLook()
{
    // The larger side cap, 16 on the right, faces the icon; in the reply's look it is the left
    // one, 16.9, and the inset there is two margins instead of one.
    static const Look look{"icon-member.png",
                           "kefu-input-member.png",
                           plat::EdgeInsets{19, 9, 5.9, 16},
                           true,
                           plat::ui::Color::white(),
                           1.0,
                           true};
    return look;
}

BQQuestionCell::BQQuestionCell(std::string reuseIdentifier) : BQDialogueCell(questionLook(), std::move(reuseIdentifier))
{
}

const BQDialogueCell::Look& BQReplyCell::replyLook()
{
    static const Look look{"icon-kft.png",
                           "kefu-input-kf.png",
                           plat::EdgeInsets{19, 16.9, 5.9, 8},
                           false,
                           plat::ui::Color::rgb255(51, 51, 51),
                           2.0,
                           false};
    return look;
}

BQReplyCell::BQReplyCell(std::string reuseIdentifier) : BQDialogueCell(replyLook(), std::move(reuseIdentifier))
{
}

} // namespace cv
