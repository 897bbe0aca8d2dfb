// A view whose content can be larger than itself and is moved under it by
// the content offset; content outside it is clipped.
#pragma once

#include "plat/ui/View.h"

namespace plat::ui {

class ScrollView : public View {
public:
    ScrollView();

    Point contentOffset() const { return bounds().origin; }
    // Kept within the content, as a scroll that lets go would end.
    void setContentOffset(Point offset, bool animated = false);
    const Size& contentSize() const { return _contentSize; }
    void setContentSize(const Size& size);

    bool showsVerticalScrollIndicator() const { return _verticalIndicator; }
    void setShowsVerticalScrollIndicator(bool shows) { _verticalIndicator = shows; }
    bool showsHorizontalScrollIndicator() const { return _horizontalIndicator; }
    void setShowsHorizontalScrollIndicator(bool shows) { _horizontalIndicator = shows; }
    bool bounces() const { return _bounces; }
    void setBounces(bool bounces) { _bounces = bounces; }
    bool isScrollEnabled() const { return _scrollEnabled; }
    void setScrollEnabled(bool enabled) { _scrollEnabled = enabled; }

private:
    Size _contentSize;
    bool _verticalIndicator = true;
    bool _horizontalIndicator = true;
    bool _bounces = true;
    bool _scrollEnabled = true;
};

} // namespace plat::ui
