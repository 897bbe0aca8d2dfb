/*
 * Fetches the player's questions and lists them, with a button for writing a new one. initSubViews
 * starts the request, and handleReply turns its result into a table, a tips picture, a message or
 * a prompt offering a retry. The table's methods read _listArray, which a successful reply
 * replaces before the table is built or reloaded. Tapping a row or the write button opens another
 * window, obtained from the shared BQServiceOnlineMakers, so those windows can be exchanged
 * without touching this class.
 */
#include "Service/BQServiceOnlineView.h"

#include <algorithm>
#include <utility>

#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Core/BQDebugLog.h"
#include "Core/BQRedaction.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Network/BQRequest.h"
#include "Service/BQNewQuestionView.h"
#include "Service/BQServiceDialogueView.h"
#include "Views/BQAlertView.h"
#include "Views/BQContactView.h"
#include "Views/BQReusedCell.h"
#include "Views/BQTapAction.h"
#include "Views/BQTextMark.h"
#include "plat/Log.h"
#include "plat/MainLoop.h"

namespace cv {

using namespace layout;

namespace {

// The values of the reply's "code" that handleReply treats specially; every other value leads to
// the reply's message being shown.
constexpr int64_t kListGiven = 1000;
constexpr int64_t kNoQuestions = 3505;

// A question's states: its "status", its mark's picture and its text's key.
struct MarkState {
    int64_t status;
    const char* picture;
    const char* key;
};
// Used by setStatus to find a mark and by the cell's constructor to reserve room for the widest
// one, so a state added here also counts towards the title column. The first entry is what a new
// cell shows.
constexpr MarkState kMarkStates[] = {
    {0, "kefu-1.png", "Waiting"},
    {1, "kefu--3.png", "Replied"},
    {2, "kefu--2.png", "Completed"},
};

// Sets only font and colour; the caller must still add the constraints that place the label.
std::shared_ptr<plat::ui::Label> cellLabel(plat::ui::View& parent, double fontSize, const Color& colour)
{
    auto label = std::make_shared<plat::ui::Label>();
    label->setFont(BQLanguage::fontOfSize(fontSize));
    label->setTextColor(colour);
    layout::addConstrained(parent, label);
    return label;
}

// Lays the window over the given view first and builds its contents second. A null view means
// nothing to open, and a null initSubViews means the window fills itself.
void placeWindow(plat::ui::View& over, const BQServiceOnlineMakers::Window& window)
{
    if (!window.view) {
        return;
    }
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*window.view, &over);
    if (window.initSubViews) {
        window.initSubViews();
    }
}

} // namespace

namespace {

// The default windows. The form needs its initSubViews called once it is placed, so the maker
// hands that call along with the view.
BQServiceOnlineMakers sdkMakers()
{
    BQServiceOnlineMakers makers;
    makers.newQuestion = [] {
        auto form = BQNewQuestionView::create();
        return BQServiceOnlineMakers::Window{form, whileAlive(*form, &BQNewQuestionView::initSubViews)};
    };
    makers.dialogue = [](const std::string& questionId, const std::string& status) {
        // The dialogue builds itself once its first records come.
        return BQServiceOnlineMakers::Window{BQServiceDialogueView::initWithQpidAndStatus(questionId, status), nullptr};
    };
    return makers;
}

} // namespace

// The makers are created at the first call and returned by reference, so an assignment through it
// changes what later taps open, until reset() puts the defaults back.
BQServiceOnlineMakers& BQServiceOnlineMakers::shared()
{
    static BQServiceOnlineMakers makers = sdkMakers();
    return makers;
}

void BQServiceOnlineMakers::reset()
{
    shared() = sdkMakers();
}

