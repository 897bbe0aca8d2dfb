// The server picker: the game's servers as a column of groups (the
// recommended group, then groups of ten with the highest on top) beside a
// grid of the chosen group, and a row of the player's recent servers. A
// server under maintenance shows a mask and cannot be chosen; choosing an
// open one stores it as the current server, hands the current login record
// to the callback and closes the SDK's windows. The back button closes them
// without calling back.
//
// Make each view with its create function; the window is placed by its
// opener (over the dark mask) and then built with initSubViews, which asks
// the publisher for the list. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/CVValue.h"
#include "Manager/BQRealManager.h"
#include "Network/BQURLSession.h"
#include "plat/ui/Button.h"
#include "plat/ui/Label.h"
#include "plat/ui/ScrollView.h"
#include "plat/ui/View.h"

namespace cv {

// One server: its name as the title on a background by kind ("new", "hot"
// or "normal"), and the maintenance mask while it is not open.
class BQServerButton : public plat::ui::Button {
public:
    // Black 12-point titles, the size of "server-normal.png".
    static std::shared_ptr<BQServerButton> buttonWithType(plat::ui::ButtonType type);

    const std::string& serverName() const { return _serverName; }
    void setServerName(const std::string& name);
    const std::string& buttonType_Key() const { return _buttonTypeKey; }
    // "server-<key>.png", changed only when the key changes.
    void setButtonType_Key(const std::string& key);
    // True: open (no mask). The mask is made on first use.
    void setServerMaintenanceWithState(bool open);
    bool isMaintenance() const { return _isMaintenance; }
    const std::shared_ptr<plat::ui::Label>& maskView() const { return _maskView; }

    explicit BQServerButton(plat::ui::ButtonType type) : plat::ui::Button(type) {}

private:
    std::string _serverName;
    std::string _buttonTypeKey;
    bool _isMaintenance = false;
    std::shared_ptr<plat::ui::Label> _maskView;
};

// The group column and the grid of the group shown.
class BQSLContentView : public plat::ui::View {
public:
    using Callback = std::function<void(const Value& loginRecord)>;

    static constexpr int kNoGroupShown = 10001;
    static constexpr int kRecommendTag = 999;
    static constexpr unsigned kActivityServerChosen = 17;

    static std::shared_ptr<BQSLContentView> initWithCompletion(Callback callback);

    // Rebuilds the column and the grid when the list differs from the one
    // shown.
    void setServerList(std::vector<Value> servers);
    const std::vector<Value>& serverList() const { return _serverList; }
    void refreshUI();
    void refreshListView();
    void refreshServerViewWithTag(int tag);
    void clickedRecommendButton();
    void clickedListButton(plat::ui::Button& button);
    void selectServerAction(plat::ui::Button& button);

    // The last server of the list and, with two or more, the one before it.
    std::vector<Value> recommendedServers() const;
    int clickButtonTag() const { return _clickButtonTag; }
    const std::shared_ptr<plat::ui::View>& categoryView() const { return _categoryView; }
    const std::shared_ptr<plat::ui::Button>& recommendBtn() const { return _recommendBtn; }
    const std::shared_ptr<plat::ui::ScrollView>& listsView() const { return _listsView; }
    const std::shared_ptr<plat::ui::View>& serversView() const { return _serversView; }
    // The group buttons from the top, and the grid's buttons by position.
    const std::vector<std::shared_ptr<plat::ui::Button>>& groupButtons() const { return _groupButtons; }
    const std::vector<std::shared_ptr<BQServerButton>>& serverButtons() const { return _serverButtons; }

    BQSLContentView() = default;

private:
    void build();
    const std::vector<Value>& recordsShown(std::vector<Value>& recommended) const;

    Callback _callback;
    int _clickButtonTag = kNoGroupShown;
    std::vector<Value> _serverList;
    std::shared_ptr<plat::ui::View> _categoryView;
    std::shared_ptr<plat::ui::Button> _recommendBtn;
    std::shared_ptr<plat::ui::ScrollView> _listsView;
    std::shared_ptr<plat::ui::View> _serversView;
    std::vector<std::shared_ptr<plat::ui::Button>> _groupButtons;
    std::vector<std::shared_ptr<BQServerButton>> _serverButtons;
};

// The row of recent servers under the grid.
class BQSLHistoryView : public plat::ui::View {
public:
    using Callback = BQSLContentView::Callback;

    static std::shared_ptr<BQSLHistoryView> initWithCompletion(Callback callback);

    // Keeps the records and adds one button for each.
    void setHistoryAry(std::vector<Value> servers);
    const std::vector<Value>& historyAry() const { return _historyAry; }
    void selectServerAction(plat::ui::Button& button);

    const std::shared_ptr<plat::ui::Label>& historyLabel() const { return _historyLabel; }
    const std::vector<std::shared_ptr<BQServerButton>>& serverButtons() const { return _serverButtons; }

    BQSLHistoryView() = default;

private:
    Callback _callback;
    std::vector<Value> _historyAry;
    std::shared_ptr<plat::ui::Label> _historyLabel;
    std::vector<std::shared_ptr<BQServerButton>> _serverButtons;
};

// The window.
class BQServerListView : public plat::ui::View {
public:
    using Callback = BQSLContentView::Callback;

    static std::shared_ptr<BQServerListView> create();
    // The window as the facade opens it: the callback hears the chosen
    // server's login record.
    static BQRealManager::Window windowMaker(Callback callback);

    void setCallback(Callback callback) { _callback = std::move(callback); }
    // The title bar, the back button, the two views, then the request.
    void initSubViews();
    void getServerListData();
    // The reply's "data": its "serverList" and "nearestServerList".
    void setViewData(const Value& data);
    // The server records of a list from the reply: its dictionaries, in
    // order; nothing for anything but an array.
    static std::vector<Value> recordsIn(const Value* list);
    void showContactView(const std::string& errorText);
    // Cancels the request and closes every SDK window; nobody is called.
    void backButtonAction();

    const std::shared_ptr<BQURLSession>& session() const { return _session; }
    const std::shared_ptr<BQSLContentView>& contentView() const { return _contentView; }
    const std::shared_ptr<BQSLHistoryView>& historyView() const { return _historyView; }
    const std::shared_ptr<plat::ui::Button>& backButton() const { return _backButton; }

    BQServerListView() = default;

private:
    Callback _callback;
    std::shared_ptr<BQURLSession> _session;
    std::shared_ptr<BQSLContentView> _contentView;
    std::shared_ptr<BQSLHistoryView> _historyView;
    std::shared_ptr<plat::ui::Button> _backButton;
};

} // namespace cv
