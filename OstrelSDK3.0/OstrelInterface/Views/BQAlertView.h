// The SDK's message box: a title and one confirm button on a white box,
// shown over the whole screen with a fade. The usual way the SDK's screens
// report an error or a result. A title taller than the box's room shows
// from its first line and scrolls. Main thread only.
#pragma once

#include "Views/BQCustomAlertView.h"
#include "plat/ui/ScrollView.h"

namespace cv {

class BQAlertView : public BQCustomAlertView {
public:
    explicit BQAlertView(Text title = std::nullopt) : BQCustomAlertView(std::move(title)) {}
    static std::shared_ptr<BQAlertView> initWithTitle(Text title);

    void initSubViews() override;
    // Covers the key window's root view whatever view is given (a caller's
    // own view, a table cell, or none), builds, and fades in over 0.25 s.
    void showInView(plat::ui::View* view);
    // A box with the title on the main loop's next turn, if the view is still
    // there then: for answers that come while the view may be closing.
    static void showSoonWhileAlive(plat::ui::View& view, Text title);

    // The block (when set) hears 1; then the box fades to 0.1 over 0.25 s
    // and leaves the screen.
    void confirmButtonAction() override;

    static constexpr double kFadeDuration = 0.25;
    static constexpr double kFadedAlpha = 0.1;

    // The area that shows the title: as high as the title's text, up to the
    // room of 260 (scaled); the title label in it holds the whole text from
    // its first line, and a text taller than the area scrolls in it. Null
    // until built.
    const std::shared_ptr<plat::ui::ScrollView>& titleScrollView() const { return _titleScroll; }

protected:
    void addTitleLabel(const plat::ui::Font& font) override;
    void addCancelButton(const plat::ui::Font& font) override {}
    void cancelButtonLayout() override {}
    void titleLabelLayout() override;
    void confirmButtonLayout() override;
    void backgroundLayout() override;
    plat::ui::View* titleArea() const override { return _titleScroll.get(); }

    // The title's height: its text in the title's font, lines 1.5 points
    // apart, as much as fits in a 260 by 260 (scaled) area.
    double titleTextHeight() const;

    std::shared_ptr<plat::ui::ScrollView> _titleScroll;
};

} // namespace cv
