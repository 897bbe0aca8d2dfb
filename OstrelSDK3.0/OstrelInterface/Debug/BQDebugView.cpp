/*
 * Builds a table window over the recorded call histories, and the rows it shows. initSubViews
 * first records entries of its own, then copies names and histories into members, and only then
 * sets up the table, so the row methods answer from that copy and not from the store. Rows are
 * reused, so cellForRow sets title, lists, icon and expansion each time. A tap only changes the
 * selected index and reloads the table; the row then opens or closes through one constraint's
 * priority and the list's hidden flag.
 */
#include "Debug/BQDebugView.h"

#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Debug/BQDebugHandle.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Manager/CorvanelManager.h"
#include "Views/BQTapAction.h"

namespace cv {

using namespace layout;
using plat::ui::Constraint;
using plat::ui::Relation;

namespace {

// The title's bottom constraint: firm while the row is collapsed, giving way
// to the list of calls while it is expanded.
constexpr float kCollapsedPriority = 750;
constexpr float kExpandedPriority = 250;
// Has to lie between the other two: 750 beats 500, so a collapsed row ends below its title, and
// 500 beats 250, so an expanded row ends below its list.
constexpr float kListPriority = 500;

// Reads as a's attribute, related to b's attribute times the multiplier plus the constant.
// Distances to a right or bottom edge therefore name the outer view first, which keeps their
// constants positive.
std::shared_ptr<Constraint> rule(plat::ui::View& a, Attribute attributeA, Relation relation, plat::ui::View* b,
                                 Attribute attributeB, double multiplier, double constant,
                                 float priority = plat::ui::LayoutPriority::Required)
{
    auto c = Constraint::create(&a, attributeA, relation, b, attributeB, multiplier, constant);
    c->setPriority(priority);
    return c;
}

std::shared_ptr<plat::ui::Label> noteLabel()
{
    auto label = std::make_shared<plat::ui::Label>();
    label->setFont(plat::ui::Font::system(14));
    label->setTextColor(plat::ui::Color::lightGray());
    // Zero lifts the limit on lines; the texts hold at least one line per recorded call.
    label->setNumberOfLines(0);
    // These labels are placed by constraints after a plain addSubview, so the autoresizing mask
    // must not add constraints that conflict with them.
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    return label;
}

} // namespace

const char* const BQDebugView::kCellIdentifier = "cellStr1";
const char* const BQDebugView::kNoInfoText = "沒有參數";
const char* const BQDebugView::kNeverCalledText = "該接口沒有調用！！！";

// --- Row ---------------------------------------------------------------------

BQDebugViewCell::BQDebugViewCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier)
{
}

std::shared_ptr<BQDebugViewCell> BQDebugViewCell::initWithStyleReuseIdentifier(plat::ui::TableViewCellStyle style,
                                                                               const std::string& reuseIdentifier)
{
    // Rows have to be made here: the constructor alone leaves the view pointers null, and
    // setFinish and setSelect use them without a check.
    auto cell = std::make_shared<BQDebugViewCell>(style, reuseIdentifier);
    cell->build();
    return cell;
}

