// A short prompt text on a white box that is exactly the text's height, no
// buttons; its caller shows it with showInView and takes it away (close)
// after a moment. Main thread only.
#pragma once

#include "Views/BQAlertView.h"

namespace cv {

class BQPromptLabel : public BQAlertView {
public:
    explicit BQPromptLabel(Text title = std::nullopt) : BQAlertView(std::move(title)) {}
    static std::shared_ptr<BQPromptLabel> initWithTitle(Text title);

    // The message box's steps; then the title takes the system font of 16
    // (scaled) and the confirm button goes.
    void initSubViews() override;

protected:
    void confirmButtonLayout() override {}
    void backgroundLayout() override;
};

} // namespace cv
