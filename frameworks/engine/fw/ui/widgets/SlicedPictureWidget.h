// The base of the widgets that show one picture through a nine-slice sprite
// (the image view and the loading bar): where the picture came from, its
// natural size, and whether it is sliced and with which cap insets. A sliced
// picture takes the size it is given, so slicing stops the widget following
// the picture's size and turning it off brings that setting back.
#pragma once

#include <string>

#include "ui/RefittingWidget.h"

namespace fw::ui {

class Scale9Sprite;

class SlicedPictureWidget : public RefittingWidget {
public:
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    // Kept inside the picture; the sprite takes them only while sliced.
    virtual void setCapInsets(const Rect& capInsets) = 0;
    const Rect& getCapInsets() const { return _capInsets; }
    TextureResource getRenderFile() const { return resourceOf(_pictureType, _pictureFile); }

    // Does nothing while sliced when asked to follow the picture.
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override { return _pictureSize; }

protected:
    ~SlicedPictureWidget() override = default;

    // Puts the sprite into or out of slicing, first thing when it changes.
    virtual void sliceSprite(bool sliced) = 0;
    // The last step of a change of slicing, before the refit.
    virtual void slicingChanged() {}
    // After a picture was loaded: records where it came from, and a widget
    // that sizes itself by its custom size and has none takes its size.
    void recordPicture(const std::string& name, TextureSource source);

    Scale9Sprite* _pictureRenderer = nullptr;
    std::string _pictureFile;
    TextureSource _pictureType = TextureSource::LOCAL_FILE;
    Size _pictureSize;
    bool _scale9Enabled = false;
    bool _previousIgnoreSize = true;
    Rect _capInsets;
};

} // namespace fw::ui
