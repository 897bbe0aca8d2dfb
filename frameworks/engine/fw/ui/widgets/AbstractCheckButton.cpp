#include "ui/widgets/AbstractCheckButton.h"

#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/fwLog.h"
#include "ui/widgets/WidgetRenderers.h"

namespace fw::ui {

namespace {

// A frame the cache does not know leaves the sprite showing what it showed.
void loadSprite(Sprite* sprite, const std::string& name, TextureSource texType)
{
    if (texType == TextureSource::SPRITE_FRAME && !name.empty() &&
        !SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        log("AbstractCheckButton: no sprite frame named \"%s\"; the image stays as it was", name.c_str());
        return;
    }
    showPicture(sprite, name, texType);
}

} // namespace

AbstractCheckButton::AbstractCheckButton()
{
    setTouchEnabled(true);
}

bool AbstractCheckButton::init()
{
    if (!Widget::init()) {
        return false;
    }
    setSelected(false);
    return true;
}

bool AbstractCheckButton::init(const std::string& backGround, const std::string& backGroundSelected,
                               const std::string& cross, const std::string& backGroundDisabled,
                               const std::string& frontCrossDisabled, TextureSource texType)
{
    if (!Widget::init()) {
        return false;
    }
    setSelected(false);
    loadTextures(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType);
    return true;
}

void AbstractCheckButton::initRenderer()
{
    _backgroundRenderer = Sprite::create();
    _backgroundSelectedRenderer = Sprite::create();
    _frontCrossRenderer = Sprite::create();
    _backgroundDisabledRenderer = Sprite::create();
    _frontCrossDisabledRenderer = Sprite::create();
    // Equal orders: drawn in the order they arrive.
    for (Sprite* sprite : {_backgroundRenderer, _backgroundSelectedRenderer, _frontCrossRenderer,
                           _backgroundDisabledRenderer, _frontCrossDisabledRenderer}) {
        addProtectedChild(sprite, kRendererZOrder, kRendererTag);
    }
}

// ---------------------------------------------------------------- images

void AbstractCheckButton::loadTextures(const std::string& backGround, const std::string& backGroundSelected,
                                       const std::string& cross, const std::string& backGroundDisabled,
                                       const std::string& frontCrossDisabled, TextureSource texType)
{
    loadTextureBackGround(backGround, texType);
    loadTextureBackGroundSelected(backGroundSelected, texType);
    loadTextureFrontCross(cross, texType);
    loadTextureBackGroundDisabled(backGroundDisabled, texType);
    loadTextureFrontCrossDisabled(frontCrossDisabled, texType);
}

void AbstractCheckButton::loadTextureBackGround(const std::string& name, TextureSource texType)
{
    _backGroundFileName = name;
    _backgroundTexType = texType;
    loadSprite(_backgroundRenderer, name, texType);
    refreshDisplayedColor();
    fitContentSize(_backgroundRenderer->getContentSize());
    _backgroundAdaptDirty = true;
}

void AbstractCheckButton::loadTextureBackGroundSelected(const std::string& name, TextureSource texType)
{
    _backGroundSelectedFileName = name;
    _backgroundSelectedTexType = texType;
    _backgroundSelectedTextureLoaded = !name.empty();
    loadSprite(_backgroundSelectedRenderer, name, texType);
    refreshDisplayedColor();
    _backgroundSelectedAdaptDirty = true;
}

void AbstractCheckButton::loadTextureFrontCross(const std::string& name, TextureSource texType)
{
    _frontCrossFileName = name;
    _frontCrossTexType = texType;
    loadSprite(_frontCrossRenderer, name, texType);
    refreshDisplayedColor();
    _frontCrossAdaptDirty = true;
}

void AbstractCheckButton::loadTextureBackGroundDisabled(const std::string& name, TextureSource texType)
{
    _backGroundDisabledFileName = name;
    _backgroundDisabledTexType = texType;
    _backgroundDisabledTextureLoaded = !name.empty();
    loadSprite(_backgroundDisabledRenderer, name, texType);
    refreshDisplayedColor();
    _backgroundDisabledAdaptDirty = true;
}

void AbstractCheckButton::loadTextureFrontCrossDisabled(const std::string& name, TextureSource texType)
{
    _frontCrossDisabledFileName = name;
    _frontCrossDisabledTexType = texType;
    _frontCrossDisabledTextureLoaded = !name.empty();
    loadSprite(_frontCrossDisabledRenderer, name, texType);
    refreshDisplayedColor();
    _frontCrossDisabledAdaptDirty = true;
}

TextureResource AbstractCheckButton::getBackNormalFile() const
{
    return resourceOf(_backgroundTexType, _backGroundFileName);
}

TextureResource AbstractCheckButton::getBackPressedFile() const
{
    return resourceOf(_backgroundSelectedTexType, _backGroundSelectedFileName);
}

TextureResource AbstractCheckButton::getBackDisabledFile() const
{
    return resourceOf(_backgroundDisabledTexType, _backGroundDisabledFileName);
}

TextureResource AbstractCheckButton::getCrossNormalFile() const
{
    return resourceOf(_frontCrossTexType, _frontCrossFileName);
}

TextureResource AbstractCheckButton::getCrossDisabledFile() const
{
    return resourceOf(_frontCrossDisabledTexType, _frontCrossDisabledFileName);
}

// ---------------------------------------------------------------- selection

void AbstractCheckButton::setSelected(bool selected)
{
    if (selected == _selected) {
        return;
    }
    _selected = selected;
    _frontCrossRenderer->setVisible(selected);
}

// ---------------------------------------------------------------- sizing

Node* AbstractCheckButton::getVirtualRenderer()
{
    return _backgroundRenderer;
}

Size AbstractCheckButton::getVirtualRendererSize() const
{
    return _backgroundRenderer->getContentSize();
}

void AbstractCheckButton::onContentSizeChanged()
{
    Widget::onContentSizeChanged();
    _backgroundAdaptDirty = _backgroundSelectedAdaptDirty = _frontCrossAdaptDirty = true;
    _backgroundDisabledAdaptDirty = _frontCrossDisabledAdaptDirty = true;
}

void AbstractCheckButton::adaptRenderers()
{
    if (_backgroundAdaptDirty) {
        fitBackground();
        _backgroundAdaptDirty = false;
    }
    if (_backgroundSelectedAdaptDirty) {
        fitSprite(_backgroundSelectedRenderer);
        _backgroundSelectedAdaptDirty = false;
    }
    if (_frontCrossAdaptDirty) {
        fitSprite(_frontCrossRenderer);
        _frontCrossAdaptDirty = false;
    }
    if (_backgroundDisabledAdaptDirty) {
        fitSprite(_backgroundDisabledRenderer);
        _backgroundDisabledAdaptDirty = false;
    }
    if (_frontCrossDisabledAdaptDirty) {
        fitSprite(_frontCrossDisabledRenderer);
        _frontCrossDisabledAdaptDirty = false;
    }
}

void AbstractCheckButton::fitBackground()
{
    const Vec2 centre(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    if (_ignoreSize) {
        _backgroundRenderer->setScale(1.0f);
        _backgroundScaleX = _backgroundScaleY = 1.0f;
        _backgroundRenderer->setPosition(centre);
        return;
    }
    const Size& texture = _backgroundRenderer->getContentSize();
    if (texture.width <= 0.0f || texture.height <= 0.0f) {
        _backgroundRenderer->setScale(1.0f);
        _backgroundScaleX = _backgroundScaleY = 1.0f;
        return;
    }
    _backgroundScaleX = _contentSize.width / texture.width;
    _backgroundScaleY = _contentSize.height / texture.height;
    _backgroundRenderer->setScaleX(_backgroundScaleX);
    _backgroundRenderer->setScaleY(_backgroundScaleY);
    _backgroundRenderer->setPosition(centre);
}

void AbstractCheckButton::fitSprite(Sprite* sprite)
{
    const Vec2 centre(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    if (_ignoreSize) {
        sprite->setScale(1.0f);
        sprite->setPosition(centre);
        return;
    }
    const Size& texture = sprite->getContentSize();
    if (texture.width <= 0.0f || texture.height <= 0.0f) {
        sprite->setScale(1.0f);
        return;
    }
    sprite->setScaleX(_contentSize.width / texture.width);
    sprite->setScaleY(_contentSize.height / texture.height);
    sprite->setPosition(centre);
}

// ---------------------------------------------------------------- press looks

void AbstractCheckButton::showNormalState()
{
    _backgroundRenderer->setVisible(true);
    _backgroundSelectedRenderer->setVisible(false);
    _backgroundDisabledRenderer->setVisible(false);
    _frontCrossDisabledRenderer->setVisible(false);
    _backgroundRenderer->setGLProgramState(getNormalProgramState(_backgroundRenderer->getTexture()));
    _frontCrossRenderer->setGLProgramState(getNormalProgramState(_frontCrossRenderer->getTexture()));
    _backgroundRenderer->setScale(_backgroundScaleX, _backgroundScaleY);
    _frontCrossRenderer->setScale(_backgroundScaleX, _backgroundScaleY);
    if (_selected) {
        _frontCrossRenderer->setVisible(true);
        _frontCrossAdaptDirty = true;
    }
}

void AbstractCheckButton::showPressedState()
{
    _backgroundRenderer->setGLProgramState(getNormalProgramState(_backgroundRenderer->getTexture()));
    _frontCrossRenderer->setGLProgramState(getNormalProgramState(_frontCrossRenderer->getTexture()));
    if (_backgroundSelectedTextureLoaded) {
        _backgroundRenderer->setVisible(false);
        _backgroundSelectedRenderer->setVisible(true);
        _backgroundDisabledRenderer->setVisible(false);
        _frontCrossDisabledRenderer->setVisible(false);
        return;
    }
    // The zoom adds to the fitted scale, at once.
    _backgroundRenderer->setScale(_backgroundScaleX + _zoomScale, _backgroundScaleY + _zoomScale);
    _frontCrossRenderer->setScale(_backgroundScaleX + _zoomScale, _backgroundScaleY + _zoomScale);
}

void AbstractCheckButton::showDisabledState()
{
    if (_backgroundDisabledTextureLoaded && _frontCrossDisabledTextureLoaded) {
        _backgroundRenderer->setVisible(false);
        _backgroundDisabledRenderer->setVisible(true);
    } else {
        _backgroundRenderer->setGLProgramState(getGrayProgramState(_backgroundRenderer->getTexture()));
        _frontCrossRenderer->setGLProgramState(getGrayProgramState(_frontCrossRenderer->getTexture()));
    }
    _backgroundSelectedRenderer->setVisible(false);
    _frontCrossRenderer->setVisible(false);
    _backgroundRenderer->setScale(_backgroundScaleX, _backgroundScaleY);
    _frontCrossRenderer->setScale(_backgroundScaleX, _backgroundScaleY);
    if (_selected) {
        _frontCrossDisabledRenderer->setVisible(true);
        _frontCrossDisabledAdaptDirty = true;
    }
}

// ---------------------------------------------------------------- cloning

void AbstractCheckButton::copyExtraProperties(Widget* model)
{
    auto* button = dynamic_cast<AbstractCheckButton*>(model);
    if (!button) {
        return;
    }
    _backgroundRenderer->setSpriteFrame(button->_backgroundRenderer->getSpriteFrame());
    refreshDisplayedColor();
    fitContentSize(_backgroundRenderer->getContentSize());
    _backgroundAdaptDirty = true;

    _backgroundSelectedRenderer->setSpriteFrame(button->_backgroundSelectedRenderer->getSpriteFrame());
    refreshDisplayedColor();
    _backgroundSelectedAdaptDirty = true;
    _frontCrossRenderer->setSpriteFrame(button->_frontCrossRenderer->getSpriteFrame());
    refreshDisplayedColor();
    _frontCrossAdaptDirty = true;
    _backgroundDisabledRenderer->setSpriteFrame(button->_backgroundDisabledRenderer->getSpriteFrame());
    refreshDisplayedColor();
    _backgroundDisabledAdaptDirty = true;
    _frontCrossDisabledRenderer->setSpriteFrame(button->_frontCrossDisabledRenderer->getSpriteFrame());
    refreshDisplayedColor();
    _frontCrossDisabledAdaptDirty = true;

    setSelected(button->_selected);
    _zoomScale = button->_zoomScale;
    _backgroundScaleX = button->_backgroundScaleX;
    _backgroundScaleY = button->_backgroundScaleY;
    _backgroundSelectedTextureLoaded = button->_backgroundSelectedTextureLoaded;
    _backgroundDisabledTextureLoaded = button->_backgroundDisabledTextureLoaded;
    _frontCrossDisabledTextureLoaded = button->_frontCrossDisabledTextureLoaded;
}

} // namespace fw::ui
