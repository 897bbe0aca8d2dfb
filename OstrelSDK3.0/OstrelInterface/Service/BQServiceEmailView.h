// The service e-mail list: one row per address of the configuration's
// "Email" entry ("area" and "address"), each with a copy button that puts the
// address on the pasteboard. The addresses are read again on every table
// query, so a new configuration shows at the next reload.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Views/BQTableWindow.h"
#include "plat/ui/Button.h"
#include "plat/ui/Image.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/Label.h"
#include "plat/ui/TableView.h"
#include "plat/ui/View.h"

namespace cv {

class BQServiceEmailCell : public plat::ui::TableViewCell {
public:
    explicit BQServiceEmailCell(std::string reuseIdentifier);

    const std::string& titleString() const { return _titleString; }
    void setTitleString(const std::string& title);
    void setIcon(std::optional<plat::ui::Image> icon);

    // The address (what follows ":\n" in the title) onto the pasteboard, and
    // a message box saying so.
    void copyButtonAction();

    const std::shared_ptr<plat::ui::ImageView>& iconView() const { return _iconView; }
    const std::shared_ptr<plat::ui::Label>& titleLabel() const { return _titleLabel; }
    const std::shared_ptr<plat::ui::Button>& copyButton() const { return _copyButton; }

private:
    double _margin = 0;
    std::string _titleString;
    std::shared_ptr<plat::ui::ImageView> _iconView;
    std::shared_ptr<plat::ui::Label> _titleLabel;
    std::shared_ptr<plat::ui::Button> _copyButton;
};

class BQServiceEmailView : public BQTableWindow<> {
public:
    static std::shared_ptr<BQServiceEmailView> create();

    // Title bar, back button and the table.
    void initSubViews();
    void close();

    const std::shared_ptr<plat::ui::TableView>& tableView() const { return _tableView; }

private:
    int rowCount() override;
    std::shared_ptr<plat::ui::TableViewCell> cellForRow(plat::ui::TableView& table, int row) override;
    std::optional<double> heightOfRow(int row) override;

    double _margin = 0;
    std::shared_ptr<plat::ui::TableView> _tableView;
};

} // namespace cv
