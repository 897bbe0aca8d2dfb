// A progress bar: one image cut to a percentage of its width, growing from
// the left or (mirrored) from the right. With slicing on, the sliced image
// is stretched to the filled part of the widget instead.
#pragma once

#include <cstdint>
#include <string>

#include "ui/WidgetKind.h"
#include "ui/widgets/SlicedPictureWidget.h"

namespace fw::ui {

class LoadingBar : public WidgetKind<LoadingBar, SlicedPictureWidget> {
public:
    enum class BarDirection : int32_t {
        LEFT = 0,
        RIGHT = 1,
    };

    // Null when init fails.
    static LoadingBar* create();
    static LoadingBar* create(const std::string& textureName, float percentage);
    static LoadingBar* create(const std::string& textureName, TextureSource texType, float percentage);
    LoadingBar() = default;

    // "LoadingBar".
    std::string getDescription() const override;

    // An empty name changes nothing, nor does a frame the frame cache does
    // not hold; another source than a file or a frame keeps the name and
    // loads nothing.
    void loadTexture(const std::string& texture, TextureSource texType = TextureSource::LOCAL_FILE);
    // Values other than LEFT and RIGHT are kept but move nothing.
    void setDirection(BarDirection direction);
    BarDirection getDirection() const { return _direction; }
    // Clamped to 0 .. 100.
    void setPercent(float percent);
    float getPercent() const { return _percent; }
    // While sliced the full image comes back first.
    void setCapInsets(const Rect& capInsets) override;

protected:
    ~LoadingBar() override = default;

    void initRenderer() override;
    // The same as fitBar.
    void fitRenderers() override;
    void copyKindProperties(LoadingBar& model) override;
    // Slicing and stretching, or neither.
    void sliceSprite(bool sliced) override;
    // Shows the filled part the new way.
    void slicingChanged() override;

    void applyBarTexture();
    void applyBarFlip();
    // Scales or sizes the bar to the widget and places it at its end.
    void fitBar();
    // The bar's anchor at the widget's end its direction names.
    void placeBarEnd();
    // Shows the filled part.
    void recutBar();
    void sizeSlicedBar();

    BarDirection _direction = BarDirection::LEFT;
    float _percent = 100.0f;
    float _totalLength = 0.0f;
    Rect _fullTextureRect;
};

} // namespace fw::ui
