/*
 * Puts a picture into a protected nine-slice child and keeps the widget's size, colour and layout
 * in step with it. Both loadTexture and the clone path in copyKindProperties end in
 * applyImageTexture, which measures the new picture and marks the widget for a refit; fitRenderers
 * then gives the sprite the widget's size. The cap insets are fitted against the size measured
 * there, so a picture has to be in place before they are set.
 */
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

bool ImageView::init()
{
    if (!Widget::init()) {
        return false;
    }
    _pictureType = TextureSource::LOCAL_FILE;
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
    // The base takes the program in any state, while the picture gets it only once _initialised is
    // set; a program given earlier is not handed on from here.
    Widget::setGLProgram(program);
    if (_initialised) {
        _pictureRenderer->setGLProgram(program);
    }
}

void ImageView::setGLProgramState(GLProgramState* state)
{
    Widget::setGLProgramState(state);
    if (_initialised) {
        _pictureRenderer->setGLProgramState(state);
    }
}

void ImageView::initRenderer()
{
    _pictureRenderer = Scale9Sprite::create();
    _pictureRenderer->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    addProtectedChild(_pictureRenderer, kRendererZOrder, kRendererTag);
}

void ImageView::loadTexture(const std::string& fileName, TextureSource texType)
{
    if (!_initialised) {
        return;
    }
    if (fileName.empty()) {
        return;
    }
    initPicture(_pictureRenderer, fileName, texType);
    recordPicture(fileName, texType);
    applyImageTexture();
}

// Has to run straight after a new picture is set: fitRenderers later gives the sprite the widget's
// size, and _pictureSize must hold the picture's own.
void ImageView::applyImageTexture()
{
    _pictureSize = _pictureRenderer->getContentSize();
    refreshDisplayedColor();
    fitContentSize(_pictureSize);
    markRefit();
}

void ImageView::setTextureRect(const Rect& rect)
{
    if (!_initialised) {
        return;
    }
    // _pictureSize is not measured again, so later cap insets are still fitted to the size found
    // at load.
    if (!_scale9Enabled) {
        _pictureRenderer->getSprite()->setTextureRect(rect);
    }
}

void ImageView::sliceSprite(bool sliced)
{
    _pictureRenderer->setRenderingType(sliced ? Scale9Sprite::RenderingType::SLICE
                                              : Scale9Sprite::RenderingType::SIMPLE);
}

void ImageView::setCapInsets(const Rect& capInsets)
{
    _capInsets = fitCapInsets(_pictureRenderer, _scale9Enabled, capInsets, _pictureSize);
}

void ImageView::fitRenderers()
{
    _pictureRenderer->setPreferredSize(_contentSize);
    // A widget of 200 by 80 places its image at (100, 40).
    _pictureRenderer->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

void ImageView::copyKindProperties(ImageView& view)
{
    _previousIgnoreSize = view._previousIgnoreSize;
    setScale9Enabled(view._scale9Enabled);
    // The model's picture, not its file: the clone has no name to report.
    if (SpriteFrame* frame = view._pictureRenderer->getSpriteFrame()) {
        _pictureRenderer->initWithSpriteFrame(frame, Rect::ZERO);
        applyImageTexture();
    }
    // Comes last because the insets are fitted with the slicing mode and the picture size, both
    // set above.
    setCapInsets(view._capInsets);
}

} // namespace fw::ui
