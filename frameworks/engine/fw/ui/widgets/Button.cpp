// The button's images, sizing, press looks and cloning. The title and the
// extend nodes are in ButtonTitle.cpp.
#include "ui/widgets/Button.h"

#include <algorithm>

#include "2d/actions/ActionTransform.h"
#include "base/ObjectFactory.h"
#include "base/fwCreate.h"
#include "ui/Scale9Sprite.h"
#include "ui/widgets/WidgetRenderers.h"

namespace fw::ui {

namespace {

// Editor files create buttons by class name.
const ObjectFactory::TInfo s_buttonType("Button", &Button::createInstance);

constexpr int kButtonRendererZOrder = -2;
// Seconds the pressed look takes to grow or shrink.
constexpr float kZoomDuration = 0.05f;

// Loads the picture into the renderer; false for an empty name, which leaves
// the state without an image.
bool loadInto(Scale9Sprite* renderer, const std::string& name, TextureSource texType)
{
    if (name.empty()) {
        renderer->resetRender();
        return false;
    }
    initPicture(renderer, name, texType);
    return true;
}

} // namespace

Button* Button::create()
{
    return createInitialized<Button>([](Button* object) { return object->init(); });
}

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage, TextureSource texType)
{
    return createInitialized<Button>(
        [&](Button* object) { return object->init(normalImage, selectedImage, disableImage, texType); });
}

Ref* Button::createInstance()
{
    return create();
}

Button::Button()
{
    setTouchEnabled(true);
}

Button::~Button()
{
    if (_titleLabelHeld) {
        _titleLabel->release();
    }
}

bool Button::init(const std::string& normalImage, const std::string& selectedImage, const std::string& disableImage,
                  TextureSource texType)
{
    if (!Widget::init()) {
        return false;
    }
    loadTextures(normalImage, selectedImage, disableImage, texType);
    return true;
}

std::string Button::getDescription() const
{
    return "Button";
}

void Button::initRenderer()
{
    _normalRenderer = Scale9Sprite::create();
    _pressedRenderer = Scale9Sprite::create();
    _disabledRenderer = Scale9Sprite::create();
    _pressedRenderer->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    _normalRenderer->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    _disabledRenderer->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    addProtectedChild(_normalRenderer, kButtonRendererZOrder, kRendererTag);
    addProtectedChild(_pressedRenderer, kButtonRendererZOrder, kRendererTag);
    addProtectedChild(_disabledRenderer, kButtonRendererZOrder, kRendererTag);
}

// ---------------------------------------------------------------- images

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          TextureSource texType)
{
    loadTextureNormal(normal, texType);
    loadTexturePressed(selected, texType);
    loadTextureDisabled(disabled, texType);
}

void Button::loadTextureNormal(const std::string& normal, TextureSource texType)
{
    _normalFileName = normal;
    _normalTexType = texType;
    const bool loaded = loadInto(_normalRenderer, normal, texType);
    // A button that sizes itself by its custom size and has none takes the
    // picture's.
    if (!_ignoreSize && _customSize.equals(Size::ZERO)) {
        _customSize = _normalRenderer->getContentSize();
    }
    applyNormalTexture(loaded);
}

void Button::loadTexturePressed(const std::string& selected, TextureSource texType)
{
    _pressedFileName = selected;
    _pressedTexType = texType;
    applyPressedTexture(loadInto(_pressedRenderer, selected, texType));
}

void Button::loadTextureDisabled(const std::string& disabled, TextureSource texType)
{
    _disabledFileName = disabled;
    _disabledTexType = texType;
    applyDisabledTexture(loadInto(_disabledRenderer, disabled, texType));
}

void Button::applyNormalTexture(bool loaded)
{
    _normalTextureSize = _normalRenderer->getContentSize();
    refreshDisplayedColor();
    if (!_unifySize) {
        fitContentSize(_normalTextureSize);
    } else if (!_scale9Enabled) {
        fitContentSize(getNormalStateSize());
    }
    _normalTextureLoaded = loaded;
    _normalAdaptDirty = true;
}

void Button::applyPressedTexture(bool loaded)
{
    _pressedTextureSize = _pressedRenderer->getContentSize();
    refreshDisplayedColor();
    _pressedTextureLoaded = loaded;
    _pressedAdaptDirty = true;
}

void Button::applyDisabledTexture(bool loaded)
{
    _disabledTextureSize = _disabledRenderer->getContentSize();
    refreshDisplayedColor();
    _disabledTextureLoaded = loaded;
    _disabledAdaptDirty = true;
}

void Button::resetNormalRender()
{
    _normalFileName.clear();
    _normalTexType = TextureSource::LOCAL_FILE;
    _normalTextureSize = Size::ZERO;
    _normalTextureLoaded = false;
    _normalAdaptDirty = false;
    // A button made without its initialisation has no sprites yet.
    if (_normalRenderer) {
        _normalRenderer->resetRender();
    }
}

void Button::resetPressedRender()
{
    _pressedFileName.clear();
    _pressedTexType = TextureSource::LOCAL_FILE;
    _pressedTextureSize = Size::ZERO;
    _pressedTextureLoaded = false;
    _pressedAdaptDirty = false;
    // A button made without its initialisation has no sprites yet.
    if (_pressedRenderer) {
        _pressedRenderer->resetRender();
    }
}

