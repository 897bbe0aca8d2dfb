/*
 * Sets up a label and keeps its font, text and box settings in step until the next layout. Setters
 * store a value and mark _contentDirty or _systemFontDirty; size and line queries run
 * updateContent before they answer. Atlas fonts go through bindFontAtlas, which takes over one
 * cache reference, and a font whose atlas cannot be had resets the whole label. _originalFontSize
 * remembers the size asked for, so that a shrunk label can return to it. Two event listeners let
 * go of a TTF atlas on a purge and fetch a new one on a reset.
 */
#include "2d/text/Label.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "2d/DrawNode.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "2d/text/FontAtlas.h"
#include "2d/text/FontAtlasCache.h"
#include "2d/text/FontFNT.h"
#include "2d/text/TextScale.h"
#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"
#include "base/fwCreate.h"
#include "base/fwMacros.h"
#include "base/fwUTF8.h"
#include "platform/FileUtils.h"

namespace fw {

// ---------------------------------------------------------------- creators

Label* Label::create()
{
    return createAutoreleased<Label>();
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    return initAutoreleased(new (std::nothrow) Label(hAlignment, vAlignment), [&](Label* label) {
        // These setters just store and mark, so nothing is laid out before font, size, box and
        // string are all in place.
        label->setSystemFontName(font);
        label->setSystemFontSize(fontSize);
        label->setDimensions(dimensions.width, dimensions.height);
        label->setString(text);
        return true;
    });
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    return initAutoreleased(new (std::nothrow) Label(hAlignment, vAlignment), [&](Label* label) {
        return label->initWithTTF(text, fontFilePath, fontSize, dimensions, hAlignment, vAlignment);
    });
}

Label* Label::createWithTTF(const TTFConfig& ttfConfig, const std::string& text, TextHAlignment hAlignment,
                            int maxLineWidth)
{
    return initAutoreleased(new (std::nothrow) Label(hAlignment, TextVAlignment::TOP), [&](Label* label) {
        return label->initWithTTF(ttfConfig, text, hAlignment, maxLineWidth);
    });
}

Label* Label::createWithBMFont(const std::string& bmfontPath, const std::string& text, TextHAlignment hAlignment,
                               int maxLineWidth, const Vec2& imageOffset)
{
    return initAutoreleased(new (std::nothrow) Label(hAlignment, TextVAlignment::TOP), [&](Label* label) {
        // Size 0 asks for the size given by the font itself.
        if (!label->setBMFontFilePath(bmfontPath, imageOffset, 0.0f)) {
            return false;
        }
        label->setMaxLineWidth(static_cast<float>(maxLineWidth));
        label->setString(text);
        return true;
    });
}

Label* Label::createWithCharMap(const std::string& plistFile)
{
    return createInitialized<Label>([&](Label* label) { return label->setCharMap(plistFile); });
}

Label* Label::createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    return createInitialized<Label>(
        [&](Label* label) { return label->setCharMap(texture, itemWidth, itemHeight, startCharMap); });
}

Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    return createInitialized<Label>(
        [&](Label* label) { return label->setCharMap(charMapFile, itemWidth, itemHeight, startCharMap); });
}

// The alignments are not used here, as the constructor has stored them. A file that exists but
// yields no atlas still answers true: the label has then been reset and stays without text. The
// overload taking a TTFConfig answers false in that case.
bool Label::initWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                        const Size& dimensions, TextHAlignment, TextVAlignment)
{
    if (!FileUtils::getInstance()->isFileExist(fontFilePath)) {
        return false;
    }
    TTFConfig config;
    config.fontFilePath = fontFilePath;
    config.fontSize = fontSize;
    if (setTTFConfig(config)) {
        setDimensions(dimensions.width, dimensions.height);
        setString(text);
    }
    return true;
}

bool Label::initWithTTF(const TTFConfig& ttfConfig, const std::string& text, TextHAlignment, int maxLineWidth)
{
    if (!FileUtils::getInstance()->isFileExist(ttfConfig.fontFilePath) || !setTTFConfig(ttfConfig)) {
        return false;
    }
    setMaxLineWidth(static_cast<float>(maxLineWidth));
    setString(text);
    return true;
}

// ---------------------------------------------------------------- life cycle

