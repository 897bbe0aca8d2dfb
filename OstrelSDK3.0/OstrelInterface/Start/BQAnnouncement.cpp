/*
 * Builds the announcement window in one pass and then waits for the player. The factory stores the
 * block and the address first, because build reads the address to start the page load. The title
 * bar picture's height sets the size of the close button and the room left for the page. Page
 * events come back through the web view delegate methods and never call the block; only closeView
 * does, and it then takes the window off its superview.
 */
#include "Start/BQAnnouncement.h"

#include <cctype>

#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Core/BQRedaction.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Network/BQAnswerLimits.h"
#include "Views/BQTapAction.h"
#include "plat/Log.h"
#include "plat/URLRequest.h"
#include "plat/ui/Label.h"

namespace cv {

using namespace layout;

namespace {

// A scheme of letters, then ":" and more.
bool formsURL(const std::string& text)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) {
        return false;
    }
    for (size_t i = 0; i < colon; ++i) {
        // The cast matters because isalpha is undefined for negative values, which a plain char
        // holding a UTF-8 byte can have.
        if (!std::isalpha(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace

std::shared_ptr<BQAnnouncement> BQAnnouncement::showMessageViewAndMessageUrl(plat::ui::View* superview,
                                                                             const std::string& url, Block block)
{
    // The window must be owned by a shared_ptr before build runs, since build calls
    // shared_from_this; that is why this work is not in a constructor.
    auto window = std::make_shared<BQAnnouncement>();
    window->_block = std::move(block);
    window->_webURL = url;
    window->build(superview);
    return window;
}

void BQAnnouncement::build(plat::ui::View* superview)
{
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*this, superview);
    setBackgroundColor(Color::white());
    setCornerRadius(kCornerRadius);
    setClipsToBounds(true);

    auto barImage = BQImageCenter::imagesNamedFromCustomBundle("top-blue.png");
    const double barHeight = BQImageSize::getImageHeight(barImage);
    _titleBar = std::make_shared<plat::ui::ImageView>(std::move(barImage));
    _titleBar->setUserInteractionEnabled(true);
    layout::addConstrained(*this, _titleBar);
    for (Attribute edge : {Attribute::Top, Attribute::Left, Attribute::Right}) {
        addConstraint(equal(*_titleBar, edge, this, edge));
    }
    _titleBar->addConstraint(equalTo(*_titleBar, Attribute::Height, barHeight));

    auto title = std::make_shared<plat::ui::Label>();
    title->setText(BQLanguage::languageStringWithKey("announcement"));
    title->setFont(plat::ui::Font::system(16));
    title->setTextColor(Color::white());
    title->setTextAlignment(plat::ui::TextAlignment::Center);
    layout::addConstrained(*_titleBar, title);
    for (Attribute a : {Attribute::CenterX, Attribute::CenterY, Attribute::Width, Attribute::Height}) {
        _titleBar->addConstraint(equal(*title, a, _titleBar.get(), a));
    }

    auto closeImage = BQImageCenter::imagesNamedFromCustomBundle("mem-close.png");
    const double imageWidth = BQImageSize::getImageWidth(closeImage);
    const double imageHeight = BQImageSize::getImageHeight(closeImage);
    _closeButton = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    _closeButton->setImage(std::move(closeImage), plat::ui::ControlState::Normal);
    // Centres the picture in a square button as wide and high as the bar, so the tap area is
    // larger than the picture. With a bar of 44 and a picture 20 wide and 16 high, the insets are
    // 14 at top and bottom and 12 at the sides.
    _closeButton->setImageEdgeInsets(plat::EdgeInsets{(barHeight - imageHeight) / 2, (barHeight - imageWidth) / 2,
                                                      (barHeight - imageHeight) / 2, (barHeight - imageWidth) / 2});
    // The tap action, the web view's delegate and the fade all take this weak reference. The
    // window owns the button and the web view, so a strong one held by either would form a cycle
    // and keep the window alive.
    std::weak_ptr<BQAnnouncement> weak = std::static_pointer_cast<BQAnnouncement>(shared_from_this());
    onTapCall(*_closeButton, this, weak, &BQAnnouncement::closeView);
    layout::addConstrained(*this, _closeButton);
    addConstraint(equal(*_closeButton, Attribute::Top, this, Attribute::Top));
    addConstraint(equal(*_closeButton, Attribute::Right, this, Attribute::Right));
    layout::setSize(*_closeButton, barHeight, barHeight);

    _messageWebview = std::make_shared<plat::ui::WebView>();
    _messageWebview->setBackgroundColor(Color::white());
    _messageWebview->setDelegate(weak);
    _messageWebview->setFetchesPages(true);
    layout::addConstrained(*this, _messageWebview);
    addConstraint(equal(*_messageWebview, Attribute::Left, this, Attribute::Left, kWebMargin));
    addConstraint(equal(*_messageWebview, Attribute::Right, this, Attribute::Right, -kWebMargin));
    addConstraint(equal(*_messageWebview, Attribute::Bottom, this, Attribute::Bottom));
    // With the bottom edge pinned, the height decides where the page starts: a viewSize() of 300
    // and a bar of 44 leave 256 for the page.
    _messageWebview->addConstraint(
        equalTo(*_messageWebview, Attribute::Height, BQViewLayoutConstraint::viewSize() - barHeight));
    if (formsURL(_webURL)) {
        plat::URLRequest request;
        request.setURL(_webURL);
        // A page that trickles in ends as the SDK's calls do, not at the
        // session's far longer default.
        request.setDeadlineInterval(BQAnswerLimits::kPageSeconds);
        _messageWebview->loadRequest(request);
    } else {
        // The window is still shown without a page, so the player can close it and the block is
        // still called.
        plat::log("BQAnnouncement: the announcement address is not a URL; nothing is loaded");
    }
    // The close button stays in front of the page.
    bringSubviewToFront(_closeButton.get());

    setAlpha(0.0);
    plat::ui::View::animate(kFadeDuration, [weak]() {
        if (auto self = weak.lock()) {
            self->setAlpha(1.0);
        }
    });
}

void BQAnnouncement::closeView()
{
    // The member is emptied before the call, so a block that calls closeView again, or a second
    // tap, finds nothing to run. The explicit null is needed because a moved-from std::function
    // may still hold a target. The block runs while the window is still in its superview.
    Block block = std::move(_block);
    _block = nullptr;
    if (block) {
        block(true);
    }
    removeFromSuperview();
}

void BQAnnouncement::webViewDidFinishLoad(plat::ui::WebView& web)
{
    bringSubviewToFront(&web);
}

void BQAnnouncement::webViewDidFailLoadWithError(plat::ui::WebView&, const plat::Error& error)
{
    plat::log("BQAnnouncement: the notice page from %s failed: %s (%s %lld)", BQRedaction::serverOf(_webURL).c_str(),
              error.localizedDescription().c_str(), error.domain.c_str(), static_cast<long long>(error.code));
}

} // namespace cv
