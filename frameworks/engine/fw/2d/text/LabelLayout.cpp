// The atlas kinds' layout: breaking the text into lines, measuring and
// aligning them, shrinking the font until the text fits its box, and
// writing one quad per visible letter into its page's batch atlas through
// one reused sprite.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "2d/core/Director.h"
#include "2d/text/FontAtlas.h"
#include "2d/text/FontFNT.h"
#include "2d/text/FontFreeType.h"
#include "2d/text/Label.h"
#include "2d/text/LabelLetter.h"
#include "base/fwMacros.h"
#include "base/fwUTF8.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace fw {

namespace {

float contentScaleFactor()
{
    return Director::getInstance()->getContentScaleFactor();
}

// Pen positions of word measuring are whole pixels. Kept in a float: sizes
// and kernings come from scripts, and an infinite one must not become an
// integer.
float truncated(float value)
{
    return std::isfinite(value) ? std::trunc(value) : value;
}

} // namespace

// Rebuilds whatever the label shows, by one of two routes: with a font atlas the text is
// converted, kerned and laid out as quads, without one it is drawn into a single sprite by the
// system font. The underline is drawn after either, since it needs the finished layout.
void Label::updateContent()
{
    // A switch to the system font takes effect here: dropping the atlas sends the code below down
    // the system-font route.
    if (_systemFontDirty) {
        if (_fontAtlas) {
            releaseFontAtlas();
        }
        _systemFontDirty = false;
    }
    FW_SAFE_RELEASE_NULL(_textSprite);
    FW_SAFE_RELEASE_NULL(_shadowNode);

    bool finished = true;
    if (_fontAtlas) {
        // Conversion goes into a scratch string that is swapped in only on success, so text that
        // cannot be converted leaves the previous UTF-16 text in use.
        if (StringUtils::UTF8ToUTF16(_utf8Text, _utf16Scratch)) {
            _utf16Text.swap(_utf16Scratch);
        }
        loadKerningTable();
        finished = layoutText();
    } else {
        const FontDefinition definition = makeFontDefinition();
        buildSystemFontSprite(definition);
        if (_shadowEnabled) {
            buildSystemFontShadow(definition);
        }
    }
    drawUnderline();
    // An unfinished layout does not clear the flag in this pass; layoutText reports one when it
    // had to give up on its quads.
    if (finished) {
        _contentDirty = false;
    }
}

// Fills one kerning entry per UTF-16 unit for wrapLines. The table is cleared first, and an empty
// table means no kerning, so every early exit still leaves a usable state.
void Label::loadKerningTable()
{
    _horizontalKernings.clear();
    Font* font = _fontAtlas->font();
    if (!font) {
        return;
    }
    if (auto* freeType = dynamic_cast<FontFreeType*>(font)) {
        freeType->kerningForText(_utf16Text, _horizontalKernings);
        return;
    }
    int count = 0;
    const std::unique_ptr<int[]> kernings = font->kerningForText(_utf16Text, count);
    // wrapLines indexes the table by letter position, so a table of another length is dropped
    // whole.
    if (kernings && count == static_cast<int>(_utf16Text.size())) {
        _horizontalKernings.assign(kernings.get(), kernings.get() + count);
    }
}

