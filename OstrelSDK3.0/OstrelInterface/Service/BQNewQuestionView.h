// The form for a new customer-service question: a type chosen from the list
// the configuration server gives (request 410, cached under "OStrelQAType"),
// a title, a content and up to three photos, sent with request 305. Opened
// over the question list (its write button) and over the store window after
// a failed purchase, which fills in a title and a content first:
//
//     auto form = BQNewQuestionView::create();
//     form->setQtitle(title);                 // optional
//     form->setQcontent(content);             // optional
//     BQViewLayoutConstraint::addToSuperViewWithContentSize(*form, over);
//     form->initSubViews();
//
// or BQNewQuestionView::openOver(over, title, content) for the same. After
// a successful send the list under the form reloads; the form goes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/CVValue.h"
#include "Network/BQURLSession.h"
#include "Views/BQTableWindow.h"
#include "plat/Geometry.h"
#include "plat/MainLoop.h"
#include "plat/ui/Button.h"
#include "plat/ui/Image.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/TableView.h"
#include "plat/ui/TextField.h"
#include "plat/ui/TextView.h"
#include "plat/ui/View.h"

namespace cv {

// The question type chooser: a field showing the chosen type and an arrow
// that opens the list of types under it. The list is the cached one until
// the type request answers; a failed request is tried again after a delay
// that doubles from 2 s to at most 60 s, for as long as the chooser lives.
class BQQuestionTypeSelectView : public BQTableWindow<plat::ui::ImageView> {
public:
    static constexpr double kFirstRetryDelay = 2.0;
    static constexpr double kLongestRetryDelay = 60.0;

    // The cached list, the type request, the field and the arrow.
    static std::shared_ptr<BQQuestionTypeSelectView> initWithImage(std::optional<plat::ui::Image> background);
    ~BQQuestionTypeSelectView() override;

    void getTypeData();
    // Stops the type request and its retries.
    void closeRequest();
    // Opens or closes the list; the arrow and a tap anywhere on it call it.
    void toucheUpInside();
    void showSelectList();
    void hideSelectList();

    const Text& selectId() const { return _selectId; }
    const std::optional<Value>& typeArray() const { return _typeArray; }
    const std::shared_ptr<plat::ui::TextField>& typeField() const { return _typeField; }
    const std::shared_ptr<plat::ui::Button>& selectButton() const { return _selectButton; }
    // Null while the list is closed.
    const std::shared_ptr<plat::ui::TableView>& typeTableView() const { return _typeTableView; }
    // The type request while it runs.
    std::weak_ptr<BQURLSession> dataSession() const { return _dataSession; }
    // The delay before the next try after a failure.
    double retryDelay() const { return _retryDelay; }

    // The picked type shows in the field; the list closes.
    BQQuestionTypeSelectView() : BQTableWindow(TapMark::Kept) {}

private:
    int rowCount() override;
    std::shared_ptr<plat::ui::TableViewCell> cellForRow(plat::ui::TableView& table, int row) override;
    std::optional<double> heightOfRow(int row) override;
    void didSelectRow(plat::ui::TableView& table, int row) override;

    void build();
    void handleTypeReply(const Value* reply, const plat::Error* error);
    const std::vector<Value>* types() const;
    // The row's type, or null.
    const Value* typeAt(int row) const;
    void setArrow(const char* picture);

    std::shared_ptr<plat::ui::Button> _selectButton;
    std::shared_ptr<plat::ui::TableView> _typeTableView;
    double _margin = 0;
    std::shared_ptr<plat::ui::TextField> _typeField;
    std::optional<Value> _typeArray;
    std::weak_ptr<BQURLSession> _dataSession;
    std::shared_ptr<plat::Timer> _retryTimer;
    double _retryDelay = kFirstRetryDelay;
    Text _selectId;
};

class BottomViewDelegate {
public:
    virtual ~BottomViewDelegate() = default;
    virtual void imagePicker() = 0;
    virtual void submit() = 0;
    virtual void showSelectedPhotos() = 0;
};

// The form's bottom bar: the photo button, the photo count (while there are
// photos) and the send button.
class BQNewQuestionBottomView : public plat::ui::ImageView {
public:
    static std::shared_ptr<BQNewQuestionBottomView> initWithImage(std::optional<plat::ui::Image> bar);

