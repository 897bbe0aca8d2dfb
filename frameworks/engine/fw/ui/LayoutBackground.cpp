// The layout's background: a solid or gradient colour layer at local Z order
// -2 and an image at -1, both protected children, fitted to the layout's size.
#include "2d/menus/LayerColor.h"
#include "ui/Layout.h"
#include "ui/Scale9Sprite.h"
#include "ui/WidgetPictures.h"

namespace fw::ui {

namespace {

// Behind the children of order 0 and up: the colour, then the image over it.
constexpr int kColorLayerZOrder = -2;
constexpr int kImageZOrder = -1;
// The colour layers and the image share this tag, so a lookup by tag cannot tell them apart; the
// code here finds them through the member pointers.
constexpr int kBackGroundTag = -1;

} // namespace

// ---------------------------------------------------------------- colour

void Layout::setBackGroundColorType(BackGroundColorType type)
{
    if (type == _colorType) {
        return;
    }
    // Leaving NONE clears both; an unknown type had made no layer.
    const bool fromNone = _colorType == BackGroundColorType::NONE;
    if ((fromNone || _colorType == BackGroundColorType::SOLID) && _colorRender) {
        // The node tree owns the layer, so the pointer is cleared right after the removal; the
        // setters test it and would otherwise reach a node that may be gone.
        removeProtectedChild(_colorRender, true);
        _colorRender = nullptr;
    }
    if ((fromNone || _colorType == BackGroundColorType::GRADIENT) && _gradientRender) {
        removeProtectedChild(_gradientRender, true);
        _gradientRender = nullptr;
    }
    _colorType = type;
    // A new layer starts from the stored size, opacity and colours, so values set while no layer
    // existed still count. For example, setBackGroundColor with red under NONE only fills _cColor,
    // and a later switch to SOLID creates a red layer.
    switch (_colorType) {
    case BackGroundColorType::SOLID:
        _colorRender = LayerColor::create();
        if (_colorRender) {
            _colorRender->setContentSize(_contentSize);
            _colorRender->setOpacity(_cOpacity);
            _colorRender->setColor(_cColor);
            addProtectedChild(_colorRender, kColorLayerZOrder, kBackGroundTag);
        }
        break;
    case BackGroundColorType::GRADIENT:
        _gradientRender = LayerGradient::create();
        if (_gradientRender) {
            _gradientRender->setContentSize(_contentSize);
            _gradientRender->setOpacity(_cOpacity);
            _gradientRender->setStartColor(_gStartColor);
            _gradientRender->setEndColor(_gEndColor);
            _gradientRender->setVector(_alongVector);
            addProtectedChild(_gradientRender, kColorLayerZOrder, kBackGroundTag);
        }
        break;
    default:
        break;
    }
}

void Layout::setBackGroundColor(const Color3B& color)
{
    _cColor = color;
    if (_colorRender) {
        _colorRender->setColor(color);
    }
}

// Feeds the gradient only: the solid colour in _cColor stays as it was, and the two colours are
// kept for a later gradient layer when none exists now.
void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor)
{
    _gStartColor = startColor;
    if (_gradientRender) {
        _gradientRender->setStartColor(startColor);
    }
    _gEndColor = endColor;
    if (_gradientRender) {
        _gradientRender->setEndColor(endColor);
    }
}

// Solid and gradient share this one opacity, so it carries over when the type changes.
void Layout::setBackGroundColorOpacity(uint8_t opacity)
{
    _cOpacity = opacity;
    if (_colorType == BackGroundColorType::GRADIENT && _gradientRender) {
        _gradientRender->setOpacity(opacity);
    } else if (_colorType == BackGroundColorType::SOLID && _colorRender) {
        _colorRender->setOpacity(opacity);
    }
}

void Layout::setBackGroundColorVector(const Vec2& vector)
{
    _alongVector = vector;
    if (_gradientRender) {
        _gradientRender->setVector(vector);
    }
}

// ---------------------------------------------------------------- image

