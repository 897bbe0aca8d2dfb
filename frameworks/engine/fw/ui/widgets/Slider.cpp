/*
 * Draws a horizontal slider and turns touches into a whole percentage. Loading a bar picture or
 * resizing the widget marks the bars dirty, and adaptRenderers later refits the marked ones; a fit
 * normally ends in setPercent, so that ball and progress bar match the new length. Touches run the
 * other way: percentAtPoint turns a screen point into a value, setPercent applies it, and the
 * event is raised last. The renderers come from initRenderer, so the loaders and setters leave
 * them alone until _initialised is set.
 */
#include "ui/widgets/Slider.h"

#include <algorithm>
#include <cmath>

#include "2d/Camera.h"
#include "2d/Sprite.h"
#include "base/ObjectFactory.h"
#include "base/Touch.h"
#include "base/fwCreate.h"
#include "ui/Scale9Sprite.h"
#include "ui/widgets/WidgetRenderers.h"

namespace fw::ui {

namespace {

// Editor files create sliders by class name.
const ObjectFactory::TInfo s_sliderType("Slider", &Slider::createInstance);

// Both bars share one order, so the progress bar covers the bar by being added after it.
constexpr int kBarZOrder = -2;
constexpr int kBallZOrder = -1;

// An empty name leaves a bar without a picture.
void loadBarPicture(Scale9Sprite* bar, const std::string& name, TextureSource texType)
{
    if (name.empty()) {
        bar->resetRender();
    } else {
        showPicture(bar, name, texType);
    }
}

// An empty name leaves a ball look blank; true when it has a picture.
bool loadBallPicture(Sprite* ball, const std::string& name, TextureSource texType)
{
    if (name.empty()) {
        ball->init();
        // The result becomes the look's loaded flag, by which showPressedState and
        // showDisabledState choose between a picture and an effect on the normal ball.
        return false;
    }
    showPicture(ball, name, texType);
    return true;
}

} // namespace

Slider* Slider::create()
{
    return createInitialized<Slider>(&Slider::init);
}

Slider* Slider::create(const std::string& barTextureName, const std::string& normalBallTextureName,
                       TextureSource texType)
{
    Slider* slider = create();
    if (slider) {
        slider->loadBarTexture(barTextureName, texType);
        slider->loadSlidBallTextureNormal(normalBallTextureName, texType);
    }
    return slider;
}

Slider::Slider()
{
    setTouchEnabled(true);
}

Slider::~Slider()
{
    _eventCallback = nullptr;
}

std::string Slider::getDescription() const
{
    return "Slider";
}

void Slider::initRenderer()
{
    _barRenderer = Scale9Sprite::create();
    _progressBarRenderer = Scale9Sprite::create();
    // Must agree with _scale9Enabled, which starts false: setScale9Enabled returns early when the
    // flag does not change.
    _barRenderer->setScale9Enabled(false);
    _progressBarRenderer->setScale9Enabled(false);
    // Anchored at the middle of its left edge, so a change of width moves only the right end.
    _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    addProtectedChild(_barRenderer, kBarZOrder, kRendererTag);
    addProtectedChild(_progressBarRenderer, kBarZOrder, kRendererTag);

    _slidBallNormalRenderer = Sprite::create();
    _slidBallPressedRenderer = Sprite::create();
    _slidBallPressedRenderer->setVisible(false);
    _slidBallDisabledRenderer = Sprite::create();
    _slidBallDisabledRenderer->setVisible(false);

    // The three looks hang from one node, so setPercent moves them together whichever is visible.
    _slidBallRenderer = Node::create();
    _slidBallRenderer->addChild(_slidBallNormalRenderer);
    _slidBallRenderer->addChild(_slidBallPressedRenderer);
    _slidBallRenderer->addChild(_slidBallDisabledRenderer);
    // The node draws nothing itself; cascading lets the widget's colour and opacity reach the
    // looks below it.
    _slidBallRenderer->setCascadeColorEnabled(true);
    _slidBallRenderer->setCascadeOpacityEnabled(true);
    addProtectedChild(_slidBallRenderer, kBallZOrder, kRendererTag);
}

// ---- pictures

void Slider::loadBarTexture(const std::string& fileName, TextureSource texType)
{
    if (!_initialised) {
        return;
    }
    _barPicture.setSource(fileName, texType);
    loadBarPicture(_barRenderer, fileName, texType);
    if (!_ignoreSize && _customSize.equals(Size::ZERO)) {
        _customSize = _barRenderer->getContentSize();
    }
    adoptBarTexture();
}

void Slider::adoptBarTexture()
{
    refreshDisplayedColor();
    // The bar's picture can change the widget's size, which both bars are fitted to, so both are
    // marked. A new progress picture marks only its own bar.
    _barPicture.adaptDirty = true;
    _progressBarPicture.adaptDirty = true;
    fitContentSize(_barRenderer->getContentSize());
    _barTextureSize = _barRenderer->getContentSize();
    _originalBarRect = _barRenderer->getTextureRect();
}

void Slider::loadProgressBarTexture(const std::string& fileName, TextureSource texType)
{
    if (!_initialised) {
        return;
    }
    _progressBarPicture.setSource(fileName, texType);
    loadBarPicture(_progressBarRenderer, fileName, texType);
    adoptProgressBarTexture();
}

void Slider::adoptProgressBarTexture()
{
    refreshDisplayedColor();
    // fitProgressBarRenderer places this bar at x = 0 and relies on the left anchor, so it is set
    // after each load.
    _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    _progressBarTextureSize = _progressBarRenderer->getContentSize();
    _originalProgressBarRect = _progressBarRenderer->getTextureRect();
    _progressBarPicture.adaptDirty = true;
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                                  TextureSource texType)
{
    loadSlidBallTextureNormal(normal, texType);
    loadSlidBallTexturePressed(pressed, texType);
    loadSlidBallTextureDisabled(disabled, texType);
}

// Unlike the bars, a ball look has no part in the widget's size, so nothing is marked for
// refitting. Which look is visible is left to the state methods.
void Slider::loadBallLook(Sprite* ball, WidgetPicture& picture, const std::string& name, TextureSource texType)
{
    if (!_initialised) {
        return;
    }
    picture.setSource(name, texType);
    picture.loaded = loadBallPicture(ball, name, texType);
    refreshDisplayedColor();
}

void Slider::loadSlidBallTextureNormal(const std::string& normal, TextureSource texType)
{
    loadBallLook(_slidBallNormalRenderer, _ballNormalPicture, normal, texType);
}

void Slider::loadSlidBallTexturePressed(const std::string& pressed, TextureSource texType)
{
    loadBallLook(_slidBallPressedRenderer, _ballPressedPicture, pressed, texType);
}

void Slider::loadSlidBallTextureDisabled(const std::string& disabled, TextureSource texType)
{
    loadBallLook(_slidBallDisabledRenderer, _ballDisabledPicture, disabled, texType);
}

// ---- slicing

void Slider::setScale9Enabled(bool enabled)
{
    if (!_initialised) {
        return;
    }
    if (_scale9Enabled == enabled) {
        return;
    }
    _scale9Enabled = enabled;
    _barRenderer->setScale9Enabled(enabled);
    _progressBarRenderer->setScale9Enabled(enabled);
    applySlicedSizing(*this, enabled, _prevIgnoreSize);
    // The insets are fitted again because fitCutCapInsets is given the slicing flag, which has
    // just changed.
    setCapInsetsBarRenderer(_capInsetsBarRenderer);
    setCapInsetProgressBarRenderer(_capInsetsProgressBarRenderer);
    _barPicture.adaptDirty = true;
    _progressBarPicture.adaptDirty = true;
}

void Slider::ignoreContentAdaptWithSize(bool ignore)
{
    ignoreSizeUnlessSliced(*this, _scale9Enabled, ignore, _prevIgnoreSize);
}

void Slider::setCapInsets(const Rect& capInsets)
{
    setCapInsetsBarRenderer(capInsets);
    setCapInsetProgressBarRenderer(capInsets);
}

void Slider::setCapInsetsBarRenderer(const Rect& capInsets)
{
    if (!_initialised) {
        return;
    }
    // The fitted insets are stored, so the getter can return something other than what was passed
    // in.
    _capInsetsBarRenderer = fitCutCapInsets(_barRenderer, _scale9Enabled, capInsets, _barRenderer->getContentSize(),
                                            _originalBarRect, _barTextureSize);
}

void Slider::setCapInsetProgressBarRenderer(const Rect& capInsets)
{
    if (!_initialised) {
        return;
    }
    _capInsetsProgressBarRenderer =
        fitCutCapInsets(_progressBarRenderer, _scale9Enabled, capInsets, _progressBarRenderer->getContentSize(),
                        _originalProgressBarRect, _progressBarTextureSize);
}

// ---- value

void Slider::setPercent(int percent)
{
    // The upper limit is applied first and 0 last, so even a negative maximum gives 0. With a
    // maximum of 100, 130 becomes 100 and -5 becomes 0. The value is stored before the
    // _initialised check, so one set early is shown by the first fit.
    _percent = std::max(std::min(percent, _maxPercent), 0);
    // A maximum of 0 has no share to show: the ball rests at the start and
    // the progress bar is empty.
    if (!_initialised) {
        return;
    }
    const float ratio = _maxPercent == 0 ? 0.0f : static_cast<float>(static_cast<double>(_percent) / _maxPercent);
    // With a bar 200 long, a maximum of 100 and a value of 25, the ratio is 0.25 and the ball's
    // position is x = 50.
    const float distance = _barLength * ratio;
    _slidBallRenderer->setPosition(distance, _contentSize.height / 2.0f);
    if (_scale9Enabled) {
        _progressBarRenderer->setPreferredSize(Size(distance, _contentSize.height));
    } else {
        Rect rect = _progressBarRenderer->getTextureRect();
        // A plain progress bar is cropped, not squeezed. An 80 wide picture at ratio 0.25 shows
        // its first 20, which the fitted scale of 200 / 80 = 2.5 draws 50 wide, level with the
        // ball. The width starts from the stored full size, so repeated calls do not shrink it
        // further.
        rect.size.width = _progressBarTextureSize.width * ratio;
        _progressBarRenderer->setTextureRect(rect, _progressBarRenderer->isTextureRectRotated(), rect.size);
    }
}

float Slider::percentAtPoint(const Vec2& point) const
{
    Vec3 local;
    // Called on Widget by name because Slider's own hitTest leaves the hit point unfilled. The
    // result is ignored: only the local position counts, so a drag may leave the bar.
    Widget::hitTest(point, _hittingCamera, &local);
    // On a bar 200 long with a maximum of 100, x = 50 gives 25, while x = 300 gives 150 and is
    // clamped to 100 below.
    const float value = local.x / _barLength * static_cast<float>(_maxPercent);
    // Before the first fit the bar has no length; far outside points must
    // not overflow the whole number they become.
    if (!std::isfinite(value)) {
        return 0.0f;
    }
    return std::max(std::min(value, static_cast<float>(std::max(_maxPercent, 0))), 0.0f);
}

void Slider::raiseSliderEvent(EventType type)
{
    // A callback may drop the last reference to the slider, so it is held until the event has been
    // raised.
    Retained keep(this);
    raiseEvent(this, _eventCallback, type, 0);
}

// ---- touches

bool Slider::hitTest(const Vec2& point, const Camera* camera, Vec3* hit) const
{
    if (!_initialised) {
        return false;
    }
    (void)hit;
    // The normal ball's rectangle stands for the ball even while another look is shown. Testing it
    // besides the bar lets a ball that sticks out over the bar's edge be caught.
    const Size ball = _slidBallNormalRenderer->getContentSize();
    if (Camera::isScreenPointInRect(point, camera, _slidBallNormalRenderer->getWorldToNodeTransform(),
                                    Rect(0.0f, 0.0f, ball.width, ball.height), nullptr)) {
        return true;
    }
    const Size bar = _barRenderer->getContentSize();
    return Camera::isScreenPointInRect(point, camera, _barRenderer->getWorldToNodeTransform(),
                                       Rect(0.0f, 0.0f, bar.width, bar.height), nullptr);
}

bool Slider::handleTouchBegan(Touch* touch, Event* event)
{
    Retained keep(this);
    const bool pass = Widget::handleTouchBegan(touch, event);
    if (_hit) {
        // A touch anywhere on the bar brings the ball there at once, and before the event, so the
        // callback already reads the new value. The cast drops the fraction: 25.9 becomes 25.
        setPercent(static_cast<int>(percentAtPoint(_touchBeganPosition)));
        raiseSliderEvent(EventType::BALL_DOWN);
    }
    return pass;
}

void Slider::handleTouchMoved(Touch* touch, Event* event)
{
    (void)event;
    Retained keep(this);
    _touchMovePosition = touch->getLocation();
    // The base class's move handling is not called; the drag follows the finger wherever it goes.
    // The event is raised for each move, even when the whole percentage stays the same.
    setPercent(static_cast<int>(percentAtPoint(_touchMovePosition)));
    raiseSliderEvent(EventType::PERCENT_CHANGED);
}

void Slider::handleTouchEnded(Touch* touch, Event* event)
{
    Retained keep(this);
    Widget::handleTouchEnded(touch, event);
    // Listeners that follow only value changes hear of the release too, just before the ball-up
    // event.
    raiseSliderEvent(EventType::PERCENT_CHANGED);
    raiseSliderEvent(EventType::BALL_UP);
}

void Slider::handleTouchCancelled(Touch* touch, Event* event)
{
    Retained keep(this);
    Widget::handleTouchCancelled(touch, event);
    raiseSliderEvent(EventType::BALL_CANCELLED);
}

// ---- renderers

Node* Slider::getVirtualRenderer()
{
    return _barRenderer;
}

Size Slider::getVirtualRendererSize() const
{
    if (!_initialised) {
        return Size::ZERO;
    }
    return _barRenderer->getContentSize();
}

void Slider::onContentSizeChanged()
{
    Widget::onContentSizeChanged();
    _barPicture.adaptDirty = true;
    _progressBarPicture.adaptDirty = true;
}

void Slider::adaptRenderers()
{
    if (!_initialised) {
        return;
    }
    // The bar goes first because its fit sets _barLength, which the progress bar's fit then uses
    // through setPercent.
    if (_barPicture.adaptDirty) {
        fitBarRenderer();
        _barPicture.adaptDirty = false;
    }
    if (_progressBarPicture.adaptDirty) {
        fitProgressBarRenderer();
        _progressBarPicture.adaptDirty = false;
    }
}

void Slider::fitBarRenderer()
{
    const float w = _contentSize.width;
    const float h = _contentSize.height;
    // The ball's travel is the widget's width in every mode, whatever size the bar picture has.
    _barLength = w;
    if (_unifySize) {
        _barRenderer->setPreferredSize(Size(w, h));
    } else if (_ignoreSize) {
        _barRenderer->setScale(1.0f);
    } else if (_scale9Enabled) {
        _barRenderer->setPreferredSize(Size(w, h));
        _barRenderer->setScale(1.0f);
    } else if (_barTextureSize.width <= 0.0f || _barTextureSize.height <= 0.0f) {
        // An empty picture would make the scales below divide by zero.
        _barRenderer->setScale(1.0f);
    } else {
        _barRenderer->setScaleX(w / _barTextureSize.width);
        _barRenderer->setScaleY(h / _barTextureSize.height);
    }
    _barRenderer->setPosition(w / 2.0f, h / 2.0f);
    setPercent(_percent);
}

void Slider::fitProgressBarRenderer()
{
    const float w = _contentSize.width;
    const float h = _contentSize.height;
    const bool emptyPicture = _progressBarTextureSize.width <= 0.0f || _progressBarTextureSize.height <= 0.0f;
    if (_unifySize) {
        _progressBarRenderer->setPreferredSize(Size(w, h));
    } else if (_ignoreSize) {
        // An empty picture has no scale to take.
        if (!_scale9Enabled && !emptyPicture) {
            // The widget follows the bar picture's size here, so a progress picture of another
            // size still needs scaling: 100 wide in a widget 200 wide gives 2.
            _progressBarRenderer->setScaleX(w / _progressBarTextureSize.width);
            _progressBarRenderer->setScaleY(h / _progressBarTextureSize.height);
        }
    } else if (_scale9Enabled) {
        _progressBarRenderer->setPreferredSize(Size(w, h));
        _progressBarRenderer->setScale(1.0f);
    } else if (emptyPicture) {
        _progressBarRenderer->setScale(1.0f);
        return;
    } else {
        _progressBarRenderer->setScaleX(w / _progressBarTextureSize.width);
        _progressBarRenderer->setScaleY(h / _progressBarTextureSize.height);
    }
    _progressBarRenderer->setPosition(0.0f, h / 2.0f);
    // Has to come last: a sliced bar was just given the full width, and this cuts it back to the
    // value's share.
    setPercent(_percent);
}

// ---- ball looks

void Slider::showNormalState()
{
    _slidBallNormalRenderer->setVisible(true);
    _slidBallPressedRenderer->setVisible(false);
    _slidBallDisabledRenderer->setVisible(false);
    // Undoes the grey drawing that showDisabledState uses when there is no disabled picture; the
    // scale below undoes the pressed zoom.
    _slidBallNormalRenderer->setGLProgramState(getNormalProgramState(_slidBallNormalRenderer->getTexture()));
    _slidBallNormalRenderer->setScale(_sliderBallNormalTextureScaleX, _sliderBallNormalTextureScaleY);
}

void Slider::showPressedState()
{
    _slidBallNormalRenderer->setGLProgramState(getNormalProgramState(_slidBallNormalRenderer->getTexture()));
    if (_ballPressedPicture.loaded) {
        _slidBallNormalRenderer->setVisible(false);
        _slidBallPressedRenderer->setVisible(true);
        _slidBallDisabledRenderer->setVisible(false);
    } else {
        // With the default zoom of 0.1 the normal ball is drawn at 1.1 times its size.
        _slidBallNormalRenderer->setScale(1.0f + _zoomScale, 1.0f + _zoomScale);
    }
}

void Slider::showDisabledState()
{
    if (_ballDisabledPicture.loaded) {
        _slidBallNormalRenderer->setVisible(false);
        _slidBallDisabledRenderer->setVisible(true);
    } else {
        _slidBallNormalRenderer->setGLProgramState(getGrayProgramState(_slidBallNormalRenderer->getTexture()));
    }
    _slidBallNormalRenderer->setScale(1.0f, 1.0f);
    _slidBallPressedRenderer->setVisible(false);
}

// ---- cloning

void Slider::copyKindProperties(Slider& slider)
{
    _prevIgnoreSize = slider._prevIgnoreSize;
    setScale9Enabled(slider._scale9Enabled);
    slider._barRenderer->copyTo(_barRenderer);
    // The picture was copied straight into the sprite, past the loader, so its size and rectangle
    // must be recorded and the bars marked here.
    adoptBarTexture();
    slider._progressBarRenderer->copyTo(_progressBarRenderer);
    adoptProgressBarTexture();
    _slidBallNormalRenderer->setSpriteFrame(slider._slidBallNormalRenderer->getSpriteFrame());
    refreshDisplayedColor();
    _slidBallPressedRenderer->setSpriteFrame(slider._slidBallPressedRenderer->getSpriteFrame());
    refreshDisplayedColor();
    _slidBallDisabledRenderer->setSpriteFrame(slider._slidBallDisabledRenderer->getSpriteFrame());
    refreshDisplayedColor();
    setPercent(slider._percent);
    _maxPercent = slider._maxPercent;
    // Copying the sprite frames bypasses loadBallLook, which normally sets these flags; without
    // them the clone would use the zoom and the grey drawing instead of its pictures.
    _ballPressedPicture.loaded = slider._ballPressedPicture.loaded;
    _ballDisabledPicture.loaded = slider._ballDisabledPicture.loaded;
    _eventCallback = slider._eventCallback;
    _genericEventCallback = slider._genericEventCallback;
}

} // namespace fw::ui
