/*
 * Keeps a still picture and a list of animation pictures, and works out from the main loop's clock
 * which one shows. No timer or frame counter is kept: startAnimating() records a start time, and
 * isAnimating() and displayedImage() derive the rest from it whenever they are asked.
 * displayedImageRect() then places that picture within the bounds.
 */
#include "plat/ui/ImageView.h"

#include <algorithm>
#include <cmath>

#include "plat/MainLoop.h"

namespace plat::ui {

ImageView::ImageView()
{
    setUserInteractionEnabled(false);
}

ImageView::ImageView(std::optional<Image> image) : ImageView()
{
    _image = std::move(image);
}

void ImageView::setImage(std::optional<Image> image)
{
    _image = std::move(image);
    invalidateIntrinsicContentSize();
}

void ImageView::setAnimationImages(std::vector<Image> images)
{
    _animationImages = std::move(images);
    // Clearing the flag here keeps displayedImage() from indexing an empty list.
    if (_animationImages.empty()) {
        _animating = false;
    }
}

double ImageView::animationDuration() const
{
    return _animationDuration > 0 ? _animationDuration : static_cast<double>(_animationImages.size()) / 30.0;
}

void ImageView::setAnimationDuration(double seconds)
{
    // A stored 0 makes animationDuration() derive the length from the list, so 15 pictures take
    // 0.5 seconds.
    _animationDuration = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
}

void ImageView::startAnimating()
{
    if (_animationImages.empty() || _animating) {
        return;
    }
    _animating = true;
    _animationStart = MainLoop::now();
}

void ImageView::stopAnimating()
{
    _animating = false;
}

bool ImageView::isAnimating() const
{
    if (!_animating) {
        return false;
    }
    const double cycle = animationDuration();
    // With a 0.5 second cycle and a count of 3, this turns false 1.5 seconds after the start.
    return _repeatCount == 0 || cycle <= 0 || MainLoop::now() - _animationStart < cycle * _repeatCount;
}

const Image* ImageView::displayedImage() const
{
    if (isAnimating()) {
        const double cycle = animationDuration();
        const size_t n = _animationImages.size();
        const double into = std::fmod(MainLoop::now() - _animationStart, cycle);
        // Four pictures in a 1 second cycle, 0.6 seconds in, give 2.4 and so index 2; the min
        // keeps rounding from reaching n.
        const size_t frame = std::min(n - 1, static_cast<size_t>(into / cycle * static_cast<double>(n)));
        return &_animationImages[frame];
    }
    return _image ? &*_image : nullptr;
}

Rect ImageView::displayedImageRect() const
{
    const Image* shown = displayedImage();
    const Rect box = bounds();
    if (shown == nullptr || shown->empty()) {
        return Rect{box.origin, Size{}};
    }
    if (_contentMode == ContentMode::ScaleToFill) {
        return box;
    }
    // The tighter side decides: a 50 by 50 picture in a 200 by 100 box scales by 2 and starts 50
    // from the left.
    const double fit = std::min(box.size.width / shown->pixelWidth(), box.size.height / shown->pixelHeight());
    if (!std::isfinite(fit) || !(fit > 0)) {
        return Rect{box.origin, Size{}};
    }
    const Size size{shown->pixelWidth() * fit, shown->pixelHeight() * fit};
    return Rect{{box.origin.x + (box.size.width - size.width) / 2, box.origin.y + (box.size.height - size.height) / 2},
                size};
}

Size ImageView::intrinsicContentSize() const
{
    if (!_image) {
        return Size{kNoIntrinsicMetric, kNoIntrinsicMetric};
    }
    return _image->size();
}

} // namespace plat::ui
