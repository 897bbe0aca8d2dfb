// A phone-number line with an area-code picker: the chosen area's name and
// code, a button and a tap on them opening a list of areas under it, and the
// number field. The list of areas comes from the publisher's server, asked
// for once when the view is made, and is cached in the user defaults for the
// next view. Opening and closing the list post "ostrel_showAreaList" and
// "ostrel_hideAreaList" so that the owning screen can make room. The view
// only collects: its owner reads phoneField and areaCode and checks them.
// Main thread only.
#pragma once

#include <memory>

#include "Core/CVValue.h"
#include "Network/BQURLSession.h"
#include "Views/BQTableWindow.h"
#include "plat/ui/Button.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/Label.h"
#include "plat/ui/TableView.h"
#include "plat/ui/TextField.h"

namespace cv {

class BQPhoneAreaInputView : public BQTableWindow<plat::ui::ImageView> {
public:
    static const char* const kShowAreaListNotification; // "ostrel_showAreaList"
    static const char* const kHideAreaListNotification; // "ostrel_hideAreaList"
    static const char* const kCellIdentifier;           // "phone"

    // Builds the view from the cached areas and asks the server for fresh
    // ones.
    static std::shared_ptr<BQPhoneAreaInputView> create();
    // The request still running is cancelled: its answer has nowhere to go.
    ~BQPhoneAreaInputView() override;

    const std::shared_ptr<plat::ui::Label>& phoneArea() const { return _phoneArea; }
    const std::shared_ptr<plat::ui::Button>& areaButton() const { return _areaButton; }
    const std::shared_ptr<plat::ui::ImageView>& phoneIcon() const { return _phoneIcon; }
    const std::shared_ptr<plat::ui::TextField>& phoneField() const { return _phoneField; }
    // Null while the list is closed.
    const std::shared_ptr<plat::ui::TableView>& areaList() const { return _areaList; }
    const Text& areaCode() const { return _areaCode; }
    void setAreaCode(Text code) { _areaCode = std::move(code); }
    // The areas the list shows: dictionaries with "name" and "value".
    const Value::Array& areas() const { return _areas; }
    bool isListHidden() const { return _listHidden; }
    // The request for fresh areas, kept only to cancel it.
    const std::shared_ptr<BQURLSession>& areaRequest() const { return _areaRequest; }

    // A tap on the area text, and the area button: open when closed, close
    // when open.
    void showOrHideAreaList();
    void areaButtonAction();
    // The list goes under the area text, in the view's superview, in front.
    void showAreaList();
    void hideAreaList();

    // Asks the server for the areas. A reply with a "code" (whatever it is)
    // replaces the list with its "data" (none: empty) and caches it; a
    // reply without one, or no reply, changes nothing.
    void getPhoneAreasInfo();

    // The areas a reply's "data" or the cache holds: an array, else none.
    static Value::Array areasIn(const Value* value);
    // An area's row and label text: its name followed by its code; what is
    // missing (or not a text or number) adds nothing.
    static std::string areaText(const Value& area);
    // Its code, absent when it has none.
    static Text areaValue(const Value& area);

    BQPhoneAreaInputView();

private:
    // The list's rows: one per area, or one empty row when there is none.
    int rowCount() override;
    std::shared_ptr<plat::ui::TableViewCell> cellForRow(plat::ui::TableView& table, int row) override;
    void didSelectRow(plat::ui::TableView& table, int row) override;

    void build();
    void layoutChildren();
    void takeAreas(Value::Array areas);

    std::shared_ptr<plat::ui::Label> _phoneArea;
    std::shared_ptr<plat::ui::Button> _areaButton;
    std::shared_ptr<plat::ui::ImageView> _phoneIcon;
    std::shared_ptr<plat::ui::TextField> _phoneField;
    std::shared_ptr<plat::ui::TableView> _areaList;
    Text _areaCode;
    Value::Array _areas;
    bool _listHidden = true;
    std::shared_ptr<BQURLSession> _areaRequest;
};

} // namespace cv