// Runs the whole atlas layout in order: glyphs, batch nodes, lines, offsets, quads, letter
// sprites. Each step reads what the one before it left in the members. Returns false only when the
// quads were abandoned so that the font could shrink.
bool Label::layoutText()
{
    if (!_fontAtlas || _utf16Text.empty()) {
        setContentSize(Size::ZERO);
        return true;
    }
    // The pages are counted after this call, so that a page added for new glyphs gets its batch
    // node below.
    _fontAtlas->prepareLetters(_utf16Text);

    const size_t pages = _fontAtlas->pageTextures().size();
    // Starts at the first page without a batch node and stops at the first page without a texture,
    // so that the batch node at index n belongs to page n. rebuildQuads relies on that match.
    for (size_t page = _batchNodes.size(); page < pages; ++page) {
        Texture2D* texture = _fontAtlas->pageTexture(static_cast<int64_t>(page));
        SpriteBatchNode* batchNode = texture ? SpriteBatchNode::createWithTexture(texture) : nullptr;
        if (!batchNode) {
            break;
        }
        _isOpacityModifyRGB = texture->hasPremultipliedAlpha();
        _blendFunc = batchNode->getBlendFunc();
        batchNode->setAnchorPoint(Vec2::ANCHOR_TOP_LEFT);
        batchNode->setPosition(Vec2::ZERO);
        batchNode->retain();
        _batchNodes.push_back(batchNode);
    }
    if (_batchNodes.empty() || !_reusedLetter) {
        return true;
    }
    // With one page every letter lands in the same atlas, so the text length bounds its quads.
    // With several pages the split is not known yet.
    if (_batchNodes.size() == 1) {
        _batchNodes[0]->reserveCapacity(static_cast<ssize_t>(_utf16Text.length()));
    }
    _reusedLetter->setBatchNode(_batchNodes[0]);

    _lengthOfString = 0;
    _textDesiredHeight = 0.0f;
    // wrapLines appends its widths, so those of the previous layout go first.
    _linesWidth.clear();
    wrapLines();
    computeLineOffsets();

    // Height is tested before quads are built, because it needs only the wrapped lines. When the
    // font shrinks, applyFontSize can run a nested updateContent, and the code below then works on
    // the members that pass left behind.
    if (_overflow == LabelOverflow::SHRINK && currentFontSize() > 0.0f && overflowsVertically()) {
        shrinkToFit(&Label::overflowsVertically);
    }
    // A false result arises only under SHRINK, when a letter leaves the box sideways. The shrink
    // then goes by width instead of height.
    if (!rebuildQuads()) {
        if (_overflow == LabelOverflow::SHRINK) {
            shrinkToFit(&Label::overflowsHorizontally);
        }
        return false;
    }
    // Must follow rebuildQuads, which assigns the atlas indices that the letter sprites take over.
    refreshLetterSprites();
    updateColor();
    return true;
}

void Label::wrapLines()
{
    // Whole words are kept together only when there is a width to break at and breaking inside
    // words is not asked for. Otherwise the character rule picks the tokens.
    if (_maxLineWidth > 0.0f && !_lineBreakWithoutSpaces) {
        wrapLines(&Label::wordTokenLength);
    } else {
        wrapLines(&Label::charTokenLength);
    }
}

// Stores one letter's place, with x measured from the start of its line before alignment and y
// from the top of the text, negative downwards. The list grows but does not shrink here, so
// readers must also stop at _lengthOfString.
void Label::recordLetter(int index, char16_t character, const LetterDefinition& definition, float x, float y,
                         int lineIndex)
{
    if (index >= static_cast<int>(_lettersInfo.size())) {
        _lettersInfo.resize(static_cast<size_t>(index) + 1);
    }
    LetterRecord& record = _lettersInfo[static_cast<size_t>(index)];
    record.character = character;
    record.valid = definition.valid;
    record.positionX = x;
    record.positionY = y;
    record.lineIndex = lineIndex;
}

// Keeps record n paired with UTF-16 unit n for characters that draw nothing. Only the character
// and the flag are written, so the position of such a record must not be read.
void Label::recordPlaceholder(int index, char16_t character)
{
    if (index >= static_cast<int>(_lettersInfo.size())) {
        _lettersInfo.resize(static_cast<size_t>(index) + 1);
    }
    LetterRecord& record = _lettersInfo[static_cast<size_t>(index)];
    record.character = character;
    record.valid = false;
}

