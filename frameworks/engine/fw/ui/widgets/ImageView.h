// A widget that shows one image through a nine-slice sprite, stretched (or,
// with slicing on, sliced) to the widget's size.
#pragma once

#include <string>

#include "ui/Widget.h"

namespace fw::ui {

class Scale9Sprite;

class ImageView : public Widget {
public:
    // Null when init fails.
    static ImageView* create();
    static ImageView* create(const std::string& imageFileName, TextureSource texType = TextureSource::LOCAL_FILE);
    // The object factory's creator.
    static Ref* createInstance();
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
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    // Kept inside the image; they reach the image only while sliced.
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    // A clone shows the model's image but has no file of its own.
    TextureResource getRenderFile() const;

    // Does nothing while sliced when asked to follow the image.
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override { return _imageTextureSize; }

protected:
    ~ImageView() override = default;

    void onContentSizeChanged() override;
    void initRenderer() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copyExtraProperties(Widget* model) override;

    void applyImageTexture();

    bool _scale9Enabled = false;
    bool _previousIgnoreSize = true;
    Rect _capInsets;
    Scale9Sprite* _imageRenderer = nullptr;
    TextureSource _imageTexType = TextureSource::LOCAL_FILE;
    Size _imageTextureSize;
    bool _imageAdaptDirty = true;
    std::string _textureFile;
};

} // namespace fw::ui
