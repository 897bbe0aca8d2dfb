// The picture views that lay themselves out on their picture (bars, banners,
// choosers): made, given the picture, then built by their own `build`.
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "plat/ui/Image.h"

namespace cv {

template <class PictureView>
std::shared_ptr<PictureView> builtOnPicture(std::optional<plat::ui::Image> picture, void (PictureView::*build)())
{
    auto view = std::make_shared<PictureView>();
    view->setImage(std::move(picture));
    (view.get()->*build)();
    return view;
}

} // namespace cv