void Label::computeBMFontScale()
{
    _bmfontScale = 1.0f;
    if (_currentLabelType != LabelKind::BMFONT || !_fontAtlas) {
        return;
    }
    auto* font = dynamic_cast<FontFNT*>(_fontAtlas->font());
    const int originalSize = font ? static_cast<int>(font->fntFontSize()) : 0;
    // A file that gives no size has nothing to scale from.
    if (originalSize > 0) {
        // A file made at size 32 and shown at 16 gives 0.5 with a content scale of 1, and 1.0 with
        // a content scale of 2.
        _bmfontScale = _bmFontSize * contentScaleFactor() / static_cast<float>(originalSize);
    }
}

// Places the text token by token. A token's pen and extents are kept in locals and taken over only
// once all of it fits; otherwise the same index is tried again on a new line. This second try
// cannot wrap, because nextTokenX is then 0, so a token wider than the line is still placed and
// the loop moves on.
void Label::wrapLines(TokenRule rule)
{
    const int length = getStringLength();
    const float csf = contentScaleFactor();
    computeBMFontScale();
    const float scale = _bmfontScale;
    // The pen moves in pixels while line spacing is given in points, hence the factor. With a
    // content scale of 2, spacing 3, line height 40 and scale 1, each line goes down by 46.
    const float lineStep = csf * _lineSpacing + _lineHeight * scale;

    int lineIndex = 0;
    float nextTokenX = 0.0f;
    float penY = 0.0f;
    float longestLine = 0.0f;
    float letterRight = 0.0f;
    float highestY = 0.0f;
    float lowestY = 0.0f;
    bool nextChangeSize = true;
    LetterDefinition letterDef;

    for (int index = 0; index < length;) {
        const char16_t character = _utf16Text[static_cast<size_t>(index)];
        if (character == u'\n') {
            _linesWidth.push_back(letterRight);
            letterRight = 0.0f;
            ++lineIndex;
            nextTokenX = 0.0f;
            penY -= lineStep;
            recordPlaceholder(index, character);
            ++index;
            continue;
        }

        const int tokenLength = (this->*rule)(_utf16Text, index, length);
        float tokenHighestY = highestY;
        float tokenLowestY = lowestY;
        float tokenRight = letterRight;
        float penX = nextTokenX;
        bool newLine = false;

        for (int offset = 0; offset < tokenLength; ++offset) {
            const int letterIndex = index + offset;
            const char16_t c = _utf16Text[static_cast<size_t>(letterIndex)];
            if (c == u'\r') {
                recordPlaceholder(letterIndex, c);
                continue;
            }
            // The letter after a backspace character is placed but does not advance the pen, so
            // the one following it is drawn at the same pen position. That letter is also exempt
            // from wrapping.
            if (c == u'\b') {
                nextChangeSize = false;
                recordPlaceholder(letterIndex, c);
                continue;
            }
            if (!_fontAtlas->findLetter(c, letterDef)) {
                recordPlaceholder(letterIndex, c);
                continue;
            }

            const float letterX = (penX + letterDef.offsetX * scale) / csf;
            // Spaces may hang over the edge, so a line does not break just for one. With a limit
            // of 100, a token starting at 80 whose second letter would end at 104 moves down
            // whole, and the record already written for its first letter is overwritten on the
            // retry.
            if (_enableWrap && nextTokenX > 0.0f && _maxLineWidth > 0.0f &&
                letterX + letterDef.width * scale > _maxLineWidth && !StringUtils::isUnicodeSpace(c) &&
                nextChangeSize) {
                // The whole token starts the next line.
                _linesWidth.push_back(letterRight);
                letterRight = 0.0f;
                ++lineIndex;
                nextTokenX = 0.0f;
                penY -= lineStep;
                newLine = true;
                break;
            }
            const float letterY = (penY - letterDef.offsetY * scale) / csf;
            recordLetter(letterIndex, c, letterDef, letterX, letterY, lineIndex);

            if (nextChangeSize) {
                // The entry at the next index adjusts the gap between this letter and the next.
                // The last letter has none, and reading on would leave the table.
                if (!_horizontalKernings.empty() && letterIndex < length - 1) {
                    penX += static_cast<float>(_horizontalKernings[static_cast<size_t>(letterIndex) + 1]);
                }
                penX += static_cast<float>(letterDef.advance) * scale + _additionalKerning;
                tokenRight = penX / csf;
            }
            nextChangeSize = true;

            tokenHighestY = std::max(tokenHighestY, letterY);
            tokenLowestY = std::min(tokenLowestY, letterY - letterDef.height * scale);
        }
        if (newLine) {
            continue;
        }
        // The token fits, so its pen and extents become those of the line. The next token starts
        // where this one ended.
        nextTokenX = penX;
        letterRight = tokenRight;
        highestY = tokenHighestY;
        lowestY = tokenLowestY;
        longestLine = std::max(longestLine, letterRight);
        index += tokenLength;
    }

    // Line feeds and wraps each push the line they end; the last line is ended by neither, so it
    // is pushed here.
    _linesWidth.push_back(letterRight);
    _numberOfLines = lineIndex + 1;
    // Spacing lies only between lines: 3 lines of height 20 with spacing 4, at scale 1 and content
    // scale 1, give 60 + 8 = 68.
    _textDesiredHeight = static_cast<float>(_numberOfLines) * _lineHeight * scale / csf;
    if (_numberOfLines > 1) {
        _textDesiredHeight += static_cast<float>(_numberOfLines - 1) * _lineSpacing;
    }
    Size contentSize(_labelWidth, _labelHeight);
    // A dimension of zero or less means the box follows the text, and a positive one is kept
    // whatever the text needs.
    if (_labelWidth <= 0.0f) {
        contentSize.width = longestLine;
    }
    if (_labelHeight <= 0.0f) {
        contentSize.height = _textDesiredHeight;
    }
    setContentSize(contentSize);

    // These are the limits rebuildQuads clips to. They widen when glyphs reach past the lines
    // themselves: a letter rising 3 above the first line in a box 50 high moves the top limit to
    // 53, and text 68 high reaching down to -70 moves the bottom limit to -2.
    _tailoredTopY = contentSize.height;
    _tailoredBottomY = 0.0f;
    if (highestY > 0.0f) {
        _tailoredTopY = contentSize.height + highestY;
    }
    if (lowestY < -_textDesiredHeight) {
        _tailoredBottomY = _textDesiredHeight + lowestY;
    }
}

