/*
 * Shows one support conversation as a table of messages above an input bar and keeps it current by
 * polling. Each reply from the service arms a one-shot timer for the next request, and a list
 * longer than the one held replaces it; table and bar are built when the first such list arrives.
 * The bar sends text or a photo and reports success to the panel, which then fetches at once and
 * scrolls to the end. The keyboard handlers shift table and bar together through their bottom
 * constraints. Closing stops timer and requests, and first asks about the outcome if the last
 * message came from the server.
 */
#include "Service/BQServiceDialogueView.h"

#include <utility>

#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Core/BQDebugLog.h"
#include "Core/BQRedaction.h"
#include "Core/CVReply.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Network/BQRequest.h"
#include "Service/BQDialogueCells.h"
#include "Service/BQEvaluationView.h"
#include "Service/BQMessageBar.h"
#include "Service/BQPhotoViews.h"
#include "Service/BQServiceOnlineView.h"
#include "Views/BQAlertView.h"
#include "Views/BQCustomAlertView.h"
#include "Views/BQLoading.h"
#include "Views/BQPictureView.h"
#include "Views/BQTapAction.h"
#include "plat/ScreenSettings.h"
#include "plat/TextCodec.h"
#include "plat/ui/Keyboard.h"

namespace cv {

using namespace layout;
namespace ControlState = plat::ui::ControlState;

namespace {

// A list reply with this code raises no alert, while other codes apart from success show the
// reply's message.
constexpr int64_t kQuiet = 3505;
const char* const kBar = "kefu-bottom.png";
// The picture whose height the text view is centred in.
const char* const kBarLine = "kefu-bottp.png";

// The alerts show the error's domain, whereas the debug log writes its localized description;
// without an error there is no text.
Text errorText(const plat::Error* error)
{
    return error != nullptr ? Text(error->domain) : std::nullopt;
}

// Walks the bytes one character at a time: the lead byte tells how many bytes follow, and the code
// point is put together so that its range can be checked as well.
bool validUTF8(const std::string& bytes)
{
    size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        size_t extra = 0;
        uint32_t point = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            // For example C3 A9: the lead byte leaves 3, the next adds its six low bits, and (3 <<
            // 6) | 0x29 gives 0xE9.
            extra = 1;
            point = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            point = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            point = c & 0x07;
        } else {
            // A continuation byte without a lead, 0x80 to 0xBF, ends up here, as does 0xF8 and
            // above.
            return false;
        }
        // The last byte of the character has index i + extra and must lie inside the string; a
        // text cut off in the middle of a character is refused.
        if (i + extra >= bytes.size()) {
            return false;
        }
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            point = (point << 6) | (next & 0x3F);
        }
        // Indexed by the number of following bytes: the smallest code point that needs that
        // length. C0 80 would give 0, below 0x80, and is refused as overlong; surrogates and
        // values above 0x10FFFF are refused too.
        static const uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (point < kSmallest[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

} // namespace

// --- The input bar -------------------------------------------------------------

std::shared_ptr<BQServiceDialogueInputView>
BQServiceDialogueInputView::initWithImage(std::optional<plat::ui::Image> bar)
{
    // Building is a separate step because build calls shared_from_this, which needs an object
    // already owned by a shared pointer.
    return builtOnPicture(std::move(bar), &BQServiceDialogueInputView::build);
}

void BQServiceDialogueInputView::build()
{
    _margin = scaled(10);
    setUserInteractionEnabled(true);
    BQMessageBarButtons buttons =
        addMessageBarButtons(*this, BQImageSize::getImageHeight(image()), _margin,
                             whileAlive(*this, &BQServiceDialogueInputView::imagePickerButtonAction),
                             whileAlive(*this, &BQServiceDialogueInputView::commitButtonAction));
    _imagePickerButton = std::move(buttons.picker);
    _commitButton = std::move(buttons.submit);

    _inputTextView = std::make_shared<plat::ui::TextView>();
    _inputTextView->setCornerRadius(6);
    _inputTextView->setBorderWidth(1);
    _inputTextView->setBorderColor(Color::rgb255(219, 219, 219));
    _inputTextView->setBackgroundColor(Color::white());
    _inputTextView->setReturnKeyType(plat::ui::ReturnKeyType::Send);
    _inputTextView->setFont(BQLanguage::fontOfSize(14));
    // The delegate pointer shares this view's ownership count but points at its delegate base.
    _inputTextView->setDelegate(std::shared_ptr<plat::ui::TextViewDelegate>(
        std::static_pointer_cast<BQServiceDialogueInputView>(shared_from_this()), this));
    // Measured after the font is set and while the field is empty, so it is the base height from
    // which growWithText reckons.
    _textViewHeight = _inputTextView->sizeThatFits(plat::Size{200, 200}).height;
    _barHeight = BQImageSize::getImageHeight(BQImageCenter::imagesNamedFromCustomBundle(kBarLine));
    // Half of what the text field leaves free: a bar of 50 and a field of 34 give 8 above and
    // below. As both edges are pinned, a taller bar later makes the field taller by the same
    // amount.
    const double inset = (_barHeight - _textViewHeight) / 2;
    layout::addConstrained(*this, _inputTextView);
    addConstraint(equal(*_inputTextView, Attribute::Left, _imagePickerButton.get(), Attribute::Right));
    addConstraint(equal(*_inputTextView, Attribute::Right, _commitButton.get(), Attribute::Left, -_margin));
    addConstraint(equal(*_inputTextView, Attribute::Top, this, Attribute::Top, inset));
    addConstraint(equal(*_inputTextView, Attribute::Bottom, this, Attribute::Bottom, -inset));
}

void BQServiceDialogueInputView::growWithText()
{
    // The width must be current before measuring, because it decides where the text wraps.
    layoutIfNeeded();
    const double width = _inputTextView->frame().size.width;
    const double growth = _inputTextView->sizeThatFits(plat::Size{width, 100}).height - _textViewHeight;
    // The bar grows by at most one base height. With a base of 34 and a bar of 50, a text measured
    // at 51 asks for 17 + 50 = 67; one measured at 85 would need 51 more, so the bar keeps its
    // last height and the delegate is not called.
    if (growth >= 0 && growth <= _textViewHeight) {
        if (auto delegate = _delegate.lock()) {
            delegate->setInputHeight(growth + _barHeight);
        }
    }
}

void BQServiceDialogueInputView::textViewDidChange(plat::ui::TextView&)
{
    growWithText();
}

bool BQServiceDialogueInputView::textViewShouldChangeTextInRange(plat::ui::TextView&, size_t, size_t,
                                                                 const std::string& replacement)
{
    // Return works as send, but only when the replacement is exactly one newline; pasted text that
    // merely contains one is taken as ordinary input.
    if (replacement == "\n") {
        endEditing(true);
        growWithText();
        commitButtonAction();
    }
    return true;
}

void BQServiceDialogueInputView::commitButtonAction()
{
    endEditing(true);
    const std::string text = _inputTextView->text();
    // A photo without text is sent with empty content; with neither there is no request and no
    // indicator.
    if (text.empty() && _photosDataArray.empty()) {
        return;
    }
    BQLoading::sharedManager().showLoading();
    // The request builder form-encodes the value, so it goes as plain Base64.
    const std::string content = text.empty() ? std::string() : BQPublicFunction::base64Encoding(text);
    // The completion holds the bar until the reply is in, so handleReply can rely on it. The bar
    // itself keeps just a weak handle to the session, which avoids a cycle and still lets close
    // cancel it.
    auto self = std::static_pointer_cast<BQServiceDialogueInputView>(shared_from_this());
    _commitSession = BQURLSession::sessionWithRequestComplete(
        BQRequest::answerSaveContentFiles(Text(_qpid), Text(content), _photosDataArray),
        [self](const Value* reply, const plat::Error* error) { self->handleReply(reply, error); });
}

void BQServiceDialogueInputView::handleReply(const Value* reply, const plat::Error* error)
{
    // Comes before the outcome is examined, so that the indicator disappears after failures as
    // well.
    BQLoading::sharedManager().hideLoading();
    // The photo is dropped whatever the outcome, and has to be picked again after a failure. The
    // text is cleared only on success, so a refused answer can be sent again as it stands.
    _photosDataArray.clear();
    std::weak_ptr<BQServiceDialogueInputView> weakSelf =
        std::static_pointer_cast<BQServiceDialogueInputView>(shared_from_this());
    if (reply == nullptr) {
        BQAlertView::initWithTitle(errorText(error))->showInView(this);
        return;
    }
    if (replyCodeNumber(*reply) == kReplySuccessNumber) {
        // Clearing the field and telling the delegate wait for the main loop, by which time the
        // bar may be gone; hence the weak pointer.
        plat::MainLoop::post([weakSelf] {
            if (auto self = weakSelf.lock()) {
                self->_inputTextView->setText(std::string());
                if (auto delegate = self->_delegate.lock()) {
                    delegate->commitSuccess();
                }
            }
        });
        return;
    }
    const Text message = Text(descriptionOf(reply->find("message")));
    BQAlertView::showSoonWhileAlive(*this, message);
}

void BQServiceDialogueInputView::imagePickerButtonAction()
{
    std::weak_ptr<BQServiceDialogueInputView> weakSelf =
        std::static_pointer_cast<BQServiceDialogueInputView>(shared_from_this());
    // The controller is not stored here, since it keeps itself alive while presented. The callback
    // holds the bar weakly because the panel may close while the album is open.
    BQImagePickController::create()->pickImageFromLocalAlbum([weakSelf](const plat::ui::Image& photo) {
        if (auto self = weakSelf.lock()) {
            // Assignment instead of appending: an answer carries one photo at most, and a new
            // choice replaces an earlier one. It is sent immediately, together with text already
            // typed.
            self->_photosDataArray = {photo};
            self->commitButtonAction();
        }
    });
}

void BQServiceDialogueInputView::close()
{
    // The lock fails if the session has already gone, and then there is nothing to cancel.
    if (auto session = _commitSession.lock()) {
        session->cancelSession();
    }
    _commitSession.reset();
}

// --- The panel -----------------------------------------------------------------

std::weak_ptr<BQServiceDialogueView> BQServiceDialogueView::weakSelf()
{
    // The base class hands out a pointer to the general view type, and the cast brings back the
    // panel's. It needs a panel owned by a shared pointer, so it is no use in the constructor or
    // destructor.
    return std::static_pointer_cast<BQServiceDialogueView>(shared_from_this());
}

std::shared_ptr<BQServiceDialogueView> BQServiceDialogueView::initWithQpidAndStatus(std::string qpid,
                                                                                    std::string status)
{
    auto panel = std::make_shared<BQServiceDialogueView>();
    auto& center = plat::NotificationCenter::defaultCenter();
    center.addObserver(panel.get(), plat::ui::kKeyboardWillShowNotification,
                       whileAlive(*panel, &BQServiceDialogueView::keyboardWillShow));
    center.addObserver(panel.get(), plat::ui::kKeyboardWillHideNotification,
                       whileAlive(*panel, &BQServiceDialogueView::keyboardWillHide));
    panel->_margin = scaled(10);
    BQViewLayoutConstraint::addWhiteWindowFrame(*panel, BQLanguage::languageStringWithKey("OnlineService"),
                                                whileAlive(*panel, &BQServiceDialogueView::closeAction));
    // The id must be set before getDialogueData below, which builds its request from it; the
    // status is read later, when the bar is built and when the panel closes.
    panel->_qpid = std::move(qpid);
    panel->_status = std::move(status);
    // Stands in for the table, which does not exist yet; handleReply takes it away when an answer
    // or an error comes.
    BQViewLayoutConstraint::showActivity(*panel);
    panel->getDialogueData();
    return panel;
}

BQServiceDialogueView::~BQServiceDialogueView()
{
    // Observers are registered under this address and must not outlive it. Timer and session are
    // stopped here too, for a panel released without close.
    plat::NotificationCenter::defaultCenter().removeObserver(this);
    if (_timer) {
        _timer->invalidate();
    }
    if (_dialogueSession) {
        _dialogueSession->cancelSession();
    }
}

void BQServiceDialogueView::removeKeyboardNotifitation()
{
    // Removes just the two keyboard observers. Both closeAction and close come through here, so on
    // closing it can run twice.
    auto& center = plat::NotificationCenter::defaultCenter();
    center.removeObserver(this, plat::ui::kKeyboardWillShowNotification);
    center.removeObserver(this, plat::ui::kKeyboardWillHideNotification);
}

void BQServiceDialogueView::getDialogueData()
{
    // The timer and a successful commit both lead here; cancelling the earlier request leaves a
    // single one under way, so an older list does not compete with a newer one.
    if (_dialogueSession) {
        _dialogueSession->cancelSession();
    }
    _dialogueSession = BQURLSession::sessionWithRequestComplete(BQRequest::answerListRequest(Text(_qpid)),
                                                                whileAlive(*this, &BQServiceDialogueView::handleReply));
}

void BQServiceDialogueView::handleReply(const Value* reply, const plat::Error* error)
{
    BQViewLayoutConstraint::hideActivity(*this);
    if (BQDebugLog::isOn()) {
        // The reply is redacted before it is written, as it holds the conversation; any further
        // logging of replies here should go the same way.
        BQDebugLog::write("-[BQServiceDialogueView getDialogueData]",
                          reply != nullptr ? BQRedaction::redactValue(*reply).description()
                                           : (error != nullptr ? error->localizedDescription() : std::string()));
    }
    // Returns before the timer is armed: after a failed request polling rests until a successful
    // answer calls getDialogueData again.
    if (reply == nullptr) {
        BQAlertView::initWithTitle(errorText(error))->showInView(this);
        return;
    }
    // Armed before the code is looked at, so polling goes on after a refused request and after a
    // list that brought nothing new.
    updateData();
    auto weak = weakSelf();
    const int64_t code = replyCodeNumber(*reply);
    if (code == kReplySuccessNumber) {
        const Value* data = reply->find("data");
        // Only a longer list counts as news: with five messages held, a reply with five changes
        // nothing. An empty list is not longer than the empty start, so table and bar are not
        // built for it.
        if (data == nullptr || !data->isArray() || data->arrayItems().size() <= _dialogueArray.size()) {
            return;
        }
        _dialogueArray = data->arrayItems();
        // The array is replaced at once, the views follow on the main loop. A missing table marks
        // the first list, and the views are then built instead of reloaded.
        plat::MainLoop::post([weak] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            if (!self->_tableView) {
                self->initSubViews();
                return;
            }
            self->_tableView->reloadData();
            // The flag waits for the first longer list after a commit, so the user's own message
            // is scrolled into view while ordinary polls leave the scroll position alone.
            if (self->_finishCommit) {
                self->scrolltoBottom();
                self->_finishCommit = false;
            }
        });
    } else if (code != kQuiet) {
        const Text message = Text(descriptionOf(reply->find("message")));
        BQAlertView::showSoonWhileAlive(*this, message);
    }
}

void BQServiceDialogueView::updateData()
{
    // One timer at most is pending. It does not repeat: each reply arms the next, so a slow
    // service is not met with requests piling up.
    if (_timer) {
        _timer->invalidate();
    }
    auto weak = weakSelf();
    _timer = plat::Timer::scheduleInDefaultMode(kPollSeconds, false, [weak](plat::Timer&) {
        if (auto self = weak.lock()) {
            // The fired timer is dropped before the request, so the member names a timer only
            // while one is pending.
            self->_timer.reset();
            self->getDialogueData();
        }
    });
}

void BQServiceDialogueView::initSubViews()
{
    if (_tableView) {
        return;
    }
    // The table's bottom and the bar's height both start from this value, so it is read before
    // either is laid out.
    _inputHeight = BQImageSize::getImageHeight(BQImageCenter::imagesNamedFromCustomBundle(kBar));
    auto self = std::static_pointer_cast<BQServiceDialogueView>(shared_from_this());

    _tableView = std::make_shared<plat::ui::TableView>();
    serve(*_tableView);
    _tableView->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
    layout::addConstrained(*this, _tableView);
    addConstraint(equal(*_tableView, Attribute::Left, this, Attribute::Left));
    addConstraint(equal(*_tableView, Attribute::Right, this, Attribute::Right));
    // The table starts below the part of the frame that is not content: a view size of 300 and a
    // content size of 260 put it 40 down.
    addConstraint(equal(*_tableView, Attribute::Top, this, Attribute::Top,
                        BQViewLayoutConstraint::viewSize() - BQViewLayoutConstraint::contentViewSize()));
    // This constraint and the two for the bar are kept in members because the keyboard handlers
    // and commitSuccess rewrite their constants. The table ends one bar height above the panel's
    // bottom, where the bar begins.
    _tableViewbottom = equal(*_tableView, Attribute::Bottom, this, Attribute::Bottom, -_inputHeight);
    addConstraint(_tableViewbottom);

    _inputView = BQServiceDialogueInputView::initWithImage(BQImageCenter::imagesNamedFromCustomBundle(kBar));
    layout::addConstrained(*this, _inputView);
    addConstraint(equal(*_inputView, Attribute::Left, this, Attribute::Left));
    addConstraint(equal(*_inputView, Attribute::Right, this, Attribute::Right));
    _inputViewbottom = equal(*_inputView, Attribute::Bottom, this, Attribute::Bottom);
    addConstraint(_inputViewbottom);
    _inputViewHeight = equalTo(*_inputView, Attribute::Height, _inputHeight);
    _inputView->addConstraint(_inputViewHeight);
    // With this status no answer can be entered or sent; closeAction reads the same value and then
    // skips its question.
    if (_status == "2") {
        _inputView->setUserInteractionEnabled(false);
        _inputView->commitButton()->setEnabled(false);
        _inputView->imagePickerButton()->setEnabled(false);
    } else {
        _inputView->setUserInteractionEnabled(true);
    }
    _inputView->setQpid(_qpid);
    // Shares the panel's ownership count but points at its delegate base. The bar keeps it weakly,
    // so the panel owning the bar does not become a cycle.
    _inputView->setDelegate(std::shared_ptr<BQInputViewDelegate>(self, this));
    // Delayed so that the new table can be laid out before its last row is looked up.
    scrollSoon(0.2);
}

void BQServiceDialogueView::scrollSoon(double seconds)
{
    plat::MainLoop::postDelayed(seconds, whileAlive(*this, &BQServiceDialogueView::scrolltoBottom));
}

void BQServiceDialogueView::scrolltoBottom()
{
    // An empty list would give a row index of -1 below.
    if (!_tableView || _dialogueArray.empty()) {
        return;
    }
    // Row positions and the table's height are valid only after layout; otherwise the offset would
    // rest on old sizes.
    layoutIfNeeded();
    _tableView->layoutIfNeeded();
    const plat::Rect last =
        _tableView->rectForRowAtIndexPath(plat::ui::IndexPath{0, static_cast<int>(_dialogueArray.size()) - 1});
    // The offset that puts the end of the last row at the table's lower edge: a row from 900 to
    // 1000 in a table 600 high gives 400. Rows that end at 300 give -300, which becomes 0 and
    // keeps them at the top.
    const double bottom = last.origin.y + last.size.height - _tableView->bounds().size.height;
    _tableView->setContentOffset(plat::Point{0, bottom > 0 ? bottom : 0}, true);
}

void BQServiceDialogueView::setInputHeight(double height)
{
    // The height is remembered for the keyboard handlers, which work out the table's bottom from
    // it. Only the bar changes here; as its bottom is fixed, it grows upwards.
    _inputHeight = height;
    if (_inputViewHeight) {
        _inputViewHeight->setConstant(height);
    }
}

void BQServiceDialogueView::commitSuccess()
{
    // The text has just been cleared, so the bar returns from its grown height to that of its
    // picture.
    _inputHeight = BQImageSize::getImageHeight(BQImageCenter::imagesNamedFromCustomBundle(kBar));
    plat::ui::View::animate(0.6, [this] {
        _inputView->setBackgroundColor(Color::clear());
        _tableViewbottom->setConstant(-_inputHeight);
        _inputViewbottom->setConstant(0);
        _inputViewHeight->setConstant(_inputHeight);
    });
    // Set before the fetch, so that the reply finds it and scrolls to the new message.
    _finishCommit = true;
    getDialogueData();
}

void BQServiceDialogueView::keyboardWillShow(const plat::Notification& notification)
{
    // Without the table there is no bar and no constraint to move, and a notification without a
    // frame gives nothing to reckon with.
    const auto frame = plat::ui::Keyboard::endFrame(notification);
    if (!frame || !_tableView) {
        return;
    }
    const double keyboard = frame->size.height < 0 ? -frame->size.height : frame->size.height;
    // The space below a panel centred on the screen, less the keyboard; a negative result is how
    // far the bar must rise. A screen of 800, a panel of 500 and a keyboard of 250 give 150 - 250
    // = -100, while a keyboard of 120 leaves 30 and nothing moves.
    const double overlap =
        (plat::ScreenSettings::getBounds().size.height - BQViewLayoutConstraint::viewSize()) / 2 - keyboard;
    if (overlap >= 0) {
        return;
    }
    plat::ui::View::animate(0.2, [this, overlap] {
        _inputView->setBackgroundColor(Color::rgb255(242, 242, 242, 225));
        // The table's end rises with the bar and stays one bar height above it: an overlap of -100
        // and a bar of 50 give -150.
        _tableViewbottom->setConstant(overlap - _inputHeight);
        _inputViewbottom->setConstant(overlap);
    });
    scrollSoon(0.1);
}

void BQServiceDialogueView::keyboardWillHide(const plat::Notification&)
{
    if (!_tableView) {
        return;
    }
    // Sets the resting values outright, so it does not matter whether the keyboard had moved
    // anything. The bar keeps its height, which may have grown with the text.
    plat::ui::View::animate(0.2, [this] {
        _inputView->setBackgroundColor(Color::clear());
        _tableViewbottom->setConstant(-_inputHeight);
        _inputViewbottom->setConstant(0);
    });
    scrollSoon(0.1);
}

bool BQServiceDialogueView::lastIsServer() const
{
    return !_dialogueArray.empty() && descriptionOf(_dialogueArray.back().find("from")) == "server";
}

void BQServiceDialogueView::closeAction()
{
    // The keyboard stops moving the panel from here on, even while the question below is still
    // open.
    removeKeyboardNotifitation();
    // The question is put only when the server had the last word and the status allows answers;
    // otherwise the panel closes at once.
    if (_status == "2" || !lastIsServer()) {
        closeQuietly();
        return;
    }
    auto ask = BQCustomAlertView::initWithTitle(BQLanguage::languageStringWithKey("isQuestionSolve"));
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*ask, this);
    ask->initSubViews();
    auto weak = weakSelf();
    // The question lies inside the panel, so its block holds the panel weakly. Confirming leads on
    // to the rating, any other button closes.
    ask->setAlertblock([weak](int button) {
        if (auto self = weak.lock()) {
            if (button == BQCustomAlertView::kConfirm) {
                self->showEvaluationView();
            } else {
                self->closeQuietly();
            }
        }
    });
}

