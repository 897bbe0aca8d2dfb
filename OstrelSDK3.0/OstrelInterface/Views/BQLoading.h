// The one loading overlay: a dark veil over the whole root view with a
// turning wheel in its middle, shown and hidden around network calls. It is
// made on first use and then only hidden and shown (never counted: one hide
// undoes any number of shows). While shown, it takes every tap, so nothing
// under it can be touched.
#pragma once

#include <memory>

#include "plat/ui/ImageView.h"
#include "plat/ui/View.h"

namespace cv {

class BQLoading : public plat::ui::View {
public:
    static constexpr int kFrameCount = 12;
    static constexpr double kCycleSeconds = 0.5;

    // Made once, even when first asked for from two threads at the same time.
    static BQLoading& sharedManager();

    // In front of the key window's root view (moving there when the root
    // view has changed), turning, visible.
    void showLoading();
    void hideLoading();
    void setLoadingAnima(bool animate);
    // Swallows the tap.
    void tapBackground() {}

    const std::shared_ptr<plat::ui::ImageView>& imageView() const { return _imageView; }

    BQLoading();

private:
    void build();
    // Into the root view, pinned to its edges, unless it is there already.
    void attachToRootView();

    std::shared_ptr<plat::ui::ImageView> _imageView;
};

} // namespace cv
