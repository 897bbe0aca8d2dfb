// The member centre's system messages: the list window (one row per
// message, four to a window), its rows, and the window showing one message.
// Opening a row shows the message over the list and adds its id to the
// device's read list, which every account shares; closing the list has the
// member centre count its badge again. A message is a dictionary of "id",
// "title", "content" and "createTime" (milliseconds since 1970, a number or
// text). Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Core/CVValue.h"
#include "Views/BQTableWindow.h"
#include "plat/ui/Button.h"
#include "plat/ui/Constraint.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/Label.h"
#include "plat/ui/TableView.h"
#include "plat/ui/TextView.h"
#include "plat/ui/View.h"

namespace cv {

// One row: icon, title, two lines of text, the time, and the read mark (a
// picture with "read" or "unread" in white over its middle, widened where
// the text needs it; the titles end in one column clear of the wider mark).
// Each setter shows its value at once.
class BQMessageListCell : public plat::ui::TableViewCell {
public:
    static std::shared_ptr<BQMessageListCell> initWithStyleReuseIdentifier(plat::ui::TableViewCellStyle style,
                                                                           const std::string& reuseIdentifier);

    void setIcon(std::optional<plat::ui::Image> icon);
    void setTitleString(Text title);
    void setDescribeString(Text text);
    // Milliseconds since 1970, shown as the local date and time.
    void setTimeString(Text milliseconds);
    void setIsReaded(bool readed);

    const Text& titleString() const { return _titleString; }
    const Text& describeString() const { return _describeString; }
    const Text& timeString() const { return _timeString; }
    bool isReaded() const { return _isReaded; }
    const std::shared_ptr<plat::ui::ImageView>& iconView() const { return _iconView; }
    const std::shared_ptr<plat::ui::ImageView>& markView() const { return _markView; }
    const std::shared_ptr<plat::ui::Label>& markTitleLabel() const { return _markTitleLabel; }
    const std::shared_ptr<plat::ui::Label>& titleLabel() const { return _titleLabel; }
    const std::shared_ptr<plat::ui::Label>& describeLabel() const { return _describeLabel; }
    const std::shared_ptr<plat::ui::Label>& timeLabel() const { return _timeLabel; }

    BQMessageListCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier);

private:
    void build();
    // The mark's width for a picture of that width and the text.
    double markWidth(double pictureWidth, const std::string& text) const;
    void showMark(const std::string& picture, const std::string& key);

    Text _titleString;
    Text _describeString;
    Text _timeString;
    bool _isReaded = false;
    double _margin = 0;
    std::shared_ptr<plat::ui::ImageView> _iconView;
    std::shared_ptr<plat::ui::ImageView> _markView;
    std::shared_ptr<plat::ui::Constraint> _markWidth;
    std::shared_ptr<plat::ui::Constraint> _markHeight;
    std::shared_ptr<plat::ui::Label> _markTitleLabel;
    std::shared_ptr<plat::ui::Label> _titleLabel;
    std::shared_ptr<plat::ui::Label> _describeLabel;
    std::shared_ptr<plat::ui::Label> _timeLabel;
};

// One message over the list; its back button takes only it away.
class BQMessageDetailView : public plat::ui::View {
public:
    static std::shared_ptr<BQMessageDetailView> create();
    // After the window was placed.
    void initSubViewsWithNews(const Value& news);
    void close();

    const std::shared_ptr<plat::ui::Label>& titleLabel() const { return _titleLabel; }
    const std::shared_ptr<plat::ui::View>& contentBG() const { return _contentBG; }
    const std::shared_ptr<plat::ui::TextView>& contentTextView() const { return _contentTextView; }
    const std::shared_ptr<plat::ui::Label>& timeLabel() const { return _timeLabel; }
    const std::shared_ptr<plat::ui::Button>& backButton() const { return _backButton; }

    BQMessageDetailView() = default;

private:
    double _margin = 0;
    std::shared_ptr<plat::ui::Label> _titleLabel;
    std::shared_ptr<plat::ui::View> _contentBG;
    std::shared_ptr<plat::ui::TextView> _contentTextView;
    std::shared_ptr<plat::ui::Label> _timeLabel;
    std::shared_ptr<plat::ui::Button> _backButton;
};

class BQSystemMessageView : public BQTableWindow<> {
public:
    static std::shared_ptr<BQSystemMessageView> create();
    // Keeps the list and builds the window; the caller places it.
    void initSubViewsWithArray(const Value& news);
    // The parent (the member centre) counts its badge again, then the
    // window goes.
    void close();

    const Value& newsArray() const { return _newsArray; }
    const std::shared_ptr<plat::ui::TableView>& tableView() const { return _tableView; }
    const std::shared_ptr<plat::ui::Button>& backButton() const { return _backButton; }

    BQSystemMessageView() = default;

private:
    int rowCount() override;
    std::shared_ptr<plat::ui::TableViewCell> cellForRow(plat::ui::TableView& table, int row) override;
    std::optional<double> heightOfRow(int row) override;
    void didSelectRow(plat::ui::TableView& table, int row) override;

    const Value* newsAt(int row) const;

    Value _newsArray;
    double _margin = 0;
    std::shared_ptr<plat::ui::TableView> _tableView;
    std::shared_ptr<plat::ui::Button> _backButton;
};

// The message's id as the read list keeps it: a missing one counts as 0.
int64_t messageIdOf(const Value& news);

} // namespace cv