void BQServiceDialogueView::closeQuietly()
{
    // An answer still being sent is cancelled along with the list request. The bar exists only if
    // a first list had arrived.
    if (_inputView) {
        _inputView->close();
    }
    if (_dialogueSession) {
        _dialogueSession->cancelSession();
    }
    close();
}

void BQServiceDialogueView::showEvaluationView()
{
    auto rating = BQEvaluationView::create();
    rating->setQpid(_qpid);
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*rating, this);
    rating->initSubViews();
    auto weak = weakSelf();
    rating->setEvaluationBlock([weak](const std::string&) {
        // Posted, so that the rating view has finished its callback before the panel that contains
        // it is removed.
        plat::MainLoop::post([weak] {
            if (auto self = weak.lock()) {
                // The parent has to be asked before close detaches the panel. If it is not the
                // list view, the cast gives null and only the closing remains.
                if (auto* list = dynamic_cast<BQServiceOnlineView*>(self->superview())) {
                    list->updateData();
                }
                self->close();
            }
        });
    });
}

void BQServiceDialogueView::close()
{
    if (_timer) {
        _timer->invalidate();
        _timer.reset();
    }
    // A reply already on its way would re-arm the poll of a panel that is gone.
    if (_dialogueSession) {
        _dialogueSession->cancelSession();
    }
    // Everything that could call back is stopped before the panel leaves its parent, since that
    // step may release its last owner; nothing touches a member afterwards.
    removeKeyboardNotifitation();
    removeFromSuperview();
}

