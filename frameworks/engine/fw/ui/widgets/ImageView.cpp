#include "ui/widgets/ImageView.h"

#include "2d/SpriteFrame.h"
#include "base/ObjectFactory.h"
#include "base/fwCreate.h"
#include "ui/Scale9Sprite.h"
#include "ui/widgets/WidgetRenderers.h"

namespace fw::ui {

namespace {

// Editor files create image views by class name.
const ObjectFactory::TInfo s_imageViewType("ImageView", &ImageView::createInstance);

} // namespace

ImageView* ImageView::create()
{
    return createInitialized<ImageView>([](ImageView* object) { return object->init(); });
}

ImageView* ImageView::create(const std::string& imageFileName, TextureSource texType)
{
    return createInitialized<ImageView>([&](ImageView* object) { return object->init(imageFileName, texType); });
}

Ref* ImageView::createInstance()
{
    return create();
}

bool ImageView::init()
{
    if (!Widget::init()) {
        return false;
    }
    _imageTexType = TextureSource::LOCAL_FILE;
    return true;
}

bool ImageView::init(const std::string& imageFileName, TextureSource texType)
{
    if (!Widget::init()) {
        return false;
    }
    loadTexture(imageFileName, texType);
    return true;
}

std::string ImageView::getDescription() const
{
    return "ImageView";
}

void ImageView::setGLProgram(GLProgram* program)
{
    Widget::setGLProgram(program);
    _imageRenderer->setGLProgram(program);
}

void ImageView::setGLProgramState(GLProgramState* state)
{
    Widget::setGLProgramState(state);
    _imageRenderer->setGLProgramState(state);
}

void ImageView::initRenderer()
{
    _imageRenderer = Scale9Sprite::create();
    _imageRenderer->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    addProtectedChild(_imageRenderer, kRendererZOrder, kRendererTag);
}

void ImageView::loadTexture(const std::string& fileName, TextureSource texType)
{
    if (fileName.empty()) {
        return;
    }
    _textureFile = fileName;
    _imageTexType = texType;
    initPicture(_imageRenderer, fileName, texType);
    // A view that sizes itself by its custom size and has none takes the
    // image's.
    if (!_ignoreSize && _customSize.equals(Size::ZERO)) {
        _customSize = _imageRenderer->getContentSize();
    }
    applyImageTexture();
}

void ImageView::applyImageTexture()
{
    _imageTextureSize = _imageRenderer->getContentSize();
    refreshDisplayedColor();
    fitContentSize(_imageTextureSize);
    _imageAdaptDirty = true;
}

void ImageView::setTextureRect(const Rect& rect)
{
    if (!_scale9Enabled) {
        _imageRenderer->getSprite()->setTextureRect(rect);
    }
}

void ImageView::setScale9Enabled(bool enabled)
{
    if (_scale9Enabled == enabled) {
        return;
    }
    _scale9Enabled = enabled;
    _imageRenderer->setRenderingType(enabled ? Scale9Sprite::RenderingType::SLICE
                                             : Scale9Sprite::RenderingType::SIMPLE);
    applySlicedSizing(*this, enabled, _previousIgnoreSize);
    setCapInsets(_capInsets);
    _imageAdaptDirty = true;
}

void ImageView::ignoreContentAdaptWithSize(bool ignore)
{
    ignoreSizeUnlessSliced(*this, _scale9Enabled, ignore, _previousIgnoreSize);
}

void ImageView::setCapInsets(const Rect& capInsets)
{
    _capInsets = fitCapInsets(_imageRenderer, _scale9Enabled, capInsets, _imageTextureSize);
}

TextureResource ImageView::getRenderFile() const
{
    return resourceOf(_imageTexType, _textureFile);
}

Node* ImageView::getVirtualRenderer()
{
    return _imageRenderer;
}

void ImageView::onContentSizeChanged()
{
    Widget::onContentSizeChanged();
    _imageAdaptDirty = true;
}

void ImageView::adaptRenderers()
{
    if (_imageAdaptDirty) {
        _imageRenderer->setPreferredSize(_contentSize);
        _imageRenderer->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
        _imageAdaptDirty = false;
    }
}

Widget* ImageView::createCloneInstance()
{
    return create();
}

void ImageView::copyExtraProperties(Widget* model)
{
    auto* view = dynamic_cast<ImageView*>(model);
    if (!view) {
        return;
    }
    _previousIgnoreSize = view->_previousIgnoreSize;
    setScale9Enabled(view->_scale9Enabled);
    // The model's picture, not its file: the clone has no name to report.
    if (SpriteFrame* frame = view->_imageRenderer->getSpriteFrame()) {
        _imageRenderer->initWithSpriteFrame(frame, Rect::ZERO);
        applyImageTexture();
    }
    setCapInsets(view->_capInsets);
}

} // namespace fw::ui