Label::Label(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Puts LEFT and TOP among its defaults, so it has to run before the alignments are stored.
    reset();
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    // Set once: a frame only re-initialises the command.
    _customCommand.func = [this] { drawLetters(); };

    _purgeTextureListener = EventListenerCustom::create(FontAtlas::CMD_PURGE_FONTATLAS, [this](EventCustom* event) {
        onPurgeAtlas(static_cast<FontAtlas*>(event->getUserData()));
    });
    _resetTextureListener = EventListenerCustom::create(FontAtlas::CMD_RESET_FONTATLAS, [this](EventCustom* event) {
        onResetAtlas(static_cast<FontAtlas*>(event->getUserData()));
    });
    // Held here too: a director reset drops every listener of the
    // dispatcher, and the label still removes its own when it goes.
    FW_SAFE_RETAIN(_purgeTextureListener);
    FW_SAFE_RETAIN(_resetTextureListener);
    if (_eventDispatcher && _purgeTextureListener && _resetTextureListener) {
        _eventDispatcher->addEventListenerWithFixedPriority(_purgeTextureListener, 1);
        _eventDispatcher->addEventListenerWithFixedPriority(_resetTextureListener, 2);
    }
}

Label::~Label()
{
    _horizontalKernings.clear();
    if (_fontAtlas) {
        // The children leave while the atlas is still held.
        Node::removeAllChildrenWithCleanup(true);
        releaseFontAtlas();
    }
    // Both callbacks capture this label, so they have to leave the dispatcher before it is gone.
    // The label's own references are dropped after that.
    if (_eventDispatcher) {
        _eventDispatcher->removeEventListener(_purgeTextureListener);
        _eventDispatcher->removeEventListener(_resetTextureListener);
    }
    FW_SAFE_RELEASE_NULL(_purgeTextureListener);
    FW_SAFE_RELEASE_NULL(_resetTextureListener);
    FW_SAFE_RELEASE_NULL(_reusedLetter);
    FW_SAFE_RELEASE_NULL(_textSprite);
    FW_SAFE_RELEASE_NULL(_shadowNode);
}

void Label::clearBatchNodes()
{
    for (SpriteBatchNode* batchNode : _batchNodes) {
        batchNode->release();
    }
    _batchNodes.clear();
    _glyphsOnTexelGrid = false;
}

void Label::releaseFontAtlas()
{
    clearBatchNodes();
    // After a purge the cache already has its reference back, and _fontAtlas is just an address to
    // compare with. Giving it back again would drop a reference this label no longer owns.
    if (_fontAtlas && !_fontAtlasGivenBack) {
        FontAtlasCache::giveBackAtlas(_fontAtlas);
    }
    _fontAtlas = nullptr;
    _fontAtlasGivenBack = false;
}

// Runs in the constructor and when no atlas can be had for a font, so a failed font change also
// loses the text, alignment and colours. It calls Node's child removal directly, not the label's
// override, and therefore clears _letters and _underlineNode itself. The atlas is released after
// the sprites are gone.
void Label::reset()
{
    FW_SAFE_RELEASE_NULL(_textSprite);
    FW_SAFE_RELEASE_NULL(_shadowNode);
    Node::removeAllChildrenWithCleanup(true);
    _underlineNode = nullptr; // a child, gone with the others
    FW_SAFE_RELEASE_NULL(_reusedLetter);
    _letters.clear();
    _lettersInfo.clear();
    releaseFontAtlas();

    _currentLabelType = LabelKind::STRING_TEXTURE;
    _currLabelEffect = TextEffect::NORMAL;
    _contentDirty = false;
    _systemFontDirty = false;
    _numberOfLines = 0;
    _lengthOfString = 0;
    _utf16Text.clear();
    _utf8Text.clear();
    _fontConfig = TTFConfig();
    _outlineSize = 0.0f;
    _bmFontPath.clear();
    _bmFontImageOffset = Vec2::ZERO;
    _systemFont = "Helvetica";
    _systemFontSize = 12.0f;
    _horizontalKernings.clear();
    _additionalKerning = 0.0f;
    _lineHeight = 0.0f;
    _lineSpacing = 0.0f;
    _lineBreakWithoutSpaces = false;
    _maxLineWidth = 0.0f;
    _labelDimensions = Size::ZERO;
    _labelWidth = 0.0f;
    _labelHeight = 0.0f;
    _hAlignment = TextHAlignment::LEFT;
    _vAlignment = TextVAlignment::TOP;
    _effectColorF = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    _textColor = Color4B(255, 255, 255, 255);
    _textColorF = Color4F(1.0f, 1.0f, 1.0f, 1.0f);
    setColor(Color3B(255, 255, 255));
    _shadowDirty = false;
    _shadowEnabled = false;
    _shadowBlurRadius = 0.0f;
    _uniformEffectColor = -1;
    _uniformEffectType = -1;
    _uniformTextColor = -1;
    _useDistanceField = false;
    _useA8Shader = false;
    _clipEnabled = false;
    _blendFuncDirty = false;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _isOpacityModifyRGB = false;
    _insideBounds = true;
    _enableWrap = true;
    _bmFontSize = -1.0f;
    _bmfontScale = 1.0f;
    _overflow = LabelOverflow::NONE;
    // 0 means that no base size is known yet; setBMFontFilePath then adopts the size it ends up
    // with.
    _originalFontSize = 0.0f;
    _boldEnabled = false;
    _strikethroughEnabled = false;
    setRotationSkewX(0.0f);
}

