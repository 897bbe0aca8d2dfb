/*
 * Wraps a Label child that draws the text with a system font, passing text, font, alignment and
 * effects on to it and reading them back from it. The wrapper keeps only a copy of the child's
 * content size and a flag saying that the copy may be out of date. Setters that can change the
 * size raise the flag, and visit() refreshes the copy before drawing. The size and bounding-box
 * getters refresh it on each call, so they need no visit first.
 */
#include "2d/text/LabelTTF.h"

#include <algorithm>
#include <cmath>

#include "base/NumberCast.h"
#include "base/fwCreate.h"
#include "base/fwUTF8.h"

namespace fw {

namespace {

// Truncates toward zero into [low, high]; NaN gives 0 (every range here holds
// it). Script numbers can be anything.
int truncatedInto(float value, int low, int high)
{
    return std::clamp(saturatingCast<int>(value), low, high);
}

// 2^30 is about half the range of an int and is held exactly by a float, so the limits survive
// conversion in either direction.
constexpr int kIntLimit = 1 << 30;

} // namespace

LabelTTF::LabelTTF()
{
    // The child's anchor is its bottom-left corner, so it starts at the wrapper's origin and fills
    // the content size copied from it. The wrapper itself is anchored at its middle.
    _renderLabel = Label::create();
    _renderLabel->setAnchorPoint(Vec2::ZERO);
    addChild(_renderLabel);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Set directly: there are no children to pass a change on to yet.
    _cascadeColorEnabled = true;
    _cascadeOpacityEnabled = true;
}

LabelTTF* LabelTTF::create()
{
    return createAutoreleased<LabelTTF>();
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                           TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    LabelTTF* label = create();
    if (label) {
        label->initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
    }
    return label;
}

LabelTTF* LabelTTF::createWithFontDefinition(const std::string& text, const FontDefinition& textDefinition)
{
    LabelTTF* label = create();
    if (label) {
        label->initWithStringAndTextDefinition(text, textDefinition);
    }
    return label;
}

bool LabelTTF::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    _renderLabel->setString(text);
    _renderLabel->setSystemFontSize(fontSize);
    _renderLabel->setDimensions(dimensions.width, dimensions.height);
    _renderLabel->setAlignment(hAlignment, vAlignment);
    _renderLabel->setSystemFontName(fontName);
    // This flag belongs to the wrapper and concerns only its size; the Label keeps track of its
    // own rebuilds.
    _contentDirty = true;
    return true;
}

bool LabelTTF::initWithStringAndTextDefinition(const std::string& text, const FontDefinition& textDefinition)
{
    _renderLabel->applyFontDefinition(textDefinition);
    _renderLabel->setString(text);
    _contentDirty = true;
    return true;
}

void LabelTTF::setString(const std::string& text)
{
    _renderLabel->setString(text);
    _contentDirty = true;
}

const std::string& LabelTTF::getString() const
{
    return _renderLabel->getString();
}

void LabelTTF::setBlendFunc(const BlendFunc& blendFunc)
{
    _renderLabel->setBlendFunc(blendFunc);
}

const BlendFunc& LabelTTF::getBlendFunc() const
{
    return _renderLabel->getBlendFunc();
}

void LabelTTF::setFlippedX(bool flippedX)
{
    // Mirrors by scale, so the child's x scale is always 1 or -1 after this call; scaling meant
    // for the text belongs on the wrapper.
    _renderLabel->setScaleX(flippedX ? -1.0f : 1.0f);
}

void LabelTTF::setFlippedY(bool flippedY)
{
    _renderLabel->setScaleY(flippedY ? -1.0f : 1.0f);
}

void LabelTTF::setFontName(const std::string& fontName)
{
    _renderLabel->setSystemFontName(fontName);
    _contentDirty = true;
}

const std::string& LabelTTF::getFontName() const
{
    return _renderLabel->getSystemFontName();
}

void LabelTTF::setFontSize(float fontSize)
{
    _renderLabel->setSystemFontSize(fontSize);
    _contentDirty = true;
}

float LabelTTF::getFontSize() const
{
    return _renderLabel->getSystemFontSize();
}

