// The spinning wheel that says work is going on; it hides while stopped
// unless told otherwise.
#pragma once

#include "plat/ui/View.h"

namespace plat::ui {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);

    ActivityIndicatorStyle style() const { return _style; }
    const Color& color() const { return _color; }
    void setColor(const Color& color) { _color = color; }
    bool hidesWhenStopped() const { return _hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return _animating; }

    Size intrinsicContentSize() const override;

private:
    ActivityIndicatorStyle _style;
    Color _color;
    bool _hidesWhenStopped = true;
    bool _animating = false;
};

} // namespace plat::ui
