/*
 * Builds the question form from three cooperating parts: a type chooser, a bottom bar and the form
 * that holds both. The chooser asks for its list as soon as it is built and keeps the picked id,
 * which the form reads when sending. The bar stores no photos: it passes presses to the form
 * through a weak delegate, and the form, which owns the photos, pushes each new count back.
 * Sending checks the input, then shows the loading sign until the reply; a failure leaves the form
 * open, a success closes it once the alert is answered.
 */
#include "Service/BQNewQuestionView.h"

#include <algorithm>
#include <utility>

#include "Categories/BQImageSize.h"
#include "Categories/BQKeyboardNotificationHandler.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Core/BQDebugLog.h"
#include "Core/BQRedaction.h"
#include "Core/CVReply.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Network/BQRequest.h"
#include "Service/BQMessageBar.h"
#include "Service/BQPhotoViews.h"
#include "Service/BQServiceOnlineView.h"
#include "Views/BQAlertView.h"
#include "Views/BQLoading.h"
#include "Views/BQPictureView.h"
#include "Views/BQReusedCell.h"
#include "Views/BQTapAction.h"
#include "plat/ScreenSettings.h"
#include "plat/ui/TapGestureRecognizer.h"

namespace cv {

using namespace layout;
namespace ControlState = plat::ui::ControlState;

namespace {

// Shared by the chosen type, the title and the content, so that the three texts look alike.
Color inputGrey()
{
    return Color::rgb255(96, 96, 96);
}

// The server's own words for a refused question. It needs a reply; when none came, handleSendReply
// shows the error's domain instead.
Text messageOf(const Value& reply)
{
    return Text(descriptionOf(reply.find("message")));
}

} // namespace

// --- The type chooser -------------------------------------------------------

std::shared_ptr<BQQuestionTypeSelectView>
BQQuestionTypeSelectView::initWithImage(std::optional<plat::ui::Image> background)
{
    // build() calls shared_from_this(), which needs an object already owned by a shared_ptr, so
    // this work cannot move into the constructor.
    return builtOnPicture(std::move(background), &BQQuestionTypeSelectView::build);
}

// The chooser may go without the form's close() having run. A waiting retry does not prevent this,
// since the timer's callback holds the chooser weakly.
BQQuestionTypeSelectView::~BQQuestionTypeSelectView()
{
    closeRequest();
}

void BQQuestionTypeSelectView::build()
{
    _margin = scaled(10);
    setUserInteractionEnabled(true);
    // The chooser owns the recognizer and with it the callback; a strong reference here would be a
    // cycle that keeps the chooser alive for good.
    std::weak_ptr<BQQuestionTypeSelectView> weakSelf =
        std::static_pointer_cast<BQQuestionTypeSelectView>(shared_from_this());
    addGestureRecognizer(std::make_shared<plat::ui::TapGestureRecognizer>([weakSelf](auto&) {
        if (auto self = weakSelf.lock()) {
            self->toucheUpInside();
        }
    }));
    // The cached list comes first, so the chooser can open before the request answers and still
    // has something to show if it fails. The request may start before the widgets below exist,
    // because its handler touches none of them but the open list, which it checks for.
    _typeArray = BQPublicFunction::getQAquestionType();
    getTypeData();

    _typeField = std::make_shared<plat::ui::TextField>();
    // The field only displays the choice. With its own interaction off, a touch on it counts as a
    // tap on the chooser instead of starting text input.
    _typeField->setUserInteractionEnabled(false);
    _typeField->setPlaceholder(BQLanguage::languageStringWithKey("ProblemType"));
    _typeField->setFont(BQLanguage::fontOfSize(16));
    _typeField->setTextColor(inputGrey());
    layout::addConstrained(*this, _typeField);

    auto arrow = BQImageCenter::imagesNamedFromCustomBundle("kefu-select.png");
    const double arrowWidth = BQImageSize::getImageWidth(arrow);
    const double arrowHeight = BQImageSize::getImageHeight(arrow);
    _selectButton = std::make_shared<plat::ui::Button>();
    _selectButton->setBackgroundImage(std::move(arrow), ControlState::Normal);
    onTapCall(*_selectButton, this, weakSelf, &BQQuestionTypeSelectView::toucheUpInside);
    layout::addConstrained(*this, _selectButton);

    addConstraint(equal(*_typeField, Attribute::Left, this, Attribute::Left, _margin));
    // The field runs on beneath the arrow up to its right edge; the arrow is added later and so
    // lies on top.
    addConstraint(equal(*_typeField, Attribute::Right, _selectButton.get(), Attribute::Right));
    addConstraint(equal(*_typeField, Attribute::Top, this, Attribute::Top));
    addConstraint(equal(*_typeField, Attribute::Height, this, Attribute::Height));
    addConstraint(equal(*_selectButton, Attribute::Right, this, Attribute::Right, -_margin));
    addConstraint(equal(*_selectButton, Attribute::CenterY, this, Attribute::CenterY));
    layout::setSize(*_selectButton, arrowWidth, arrowHeight);
}

// Starts one try. A waiting timer is dropped first, so that a call from elsewhere during the delay
// does not leave two chains of retries running. The session is held weakly: once it is gone,
// closeRequest() finds nothing to cancel.
void BQQuestionTypeSelectView::getTypeData()
{
    if (_retryTimer) {
        _retryTimer->invalidate();
        _retryTimer.reset();
    }
    _dataSession = BQURLSession::sessionWithRequestComplete(
        BQRequest::qaTypeRequest(), whileAlive(*this, &BQQuestionTypeSelectView::handleTypeReply));
}

// Without a reply the request is tried again later. A refusal, or data that is not an array, ends
// the tries and leaves the present list and the cache as they are. A good list replaces both.
void BQQuestionTypeSelectView::handleTypeReply(const Value* reply, const plat::Error* error)
{
    if (reply == nullptr) {
        // Offline, an immediate retry would spin; wait longer after each
        // failure instead.
        if (BQDebugLog::isOn()) {
            BQDebugLog::write("-[BQQuestionTypeSelectView getTypeData]",
                              error != nullptr ? error->localizedDescription() : std::string());
        }
        // This failure waits the stored delay and the next one twice as long, up to the limit: 2,
        // 4, 8, 16, 32, then 60 s each time, as 64 is cut to 60.
        const double delay = _retryDelay;
        _retryDelay = std::min(_retryDelay * 2, kLongestRetryDelay);
        std::weak_ptr<BQQuestionTypeSelectView> weakSelf =
            std::static_pointer_cast<BQQuestionTypeSelectView>(shared_from_this());
        _retryTimer = plat::Timer::schedule(delay, false, [weakSelf](plat::Timer&) {
            if (auto self = weakSelf.lock()) {
                self->getTypeData();
            }
        });
        return;
    }
    // Any reply, even a refusal, shows that the server was reached, so a later failure starts
    // again from the shortest delay.
    _retryDelay = kFirstRetryDelay;
    if (replyCodeNumber(*reply) != kReplySuccessNumber) {
        // The switch is tested first so that the redacted copy and its text are not built for
        // nothing. Replies must pass through the redaction before they are logged.
        if (BQDebugLog::isOn()) {
            BQDebugLog::write("-[BQQuestionTypeSelectView getTypeData]",
                              BQRedaction::redactValue(*reply).description());
        }
        return;
    }
    const Value* data = reply->find("data");
    if (data == nullptr || !data->isArray()) {
        return;
    }
    _typeArray = *data;
    BQPublicFunction::setQAquestionType(*data);
    // A closed list needs no reload, since showSelectList() makes a new table that reads the new
    // types.
    if (_typeTableView) {
        std::weak_ptr<BQQuestionTypeSelectView> weakSelf =
            std::static_pointer_cast<BQQuestionTypeSelectView>(shared_from_this());
        // The reload runs in a later pass of the main loop. By then the chooser may be gone or the
        // list closed, so both are checked again.
        plat::MainLoop::post([weakSelf] {
            auto self = weakSelf.lock();
            if (self && self->_typeTableView) {
                self->_typeTableView->reloadData();
            }
        });
    }
}

// May be called repeatedly: the form's close() calls it and the destructor calls it again. The
// session is cancelled before the timer is dropped, so a retry set up during the cancel would be
// dropped as well.
void BQQuestionTypeSelectView::closeRequest()
{
    if (auto session = _dataSession.lock()) {
        session->cancelSession();
    }
    _dataSession.reset();
    if (_retryTimer) {
        _retryTimer->invalidate();
        _retryTimer.reset();
    }
}

// Null when there is no list or it is not an array; an empty array is not null and gives a list
// without rows. The pointer leads into _typeArray and must not be kept across a reply, which
// replaces that value.
const std::vector<Value>* BQQuestionTypeSelectView::types() const
{
    return _typeArray && _typeArray->isArray() ? &_typeArray->arrayItems() : nullptr;
}

// Callers must accept null: between a new reply and the posted reload the table still shows the
// old rows, and the new list may be shorter.
const Value* BQQuestionTypeSelectView::typeAt(int row) const
{
    const auto* all = types();
    return all != nullptr ? entryAt(*all, row) : nullptr;
}

void BQQuestionTypeSelectView::setArrow(const char* picture)
{
    _selectButton->setBackgroundImage(BQImageCenter::imagesNamedFromCustomBundle(picture), ControlState::Normal);
}

// _typeTableView itself tells whether the list is open, so there is no separate flag to keep in
// step. While no list is known, neither cached nor loaded, a tap does nothing and the arrow stays
// down.
void BQQuestionTypeSelectView::toucheUpInside()
{
    if (_typeTableView) {
        hideSelectList();
        setArrow("kefu-select.png");
    } else if (types() != nullptr) {
        showSelectList();
        setArrow("kefu-select-up.png");
    }
}

// The list becomes a child of the chooser's parent, because it hangs below the chooser's own
// bounds. The constraints that tie it to the chooser therefore sit on the parent, which contains
// both views. Without a parent nothing opens.
void BQQuestionTypeSelectView::showSelectList()
{
    plat::ui::View* parent = superview();
    if (parent == nullptr || _typeTableView) {
        return;
    }
    _typeTableView = std::make_shared<plat::ui::TableView>();
    serve(*_typeTableView);
    _typeTableView->setRowHeight(scaled(40));
    _typeTableView->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
    _typeTableView->setCornerRadius(4);
    _typeTableView->setBorderWidth(0.6);
    _typeTableView->setBorderColor(Color::rgb255(219, 219, 219));
    _typeTableView->setBackgroundColor(Color::white());
    layout::addConstrained(*parent, _typeTableView);
    parent->addConstraint(equal(*_typeTableView, Attribute::Left, this, Attribute::Left));
    parent->addConstraint(equal(*_typeTableView, Attribute::Right, this, Attribute::Right));
    parent->addConstraint(equal(*_typeTableView, Attribute::Top, this, Attribute::Bottom));
    // At a row height of scaled(40) this shows three types at a time; longer lists scroll.
    _typeTableView->addConstraint(equalTo(*_typeTableView, Attribute::Height, scaled(120)));
}

// The reset matters as much as the removal: a table pointer left behind would make the next tap
// close a list that is no longer shown.
void BQQuestionTypeSelectView::hideSelectList()
{
    if (_typeTableView) {
        _typeTableView->removeFromSuperview();
        _typeTableView.reset();
    }
}

int BQQuestionTypeSelectView::rowCount()
{
    const auto* all = types();
    return all != nullptr ? static_cast<int>(all->size()) : 0;
}

// A row without a type, or beyond the present list, still needs a cell and gets one with an empty
// text.
std::shared_ptr<plat::ui::TableViewCell> BQQuestionTypeSelectView::cellForRow(plat::ui::TableView& table, int row)
{
    const Value* type = typeAt(row);
    return pickerCell(table, type != nullptr ? descriptionOf(type->find("name")) : std::string());
}

// Keep this equal to the row height set in showSelectList(), on which the list's three visible
// rows depend.
std::optional<double> BQQuestionTypeSelectView::heightOfRow(int)
{
    return scaled(40);
}

// Stores the choice for submit(). The id is kept as text whatever kind of value the server sent; a
// missing or null one clears any earlier choice, so submit() refuses to send. The list is open at
// this point, so the last call closes it and turns the arrow back.
void BQQuestionTypeSelectView::didSelectRow(plat::ui::TableView&, int row)
{
    const Value* type = typeAt(row);
    if (type == nullptr) {
        return;
    }
    const Value& record = *type;
    _typeField->setText(descriptionOf(record.find("name")));
    const Value* value = record.find("value");
    _selectId = value != nullptr && !value->isNull() ? Text(value->description()) : std::nullopt;
    toucheUpInside();
}

// --- The bottom bar -----------------------------------------------------------

std::shared_ptr<BQNewQuestionBottomView> BQNewQuestionBottomView::initWithImage(std::optional<plat::ui::Image> bar)
{
    return builtOnPicture(std::move(bar), &BQNewQuestionBottomView::build);
}

void BQNewQuestionBottomView::build()
{
    _margin = scaled(10);
    setUserInteractionEnabled(true);
    std::weak_ptr<BQNewQuestionBottomView> weakSelf =
        std::static_pointer_cast<BQNewQuestionBottomView>(shared_from_this());
    // Turns a delegate method into a press handler. The delegate is looked up at the moment of the
    // press, not here, which is why the form can set it after the bar has been built. If the bar
    // or the delegate is gone, the press does nothing.
    auto call = [weakSelf](void (BottomViewDelegate::*operation)()) {
        return [weakSelf, operation] {
            if (auto self = weakSelf.lock()) {
                if (auto delegate = self->_delegate.lock()) {
                    ((*delegate).*operation)();
                }
            }
        };
    };

    // The height comes from the bar's own picture. addBottomView() gives the bar the height of the
    // same picture, so the two stay equal.
    BQMessageBarButtons buttons =
        addMessageBarButtons(*this, BQImageSize::getImageHeight(image()), _margin,
                             call(&BottomViewDelegate::imagePicker), call(&BottomViewDelegate::submit));
    _imagePickerButton = std::move(buttons.picker);
    _commitButton = std::move(buttons.submit);
}

// Copies the text and replaces one placeholder by hand, without handing the text to a printf-style
// function. With a count of 2, "%lu (%d)" becomes "2 (%d)", because the second placeholder is no
// longer replaced, and "50%%" becomes "50%". An unknown placeholder, or a "%" at the very end, is
// copied as it stands.
std::string BQNewQuestionBottomView::formatCount(const std::string& format, size_t count)
{
    const std::string number = std::to_string(count);
    std::string out;
    bool used = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        if (format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        if (!used) {
            // No entry is the beginning of another, so the order of the list does not affect the
            // match. Keep it so when adding one, or put the longer entry first.
            for (const char* placeholder : {"@", "d", "i", "u", "ld", "lu", "li", "zu", "lld", "llu"}) {
                const std::string p(placeholder);
                if (format.compare(i + 1, p.size(), p) == 0) {
                    out += number;
                    // This stops on the placeholder's last character and the loop's own step moves
                    // past it: for "%lu" at 0, i becomes 2 and then 3.
                    i += p.size();
                    used = true;
                    break;
                }
            }
            if (used) {
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

// The count button exists exactly while the last count given was not 0. It is made at the first
// photo, then only gets new titles, and is dropped at 0 so that the next photo makes a fresh one.
void BQNewQuestionBottomView::updateImageCount(size_t count)
{
    if (count == 0) {
        if (_imageCountButton) {
            _imageCountButton->removeFromSuperview();
            _imageCountButton.reset();
        }
        return;
    }
    if (!_imageCountButton) {
        _imageCountButton = std::make_shared<plat::ui::Button>();
        _imageCountButton->setTitleColor(Color::black(), ControlState::Normal);
        _imageCountButton->titleLabel().setFont(BQLanguage::fontOfSize(14));
        std::weak_ptr<BQNewQuestionBottomView> weakSelf =
            std::static_pointer_cast<BQNewQuestionBottomView>(shared_from_this());
        _imageCountButton->addTarget(
            this,
            [weakSelf] {
                if (auto self = weakSelf.lock()) {
                    if (auto delegate = self->_delegate.lock()) {
                        delegate->showSelectedPhotos();
                    }
                }
            },
            plat::ui::ControlEvent::TouchUpInside);
        layout::addConstrained(*this, _imageCountButton);
        // Hangs on the picture button, so build() must have run before the first count arrives.
        addConstraint(
            equal(*_imageCountButton, Attribute::Left, _imagePickerButton.get(), Attribute::Right, scaled(5)));
        addConstraint(equal(*_imageCountButton, Attribute::CenterY, _imagePickerButton.get(), Attribute::CenterY));
    }
    const std::string title = formatCount(BQLanguage::languageStringWithKey("selectedImageCount"), count);
    _imageCountButton->setTitle(title, ControlState::Normal);
    plat::ui::TextRun underline;
    underline.location = 0;
    underline.length = title.size();
    underline.underline = true;
    _imageCountButton->titleLabel().setAttributedText(title, {underline});
}

// --- The form -----------------------------------------------------------------

std::shared_ptr<BQNewQuestionView> BQNewQuestionView::create()
{
    // Makes the window frame alone. The fields wait for initSubViews(), which gives the caller
    // time to set the texts first.
    auto form = std::make_shared<BQNewQuestionView>();
    form->_margin = scaled(10);
    BQViewLayoutConstraint::addWhiteWindowFrame(*form, BQLanguage::languageStringWithKey("OnlineService"),
                                                whileAlive(*form, &BQNewQuestionView::close));
    return form;
}

std::shared_ptr<BQNewQuestionView> BQNewQuestionView::openOver(plat::ui::View& over, Text title, Text content)
{
    auto form = create();
    // The texts must be set before initSubViews(), which copies them into the fields once; setting
    // them afterwards changes nothing on the screen.
    form->setQtitle(std::move(title));
    form->setQcontent(std::move(content));
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*form, &over);
    form->initSubViews();
    return form;
}

// The order is needed by the constraints: the title hangs below the chooser, and the content fills
// the space between the title and the bar, so both must exist before it.
void BQNewQuestionView::initSubViews()
{
    addTypeSelectView();
    addTitleField();
    addBottomView();
    addInputTextView();
}

void BQNewQuestionView::addTypeSelectView()
{
    auto background = BQImageCenter::imagesNamedFromCustomBundle("input-white.png");
    const double height = BQImageSize::getImageHeight(background);
    _questionTypeSelectView = BQQuestionTypeSelectView::initWithImage(std::move(background));
    layout::addConstrained(*this, _questionTypeSelectView);
    addConstraint(equal(*_questionTypeSelectView, Attribute::Left, this, Attribute::Left, _margin));
    addConstraint(equal(*_questionTypeSelectView, Attribute::Right, this, Attribute::Right, -_margin));
    addConstraint(equal(*_questionTypeSelectView, Attribute::Top, this, Attribute::Top, scaled(60)));
    _questionTypeSelectView->addConstraint(equalTo(*_questionTypeSelectView, Attribute::Height, height));
}

void BQNewQuestionView::addTitleField()
{
    auto frame = BQImageCenter::imagesNamedFromCustomBundle("input-white.png");
    const double height = BQImageSize::getImageHeight(frame);
    // The picture is a separate view behind the field. The field is set in by _margin on both
    // sides, so the typed text keeps clear of the drawn border.
    _titleFrame = std::make_shared<plat::ui::ImageView>(std::move(frame));
    layout::addConstrained(*this, _titleFrame);
    addConstraint(equal(*_titleFrame, Attribute::Left, this, Attribute::Left, _margin));
    addConstraint(equal(*_titleFrame, Attribute::Right, this, Attribute::Right, -_margin));
    addConstraint(equal(*_titleFrame, Attribute::Top, _questionTypeSelectView.get(), Attribute::Bottom, scaled(12)));
    _titleFrame->addConstraint(equalTo(*_titleFrame, Attribute::Height, height));

    _titleField = std::make_shared<plat::ui::TextField>();
    _titleField->setFont(BQLanguage::fontOfSize(16));
    _titleField->setTextColor(inputGrey());
    _titleField->setPlaceholder(BQLanguage::languageStringWithKey("Title"));
    _titleField->setReturnKeyType(plat::ui::ReturnKeyType::Done);
    if (_qtitle) {
        _titleField->setText(*_qtitle);
    }
    // This pointer shares ownership with the form but points to its delegate part, so the
    // delegate's lifetime is tied to the form and no second owner count arises. The content field
    // and the bar get theirs the same way.
    auto self = std::static_pointer_cast<BQNewQuestionView>(shared_from_this());
    _titleField->setDelegate(std::shared_ptr<plat::ui::TextFieldDelegate>(self, this));
    layout::addConstrained(*this, _titleField);
    addConstraint(equal(*_titleField, Attribute::Left, _titleFrame.get(), Attribute::Left, _margin));
    addConstraint(equal(*_titleField, Attribute::Right, _titleFrame.get(), Attribute::Right, -_margin));
    addConstraint(equal(*_titleField, Attribute::Top, _titleFrame.get(), Attribute::Top));
    addConstraint(equal(*_titleField, Attribute::Height, _titleFrame.get(), Attribute::Height));
}

void BQNewQuestionView::addBottomView()
{
    auto bar = BQImageCenter::imagesNamedFromCustomBundle("kefu-bottom.png");
    const double height = BQImageSize::getImageHeight(bar);
    _bottomView = BQNewQuestionBottomView::initWithImage(std::move(bar));
    auto self = std::static_pointer_cast<BQNewQuestionView>(shared_from_this());
    // The bar keeps this as a weak pointer. The form owns the bar, so a strong one would keep both
    // alive after the form was closed.
    _bottomView->setDelegate(std::shared_ptr<BottomViewDelegate>(self, this));
    layout::addConstrained(*this, _bottomView);
    addConstraint(equal(*_bottomView, Attribute::Left, this, Attribute::Left));
    addConstraint(equal(*_bottomView, Attribute::Right, this, Attribute::Right));
    addConstraint(equal(*_bottomView, Attribute::Bottom, this, Attribute::Bottom));
    _bottomView->addConstraint(equalTo(*_bottomView, Attribute::Height, height));
}

void BQNewQuestionView::addInputTextView()
{
    _inputTextView = std::make_shared<plat::ui::TextView>();
    _inputTextView->setTextContainerInset(plat::EdgeInsets{});
    _inputTextView->setCornerRadius(4);
    _inputTextView->setBorderWidth(0.6);
    _inputTextView->setBorderColor(Color::rgb255(229, 229, 229));
    _inputTextView->setBackgroundColor(Color::white());
    _inputTextView->setFont(BQLanguage::fontOfSize(16));
    _inputTextView->setTextColor(inputGrey());
    if (_qcontent) {
        _inputTextView->setText(*_qcontent);
    }
    auto self = std::static_pointer_cast<BQNewQuestionView>(shared_from_this());
    _inputTextView->setDelegate(std::shared_ptr<plat::ui::TextViewDelegate>(self, this));
    layout::addConstrained(*this, _inputTextView);
    addConstraint(equal(*_inputTextView, Attribute::Left, this, Attribute::Left, _margin));
    addConstraint(equal(*_inputTextView, Attribute::Right, this, Attribute::Right, -_margin));
    // There is no height constraint: the content takes whatever is left between the title and the
    // bar. The field's bottom is also its frame's bottom, since both have the same top and height.
    addConstraint(equal(*_inputTextView, Attribute::Top, _titleField.get(), Attribute::Bottom, scaled(12)));
    addConstraint(equal(*_inputTextView, Attribute::Bottom, _bottomView.get(), Attribute::Top, -scaled(16)));
}

// Null while the form lies on no view, so each caller checks it. The answer depends on the form
// still being in place and must be fetched before removeFromSuperview().
plat::ui::View* BQNewQuestionView::movedView()
{
    return superview();
}

bool BQNewQuestionView::textFieldShouldBeginEditing(plat::ui::TextField&)
{
    if (plat::ui::View* moved = movedView()) {
        BQKeyboardNotificationHandler::addKeyboardNotificationHeightMultiple(*moved, layout::onPad() ? 0.1 : 0.4);
    }
    return true;
}

// Return ends the input: the keyboard goes and the window is moved back. False tells the field not
// to handle the key any further.
bool BQNewQuestionView::textFieldShouldReturn(plat::ui::TextField& field)
{
    field.resignFirstResponder();
    if (plat::ui::View* moved = movedView()) {
        BQKeyboardNotificationHandler::setViewBackWhenkeyboardHide(*moved);
    }
    return false;
}

// The content lies lower than the title, so its multiples are larger: 0.2 against 0.1 on a pad and
// 0.6 against 0.4 elsewhere. Outside the pad a second multiple is set by the portrait call.
bool BQNewQuestionView::textViewShouldBeginEditing(plat::ui::TextView&)
{
    if (plat::ui::View* moved = movedView()) {
        if (layout::onPad()) {
            BQKeyboardNotificationHandler::addKeyboardNotificationHeightMultiple(*moved, 0.2);
        } else {
            BQKeyboardNotificationHandler::addKeyboardNotificationHeightMultiple(*moved, 0.6);
            BQKeyboardNotificationHandler::portraitAddKeyboardNotificationHeightMultiple(*moved, 0.25);
        }
    }
    return true;
}

// The keyboard handling is taken off while the form still has a superview; after the removal
// movedView() would give null and the window would keep it. The chooser is checked because the
// back button exists before initSubViews() has run.
void BQNewQuestionView::close()
{
    if (_questionTypeSelectView) {
        _questionTypeSelectView->closeRequest();
    }
    if (plat::ui::View* moved = movedView()) {
        BQKeyboardNotificationHandler::removeKeyboardNotifitation(*moved);
    }
    removeFromSuperview();
}

// The keyboard is put away first, before either the alert or the album appears.
void BQNewQuestionView::imagePicker()
{
    endEditing(true);
    if (_photosArray.size() >= kMostPhotos) {
        BQAlertView::initWithTitle(BQLanguage::languageStringWithKey("selectedMostCount"))->showInView(this);
        return;
    }
    std::weak_ptr<BQNewQuestionView> weakSelf = std::static_pointer_cast<BQNewQuestionView>(shared_from_this());
    // The limit is tested again when a photo arrives, since photos may have been added after the
    // test above. The callback holds the form weakly, so a photo picked after the form is gone is
    // dropped.
    BQImagePickController::create()->pickImageFromLocalAlbum([weakSelf](const plat::ui::Image& photo) {
        auto self = weakSelf.lock();
        if (!self || self->_photosArray.size() >= kMostPhotos) {
            return;
        }
        self->_photosArray.push_back(photo);
        self->_bottomView->updateImageCount(self->_photosArray.size());
    });
}

// The viewer hands back the photos that remain, and these replace the form's own. The count must
// follow at once; when no photo remains, this removes the count button too.
void BQNewQuestionView::showSelectedPhotos()
{
    std::weak_ptr<BQNewQuestionView> weakSelf = std::static_pointer_cast<BQNewQuestionView>(shared_from_this());
    BQPhotoShowView::create()->showSelectedPhotoInView(
        nullptr, _photosArray, [weakSelf](std::vector<plat::ui::Image>& remaining) {
            if (auto self = weakSelf.lock()) {
                self->_photosArray = remaining;
                self->_bottomView->updateImageCount(self->_photosArray.size());
            }
        });
}

// The checks run from the top of the form down and the first failure decides: with neither type
// nor title, only the missing type is named. Each refusal is the key of a language text. Nothing
// is sent and no loading sign appears until all three pass.
void BQNewQuestionView::submit()
{
    const char* refusal = nullptr;
    if (!_questionTypeSelectView || !_questionTypeSelectView->selectId()) {
        refusal = "questionType";
    } else if (_titleField->text().empty()) {
        refusal = "inputQuestionTitle";
    } else if (_inputTextView->text().empty()) {
        refusal = "inputQuestionContent";
    }
    if (refusal != nullptr) {
        BQAlertView::initWithTitle(BQLanguage::languageStringWithKey(refusal))->showInView(this);
        return;
    }
    BQLoading::sharedManager().showLoading();
    // The request builder form-encodes every value once, so the title goes
    // as typed and the content as plain Base64.
    const std::string content = BQPublicFunction::base64Encoding(_inputTextView->text());
    // Strong on purpose, unlike the album's callback: handleSendReply() is what hides the loading
    // sign, so with a weak reference a form closed early would leave the sign standing. The
    // session is not kept, so close() does not cancel a send under way.
    auto self = std::static_pointer_cast<BQNewQuestionView>(shared_from_this());
    BQURLSession::sessionWithRequestComplete(
        BQRequest::questionSaveContentTypeFiles(Text(_titleField->text()), Text(content),
                                                _questionTypeSelectView->selectId(), _photosArray),
        // The reply is handled even when the form was closed meanwhile.
        [self](const Value* reply, const plat::Error* error) { self->handleSendReply(reply, error); });
}

// The loading sign goes first, so that no outcome below can leave it up. After a transport failure
// or a refusal the form stays with its texts and photos, and the player can send again.
void BQNewQuestionView::handleSendReply(const Value* reply, const plat::Error* error)
{
    BQLoading::sharedManager().hideLoading();
    if (reply == nullptr) {
        BQAlertView::showSoonWhileAlive(*this, error != nullptr ? Text(error->domain) : std::nullopt);
        return;
    }
    if (replyCodeNumber(*reply) != kReplySuccessNumber) {
        BQAlertView::showSoonWhileAlive(*this, messageOf(*reply));
        return;
    }
    auto self = std::static_pointer_cast<BQNewQuestionView>(shared_from_this());
    plat::MainLoop::post([self] {
        auto alert = BQAlertView::initWithTitle(BQLanguage::languageStringWithKey("commitSuccess"));
        // The block holds the form so that it is still there when the alert is answered, whichever
        // button that is.
        alert->setAlertblock([self](int) {
            // The list is looked up before close(), which takes the form off its superview. Over
            // another view, such as the store window, the cast gives null and the form just
            // closes.
            if (auto* list = dynamic_cast<BQServiceOnlineView*>(self->superview())) {
                list->updateData();
            }
            self->close();
        });
        alert->showInView(self.get());
    });
}

} // namespace cv
