/*
 * Shows the system messages as a list of rows and opens one message over the list when its row is
 * tapped. The list window keeps the message array and answers the table from it, while a row is
 * built once with its constraints and afterwards only takes new values through its setters, so it
 * can be reused. The read state is not held by the window: cellForRow asks BQUserInfoCenter for
 * the stored ids, and opening a message stores its id and reloads the table. Closing the list has
 * the member centre count again before the window goes.
 */
#include "MemberCenter/BQSystemMessageView.h"

#include <algorithm>

#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Foundation/BQUserInfoCenter.h"
#include "MemberCenter/BQMemberCenterView.h"
#include "Views/BQReusedCell.h"
#include "Views/BQTapAction.h"
#include "Views/BQTextMark.h"
#include "plat/ui/TextMetrics.h"

namespace cv {

using namespace layout;

namespace {

// One line of the font, measured with the same sample text everywhere.
double lineHeight(const plat::ui::Font& font)
{
    // Only the height is used, so the width of the sample does not matter. The row turns it into
    // fixed label heights, which therefore follow the font.
    return plat::ui::TextMetrics::current().measure(localized("systemMessage"), font).height;
}

// A message without a time gives an empty text instead of a date made from a default number.
std::string timeText(const Text& milliseconds)
{
    return milliseconds ? BQPublicFunction::dateFromTimestamp(*milliseconds) : std::string();
}

// A row's read mark: its picture and its text's key.
struct ReadMark {
    const char* picture;
    const char* key;
};
// Both marks serve three places: the first look in build(), the measuring of the title column, and
// setIsReaded. A further mark would have to join the loop in build() too, or its text could run
// into the titles.
constexpr ReadMark kUnreadMark{"kefu-1.png", "unread"};
constexpr ReadMark kReadMark{"kefu-4.png", "read"};

// Walks the stored ids from the front until one matches, once for every row the table asks for.
// Without a stored list, or with something other than an array in its place, every message counts
// as unread.
bool isRead(int64_t id)
{
    const std::optional<Value> read = BQUserInfoCenter::getReadedNewsArray();
    if (!read || !read->isArray()) {
        return false;
    }
    for (const Value& item : read->arrayItems()) {
        // An entry that is not a number is passed over, not converted.
        if (item.isNumber() && item.integerValue() == id) {
            return true;
        }
    }
    return false;
}

} // namespace

// The look-up in cellForRow and the storing in didSelectRow both take the id from here, so they
// agree on it. Messages without an id share the 0, and isRead cannot tell them apart.
int64_t messageIdOf(const Value& news)
{
    const Value* id = news.find("id");
    return id ? id->integerValue() : 0;
}

// ---- a row

BQMessageListCell::BQMessageListCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : plat::ui::TableViewCell(style, reuseIdentifier)
{
}

// Cells have to come from here: the constructor alone leaves the labels null, and the setters use
// them unchecked.
std::shared_ptr<BQMessageListCell> BQMessageListCell::initWithStyleReuseIdentifier(plat::ui::TableViewCellStyle style,
                                                                                   const std::string& reuseIdentifier)
{
    auto cell = std::make_shared<BQMessageListCell>(style, reuseIdentifier);
    cell->build();
    return cell;
}

// Runs once per cell, and the order counts: the mark's label needs its font before any width is
// measured, and each later label hangs on views made before it (title on icon, description on
// title, time on description).
void BQMessageListCell::build()
{
    _margin = scaled(10);
    plat::ui::View& content = *contentView();

    _iconView = std::make_shared<plat::ui::ImageView>(std::nullopt);
    // The icon is a wide mark in a square: whole, with its shape kept.
    _iconView->setContentMode(plat::ui::ContentMode::ScaleAspectFit);
    layout::addConstrained(content, _iconView);
    content.addConstraint(equal(*_iconView, Attribute::Left, &content, Attribute::Left));
    content.addConstraint(equal(*_iconView, Attribute::Top, &content, Attribute::Top, _margin));
    // Top and bottom give the height. With a content size of 400 and a margin of 10 the row is 100
    // high and the icon 80, the same as the width below: 400 / 4 - 2 * 10.
    content.addConstraint(equal(*_iconView, Attribute::Bottom, &content, Attribute::Bottom, -_margin));
    // Square: as wide as the row (a quarter of the list) leaves it high.
    _iconView->addConstraint(
        equalTo(*_iconView, Attribute::Width, BQViewLayoutConstraint::contentViewSize() / 4 - 2 * _margin));

    _markView = std::make_shared<plat::ui::ImageView>();
    layout::addConstrained(content, _markView);
    content.addConstraint(equal(*_markView, Attribute::Right, &content, Attribute::Right));
    content.addConstraint(equal(*_markView, Attribute::Top, &content, Attribute::Top, 2 * _margin));
    // Both start at 0 and are kept as members because showMark changes their constants whenever
    // the state changes. They must exist before the first showMark below.
    _markWidth = equalTo(*_markView, Attribute::Width, 0);
    _markHeight = equalTo(*_markView, Attribute::Height, 0);
    _markView->addConstraint(_markWidth);
    _markView->addConstraint(_markHeight);
    _markTitleLabel = std::make_shared<plat::ui::Label>();
    _markTitleLabel->setFont(BQLanguage::fontOfSize(10));
    _markTitleLabel->setTextColor(Color::white());
    _markTitleLabel->setTextAlignment(plat::ui::TextAlignment::Center);
    layout::addConstrained(*_markView, _markTitleLabel);
    _markView->addConstraint(equal(*_markTitleLabel, Attribute::CenterX, _markView.get(), Attribute::CenterX));
    _markView->addConstraint(equal(*_markTitleLabel, Attribute::CenterY, _markView.get(), Attribute::CenterY));
    // A new cell starts as unread, in step with the initial false of _isReaded.
    showMark(kUnreadMark.picture, kUnreadMark.key);

    const plat::ui::Font titleFont = BQLanguage::fontOfSize(14);
    _titleLabel = std::make_shared<plat::ui::Label>();
    _titleLabel->setFont(titleFont);
    _titleLabel->setNumberOfLines(1);
    layout::addConstrained(content, _titleLabel);
    content.addConstraint(equal(*_titleLabel, Attribute::Left, _iconView.get(), Attribute::Right, _margin));
    // The titles of all rows end in one column, a margin short of the wider
    // of the two marks in this language: a mark that grows with its text
    // cuts no title of its own shorter than the others.
    double column = 0;
    // If the marks need 40 and 56, the column is 56, and with a margin of 10 the titles end 66
    // short of the right edge. The texts are measured here once, so a cell keeps the column of the
    // language it was built in.
    for (const ReadMark& mark : {kUnreadMark, kReadMark}) {
        column = std::max(column, markWidth(BQImageSize::imageSizeNamed(mark.picture).width, localized(mark.key)));
    }
    content.addConstraint(equal(*_titleLabel, Attribute::Right, &content, Attribute::Right, -column - _margin));
    content.addConstraint(equal(*_titleLabel, Attribute::Top, &content, Attribute::Top, 1.4 * _margin));
    _titleLabel->addConstraint(equalTo(*_titleLabel, Attribute::Height, lineHeight(titleFont)));

    const plat::ui::Font describeFont = BQLanguage::fontOfSize(10);
    _describeLabel = std::make_shared<plat::ui::Label>();
    _describeLabel->setFont(describeFont);
    _describeLabel->setNumberOfLines(2);
    layout::addConstrained(content, _describeLabel);
    // Taking both sides from the title keeps the description clear of the mark as well, with no
    // second calculation.
    content.addConstraint(equal(*_describeLabel, Attribute::Left, _titleLabel.get(), Attribute::Left));
    content.addConstraint(equal(*_describeLabel, Attribute::Right, _titleLabel.get(), Attribute::Right));
    content.addConstraint(equal(*_describeLabel, Attribute::Top, _titleLabel.get(), Attribute::Bottom, _margin / 2));
    // A lower bound, so a short description still takes the room of two lines. The time below is
    // tied to the row's bottom and not to this label, so its place does not depend on the text.
    _describeLabel->addConstraint(atLeast(*_describeLabel, Attribute::Height, 2 * lineHeight(describeFont)));

    const plat::ui::Font timeFont = BQLanguage::fontOfSize(8);
    _timeLabel = std::make_shared<plat::ui::Label>();
    _timeLabel->setFont(timeFont);
    _timeLabel->setTextAlignment(plat::ui::TextAlignment::Right);
    _timeLabel->setTextColor(Color::rgb255(39, 170, 224));
    layout::addConstrained(content, _timeLabel);
    // The time may run to the right edge, past the title column, since it sits at the bottom of
    // the row while the mark hangs from the top.
    content.addConstraint(equal(*_timeLabel, Attribute::Right, &content, Attribute::Right));
    content.addConstraint(equal(*_timeLabel, Attribute::Left, _describeLabel.get(), Attribute::Left));
    content.addConstraint(equal(*_timeLabel, Attribute::Bottom, &content, Attribute::Bottom, -_margin / 2));
    _timeLabel->addConstraint(equalTo(*_timeLabel, Attribute::Height, lineHeight(timeFont)));

    auto separator = std::make_shared<plat::ui::View>();
    separator->setBackgroundColor(Color::rgb255(215, 215, 215));
    layout::addConstrained(content, separator);
    content.addConstraint(equal(*separator, Attribute::Left, &content, Attribute::Left));
    content.addConstraint(equal(*separator, Attribute::Right, &content, Attribute::Right));
    content.addConstraint(equal(*separator, Attribute::Bottom, &content, Attribute::Bottom));
    separator->addConstraint(equalTo(*separator, Attribute::Height, 0.6));
}

void BQMessageListCell::setIcon(std::optional<plat::ui::Image> icon)
{
    _iconView->setImage(std::move(icon));
}

// The optional is kept as given, so titleString() still tells a missing title from an empty one,
// while the label shows both as blank. Writing the blank matters on a reused cell, which would
// otherwise show the title of its former row.
void BQMessageListCell::setTitleString(Text title)
{
    _titleString = std::move(title);
    _titleLabel->setText(_titleString.value_or(""));
}

void BQMessageListCell::setDescribeString(Text text)
{
    _describeString = std::move(text);
    _describeLabel->setText(_describeString.value_or(""));
}

// timeString() gives back the raw milliseconds; only the label gets the formatted date.
void BQMessageListCell::setTimeString(Text milliseconds)
{
    _timeString = std::move(milliseconds);
    _timeLabel->setText(timeText(_timeString));
}

// A text wider than its picture (the Indonesian "unread") widens the mark to
// hold it whole with half a margin either side; a text that fits leaves the
// mark at its picture's width.
double BQMessageListCell::markWidth(double pictureWidth, const std::string& text) const
{
    // The font is read from the label itself, so the measured text and the shown text cannot
    // differ in size.
    return BQTextMark::width(pictureWidth, text, _markTitleLabel->font(), _margin);
}

// The mark's picture with its text over its middle.
void BQMessageListCell::showMark(const std::string& picture, const std::string& key)
{
    auto image = BQImageCenter::imagesNamedFromCustomBundle(picture);
    const std::string text = localized(key);
    _markView->setImage(BQTextMark::picture(image));
    // The kept constraints get new constants instead of new constraints being added, which would
    // pile up on a reused cell and contradict each other.
    _markWidth->setConstant(markWidth(BQImageSize::getImageWidth(image), text));
    _markHeight->setConstant(BQImageSize::getImageHeight(image));
    _markTitleLabel->setText(text);
}

void BQMessageListCell::setIsReaded(bool readed)
{
    _isReaded = readed;
    const ReadMark& mark = readed ? kReadMark : kUnreadMark;
    showMark(mark.picture, mark.key);
}

// ---- one message

std::shared_ptr<BQMessageDetailView> BQMessageDetailView::create()
{
    return std::make_shared<BQMessageDetailView>();
}

// Builds from the top down, except that the time label comes before the text, whose lower edge
// hangs on it. The values are read once here, and a second call would add a second set of views.
void BQMessageDetailView::initSubViewsWithNews(const Value& news)
{
    _margin = scaled(10);
    _backButton = BQViewLayoutConstraint::addWhiteWindowFrame(*this, localized("systemmessage"),
                                                              whileAlive(*this, &BQMessageDetailView::close));
    // The right side takes the inset negated: an inset of 10 in a parent 300 wide leaves the view
    // 280. The constraints go to the parent, so the view must have been added to it first.
    auto span = [this](plat::ui::View& view, plat::ui::View& in, double inset) {
        in.addConstraint(equal(view, Attribute::Left, &in, Attribute::Left, inset));
        in.addConstraint(equal(view, Attribute::Right, &in, Attribute::Right, -inset));
    };

    _titleLabel = std::make_shared<plat::ui::Label>();
    _titleLabel->setFont(BQLanguage::fontOfSize(15));
    _titleLabel->setTextColor(Color::rgb255(82, 80, 81));
    _titleLabel->setText(textOf(news.find("title")).value_or(""));
    layout::addConstrained(*this, _titleLabel);
    span(*_titleLabel, *this, _margin);
    // The title starts below the part of the window that is not content: with a view size of 320
    // and a content size of 280, that is 40 from the top.
    addConstraint(equal(*_titleLabel, Attribute::Top, this, Attribute::Top,
                        BQViewLayoutConstraint::viewSize() - BQViewLayoutConstraint::contentViewSize()));
    _titleLabel->addConstraint(equalTo(*_titleLabel, Attribute::Height, scaled(45)));

    _contentBG = std::make_shared<plat::ui::View>();
    _contentBG->setBackgroundColor(Color::rgb255(242, 243, 243));
    _contentBG->setCornerRadius(scaled(10));
    layout::addConstrained(*this, _contentBG);
    span(*_contentBG, *this, _margin);
    addConstraint(equal(*_contentBG, Attribute::Top, _titleLabel.get(), Attribute::Bottom));
    addConstraint(equal(*_contentBG, Attribute::Bottom, this, Attribute::Bottom, -_margin));

    _timeLabel = std::make_shared<plat::ui::Label>();
    _timeLabel->setFont(BQLanguage::fontOfSize(10));
    _timeLabel->setTextColor(Color::rgb255(7, 157, 218));
    _timeLabel->setTextAlignment(plat::ui::TextAlignment::Right);
    _timeLabel->setText(timeText(textOf(news.find("createTime"))));
    layout::addConstrained(*_contentBG, _timeLabel);
    span(*_timeLabel, *_contentBG, _margin);
    _contentBG->addConstraint(equal(*_timeLabel, Attribute::Bottom, _contentBG.get(), Attribute::Bottom, -_margin));
    _timeLabel->addConstraint(equalTo(*_timeLabel, Attribute::Height, scaled(20)));

    _contentTextView = std::make_shared<plat::ui::TextView>();
    _contentTextView->setEditable(false);
    _contentTextView->setFont(BQLanguage::fontOfSize(12));
    _contentTextView->setTextColor(Color::rgb255(82, 80, 81));
    _contentTextView->setBackgroundColor(Color::clear());
    _contentTextView->setText(textOf(news.find("content")).value_or(""));
    layout::addConstrained(*_contentBG, _contentTextView);
    span(*_contentTextView, *_contentBG, _margin);
    _contentBG->addConstraint(equal(*_contentTextView, Attribute::Top, _contentBG.get(), Attribute::Top, _margin));
    // The text gets what the panel has left, so a long message cannot push the time away. At scale
    // 1, a panel 200 high leaves it 160, after the margin of 10 at either end and the 20 of the
    // time.
    _contentBG->addConstraint(equal(*_contentTextView, Attribute::Bottom, _timeLabel.get(), Attribute::Top));
}

void BQMessageDetailView::close()
{
    BQViewLayoutConstraint::close(*this);
}

// ---- the list

std::shared_ptr<BQSystemMessageView> BQSystemMessageView::create()
{
    return std::make_shared<BQSystemMessageView>();
}

void BQSystemMessageView::initSubViewsWithArray(const Value& news)
{
    // Stored before the table is made, because rowCount and cellForRow answer from it.
    _newsArray = news;
    _margin = scaled(10);
    _backButton = BQViewLayoutConstraint::addWhiteWindowFrame(*this, localized("systemmessage"),
                                                              whileAlive(*this, &BQSystemMessageView::close));
    _tableView = BQViewLayoutConstraint::addContentTableView(*this, sharedWindow(), sharedWindow(), _margin);
}

void BQSystemMessageView::close()
{
    // Removing the window may drop the last other reference to it, so this one keeps the object
    // alive until the method ends.
    auto keep = shared_from_this();
    // The parent has to be asked before the window is closed, as it is found through superview().
    // Under any other kind of parent the cast gives null and the count is skipped.
    if (auto* center = dynamic_cast<BQMemberCenterView*>(superview())) {
        center->updateNewsNum();
    }
    BQViewLayoutConstraint::close(*this);
}

// The pointer leads into _newsArray, so it must not be kept beyond a change of that value. Callers
// have to expect null.
const Value* BQSystemMessageView::newsAt(int row) const
{
    return _newsArray.isArray() ? entryAt(_newsArray.arrayItems(), row) : nullptr;
}

// Anything but an array gives no rows, and the window then shows an empty list.
int BQSystemMessageView::rowCount()
{
    return _newsArray.isArray() ? static_cast<int>(_newsArray.arrayItems().size()) : 0;
}

// The icon's width in BQMessageListCell::build uses the same quarter, so a change here has to be
// made there too, or the icon is no longer square.
std::optional<double> BQSystemMessageView::heightOfRow(int)
{
    return BQViewLayoutConstraint::contentViewSize() / 4;
}

std::shared_ptr<plat::ui::TableViewCell> BQSystemMessageView::cellForRow(plat::ui::TableView& table, int row)
{
    // The function passed in only makes a cell and sets what stays the same for its whole life.
    // Everything that belongs to one message is set below, for new and reused cells alike.
    auto cell = rowCell<BQMessageListCell>(table, row, [](const std::string& identifier) {
        auto made = BQMessageListCell::initWithStyleReuseIdentifier(plat::ui::TableViewCellStyle::Default, identifier);
        made->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
        return made;
    });
    const Value* news = newsAt(row);
    // An entry that is no dictionary still gets its row, with blank texts and the id 0, so the
    // rows keep matching the array's indexes. This value is a named local because `record` may
    // refer to it until the end.
    const Value empty = Value::dict({});
    const Value& record = news && news->isDict() ? *news : empty;
    cell->setIcon(BQImageCenter::imagesNamedFromCustomBundle("logo.png"));
    cell->setTitleString(textOf(record.find("title")));
    cell->setDescribeString(textOf(record.find("content")));
    cell->setTimeString(textOf(record.find("createTime")));
    // Looked up afresh on each request, which is why a plain reload is enough to change the mark
    // after a message was opened.
    cell->setIsReaded(isRead(messageIdOf(record)));
    return cell;
}

void BQSystemMessageView::didSelectRow(plat::ui::TableView& table, int row)
{
    const Value* news = newsAt(row);
    if (news == nullptr || !news->isDict()) {
        return;
    }
    const Value record = *news;
    auto detail = BQMessageDetailView::create();
    // The detail window is placed before its views are built, the order initSubViewsWithNews asks
    // for.
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*detail, this);
    detail->initSubViewsWithNews(record);
    // The id must be stored before the reload, since the reloaded rows read the stored list again.
    BQUserInfoCenter::setReadedNews(messageIdOf(record));
    table.reloadData();
}

} // namespace cv