void BQDebugViewCell::build()
{
    plat::ui::View& content = *contentView();

    _titleLabel = std::make_shared<plat::ui::Label>();
    _titleLabel->setFont(plat::ui::Font::system(16));
    _titleLabel->setNumberOfLines(0);
    layout::addConstrained(content, _titleLabel);

    _iconView = std::make_shared<plat::ui::ImageView>();
    layout::addConstrained(content, _iconView);

    _scrollView = std::make_shared<plat::ui::ScrollView>();
    // Hidden at first, in step with _expanded being false and the title's bottom constraint
    // starting at the collapsed priority.
    _scrollView->setHidden(true);
    layout::addConstrained(content, _scrollView);

    _infoLabel = noteLabel();
    _scrollView->addSubview(_infoLabel);
    _timeLabel = noteLabel();
    _timeLabel->setTextAlignment(plat::ui::TextAlignment::Right);
    _scrollView->addSubview(_timeLabel);

    constexpr float kRequired = plat::ui::LayoutPriority::Required;
    plat::ui::View& title = *_titleLabel;
    plat::ui::View& icon = *_iconView;
    plat::ui::View& area = *_scrollView;
    content.addConstraint(rule(title, Attribute::Left, Relation::Equal, &content, Attribute::Left, 1, 10));
    content.addConstraint(rule(title, Attribute::Top, Relation::Equal, &content, Attribute::Top, 1, 4));
    // With 4 above and 4 below the title, this makes a collapsed row at least 4 + 36 + 4 = 44
    // high.
    title.addConstraint(layout::atLeast(title, Attribute::Height, 36));
    // Long titles wrap before the icon.
    content.addConstraint(
        rule(icon, Attribute::Left, Relation::GreaterThanOrEqual, &title, Attribute::Right, 1, 10, kRequired));
    // Kept in a member because setSelect changes its priority later; the constraint itself stays
    // installed.
    _titleBottom =
        rule(content, Attribute::Bottom, Relation::Equal, &title, Attribute::Bottom, 1, 4, kCollapsedPriority);
    content.addConstraint(_titleBottom);

    layout::setSize(icon, 18, 18);
    content.addConstraint(rule(content, Attribute::Right, Relation::Equal, &icon, Attribute::Right, 1, 10));
    // Centred on the title and not on the row, so the icon stays beside the title when the row
    // grows.
    content.addConstraint(rule(icon, Attribute::CenterY, Relation::Equal, &title, Attribute::CenterY, 1, 0));

    content.addConstraint(rule(area, Attribute::Left, Relation::Equal, &content, Attribute::Left, 1, 8));
    content.addConstraint(rule(content, Attribute::Right, Relation::Equal, &area, Attribute::Right, 1, 8));
    // Only the list's vertical ties carry the list priority. In a collapsed row they lose to the
    // title's bottom constraint and may be broken, which does not show because the list is hidden
    // then.
    content.addConstraint(rule(area, Attribute::Top, Relation::Equal, &title, Attribute::Bottom, 1, 8, kListPriority));
    content.addConstraint(
        rule(content, Attribute::Bottom, Relation::Equal, &area, Attribute::Bottom, 1, 4, kListPriority));

    plat::ui::View& info = *_infoLabel;
    plat::ui::View& time = *_timeLabel;
    // Inside a scroll view the edge constraints set the size of the scrolled content, while the
    // height constraint below ties to the visible area. Together they make the area as tall as the
    // text, so an expanded row grows with its list and does not scroll up and down.
    for (Attribute a : {Attribute::Left, Attribute::Top, Attribute::Bottom}) {
        area.addConstraint(equal(info, a, &area, a));
    }
    area.addConstraint(equal(info, Attribute::Height, &area, Attribute::Height));
    // A minimum and not a fixed width, so a long line of values can push the content wider than
    // the area.
    area.addConstraint(rule(info, Attribute::Width, Relation::GreaterThanOrEqual, &area, Attribute::Width, 0.6, 0));
    area.addConstraint(rule(time, Attribute::Left, Relation::Equal, &info, Attribute::Right, 1, 10));
    // The widths above leave the time 6 from the right, not 10: the list
    // may run past the area's edge (it scrolls) rather than squeeze.
    area.addConstraint(rule(area, Attribute::Right, Relation::Equal, &time, Attribute::Right, 1, 10,
                            plat::ui::LayoutPriority::DefaultHigh));
    area.addConstraint(equal(time, Attribute::Height, &info, Attribute::Height));
    // Each time stands beside its call.
    area.addConstraint(equal(time, Attribute::Top, &info, Attribute::Top));
    // In an area 300 wide the time gets 0.4 × 300 - 16 = 104. With the values at their minimum of
    // 180 and the gap of 10, it ends at 294.
    area.addConstraint(rule(time, Attribute::Width, Relation::Equal, &area, Attribute::Width, 0.4, -16));
}

void BQDebugViewCell::setFinish(int state)
{
    _finish = state;
    const char* name = state == kFinished          ? "point-safe.png"
                       : state == kMissingRequired ? "pointer-danger.png"
                                                   : "pointer-warn.png";
    _iconView->setImage(BQImageCenter::imagesNamedFromCustomBundle(name));
}

void BQDebugViewCell::setSelect(bool expanded)
{
    _expanded = expanded;
    _titleBottom->setPriority(expanded ? kExpandedPriority : kCollapsedPriority);
    _scrollView->setHidden(!expanded);
    // The layout is forced at once, so the row already has its new height when cellForRow hands it
    // to the table.
    setNeedsLayout();
    layoutIfNeeded();
}

// --- Window ------------------------------------------------------------------

std::shared_ptr<BQDebugView> BQDebugView::create()
{
    return std::make_shared<BQDebugView>();
}

