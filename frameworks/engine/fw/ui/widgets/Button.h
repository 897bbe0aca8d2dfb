// The push button: one of three nine-slice images for its normal, pressed and
// disabled look, an optional title label centred over them, and two optional
// extend nodes that scripts fill, one behind the images and one over the
// title, which zoom with it. Touch tracking and the callbacks are the widget
// base's; the button answers its hooks.
#pragma once

#include <cstdint>
#include <string>

#include "2d/text/Label.h"
#include "ui/Widget.h"
#include "ui/WidgetKind.h"
#include "ui/widgets/LabelFont.h"

namespace fw::ui {

class Scale9Sprite;

class Button : public WidgetKind<Button, Widget> {
public:
    // The kinds of title font, numbered as the label-font kinds the button
    // keeps.
    enum class TitleFontType : int32_t {
        SystemFont = 0,     // a font installed on the device, by name
        TrueTypeFile = 1,   // a TrueType file
        BitmapFontFile = 2, // a ".fnt" bitmap font
    };

    // Null when init fails.
    static Button* create();
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disableImage = "", TextureSource texType = TextureSource::LOCAL_FILE);
    // Takes touches from the start.
    Button();

    virtual bool init(const std::string& normalImage, const std::string& selectedImage = "",
                      const std::string& disableImage = "", TextureSource texType = TextureSource::LOCAL_FILE);
    using Widget::init;
    // "Button".
    std::string getDescription() const override;

    // ---- images: an empty name resets the state to no image; an unknown
    // source loads nothing but counts as loaded.
    void loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled = "",
                      TextureSource texType = TextureSource::LOCAL_FILE);
    void loadTextureNormal(const std::string& normal, TextureSource texType = TextureSource::LOCAL_FILE);
    void loadTexturePressed(const std::string& selected, TextureSource texType = TextureSource::LOCAL_FILE);
    void loadTextureDisabled(const std::string& disabled, TextureSource texType = TextureSource::LOCAL_FILE);
    void resetNormalRender();
    void resetPressedRender();
    void resetDisabledRender();
    TextureResource getNormalFile() const;
    TextureResource getPressedFile() const;
    TextureResource getDisabledFile() const;
    virtual Size getNormalTextureSize() const { return _normalTextureSize; }
    // The larger of the title's and the normal image's sizes on each axis.
    virtual Size getNormalStateSize() const;
    Scale9Sprite* getRendererNormal() const { return _normalRenderer; }
    Scale9Sprite* getRendererClicked() const { return _pressedRenderer; }
    Scale9Sprite* getRendererDisabled() const { return _disabledRenderer; }

    // ---- nine-slice drawing: on, the button stops ignoring its custom size;
    // off, it takes back the setting it had.
    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    // Each state's insets are kept fitted to that state's picture.
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsNormalRenderer(const Rect& capInsets);
    void setCapInsetsPressedRenderer(const Rect& capInsets);
    void setCapInsetsDisabledRenderer(const Rect& capInsets);
    const Rect& getCapInsetsNormalRenderer() const { return _capInsetsNormal; }
    const Rect& getCapInsetsPressedRenderer() const { return _capInsetsPressed; }
    const Rect& getCapInsetsDisabledRenderer() const { return _capInsetsDisabled; }

    // ---- press feedback: with a pressed image and the action on, the
    // pressed look grows to 1 + zoom over 0.05 s; with one image only the
    // image, title and extend nodes jump to that size whatever the flag.
    void setPressedActionEnabled(bool enabled) { _pressedActionEnabled = enabled; }
    bool isPressedActionEnabled() const { return _pressedActionEnabled; }
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }

    // ---- title, made on first need.
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleColor(const Color3B& color);
    // White without a title.
    Color3B getTitleColor() const;
    // Kept as whole points.
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return static_cast<float>(_titleFontSize); }
    // An existing file with ".fnt" in its name (any case) is a bitmap font,
    // another existing file a TrueType font, anything else a system font.
    void setTitleFontName(const std::string& name);
    std::string getTitleFontName() const;
    void setTitleAlignment(TextHAlignment hAlignment);
    void setTitleAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    // The button holds a label given here while it is the title. Null takes
    // the title away.
    void setTitleLabel(Label* label);
    Label* getTitleLabel() const { return _titleLabel; }
    Label* getTitleRenderer() const { return _titleLabel; }

    // ---- extend nodes, made on first call: the first behind the images, the
    // second in front of the title. Clones do not have them.
    Node* getExtendNode();
    Node* getExtendNode2();

    // ---- widget
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    // Gives up a label the button holds; the children go with the tree.
    ~Button() override;

    void onContentSizeChanged() override;
    void initRenderer() override;
    void showNormalState() override;
    void showPressedState() override;
    void showDisabledState() override;
    void adaptRenderers() override;
    void copyKindProperties(Button& model) override;

    // After a state's picture changed: its size and whether it holds one.
    void applyNormalTexture(bool loaded);
    void applyPicture(Scale9Sprite* renderer, WidgetPicture& picture, Size& textureSize, bool loaded);
    // The state back to no image.
    static void resetPicture(Scale9Sprite* renderer, WidgetPicture& picture, Size& textureSize);
    // Every state's renderer is fitted again before the next draw.
    void markPicturesDirty();
    // After a title change: the size the button should now have.
    void refreshContentSize();
    void ensureTitleLabel();
    void centreTitle();
    // Stops the node's actions and scales it at once or over 0.05 s.
    static void zoom(Node* node, float scale, bool animated);

    // Protected children: owned by the node tree.
    Scale9Sprite* _normalRenderer = nullptr;
    Scale9Sprite* _pressedRenderer = nullptr;
    Scale9Sprite* _disabledRenderer = nullptr;
    Label* _titleLabel = nullptr;
    // The button's own reference on a label that came through setTitleLabel.
    bool _titleLabelHeld = false;
    float _zoomScale = 0.1f;
    bool _previousIgnoreSize = true;
    bool _scale9Enabled = false;
    bool _pressedActionEnabled = false;
    Rect _capInsetsNormal;
    Rect _capInsetsPressed;
    Rect _capInsetsDisabled;
    Size _normalTextureSize;
    Size _pressedTextureSize;
    Size _disabledTextureSize;
    WidgetPicture _normalPicture;
    WidgetPicture _pressedPicture;
    WidgetPicture _disabledPicture;
    int _titleFontSize = 10;
    LabelFontType _titleFontType = LabelFontType::SYSTEM;
    std::string _titleFontName;
    Node* _extendNode = nullptr;
    Node* _extendNode2 = nullptr;
};

} // namespace fw::ui