// Returns how many characters from start must stay together, at least 1. A CJK character, a space
// or a line feed stands alone; other letters run on until one of these, a character without a
// glyph, or the full line width.
int Label::wordTokenLength(const std::u16string& text, int start, int length) const
{
    const char16_t first = text[static_cast<size_t>(start)];
    if (StringUtils::isCJKUnicode(first) || StringUtils::isUnicodeSpace(first) || first == u'\n') {
        return 1;
    }
    const float csf = contentScaleFactor();
    const float scale = _bmfontScale;
    int tokenLength = 1;
    // Measured from the second letter: the first one's advance is not added.
    float penX = 0.0f;
    LetterDefinition letterDef;
    for (int index = start + 1; index < length; ++index) {
        const char16_t c = text[static_cast<size_t>(index)];
        if (!_fontAtlas->findLetter(c, letterDef)) {
            break;
        }
        const float letterX = (penX + letterDef.offsetX * scale) / csf;
        // Cuts a word that is too long for one line. The pen lags one letter behind, which the
        // subtraction makes up for: with letters 30 wide and a limit of 100, the fifth letter
        // measures 90 + 30 = 120 at tokenLength 4, so 3 letters are returned, and these take 90.
        if (_maxLineWidth > 0.0f && letterX + letterDef.width * scale > _maxLineWidth && tokenLength >= 2 &&
            !StringUtils::isUnicodeSpace(c)) {
            return tokenLength - 1;
        }
        if (c == u'\n' || StringUtils::isUnicodeSpace(c)) {
            break;
        }
        penX = truncated(penX + static_cast<float>(letterDef.advance) * scale + _additionalKerning);
        // A CJK character ends the word before it and is not counted, so a line may break between
        // the two.
        if (StringUtils::isCJKUnicode(c)) {
            break;
        }
        ++tokenLength;
    }
    return tokenLength;
}

