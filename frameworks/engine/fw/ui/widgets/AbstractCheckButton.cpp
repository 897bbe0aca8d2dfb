/*
 * Draws a selectable button from five stacked sprites: normal, pressed and disabled backgrounds,
 * and a cross for the enabled and the disabled look. Each sprite is paired with a picture record
 * that keeps its source, whether a name was given, and whether it needs fitting. Loading an image
 * or resizing the widget just marks records dirty; adaptRenderers later scales the marked sprites
 * to the content size. Fitting the background also stores its scale, which the press looks reuse
 * as their base for zooming. The sprites must exist before a state is shown, while loading and
 * fitting do nothing until _initialised is set.
 */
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
    // An empty name skips the lookup and goes on to showPicture, as does a plain texture file,
    // which is not checked here.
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
    // The base goes first because the loads below return at once while _initialised is unset.
    if (!Widget::init()) {
        return false;
    }
    setSelected(false);
    loadTextures(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType);
    return true;
}

void AbstractCheckButton::initRenderer()
{
    // The creation order does not matter, but the order of the list below is the stacking: each
    // cross comes after the backgrounds it belongs to, so it is drawn over them.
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
    // The background alone sets the widget's size. The other four are fitted to that size later,
    // through their dirty flags, so their order here does not affect the result.
    loadTextureBackGround(backGround, texType);
    loadTextureBackGroundSelected(backGroundSelected, texType);
    loadTextureFrontCross(cross, texType);
    loadTextureBackGroundDisabled(backGroundDisabled, texType);
    loadTextureFrontCrossDisabled(frontCrossDisabled, texType);
}

void AbstractCheckButton::loadPicture(Sprite* sprite, WidgetPicture& picture, const std::string& name,
                                      TextureSource texType)
{
    // The sprite may still be null at this point, so nothing is stored or shown before the
    // renderers exist.
    if (!_initialised) {
        return;
    }
    picture.setSource(name, texType);
    // The press looks choose by this flag: after an empty name they fall back to zooming or
    // graying the normal background.
    picture.loaded = !name.empty();
    loadSprite(sprite, name, texType);
    refreshDisplayedColor();
    // The new image may have another size, so its scale has to be worked out again at the next
    // adaptRenderers.
    picture.adaptDirty = true;
}

void AbstractCheckButton::loadTextureBackGround(const std::string& name, TextureSource texType)
{
    // loadPicture has the same guard, but it returns just from itself; without this one the size
    // lookup below would use a null sprite.
    if (!_initialised) {
        return;
    }
    loadPicture(_backgroundRenderer, _backgroundPicture, name, texType);
    fitContentSize(_backgroundRenderer->getContentSize());
}

void AbstractCheckButton::loadTextureBackGroundSelected(const std::string& name, TextureSource texType)
{
    loadPicture(_backgroundSelectedRenderer, _backgroundSelectedPicture, name, texType);
}

void AbstractCheckButton::loadTextureFrontCross(const std::string& name, TextureSource texType)
{
    loadPicture(_frontCrossRenderer, _frontCrossPicture, name, texType);
}

void AbstractCheckButton::loadTextureBackGroundDisabled(const std::string& name, TextureSource texType)
{
    loadPicture(_backgroundDisabledRenderer, _backgroundDisabledPicture, name, texType);
}

void AbstractCheckButton::loadTextureFrontCrossDisabled(const std::string& name, TextureSource texType)
{
    loadPicture(_frontCrossDisabledRenderer, _frontCrossDisabledPicture, name, texType);
}

TextureResource AbstractCheckButton::getBackNormalFile() const
{
    // Answered from the picture record rather than the sprite, so this and the getters below also
    // work before the renderers exist.
    return _backgroundPicture.resource();
}

TextureResource AbstractCheckButton::getBackPressedFile() const
{
    return _backgroundSelectedPicture.resource();
}

TextureResource AbstractCheckButton::getBackDisabledFile() const
{
    return _backgroundDisabledPicture.resource();
}

TextureResource AbstractCheckButton::getCrossNormalFile() const
{
    return _frontCrossPicture.resource();
}

TextureResource AbstractCheckButton::getCrossDisabledFile() const
{
    return _frontCrossDisabledPicture.resource();
}

