// A widget that shows one image through a nine-slice sprite, stretched (or,
// with slicing on, sliced) to the widget's size. A clone shows the model's
// image but has no file of its own to report.
#pragma once

#include <string>

#include "ui/WidgetKind.h"
#include "ui/widgets/SlicedPictureWidget.h"

namespace fw::ui {

class ImageView : public WidgetKind<ImageView, SlicedPictureWidget> {
public:
    // Null when init fails.
    static ImageView* create();
    static ImageView* create(const std::string& imageFileName, TextureSource texType = TextureSource::LOCAL_FILE);
    ImageView() = default;

    bool init() override;
    virtual bool init(const std::string& imageFileName, TextureSource texType = TextureSource::LOCAL_FILE);
    // "ImageView".
    std::string getDescription() const override;
    // On the widget and on its image.
    void setGLProgram(GLProgram* program) override;
    void setGLProgramState(GLProgramState* state) override;

    // An empty name changes nothing; another source than a file or a frame
    // keeps the name and loads nothing.
    void loadTexture(const std::string& fileName, TextureSource texType = TextureSource::LOCAL_FILE);
    // Shows part of the image; not while sliced. The widget's size stays.
    void setTextureRect(const Rect& rect);
    void setCapInsets(const Rect& capInsets) override;

protected:
    ~ImageView() override = default;

    void initRenderer() override;
    // Stretches or slices the image to the widget's size, centred.
    void fitRenderers() override;
    void copyKindProperties(ImageView& model) override;
    // Slicing or stretching; the image's size stays.
    void sliceSprite(bool sliced) override;

    void applyImageTexture();
};

} // namespace fw::ui