// Turns the line widths into a horizontal shift per line, and the vertical alignment into the
// height of the text's top edge above the bottom of the box. wrapLines must have run, as it sets
// the widths, the size and the desired height.
void Label::computeLineOffsets()
{
    _linesOffsetX.clear();
    const float width = _contentSize.width;
    switch (_hAlignment) {
    case TextHAlignment::LEFT:
        _linesOffsetX.assign(static_cast<size_t>(std::max(0, _numberOfLines)), 0.0f);
        break;
    case TextHAlignment::CENTER:
        for (float lineWidth : _linesWidth) {
            // In a box 200 wide a line of 120 is shifted by 40 here and by 80 when aligned right.
            // A line wider than the box gets a negative shift, which rebuildQuads checks for.
            _linesOffsetX.push_back((width - lineWidth) * 0.5f);
        }
        break;
    case TextHAlignment::RIGHT:
        for (float lineWidth : _linesWidth) {
            _linesOffsetX.push_back(width - lineWidth);
        }
        break;
    }
    // For text 60 high in a box 100 high the top edge lies at 100, 80 or 60 for top, centre and
    // bottom.
    switch (_vAlignment) {
    case TextVAlignment::TOP:
        _letterOffsetY = _contentSize.height;
        break;
    case TextVAlignment::CENTER:
        _letterOffsetY = (_contentSize.height + _textDesiredHeight) * 0.5f;
        break;
    case TextVAlignment::BOTTOM:
        _letterOffsetY = _textDesiredHeight;
        break;
    }
}

bool Label::overflowsVertically() const
{
    // Text exactly as high as the box still fits. Without a fixed height the box takes the text's
    // height, so nothing overflows.
    return _textDesiredHeight > _contentSize.height;
}

bool Label::overflowsHorizontally() const
{
    if (_labelWidth <= 0.0f) {
        return false;
    }
    LetterDefinition letterDef;
    for (int i = 0; i < _lengthOfString && i < static_cast<int>(_lettersInfo.size()); ++i) {
        const LetterRecord& record = _lettersInfo[static_cast<size_t>(i)];
        if (!record.valid || !_fontAtlas->findLetter(record.character, letterDef)) {
            continue;
        }
        // The middle of the letter decides, so up to half a letter may stick out: in a box 100
        // wide, a letter 12 wide at 95 has its middle at 101 and counts as too far.
        const float px = record.positionX + letterDef.width * 0.5f * _bmfontScale;
        const size_t line = static_cast<size_t>(std::max(0, record.lineIndex));
        const float lineWidth = line < _linesWidth.size() ? _linesWidth[line] : 0.0f;
        if (px > _contentSize.width && (!_enableWrap || lineWidth > _contentSize.width)) {
            return true;
        }
    }
    return false;
}

// Finds a smaller font size by measuring with scaled copies of the glyph metrics, one size at a
// time, and only then sets the real font. The atlas holds trial metrics during the search, so they
// must be swapped out again before anything else uses it.
void Label::shrinkToFit(OverflowTest test)
{
    const float fontSize = currentFontSize();
    FontAtlas::LetterMap saved = _fontAtlas->letters();
    FontAtlas::LetterMap trial = saved;
    const float lineHeight = _lineHeight;
    int steps = 0;
    bool shrunk = false;
    while ((this->*test)()) {
        ++steps;
        shrunk = true;
        const float newSize = fontSize - static_cast<float>(steps);
        if (newSize <= 0.0f) {
            break;
        }
        // The third step from size 24 gives 21 / 24 = 0.875. Each step scales a fresh copy of the
        // saved letters, so factors do not multiply up and rounding does not pile up.
        const float factor = newSize / fontSize;
        _fontAtlas->swapLetters(trial);
        _fontAtlas->scaleLetters(factor);
        setLineHeight(lineHeight * factor);
        wrapLines();
        computeLineOffsets();
        // The swap left the previous metrics in trial, so it is refilled with unscaled ones for
        // the next step.
        trial = saved;
    }
    // The original line height and letters return before the new size is applied, since the scaled
    // ones served for measuring only.
    setLineHeight(lineHeight);
    _fontAtlas->swapLetters(saved);

    if (shrunk && fontSize - static_cast<float>(steps) >= 0.0f) {
        applyFontSize(fontSize - static_cast<float>(steps));
    } else if (shrunk) {
        // No whole size fits: the text stays at its size, laid out as such.
        wrapLines();
        computeLineOffsets();
    }
}

