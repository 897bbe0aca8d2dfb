// The bitmap-font and the character-map text widgets.
#include "ui/widgets/TextBMFont.h"

#include <cstdint>
#include <new>

#include "2d/text/Label.h"
#include "base/ObjectFactory.h"
#include "base/fwCreate.h"
#include "ui/widgets/WidgetRenderers.h"

namespace fw::ui {

namespace {

// Editor files create these by class name.
const ObjectFactory::TInfo s_textBMFontType("TextBMFont", &TextBMFont::createInstance);
// Registered separately from TextBMFont, although both widgets share the label handling of
// PictureTextWidget.
const ObjectFactory::TInfo s_textAtlasType("TextAtlas", &TextAtlas::createInstance);

// Scales the label to fill a custom size and centres it there.
void fitLabel(Label* label, bool ignoreSize, const Size& size)
{
    if (ignoreSize) {
        label->setScale(1.0f);
    } else {
        const Size& natural = label->getContentSize();
        // A label with no text or no font can measure zero; this keeps the divisions below from
        // running on it.
        if (natural.width <= 0.0f || natural.height <= 0.0f) {
            label->setScale(1.0f);
            return;
        }
        // Each axis is scaled on its own, so the glyphs may be distorted: a 120 x 20 widget around
        // a 60 x 20 label gets 2 across and 1 down.
        label->setScaleX(size.width / natural.width);
        label->setScaleY(size.height / natural.height);
    }
    label->setPosition(size.width / 2.0f, size.height / 2.0f);
}

} // namespace

// ---------------------------------------------------------------- PictureTextWidget

int PictureTextWidget::getStringLength()
{
    if (!_initialised) {
        return 0;
    }
    return _labelRenderer->getStringLength();
}

Node* PictureTextWidget::getVirtualRenderer()
{
    return _labelRenderer;
}

Size PictureTextWidget::getVirtualRendererSize() const
{
    if (!_initialised) {
        return Size::ZERO;
    }
    return _labelRenderer->getContentSize();
}

// The scaling that markRefit asks for; it reads the label's size at that moment, so the text and
// font must already be set.
void PictureTextWidget::fitRenderers()
{
    fitLabel(_labelRenderer, _ignoreSize, _contentSize);
}

void PictureTextWidget::initRenderer()
{
    _labelRenderer = Label::create();
    addProtectedChild(_labelRenderer, kRendererZOrder, kRendererTag);
}

void PictureTextWidget::setString(const std::string& value)
{
    if (!_initialised) {
        return;
    }
    // Compared with what the label shows, so repeating the same text costs no new layout or refit.
    if (value == _labelRenderer->getString()) {
        return;
    }
    // Kept beside the label's own copy because cloning reads this field.
    _stringValue = value;
    _labelRenderer->setString(value);
    labelChanged();
}

void PictureTextWidget::labelChanged()
{
    // The widget's size is settled before the refit is requested, as fitRenderers scales the label
    // against the content size.
    fitContentSize(_labelRenderer->getContentSize());
    markRefit();
}

// ---------------------------------------------------------------- TextBMFont

TextBMFont* TextBMFont::create()
{
    return createInitialized<TextBMFont>(&TextBMFont::init);
}

TextBMFont* TextBMFont::create(const std::string& text, const std::string& filename)
{
    return createInitialized<TextBMFont>([&](TextBMFont* widget) {
        // The lambda runs init itself, since the two setters ignore an uninitialised widget;
        // returning false reports the failure to createInitialized.
        if (!widget->init()) {
            return false;
        }
        widget->setFntFile(filename);
        widget->setString(text);
        return true;
    });
}

std::string TextBMFont::getDescription() const
{
    return "TextBMFont";
}

void TextBMFont::setFntFile(const std::string& fileName)
{
    if (!_initialised) {
        return;
    }
    // An empty name leaves the current font and the remembered file name untouched, which also
    // covers cloning a model that never had a font.
    if (fileName.empty()) {
        return;
    }
    _fntFileName = fileName;
    _labelRenderer->setBMFontFilePath(fileName, Vec2::ZERO, 0.0f);
    labelChanged();
}

TextureResource TextBMFont::getRenderFile() const
{
    return resourceOf(TextureSource::LOCAL_FILE, _fntFileName);
}

void TextBMFont::resetRender()
{
    if (!_initialised) {
        return;
    }
    // The old label has to leave first: initRenderer overwrites _labelRenderer, and removing
    // afterwards would take out the new label.
    removeProtectedChild(_labelRenderer, true);
    initRenderer();
}

void TextBMFont::copyKindProperties(TextBMFont& text)
{
    // The font goes before the text, the same order as in create, so the string is laid out with
    // its final glyphs.
    setFntFile(text._fntFileName);
    setString(text._stringValue);
}

// ---------------------------------------------------------------- TextAtlas

TextAtlas* TextAtlas::create()
{
    return createInitialized<TextAtlas>(&TextAtlas::init);
}

TextAtlas* TextAtlas::create(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap)
{
    TextAtlas* widget = create();
    // When creation fails the null is passed on to the caller, with no properties applied.
    if (widget) {
        widget->setProperty(stringValue, charMapFile, itemWidth, itemHeight, startCharMap);
    }
    return widget;
}

std::string TextAtlas::getDescription() const
{
    return "TextAtlas";
}

void TextAtlas::initRenderer()
{
    PictureTextWidget::initRenderer();
    // The anchor sits in the middle because fitLabel places the label at half the widget's width
    // and height; another anchor would shift it off centre.
    _labelRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
}

void TextAtlas::setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                            int itemHeight, const std::string& startCharMap)
{
    if (!_initialised) {
        return;
    }
    // All five arguments are remembered, since copyKindProperties replays them in a single call to
    // build the clone.
    _stringValue = stringValue;
    _charMapFileName = charMapFile;
    _itemWidth = itemWidth;
    _itemHeight = itemHeight;
    _startCharMap = startCharMap;
    // The first byte as a signed char, as editor files have always meant it.
    const int start = startCharMap.empty() ? 0 : static_cast<int>(static_cast<int8_t>(startCharMap[0]));
    // A start of "0" is passed as 48, while a first byte of 0xE9 becomes -23 through the signed
    // conversion. The map is set before the string, and there is no check for an unchanged string,
    // because the same text needs a new layout when the map or cell size differs.
    _labelRenderer->setCharMap(charMapFile, itemWidth, itemHeight, start);
    _labelRenderer->setString(stringValue);
    labelChanged();
}

std::string TextAtlas::getString() const
{
    if (!_initialised) {
        // Returned by value, unlike Text::getString, so a fresh empty string is fine here.
        return std::string();
    }
    return _labelRenderer->getString();
}

TextureResource TextAtlas::getRenderFile() const
{
    return resourceOf(TextureSource::LOCAL_FILE, _charMapFileName);
}

void TextAtlas::copyKindProperties(TextAtlas& atlas)
{
    setProperty(atlas._stringValue, atlas._charMapFileName, atlas._itemWidth, atlas._itemHeight, atlas._startCharMap);
}

} // namespace fw::ui
