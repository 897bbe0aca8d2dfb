// A framed password line: a lock icon, the secure field and a button that
// shows or hides the password. Made plain, then built with setViews. The
// owner sets the field's placeholder and delegate and reads inputField.
#pragma once

#include <memory>

#include "plat/ui/Button.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/TextField.h"
#include "plat/ui/View.h"

namespace cv {

class BQPasswordInputView : public plat::ui::View {
public:
    void setViews();
    // Selected: "icon2-2.png" and the password readable; unselected:
    // "icon2.png" and hidden again.
    void showButtonAction();

    const std::shared_ptr<plat::ui::TextField>& inputField() const { return _inputField; }
    const std::shared_ptr<plat::ui::ImageView>& iconView() const { return _iconView; }
    const std::shared_ptr<plat::ui::Button>& showButton() const { return _showButton; }
    double margin() const { return _margin; }

private:
    std::shared_ptr<plat::ui::TextField> _inputField;
    std::shared_ptr<plat::ui::ImageView> _iconView;
    std::shared_ptr<plat::ui::Button> _showButton;
    double _margin = 0;
};

} // namespace cv