// Sets the size in the way each label kind needs and then lays the text out again through
// updateContent. This makes the call recursive when it comes from layoutText by way of
// shrinkToFit.
void Label::applyFontSize(float fontSize)
{
    switch (_currentLabelType) {
    case LabelKind::TTF: {
        TTFConfig config = _fontConfig;
        config.fontSize = fontSize;
        applyTTFConfig(config);
        break;
    }
    case LabelKind::BMFONT:
        // A size of zero is replaced by 0.1, and the return skips the nested updateContent below.
        if (std::fabs(fontSize) < FLT_EPSILON) {
            setBMFontFilePath(_bmFontPath, _bmFontImageOffset, 0.1f);
            _contentDirty = true;
            return;
        }
        setBMFontFilePath(_bmFontPath, _bmFontImageOffset, fontSize);
        _contentDirty = true;
        break;
    case LabelKind::STRING_TEXTURE:
        setSystemFontSize(fontSize);
        break;
    case LabelKind::CHARMAP:
        // A character map has one size: laying it out again would only
        // find it too large again.
        return;
    }
    updateContent();
}

// Writes a quad for each letter that can be seen, clipped to the box. On false the atlases are
// only partly filled, and the caller must lay the text out again.
bool Label::rebuildQuads()
{
    // Cleared first so that leaving early does not keep the answer of an older layout.
    _glyphsOnTexelGrid = false;
    for (SpriteBatchNode* batchNode : _batchNodes) {
        batchNode->getTextureAtlas()->removeAllQuads();
    }
    const float scale = _bmfontScale;
    LetterDefinition letterDef;
    for (int i = 0; i < _lengthOfString && i < static_cast<int>(_lettersInfo.size()); ++i) {
        LetterRecord& record = _lettersInfo[static_cast<size_t>(i)];
        if (!record.valid) {
            continue;
        }
        // Minus one stands for a letter without a quad and stays if the letter is skipped or
        // clipped away.
        record.atlasIndex = -1;
        if (!_fontAtlas->findLetter(record.character, letterDef)) {
            continue;
        }
        _reusedRect = Rect(letterDef.u, letterDef.v, letterDef.width, letterDef.height);
        float py = record.positionY + _letterOffsetY;
        if (_labelHeight > 0.0f) {
            // Cuts the part above the limit off the texture rectangle as well as the position. At
            // scale 1, a top of 103 against a limit of 100 moves the rectangle down by 3, takes 3
            // off its height and puts the letter at 100.
            if (py > _tailoredTopY) {
                const float cut = py - _tailoredTopY;
                _reusedRect.origin.y += cut;
                _reusedRect.size.height -= cut;
                py = _tailoredTopY;
            }
            // A letter 16 high with its top at 10 and a limit of 0 keeps a height of 10. One that
            // starts below the limit gets height 0 and is dropped further down.
            if (py - letterDef.height * scale < _tailoredBottomY) {
                _reusedRect.size.height = py < _tailoredBottomY ? 0.0f : py - _tailoredBottomY;
            }
        }

        const size_t line = static_cast<size_t>(std::max(0, record.lineIndex));
        const float lineOffsetX = line < _linesOffsetX.size() ? _linesOffsetX[line] : 0.0f;
        if (_labelWidth > 0.0f) {
            const float px = lineOffsetX + record.positionX + letterDef.width * 0.5f * scale;
            const float lineWidth = line < _linesWidth.size() ? _linesWidth[line] : 0.0f;
            const bool outside = px > _contentSize.width || px < 0.0f;
            // With wrapping on, a letter outside the box matters only if its line is wider than
            // the box. CLAMP then hides the whole letter rather than cutting it.
            if (outside && (!_enableWrap || lineWidth > _contentSize.width)) {
                if (_overflow == LabelOverflow::SHRINK) {
                    // Shrinking is asked for only if the box is wider than this letter; otherwise
                    // the letter is hidden and the layout goes on.
                    if (_contentSize.width > letterDef.width) {
                        return false;
                    }
                    _reusedRect.size.width = 0.0f;
                } else if (_overflow == LabelOverflow::CLAMP) {
                    _reusedRect.size.width = 0.0f;
                }
            }
        }

        const auto page = static_cast<size_t>(letterDef.page);
        // Clipping can leave a height of zero or below, and such letters get no quad. The page is
        // tested for being negative too, as the cast would turn that into a huge index.
        if (_reusedRect.size.height > 0.0f && _reusedRect.size.width > 0.0f && letterDef.page >= 0 &&
            page < _batchNodes.size()) {
            _reusedLetter->setTextureRect(_reusedRect, false, _reusedRect.size);
            _reusedLetter->setPosition(record.positionX + lineOffsetX, py);
            SpriteBatchNode* batchNode = _batchNodes[page];
            // The quad is appended, so the current count is its index. The record keeps it so that
            // a sprite from getLetter can refer to the same quad.
            const auto index = batchNode->getTextureAtlas()->getTotalQuads();
            record.atlasIndex = static_cast<int>(index);
            scaleLetterSprite(_reusedLetter);
            batchNode->insertQuadFromSprite(_reusedLetter, index);
        }
    }
    // Asked once per layout, not per frame: glyphs on whole pixels of the
    // label at their atlas size can be sampled nearest where the label is.
    _glyphsOnTexelGrid = true;
    for (SpriteBatchNode* batchNode : _batchNodes) {
        TextureAtlas* atlas = batchNode->getTextureAtlas();
        const Texture2D* texture = atlas->getTexture();
        // Pages without quads have no say, while one page off the grid or without a texture
        // decides for the whole label.
        if (atlas->getTotalQuads() > 0 &&
            (!texture || !QuadCommand::quadsOnTexelGrid(atlas->getQuads(), atlas->getTotalQuads(),
                                                        texture->getPixelsWide(), texture->getPixelsHigh()))) {
            _glyphsOnTexelGrid = false;
            break;
        }
    }
    return true;
}