void Button::resetDisabledRender()
{
    _disabledFileName.clear();
    _disabledTexType = TextureSource::LOCAL_FILE;
    _disabledTextureSize = Size::ZERO;
    _disabledTextureLoaded = false;
    _disabledAdaptDirty = false;
    // A button made without its initialisation has no sprites yet.
    if (_disabledRenderer) {
        _disabledRenderer->resetRender();
    }
}

TextureResource Button::getNormalFile() const
{
    return resourceOf(_normalTexType, _normalFileName);
}

TextureResource Button::getPressedFile() const
{
    return resourceOf(_pressedTexType, _pressedFileName);
}

TextureResource Button::getDisabledFile() const
{
    return resourceOf(_disabledTexType, _disabledFileName);
}

// ---------------------------------------------------------------- nine-slice drawing

void Button::setScale9Enabled(bool enabled)
{
    if (enabled == _scale9Enabled) {
        return;
    }
    _scale9Enabled = enabled;
    const auto type = enabled ? Scale9Sprite::RenderingType::SLICE : Scale9Sprite::RenderingType::SIMPLE;
    _normalRenderer->setRenderingType(type);
    _pressedRenderer->setRenderingType(type);
    _disabledRenderer->setRenderingType(type);
    applySlicedSizing(*this, enabled, _previousIgnoreSize);
    setCapInsetsNormalRenderer(_capInsetsNormal);
    setCapInsetsPressedRenderer(_capInsetsPressed);
    setCapInsetsDisabledRenderer(_capInsetsDisabled);
    // Shows the current look again, whatever style was last shown.
    _brightStyle = BrightStyle::NONE;
    setBright(_bright);
    _normalAdaptDirty = _pressedAdaptDirty = _disabledAdaptDirty = true;
}

void Button::setCapInsets(const Rect& capInsets)
{
    setCapInsetsNormalRenderer(capInsets);
    setCapInsetsPressedRenderer(capInsets);
    setCapInsetsDisabledRenderer(capInsets);
}

void Button::setCapInsetsNormalRenderer(const Rect& capInsets)
{
    _capInsetsNormal = fitCapInsets(_normalRenderer, _scale9Enabled, capInsets, _normalTextureSize);
}

void Button::setCapInsetsPressedRenderer(const Rect& capInsets)
{
    _capInsetsPressed = fitCapInsets(_pressedRenderer, _scale9Enabled, capInsets, _pressedTextureSize);
}

void Button::setCapInsetsDisabledRenderer(const Rect& capInsets)
{
    _capInsetsDisabled = fitCapInsets(_disabledRenderer, _scale9Enabled, capInsets, _disabledTextureSize);
}

// ---------------------------------------------------------------- sizing

Size Button::getNormalStateSize() const
{
    Size title;
    if (_titleLabel) {
        title = _titleLabel->getContentSize();
    }
    const Size& image = _normalRenderer->getContentSize();
    return Size(std::max(title.width, image.width), std::max(title.height, image.height));
}

Size Button::getVirtualRendererSize() const
{
    if (_unifySize) {
        return getNormalStateSize();
    }
    if (_titleLabel && !_normalTextureLoaded && !_titleLabel->getString().empty()) {
        return _titleLabel->getContentSize();
    }
    return _normalTextureSize;
}

Node* Button::getVirtualRenderer()
{
    if (!_bright) {
        return _disabledRenderer;
    }
    switch (_brightStyle) {
    case BrightStyle::NORMAL:
        return _normalRenderer;
    case BrightStyle::HIGHLIGHT:
        return _pressedRenderer;
    default:
        return nullptr;
    }
}

void Button::ignoreContentAdaptWithSize(bool ignore)
{
    if (_unifySize) {
        refreshContentSize();
        return;
    }
    ignoreSizeUnlessSliced(*this, _scale9Enabled, ignore, _previousIgnoreSize);
}

void Button::refreshContentSize()
{
    if (_unifySize) {
        ProtectedNode::setContentSize(_scale9Enabled ? _customSize : getNormalStateSize());
        onContentSizeChanged();
    } else if (_ignoreSize) {
        setContentSize(getVirtualRendererSize());
    }
}

void Button::onContentSizeChanged()
{
    Widget::onContentSizeChanged();
    centreTitle();
    _normalAdaptDirty = _pressedAdaptDirty = _disabledAdaptDirty = true;
}