std::vector<std::string> BQServiceDialogueView::getfilesArray(const Value& record)
{
    // The order of the keys is kept and missing ones leave no gap: a record with file1 and file3
    // gives two entries, so a position in the result does not name its key.
    std::vector<std::string> files;
    for (const char* key : {"file1", "file2", "file3"}) {
        // Only texts are addresses.
        if (const std::string* address = record.findString(key)) {
            files.push_back(*address);
        }
    }
    return files;
}

Text BQServiceDialogueView::decodedContent(const Value& record)
{
    const std::string* content = record.findString("content");
    if (content == nullptr) {
        return std::nullopt;
    }
    std::string bytes;
    // The counterpart to the Base64 encoding on sending. Content that is not strict Base64, or
    // whose bytes are not UTF-8, counts as no text at all, which differs from an empty text.
    if (!plat::base64Decode(*content, &bytes, plat::Base64Reading::Strict) || !validUTF8(bytes)) {
        return std::nullopt;
    }
    return Text(bytes);
}

int BQServiceDialogueView::rowCount()
{
    return static_cast<int>(_dialogueArray.size());
}

std::optional<double> BQServiceDialogueView::heightOfRow(int row)
{
    // A row without a record gets no height, matching the blank cell that cellForRow returns for
    // it.
    const Value* entry = entryAt(_dialogueArray, row);
    if (entry == nullptr) {
        return 0.0;
    }
    const Value& record = *entry;
    const bool server = descriptionOf(record.find("from")) == "server";
    // A throwaway cell, with an empty identifier as it does not enter the table. It gets the look,
    // text and pictures that cellForRow will use; a change to one method has to be made in the
    // other, or heights and contents drift apart.
    auto measure = std::make_shared<BQDialogueCell>(server ? BQReplyCell::replyLook() : BQQuestionCell::questionLook(),
                                                    std::string());
    measure->setMessageString(decodedContent(record));
    measure->setImagesArray(getfilesArray(record));
    return measure->cellHeight();
}

std::shared_ptr<plat::ui::TableViewCell> BQServiceDialogueView::cellForRow(plat::ui::TableView& table, int row)
{
    const Value* entry = entryAt(_dialogueArray, row);
    if (entry == nullptr) {
        return std::make_shared<plat::ui::TableViewCell>();
    }
    const Value& record = *entry;
    const bool server = descriptionOf(record.find("from")) == "server";
    // The identifier names the side and the row, such as replyRow_3, so a cell comes back only for
    // its own row and its own kind.
    const std::string identifier = (server ? "replyRow_" : "questionRow_") + std::to_string(row);
    auto cell = std::dynamic_pointer_cast<BQDialogueCell>(table.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        if (server) {
            cell = std::make_shared<BQReplyCell>(identifier);
        } else {
            cell = std::make_shared<BQQuestionCell>(identifier);
        }
        // The subviews are added once, when the cell is made. Text and pictures are set on each
        // pass, and setSubViews comes last because it has to find the new contents.
        cell->addSubViews();
        cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
    }
    cell->setMessageString(decodedContent(record));
    cell->setImagesArray(getfilesArray(record));
    cell->setSubViews();
    return cell;
}

} // namespace cv