void Label::scaleLetterSprite(Sprite* sprite) const
{
    if (_currentLabelType == LabelKind::BMFONT && _bmFontSize > 0.0f) {
        sprite->setScale(_bmfontScale);
    } else if (std::fabs(_bmFontSize) < FLT_EPSILON) {
        // The zero test is made for other label kinds as well, so a _bmFontSize of zero hides
        // their letters too.
        sprite->setScale(0.0f);
    } else {
        sprite->setScale(1.0f);
    }
}

Vec2 Label::letterSpritePosition(const LetterRecord& record, const LetterDefinition& definition) const
{
    const size_t line = static_cast<size_t>(std::max(0, record.lineIndex));
    const float lineOffsetX = line < _linesOffsetX.size() ? _linesOffsetX[line] : 0.0f;
    // Half the size leads from the top left corner, which rebuildQuads works with, to the letter's
    // middle.
    return Vec2(record.positionX + definition.width * 0.5f + lineOffsetX,
                _letterOffsetY + record.positionY - definition.height * 0.5f);
}

// Brings the sprites handed out by getLetter in line with a new layout: new page, texture
// rectangle, quad index, position and scale. Sprites whose index lies past the end of the text are
// removed.
void Label::refreshLetterSprites()
{
    LetterDefinition letterDef;
    for (auto it = _letters.begin(); it != _letters.end();) {
        const int index = it->first;
        Sprite* sprite = it->second;
        if (index >= _lengthOfString || index >= static_cast<int>(_lettersInfo.size())) {
            // The entry goes before the sprite, so the map does not point to a removed child. The
            // qualified call bypasses any override of removeChild while the map is being walked.
            it = _letters.erase(it);
            Node::removeChild(sprite, true);
            continue;
        }
        const LetterRecord& record = _lettersInfo[static_cast<size_t>(index)];
        _fontAtlas->findLetter(record.character, letterDef);
        const auto page = static_cast<size_t>(std::max(0, letterDef.page));
        TextureAtlas* atlas = page < _batchNodes.size() ? _batchNodes[page]->getTextureAtlas() : nullptr;
        sprite->setTextureAtlas(atlas);
        sprite->setTexture(_fontAtlas->pageTexture(letterDef.page));
        // A glyph without area has no quad, so its sprite is detached from the atlas.
        if (letterDef.width <= 0.0f || letterDef.height <= 0.0f) {
            sprite->setTextureAtlas(nullptr);
        } else {
            const Rect rect(letterDef.u, letterDef.v, letterDef.width, letterDef.height);
            sprite->setTextureRect(rect, false, rect.size);
            sprite->setTextureAtlas(atlas);
            sprite->setAtlasIndex(record.atlasIndex);
        }
        sprite->setPosition(letterSpritePosition(record, letterDef));
        scaleLetterSprite(sprite);
        ++it;
    }
}