// Builds the row from the back forwards: card and bottom border, then the mark, the number, the
// title and the time. Later views are constrained to earlier ones, so the order matters.
BQServiceOnlineCell::BQServiceOnlineCell(std::string reuseIdentifier)
    : plat::ui::TableViewCell(plat::ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
{
    _margin = scaled(10);
    plat::ui::View& content = *contentView();

    _card = std::make_shared<plat::ui::View>();
    _card->setBackgroundColor(Color::rgb255(245, 245, 245));
    layout::addConstrained(content, _card);
    content.addConstraint(equal(*_card, Attribute::Left, &content, Attribute::Left));
    content.addConstraint(equal(*_card, Attribute::Right, &content, Attribute::Right));
    content.addConstraint(equal(*_card, Attribute::Bottom, &content, Attribute::Bottom));
    // Only the top edge is inset, which leaves a gap of one margin between neighbouring cards.
    content.addConstraint(equal(*_card, Attribute::Top, &content, Attribute::Top, _margin));
    auto border = std::make_shared<plat::ui::View>();
    border->setBackgroundColor(Color::rgb255(212, 212, 212));
    layout::addConstrained(content, border);
    content.addConstraint(equal(*border, Attribute::Left, &content, Attribute::Left));
    content.addConstraint(equal(*border, Attribute::Right, &content, Attribute::Right));
    content.addConstraint(equal(*border, Attribute::Bottom, &content, Attribute::Bottom));
    border->addConstraint(equalTo(*border, Attribute::Height, scaled(2.5)));

    _markView = std::make_shared<plat::ui::ImageView>();
    layout::addConstrained(content, _markView);
    content.addConstraint(equal(*_markView, Attribute::Left, &content, Attribute::Left, _margin));
    content.addConstraint(equal(*_markView, Attribute::Top, _card.get(), Attribute::Top, _margin));
    // Both sizes start at 0 and are kept as members, because showMark changes their constants
    // whenever the state changes.
    _markWidth = equalTo(*_markView, Attribute::Width, 0);
    _markHeight = equalTo(*_markView, Attribute::Height, 0);
    _markView->addConstraint(_markWidth);
    _markView->addConstraint(_markHeight);
    _markTitleLabel = std::make_shared<plat::ui::Label>();
    _markTitleLabel->setFont(BQLanguage::fontSizeCHENINTHKO(14, 10, 9, 14, 14));
    _markTitleLabel->setTextColor(Color::white());
    layout::addConstrained(content, _markTitleLabel);
    content.addConstraint(equal(*_markTitleLabel, Attribute::CenterX, _markView.get(), Attribute::CenterX));
    content.addConstraint(equal(*_markTitleLabel, Attribute::CenterY, _markView.get(), Attribute::CenterY));
    // Must follow the label and the two size constraints, since showMark writes to all of them. It
    // gives the cell a mark even if setStatus is never called.
    showMark(kMarkStates[0].picture, kMarkStates[0].key);

    _numberMark = layout::addPictureView(content, BQImageCenter::imagesNamedFromCustomBundle("inf.png"));
    content.addConstraint(equal(*_numberMark, Attribute::Left, &content, Attribute::Left, _margin));
    content.addConstraint(equal(*_numberMark, Attribute::Bottom, &content, Attribute::Bottom, -_margin));
    _numberLabel = cellLabel(content, 10, Color::rgb255(85, 133, 186));
    _numberLabel->setText("1");
    content.addConstraint(equal(*_numberLabel, Attribute::Left, _numberMark.get(), Attribute::Right, _margin / 2));
    content.addConstraint(equal(*_numberLabel, Attribute::CenterY, _numberMark.get(), Attribute::CenterY));

    _titleLabel = cellLabel(content, 14, Color::rgb255(96, 96, 96));
    _titleLabel->setNumberOfLines(2);
    // The titles of all rows start in one column, 1.5 margins past the
    // widest mark a state can show in this language: a mark that grows with
    // its text pushes no title of its own out of line.
    double column = 0;
    // With mark widths of 40, 52 and 46 and a margin of 10, column becomes 52 and the title starts
    // 67 from the mark's left edge. Measuring from the left edge, not the right, keeps the title
    // still when showMark changes the width.
    for (const MarkState& state : kMarkStates) {
        column = std::max(column, markWidth(BQImageSize::imageSizeNamed(state.picture).width,
                                            BQLanguage::languageStringWithKey(state.key)));
    }
    content.addConstraint(
        equal(*_titleLabel, Attribute::Left, _markView.get(), Attribute::Left, column + _margin * 1.5));
    content.addConstraint(equal(*_titleLabel, Attribute::Right, &content, Attribute::Right, -_margin));
    content.addConstraint(equal(*_titleLabel, Attribute::Top, _card.get(), Attribute::Top, _margin));

    _timeLabel = cellLabel(content, 11, Color::rgb255(176, 176, 176));
    _timeLabel->setTextAlignment(plat::ui::TextAlignment::Right);
    content.addConstraint(equal(*_timeLabel, Attribute::Left, _numberLabel.get(), Attribute::Right, _margin));
    content.addConstraint(equal(*_timeLabel, Attribute::Right, &content, Attribute::Right, -_margin));
    content.addConstraint(equal(*_timeLabel, Attribute::Bottom, &content, Attribute::Bottom, -_margin / 2));
}

// A text wider than its picture (Thai, Chinese) widens the mark to hold it
// whole with half a margin either side; a text that fits leaves the mark at
// its picture's width.
double BQServiceOnlineCell::markWidth(double pictureWidth, const std::string& text) const
{
    // Measures with the label's own font, so that font has to be set before the first call.
    return BQTextMark::width(pictureWidth, text, _markTitleLabel->font(), _margin);
}

// The state picture with its text over its middle.
void BQServiceOnlineCell::showMark(const std::string& picture, const std::string& key)
{
    auto image = BQImageCenter::imagesNamedFromCustomBundle(picture);
    const std::string text = BQLanguage::languageStringWithKey(key);
    _markView->setImage(BQTextMark::picture(image));
    // Only the width depends on the text; the height is the picture's alone.
    _markWidth->setConstant(markWidth(BQImageSize::getImageWidth(image), text));
    _markHeight->setConstant(BQImageSize::getImageHeight(image));
    _markTitleLabel->setText(text);
    _markPicture = picture;
}

void BQServiceOnlineCell::setTitleString(const std::string& title)
{
    _titleLabel->setText(title);
}

void BQServiceOnlineCell::setTimeString(const std::string& milliseconds)
{
    _timeLabel->setText(BQLanguage::languageStringWithKey("LastReply") + "/" +
                        BQPublicFunction::dateFromTimestamp(milliseconds));
}

void BQServiceOnlineCell::setNumberString(const std::string& number)
{
    _numberLabel->setText(number);
}

// Keeps the status text as given and looks up its number: "2" selects "kefu--2.png" and the
// "Completed" text. A number not in kMarkStates leaves the current mark in place.
void BQServiceOnlineCell::setStatus(const std::string& status)
{
    _status = status;
    const int64_t number = Value(status).integerValue();
    for (const MarkState& state : kMarkStates) {
        if (state.status == number) {
            showMark(state.picture, state.key);
        }
    }
}

// Autoresizing is turned off because addTipsView places the view with constraints, and constraints
// derived from the mask would conflict with them.
std::shared_ptr<BQTipsView> BQTipsView::create()
{
    auto tips = std::make_shared<BQTipsView>();
    tips->setTranslatesAutoresizingMaskIntoConstraints(false);
    return tips;
}

void BQTipsView::initSubviews()
{
    const std::string area = BQLanguage::languageArea();
    // The picture is chosen by language area: "th" gives "tips_th.png", and an empty area falls
    // back to "tips_en.png".
    _pictureName = "tips_" + (area.empty() ? std::string("en") : area) + ".png";
    auto picture = std::make_shared<plat::ui::ImageView>(BQImageCenter::imagesNamedFromCustomBundle(_pictureName));
    layout::addConstrained(*this, picture);
    layout::pinEdges(*picture, *this, *this);
    // The view owns the button and the button its handler, so a strong pointer here would form a
    // cycle and keep the view alive. The cast below is valid because the pointer comes from this
    // very BQTipsView.
    std::weak_ptr<View> weakSelf = weak_from_this();
    _closeButton = BQViewLayoutConstraint::addCloseButtonWithTargetAction(*this, this, [weakSelf] {
        if (auto self = weakSelf.lock()) {
            static_cast<BQTipsView&>(*self).closeFromSuperview();
        }
    });
}

void BQTipsView::closeFromSuperview()
{
    removeFromSuperview();
}

// Adds the frame and the back button only; nothing is requested until initSubViews is called.
std::shared_ptr<BQServiceOnlineView> BQServiceOnlineView::create()
{
    auto window = std::make_shared<BQServiceOnlineView>();
    window->_margin = scaled(10);
    BQViewLayoutConstraint::addWhiteWindowFrame(*window, BQLanguage::languageStringWithKey("OnlineService"),
                                                whileAlive(*window, &BQServiceOnlineView::close));
    return window;
}

// The spinner stays until handleReply hides it. The write button is added before the request, so a
// question can be written without waiting for the list.
void BQServiceOnlineView::initSubViews()
{
    BQViewLayoutConstraint::showActivity(*this);
    addWriteButton();
    getQuestionListData();
}

void BQServiceOnlineView::addWriteButton()
{
    _writeButton = BQViewLayoutConstraint::addWriteButtonWithTargetAction(
        *this, this, whileAlive(*this, &BQServiceOnlineView::writeButtonAction));
}

// Fetches the list again without showing the spinner; an existing table stays visible and is
// reloaded when the new list arrives.
void BQServiceOnlineView::updateData()
{
    getQuestionListData();
}

void BQServiceOnlineView::getQuestionListData()
{
    // The session is kept so that close() and writeButtonAction can cancel it.
    _listSession = BQURLSession::sessionWithRequestComplete(BQRequest::questionListRequest(),
                                                            whileAlive(*this, &BQServiceOnlineView::handleReply));
}

// Takes the result of each list request. A null reply means the request failed, and even then
// error may be null, so both are checked before use.
void BQServiceOnlineView::handleReply(const Value* reply, const plat::Error* error)
{
    // Done before any branching, so the spinner goes away whatever the outcome.
    BQViewLayoutConstraint::hideActivity(*this);
    // The reply goes through redactValue before it is logged, and the text is only put together
    // while the debug log is on.
    if (BQDebugLog::isOn()) {
        BQDebugLog::write("-[BQServiceOnlineView getQuestionListData]",
                          reply != nullptr ? BQRedaction::redactValue(*reply).description()
                                           : (error != nullptr ? error->localizedDescription() : std::string()));
    }
    // Needs the window to be owned by a shared_ptr, as create() arranges. The weak pointer lets
    // the prompt and the posted work below find the window gone instead of prolonging its life.
    std::weak_ptr<BQServiceOnlineView> weakSelf = std::static_pointer_cast<BQServiceOnlineView>(shared_from_this());
    if (reply == nullptr) {
        // The prompt's text is the error's domain, or none without an error. Only the retry choice
        // sends the request again; any other leaves the window as it is.
        auto prompt = BQContactView::initWithTitle(error != nullptr ? Text(error->domain) : std::nullopt);
        prompt->showWithRetry([weakSelf](int choice) {
            auto self = weakSelf.lock();
            if (self && choice == BQContactView::kRetry) {
                self->getQuestionListData();
            }
        });
        return;
    }
    const Value* code = reply->find("code");
    // A reply without "code" counts as 0 and so ends in the message branch.
    const int64_t number = code != nullptr ? code->integerValue() : 0;
    if (number == kListGiven) {
        const Value* data = reply->find("data");
        // Data that is missing or not an array becomes an empty array, so the table's methods can
        // rely on having one.
        _listArray = data != nullptr && data->isArray() ? *data : Value(Value::Array());
        // The list is stored at once, but the table is touched in a later turn of the main loop.
        // By then the window may be gone, hence the lock. The first list creates the table and
        // later ones reload it, so there is never a second table.
        plat::MainLoop::post([weakSelf] {
            if (auto self = weakSelf.lock()) {
                if (self->_tableView) {
                    self->_tableView->reloadData();
                } else {
                    self->addTableView();
                }
            }
        });
    } else if (number == kNoQuestions) {
        plat::MainLoop::post(whileAlive(*this, &BQServiceOnlineView::addTipsView));
    } else {
        // A "message" that is a string is used as it is; anything else is shown through
        // descriptionOf.
        const Text message = reply->findString("message") != nullptr ? Text(*reply->findString("message"))
                                                                     : Text(descriptionOf(reply->find("message")));
        BQAlertView::showSoonWhileAlive(*this, message);
    }
}

void BQServiceOnlineView::close()
{
    // No session exists before initSubViews has run, so the pointer is tested first.
    if (_listSession) {
        _listSession->cancelSession();
    }
    removeFromSuperview();
}

// Stops loading the list before the form covers it, and hides the spinner here instead of leaving
// that to handleReply. This happens even when no maker is installed and no form opens.
void BQServiceOnlineView::writeButtonAction()
{
    if (_listSession) {
        BQViewLayoutConstraint::hideActivity(*this);
        _listSession->cancelSession();
    }
    const auto& maker = BQServiceOnlineMakers::shared().newQuestion;
    if (!maker) {
        plat::log("BQServiceOnlineView: no new-question form is installed");
        return;
    }
    placeWindow(*this, maker());
}

void BQServiceOnlineView::addTableView()
{
    // Relies on _listArray being set already, since the table takes its row count from it.
    _tableView = BQViewLayoutConstraint::addContentTableView(*this, sharedWindow(), sharedWindow(), _margin);
}

void BQServiceOnlineView::addTipsView()
{
    auto tips = BQTipsView::create();
    tips->initSubviews();
    addSubview(tips);
    // Pinning comes after addSubview, because constraints between two views need them to be in the
    // same hierarchy.
    layout::pinEdges(*tips, *this, *this);
}

int BQServiceOnlineView::rowCount()
{
    return static_cast<int>(_listArray.arrayItems().size());
}

std::optional<double> BQServiceOnlineView::heightOfRow(int)
{
    // Content size divided by 3.6: 360 gives rows of 100.
    return BQViewLayoutConstraint::contentViewSize() / 3.6;
}

std::shared_ptr<plat::ui::TableViewCell> BQServiceOnlineView::cellForRow(plat::ui::TableView& table, int row)
{
    // The rows open a dialogue when tapped, so cells are made with a gray selection style.
    auto cell = rowCell<BQServiceOnlineCell>(table, row, [](const std::string& identifier) {
        auto made = std::make_shared<BQServiceOnlineCell>(identifier);
        made->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::Gray);
        return made;
    });
    const Value* entry = entryAt(_listArray.arrayItems(), row);
    // Without a record for this row the cell is returned with whatever it already shows.
    if (entry == nullptr) {
        return cell;
    }
    const Value& record = *entry;
    cell->setTitleString(descriptionOf(record.find("title")));
    // "anwserNum" here and "lastAnserTime" below are the reply's own keys; correcting their
    // spelling would make the lookups miss.
    cell->setNumberString(descriptionOf(record.find("anwserNum")));
    const Value* last = record.find("lastAnserTime");
    // A question without a last reply time shows its creation time instead, behind the same
    // "LastReply" word. The fallback depends on the field being absent, not on its being empty.
    cell->setTimeString(last != nullptr ? descriptionOf(last) : descriptionOf(record.find("createTime")));
    cell->setStatus(descriptionOf(record.find("status")));
    return cell;
}

// Finds the record by row index in the same _listArray that filled the table, and ignores a row
// without one.
void BQServiceOnlineView::didSelectRow(plat::ui::TableView&, int row)
{
    const Value* entry = entryAt(_listArray.arrayItems(), row);
    if (entry == nullptr) {
        return;
    }
    const Value& record = *entry;
    const auto& maker = BQServiceOnlineMakers::shared().dialogue;
    if (!maker) {
        plat::log("BQServiceOnlineView: no question dialogue is installed");
        return;
    }
    // The dialogue gets the status as it was when the list was fetched. That decides whether it
    // opens read-only, as status "2" does.
    placeWindow(*this, maker(descriptionOf(record.find("gqid")), descriptionOf(record.find("status"))));
}

} // namespace cv
