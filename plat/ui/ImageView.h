// Shows a picture, or cycles through a list of pictures while animating (one
// cycle per animation duration, repeating unless a count is set). Takes no
// touches unless told to.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plat/ui/Image.h"
#include "plat/ui/View.h"

namespace plat::ui {

// How a picture fills its view: stretched over the whole view, or as large
// as fits with its shape kept, centred.
enum class ContentMode { ScaleToFill, ScaleAspectFit };

class ImageView : public View {
public:
    ImageView();
    explicit ImageView(std::optional<Image> image);

    ContentMode contentMode() const { return _contentMode; }
    void setContentMode(ContentMode mode) { _contentMode = mode; }
    // Where the picture showing now is drawn, in the view's own space (its
    // bounds): the bounds, or for ScaleAspectFit the centred rectangle of
    // the picture's shape that just fits in them. Empty without a picture.
    Rect displayedImageRect() const;

    const std::optional<Image>& image() const { return _image; }
    void setImage(std::optional<Image> image);
    // The name of the file the picture came from; empty without one.
    std::string imageName() const { return _image ? _image->name() : std::string(); }

    const std::vector<Image>& animationImages() const { return _animationImages; }
    void setAnimationImages(std::vector<Image> images);
    // Seconds per cycle; 0 means one thirtieth of a second per picture.
    double animationDuration() const;
    void setAnimationDuration(double seconds);
    // Cycles before it stops by itself; 0 repeats without end.
    int animationRepeatCount() const { return _repeatCount; }
    void setAnimationRepeatCount(int count) { _repeatCount = count < 0 ? 0 : count; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;

    // What shows now: the animation's current picture at the main loop's
    // clock, else the picture.
    const Image* displayedImage() const;

    Size intrinsicContentSize() const override;

private:
    std::optional<Image> _image;
    ContentMode _contentMode = ContentMode::ScaleToFill;
    std::vector<Image> _animationImages;
    double _animationDuration = 0.0;
    int _repeatCount = 0;
    bool _animating = false;
    double _animationStart = 0.0;
};

} // namespace plat::ui