// Returns the sprite for one letter, making it on first use and returning the same one after that.
// Null for system-font text, for an index out of range and for characters that have no valid
// record.
Sprite* Label::getLetter(int letterIndex)
{
    if (_systemFontDirty || _currentLabelType == LabelKind::STRING_TEXTURE) {
        return nullptr;
    }
    // The records must match the current text before the index is checked against them.
    if (_contentDirty) {
        updateContent();
    }
    if (_textSprite || !_fontAtlas || letterIndex < 0 || letterIndex >= _lengthOfString ||
        letterIndex >= static_cast<int>(_lettersInfo.size())) {
        return nullptr;
    }
    const LetterRecord& record = _lettersInfo[static_cast<size_t>(letterIndex)];
    if (!record.valid) {
        return nullptr;
    }
    auto found = _letters.find(letterIndex);
    if (found != _letters.end()) {
        return found->second;
    }

    LetterDefinition letterDef;
    _fontAtlas->findLetter(record.character, letterDef);
    LabelLetter* letter = nullptr;
    // A glyph without area, such as a space, still yields a node, just one without texture or
    // atlas.
    if (letterDef.width <= 0.0f || letterDef.height <= 0.0f) {
        letter = LabelLetter::create();
    } else {
        const auto page = static_cast<size_t>(std::max(0, letterDef.page));
        letter = LabelLetter::createWithTexture(_fontAtlas->pageTexture(letterDef.page),
                                                Rect(letterDef.u, letterDef.v, letterDef.width, letterDef.height));
        if (letter) {
            letter->setTextureAtlas(page < _batchNodes.size() ? _batchNodes[page]->getTextureAtlas() : nullptr);
            letter->setAtlasIndex(record.atlasIndex);
            letter->setPosition(letterSpritePosition(record, letterDef));
            letter->setOpacity(_realOpacity);
        }
    }
    if (!letter) {
        return nullptr;
    }
    // As a child the sprite follows the label, and the map entry lets later calls and
    // refreshLetterSprites find it.
    addChild(letter);
    _letters[letterIndex] = letter;
    return letter;
}

} // namespace fw
