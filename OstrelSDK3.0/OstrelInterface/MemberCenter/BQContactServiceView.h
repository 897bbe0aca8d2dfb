// A small panel inviting the player to contact customer service: the
// service icon as a button, its caption under it. It does nothing by
// itself: its owner places it and gives contactButton its action.
#pragma once

#include <memory>

#include "plat/ui/Button.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/Label.h"

namespace cv {

class BQContactServiceView : public plat::ui::ImageView {
public:
    // The whole panel, built in the language area of the moment.
    static std::shared_ptr<BQContactServiceView> create();

    const std::shared_ptr<plat::ui::Button>& contactButton() const { return _contactButton; }
    const std::shared_ptr<plat::ui::Label>& serviceLabel() const { return _serviceLabel; }

    BQContactServiceView() = default;

private:
    void build();

    std::shared_ptr<plat::ui::Button> _contactButton;
    std::shared_ptr<plat::ui::Label> _serviceLabel;
};

} // namespace cv
