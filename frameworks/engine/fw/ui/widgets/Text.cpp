/*
 * Shows a string through one label child and keeps the widget's size and the label's scale in step
 * with each other. Setters pass their values straight to the label; those that can alter its
 * measured size end in labelChanged, which refits the widget and marks the label for rescaling.
 * The rescaling waits for adaptRenderers, and the scale it computes is what the normal and pressed
 * looks start from. Until the widget is initialised, public setters do nothing and getters return
 * fixed defaults. Cloning replays the model's state through these same setters.
 */
#include "ui/widgets/Text.h"

#include "base/ObjectFactory.h"
#include "base/fwCreate.h"
#include "ui/widgets/WidgetRenderers.h"

namespace fw::ui {

namespace {

// Editor files create texts by class name.
const ObjectFactory::TInfo s_textType("Text", &Text::createInstance);

// What a text never initialised shows: nothing.
const std::string kNoText;

} // namespace

Text* Text::create()
{
    return createInitialized<Text>([](Text* object) { return object->init(); });
}

Text* Text::create(const std::string& content, const std::string& fontName, float fontSize)
{
    return createInitialized<Text>([&](Text* object) { return object->init(content, fontName, fontSize); });
}

bool Text::init()
{
    return Widget::init();
}

bool Text::init(const std::string& text, const std::string& fontName, float fontSize)
{
    // The setters below return early on an uninitialised widget, so the base init has to succeed
    // first or the font, size and text would be dropped.
    if (!Widget::init()) {
        return false;
    }
    // The name goes first because it settles _type, which setFontSize needs to apply the size the
    // right way. Until the next line the label has the default size of 10.
    setFontName(fontName);
    setFontSize(fontSize);
    setString(text);
    return true;
}

std::string Text::getDescription() const
{
    // Differs from "Text", the name the type is registered under for creation.
    return "Label";
}

void Text::initRenderer()
{
    _labelRenderer = Label::create();
    addProtectedChild(_labelRenderer, kRendererZOrder, kRendererTag);
}

// Size first, scale later: the widget is offered the label's new size now, while the flag leaves
// the label's own scale and position to the next adaptRenderers.
void Text::labelChanged()
{
    fitContentSize(_labelRenderer->getContentSize());
    _labelRendererAdaptDirty = true;
}

// ---------------------------------------------------------------- text and font

void Text::setString(const std::string& text)
{
    if (!_initialised) {
        return;
    }
    if (text == _labelRenderer->getString()) {
        return;
    }
    _labelRenderer->setString(text);
    labelChanged();
}

const std::string& Text::getString() const
{
    if (!_initialised) {
        // The getter returns a reference, so the fallback must be an object that outlives the
        // call, not a temporary.
        return kNoText;
    }
    return _labelRenderer->getString();
}

int Text::getStringLength()
{
    if (!_initialised) {
        return 0;
    }
    return _labelRenderer->getStringLength();
}

void Text::setFontName(const std::string& name)
{
    if (!_initialised) {
        return;
    }
    // Takes the current kind of font and returns the new one; storing it keeps later size changes
    // and the glow check matched to the font in use.
    _type = applyLabelFontName(_labelRenderer, name, _fontSize, _type);
    _fontName = name;
    labelChanged();
}

void Text::setFontSize(float size)
{
    if (!_initialised) {
        return;
    }
    applyLabelFontSize(_labelRenderer, size, _type);
    _fontSize = size;
    labelChanged();
}

void Text::setTextAreaSize(const Size& size)
{
    if (!_initialised) {
        return;
    }
    _labelRenderer->setDimensions(size.width, size.height);
    // A widget that follows its label takes its size from labelChanged below, so only one with its
    // own size records the box as the custom size.
    if (!_ignoreSize) {
        _customSize = size;
    }
    labelChanged();
}

const Size& Text::getTextAreaSize() const
{
    if (!_initialised) {
        return Size::ZERO;
    }
    return _labelRenderer->getDimensions();
}

void Text::setTextHorizontalAlignment(TextHAlignment alignment)
{
    if (!_initialised) {
        return;
    }
    // The label sets both alignments in one call, so the other one is read back and passed
    // unchanged.
    _labelRenderer->setAlignment(alignment, _labelRenderer->getVerticalAlignment());
}

TextHAlignment Text::getTextHorizontalAlignment() const
{
    if (!_initialised) {
        return TextHAlignment::LEFT;
    }
    return _labelRenderer->getHorizontalAlignment();
}

void Text::setTextVerticalAlignment(TextVAlignment alignment)
{
    if (!_initialised) {
        return;
    }
    _labelRenderer->setAlignment(_labelRenderer->getHorizontalAlignment(), alignment);
}

TextVAlignment Text::getTextVerticalAlignment() const
{
    if (!_initialised) {
        return TextVAlignment::TOP;
    }
    return _labelRenderer->getVerticalAlignment();
}

void Text::setTextColor(const Color4B& color)
{
    if (!_initialised) {
        return;
    }
    _labelRenderer->setTextColor(color);
}

const Color4B& Text::getTextColor() const
{
    if (!_initialised) {
        return Color4B::WHITE;
    }
    return _labelRenderer->getTextColor();
}

// ---------------------------------------------------------------- effects

void Text::enableShadow(const Color4B& shadowColor, const Size& offset, int blurRadius)
{
    if (!_initialised) {
        return;
    }
    _labelRenderer->enableShadow(shadowColor, offset, blurRadius);
}

void Text::enableOutline(const Color4B& outlineColor, int outlineSize)
{
    if (!_initialised) {
        return;
    }
    _labelRenderer->enableOutline(outlineColor, outlineSize);
    // Outlining alters the label's measurements, so the widget must refit; shadow and glow skip
    // this step.
    labelChanged();
}

void Text::enableGlow(const Color4B& glowColor)
{
    if (!_initialised) {
        return;
    }
    if (_type == Type::TTF) {
        _labelRenderer->enableGlow(glowColor);
    }
}

void Text::disableEffect()
{
    if (!_initialised) {
        return;
    }
    _labelRenderer->disableEffect();
    // The effect removed may have been an outline, so the size is taken again without checking
    // which it was.
    labelChanged();
}

void Text::disableEffect(TextEffect effect)
{
    if (!_initialised) {
        return;
    }
    _labelRenderer->disableEffect(effect);
    if (effect == TextEffect::OUTLINE) {
        labelChanged();
    }
}

bool Text::isShadowEnabled() const
{
    if (!_initialised) {
        return false;
    }
    return _labelRenderer->isShadowEnabled();
}

Size Text::getShadowOffset() const
{
    if (!_initialised) {
        return Size::ZERO;
    }
    return _labelRenderer->getShadowOffset();
}

float Text::getShadowBlurRadius() const
{
    if (!_initialised) {
        return 0.0f;
    }
    return _labelRenderer->getShadowBlurRadius();
}

Color4B Text::getShadowColor() const
{
    if (!_initialised) {
        return Color4B::BLACK;
    }
    return Color4B(_labelRenderer->getShadowColor());
}

int Text::getOutlineSize() const
{
    if (!_initialised) {
        return 0;
    }
    return _labelRenderer->getOutlineSize();
}

TextEffect Text::getLabelEffectType() const
{
    if (!_initialised) {
        return TextEffect::NORMAL;
    }
    return _labelRenderer->getLabelEffectType();
}

Color4B Text::getEffectColor() const
{
    if (!_initialised) {
        return Color4B::BLACK;
    }
    return Color4B(_labelRenderer->getEffectColor());
}

// ---------------------------------------------------------------- touch look

void Text::showNormalState()
{
    // Returns to the scale of the last fit rather than to 1, because a label in a custom-sized box
    // may be stretched.
    if (_touchScaleChangeEnabled) {
        _labelRenderer->setScale(_normalScaleValueX, _normalScaleValueY);
    }
}

void Text::showPressedState()
{
    if (_touchScaleChangeEnabled) {
        // The offset is added to each axis, not multiplied: with 0.5, a scale of 1 becomes 1.5 and
        // a scale of 2 becomes 2.5.
        _labelRenderer->setScale(_normalScaleValueX + _onSelectedScaleOffset,
                                 _normalScaleValueY + _onSelectedScaleOffset);
    }
}

// ---------------------------------------------------------------- sizing

Node* Text::getVirtualRenderer()
{
    return _labelRenderer;
}

Size Text::getVirtualRendererSize() const
{
    if (!_initialised) {
        return Size::ZERO;
    }
    return _labelRenderer->getContentSize();
}

Size Text::getAutoRenderSize()
{
    if (!_initialised) {
        return Size::ZERO;
    }
    return naturalLabelSize(_labelRenderer, _ignoreSize, _contentSize);
}

void Text::onContentSizeChanged()
{
    Widget::onContentSizeChanged();
    // Only marks the label; the fit itself runs in adaptRenderers, so several size changes in
    // between cost one fit.
    _labelRendererAdaptDirty = true;
}

void Text::adaptRenderers()
{
    if (!_initialised) {
        return;
    }
    if (_labelRendererAdaptDirty) {
        updateLabelScale();
        _labelRendererAdaptDirty = false;
    }
}

// Fits the label to the widget and records the resulting scale for the touch looks. When the
// widget follows its label the scale is 1; otherwise the label is laid out in the content size and
// the remaining difference is scaled away.
void Text::updateLabelScale()
{
    if (_ignoreSize) {
        _labelRenderer->setScale(1.0f);
        _normalScaleValueX = 1.0f;
        _normalScaleValueY = 1.0f;
    } else {
        // The box must be set before measuring, since it changes how the text wraps and so the
        // size read on the next line.
        _labelRenderer->setDimensions(_contentSize.width, _contentSize.height);
        const Size& textureSize = _labelRenderer->getContentSize();
        // An empty label can measure zero, and dividing by that would give an unusable scale.
        if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
            _labelRenderer->setScale(1.0f);
            return;
        }
        // For example, a 200 x 50 widget whose label measures 100 x 50 gets scales of 2 and 1.
        _normalScaleValueX = _contentSize.width / textureSize.width;
        _normalScaleValueY = _contentSize.height / textureSize.height;
        _labelRenderer->setScale(_normalScaleValueX, _normalScaleValueY);
    }
    _labelRenderer->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

// ---------------------------------------------------------------- cloning

void Text::copyKindProperties(Text& text)
{
    Label* label = text._labelRenderer;
    setFontName(text._fontName);
    setFontSize(text._fontSize);
    setTextColor(label->getTextColor());
    setString(label->getString());
    setTouchScaleChangeEnabled(text._touchScaleChangeEnabled);
    setTextHorizontalAlignment(label->getHorizontalAlignment());
    setTextVerticalAlignment(label->getVerticalAlignment());
    setTextAreaSize(label->getDimensions());
    // Comes after the text area, which may have replaced the custom size with the label's box.
    setContentSize(text.getContentSize());
    switch (label->getLabelEffectType()) {
    case TextEffect::OUTLINE:
        enableOutline(text.getEffectColor(), text.getOutlineSize());
        break;
    case TextEffect::GLOW:
        // Tests this widget's own type, already set by setFontName above.
        if (_type == Type::TTF) {
            enableGlow(text.getEffectColor());
        }
        break;
    default:
        break;
    }
    // Kept outside the switch because the label reports its shadow separately from its effect
    // type, so an outlined or glowing text can have one too. The blur radius loses its fraction:
    // 2.7 is passed as 2.
    if (text.isShadowEnabled()) {
        enableShadow(text.getShadowColor(), text.getShadowOffset(), static_cast<int>(text.getShadowBlurRadius()));
    }
}

} // namespace fw::ui
