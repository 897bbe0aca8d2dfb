/*
 * Lets the user pick a game server and hands the choice to the window's owner. The window builds
 * two child views, a grid paged by tens and a row fed from "nearestServerList", then requests the
 * lists and passes the records down. A tap finds its record through the button's tag, which is an
 * index into the list on show, so records and buttons have to be replaced together. A status other
 * than 0 means open: the record becomes the current server, the owner's callback runs and the
 * window closes. Status 0 brings up a maintenance notice instead.
 */
#include "ServerList/BQServerListView.h"

#include <algorithm>
#include <optional>

#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Log/BQLogHandle.h"
#include "Views/BQAlertView.h"
#include "Views/BQContactView.h"
#include "Views/BQTapAction.h"

namespace cv {

using namespace layout;
using plat::ui::Button;
using plat::ui::ControlEvent;
using plat::ui::ControlState::Normal;
using plat::ui::ControlState::Selected;

namespace {

plat::ui::Font twelvePoints()
{
    return BQLanguage::fontOfSize(12);
}

Color borderGrey()
{
    return Color::rgb255(221, 221, 221, 221);
}

Color orange()
{
    return Color::rgb255(254, 163, 53);
}

// The record's "status" as a number (a text read as one); nothing when the
// record has none.
std::optional<long long> statusOf(const Value& record)
{
    const Value* status = record.find("status");
    if (status == nullptr || !(status->isNumber() || status->isString())) {
        return std::nullopt;
    }
    return static_cast<long long>(status->integerValue());
}

// A record without a readable "serverName" gives an empty title, so its button still appears and
// keeps its place in the grid.
std::string nameOf(const Value& record)
{
    return textOf(record.find("serverName")).value_or(std::string());
}

// The choice of an open server: it becomes the current one and the owner
// hears the login record that now carries it.
void chooseServer(const Value& record, const BQSLContentView::Callback& callback)
{
    // Stored before the callback, because the login record is read back afterwards and has to
    // contain this choice. With no login record the owner receives an empty dictionary.
    BQUserInfoCenter::setCurrentUserServerInfo(record);
    if (callback) {
        callback(BQUserInfoCenter::getCurrentUserInfo().value_or(Value::dict({})));
    }
}

void showMaintenance(View& over, const std::string& text)
{
    BQAlertView::initWithTitle(text)->showInView(&over);
}

} // namespace

// --- BQServerButton ------------------------------------------------------

std::shared_ptr<BQServerButton> BQServerButton::buttonWithType(plat::ui::ButtonType type)
{
    auto button = std::make_shared<BQServerButton>(type);
    // The size comes from the "normal" image whatever key is set later, so all tiles share one
    // size. The origin stays at 0,0 until the caller places the button.
    const plat::Size size = BQImageSize::imageSizeNamed("server-normal.png");
    button->setFrame(plat::Rect{{0, 0}, size});
    button->setTitleColor(Color::black(), Normal);
    button->titleLabel().setFont(twelvePoints());
    return button;
}

void BQServerButton::setServerName(const std::string& name)
{
    _serverName = name;
    setTitle(name, Normal);
}

// The key is the middle of the image name: "hot" loads "server-hot.png". Setting the same key
// again returns before the image lookup.
void BQServerButton::setButtonType_Key(const std::string& key)
{
    if (key == _buttonTypeKey) {
        return;
    }
    _buttonTypeKey = key;
    setBackgroundImage(BQImageCenter::imagesNamedFromCustomBundle("server-" + key + ".png"), Normal);
}

// True means the server is open and hides the mask; false shows it. The mask is built on the first
// call and reused afterwards, taking the button's size at that moment, so the button must have its
// size before this is called.
void BQServerButton::setServerMaintenanceWithState(bool open)
{
    _isMaintenance = open;
    if (!_maskView) {
        _maskView = std::make_shared<plat::ui::Label>();
        _maskView->setFrame(plat::Rect{{0, 0}, frame().size});
        _maskView->setBackgroundColor(Color{0.0, 0.0, 0.0, 0.7});
        _maskView->setText(BQLanguage::languageStringWithKey("maintaining"));
        _maskView->setTextColor(orange());
        _maskView->setFont(plat::ui::Font::system(10));
        _maskView->setTextAlignment(plat::ui::TextAlignment::Center);
        _maskView->setCornerRadius(5);
        _maskView->setClipsToBounds(true);
        // Taps go through to the button, which shows the notice.
        _maskView->setUserInteractionEnabled(false);
        addSubview(_maskView);
    }
    _maskView->setHidden(open);
}

// --- BQSLContentView -----------------------------------------------------

std::shared_ptr<BQSLContentView> BQSLContentView::initWithCompletion(Callback callback)
{
    auto view = std::make_shared<BQSLContentView>();
    view->_callback = std::move(callback);
    // Built here and not in a constructor, because build() calls shared_from_this(), which works
    // only once a shared_ptr owns the view.
    view->build();
    return view;
}

void BQSLContentView::build()
{
    setBackgroundColor(Color::rgb255(245, 243, 244));
    setBorderWidth(0.5);
    setBorderColor(borderGrey());

    _categoryView = std::make_shared<View>();
    layout::addConstrained(*this, _categoryView);
    addConstraint(equal(*_categoryView, Attribute::Left, this, Attribute::Left));
    addConstraint(equal(*_categoryView, Attribute::Top, this, Attribute::Top));
    addConstraint(equal(*_categoryView, Attribute::Bottom, this, Attribute::Bottom));
    // The column's width is repeated as the content width of the scroll view in refreshListView;
    // change both together, or the group list may scroll sideways.
    _categoryView->addConstraint(equalTo(*_categoryView, Attribute::Width, scaled(72.5)));

    _recommendBtn = Button::buttonWithType(plat::ui::ButtonType::Custom);
    // This tag shares _clickButtonTag with the group numbers, which count up from 0, so its value
    // must not be one a group can have.
    _recommendBtn->setTag(kRecommendTag);
    _recommendBtn->setBackgroundColor(orange());
    _recommendBtn->setTitle(BQLanguage::languageStringWithKey("Recommend"), Normal);
    _recommendBtn->setTitleColor(Color::white(), Normal);
    _recommendBtn->titleLabel().setFont(twelvePoints());
    _recommendBtn->setBorderWidth(0.5);
    _recommendBtn->setBorderColor(borderGrey());
    layout::addConstrained(*_categoryView, _recommendBtn);
    _categoryView->addConstraint(equal(*_recommendBtn, Attribute::Left, _categoryView.get(), Attribute::Left));
    _categoryView->addConstraint(equal(*_recommendBtn, Attribute::Right, _categoryView.get(), Attribute::Right));
    _categoryView->addConstraint(equal(*_recommendBtn, Attribute::Top, _categoryView.get(), Attribute::Top));
    _recommendBtn->addConstraint(equalTo(*_recommendBtn, Attribute::Height, scaled(35)));
    // The view owns its buttons, so a tap handler holding the view strongly would form a cycle and
    // neither would be freed. The handlers therefore receive a weak pointer.
    std::weak_ptr<BQSLContentView> weakSelf = std::static_pointer_cast<BQSLContentView>(shared_from_this());
    onTapCall(*_recommendBtn, this, weakSelf, &BQSLContentView::clickedRecommendButton);

    _listsView = std::make_shared<plat::ui::ScrollView>();
    _listsView->setBackgroundColor(Color::white());
    _listsView->setShowsVerticalScrollIndicator(false);
    _listsView->setShowsHorizontalScrollIndicator(false);
    layout::addConstrained(*_categoryView, _listsView);
    _categoryView->addConstraint(equal(*_listsView, Attribute::Left, _categoryView.get(), Attribute::Left));
    _categoryView->addConstraint(equal(*_listsView, Attribute::Right, _categoryView.get(), Attribute::Right));
    _categoryView->addConstraint(equal(*_listsView, Attribute::Top, _recommendBtn.get(), Attribute::Bottom));
    _categoryView->addConstraint(equal(*_listsView, Attribute::Bottom, _categoryView.get(), Attribute::Bottom));

    _serversView = std::make_shared<View>();
    layout::addConstrained(*this, _serversView);
    addConstraint(equal(*_serversView, Attribute::Left, _categoryView.get(), Attribute::Right));
    addConstraint(equal(*_serversView, Attribute::Right, this, Attribute::Right));
    addConstraint(equal(*_serversView, Attribute::Top, this, Attribute::Top));
    addConstraint(equal(*_serversView, Attribute::Bottom, this, Attribute::Bottom));
}

void BQSLContentView::setServerList(std::vector<Value> servers)
{
    // The second condition matters on the first call: an empty list equals the initial empty
    // _serverList, and without it neither the group button nor the recommended selection would be
    // set up.
    if (servers == _serverList && !_groupButtons.empty()) {
        return;
    }
    _serverList = std::move(servers);
    refreshUI();
}

// The first refresh opens on the recommended servers. Later ones keep the tag the user last chose
// and redraw that page from the new records.
void BQSLContentView::refreshUI()
{
    refreshListView();
    if (_clickButtonTag == kNoGroupShown) {
        _clickButtonTag = kRecommendTag;
        _recommendBtn->setSelected(true);
    }
    refreshServerViewWithTag(_clickButtonTag);
}

void BQSLContentView::refreshListView()
{
    for (const auto& button : _groupButtons) {
        button->removeFromSuperview();
    }
    _groupButtons.clear();
    // The size is made signed before subtracting, since an unsigned 0 - 1 would wrap. 25 servers
    // give 24 / 10 + 1 = 3 groups, 30 also give 3, and an empty list gives -1 / 10 + 1 = 1, so one
    // group button is still shown.
    const int groups = (static_cast<int>(_serverList.size()) - 1) / 10 + 1;
    auto normal = BQImageCenter::imagesNamedFromCustomBundle("server-list_normal.png");
    const double width = BQImageSize::getImageWidth(normal);
    const double height = BQImageSize::getImageHeight(normal) + scaled(0.5);
    std::weak_ptr<BQSLContentView> weakSelf = std::static_pointer_cast<BQSLContentView>(shared_from_this());
    // Counts down so that the group with the highest numbers stands on top. The row is the number
    // of buttons made so far: with 3 groups, group 2 gets row 0 and group 0 gets row 2.
    for (int group = groups - 1; group >= 0; --group) {
        const double row = static_cast<double>(_groupButtons.size());
        auto button = Button::buttonWithType(plat::ui::ButtonType::Custom);
        button->setTag(group);
        button->setBackgroundImage(normal, Normal);
        button->setBackgroundImage(BQImageCenter::imagesNamedFromCustomBundle("server-list_select.png"), Selected);
        // The label covers the full ten even when the group is partly filled: with 25 servers,
        // group 2 reads "21-30".
        button->setTitle(std::to_string(10 * group + 1) + "-" + std::to_string(10 * group + 10), Normal);
        button->setTitleColor(Color::black(), Normal);
        button->titleLabel().setFont(twelvePoints());
        // Rows advance by 35 and start half a unit higher, at -0.5, 34.5, 69.5 before scaling,
        // while the button is half a unit taller than its image to make up for the shift.
        button->setFrame(plat::Rect{{0, scaled(35 * row - 0.5)}, {width, height}});
        onTapCall(*button, this, weakSelf, &BQSLContentView::clickedListButton);
        _listsView->addSubview(button);
        _groupButtons.push_back(std::move(button));
    }
    // One step of 35 per group, so 3 groups need 105 before scaling. The 35 must match the row
    // step used for the button frames above.
    const double wanted = scaled(35) * groups;
    if (_listsView->contentSize().height < wanted) {
        _listsView->setContentSize(plat::Size{scaled(72.5), wanted});
    }
}

// Takes the end of the list, last record first: 25 servers give indices 24 and 23, one server
// gives one record, an empty list gives none. These are copies in a new vector, so the tags of
// recommended tiles are 0 and 1, not positions in _serverList.
std::vector<Value> BQSLContentView::recommendedServers() const
{
    std::vector<Value> out;
    if (!_serverList.empty()) {
        out.push_back(_serverList.back());
    }
    if (_serverList.size() >= 2) {
        out.push_back(_serverList[_serverList.size() - 2]);
    }
    return out;
}

// Answers the list that the tags of the tiles on show refer to. For the recommended page the
// result refers to the caller's vector, which must therefore outlive it; for a group it is
// _serverList itself.
const std::vector<Value>& BQSLContentView::recordsShown(std::vector<Value>& recommended) const
{
    if (_clickButtonTag == kRecommendTag) {
        recommended = recommendedServers();
        return recommended;
    }
    return _serverList;
}

// Replaces the tiles with those of the given page. A later tap is resolved through
// _clickButtonTag, not through this argument, so callers set that field first and pass the same
// value; otherwise a tile would select a record from another list.
void BQSLContentView::refreshServerViewWithTag(int tag)
{
    for (const auto& button : _serverButtons) {
        button->removeFromSuperview();
    }
    _serverButtons.clear();

    // Grid positions with the record index each shows.
    std::vector<size_t> indices;
    std::vector<Value> recommended;
    if (tag == kRecommendTag) {
        recommended = recommendedServers();
        for (size_t i = 0; i < recommended.size(); ++i) {
            indices.push_back(i);
        }
    } else if (tag >= 0 && !_serverList.empty()) {
        // Group 2 of 25 servers runs from 20 to min(29, 24) = 24 and is shown as 24, 23, 22, 21,
        // 20. A group that starts past the end of the list gives last < first, and the loop adds
        // nothing.
        const long long first = 10LL * tag;
        const long long last = std::min<long long>(first + 9, static_cast<long long>(_serverList.size()) - 1);
        for (long long index = last; index >= first; --index) {
            indices.push_back(static_cast<size_t>(index));
        }
    }
    const std::vector<Value>& records = tag == kRecommendTag ? recommended : _serverList;
    std::weak_ptr<BQSLContentView> weakSelf = std::static_pointer_cast<BQSLContentView>(shared_from_this());
    for (size_t position = 0; position < indices.size(); ++position) {
        const Value& record = records[indices[position]];
        auto button = BQServerButton::buttonWithType(plat::ui::ButtonType::Custom);
        button->setTag(static_cast<int>(indices[position]));
        button->setServerName(nameOf(record));
        std::string key = "normal";
        if (tag == kRecommendTag) {
            // The recommended page has at most two tiles: the last record of the list gets the
            // "new" image, the one before it "hot".
            key = position == 0 ? "new" : "hot";
        }
        button->setButtonType_Key(key);
        // A record without a status counts as 0 here, so its tile is masked like one under
        // maintenance.
        button->setServerMaintenanceWithState(statusOf(record).value_or(0) != 0);
        plat::Rect frame = button->frame();
        // Two columns, at x 10 and 132, with rows 42 apart. The position is halved as an integer:
        // position 3 gives row 1 and the right column, so x 132 and y 52 before scaling.
        frame.origin = plat::Point{scaled(position % 2 == 0 ? 10 : 132), scaled(42.0 * (position / 2) + 10)};
        button->setFrame(frame);
        onTapCall(*button, this, weakSelf, &BQSLContentView::selectServerAction);
        _serversView->addSubview(button);
        _serverButtons.push_back(std::move(button));
    }
}

void BQSLContentView::clickedRecommendButton()
{
    if (_clickButtonTag == kRecommendTag || _recommendBtn->isSelected()) {
        return;
    }
    // At most one group button is selected at a time, which is why the search can stop at the
    // first one found.
    for (const auto& button : _groupButtons) {
        if (button->isSelected()) {
            button->setSelected(false);
            break;
        }
    }
    _recommendBtn->setSelected(true);
    _clickButtonTag = kRecommendTag;
    refreshServerViewWithTag(_clickButtonTag);
}

void BQSLContentView::clickedListButton(Button& button)
{
    if (button.tag() == _clickButtonTag || button.isSelected()) {
        return;
    }
    button.setSelected(true);
    _clickButtonTag = button.tag();
    _recommendBtn->setSelected(false);
    for (const auto& other : _groupButtons) {
        // The tapped button is already selected at this point, so it has to be skipped; otherwise
        // the loop could clear it and stop before reaching the previous one.
        if (other.get() != &button && other->isSelected()) {
            other->setSelected(false);
            break;
        }
    }
    refreshServerViewWithTag(_clickButtonTag);
}

void BQSLContentView::selectServerAction(Button& button)
{
    std::vector<Value> recommended;
    const std::vector<Value>& records = recordsShown(recommended);
    // Guards the lookup by tag, since the index is only valid for the list on show.
    if (button.tag() < 0 || static_cast<size_t>(button.tag()) >= records.size()) {
        return;
    }
    // A copy: the callback closes the window and this view with it.
    const Value record = records[static_cast<size_t>(button.tag())];
    // No status is not the same as 0 here: the tap is ignored, without a notice.
    const std::optional<long long> status = statusOf(record);
    if (!status) {
        return;
    }
    if (*status == 0) {
        // The record's own notice is preferred; a missing or empty one falls back to the general
        // maintenance text.
        const Text notice = textOf(record.find("repairNoticeContext"));
        showMaintenance(*this,
                        notice && !notice->empty() ? *notice : BQLanguage::languageStringWithKey("servermaintenance"));
        return;
    }
    // Copied for the same reason as the record: the function object must stay alive while it runs,
    // even if the view holding it is released.
    const Callback callback = _callback;
    chooseServer(record, callback);
    // Reached only for an open server, after the owner has been told; the maintenance and
    // no-status cases have returned by now.
    BQLogHandle::recordUserActivityType(kActivityServerChosen);
}

// --- BQSLHistoryView -----------------------------------------------------

std::shared_ptr<BQSLHistoryView> BQSLHistoryView::initWithCompletion(Callback callback)
{
    auto view = std::make_shared<BQSLHistoryView>();
    view->_callback = std::move(callback);
    view->_historyLabel = std::make_shared<plat::ui::Label>();
    view->_historyLabel->setText(BQLanguage::languageStringWithKey("History"));
    view->_historyLabel->setTextColor(Color::black());
    view->_historyLabel->setTextAlignment(plat::ui::TextAlignment::Center);
    view->_historyLabel->setFont(twelvePoints());
    layout::addConstrained(*view, view->_historyLabel);
    view->addConstraint(equal(*view->_historyLabel, Attribute::Left, view.get(), Attribute::Left));
    view->addConstraint(equal(*view->_historyLabel, Attribute::CenterY, view.get(), Attribute::CenterY));
    view->_historyLabel->addConstraint(equalTo(*view->_historyLabel, Attribute::Width, scaled(85)));
    return view;
}

// Rebuilds the row on each call without comparing lists. The tags are positions in _historyAry, so
// the old buttons are removed before the records are replaced.
void BQSLHistoryView::setHistoryAry(std::vector<Value> servers)
{
    for (const auto& button : _serverButtons) {
        button->removeFromSuperview();
    }
    _serverButtons.clear();
    _historyAry = std::move(servers);
    std::weak_ptr<BQSLHistoryView> weakSelf = std::static_pointer_cast<BQSLHistoryView>(shared_from_this());
    for (size_t i = 0; i < _historyAry.size(); ++i) {
        const Value& record = _historyAry[i];
        auto button = BQServerButton::buttonWithType(plat::ui::ButtonType::Custom);
        const plat::Size size = button->frame().size;
        button->setTag(static_cast<int>(i));
        button->setServerName(nameOf(record));
        button->setButtonType_Key("normal");
        button->setServerMaintenanceWithState(statusOf(record).value_or(0) != 0);
        layout::addConstrained(*this, button);
        // The first tile starts 5 after the label and each further one moves by its own width plus
        // 10. The gaps are scaled, whereas the width is used as the button reports it: for width
        // w, tile 2 starts at scaled(5) + 2 * (scaled(10) + w).
        addConstraint(equal(*button, Attribute::Left, _historyLabel.get(), Attribute::Right,
                            scaled(5) + static_cast<double>(i) * (scaled(10) + size.width)));
        addConstraint(equal(*button, Attribute::CenterY, this, Attribute::CenterY));
        // The two constraints above fix only the position, so the size read from the button's
        // frame is given as constraints too.
        layout::setSize(*button, size.width, size.height);
        onTapCall(*button, this, weakSelf, &BQSLHistoryView::selectServerAction);
        _serverButtons.push_back(std::move(button));
    }
}

// Follows the rules of the grid's tap: no status is ignored, 0 shows a notice, anything else is
// chosen. The notice here is the general text, whatever the record contains.
void BQSLHistoryView::selectServerAction(Button& button)
{
    if (button.tag() < 0 || static_cast<size_t>(button.tag()) >= _historyAry.size()) {
        return;
    }
    // Record and callback are both copied, because choosing closes the window while this method is
    // still running.
    const Value record = _historyAry[static_cast<size_t>(button.tag())];
    const std::optional<long long> status = statusOf(record);
    if (!status) {
        return;
    }
    if (*status == 0) {
        showMaintenance(*this, BQLanguage::languageStringWithKey("servermaintenance"));
        return;
    }
    const Callback callback = _callback;
    chooseServer(record, callback);
}

// --- BQServerListView ----------------------------------------------------

std::shared_ptr<BQServerListView> BQServerListView::create()
{
    return std::make_shared<BQServerListView>();
}

BQRealManager::Window BQServerListView::windowMaker(Callback callback)
{
    auto window = create();
    window->setCallback(std::move(callback));
    // The view is handed over with its build step instead of being built here, so creating the
    // window sends no request; that happens when initSubViews runs.
    return BQRealManager::Window{window, whileAlive(*window, &BQServerListView::initSubViews)};
}

void BQServerListView::initSubViews()
{
    std::weak_ptr<BQServerListView> weakSelf = std::static_pointer_cast<BQServerListView>(shared_from_this());
    _backButton = BQViewLayoutConstraint::addWhiteWindowFrame(*this, BQLanguage::languageStringWithKey("Chooseserver"),
                                                              whileAlive(*this, &BQServerListView::backButtonAction));

    // The closing block of both views: the owner hears the choice, then
    // every window closes.
    auto closing = [weakSelf](const Value& record) {
        // The window owns both child views and they own this block, so a strong capture would be a
        // cycle. The locked pointer then keeps the window alive through the callback and the
        // closing that follows.
        auto self = weakSelf.lock();
        if (!self) {
            return;
        }
        if (const Callback callback = self->_callback) {
            callback(record);
        }
        self->backButtonAction();
    };
    _contentView = BQSLContentView::initWithCompletion(closing);
    layout::addConstrained(*this, _contentView);
    addConstraint(equal(*_contentView, Attribute::Left, this, Attribute::Left, scaled(10)));
    addConstraint(equal(*_contentView, Attribute::Right, this, Attribute::Right, -scaled(10)));
    addConstraint(equal(*_contentView, Attribute::Top, this, Attribute::Top, scaled(60)));
    _contentView->addConstraint(equalTo(*_contentView, Attribute::Height, scaled(225)));

    _historyView = BQSLHistoryView::initWithCompletion(closing);
    layout::addConstrained(*this, _historyView);
    addConstraint(equal(*_historyView, Attribute::Left, this, Attribute::Left, scaled(10)));
    addConstraint(equal(*_historyView, Attribute::Right, this, Attribute::Right, -scaled(10)));
    // Before scaling, the grid spans 60 to 285, the gap of 15 puts the history row at 300, and its
    // height of 35 ends it at 335.
    addConstraint(equal(*_historyView, Attribute::Top, _contentView.get(), Attribute::Bottom, scaled(15)));
    _historyView->addConstraint(equalTo(*_historyView, Attribute::Height, scaled(35)));

    // Comes last because the answer is written straight into _contentView and _historyView, which
    // must exist by then.
    getServerListData();
}

// Serves both the first load and a retry. The session is kept only so that closing the window can
// cancel it; a retry replaces the finished one.
void BQServerListView::getServerListData()
{
    std::weak_ptr<BQServerListView> weakSelf = std::static_pointer_cast<BQServerListView>(shared_from_this());
    _session = BQURLSession::sessionWithRequestComplete(BQRequest::serverListRequest(),
                                                        [weakSelf](const Value* reply, const plat::Error* error) {
                                                            auto self = weakSelf.lock();
                                                            if (!self) {
                                                                return;
                                                            }
                                                            if (error != nullptr) {
                                                                // For a transport failure the domain holds the
                                                                // readable text with its number, as convertedError
                                                                // builds it, so it serves as the prompt's title.
                                                                self->showContactView(error->domain);
                                                                return;
                                                            }
                                                            // Exactly one of reply and error is given, so reply
                                                            // is not null here. The code is compared as text
                                                            // because decodeReply turns a numeric one into text.
                                                            if (textOf(reply->find("code")) == Text("1000")) {
                                                                const Value* data = reply->find("data");
                                                                // A successful reply without "data" is treated as an
                                                                // empty dictionary, which clears both lists.
                                                                self->setViewData(data ? *data : Value::dict({}));
                                                            }
                                                        });
}

// Keeps the dictionaries in their order and drops other items; a missing list or one that is not
// an array gives no records. Button tags and group numbers count the records kept here, not the
// items of the reply.
std::vector<Value> BQServerListView::recordsIn(const Value* list)
{
    std::vector<Value> out;
    if (list != nullptr && list->isArray()) {
        for (const Value& item : list->arrayItems()) {
            if (item.isDict()) {
                out.push_back(item);
            }
        }
    }
    return out;
}

void BQServerListView::setViewData(const Value& data)
{
    const bool dict = data.isDict();
    _contentView->setServerList(recordsIn(dict ? data.find("serverList") : nullptr));
    _historyView->setHistoryAry(recordsIn(dict ? data.find("nearestServerList") : nullptr));
}

void BQServerListView::showContactView(const std::string& errorText)
{
    auto prompt = BQContactView::initWithTitle(errorText);
    std::weak_ptr<BQServerListView> weakSelf = std::static_pointer_cast<BQServerListView>(shared_from_this());
    prompt->showWithRetry([weakSelf](int choice) {
        // Only a retry sends the request again; any other choice leaves the window open as it is.
        if (choice != BQContactView::kRetry) {
            return;
        }
        if (auto self = weakSelf.lock()) {
            self->getServerListData();
        }
    });
}

// Serves both the back button and the end of a successful choice.
void BQServerListView::backButtonAction()
{
    // A cancelled request calls no completion, so no late answer fills the lists or raises the
    // contact prompt after closing.
    if (_session) {
        _session->cancelSession();
        _session.reset();
    }
    // Removing the windows may release the last outside reference to this one; holding it here
    // keeps the calls below valid.
    auto keep = std::static_pointer_cast<BQServerListView>(shared_from_this());
    BQRealManager::shareInstance().removeAllFunctionView();
    // Opened on its own (not through the facade), it closes itself too.
    if (superview() != nullptr) {
        if (View* parent = superview()) {
            // Walks a copy of the child list, since removing a mask changes the parent's own list
            // during the loop.
            for (const auto& child : std::vector<std::shared_ptr<View>>(parent->subviews())) {
                if (child->tag() == BQViewLayoutConstraint::kMaskTag) {
                    child->removeFromSuperview();
                }
            }
        }
        BQViewLayoutConstraint::close(*this);
    }
}

} // namespace cv
