/*
 * Wraps one inner Label, made in the constructor and driven by the methods here, which does the
 * layout and drawing. Text, alignment, width and line-break changes go to that label first, and
 * its new size is then copied onto this node, so the copy must come last. Reads of text, blend
 * function and letters go straight to the inner label, so only the font path and the copied size
 * are held twice.
 */
#include "2d/text/LabelBMFont.h"

#include "2d/Sprite.h"
#include "base/fwCreate.h"
#include "base/fwUTF8.h"

namespace fw {

LabelBMFont::LabelBMFont()
{
    _renderLabel = Label::create();
    // With a zero anchor the inner label's lower left corner sits on this node's origin, so
    // copying the size is enough to line the two up.
    _renderLabel->setAnchorPoint(Vec2::ZERO);
    addChild(_renderLabel);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Set directly: there are no children to pass a change on to yet.
    _cascadeOpacityEnabled = true;
}

LabelBMFont* LabelBMFont::create()
{
    return createAutoreleased<LabelBMFont>();
}

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile, float width,
                                 TextHAlignment alignment, const Vec2& imageOffset)
{
    return createInitialized<LabelBMFont>(&LabelBMFont::initWithString, text, fntFile, width, alignment, imageOffset);
}

bool LabelBMFont::initWithString(const std::string& text, const std::string& fntFile, float width,
                                 TextHAlignment alignment, const Vec2& imageOffset)
{
    // The font goes first so that a failure returns before width, alignment, text or _fntFile is
    // touched.
    if (!_renderLabel->setBMFontFilePath(fntFile, imageOffset, 0.0f)) {
        return false;
    }
    _fntFile = fntFile;
    _renderLabel->setMaxLineWidth(width);
    // The inner setter takes both alignments, so the current vertical one is handed back
    // unchanged.
    _renderLabel->setAlignment(alignment, _renderLabel->getVerticalAlignment());
    _renderLabel->setString(text);
    copyContentSize();
    return true;
}

void LabelBMFont::setString(const std::string& text)
{
    _renderLabel->setString(text);
    copyContentSize();
}

const std::string& LabelBMFont::getString() const
{
    return _renderLabel->getString();
}

void LabelBMFont::setAlignment(TextHAlignment alignment)
{
    _renderLabel->setAlignment(alignment, _renderLabel->getVerticalAlignment());
    copyContentSize();
}

void LabelBMFont::setWidth(float width)
{
    _renderLabel->setMaxLineWidth(width);
    copyContentSize();
}

void LabelBMFont::setLineBreakWithoutSpace(bool breakWithoutSpace)
{
    _renderLabel->setLineBreakWithoutSpace(breakWithoutSpace);
    copyContentSize();
}

void LabelBMFont::setBlendFunc(const BlendFunc& blendFunc)
{
    _renderLabel->setBlendFunc(blendFunc);
}

const BlendFunc& LabelBMFont::getBlendFunc() const
{
    return _renderLabel->getBlendFunc();
}

Sprite* LabelBMFont::getLetter(int index)
{
    return _renderLabel->getLetter(index);
}

void LabelBMFont::setFntFile(const std::string& fntFile, const Vec2& imageOffset)
{
    if (fntFile == _fntFile) {
        return;
    }
    _fntFile = fntFile;
    _renderLabel->setBMFontFilePath(fntFile, imageOffset, 0.0f);
}

std::string LabelBMFont::getDescription() const
{
    return StringUtils::format("<LabelBMFont | Tag = %d, Label = '%s'>", _tag, _renderLabel->getString().c_str());
}

const Size& LabelBMFont::getContentSize() const
{
    // The cast lets a const query refresh the stored size, which is what callers then get by
    // reference.
    const_cast<LabelBMFont*>(this)->copyContentSize();
    return _contentSize;
}

Node* LabelBMFont::getChildByTag(int tag) const
{
    // The tag is used as a letter index and this node's real children are not searched, so the
    // inner label cannot be found this way.
    return _renderLabel->getLetter(tag);
}

Rect LabelBMFont::getBoundingBox() const
{
    return Node::getBoundingBox();
}

void LabelBMFont::setColor(const Color3B& color)
{
    _renderLabel->setColor(color);
}

void LabelBMFont::setOpacityModifyRGB(bool isOpacityModifyRGB)
{
    _renderLabel->setOpacityModifyRGB(isOpacityModifyRGB);
    for (Node* child : _children) {
        child->setOpacityModifyRGB(isOpacityModifyRGB);
    }
}

bool LabelBMFont::isOpacityModifyRGB() const
{
    return _renderLabel->isOpacityModifyRGB();
}

} // namespace fw
