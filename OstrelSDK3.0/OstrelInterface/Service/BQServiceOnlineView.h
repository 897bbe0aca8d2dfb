// The online customer service: the signed-in player's questions, one row per
// question with its state, its number of replies and the time of the last
// one (request 302, the whole list at once). A player with no questions gets
// a full-window hints picture instead. The write button opens the
// new-question form and a row the question's dialogue; both windows come
// from makers (BQServiceOnlineMakers), the SDK's own windows unless a test
// installs others; without a maker the action logs and opens nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Core/CVValue.h"
#include "Network/BQURLSession.h"
#include "Views/BQTableWindow.h"
#include "plat/ui/Button.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/Label.h"
#include "plat/ui/TableView.h"
#include "plat/ui/View.h"

namespace cv {

struct BQServiceOnlineMakers {
    struct Window {
        std::shared_ptr<plat::ui::View> view;
        // Run after the window was laid over the list; may be empty.
        std::function<void()> initSubViews;
    };
    // The form for a new question.
    std::function<Window()> newQuestion;
    // The dialogue about one question, given its id and status as text;
    // it loads itself.
    std::function<Window(const std::string& questionId, const std::string& status)> dialogue;

    static BQServiceOnlineMakers& shared();
    // Back to the SDK's own windows (tests).
    static void reset();
};

// One question: its state mark (a picture with the state's text in white
// over its middle, widened where the text needs it), its title (in a column
// clear of the widest mark), its number of replies and the time of the last
// one.
class BQServiceOnlineCell : public plat::ui::TableViewCell {
public:
    explicit BQServiceOnlineCell(std::string reuseIdentifier);

    void setTitleString(const std::string& title);
    // Milliseconds since 1970, shown after "LastReply/".
    void setTimeString(const std::string& milliseconds);
    void setNumberString(const std::string& number);
    // "0" waiting, "1" replied, "2" completed; anything else keeps the mark.
    void setStatus(const std::string& status);

    const std::string& status() const { return _status; }
    // The picture name of the state mark shown.
    const std::string& markPicture() const { return _markPicture; }
    const std::shared_ptr<plat::ui::ImageView>& markView() const { return _markView; }
    const std::shared_ptr<plat::ui::Label>& markTitleLabel() const { return _markTitleLabel; }
    const std::shared_ptr<plat::ui::Label>& numberLabel() const { return _numberLabel; }
    const std::shared_ptr<plat::ui::Label>& titleLabel() const { return _titleLabel; }
    const std::shared_ptr<plat::ui::Label>& timeLabel() const { return _timeLabel; }

private:
    // The mark's width for a picture of that width and the text.
    double markWidth(double pictureWidth, const std::string& text) const;
    void showMark(const std::string& picture, const std::string& key);

    double _margin = 0;
    std::string _status;
    std::string _markPicture;
    std::shared_ptr<plat::ui::View> _card;
    std::shared_ptr<plat::ui::ImageView> _markView;
    std::shared_ptr<plat::ui::Constraint> _markWidth;
    std::shared_ptr<plat::ui::Constraint> _markHeight;
    std::shared_ptr<plat::ui::Label> _markTitleLabel;
    std::shared_ptr<plat::ui::ImageView> _numberMark;
    std::shared_ptr<plat::ui::Label> _numberLabel;
    std::shared_ptr<plat::ui::Label> _titleLabel;
    std::shared_ptr<plat::ui::Label> _timeLabel;
};

// The hints picture for a player without questions, over the whole list
// window, with its own close button.
class BQTipsView : public plat::ui::View {
public:
    static std::shared_ptr<BQTipsView> create();
    void initSubviews();
    void closeFromSuperview();

    // "tips_<area>.png", or "tips_en.png" without a language area.
    const std::string& pictureName() const { return _pictureName; }
    const std::shared_ptr<plat::ui::Button>& closeButton() const { return _closeButton; }

private:
    std::string _pictureName;
    std::shared_ptr<plat::ui::Button> _closeButton;
};

class BQServiceOnlineView : public BQTableWindow<> {
public:
    // Title bar and back button.
    static std::shared_ptr<BQServiceOnlineView> create();

    // Spinner, write button, then the list request.
    void initSubViews();
    // The list again, without the spinner (after a new question or a rating).
    void updateData();
    void getQuestionListData();
    // Cancels the request and leaves.
    void close();
    // Stops the request and opens the new-question form over this window.
    void writeButtonAction();

    const Value& listArray() const { return _listArray; }
    const std::shared_ptr<BQURLSession>& listSession() const { return _listSession; }
    // Null until the first list came.
    const std::shared_ptr<plat::ui::TableView>& tableView() const { return _tableView; }
    const std::shared_ptr<plat::ui::Button>& writeButton() const { return _writeButton; }

private:
    int rowCount() override;
    std::shared_ptr<plat::ui::TableViewCell> cellForRow(plat::ui::TableView& table, int row) override;
    std::optional<double> heightOfRow(int row) override;
    void didSelectRow(plat::ui::TableView& table, int row) override;

    void handleReply(const Value* reply, const plat::Error* error);
    void addTableView();
    void addTipsView();
    void addWriteButton();

    double _margin = 0;
    Value _listArray = Value(Value::Array());
    std::shared_ptr<BQURLSession> _listSession;
    std::shared_ptr<plat::ui::TableView> _tableView;
    std::shared_ptr<plat::ui::Button> _writeButton;
};

} // namespace cv