    // Shows, updates or (with 0) removes the count.
    void updateImageCount(size_t count);
    void setDelegate(std::weak_ptr<BottomViewDelegate> delegate) { _delegate = std::move(delegate); }

    const std::shared_ptr<plat::ui::Button>& imagePickerButton() const { return _imagePickerButton; }
    const std::shared_ptr<plat::ui::Button>& commitButton() const { return _commitButton; }
    // Null without photos.
    const std::shared_ptr<plat::ui::Button>& imageCountButton() const { return _imageCountButton; }

    // A count in a language text used as a format: its first integer or
    // object placeholder takes the number, "%%" gives "%", nothing else is
    // read (the texts may be downloaded).
    static std::string formatCount(const std::string& format, size_t count);

private:
    void build();

    double _margin = 0;
    std::shared_ptr<plat::ui::Button> _imagePickerButton;
    std::shared_ptr<plat::ui::Button> _commitButton;
    std::shared_ptr<plat::ui::Button> _imageCountButton;
    std::weak_ptr<BottomViewDelegate> _delegate;
};

class BQNewQuestionView : public plat::ui::View,
                          public plat::ui::TextFieldDelegate,
                          public plat::ui::TextViewDelegate,
                          public BottomViewDelegate {
public:
    static constexpr size_t kMostPhotos = 3;

    // White background, title bar and back button.
    static std::shared_ptr<BQNewQuestionView> create();
    // Makes the form with the texts (either may be absent), lays it over
    // the view and builds it.
    static std::shared_ptr<BQNewQuestionView> openOver(plat::ui::View& over, Text title, Text content);

    void setQtitle(Text title) { _qtitle = std::move(title); }
    void setQcontent(Text content) { _qcontent = std::move(content); }
    const Text& qtitle() const { return _qtitle; }
    const Text& qcontent() const { return _qcontent; }

    // The chooser, the title, the bar and the content, in that order.
    void initSubViews();
    // Stops the type request and leaves.
    void close();

    void imagePicker() override;
    void submit() override;
    void showSelectedPhotos() override;

    bool textFieldShouldBeginEditing(plat::ui::TextField& field) override;
    bool textFieldShouldReturn(plat::ui::TextField& field) override;
    bool textViewShouldBeginEditing(plat::ui::TextView& view) override;

    const std::vector<plat::ui::Image>& photosArray() const { return _photosArray; }
    const std::shared_ptr<BQQuestionTypeSelectView>& questionTypeSelectView() const { return _questionTypeSelectView; }
    const std::shared_ptr<plat::ui::TextField>& titleField() const { return _titleField; }
    const std::shared_ptr<plat::ui::TextView>& inputTextView() const { return _inputTextView; }
    const std::shared_ptr<BQNewQuestionBottomView>& bottomView() const { return _bottomView; }

private:
    void addTypeSelectView();
    void addTitleField();
    void addBottomView();
    void addInputTextView();
    void handleSendReply(const Value* reply, const plat::Error* error);
    // The window the form lies on, whose place follows the keyboard.
    plat::ui::View* movedView();

    double _margin = 0;
    std::shared_ptr<BQQuestionTypeSelectView> _questionTypeSelectView;
    std::shared_ptr<plat::ui::ImageView> _titleFrame;
    std::shared_ptr<plat::ui::TextField> _titleField;
    std::shared_ptr<plat::ui::TextView> _inputTextView;
    std::shared_ptr<BQNewQuestionBottomView> _bottomView;
    std::vector<plat::ui::Image> _photosArray;
    Text _qtitle;
    Text _qcontent;
};

} // namespace cv