// Gives the atlas back but keeps its address, with _fontAtlasGivenBack set, so that onResetAtlas
// can recognise the matching event. Until then the pointer must not be followed, since the atlas
// may be gone. The letters stay as sprites without a texture. Events for another atlas, or for a
// label that is not TTF, are ignored.
void Label::onPurgeAtlas(FontAtlas* atlas)
{
    if (!_fontAtlas || _fontAtlasGivenBack || _currentLabelType != LabelKind::TTF || atlas != _fontAtlas) {
        return;
    }
    for (auto& entry : _letters) {
        entry.second->setTexture(static_cast<Texture2D*>(nullptr));
    }
    clearBatchNodes();
    FontAtlasCache::giveBackAtlas(_fontAtlas);
    _fontAtlasGivenBack = true;
}

void Label::onResetAtlas(FontAtlas* atlas)
{
    if (!_fontAtlas || !_fontAtlasGivenBack || _currentLabelType != LabelKind::TTF || atlas != _fontAtlas) {
        return;
    }
    // Cleared before the new atlas is bound: with the flag back to false, bindFontAtlas would
    // otherwise give the old atlas back a second time.
    _fontAtlas = nullptr;
    _fontAtlasGivenBack = false;
    setTTFConfig(_fontConfig);
    // The first call lays the text out again; each gives its letter the
    // new atlas's texture and rectangle.
    std::vector<int> indexes;
    // The keys are copied so that no iterator into _letters is held while getLetter runs. If
    // setTTFConfig failed, its reset has emptied the map and no letter is asked for.
    indexes.reserve(_letters.size());
    for (auto& entry : _letters) {
        indexes.push_back(entry.first);
    }
    for (int index : indexes) {
        getLetter(index);
    }
}

// ---------------------------------------------------------------- fonts

bool Label::setTTFConfig(const TTFConfig& ttfConfig)
{
    // Recorded here and not in applyTTFConfig, which restoreBaseFontSize calls too. Example: a
    // label set to 24 and shrunk to 18 still has 24 to return to.
    _originalFontSize = ttfConfig.fontSize;
    return applyTTFConfig(ttfConfig);
}

bool Label::applyTTFConfig(const TTFConfig& ttfConfig)
{
    if (!useFontAtlas(FontAtlasCache::atlasForTTF(ttfConfig), LabelKind::TTF, ttfConfig.distanceFieldEnabled, true)) {
        return false;
    }
    _fontConfig = ttfConfig;
    // Outlined glyphs carry two bytes a pixel, outline and glyph coverage, so the single-channel
    // and distance-field paths are both switched off. When a config asks for an outline and a
    // distance field, the outline wins.
    if (_fontConfig.outlineSize > 0) {
        _fontConfig.distanceFieldEnabled = false;
        _useDistanceField = false;
        _useA8Shader = false;
        _currLabelEffect = TextEffect::OUTLINE;
    } else {
        _currLabelEffect = TextEffect::NORMAL;
    }
    // Runs once the effect is settled, and also when the cache returned the atlas already in use,
    // since the effect may still have changed.
    chooseShaderProgram();
    if (ttfConfig.italics) {
        enableItalics();
    }
    if (ttfConfig.bold) {
        enableBold();
    }
    if (ttfConfig.underline) {
        enableUnderline();
    }
    if (ttfConfig.strikethrough) {
        enableStrikethrough();
    }
    return true;
}