void BQDebugView::initSubViews()
{
    // Recorded before the histories are read below, so the row shows the user as of this opening.
    // The single-entry recorder replaces the last record, so opening the window again does not
    // pile up entries.
    BQDebugHandle::apiRuningOneWithName("BQ_UserInfo_Debug",
                                        "ShowName: " + cv::describe(BQUserInfoCenter::getCurrentUserShowName()) +
                                            " \nID: " + cv::describe(BQUserInfoCenter::getCurrentUserID()) +
                                            " \nServerCode: " + cv::describe(BQUserInfoCenter::getCurrentServerCode()));
    // Every delegate answers the forced sign-out; having one is what counts.
    if (CorvanelManager::shareInstance().delegate() != nullptr) {
        // Recorded without values, so the row shows the no-values text. Without a delegate nothing
        // is written, and the row shows whatever the store already holds for the name.
        BQDebugHandle::apiRuningOneWithName("BQ_logout", std::nullopt);
    }
    // Names and histories must be in place before the table is served, because rowCount and
    // cellForRow read them.
    _apiNames = BQDebugHandle::apiArray();
    _debugData = BQDebugHandle::getDebugData();
    // Matches no row, so all rows start collapsed.
    _selectedIndex = -1;

    _backButton = BQViewLayoutConstraint::addWhiteWindowFrame(*this, "Debug", whileAlive(*this, &BQDebugView::close));

    _tableView = std::make_shared<plat::ui::TableView>();
    _tableView->setCornerRadius(8);
    _tableView->setClipsToBounds(true);
    // Rows get their height from their own constraints; the estimate stands in until a row has
    // been laid out.
    _tableView->setEstimatedRowHeight(kEstimatedRowHeight);
    _tableView->setRowHeight(plat::ui::TableView::kAutomaticDimension);
    layout::addConstrained(*this, _tableView);
    addConstraint(equal(*_tableView, Attribute::Left, this, Attribute::Left, _margin));
    addConstraint(equal(*this, Attribute::Right, _tableView.get(), Attribute::Right, _margin));
    addConstraint(equal(*_tableView, Attribute::Bottom, this, Attribute::Bottom));
    // With the bottom pinned and the height fixed, the table's top follows and needs no constraint
    // of its own.
    _tableView->addConstraint(
        layout::equalTo(*_tableView, Attribute::Height, BQViewLayoutConstraint::contentViewSize()));
    serve(*_tableView);
}

void BQDebugView::close()
{
    removeFromSuperview();
}

int BQDebugView::rowCount()
{
    return static_cast<int>(_apiNames.size());
}

std::shared_ptr<plat::ui::TableViewCell> BQDebugView::cellForRow(plat::ui::TableView& table, int row)
{
    // The cast gives null both when there is no row to reuse and when the reused one is of another
    // class; a new row is made in either case.
    std::shared_ptr<BQDebugViewCell> cell =
        std::dynamic_pointer_cast<BQDebugViewCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = BQDebugViewCell::initWithStyleReuseIdentifier(plat::ui::TableViewCellStyle::Value2, kCellIdentifier);
        cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
    }
    const std::string& name = _apiNames.at(static_cast<size_t>(row));
    const Text detail = BQDebugHandle::getDetailWithName(name);
    // A detail goes on a second line under the name; a name without one stands alone.
    cell->titleLabel()->setText(detail ? name + " \n" + *detail : name);

    const Value* history = _debugData.find(name);
    if (history != nullptr && history->isArray() && !history->arrayItems().empty()) {
        std::string infos;
        std::string times;
        for (const Value& entry : history->arrayItems()) {
            // An entry that is not a dictionary still adds to both texts, through the two fallback
            // texts, so neither list falls behind the other.
            const std::string* info = entry.isDict() ? entry.findString("info") : nullptr;
            const std::string* time = entry.isDict() ? entry.findString("time") : nullptr;
            infos += (info != nullptr ? *info : std::string(kNoInfoText)) + " \n";
            times += (time != nullptr ? *time : std::string("(null)")) + " \n";
        }
        cell->setFinish(BQDebugViewCell::kFinished);
        cell->infoLabel()->setText(infos);
        cell->timeLabel()->setText(times);
    } else {
        // Both labels are set here too, since a reused row may still hold another row's lists.
        cell->infoLabel()->setText(kNeverCalledText);
        cell->timeLabel()->setText("");
        cell->setFinish(BQDebugHandle::isApiRequiredWithName(name) ? BQDebugViewCell::kMissingRequired
                                                                   : BQDebugViewCell::kMissingOptional);
    }
    // Comes last because setSelect lays the row out at once, and the texts set above decide its
    // height.
    cell->setSelect(row == _selectedIndex);
    return cell;
}

void BQDebugView::didSelectRow(plat::ui::TableView& table, int row)
{
    // One index means at most one open row. With row 3 open, a tap on 3 gives -1 and closes it,
    // while a tap on 5 gives 5, which closes 3 and opens 5 in the same reload. The reload does not
    // read the store again.
    _selectedIndex = _selectedIndex == row ? -1 : row;
    table.reloadData();
}

} // namespace cv
