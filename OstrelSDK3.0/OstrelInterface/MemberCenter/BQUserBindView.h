// The member centre's list of the ways an account is bound: a phone, an
// e-mail address and, for a guest, Facebook. Each row says whether that
// binding exists; a row not yet bound opens the way to make it (the bind
// windows, or a confirmation and then the Facebook binding). The bound flags
// only ever turn on within one list. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MemberCenter/BQMemberCenterHandle.h"
#include "Views/BQContactView.h"
#include "Views/BQTableWindow.h"
#include "plat/ui/Constraint.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/Label.h"
#include "plat/ui/TableView.h"

namespace cv {

class BQUserBindCell : public plat::ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "bingCell";

    BQUserBindCell();
    // Bound: "binded" / "bindAleardy" in green with "point-safe.png";
    // not bound: "notbinded" / "bindnow" in red with "pointer-danger.png".
    void setState(bool bound);
    // Leaving editing greys the labels.
    void setEditing(bool editing);

    const std::shared_ptr<plat::ui::Label>& describeLabel() const { return _describeLabel; }
    const std::shared_ptr<plat::ui::Label>& levelLabel() const { return _levelLabel; }
    const std::shared_ptr<plat::ui::ImageView>& levelIconView() const { return _levelIconView; }
    const std::shared_ptr<plat::ui::Label>& bindLabel() const { return _bindLabel; }

private:
    double _margin = 0;
    std::shared_ptr<plat::ui::Label> _describeLabel;
    std::shared_ptr<plat::ui::Label> _levelLabel;
    std::shared_ptr<plat::ui::ImageView> _levelIconView;
    std::shared_ptr<plat::ui::Label> _bindLabel;
    std::shared_ptr<plat::ui::ImageView> _lineView;
    // The icon is shown at its picture's size.
    std::shared_ptr<plat::ui::Constraint> _iconWidth;
    std::shared_ptr<plat::ui::Constraint> _iconHeight;
};

class BQUserBindView : public BQTableWindow<> {
public:
    static constexpr const char* kFacebookTitle = "facebook";
    static constexpr const char* kFacebookLoginFail = "Facebook login fail";

    // The rows by the account kind, the table, and a first refresh.
    static std::shared_ptr<BQUserBindView> create();

    // Turns on the flags of the stored bind list's types 3, 4 and 5 and
    // shows them; without a stored list nothing happens.
    void refreshBindStatus();
    // Under the view, in the list's superview: 10u in from both of its
    // sides, the top 5u above the view's bottom, 75u high.
    void setLayoutToTop(plat::ui::View& view);

    void phoneBindAction();
    void emailBindAction();
    void facebookBindAction();
    void facebookBind();

    const std::vector<std::string>& rows() const { return _arr; }
    bool isBindEmail() const { return _isBindEmail; }
    bool isBindPhone() const { return _isBindPhone; }
    bool isBindFB() const { return _isBindFB; }
    const std::shared_ptr<plat::ui::TableView>& contentView() const { return _contentView; }
    const std::shared_ptr<BQMemberCenterHandle>& memberHandle() const { return _memberHandle; }
    // How many times the table was asked to show the flags again.
    int reloads() const { return _reloads; }

    BQUserBindView() = default;

private:
    int rowCount() override;
    std::shared_ptr<plat::ui::TableViewCell> cellForRow(plat::ui::TableView& table, int row) override;
    void didSelectRow(plat::ui::TableView& table, int row) override;

    enum class Kind { Phone, Email, Facebook };
    Kind kindOf(const std::string& title) const;
    bool flagOf(Kind kind) const;
    void facebookBindResult(const Value* reply, const plat::Error* error);

    std::vector<std::string> _arr;
    double _margin = 0;
    bool _isBindEmail = false;
    bool _isBindPhone = false;
    bool _isBindFB = false;
    int _reloads = 0;
    std::shared_ptr<plat::ui::TableView> _contentView;
    std::shared_ptr<BQMemberCenterHandle> _memberHandle;
};

} // namespace cv
