// The button's images, sizing, press looks and cloning. The title and the
// extend nodes are in ButtonTitle.cpp.
#include "ui/widgets/Button.h"

#include <algorithm>
#include <utility>

#include "2d/actions/ActionTransform.h"
#include "base/ObjectFactory.h"
#include "base/fwCreate.h"
#include "ui/Scale9Sprite.h"
#include "ui/widgets/WidgetRenderers.h"

namespace fw::ui {

namespace {

// Editor files create buttons by class name.
const ObjectFactory::TInfo s_buttonType("Button", &Button::createInstance);

// The three images lie between the first extend node at -3 and the title at -1, so the title draws
// over them and that extend node shows behind them.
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
    // True says only that a name was given: what initPicture achieved is not looked at.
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

Button::Button()
{
    setTouchEnabled(true);
}

Button::~Button()
{
    // Only a label that came through setTitleLabel carries a reference of the button's own.
    // Releasing one made by ensureTitleLabel would take away a reference that belongs to the node
    // tree.
    if (_titleLabelHeld) {
        _titleLabel->release();
    }
}

bool Button::init(const std::string& normalImage, const std::string& selectedImage, const std::string& disableImage,
                  TextureSource texType)
{
    // The base comes first because each image loader returns at once while _initialised is false,
    // so names given before that would be dropped silently.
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
    // SIMPLE has to match the initial false of _scale9Enabled: setScale9Enabled returns early when
    // the flag does not change, so it would not correct a different starting type.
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
    if (!_initialised) {
        return;
    }
    _normalPicture.setSource(normal, texType);
    const bool loaded = loadInto(_normalRenderer, normal, texType);
    // A button that sizes itself by its custom size and has none takes the
    // picture's.
    if (!_ignoreSize && _customSize.equals(Size::ZERO)) {
        // Read after loading, as the new picture gives the size. A renderer that now measures 120
        // by 40 makes the custom size 120 by 40, and later images leave it alone because it is no
        // longer zero.
        _customSize = _normalRenderer->getContentSize();
    }
    applyNormalTexture(loaded);
}

void Button::loadTexturePressed(const std::string& selected, TextureSource texType)
{
    if (!_initialised) {
        return;
    }
    _pressedPicture.setSource(selected, texType);
    // loadInto runs as an argument, so the picture is in the renderer before applyPicture measures
    // it.
    applyPicture(_pressedRenderer, _pressedPicture, _pressedTextureSize, loadInto(_pressedRenderer, selected, texType));
}

void Button::loadTextureDisabled(const std::string& disabled, TextureSource texType)
{
    if (!_initialised) {
        return;
    }
    _disabledPicture.setSource(disabled, texType);
    applyPicture(_disabledRenderer, _disabledPicture, _disabledTextureSize,
                 loadInto(_disabledRenderer, disabled, texType));
}

void Button::applyNormalTexture(bool loaded)
{
    _normalTextureSize = _normalRenderer->getContentSize();
    refreshDisplayedColor();
    // With unify size off, the button is fitted to the picture; with it on and slicing off, to the
    // larger of picture and title on each axis. With both on nothing is fitted here, as
    // refreshContentSize then goes by the custom size.
    if (!_unifySize) {
        fitContentSize(_normalTextureSize);
    } else if (!_scale9Enabled) {
        fitContentSize(getNormalStateSize());
    }
    _normalPicture.loaded = loaded;
    _normalPicture.adaptDirty = true;
}

void Button::applyPicture(Scale9Sprite* renderer, WidgetPicture& picture, Size& textureSize, bool loaded)
{
    // Only the state's own size is recorded: unlike the normal image, a pressed or disabled one
    // does not change the size of the button.
    textureSize = renderer->getContentSize();
    refreshDisplayedColor();
    picture.loaded = loaded;
    picture.adaptDirty = true;
}

void Button::resetPicture(Scale9Sprite* renderer, WidgetPicture& picture, Size& textureSize)
{
    picture = WidgetPicture();
    // The line above replaces the whole record, so the flag is cleared after it. adaptRenderers
    // then passes over this state until something marks it again.
    picture.adaptDirty = false;
    textureSize = Size::ZERO;
    // A button made without its initialisation has no sprites yet.
    if (renderer) {
        renderer->resetRender();
    }
}

void Button::resetNormalRender()
{
    resetPicture(_normalRenderer, _normalPicture, _normalTextureSize);
}

void Button::resetPressedRender()
{
    resetPicture(_pressedRenderer, _pressedPicture, _pressedTextureSize);
}

void Button::resetDisabledRender()
{
    resetPicture(_disabledRenderer, _disabledPicture, _disabledTextureSize);
}

TextureResource Button::getNormalFile() const
{
    return _normalPicture.resource();
}

TextureResource Button::getPressedFile() const
{
    return _pressedPicture.resource();
}

TextureResource Button::getDisabledFile() const
{
    return _disabledPicture.resource();
}

// ---------------------------------------------------------------- nine-slice drawing

void Button::setScale9Enabled(bool enabled)
{
    if (!_initialised) {
        return;
    }
    if (enabled == _scale9Enabled) {
        return;
    }
    // Stored before the insets are set again below, because their setters hand this flag to
    // fitCapInsets.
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
    markPicturesDirty();
}

void Button::setCapInsets(const Rect& capInsets)
{
    setCapInsetsNormalRenderer(capInsets);
    setCapInsetsPressedRenderer(capInsets);
    setCapInsetsDisabledRenderer(capInsets);
}

void Button::setCapInsetsNormalRenderer(const Rect& capInsets)
{
    // The fitted insets are kept, not the ones asked for, so a later refit starts from the fitted
    // values.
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
    // A button without sprites counts its image as zero. Each axis is taken on its own: a 120 by
    // 20 title over a 100 by 40 image gives 120 by 40.
    const Size image = _normalRenderer ? _normalRenderer->getContentSize() : Size::ZERO;
    return Size(std::max(title.width, image.width), std::max(title.height, image.height));
}

Size Button::getVirtualRendererSize() const
{
    if (_unifySize) {
        return getNormalStateSize();
    }
    // The title decides the size only while no normal picture is loaded and it has text. Once
    // there is a picture, its size counts even if the title is wider.
    if (_titleLabel && !_normalPicture.loaded && !_titleLabel->getString().empty()) {
        return _titleLabel->getContentSize();
    }
    return _normalTextureSize;
}

Node* Button::getVirtualRenderer()
{
    // The disabled look outranks the press style. For an enabled button whose style is neither
    // NORMAL nor HIGHLIGHT the result is null, so callers have to check it.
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
    // With unify size the argument is not used: the size follows from the title, the image and the
    // custom size, so it is only worked out again.
    if (_unifySize) {
        refreshContentSize();
        return;
    }
    ignoreSizeUnlessSliced(*this, _scale9Enabled, ignore, _previousIgnoreSize);
}

void Button::refreshContentSize()
{
    if (_unifySize) {
        // Naming ProtectedNode goes past any override of setContentSize in the classes between, so
        // onContentSizeChanged is called explicitly to centre the title and mark the images. A
        // sliced button keeps its custom size however long its title is.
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
    // This only sets flags. The fitting waits for adaptRenderers, so several size changes in a row
    // cost one fit.
    markPicturesDirty();
}

void Button::markPicturesDirty()
{
    _normalPicture.adaptDirty = _pressedPicture.adaptDirty = _disabledPicture.adaptDirty = true;
}

void Button::adaptRenderers()
{
    if (!_initialised) {
        return;
    }
    const Vec2 centre(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    for (const auto& [renderer, picture] :
         {std::pair{_normalRenderer, &_normalPicture}, std::pair{_pressedRenderer, &_pressedPicture},
          std::pair{_disabledRenderer, &_disabledPicture}}) {
        // Hidden images are fitted as well, so a change of look needs no new fit. With a content
        // size of 200 by 80, each marked image is stretched to that size and placed at (100, 40).
        if (picture->adaptDirty) {
            renderer->setPreferredSize(_contentSize);
            renderer->setPosition(centre);
            picture->adaptDirty = false;
        }
    }
}

// ---------------------------------------------------------------- press looks

void Button::zoom(Node* node, float scale, bool animated)
{
    if (!node) {
        return;
    }
    // A ScaleTo still running would go on writing its own scale over the new one. This stops every
    // action on the node, including those a script started on an extend node.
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
    // Takes away the grey that showDisabledState may have put on the normal image.
    _normalRenderer->setState(Scale9Sprite::State::NORMAL);

    if (_pressedPicture.loaded) {
        // With the action off, a pressed image is a plain swap: showPressedState scaled nothing,
        // so there is nothing to restore.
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
    // Without a pressed image showPressedState zooms whatever _pressedActionEnabled says, so the
    // scales are put back here without asking it.
    _normalRenderer->stopAllActions();
    _normalRenderer->setScale(1.0f);
    zoom(_extendNode, 1.0f, false);
    zoom(_extendNode2, 1.0f, false);
    zoom(_titleLabel, 1.0f, false);
}

void Button::showPressedState()
{
    _normalRenderer->setState(Scale9Sprite::State::NORMAL);
    // The default zoom of 0.1 gives a scale of 1.1; a negative zoom shrinks the button while it is
    // pressed.
    const float scale = 1.0f + _zoomScale;

    if (_pressedPicture.loaded) {
        _normalRenderer->setVisible(false);
        _pressedRenderer->setVisible(true);
        _disabledRenderer->setVisible(false);
        if (_pressedActionEnabled) {
            _normalRenderer->stopAllActions();
            _pressedRenderer->stopAllActions();
            _pressedRenderer->runAction(ScaleTo::create(kZoomDuration, scale, scale));
            // The normal image is hidden here, so it takes the scale at once without an action;
            // showNormalState sets it back to 1.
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
    // A disabled image takes the place of the normal one. Without it a loaded normal image is
    // greyed instead, until showNormalState or showPressedState sets its state back to NORMAL.
    if (_disabledPicture.loaded) {
        _normalRenderer->setVisible(false);
        _disabledRenderer->setVisible(true);
    } else if (_normalPicture.loaded) {
        _normalRenderer->setState(Scale9Sprite::State::GRAY);
    }
    _pressedRenderer->setVisible(false);
    _normalRenderer->setScale(1.0f);
    _pressedRenderer->setScale(1.0f);
}

// ---------------------------------------------------------------- cloning

void Button::copyKindProperties(Button& button)
{
    _previousIgnoreSize = button._previousIgnoreSize;
    // Goes through the setter rather than copying the flag, so that the clone's own renderers and
    // sizing change mode with it.
    setScale9Enabled(button._scale9Enabled);

    // Each state's picture and its source; its size is measured anew.
    button._normalRenderer->copyTo(_normalRenderer);
    _normalPicture = button._normalPicture;
    // The copied record describes the model, so the clone measures its own renderer and takes the
    // loaded flag from whether a file name is kept.
    applyNormalTexture(!_normalPicture.file.empty());
    button._pressedRenderer->copyTo(_pressedRenderer);
    _pressedPicture = button._pressedPicture;
    applyPicture(_pressedRenderer, _pressedPicture, _pressedTextureSize, !_pressedPicture.file.empty());
    button._disabledRenderer->copyTo(_disabledRenderer);
    _disabledPicture = button._disabledPicture;
    applyPicture(_disabledRenderer, _disabledPicture, _disabledTextureSize, !_disabledPicture.file.empty());

    // The insets come after the pictures because fitCapInsets takes each state's texture size,
    // which applyNormalTexture and applyPicture have only just measured.
    setCapInsetsNormalRenderer(button._capInsetsNormal);
    setCapInsetsPressedRenderer(button._capInsetsPressed);
    setCapInsetsDisabledRenderer(button._capInsetsDisabled);

    if (button._titleLabel) {
        // The title is rebuilt through the setters, so the clone gets a label of its own and never
        // shares the model's. If the model's text is empty, setTitleText returns without making a
        // label and setTitleFontName makes it.
        setTitleText(button.getTitleText());
        setTitleFontName(button.getTitleFontName());
        setTitleFontSize(static_cast<float>(button._titleFontSize));
        setTitleColor(button.getTitleColor());
    }
    _pressedActionEnabled = button._pressedActionEnabled;
    _zoomScale = button._zoomScale;
}

} // namespace fw::ui