AbstractCheckButton::PictureSlots AbstractCheckButton::pictureSlots()
{
    // The one table of sprites and their records, built anew on each call so that it holds the
    // current pointers. Marking, fitting and cloning all walk it, so a further picture has to be
    // added here too. Cloning matches two buttons by index and relies on this order.
    return {{{_backgroundRenderer, &_backgroundPicture},
             {_backgroundSelectedRenderer, &_backgroundSelectedPicture},
             {_frontCrossRenderer, &_frontCrossPicture},
             {_backgroundDisabledRenderer, &_backgroundDisabledPicture},
             {_frontCrossDisabledRenderer, &_frontCrossDisabledPicture}}};
}

// ---------------------------------------------------------------- selection

void AbstractCheckButton::setSelected(bool selected)
{
    if (selected == _selected) {
        return;
    }
    _selected = selected;
    // Before the renderers exist just the flag changes. Listeners are not told from here;
    // selectOnReleaseUp does that itself, so setting the state from code raises no selection
    // event.
    if (_initialised) {
        _frontCrossRenderer->setVisible(selected);
    }
}

// ---------------------------------------------------------------- sizing

Node* AbstractCheckButton::getVirtualRenderer()
{
    return _backgroundRenderer;
}

Size AbstractCheckButton::getVirtualRendererSize() const
{
    if (!_initialised) {
        return Size::ZERO;
    }
    return _backgroundRenderer->getContentSize();
}

void AbstractCheckButton::onContentSizeChanged()
{
    Widget::onContentSizeChanged();
    // Resizing leaves the sprites as they are until adaptRenderers runs, so several changes in a
    // row cost one fit.
    markPicturesDirty();
}

void AbstractCheckButton::markPicturesDirty()
{
    for (const auto& slot : pictureSlots()) {
        // Touches the records alone, so it also works while the sprites are still null.
        slot.second->adaptDirty = true;
    }
}

void AbstractCheckButton::adaptRenderers()
{
    if (!_initialised) {
        return;
    }
    for (const auto& [sprite, picture] : pictureSlots()) {
        // A sprite that is not marked keeps its present scale, including one that a press look has
        // just given it.
        if (!picture->adaptDirty) {
            continue;
        }
        // The background has its own path because its scale must also be stored for the press
        // looks.
        if (sprite == _backgroundRenderer) {
            fitBackground();
        } else {
            fitSprite(sprite);
        }
        picture->adaptDirty = false;
    }
}

void AbstractCheckButton::fitBackground()
{
    const Vec2 centre(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    // The widget takes its size from the picture in this mode, so the picture is drawn unscaled.
    if (_ignoreSize) {
        _backgroundRenderer->setScale(1.0f);
        _backgroundScaleX = _backgroundScaleY = 1.0f;
        _backgroundRenderer->setPosition(centre);
        return;
    }
    const Size& texture = _backgroundRenderer->getContentSize();
    // No image yet: this avoids dividing by zero and leaves a neutral scale for the press looks to
    // build on.
    if (texture.width <= 0.0f || texture.height <= 0.0f) {
        _backgroundRenderer->setScale(1.0f);
        _backgroundScaleX = _backgroundScaleY = 1.0f;
        return;
    }
    // Width and height stretch separately: a 50 x 50 image in a 100 x 50 widget gets scales 2 and
    // 1.
    _backgroundScaleX = _contentSize.width / texture.width;
    _backgroundScaleY = _contentSize.height / texture.height;
    _backgroundRenderer->setScaleX(_backgroundScaleX);
    _backgroundRenderer->setScaleY(_backgroundScaleY);
    _backgroundRenderer->setPosition(centre);
}

// Fits a sprite by its own image size, so pictures of different sizes cover the same area: a 20 x
// 20 cross in a 100 x 50 widget gets 5 and 2.5. The stored background scale is left alone.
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
    // Takes back the gray program that showDisabledState may have set on these two sprites.
    _backgroundRenderer->setGLProgramState(getNormalProgramState(_backgroundRenderer->getTexture()));
    _frontCrossRenderer->setGLProgramState(getNormalProgramState(_frontCrossRenderer->getTexture()));
    // Ends the zoom of a press by going back to the stored fit.
    _backgroundRenderer->setScale(_backgroundScaleX, _backgroundScaleY);
    _frontCrossRenderer->setScale(_backgroundScaleX, _backgroundScaleY);
    // The disabled look hides the cross, so a selected button has to show it again. The line above
    // gave it the background's scale; the dirty mark lets adaptRenderers replace that with a fit
    // to the cross's own image.
    if (_selected) {
        _frontCrossRenderer->setVisible(true);
        _frontCrossPicture.adaptDirty = true;
    }
}

