// The base of the two-state buttons (check box, radio button, tab header): a
// background box and a front cross drawn from five sprites (box, box while
// pressed, cross, box and cross while disabled), the selected flag, and the
// looks the widget base's press states ask for. Subclasses say what a change
// of selection reports.
#pragma once

#include <array>
#include <string>
#include <utility>

#include "ui/Widget.h"

namespace fw {

class Sprite;

namespace ui {

class AbstractCheckButton : public Widget {
public:
    // Unselected, the cross hidden.
    bool init() override;
    virtual bool init(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
                      const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                      TextureSource texType = TextureSource::LOCAL_FILE);

    // ---- images: any name goes to its sprite; a source other than a file
    // or a frame loads nothing. Only the box decides the widget's size.
    void loadTextures(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
                      const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                      TextureSource texType = TextureSource::LOCAL_FILE);
    void loadTextureBackGround(const std::string& name, TextureSource texType = TextureSource::LOCAL_FILE);
    void loadTextureBackGroundSelected(const std::string& name, TextureSource texType = TextureSource::LOCAL_FILE);
    void loadTextureFrontCross(const std::string& name, TextureSource texType = TextureSource::LOCAL_FILE);
    void loadTextureBackGroundDisabled(const std::string& name, TextureSource texType = TextureSource::LOCAL_FILE);
    void loadTextureFrontCrossDisabled(const std::string& name, TextureSource texType = TextureSource::LOCAL_FILE);

    // Shows or hides the cross; no look changes and nothing is reported.
    void setSelected(bool selected);
    bool isSelected() const { return _selected; }
    // Added to the fitted scale while pressed without a pressed box.
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }

    TextureResource getBackNormalFile() const;
    TextureResource getBackPressedFile() const;
    TextureResource getBackDisabledFile() const;
    TextureResource getCrossNormalFile() const;
    TextureResource getCrossDisabledFile() const;
    Sprite* getRendererBackground() const { return _backgroundRenderer; }
    Sprite* getRendererBackgroundSelected() const { return _backgroundSelectedRenderer; }
    Sprite* getRendererFrontCross() const { return _frontCrossRenderer; }
    Sprite* getRendererBackgroundDisabled() const { return _backgroundDisabledRenderer; }
    Sprite* getRendererFrontCrossDisabled() const { return _frontCrossDisabledRenderer; }

    // The box.
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    // Takes touches from the start.
    AbstractCheckButton();
    ~AbstractCheckButton() override = default;

    void onContentSizeChanged() override;
    void initRenderer() override;
    void showNormalState() override;
    void showPressedState() override;
    void showDisabledState() override;
    void adaptRenderers() override;
    void copyExtraProperties(Widget* model) override;
    // What the subclass reports when a touch changed the selection.
    virtual void dispatchSelectionChange(bool selected) = 0;
    // The release of a button that a tap selects and never unselects: after
    // the touch callbacks, an unselected button selects itself and reports
    // it.
    void selectOnReleaseUp();

    // Fits the sprite to the content size by scaling, centred; the box's
    // scale is kept for the press looks.
    void fitBackground();
    void fitSprite(Sprite* sprite);
    // Every sprite is fitted again before the next draw.
    void markPicturesDirty();

    // The five sprites with their pictures, the box first.
    using PictureSlots = std::array<std::pair<Sprite*, WidgetPicture*>, 5>;
    PictureSlots pictureSlots();
    // Records the source and shows it.
    void loadPicture(Sprite* sprite, WidgetPicture& picture, const std::string& name, TextureSource texType);

    // Protected children: owned by the node tree.
    Sprite* _backgroundRenderer = nullptr;
    Sprite* _backgroundSelectedRenderer = nullptr;
    Sprite* _frontCrossRenderer = nullptr;
    Sprite* _backgroundDisabledRenderer = nullptr;
    Sprite* _frontCrossDisabledRenderer = nullptr;
    // Every initialiser clears it.
    bool _selected = true;
    float _zoomScale = 0.1f;
    float _backgroundScaleX = 1.0f;
    float _backgroundScaleY = 1.0f;
    WidgetPicture _backgroundPicture;
    WidgetPicture _backgroundSelectedPicture;
    WidgetPicture _frontCrossPicture;
    WidgetPicture _backgroundDisabledPicture;
    WidgetPicture _frontCrossDisabledPicture;
};

} // namespace ui
} // namespace fw