// A fontSize of 0 takes the font's own size, a positive one is used as given, and a negative one
// leaves _bmFontSize alone. With 32 in the font and a content scale of 2, size 0 gives 16. Without
// an atlas the label is reset and the answer is false.
bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset, float fontSize)
{
    FontAtlas* atlas = FontAtlasCache::atlasForFNT(bmfontFilePath, imageOffset);
    if (!atlas) {
        reset();
        return false;
    }
    if (std::fabs(fontSize) < FLT_EPSILON) {
        auto* font = dynamic_cast<FontFNT*>(atlas->font());
        if (font) {
            _bmFontSize = font->fntFontSize() / textContentScale();
        }
    }
    if (fontSize > 0.0f) {
        _bmFontSize = fontSize;
    }
    // The first size is the one shrinking gives back when the box grows.
    if (_originalFontSize <= 0.0f) {
        _originalFontSize = _bmFontSize;
    }
    _bmFontPath = bmfontFilePath;
    _bmFontImageOffset = imageOffset;
    _currentLabelType = LabelKind::BMFONT;
    bindFontAtlas(atlas, false, false);
    return true;
}

bool Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    return useFontAtlas(FontAtlasCache::atlasForCharMap(charMapFile, itemWidth, itemHeight, startCharMap),
                        LabelKind::CHARMAP);
}

bool Label::setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    return useFontAtlas(FontAtlasCache::atlasForCharMap(texture, itemWidth, itemHeight, startCharMap),
                        LabelKind::CHARMAP);
}

bool Label::setCharMap(const std::string& plistFile)
{
    return useFontAtlas(FontAtlasCache::atlasForCharMap(plistFile), LabelKind::CHARMAP);
}

bool Label::useFontAtlas(FontAtlas* atlas, LabelKind kind, bool distanceFieldEnabled, bool useA8Shader)
{
    if (!atlas) {
        reset();
        return false;
    }
    // The kind has to be set first, because bindFontAtlas tests it; a leftover TTF would keep it
    // from choosing the shader.
    _currentLabelType = kind;
    bindFontAtlas(atlas, distanceFieldEnabled, useA8Shader);
    return true;
}

// Takes over the cache reference that comes with the atlas. Binding a different atlas releases the
// old one with its batch nodes, replaces the line height, even one set through setLineHeight, and
// marks the content dirty. Binding the current one clears _systemFontDirty and does nothing else,
// so a caller that needs a new layout has to mark it.
void Label::bindFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled, bool useA8Shader)
{
    if (atlas) {
        _systemFontDirty = false;
    }
    if (atlas == _fontAtlas && !_fontAtlasGivenBack) {
        // The cache handed out one more reference for the same atlas.
        if (atlas) {
            FontAtlasCache::giveBackAtlas(atlas);
        }
        return;
    }
    if (_fontAtlas) {
        releaseFontAtlas();
    }
    _fontAtlas = atlas;
    _fontAtlasGivenBack = false;
    if (!_reusedLetter) {
        _reusedLetter = Sprite::create();
        if (_reusedLetter) {
            _reusedLetter->setOpacityModifyRGB(_isOpacityModifyRGB);
            // The label's own reference: the sprite is made once, outlives changes of atlas, and
            // is released by reset or the destructor.
            _reusedLetter->retain();
            _reusedLetter->setAnchorPoint(Vec2::ANCHOR_TOP_LEFT);
        }
    }
    if (_fontAtlas) {
        _lineHeight = _fontAtlas->atlasLineHeight();
        _contentDirty = true;
        _systemFontDirty = false;
    }
    _useDistanceField = distanceFieldEnabled;
    _useA8Shader = useA8Shader;
    // For TTF the effect depends on the outline size, which applyTTFConfig examines after this
    // returns; it chooses the shader there.
    if (_currentLabelType != LabelKind::TTF) {
        _currLabelEffect = TextEffect::NORMAL;
        chooseShaderProgram();
    }
}

// Turns the label to system text without releasing an atlas here. The switch waits for
// updateContent, which getContentSize calls while _systemFontDirty is set.
void Label::setSystemFontName(const std::string& systemFont)
{
    if (systemFont != _systemFont) {
        _systemFont = systemFont;
        _currentLabelType = LabelKind::STRING_TEXTURE;
        _systemFontDirty = true;
    }
}

