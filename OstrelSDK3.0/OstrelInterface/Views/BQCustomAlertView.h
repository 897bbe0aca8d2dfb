// The SDK's alert box: a title, a content text and two buttons (cancel,
// confirm) on a white box over a dimmed area, reporting the pressed button
// through a block (0 cancel, 1 confirm). Nothing is built until initSubViews;
// callers set the block, build, may restyle the buttons, and place the alert
// themselves. Each building step is a virtual method, so the message box and
// the prompt reuse the steps they keep. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "Core/CVValue.h"
#include "plat/ui/Button.h"
#include "plat/ui/Font.h"
#include "plat/ui/Label.h"
#include "plat/ui/View.h"

namespace cv {

class BQCustomAlertView : public plat::ui::View {
public:
    using AlertBlock = std::function<void(int button)>;

    static constexpr int kCancel = 0;
    static constexpr int kConfirm = 1;

    // The dimmed area around the box, and the texts' colours.
    static plat::ui::Color dimmingColor() { return plat::ui::Color::rgb255(10, 10, 10, 50); }
    static plat::ui::Color contentColor() { return plat::ui::Color::rgb255(158, 154, 153); }
    static plat::ui::Color cancelTitleColor() { return plat::ui::Color::rgb255(255, 161, 42); }

    // Corner radius 11 (scaled) and the dimming colour; the texts are kept.
    explicit BQCustomAlertView(Text title = std::nullopt, Text content = std::nullopt);
    static std::shared_ptr<BQCustomAlertView> initWithTitleContentString(Text title, Text content);
    static std::shared_ptr<BQCustomAlertView> initWithTitle(Text title);

    // Builds and lays out everything, in the order of the steps below.
    virtual void initSubViews();

    const Text& titleString() const { return _titleString; }
    void setTitleString(Text title) { _titleString = std::move(title); }
    const Text& contentString() const { return _contentString; }
    void setContentString(Text content) { _contentString = std::move(content); }
    const AlertBlock& alertblock() const { return _alertblock; }
    void setAlertblock(AlertBlock block) { _alertblock = std::move(block); }

    // Null until built (the cancel button stays null where a subclass makes
    // none, the confirm button where it takes it away).
    const std::shared_ptr<plat::ui::View>& background() const { return _background; }
    const std::shared_ptr<plat::ui::Label>& titleLabel() const { return _titleLabel; }
    const std::shared_ptr<plat::ui::Label>& contentLabel() const { return _contentLabel; }
    const std::shared_ptr<plat::ui::Button>& cancelbutton() const { return _cancelbutton; }
    const std::shared_ptr<plat::ui::Button>& confirmlbutton() const { return _confirmlbutton; }

    // The alert leaves the screen, then the block hears the button.
    virtual void cancelButtonAction();
    virtual void confirmButtonAction();
    // Taps on the box outside the buttons stop here.
    virtual void bgButtonAction() {}

protected:
    virtual void addBackground();
    virtual void addTitleLabel(const plat::ui::Font& font);
    virtual void addContentLabel(const plat::ui::Font& font);
    virtual void addCancelButton(const plat::ui::Font& font);
    virtual void addConfirmButton(const plat::ui::Font& font);
    virtual void backgroundLayout();
    virtual void titleLabelLayout();
    virtual void contentLabelLayout();
    virtual void cancelButtonLayout();
    virtual void confirmButtonLayout();
    // What the parts under the title are placed from: the title label, or
    // the area that shows it where a subclass gives it one.
    virtual plat::ui::View* titleArea() const { return _titleLabel.get(); }

    // A button's touch calls the member on this alert while it lives.
    void onTouch(plat::ui::Button& button, void (BQCustomAlertView::*action)());
    // Removes the alert and then calls the block, when set, with the button.
    void closeAndAnswer(int button);

    // Every size is multiplied by the layout scale.
    static double scaled(double points);

    Text _titleString;
    Text _contentString;
    AlertBlock _alertblock;
    std::shared_ptr<plat::ui::View> _background;
    std::shared_ptr<plat::ui::Label> _titleLabel;
    std::shared_ptr<plat::ui::Label> _contentLabel;
    std::shared_ptr<plat::ui::Button> _cancelbutton;
    std::shared_ptr<plat::ui::Button> _confirmlbutton;
};

} // namespace cv
