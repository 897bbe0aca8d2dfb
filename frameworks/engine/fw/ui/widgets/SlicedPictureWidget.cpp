/*
 * Moves a one-picture widget into and out of nine-slice mode and records its picture's source;
 * subclasses do the sprite work through sliceSprite, setCapInsets and slicingChanged.
 */
#include "ui/widgets/SlicedPictureWidget.h"

#include "ui/Scale9Sprite.h"
#include "ui/widgets/WidgetRenderers.h"

namespace fw::ui {

void SlicedPictureWidget::setScale9Enabled(bool enabled)
{
    if (!_initialised) {
        return;
    }
    if (_scale9Enabled == enabled) {
        return;
    }
    _scale9Enabled = enabled;
    sliceSprite(enabled);
    applySlicedSizing(*this, enabled, _previousIgnoreSize);
    // Given again after the switch, because the sprite takes the insets only while sliced.
    setCapInsets(_capInsets);
    slicingChanged();
    markRefit();
}

void SlicedPictureWidget::ignoreContentAdaptWithSize(bool ignore)
{
    ignoreSizeUnlessSliced(*this, _scale9Enabled, ignore, _previousIgnoreSize);
}

Node* SlicedPictureWidget::getVirtualRenderer()
{
    return _pictureRenderer;
}

void SlicedPictureWidget::recordPicture(const std::string& name, TextureSource source)
{
    _pictureFile = name;
    _pictureType = source;
    if (!_ignoreSize && _customSize.equals(Size::ZERO)) {
        _customSize = _pictureRenderer->getContentSize();
    }
}

} // namespace fw::ui