void Label::setSystemFontSize(float fontSize)
{
    if (_systemFontSize != fontSize) {
        _systemFontSize = fontSize;
        // A newly set size is also the base that a shrunk label goes back to.
        _originalFontSize = fontSize;
        _currentLabelType = LabelKind::STRING_TEXTURE;
        _systemFontDirty = true;
    }
}

// ---------------------------------------------------------------- text and box

void Label::setString(const std::string& text)
{
    if (text == _utf8Text) {
        return;
    }
    _utf8Text = text;
    _contentDirty = true;
    // Converted aside and swapped in: if the conversion fails, _utf16Text keeps the previous text
    // although _utf8Text already holds the new one. The swap also leaves the old buffer to be
    // reused by the next conversion.
    if (StringUtils::UTF8ToUTF16(_utf8Text, _utf16Scratch)) {
        _utf16Text.swap(_utf16Scratch);
    }
}

int Label::getStringLength()
{
    // Counts UTF-16 units, so a character outside the basic plane counts as two.
    _lengthOfString = static_cast<int>(_utf16Text.length());
    return _lengthOfString;
}

// System text is counted by its line feeds alone, so wrapped lines are not included. Other kinds
// report _numberOfLines as it stands after any pending layout.
int Label::getStringNumLines()
{
    if (_contentDirty) {
        updateContent();
    }
    if (_currentLabelType == LabelKind::STRING_TEXTURE) {
        if (_utf16Text.empty()) {
            _numberOfLines = 0;
        } else {
            // The last character is left out, so a closing line feed adds no line: a, feed, b,
            // feed counts as 2. Empty text is dealt with above, since end() - 1 would be invalid
            // for it.
            const auto feeds = std::count(_utf16Text.begin(), _utf16Text.end() - 1, u'\n');
            _numberOfLines = 1 + static_cast<int>(feeds);
        }
    }
    return _numberOfLines;
}

// The width doubles as the maximum line width, and under RESIZE_HEIGHT the height stays 0 whatever
// is asked. A shrinking label first returns to its base size, as the new box may have room for it.
void Label::setDimensions(float width, float height)
{
    if (_overflow == LabelOverflow::RESIZE_HEIGHT) {
        height = 0.0f;
    }
    if (height != _labelHeight || width != _labelWidth) {
        _labelWidth = width;
        _labelHeight = height;
        _labelDimensions = Size(width, height);
        _maxLineWidth = width;
        _contentDirty = true;
        if (_overflow == LabelOverflow::SHRINK && _originalFontSize > 0.0f) {
            restoreBaseFontSize();
        }
    }
}

void Label::restoreBaseFontSize()
{
    switch (_currentLabelType) {
    case LabelKind::TTF: {
        // Works on a copy, so the stored config changes only through applyTTFConfig.
        TTFConfig config = _fontConfig;
        config.fontSize = _originalFontSize;
        applyTTFConfig(config);
        break;
    }
    case LabelKind::BMFONT:
        setBMFontFilePath(_bmFontPath, _bmFontImageOffset, _originalFontSize);
        // Needed when the cache hands out the same atlas again: bindFontAtlas then returns early
        // without marking the content.
        _contentDirty = true;
        break;
    case LabelKind::STRING_TEXTURE:
        setSystemFontSize(_originalFontSize);
        break;
    default:
        break;
    }
}

void Label::restoreFontSizeIfShrunk()
{
    if (_originalFontSize - currentFontSize() >= 1.0f) {
        applyFontSize(_originalFontSize);
    }
}

float Label::currentFontSize() const
{
    switch (_currentLabelType) {
    case LabelKind::TTF:
        return _fontConfig.fontSize;
    case LabelKind::STRING_TEXTURE:
        return _systemFontSize;
    case LabelKind::BMFONT:
        return _bmFontSize;
    default:
        // Without a font size of its own, a char map answers with its scaled line height.
        return _textSprite ? 0.0f : _lineHeight * _bmfontScale;
    }
}

// A width from setDimensions takes precedence; while it is not 0 the call is ignored.
void Label::setMaxLineWidth(float maxLineWidth)
{
    if (_labelWidth == 0.0f && _maxLineWidth != maxLineWidth) {
        _maxLineWidth = maxLineWidth;
        _contentDirty = true;
    }
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    if (hAlignment != _hAlignment || vAlignment != _vAlignment) {
        _hAlignment = hAlignment;
        _vAlignment = vAlignment;
        _contentDirty = true;
    }
}