void AbstractCheckButton::showPressedState()
{
    _backgroundRenderer->setGLProgramState(getNormalProgramState(_backgroundRenderer->getTexture()));
    _frontCrossRenderer->setGLProgramState(getNormalProgramState(_frontCrossRenderer->getTexture()));
    // With a pressed picture the backgrounds are swapped and nothing is zoomed. The cross sprite
    // keeps its visibility and lies above the pressed background.
    if (_backgroundSelectedPicture.loaded) {
        _backgroundRenderer->setVisible(false);
        _backgroundSelectedRenderer->setVisible(true);
        _backgroundDisabledRenderer->setVisible(false);
        _frontCrossDisabledRenderer->setVisible(false);
        return;
    }
    // The zoom adds to the fitted scale, at once.
    _backgroundRenderer->setScale(_backgroundScaleX + _zoomScale, _backgroundScaleY + _zoomScale);
    // The cross grows from the background's scale so that both zoom together: with a fitted scale
    // of 2 and a zoom of 0.1, both are drawn at 2.1.
    _frontCrossRenderer->setScale(_backgroundScaleX + _zoomScale, _backgroundScaleY + _zoomScale);
}

void AbstractCheckButton::showDisabledState()
{
    // The disabled background is used when both disabled pictures were given; with just one of
    // them the normal background is grayed instead.
    if (_backgroundDisabledPicture.loaded && _frontCrossDisabledPicture.loaded) {
        _backgroundRenderer->setVisible(false);
        _backgroundDisabledRenderer->setVisible(true);
    } else {
        _backgroundRenderer->setGLProgramState(getGrayProgramState(_backgroundRenderer->getTexture()));
        _frontCrossRenderer->setGLProgramState(getGrayProgramState(_frontCrossRenderer->getTexture()));
    }
    _backgroundSelectedRenderer->setVisible(false);
    _frontCrossRenderer->setVisible(false);
    // A button disabled in the middle of a press would otherwise keep the zoomed scale.
    _backgroundRenderer->setScale(_backgroundScaleX, _backgroundScaleY);
    _frontCrossRenderer->setScale(_backgroundScaleX, _backgroundScaleY);
    if (_selected) {
        _frontCrossDisabledRenderer->setVisible(true);
        // Marked so that the next adaptRenderers fits the disabled cross to the present content
        // size.
        _frontCrossDisabledPicture.adaptDirty = true;
    }
}

void AbstractCheckButton::selectOnReleaseUp()
{
    // The touch callbacks may take the button out of the scene.
    Retained keep(this);
    Widget::notifyReleaseUp();
    // Tested after the callbacks, so a selection made by one of them counts. A button that is
    // already selected stays so and sends no second event: a release here selects but does not
    // clear.
    if (_selected) {
        return;
    }
    // The state changes before the dispatch, so whoever is told already sees the button as
    // selected.
    setSelected(true);
    dispatchSelectionChange(true);
}

// ---------------------------------------------------------------- cloning

void AbstractCheckButton::copyExtraProperties(Widget* model)
{
    auto* button = dynamic_cast<AbstractCheckButton*>(model);
    // A model of another type leaves this button as it is.
    if (!button) {
        return;
    }
    // The model's pictures, not their files: the clone has no names to report.
    const PictureSlots mine = pictureSlots();
    const PictureSlots models = button->pictureSlots();
    for (size_t i = 0; i < mine.size(); ++i) {
        // The index pairs the same role in both buttons, because both tables come from
        // pictureSlots.
        mine[i].first->setSpriteFrame(models[i].first->getSpriteFrame());
        refreshDisplayedColor();
        mine[i].second->loaded = models[i].second->loaded;
        mine[i].second->adaptDirty = true;
    }
    // Comes after the loop because it needs the size of the background just copied.
    fitContentSize(_backgroundRenderer->getContentSize());

    // Goes through the setter so that the cross is shown or hidden to match.
    setSelected(button->_selected);
    _zoomScale = button->_zoomScale;
    // Gives the press looks a usable scale before the first fit; the dirty marks set above make
    // adaptRenderers work it out again for this button's own size.
    _backgroundScaleX = button->_backgroundScaleX;
    _backgroundScaleY = button->_backgroundScaleY;
}

} // namespace fw::ui
