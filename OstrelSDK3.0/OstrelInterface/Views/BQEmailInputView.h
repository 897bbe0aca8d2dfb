// A framed e-mail or account line: an envelope icon and the field. Made
// plain, then built with setViews. The owner sets the field's placeholder
// and delegate and reads inputField. The sign-in's account line derives
// from it.
#pragma once

#include <memory>

#include "plat/ui/ImageView.h"
#include "plat/ui/TextField.h"
#include "plat/ui/View.h"

namespace cv {

class BQEmailInputView : public plat::ui::View {
public:
    virtual void setViews();

    const std::shared_ptr<plat::ui::TextField>& inputField() const { return _inputField; }
    const std::shared_ptr<plat::ui::ImageView>& iconView() const { return _iconView; }
    double margin() const { return _margin; }

protected:
    std::shared_ptr<plat::ui::TextField> _inputField;
    std::shared_ptr<plat::ui::ImageView> _iconView;
    double _margin = 0;
};

} // namespace cv
