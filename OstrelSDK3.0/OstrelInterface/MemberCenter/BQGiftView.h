// The member centre's gift packages: a horizontal strip of package buttons
// (BQGiftView, BQGiftButton); tapping one opens a window (BQGiftReceiveView)
// that asks the server for the player's code of that package and shows it in
// a row (BQReceiveCell) with a button that copies it, or shows why no code
// can be given any more. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "Core/CVValue.h"
#include "Network/BQURLSession.h"
#include "Views/BQTableWindow.h"
#include "plat/ui/Button.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/Label.h"
#include "plat/ui/ScrollView.h"
#include "plat/ui/TableView.h"
#include "plat/ui/View.h"

namespace cv {

class BQGiftButton : public plat::ui::Button {
public:
    static std::shared_ptr<BQGiftButton> create();

    const std::string& giftTitle() const { return _giftTitle; }
    void setGiftTitle(const std::string& title);
    const std::string& urlString() const { return _urlString; }
    // Loads the icon from the address (https only; kept once loaded).
    void setUrlString(const std::string& url);

    const std::shared_ptr<plat::ui::ImageView>& iconView() const { return _iconView; }
    const std::shared_ptr<plat::ui::Label>& nameLabel() const { return _nameLabel; }

    BQGiftButton() = default;

private:
    std::string _giftTitle;
    std::string _urlString;
    std::shared_ptr<plat::ui::ImageView> _iconView;
    std::shared_ptr<plat::ui::Label> _nameLabel;
};

class BQGiftView : public plat::ui::View {
public:
    static std::shared_ptr<BQGiftView> create();

    // Keeps the packages and lays out one button each, 112u apart.
    void setGiftArr(const Value& packages);
    const Value& giftArr() const { return _giftArr; }
    // Opens the code window of the button's package over the strip's
    // superview.
    void giftButtonAction(const plat::ui::Button& button);

    const std::shared_ptr<plat::ui::ScrollView>& listsView() const { return _listsView; }
    const std::shared_ptr<plat::ui::Label>& titleLabel() const { return _titleLabel; }

    BQGiftView() = default;

private:
    Value _giftArr;
    std::shared_ptr<plat::ui::ScrollView> _listsView;
    std::shared_ptr<plat::ui::Label> _titleLabel;
};

class BQReceiveCell : public plat::ui::TableViewCell {
public:
    BQReceiveCell(std::string reuseIdentifier);

    bool activeOver() const { return _activeOver; }
    void setActiveOver(bool over) { _activeOver = over; }
    void setTitleString(const std::string& title);
    void setContent(const std::string& content);
    // The code, or the server's message once the event is over (then the
    // copy button is off).
    void setSerialNum(const std::string& serial);
    void setTimeString(const std::string& time);
    const std::string& serialNum() const { return _serialNum; }

    // The bare code onto the pasteboard, and a message box saying so.
    void copyButtonAction();

    const std::shared_ptr<plat::ui::Button>& copyButton() const { return _copyButton; }
    const std::shared_ptr<plat::ui::Label>& titleLabel() const { return _titleLabel; }
    const std::shared_ptr<plat::ui::Label>& contentLabel() const { return _contentLabel; }
    const std::shared_ptr<plat::ui::Label>& serialNumLabel() const { return _serialNumLabel; }
    const std::shared_ptr<plat::ui::Label>& timeLabel() const { return _timeLabel; }

private:
    bool _activeOver = false;
    std::string _serialNum;
    std::shared_ptr<plat::ui::Button> _copyButton;
    std::shared_ptr<plat::ui::Label> _titleLabel;
    std::shared_ptr<plat::ui::Label> _contentLabel;
    std::shared_ptr<plat::ui::Label> _serialNumLabel;
    std::shared_ptr<plat::ui::Label> _timeLabel;
};

class BQGiftReceiveView : public BQTableWindow<> {
public:
    // The window of the package (its dictionary), asking for its code at
    // once.
    static std::shared_ptr<BQGiftReceiveView> initWithPackId(const Value& package);

    // Request 602 for the package id; a "1000" reply shows the code, a
    // "5001" one the server's message; anything else shows nothing.
    void getPackageData(const Text& packageId);
    // Cancels the request and leaves.
    void close();

    const std::string& message() const { return _message; }
    bool acitveOver() const { return _acitveOver; }
    // Null until a code or an ended event came.
    const std::shared_ptr<plat::ui::TableView>& tableView() const { return _tableView; }
    const std::shared_ptr<BQURLSession>& packDataSession() const { return _packDataSession; }

    BQGiftReceiveView() = default;

private:
    int rowCount() override;
    std::shared_ptr<plat::ui::TableViewCell> cellForRow(plat::ui::TableView& table, int row) override;
    std::optional<double> heightOfRow(int row) override;

    void addTableView();

    double _margin = 0;
    Value _packDic;
    std::string _message;
    bool _acitveOver = false;
    std::shared_ptr<BQURLSession> _packDataSession;
    std::shared_ptr<plat::ui::TableView> _tableView;
};

} // namespace cv