void Label::setLineBreakWithoutSpace(bool breakWithoutSpace)
{
    if (breakWithoutSpace != _lineBreakWithoutSpaces) {
        _lineBreakWithoutSpaces = breakWithoutSpace;
        _contentDirty = true;
    }
}

void Label::setLineHeight(float height)
{
    if (_lineHeight != height) {
        _lineHeight = height;
        _contentDirty = true;
    }
}

float Label::getLineHeight() const
{
    return _textSprite ? 0.0f : _lineHeight * _bmfontScale;
}

void Label::setLineSpacing(float height)
{
    if (_lineSpacing != height) {
        _lineSpacing = height;
        _contentDirty = true;
    }
}

// Ignored for system text, not stored for later, so an atlas font has to be in place before the
// call.
void Label::setAdditionalKerning(float space)
{
    if (_currentLabelType != LabelKind::STRING_TEXTURE && _additionalKerning != space) {
        _additionalKerning = space;
        _contentDirty = true;
    }
}

void Label::setBMFontSize(float fontSize)
{
    if (_currentLabelType == LabelKind::BMFONT) {
        setBMFontFilePath(_bmFontPath, _bmFontImageOffset, fontSize);
        _contentDirty = true;
    }
    // Stored after the reload, because setBMFontFilePath keeps a base size that is already above
    // 0. It is stored for other kinds as well, though they reload nothing here.
    _originalFontSize = fontSize;
}

// Under RESIZE_HEIGHT the call has no effect, so wrapping stays as setOverflow left it. Otherwise
// a shrunk font returns to its base size, since the text will break differently.
void Label::enableWrap(bool enable)
{
    if (enable == _enableWrap || _overflow == LabelOverflow::RESIZE_HEIGHT) {
        return;
    }
    _enableWrap = enable;
    restoreFontSizeIfShrunk();
    _contentDirty = true;
}

void Label::setOverflow(LabelOverflow overflow)
{
    if (_overflow == overflow) {
        return;
    }
    // A char map has no other font size to shrink to, so the mode it had is kept.
    if (_currentLabelType == LabelKind::CHARMAP && overflow == LabelOverflow::SHRINK) {
        return;
    }
    if (overflow == LabelOverflow::RESIZE_HEIGHT) {
        // Both calls come before _overflow is assigned: enableWrap refuses to act once the mode is
        // RESIZE_HEIGHT, and wrapping could then stay off.
        setDimensions(_labelDimensions.width, 0.0f);
        enableWrap(true);
    }
    _overflow = overflow;
    restoreFontSizeIfShrunk();
    _contentDirty = true;
}

// ---------------------------------------------------------------- node

std::string Label::getDescription() const
{
    return StringUtils::format("<Label | Tag = %d, Label = >", _tag) + _utf8Text;
}

// Layout is put off until someone asks: several setters in a row cost one updateContent. The
// const_cast lets this const query do the pending work, so calling it can change the label.
const Size& Label::getContentSize() const
{
    if (_systemFontDirty || _contentDirty) {
        const_cast<Label*>(this)->updateContent();
    }
    return _contentSize;
}

Rect Label::getBoundingBox() const
{
    // Called for its effect alone, so that Node computes the box from an up-to-date size.
    getContentSize();
    return Node::getBoundingBox();
}

// The label forgets the child before Node lets go of it, which may free it. An entry left in
// _letters would still be used by onPurgeAtlas, which calls setTexture on each letter.
void Label::removeChild(Node* child, bool cleanup)
{
    for (auto it = _letters.begin(); it != _letters.end(); ++it) {
        if (it->second == child) {
            _letters.erase(it);
            break;
        }
    }
    if (child == static_cast<Node*>(_underlineNode)) {
        _underlineNode = nullptr;
    }
    Node::removeChild(child, cleanup);
}

void Label::removeAllChildrenWithCleanup(bool cleanup)
{
    Node::removeAllChildrenWithCleanup(cleanup);
    // The entries refer to children that have just been removed, so they go too; later calls of
    // getLetter cannot find an old sprite there.
    _letters.clear();
    _underlineNode = nullptr;
}

} // namespace fw