void Layout::createBackGroundImageNode()
{
    // On failure the member stays null, which is how both callers notice it.
    _backGroundImage = Scale9Sprite::create();
    if (!_backGroundImage) {
        return;
    }
    _backGroundImage->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    addProtectedChild(_backGroundImage, kImageZOrder, kBackGroundTag);
    _backGroundImage->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

void Layout::setBackGroundImage(const std::string& name, TextureSource source)
{
    if (name.empty()) {
        return;
    }
    if (!_backGroundImage) {
        createBackGroundImageNode();
        if (!_backGroundImage) {
            return;
        }
        // A fresh node starts as SIMPLE, but the nine-slice flag can already be on: removing an
        // image keeps the flag, so the next image has to be switched to SLICE here.
        _backGroundImage->setRenderingType(_backGroundScale9Enabled ? Scale9Sprite::RenderingType::SLICE
                                                                    : Scale9Sprite::RenderingType::SIMPLE);
    }
    _backGroundImageFileName = name;
    _bgImageTexType = source;
    initPicture(_backGroundImage, name, source);
    // Must be read after the picture is loaded and before layoutBackGround, which in nine-slice
    // mode sets the preferred size to the layout's; read later, it could record the stretched
    // size.
    _backGroundImageTextureSize = _backGroundImage->getContentSize();
    layoutBackGround();
    // Tint and opacity set before there was an image were only stored, so they are applied here.
    _backGroundImage->setColor(_backGroundImageColor);
    _backGroundImage->setOpacity(_backGroundImageOpacity);
}

// Forgets the node, its name and its texture size, but keeps tint, opacity, cap insets and the
// nine-slice flag for the next image.
void Layout::removeBackGroundImage()
{
    if (!_backGroundImage) {
        return;
    }
    removeProtectedChild(_backGroundImage, true);
    _backGroundImage = nullptr;
    _backGroundImageFileName.clear();
    _backGroundImageTextureSize = Size::ZERO;
}

void Layout::setBackGroundImageScale9Enabled(bool enabled)
{
    if (enabled == _backGroundScale9Enabled) {
        return;
    }
    // Set before the calls below, because setBackGroundImage and setBackGroundImageCapInsets both
    // read the flag.
    _backGroundScale9Enabled = enabled;
    if (!_backGroundImage) {
        createBackGroundImageNode();
        if (!_backGroundImage) {
            return;
        }
        // With an empty stored name this returns at once, and the new node stays in place without
        // a picture.
        setBackGroundImage(_backGroundImageFileName, _bgImageTexType);
    }
    _backGroundImage->setRenderingType(enabled ? Scale9Sprite::RenderingType::SLICE
                                               : Scale9Sprite::RenderingType::SIMPLE);
    // With a 40x40 picture in a 200x100 layout, switching on stretches the image to 200x100 and
    // switching off brings it back to 40x40.
    _backGroundImage->setPreferredSize(enabled ? _contentSize : _backGroundImageTextureSize);
    // Insets given while slicing was off were only stored; this hands them to the image once
    // slicing is on.
    setBackGroundImageCapInsets(_backGroundImageCapInsets);
}

void Layout::setBackGroundImageCapInsets(const Rect& capInsets)
{
    _backGroundImageCapInsets = capInsets;
    if (_backGroundScale9Enabled && _backGroundImage) {
        _backGroundImage->setCapInsets(capInsets);
    }
}

void Layout::setBackGroundImageColor(const Color3B& color)
{
    _backGroundImageColor = color;
    if (_backGroundImage) {
        _backGroundImage->setColor(color);
    }
}

void Layout::setBackGroundImageOpacity(uint8_t opacity)
{
    _backGroundImageOpacity = opacity;
    if (_backGroundImage) {
        _backGroundImage->setOpacity(opacity);
    }
}

TextureResource Layout::getRenderFile() const
{
    return resourceOf(_bgImageTexType, _backGroundImageFileName);
}

// The image's centre follows the layout, but its size does so only when nine-sliced. If the layout
// grows from 100x100 to 300x200, the centre moves from (50, 50) to (150, 100), while a plain 40x40
// picture keeps its size.
void Layout::layoutBackGround()
{
    if (_backGroundImage) {
        _backGroundImage->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
        _backGroundImage->setPreferredSize(_backGroundScale9Enabled ? _contentSize : _backGroundImageTextureSize);
    }
    if (_colorRender) {
        _colorRender->setContentSize(_contentSize);
    }
    if (_gradientRender) {
        _gradientRender->setContentSize(_contentSize);
    }
}

} // namespace fw::ui
