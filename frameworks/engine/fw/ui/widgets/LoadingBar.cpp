#include "ui/widgets/LoadingBar.h"

#include <algorithm>

#include "2d/SpriteFrameCache.h"
#include "base/ObjectFactory.h"
#include "base/fwCreate.h"
#include "ui/Scale9Sprite.h"
#include "ui/widgets/WidgetRenderers.h"

namespace fw::ui {

namespace {

// Editor files create loading bars by class name.
const ObjectFactory::TInfo s_loadingBarType("LoadingBar", &LoadingBar::createInstance);

} // namespace

LoadingBar* LoadingBar::create()
{
    return createInitialized<LoadingBar>(&LoadingBar::init);
}

LoadingBar* LoadingBar::create(const std::string& textureName, float percentage)
{
    return create(textureName, TextureSource::LOCAL_FILE, percentage);
}

LoadingBar* LoadingBar::create(const std::string& textureName, TextureSource texType, float percentage)
{
    LoadingBar* bar = create();
    if (bar) {
        bar->loadTexture(textureName, texType);
        bar->setPercent(percentage);
    }
    return bar;
}

Ref* LoadingBar::createInstance()
{
    return create();
}

std::string LoadingBar::getDescription() const
{
    return "LoadingBar";
}

void LoadingBar::initRenderer()
{
    _barRenderer = Scale9Sprite::create();
    _barRenderer->setScale9Enabled(false);
    addProtectedChild(_barRenderer, kRendererZOrder, kRendererTag);
    _barRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
}

void LoadingBar::loadTexture(const std::string& texture, TextureSource texType)
{
    if (texture.empty()) {
        return;
    }
    // Without its frame the bar keeps what it shows rather than losing its
    // picture.
    if (texType == TextureSource::SPRITE_FRAME && !SpriteFrameCache::getInstance()->getSpriteFrameByName(texture)) {
        return;
    }
    _textureFile = texture;
    _barTexType = texType;
    showPicture(_barRenderer, texture, texType);
    // A bar that sizes itself by its custom size and has none takes the
    // picture's.
    if (!_ignoreSize && _customSize.equals(Size::ZERO)) {
        _customSize = _barRenderer->getContentSize();
    }
    applyBarTexture();
}

void LoadingBar::applyBarTexture()
{
    _barTextureSize = _barRenderer->getContentSize();
    _fullTextureRect = _barRenderer->getTextureRect();
    _barRenderer->setAnchorPoint(_direction == BarDirection::LEFT ? Vec2(0.0f, 0.5f) : Vec2(1.0f, 0.5f));
    applyBarFlip();
    _barRenderer->setCapInsets(_capInsets);
    refreshDisplayedColor();
    fitBar();
    fitContentSize(_barTextureSize);
    recutBar();
    _barAdaptDirty = true;
}

void LoadingBar::applyBarFlip()
{
    // A sliced bar is sized, not cut, so it needs no mirroring.
    if (!_scale9Enabled) {
        _barRenderer->setFlippedX(_direction != BarDirection::LEFT);
    }
}

void LoadingBar::fitBar()
{
    if (_unifySize) {
        _totalLength = _contentSize.width;
        if (_totalLength > 0.0f) {
            recutBar();
        }
    } else if (_ignoreSize) {
        if (!_scale9Enabled) {
            _totalLength = _barTextureSize.width;
            _barRenderer->setScale(1.0f);
        }
    } else {
        _totalLength = _contentSize.width;
        if (_scale9Enabled) {
            sizeSlicedBar();
            _barRenderer->setScale(1.0f);
        } else {
            if (_barTextureSize.width <= 0.0f || _barTextureSize.height <= 0.0f) {
                _barRenderer->setScale(1.0f);
                return;
            }
            _barRenderer->setScaleX(_contentSize.width / _barTextureSize.width);
            _barRenderer->setScaleY(_contentSize.height / _barTextureSize.height);
        }
    }
    placeBarEnd();
}

void LoadingBar::placeBarEnd()
{
    switch (_direction) {
    case BarDirection::LEFT:
        _barRenderer->setPosition(0.0f, _contentSize.height / 2.0f);
        break;
    case BarDirection::RIGHT:
        _barRenderer->setPosition(_totalLength, _contentSize.height / 2.0f);
        break;
    default:
        break;
    }
}

void LoadingBar::setDirection(BarDirection direction)
{
    if (_direction == direction) {
        return;
    }
    _direction = direction;
    if (_direction == BarDirection::LEFT || _direction == BarDirection::RIGHT) {
        _barRenderer->setAnchorPoint(_direction == BarDirection::LEFT ? Vec2(0.0f, 0.5f) : Vec2(1.0f, 0.5f));
    }
    placeBarEnd();
    applyBarFlip();
}

void LoadingBar::setPercent(float percent)
{
    percent = std::max(std::min(percent, 100.0f), 0.0f);
    if (percent == _percent) {
        return;
    }
    _percent = percent;
    // A bar never fitted only keeps the value; its first fit draws it.
    if (_totalLength > 0.0f) {
        recutBar();
    }
}

void LoadingBar::recutBar()
{
    if (_scale9Enabled) {
        sizeSlicedBar();
        return;
    }
    Rect rect = _barRenderer->getTextureRect();
    rect.size.width = _barTextureSize.width * (_percent / 100.0f);
    _barRenderer->setTextureRect(rect, _barRenderer->isTextureRectRotated(), rect.size);
}

void LoadingBar::sizeSlicedBar()
{
    _barRenderer->setPreferredSize(Size(_percent / 100.0f * _totalLength, _contentSize.height));
}

void LoadingBar::setScale9Enabled(bool enabled)
{
    if (_scale9Enabled == enabled) {
        return;
    }
    _scale9Enabled = enabled;
    _barRenderer->setScale9Enabled(enabled);
    applySlicedSizing(*this, enabled, _previousIgnoreSize);
    setCapInsets(_capInsets);
    recutBar();
    _barAdaptDirty = true;
}

void LoadingBar::ignoreContentAdaptWithSize(bool ignore)
{
    ignoreSizeUnlessSliced(*this, _scale9Enabled, ignore, _previousIgnoreSize);
}

void LoadingBar::setCapInsets(const Rect& capInsets)
{
    _capInsets =
        fitCutCapInsets(_barRenderer, _scale9Enabled, capInsets, _barTextureSize, _fullTextureRect, _barTextureSize);
}

TextureResource LoadingBar::getRenderFile() const
{
    return resourceOf(_barTexType, _textureFile);
}

Node* LoadingBar::getVirtualRenderer()
{
    return _barRenderer;
}

void LoadingBar::onContentSizeChanged()
{
    Widget::onContentSizeChanged();
    _barAdaptDirty = true;
}

void LoadingBar::adaptRenderers()
{
    if (_barAdaptDirty) {
        fitBar();
        _barAdaptDirty = false;
    }
}

Widget* LoadingBar::createCloneInstance()
{
    return create();
}

void LoadingBar::copyExtraProperties(Widget* model)
{
    auto* bar = dynamic_cast<LoadingBar*>(model);
    if (!bar) {
        return;
    }
    _previousIgnoreSize = bar->_previousIgnoreSize;
    setScale9Enabled(bar->_scale9Enabled);
    bar->_barRenderer->copyTo(_barRenderer);
    // The model may show a cut picture: the bar is measured on the whole one.
    _barRenderer->setTextureRect(bar->_fullTextureRect, _barRenderer->isTextureRectRotated(), bar->_barTextureSize);
    applyBarTexture();
    setCapInsets(bar->_capInsets);
    setPercent(bar->_percent);
    setDirection(bar->_direction);
    _textureFile = bar->_textureFile;
    _totalLength = bar->_totalLength;
    _barTextureSize = bar->_barTextureSize;
}

} // namespace fw::ui
