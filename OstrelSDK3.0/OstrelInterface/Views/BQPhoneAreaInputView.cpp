/*
 * Keeps one list of areas in step across the cache, the label and an open table. The view is built
 * from the cached areas, then a request is started; a reply with a code passes through takeAreas
 * into _areas, the label, the open table and back to the cache. _areaList and _listHidden change
 * together: the flag is false just while a table exists. The table is a child of the superview,
 * not of this view, so the view must be placed before the list can open.
 */
#include "Views/BQPhoneAreaInputView.h"

#include "Categories/BQImageSize.h"
#include "Categories/BQLayoutRules.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Network/BQRequest.h"
#include "Views/BQReusedCell.h"
#include "Views/BQTapAction.h"
#include "plat/Log.h"
#include "plat/NotificationCenter.h"
#include "plat/ui/TapGestureRecognizer.h"

namespace cv {

using namespace layout;

const char* const BQPhoneAreaInputView::kShowAreaListNotification = "ostrel_showAreaList";
const char* const BQPhoneAreaInputView::kHideAreaListNotification = "ostrel_hideAreaList";
const char* const BQPhoneAreaInputView::kCellIdentifier = "phone";

namespace {

plat::ui::Font font16()
{
    return BQLanguage::fontOfSize(16);
}

} // namespace

// The picked area shows in the label; the list closes.
BQPhoneAreaInputView::BQPhoneAreaInputView() : BQTableWindow(TapMark::Kept)
{
}

BQPhoneAreaInputView::~BQPhoneAreaInputView()
{
    if (_areaRequest) {
        _areaRequest->cancelSession();
    }
    // The open list lies in the superview; it goes with the view it belongs to.
    if (_areaList) {
        _areaList->removeFromSuperview();
    }
}

std::shared_ptr<BQPhoneAreaInputView> BQPhoneAreaInputView::create()
{
    // Building waits until the shared_ptr exists: whileAlive and weak_from_this both need it. Run
    // from the constructor, build would wire up taps that do nothing.
    auto view = std::make_shared<BQPhoneAreaInputView>();
    view->build();
    view->getPhoneAreasInfo();
    return view;
}

Value::Array BQPhoneAreaInputView::areasIn(const Value* value)
{
    return value != nullptr && value->isArray() ? value->arrayItems() : Value::Array();
}

std::string BQPhoneAreaInputView::areaText(const Value& area)
{
    // Name and code are joined with nothing between them: "Japan" and "+81" give "Japan+81", and
    // an area without a name gives just "+81".
    return textOf(area.find("name")).value_or("") + textOf(area.find("value")).value_or("");
}

Text BQPhoneAreaInputView::areaValue(const Value& area)
{
    return textOf(area.find("value"));
}

void BQPhoneAreaInputView::build()
{
    const std::optional<Value> cached = BQPublicFunction::getPhoneAreas();
    // areasIn takes a pointer, so the cached value needs a name that outlives the call; with no
    // cache, null goes in and the list starts empty.
    _areas = areasIn(cached ? &*cached : nullptr);
    _listHidden = true;
    setUserInteractionEnabled(true);
    setImage(BQImageCenter::imagesNamedFromCustomBundle("input-white.png"));

    _phoneArea = std::make_shared<plat::ui::Label>();
    _phoneArea->setTextColor(Color::lightGray());
    _phoneArea->setFont(font16());
    _phoneArea->setUserInteractionEnabled(true);
    // The first area is the default choice. With an empty cache the label gets no text and the
    // code stays absent until areas arrive or the owner sets one.
    if (!_areas.empty()) {
        _phoneArea->setText(areaText(_areas.front()));
        _areaCode = areaValue(_areas.front());
    }
    // The tap holds the view weakly: a strong pointer would close a ring from view to label to
    // recognizer and back, and the view would never be destroyed.
    auto toggle = whileAlive(*this, &BQPhoneAreaInputView::showOrHideAreaList);
    _phoneArea->addGestureRecognizer(
        std::make_shared<plat::ui::TapGestureRecognizer>([toggle](plat::ui::TapGestureRecognizer&) { toggle(); }));

    _areaButton = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    _areaButton->setBackgroundImage(BQImageCenter::imagesNamedFromCustomBundle("icon6.png"),
                                    plat::ui::ControlState::Normal);
    _areaButton->addTarget(this, whileAlive(*this, &BQPhoneAreaInputView::areaButtonAction),
                           plat::ui::ControlEvent::TouchUpInside);

    _phoneIcon = std::make_shared<plat::ui::ImageView>(BQImageCenter::imagesNamedFromCustomBundle("icon4.png"));

    _phoneField = std::make_shared<plat::ui::TextField>();
    _phoneField->setFont(font16());
    _phoneField->setPlaceholder(BQLanguage::languageStringWithKey("PhoneNumber"));

    // The children go in before layoutChildren, whose constraints tie them to this view and to
    // each other.
    layout::addConstrained(*this, _phoneIcon);
    layout::addConstrained(*this, _phoneArea);
    layout::addConstrained(*this, _areaButton);
    layout::addConstrained(*this, _phoneField);
    layoutChildren();
}

// Lays the line out from left to right, each part hung on the one before. In unscaled units the
// icon starts at 6, the text runs from 26 to 136, the arrow starts at 136, and the field takes
// what is left from 5 past the arrow.
void BQPhoneAreaInputView::layoutChildren()
{
    const plat::Size icon = BQImageSize::imageSizeNamed("icon4.png");
    addConstraint(equal(*_phoneIcon, Attribute::Left, this, Attribute::Left, scaled(6)));
    addConstraint(equal(*_phoneIcon, Attribute::CenterY, this, Attribute::CenterY));
    layout::setSize(*_phoneIcon, icon.width, icon.height);

    // Measured from the icon's left edge, not its right, so the text starts at the same place
    // whatever the icon's width.
    addConstraint(equal(*_phoneArea, Attribute::Left, _phoneIcon.get(), Attribute::Left, scaled(20)));
    addConstraint(equal(*_phoneArea, Attribute::Top, this, Attribute::Top));
    addConstraint(equal(*_phoneArea, Attribute::Height, this, Attribute::Height));
    _phoneArea->addConstraint(equalTo(*_phoneArea, Attribute::Width, scaled(110)));

    const plat::Size arrow = BQImageSize::imageSizeNamed("icon6.png");
    addConstraint(equal(*_areaButton, Attribute::Left, _phoneArea.get(), Attribute::Right));
    addConstraint(equal(*_areaButton, Attribute::CenterY, this, Attribute::CenterY));
    layout::setSize(*_areaButton, arrow.width, arrow.height);

    addConstraint(equal(*_phoneField, Attribute::Left, _areaButton.get(), Attribute::Right, scaled(5)));
    addConstraint(equal(*_phoneField, Attribute::Right, this, Attribute::Right));
    addConstraint(equal(*_phoneField, Attribute::Top, this, Attribute::Top));
    addConstraint(equal(*_phoneField, Attribute::Height, this, Attribute::Height));
}

void BQPhoneAreaInputView::showOrHideAreaList()
{
    if (_listHidden) {
        showAreaList();
    } else {
        hideAreaList();
    }
}

void BQPhoneAreaInputView::areaButtonAction()
{
    showOrHideAreaList();
}

void BQPhoneAreaInputView::showAreaList()
{
    View* parent = superview();
    if (parent == nullptr) {
        plat::log("BQPhoneAreaInputView: the area list needs the view to be placed first");
        // Leaving here keeps the flag at hidden and posts nothing, so the next tap tries to open
        // again.
        return;
    }
    // A direct call may come while a list is open; without this the old table would stay in the
    // superview with nothing here pointing to it.
    if (_areaList) {
        _areaList->removeFromSuperview();
    }
    _areaList = std::make_shared<plat::ui::TableView>();
    // serve uses shared_from_this, so the view must be held by a shared_ptr, as create makes it.
    serve(*_areaList);
    _areaList->setRowHeight(scaled(40));
    _areaList->setClipsToBounds(true);
    _areaList->setBorderWidth(1);
    _areaList->setBorderColor(Color::rgb255(219, 219, 219));
    _areaList->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
    layout::addConstrained(*parent, _areaList);
    parent->bringSubviewToFront(_areaList.get());
    _listHidden = false;

    // Constraints that tie the list to this view or its label sit on the parent, which holds both
    // sides; the width concerns the list alone and sits on it.
    parent->addConstraint(equal(*_areaList, Attribute::Left, this, Attribute::Left, scaled(6)));
    _areaList->addConstraint(equalTo(*_areaList, Attribute::Width, scaled(140)));
    // At a scale of 1, a view 40 high gives a list of 40 + 90 = 130: three rows of 40 and a
    // quarter of the fourth.
    parent->addConstraint(equal(*_areaList, Attribute::Height, this, Attribute::Height, scaled(90)));
    parent->addConstraint(equal(*_areaList, Attribute::Top, _phoneArea.get(), Attribute::Bottom, -1));

    // Posted last, so an observer that reads areaList or isListHidden finds the list open.
    plat::NotificationCenter::defaultCenter().post(kShowAreaListNotification);
}

// The notification goes out even when no list was open, so observers must bear a hide without a
// show before it.
void BQPhoneAreaInputView::hideAreaList()
{
    _listHidden = true;
    if (_areaList) {
        _areaList->removeFromSuperview();
        _areaList.reset();
    }
    plat::NotificationCenter::defaultCenter().post(kHideAreaListNotification);
}

int BQPhoneAreaInputView::rowCount()
{
    return _areas.empty() ? 1 : static_cast<int>(_areas.size());
}

std::shared_ptr<plat::ui::TableViewCell> BQPhoneAreaInputView::cellForRow(plat::ui::TableView& table, int row)
{
    // With no areas, row 0 is already past the end: entryAt gives null and the row's text is
    // empty.
    const Value* area = entryAt(_areas, row);
    return pickerCell(table, area != nullptr ? areaText(*area) : std::string());
}

void BQPhoneAreaInputView::didSelectRow(plat::ui::TableView&, int row)
{
    // The empty row stands for no areas at all: picking it chooses nothing.
    if (const Value* area = entryAt(_areas, row)) {
        _phoneArea->setText(areaText(*area));
        // An area without a code clears the former one, so the code never belongs to an area other
        // than the one shown.
        _areaCode = areaValue(*area);
    }
    hideAreaList();
}

void BQPhoneAreaInputView::takeAreas(Value::Array areas)
{
    _areas = std::move(areas);
    // The first fresh area becomes the choice, whatever was chosen before; an empty list leaves
    // label and code as they were.
    if (!_areas.empty()) {
        _phoneArea->setText(areaText(_areas.front()));
        _areaCode = areaValue(_areas.front());
    }
    // An open table still shows rows of the old list, whose count may differ.
    if (_areaList) {
        _areaList->reloadData();
    }
    // An empty list is cached too, so the next view then starts without areas.
    BQPublicFunction::setPhoneAreas(Value(_areas));
}

void BQPhoneAreaInputView::getPhoneAreasInfo()
{
    if (_areaRequest) {
        _areaRequest->cancelSession();
    }
    // The view holds the session, so the answer holds the view only weakly.
    std::weak_ptr<View> weakSelf = weak_from_this();
    _areaRequest = BQURLSession::sessionWithRequestComplete(
        BQRequest::phoneAreaRequest(), [weakSelf](const Value* reply, const plat::Error*) {
            auto self = std::static_pointer_cast<BQPhoneAreaInputView>(weakSelf.lock());
            if (!self) {
                return;
            }
            if (reply != nullptr && reply->find("code") != nullptr) {
                self->takeAreas(areasIn(reply->find("data")));
            }
        });
}

} // namespace cv
