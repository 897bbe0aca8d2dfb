/*
 * Shows a percentage of a picture in one of two ways: an unsliced bar has its texture rect cut, a
 * sliced one has its preferred size changed. loadTexture leads to applyBarTexture, which measures
 * the whole picture, fits it to the widget and cuts it again; setPercent afterwards needs only
 * recutBar. The methods share _pictureSize and _fullTextureRect, which describe the uncut picture,
 * and _totalLength, the length that stands for 100 percent.
 */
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
        // The picture goes in first, at the initial 100 percent, so that setPercent finds a
        // measured length to work with.
        bar->loadTexture(textureName, texType);
        bar->setPercent(percentage);
    }
    return bar;
}

std::string LoadingBar::getDescription() const
{
    return "LoadingBar";
}

void LoadingBar::initRenderer()
{
    _pictureRenderer = Scale9Sprite::create();
    _pictureRenderer->setScale9Enabled(false);
    addProtectedChild(_pictureRenderer, kRendererZOrder, kRendererTag);
    _pictureRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
}

void LoadingBar::loadTexture(const std::string& texture, TextureSource texType)
{
    if (!_initialised) {
        return;
    }
    if (texture.empty()) {
        return;
    }
    // Without its frame the bar keeps what it shows rather than losing its
    // picture.
    if (texType == TextureSource::SPRITE_FRAME && !SpriteFrameCache::getInstance()->getSpriteFrameByName(texture)) {
        return;
    }
    showPicture(_pictureRenderer, texture, texType);
    recordPicture(texture, texType);
    applyBarTexture();
}

void LoadingBar::applyBarTexture()
{
    // Size and rect are read while the picture is whole. recutBar below narrows the rect, and
    // later cuts, cap insets and clones all start from these uncut values.
    _pictureSize = _pictureRenderer->getContentSize();
    _fullTextureRect = _pictureRenderer->getTextureRect();
    _pictureRenderer->setAnchorPoint(_direction == BarDirection::LEFT ? Vec2(0.0f, 0.5f) : Vec2(1.0f, 0.5f));
    applyBarFlip();
    _pictureRenderer->setCapInsets(_capInsets);
    refreshDisplayedColor();
    fitBar();
    fitContentSize(_pictureSize);
    // A new picture shows in full, so the percentage is applied again. It follows fitContentSize
    // because a sliced bar takes its height from the content size.
    recutBar();
    markRefit();
}

void LoadingBar::applyBarFlip()
{
    // A sliced bar is sized, not cut, so it needs no mirroring.
    if (!_scale9Enabled) {
        _pictureRenderer->setFlippedX(_direction != BarDirection::LEFT);
    }
}

// Chooses what 100 percent measures: the widget's width when sizes are unified or custom, the
// picture's own width when an unsliced bar ignores the widget's size.
void LoadingBar::fitBar()
{
    if (_unifySize) {
        _totalLength = _contentSize.width;
        if (_totalLength > 0.0f) {
            recutBar();
        }
    } else if (_ignoreSize) {
        if (!_scale9Enabled) {
            _totalLength = _pictureSize.width;
            _pictureRenderer->setScale(1.0f);
        }
    } else {
        _totalLength = _contentSize.width;
        if (_scale9Enabled) {
            sizeSlicedBar();
            _pictureRenderer->setScale(1.0f);
        } else {
            // An empty picture would mean dividing by zero below, so the scale is reset and the
            // bar keeps its position.
            if (_pictureSize.width <= 0.0f || _pictureSize.height <= 0.0f) {
                _pictureRenderer->setScale(1.0f);
                return;
            }
            // The scale comes from the whole picture, not the cut one. A picture 150 wide in a
            // widget 300 wide gets scale 2, so at 50 percent the 75 wide cut draws 150 wide.
            _pictureRenderer->setScaleX(_contentSize.width / _pictureSize.width);
            _pictureRenderer->setScaleY(_contentSize.height / _pictureSize.height);
        }
    }
    placeBarEnd();
}

void LoadingBar::placeBarEnd()
{
    switch (_direction) {
    case BarDirection::LEFT:
        _pictureRenderer->setPosition(0.0f, _contentSize.height / 2.0f);
        break;
    case BarDirection::RIGHT:
        // With the anchor on the bar's right edge, this pins that edge at the full length, and
        // cutting moves only the left one.
        _pictureRenderer->setPosition(_totalLength, _contentSize.height / 2.0f);
        break;
    default:
        break;
    }
}

void LoadingBar::setDirection(BarDirection direction)
{
    if (!_initialised) {
        return;
    }
    if (_direction == direction) {
        return;
    }
    _direction = direction;
    if (_direction == BarDirection::LEFT || _direction == BarDirection::RIGHT) {
        // The anchor has to change along with the position set by placeBarEnd, since the anchored
        // edge is the one that stays still as the percentage changes.
        _pictureRenderer->setAnchorPoint(_direction == BarDirection::LEFT ? Vec2(0.0f, 0.5f) : Vec2(1.0f, 0.5f));
    }
    placeBarEnd();
    applyBarFlip();
}

void LoadingBar::setPercent(float percent)
{
    // 130 becomes 100 and -5 becomes 0, so the cut never exceeds the picture or turns negative.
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
    Rect rect = _pictureRenderer->getTextureRect();
    // Computed from the whole width rather than the current rect, so repeated cuts do not add up:
    // a picture 200 wide at 25 percent is cut to 50, and at 50 percent grows back to 100.
    rect.size.width = _pictureSize.width * (_percent / 100.0f);
    _pictureRenderer->setTextureRect(rect, _pictureRenderer->isTextureRectRotated(), rect.size);
}

void LoadingBar::sizeSlicedBar()
{
    // At 40 percent of a length of 300 the sprite is 120 wide, at the widget's full height.
    _pictureRenderer->setPreferredSize(Size(_percent / 100.0f * _totalLength, _contentSize.height));
}

void LoadingBar::sliceSprite(bool sliced)
{
    _pictureRenderer->setScale9Enabled(sliced);
}

void LoadingBar::slicingChanged()
{
    recutBar();
}

void LoadingBar::setCapInsets(const Rect& capInsets)
{
    _capInsets =
        fitCutCapInsets(_pictureRenderer, _scale9Enabled, capInsets, _pictureSize, _fullTextureRect, _pictureSize);
}

void LoadingBar::fitRenderers()
{
    fitBar();
}

void LoadingBar::copyKindProperties(LoadingBar& bar)
{
    _previousIgnoreSize = bar._previousIgnoreSize;
    setScale9Enabled(bar._scale9Enabled);
    bar._pictureRenderer->copyTo(_pictureRenderer);
    // The model may show a cut picture: the bar is measured on the whole one.
    _pictureRenderer->setTextureRect(bar._fullTextureRect, _pictureRenderer->isTextureRectRotated(), bar._pictureSize);
    // Measures the picture, so it must follow the restored full rect; otherwise the model's cut
    // width would count as the clone's 100 percent.
    applyBarTexture();
    setCapInsets(bar._capInsets);
    setPercent(bar._percent);
    setDirection(bar._direction);
    _pictureFile = bar._pictureFile;
    // These come last so that the model's measurements replace those the steps above worked out.
    _totalLength = bar._totalLength;
    _pictureSize = bar._pictureSize;
}

} // namespace fw::ui