void Button::adaptRenderers()
{
    const Vec2 centre(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    if (_normalAdaptDirty) {
        _normalRenderer->setPreferredSize(_contentSize);
        _normalRenderer->setPosition(centre);
        _normalAdaptDirty = false;
    }
    if (_pressedAdaptDirty) {
        _pressedRenderer->setPreferredSize(_contentSize);
        _pressedRenderer->setPosition(centre);
        _pressedAdaptDirty = false;
    }
    if (_disabledAdaptDirty) {
        _disabledRenderer->setPreferredSize(_contentSize);
        _disabledRenderer->setPosition(centre);
        _disabledAdaptDirty = false;
    }
}

// ---------------------------------------------------------------- press looks

void Button::zoom(Node* node, float scale, bool animated)
{
    if (!node) {
        return;
    }
    node->stopAllActions();
    if (animated) {
        node->runAction(ScaleTo::create(kZoomDuration, scale, scale));
    } else {
        node->setScaleX(scale);
        node->setScaleY(scale);
    }
}

void Button::showNormalState()
{
    _normalRenderer->setVisible(true);
    _pressedRenderer->setVisible(false);
    _disabledRenderer->setVisible(false);
    _normalRenderer->setState(Scale9Sprite::State::NORMAL);

    if (_pressedTextureLoaded) {
        if (_pressedActionEnabled) {
            _normalRenderer->stopAllActions();
            _pressedRenderer->stopAllActions();
            _normalRenderer->setScale(1.0f);
            _pressedRenderer->setScale(1.0f);
            // With unify size the decorations shrink back; otherwise they
            // snap.
            zoom(_extendNode, 1.0f, _unifySize);
            zoom(_extendNode2, 1.0f, _unifySize);
            zoom(_titleLabel, 1.0f, _unifySize);
        }
        return;
    }
    _normalRenderer->stopAllActions();
    _normalRenderer->setScale(1.0f);
    zoom(_extendNode, 1.0f, false);
    zoom(_extendNode2, 1.0f, false);
    zoom(_titleLabel, 1.0f, false);
}

void Button::showPressedState()
{
    _normalRenderer->setState(Scale9Sprite::State::NORMAL);
    const float scale = 1.0f + _zoomScale;

    if (_pressedTextureLoaded) {
        _normalRenderer->setVisible(false);
        _pressedRenderer->setVisible(true);
        _disabledRenderer->setVisible(false);
        if (_pressedActionEnabled) {
            _normalRenderer->stopAllActions();
            _pressedRenderer->stopAllActions();
            _pressedRenderer->runAction(ScaleTo::create(kZoomDuration, scale, scale));
            _normalRenderer->setScale(scale, scale);
            zoom(_extendNode, scale, true);
            zoom(_extendNode2, scale, true);
            zoom(_titleLabel, scale, true);
        }
        return;
    }
    // One image only: it is the whole feedback, so it zooms at once.
    _normalRenderer->setVisible(true);
    _pressedRenderer->setVisible(true);
    _disabledRenderer->setVisible(false);
    _normalRenderer->stopAllActions();
    _normalRenderer->setScale(scale, scale);
    zoom(_extendNode, scale, false);
    zoom(_extendNode2, scale, false);
    zoom(_titleLabel, scale, false);
}

void Button::showDisabledState()
{
    if (_disabledTextureLoaded) {
        _normalRenderer->setVisible(false);
        _disabledRenderer->setVisible(true);
    } else if (_normalTextureLoaded) {
        _normalRenderer->setState(Scale9Sprite::State::GRAY);
    }
    _pressedRenderer->setVisible(false);
    _normalRenderer->setScale(1.0f);
    _pressedRenderer->setScale(1.0f);
}

// ---------------------------------------------------------------- cloning

Widget* Button::createCloneInstance()
{
    return create();
}

void Button::copyExtraProperties(Widget* model)
{
    auto* button = dynamic_cast<Button*>(model);
    if (!button) {
        return;
    }
    _previousIgnoreSize = button->_previousIgnoreSize;
    setScale9Enabled(button->_scale9Enabled);

    button->_normalRenderer->copyTo(_normalRenderer);
    _normalFileName = button->_normalFileName;
    _normalTextureSize = button->_normalTextureSize;
    _normalTexType = button->_normalTexType;
    _normalTextureLoaded = button->_normalTextureLoaded;
    applyNormalTexture(!_normalFileName.empty());

    button->_pressedRenderer->copyTo(_pressedRenderer);
    _pressedFileName = button->_pressedFileName;
    _pressedTextureSize = button->_pressedTextureSize;
    _pressedTexType = button->_pressedTexType;
    _pressedTextureLoaded = button->_pressedTextureLoaded;
    applyPressedTexture(!_pressedFileName.empty());

    button->_disabledRenderer->copyTo(_disabledRenderer);
    _disabledFileName = button->_disabledFileName;
    _disabledTextureSize = button->_disabledTextureSize;
    _disabledTexType = button->_disabledTexType;
    _disabledTextureLoaded = button->_disabledTextureLoaded;
    applyDisabledTexture(!_disabledFileName.empty());

    setCapInsetsNormalRenderer(button->_capInsetsNormal);
    setCapInsetsPressedRenderer(button->_capInsetsPressed);
    setCapInsetsDisabledRenderer(button->_capInsetsDisabled);

    if (button->_titleLabel) {
        setTitleText(button->getTitleText());
        setTitleFontName(button->getTitleFontName());
        setTitleFontSize(static_cast<float>(button->_titleFontSize));
        setTitleColor(button->getTitleColor());
    }
    _pressedActionEnabled = button->_pressedActionEnabled;
    _zoomScale = button->_zoomScale;
}

} // namespace fw::ui
