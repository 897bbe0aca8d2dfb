// A horizontal slider: a bar, a progress bar over it from the left, and a
// ball dragged along the bar. Its value is a whole percentage from 0 to a
// maximum (100 unless set). Bar and progress bar either stretch as sliced
// images or scale as plain ones; the ball has its own normal, pressed and
// disabled images.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/Widget.h"
#include "ui/WidgetKind.h"

namespace fw {

class Sprite;

namespace ui {

class Scale9Sprite;

class Slider : public WidgetKind<Slider, Widget> {
public:
    enum class EventType : int32_t {
        PERCENT_CHANGED = 0,
        BALL_DOWN = 1,
        BALL_UP = 2,
        BALL_CANCELLED = 3,
    };
    using EventCallback = std::function<void(Ref*, EventType)>;

    // Null when init fails.
    static Slider* create();
    static Slider* create(const std::string& barTextureName, const std::string& normalBallTextureName,
                          TextureSource texType = TextureSource::LOCAL_FILE);
    // Takes touches from the start.
    Slider();

    // "Slider".
    std::string getDescription() const override;

    // An empty bar or progress name keeps the picture shown; an empty ball
    // name empties that ball. A source other than a file or a frame keeps
    // the name and loads nothing.
    void loadBarTexture(const std::string& fileName, TextureSource texType = TextureSource::LOCAL_FILE);
    void loadProgressBarTexture(const std::string& fileName, TextureSource texType = TextureSource::LOCAL_FILE);
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                              TextureSource texType = TextureSource::LOCAL_FILE);
    void loadSlidBallTextureNormal(const std::string& normal, TextureSource texType = TextureSource::LOCAL_FILE);
    void loadSlidBallTexturePressed(const std::string& pressed, TextureSource texType = TextureSource::LOCAL_FILE);
    void loadSlidBallTextureDisabled(const std::string& disabled, TextureSource texType = TextureSource::LOCAL_FILE);

    // Slicing on keeps the widget at its custom size.
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    // Kept within the picture; applied while slicing is on.
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsBarRenderer(const Rect& capInsets);
    const Rect& getCapInsetsBarRenderer() const { return _capInsetsBarRenderer; }
    void setCapInsetProgressBarRenderer(const Rect& capInsets);
    const Rect& getCapInsetsProgressBarRenderer() const { return _capInsetsProgressBarRenderer; }

    // Clamped to 0 .. maximum; moves the ball and the progress bar.
    void setPercent(int percent);
    int getPercent() const { return _percent; }
    // Only stored: the value and the ball stay until the next setPercent.
    void setMaxPercent(int percent) { _maxPercent = percent; }
    int getMaxPercent() const { return _maxPercent; }
    // How much the ball grows while pressed without a pressed image.
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }

    // An empty callback clears it.
    void addEventListener(const EventCallback& callback) { _eventCallback = callback; }

    Sprite* getSlidBallNormalRenderer() const { return _slidBallNormalRenderer; }
    Sprite* getSlidBallPressedRenderer() const { return _slidBallPressedRenderer; }
    Sprite* getSlidBallDisabledRenderer() const { return _slidBallDisabledRenderer; }
    Node* getSlidBallRenderer() const { return _slidBallRenderer; }
    TextureResource getBackFile() const { return _barPicture.resource(); }
    TextureResource getProgressBarFile() const { return _progressBarPicture.resource(); }
    TextureResource getBallNormalFile() const { return _ballNormalPicture.resource(); }
    TextureResource getBallPressedFile() const { return _ballPressedPicture.resource(); }
    TextureResource getBallDisabledFile() const { return _ballDisabledPicture.resource(); }

    // The ball or the bar.
    bool hitTest(const Vec2& point, const Camera* camera, Vec3* hit) const override;
    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    void handleTouchCancelled(Touch* touch, Event* event) override;
    // Refused (true) while slicing is on.
    void ignoreContentAdaptWithSize(bool ignore) override;
    // The bar.
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    ~Slider() override;

    void initRenderer() override;
    void onContentSizeChanged() override;
    void adaptRenderers() override;
    void showNormalState() override;
    void showPressedState() override;
    void showDisabledState() override;
    void copyKindProperties(Slider& model) override;

    // The slider callback, then the generic one with 0 for every event.
    void raiseSliderEvent(EventType type);
    // The value under a screen point, by its place along the bar.
    float percentAtPoint(const Vec2& point) const;
    void adoptBarTexture();
    void adoptProgressBarTexture();
    void fitBarRenderer();
    void fitProgressBarRenderer();
    // Records the source and shows it as one of the ball's looks.
    void loadBallLook(Sprite* ball, WidgetPicture& picture, const std::string& name, TextureSource texType);

    // Protected children: owned by the node tree.
    Scale9Sprite* _barRenderer = nullptr;
    Scale9Sprite* _progressBarRenderer = nullptr;
    Size _barTextureSize;
    Rect _originalBarRect;
    Size _progressBarTextureSize;
    Rect _originalProgressBarRect;
    Sprite* _slidBallNormalRenderer = nullptr;
    Sprite* _slidBallPressedRenderer = nullptr;
    Sprite* _slidBallDisabledRenderer = nullptr;
    Node* _slidBallRenderer = nullptr;
    float _barLength = 0.0f;
    int _percent = 0;
    int _maxPercent = 100;
    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    float _zoomScale = 0.1f;
    float _sliderBallNormalTextureScaleX = 1.0f;
    float _sliderBallNormalTextureScaleY = 1.0f;
    Rect _capInsetsBarRenderer;
    Rect _capInsetsProgressBarRenderer;
    EventCallback _eventCallback;
    WidgetPicture _barPicture;
    WidgetPicture _progressBarPicture;
    WidgetPicture _ballNormalPicture;
    WidgetPicture _ballPressedPicture;
    WidgetPicture _ballDisabledPicture;
};

} // namespace ui
} // namespace fw
