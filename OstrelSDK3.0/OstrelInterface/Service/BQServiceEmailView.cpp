/*
 * Shows the configured service addresses as a table in a framed window. Rows are not bound to
 * stored data: the count and the texts come straight from BQParameters each time the table asks. A
 * row joins area and address into one title with kAreaSeparator, and the copy button later splits
 * that same title to get the address back, so both sides must use the same separator. The window
 * is made first and filled by initSubViews.
 */
#include "Service/BQServiceEmailView.h"

#include <utility>

#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQParameters.h"
#include "Foundation/BQPublicFunction.h"
#include "Views/BQAlertView.h"
#include "Views/BQCopyButton.h"
#include "Views/BQReusedCell.h"
#include "Views/BQTapAction.h"
#include "plat/Pasteboard.h"

namespace cv {

using namespace layout;

namespace {

// Between the area and the address in a row's title.
const char* const kAreaSeparator = ":\n";

} // namespace

// The icon and the copy button come before the label, because the label's left and right
// constraints refer to both of them.
BQServiceEmailCell::BQServiceEmailCell(std::string reuseIdentifier)
    : plat::ui::TableViewCell(plat::ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
{
    _margin = scaled(10);
    plat::ui::View& content = *contentView();

    _iconView = layout::addPictureView(content, BQImageCenter::imagesNamedFromCustomBundle("icon-yun.png"));
    content.addConstraint(equal(*_iconView, Attribute::Left, &content, Attribute::Left));
    content.addConstraint(equal(*_iconView, Attribute::CenterY, &content, Attribute::CenterY));

    // During construction no shared owner exists yet, so weak_from_this() would be empty; the
    // handler therefore captures this, and the cell itself holds the button.
    _copyButton = addCopyButton(content, 14, 0, this, [this] { copyButtonAction(); });

    // The area over its address; an address too long for its line keeps
    // its start and its domain around an ellipsis.
    _titleLabel = std::make_shared<plat::ui::Label>();
    // The separator holds one line break, so two lines give the area and the address one line
    // each.
    _titleLabel->setNumberOfLines(2);
    _titleLabel->setLineBreakMode(plat::ui::LineBreakMode::TruncatingMiddle);
    _titleLabel->setFont(BQLanguage::fontOfSize(14));
    _titleLabel->setTextColor(Color::rgb255(148, 150, 149));
    layout::addConstrained(content, _titleLabel);
    content.addConstraint(equal(*_titleLabel, Attribute::Left, _iconView.get(), Attribute::Right, _margin));
    content.addConstraint(equal(*_titleLabel, Attribute::Right, _copyButton.get(), Attribute::Left, -_margin));
    content.addConstraint(equal(*_titleLabel, Attribute::Top, &content, Attribute::Top, _margin));
    content.addConstraint(equal(*_titleLabel, Attribute::Bottom, &content, Attribute::Bottom, -_margin));

    addRowDivider(content);
}

void BQServiceEmailCell::setTitleString(const std::string& title)
{
    _titleString = title;
    _titleLabel->setText(title);
}

void BQServiceEmailCell::setIcon(std::optional<plat::ui::Image> icon)
{
    _iconView->setImage(std::move(icon));
}

void BQServiceEmailCell::copyButtonAction()
{
    // A title without the separator has no address to copy.
    const size_t at = _titleString.find(kAreaSeparator);
    if (at == std::string::npos) {
        return;
    }
    // With the title "Asia:\nabc", at is 4 and the separator is 2 characters long, so copying
    // starts at 6 and yields "abc". A second separator, if the title has one, ends the address
    // there.
    const size_t from = at + std::char_traits<char>::length(kAreaSeparator);
    const size_t next = _titleString.find(kAreaSeparator, from);
    plat::Pasteboard::generalPasteboard().setString(
        _titleString.substr(from, next == std::string::npos ? std::string::npos : next - from));
    BQAlertView::initWithTitle(BQLanguage::languageStringWithKey("copySuccess"))->showInView(this);
}

std::shared_ptr<BQServiceEmailView> BQServiceEmailView::create()
{
    return std::make_shared<BQServiceEmailView>();
}

// Has to run after create(), which returns the window without a frame or table.
void BQServiceEmailView::initSubViews()
{
    _margin = scaled(10);
    BQViewLayoutConstraint::addWhiteWindowFrame(*this, BQLanguage::languageStringWithKey("ServiceEmail"),
                                                whileAlive(*this, &BQServiceEmailView::close));

    _tableView = BQViewLayoutConstraint::addContentTableView(*this, sharedWindow(), sharedWindow(), _margin);
}

void BQServiceEmailView::close()
{
    removeFromSuperview();
}

int BQServiceEmailView::rowCount()
{
    // No configured list counts as zero rows, so the table is simply empty.
    const std::optional<Value> addresses = BQParameters::getEmailAddress();
    return addresses ? static_cast<int>(addresses->arrayItems().size()) : 0;
}

std::optional<double> BQServiceEmailView::heightOfRow(int)
{
    // A quarter of the content size: 400 gives rows of 100.
    return BQViewLayoutConstraint::contentViewSize() * 0.25;
}

std::shared_ptr<plat::ui::TableViewCell> BQServiceEmailView::cellForRow(plat::ui::TableView& table, int row)
{
    auto cell = rowCell<BQServiceEmailCell>(table, row);
    cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
    const std::optional<Value> addresses = BQParameters::getEmailAddress();
    // The configuration is read anew here and may differ from what rowCount saw, so the entry can
    // be null; both texts are then empty and the title is the separator alone.
    const Value* entry = addresses ? entryAt(addresses->arrayItems(), row) : nullptr;
    const std::string area = entry != nullptr ? descriptionOf(entry->find("area")) : std::string();
    const std::string address = entry != nullptr ? descriptionOf(entry->find("address")) : std::string();
    cell->setTitleString(area + kAreaSeparator + address);
    return cell;
}

} // namespace cv
