// One customer-service question as a conversation: the player's records and
// customer service's replies with their pictures (request 303), fetched
// again 8 s after each reply while the panel is open (a timer of the
// default run-loop mode, so it waits while the table is dragged). Under it
// an input bar appends text or one photo to an open question (request 306).
// Leaving an open question whose last word is customer service's asks
// whether it is solved and, on yes, offers the rating (BQEvaluationView).
// A question with status "2" is read-only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/CVValue.h"
#include "Network/BQURLSession.h"
#include "Views/BQTableWindow.h"
#include "plat/MainLoop.h"
#include "plat/NotificationCenter.h"
#include "plat/ui/Button.h"
#include "plat/ui/Constraint.h"
#include "plat/ui/Image.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/TableView.h"
#include "plat/ui/TextView.h"
#include "plat/ui/View.h"

namespace cv {

class BQInputViewDelegate {
public:
    virtual ~BQInputViewDelegate() = default;
    // An append was taken.
    virtual void commitSuccess() = 0;
    // The bar's height as its text asks (inputHeight and its constraint).
    virtual void setInputHeight(double height) = 0;
};

class BQServiceDialogueInputView : public plat::ui::ImageView, public plat::ui::TextViewDelegate {
public:
    // The picture button, the send button and the text view.
    static std::shared_ptr<BQServiceDialogueInputView> initWithImage(std::optional<plat::ui::Image> bar);

    // Sends the text and the waiting photo, if there is anything to send.
    void commitButtonAction();
    // Picks a photo and sends it at once with the text typed so far.
    void imagePickerButtonAction();
    // Cancels a running append.
    void close();

    void textViewDidChange(plat::ui::TextView& view) override;
    bool textViewShouldChangeTextInRange(plat::ui::TextView& view, size_t location, size_t length,
                                         const std::string& replacement) override;

    void setQpid(std::string qpid) { _qpid = std::move(qpid); }
    const std::string& qpid() const { return _qpid; }
    void setDelegate(std::weak_ptr<BQInputViewDelegate> delegate) { _delegate = std::move(delegate); }
    const std::shared_ptr<plat::ui::Button>& imagePickerButton() const { return _imagePickerButton; }
    const std::shared_ptr<plat::ui::Button>& commitButton() const { return _commitButton; }
    const std::shared_ptr<plat::ui::TextView>& inputTextView() const { return _inputTextView; }
    double textViewHeight() const { return _textViewHeight; }
    const std::vector<plat::ui::Image>& photosDataArray() const { return _photosDataArray; }
    // The append while it runs.
    std::weak_ptr<BQURLSession> commitSession() const { return _commitSession; }

private:
    void build();
    void growWithText();
    void handleReply(const Value* reply, const plat::Error* error);

    double _margin = 0;
    std::weak_ptr<BQURLSession> _commitSession;
    double _textViewHeight = 0;
    // The bar's height for one line of text.
    double _barHeight = 0;
    std::vector<plat::ui::Image> _photosDataArray;
    std::shared_ptr<plat::ui::Button> _imagePickerButton;
    std::shared_ptr<plat::ui::Button> _commitButton;
    std::string _qpid;
    std::shared_ptr<plat::ui::TextView> _inputTextView;
    std::weak_ptr<BQInputViewDelegate> _delegate;
};

class BQServiceDialogueView : public BQTableWindow<>, public BQInputViewDelegate {
public:
    static constexpr double kPollSeconds = 8.0;

    // Follows the keyboard, shows the spinner and fetches the conversation;
    // the opener lays it over its own window.
    static std::shared_ptr<BQServiceDialogueView> initWithQpidAndStatus(std::string qpid, std::string status);
    ~BQServiceDialogueView() override;

    // The table and the bar, once the first records came.
    void initSubViews();
    void getDialogueData();
    // Re-arms the poll.
    void updateData();
    void scrolltoBottom();
    void commitSuccess() override;
    void setInputHeight(double height) override;
    // The back button: closes, or first asks whether the question is solved.
    void closeAction();
    void showEvaluationView();
    // Stops the poll and the requests and leaves.
    void close();
    void removeKeyboardNotifitation();
    static std::vector<std::string> getfilesArray(const Value& record);
    // A record's text: its "content" as strict Base64 of UTF-8, else none.
    static Text decodedContent(const Value& record);

    void keyboardWillShow(const plat::Notification& notification);
    void keyboardWillHide(const plat::Notification& notification);

    const std::string& qpid() const { return _qpid; }
    const std::string& status() const { return _status; }
    const std::vector<Value>& dialogueArray() const { return _dialogueArray; }
    double inputHeight() const { return _inputHeight; }
    const std::shared_ptr<plat::ui::Constraint>& inputViewHeight() const { return _inputViewHeight; }
    const std::shared_ptr<plat::ui::Constraint>& inputViewbottom() const { return _inputViewbottom; }
    const std::shared_ptr<plat::ui::Constraint>& tableViewbottom() const { return _tableViewbottom; }
    // Null until the first records came.
    const std::shared_ptr<plat::ui::TableView>& tableView() const { return _tableView; }
    const std::shared_ptr<BQServiceDialogueInputView>& inputView() const { return _inputView; }
    std::weak_ptr<BQURLSession> dialogueSession() const { return _dialogueSession; }
    // The pending poll, while one is.
    const std::shared_ptr<plat::Timer>& timer() const { return _timer; }

private:
    int rowCount() override;
    std::shared_ptr<plat::ui::TableViewCell> cellForRow(plat::ui::TableView& table, int row) override;
    std::optional<double> heightOfRow(int row) override;

    void handleReply(const Value* reply, const plat::Error* error);
    void closeQuietly();
    bool lastIsServer() const;
    std::weak_ptr<BQServiceDialogueView> weakSelf();
    void scrollSoon(double seconds);

    std::shared_ptr<plat::ui::TableView> _tableView;
    double _margin = 0;
    std::shared_ptr<BQServiceDialogueInputView> _inputView;
    std::shared_ptr<plat::ui::Constraint> _inputViewbottom;
    std::shared_ptr<plat::ui::Constraint> _tableViewbottom;
    std::shared_ptr<BQURLSession> _dialogueSession;
    std::shared_ptr<plat::Timer> _timer;
    bool _finishCommit = false;
    std::vector<Value> _dialogueArray;
    std::string _qpid;
    std::string _status;
    double _inputHeight = 0;
    std::shared_ptr<plat::ui::Constraint> _inputViewHeight;
};

} // namespace cv
