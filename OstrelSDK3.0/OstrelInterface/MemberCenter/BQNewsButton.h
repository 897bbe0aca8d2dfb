// The member centre's message button with its red badge of unread
// messages. setNumString takes the count as decimal text: a non-zero count
// shows the badge ("99" from 100 on), zero or text without a number takes
// it away. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "plat/ui/Button.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/Label.h"

namespace cv {

class BQNewsButton : public plat::ui::Button {
public:
    static std::shared_ptr<BQNewsButton> create();

    const std::string& numString() const { return _numString; }
    void setNumString(std::string num);

    // Null while there is no badge.
    const std::shared_ptr<plat::ui::ImageView>& bg() const { return _bg; }
    const std::shared_ptr<plat::ui::Label>& numLabel() const { return _numLabel; }

    BQNewsButton() = default;

private:
    std::string _numString;
    std::shared_ptr<plat::ui::ImageView> _bg;
    std::shared_ptr<plat::ui::Label> _numLabel;
};

} // namespace cv