void LabelTTF::setHorizontalAlignment(TextHAlignment alignment)
{
    // The Label sets both alignments together, so the vertical one is read back and passed on
    // unchanged.
    _renderLabel->setAlignment(alignment, _renderLabel->getVerticalAlignment());
    _contentDirty = true;
}

TextHAlignment LabelTTF::getHorizontalAlignment() const
{
    return _renderLabel->getHorizontalAlignment();
}

void LabelTTF::setVerticalAlignment(TextVAlignment alignment)
{
    _renderLabel->setAlignment(_renderLabel->getHorizontalAlignment(), alignment);
    _contentDirty = true;
}

TextVAlignment LabelTTF::getVerticalAlignment() const
{
    return _renderLabel->getVerticalAlignment();
}

void LabelTTF::setDimensions(const Size& dimensions)
{
    _renderLabel->setDimensions(dimensions.width, dimensions.height);
    _contentDirty = true;
}

const Size& LabelTTF::getDimensions() const
{
    return _renderLabel->getDimensions();
}

void LabelTTF::enableShadow(const Size& shadowOffset, float shadowOpacity, float shadowBlur, bool)
{
    // Opacity is given as 0..1 and truncated: 0.5 gives 127. Values outside are held at the ends,
    // so 2.0 gives 255 and -1 gives 0, which keeps the cast to a byte in range.
    const Color4B colour(0, 0, 0, static_cast<uint8_t>(truncatedInto(shadowOpacity * 255, 0, 255)));
    _renderLabel->enableShadow(colour, shadowOffset, truncatedInto(shadowBlur, -kIntLimit, kIntLimit));
    _contentDirty = true;
}

void LabelTTF::disableShadow(bool)
{
    _renderLabel->disableEffect();
    _contentDirty = true;
}

void LabelTTF::enableStroke(const Color3B& strokeColor, float strokeSize, bool)
{
    // The stroke is fully opaque, and its size is cut to a whole number, so 2.7 becomes 2.
    _renderLabel->enableOutline(Color4B(strokeColor.r, strokeColor.g, strokeColor.b, 255),
                                truncatedInto(strokeSize, -kIntLimit, kIntLimit));
    _contentDirty = true;
}

void LabelTTF::disableStroke(bool)
{
    _renderLabel->disableEffect();
    _contentDirty = true;
}

void LabelTTF::setFontFillColor(const Color3B& tintColor, bool)
{
    // The size flag is not raised, as a new colour leaves the text's measurements alone. The alpha
    // is set to 255 and replaces one given earlier by a definition.
    _renderLabel->setTextColor(Color4B(tintColor.r, tintColor.g, tintColor.b, 255));
}

void LabelTTF::setTextDefinition(const FontDefinition& theDefinition)
{
    _renderLabel->applyFontDefinition(theDefinition);
    _contentDirty = true;
}

const FontDefinition& LabelTTF::getTextDefinition()
{
    // Built afresh from the Label and kept in a member so that a reference can be returned. The
    // next call overwrites it, so a caller who needs it longer should copy it.
    _fontDefinition = _renderLabel->makeFontDefinition();
    return _fontDefinition;
}

std::string LabelTTF::getDescription() const
{
    return StringUtils::format("<LabelTTF | FontName = %s, FontSize = %f, Label = '%s'>",
                               _renderLabel->getSystemFontName().c_str(), _renderLabel->getSystemFontSize(),
                               _renderLabel->getString().c_str());
}

void LabelTTF::refreshContentSize() const
{
    // The getters are const but the stored size can lag behind the text, hence the cast. It goes
    // through setContentSize() rather than writing the member, so the node can react to a new
    // size.
    const_cast<LabelTTF*>(this)->setContentSize(_renderLabel->getContentSize());
}

const Size& LabelTTF::getContentSize() const
{
    refreshContentSize();
    return _contentSize;
}

Rect LabelTTF::getBoundingBox() const
{
    // Node's version works from the stored size, so that has to be current first.
    refreshContentSize();
    return Node::getBoundingBox();
}

void LabelTTF::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Comes before Node::visit(), because the anchor is a fraction of the content size and an old
    // size would put the text in the wrong place for this frame.
    if (_contentDirty) {
        refreshContentSize();
        _contentDirty = false;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

} // namespace fw
