// The integration debug window: one row per entry point of the SDK the game
// should call, each with its latest calls (values and times) or a mark that
// it was never called (a danger for the ones a game needs, a warning for the
// others). A tap on a row opens its list of calls; a tap on the open row
// closes it. The histories are read once, when the window is built. Shows
// only what the histories hold, which the recorders keep free of secrets.
// Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Core/CVValue.h"
#include "Views/BQTableWindow.h"
#include "plat/ui/Button.h"
#include "plat/ui/Constraint.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/Label.h"
#include "plat/ui/ScrollView.h"
#include "plat/ui/TableView.h"
#include "plat/ui/View.h"

namespace cv {

class BQDebugViewCell : public plat::ui::TableViewCell {
public:
    // The icon states: called, required but never called, never called.
    static constexpr int kFinished = 0;
    static constexpr int kMissingRequired = 1;
    static constexpr int kMissingOptional = 2;

    static std::shared_ptr<BQDebugViewCell> initWithStyleReuseIdentifier(plat::ui::TableViewCellStyle style,
                                                                         const std::string& reuseIdentifier);

    // 0 "point-safe.png", 1 "pointer-danger.png", anything else
    // "pointer-warn.png".
    void setFinish(int state);
    int finish() const { return _finish; }
    // Expanded rows show their calls; collapsed ones only the title.
    void setSelect(bool expanded);
    bool isExpanded() const { return _expanded; }

    const std::shared_ptr<plat::ui::Label>& titleLabel() const { return _titleLabel; }
    const std::shared_ptr<plat::ui::Label>& infoLabel() const { return _infoLabel; }
    const std::shared_ptr<plat::ui::Label>& timeLabel() const { return _timeLabel; }
    const std::shared_ptr<plat::ui::ImageView>& iconView() const { return _iconView; }
    const std::shared_ptr<plat::ui::ScrollView>& scrollView() const { return _scrollView; }
    // The title's distance to the row's bottom: it sizes collapsed rows.
    const std::shared_ptr<plat::ui::Constraint>& titleBottomConstraint() const { return _titleBottom; }

    BQDebugViewCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier);

private:
    void build();

    std::shared_ptr<plat::ui::Label> _titleLabel;
    std::shared_ptr<plat::ui::Label> _infoLabel;
    std::shared_ptr<plat::ui::Label> _timeLabel;
    std::shared_ptr<plat::ui::ImageView> _iconView;
    std::shared_ptr<plat::ui::ScrollView> _scrollView;
    std::shared_ptr<plat::ui::Constraint> _titleBottom;
    int _finish = -1;
    bool _expanded = false;
};

class BQDebugView : public BQTableWindow<> {
public:
    static const char* const kCellIdentifier;  // "cellStr1"
    static const char* const kNoInfoText;      // "沒有參數"
    static const char* const kNeverCalledText; // "該接口沒有調用！！！"
    static constexpr double kEstimatedRowHeight = 60;

    // A plain window, built by initSubViews once it is placed (the member
    // centre places it with addToSuperViewWithContentSize).
    static std::shared_ptr<BQDebugView> create();

    // Records the current user and, when the game listens for forced
    // sign-outs, "BQ_logout"; reads the histories; builds the window.
    void initSubViews();
    void close();

    const std::shared_ptr<plat::ui::TableView>& tableView() const { return _tableView; }
    const std::shared_ptr<plat::ui::Button>& backButton() const { return _backButton; }
    // The open row, or -1.
    int selectedIndex() const { return _selectedIndex; }

    BQDebugView() = default;

private:
    int rowCount() override;
    std::shared_ptr<plat::ui::TableViewCell> cellForRow(plat::ui::TableView& table, int row) override;
    void didSelectRow(plat::ui::TableView& table, int row) override;

    std::shared_ptr<plat::ui::TableView> _tableView;
    std::shared_ptr<plat::ui::Button> _backButton;
    double _margin = 0;
    std::vector<std::string> _apiNames;
    Value _debugData;
    int _selectedIndex = -1;
};

} // namespace cv
