// The engine's text node. A label shows its text in one of four ways, chosen
// by how it was given its font: TrueType glyphs rendered into a shared atlas
// (TTF), a bitmap font from a ".fnt" file (BMFont), a grid of characters in
// one image (char map), or the whole text rendered at once by the system's
// text renderer into one texture (system font). The first three lay the text
// out letter by letter into one sprite batch node per atlas page.
//
// A label is lazy: setters store values and raise a dirty flag; the layout
// runs when the label is next visited or measured.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "2d/Node.h"
#include "2d/fwProtocols.h"
#include "2d/text/TTFConfig.h"
#include "math/BlendFunc.h"
#include "math/Color.h"
#include "platform/FontDefinition.h"
#include "renderer/CustomCommand.h"
#include "renderer/QuadCommand.h"

namespace fw {

class DrawNode;
class EventListenerCustom;
class FontAtlas;
class Sprite;
class SpriteBatchNode;
class Texture2D;
class TextureAtlas;
struct LetterDefinition;

// How a label was given its font.
enum class LabelKind { TTF = 0, BMFONT = 1, CHARMAP = 2, STRING_TEXTURE = 3 };

// What a label does with text that does not fit its box.
enum class LabelOverflow { NONE = 0, CLAMP = 1, SHRINK = 2, RESIZE_HEIGHT = 3 };

// Only NORMAL, OUTLINE and GLOW are ever a label's current effect; the
// others are arguments of disableEffect.
enum class TextEffect { NORMAL = 0, OUTLINE, SHADOW, GLOW, ITALICS, BOLD, UNDERLINE, STRIKETHROUGH, ALL };

class Label : public Node, public LabelProtocol, public BlendProtocol {
public:
    // One per UTF-16 unit of the laid-out text.
    struct LetterRecord {
        char16_t character = 0;
        // The atlas knows the character; only valid letters get a quad.
        bool valid = false;
        // Top-left corner before the alignment offsets, in points.
        float positionX = 0.0f;
        float positionY = 0.0f;
        // The quad's index in its page's batch atlas, -1 when it has none.
        int atlasIndex = -1;
        int lineIndex = 0;
    };

    // An empty system-font label.
    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    // Null when the font file is missing.
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    // Null when the config gives no font.
    static Label* createWithTTF(const TTFConfig& ttfConfig, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);
    // Null when the ".fnt" file or its page cannot be read.
    static Label* createWithBMFont(const std::string& bmfontPath, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);
    static Label* createWithCharMap(const std::string& plistFile);
    static Label* createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);

    // False when the file is missing. A file that is not a font leaves an
    // empty label and answers true: scripts chain calls on the label made.
    virtual bool initWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                             const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                             TextVAlignment vAlignment = TextVAlignment::TOP);
    virtual bool initWithTTF(const TTFConfig& ttfConfig, const std::string& text,
                             TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);

    // Fonts. Each setter that asks the atlas cache resets the label and
    // answers false when no atlas comes.
    virtual bool setTTFConfig(const TTFConfig& ttfConfig);
    virtual const TTFConfig& getTTFConfig() const { return _fontConfig; }
    // A font size of 0 takes the ".fnt" file's own size.
    virtual bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2::ZERO,
                                   float fontSize = 0.0f);
    const std::string& getBMFontFilePath() const { return _bmFontPath; }
    virtual bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(const std::string& plistFile);
    virtual void setSystemFontName(const std::string& systemFont);
    virtual const std::string& getSystemFontName() const { return _systemFont; }
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const { return _systemFontSize; }
    virtual void requestSystemFontRefresh() { _systemFontDirty = true; }

    // Text.
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _utf8Text; }
    int getStringNumLines();
    int getStringLength();

    // Colours and effects.
    virtual void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    virtual void enableShadow(const Color4B& shadowColor = Color4B(0, 0, 0, 255), const Size& offset = Size(2, -2),
                              int blurRadius = 0);
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    virtual void enableGlow(const Color4B& glowColor);
    void enableItalics();
    void enableBold();
    void enableUnderline();
    void enableStrikethrough();
    virtual void disableEffect();
    virtual void disableEffect(TextEffect effect);
    bool isShadowEnabled() const { return _shadowEnabled; }
    Size getShadowOffset() const { return _shadowOffset; }
    // The blur radius is accepted and not kept.
    float getShadowBlurRadius() const { return _shadowBlurRadius; }
    Color4F getShadowColor() const { return _shadowColor4F; }
    int getOutlineSize() const { return static_cast<int>(_outlineSize); }
    TextEffect getLabelEffectType() const { return _currLabelEffect; }
    Color4F getEffectColor() const { return _effectColorF; }

    // Layout.
    void setAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    TextHAlignment getTextAlignment() const { return _hAlignment; }
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(_hAlignment, vAlignment); }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }
    void setLineBreakWithoutSpace(bool breakWithoutSpace);
    // Ignored while a box width is set.
    void setMaxLineWidth(float maxLineWidth);
    float getMaxLineWidth() const { return _maxLineWidth; }
    void setWidth(float width) { setDimensions(width, _labelHeight); }
    float getWidth() const { return _labelWidth; }
    void setHeight(float height) { setDimensions(_labelWidth, height); }
    float getHeight() const { return _labelHeight; }
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _labelDimensions; }
    void setLineHeight(float height);
    // 0 for a system-font label that has its texture.
    float getLineHeight() const;
    void setLineSpacing(float height);
    float getLineSpacing() const { return _lineSpacing; }
    void setAdditionalKerning(float space);
    float getAdditionalKerning() const { return _additionalKerning; }
    void setBMFontSize(float fontSize);
    float getBMFontSize() const { return _bmFontSize; }
    void enableWrap(bool enable);
    bool isWrapEnabled() const { return _enableWrap; }
    void setOverflow(LabelOverflow overflow);
    LabelOverflow getOverflow() const { return _overflow; }
    void setClipMarginEnabled(bool clipEnabled) { _clipEnabled = clipEnabled; }
    bool isClipMarginEnabled() const { return _clipEnabled; }

    FontAtlas* getFontAtlas() const { return _fontAtlas; }
    LabelKind getLabelKind() const { return _currentLabelType; }
    const std::vector<LetterRecord>& getLetterRecords() const { return _lettersInfo; }
    const std::vector<SpriteBatchNode*>& getBatchNodes() const { return _batchNodes; }
    // The sprite of the system-font text, when there is one.
    Sprite* getTextSprite() const { return _textSprite; }
    Sprite* getShadowSprite() const { return _shadowNode; }
    DrawNode* getUnderlineNode() const { return _underlineNode; }

    // Rebuilds a dirty label now.
    virtual void updateContent();
    // The sprite of one letter (kept in step with the text); null for a
    // letter that is not shown or a system-font label.
    virtual Sprite* getLetter(int letterIndex);

    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // Takes a system-font style: font, size, alignments, box, colour, stroke
    // and shadow. The kind of label is not changed.
    virtual void applyFontDefinition(const FontDefinition& textDefinition);

    // Node.
    std::string getDescription() const override;
    void setGlobalZOrder(float globalZOrder) override;
    // Lays the text out first when it is dirty.
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    using Node::removeChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;

    Label(TextHAlignment hAlignment = TextHAlignment::LEFT, TextVAlignment vAlignment = TextVAlignment::TOP);

protected:
    // The older system-font wrapper reads its inner label's style.
    friend class LabelTTF;

    ~Label() override;

    void updateColor() override;

    virtual void bindFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled = false, bool useA8Shader = false);
    virtual bool layoutText();
    virtual void chooseShaderProgram();

    // The label as new: no font, no text, every setting at its default.
    void reset();
    // Hands the atlas back and drops the batch nodes.
    void releaseFontAtlas();
    void clearBatchNodes();
    bool applyTTFConfig(const TTFConfig& ttfConfig);
    // Shows the text in `atlas` as a font of that kind; with no atlas (the
    // font did not load) the label is reset instead and the answer is false.
    bool useFontAtlas(FontAtlas* atlas, LabelKind kind, bool distanceFieldEnabled = false, bool useA8Shader = false);
    void restoreBaseFontSize();
    void restoreFontSizeIfShrunk();
    float currentFontSize() const;
    void markDirty() { _contentDirty = true; }

    // Layout steps.
    void loadKerningTable();
    using TokenRule = int (Label::*)(const std::u16string& text, int start, int length) const;
    void wrapLines(TokenRule rule);
    void wrapLines();
    int wordTokenLength(const std::u16string& text, int start, int length) const;
    int charTokenLength(const std::u16string& text, int start, int length) const { return 1; }
    void computeBMFontScale();
    void computeLineOffsets();
    bool overflowsVertically() const;
    bool overflowsHorizontally() const;
    using OverflowTest = bool (Label::*)() const;
    void shrinkToFit(OverflowTest test);
    void applyFontSize(float fontSize);
    bool rebuildQuads();
    void scaleLetterSprite(Sprite* sprite) const;
    void refreshLetterSprites();
    void recordLetter(int index, char16_t character, const LetterDefinition& definition, float x, float y,
                      int lineIndex);
    void recordPlaceholder(int index, char16_t character);
    Vec2 letterSpritePosition(const LetterRecord& record, const LetterDefinition& definition) const;
    void drawUnderline();
    void removeUnderline();

    // Rendering steps.
    // The state that draws this label's plain TrueType text through the
    // renderer's batches (vertices in world space, the text colour a uniform
    // of a state shared by every label of that colour); null when the label
    // has an effect, a program of its own, or no such state can be had.
    GLProgramState* batchedProgramState() const;
    // One quad command per atlas page, in page order.
    void drawBatched(Renderer* renderer, GLProgramState* state, const Mat4& transform, uint32_t flags);
    // Whether this page's quads, drawn with a projection-only program, may
    // be sampled nearest where they land one texel to one pixel (see
    // TrianglesCommand::setTexelAligned).
    bool pageTexelAligned(const TextureAtlas* atlas) const;
    void drawLetters();
    void drawShadowPass(const Color4F& color);
    FontDefinition makeFontDefinition() const;
    void buildSystemFontSprite(const FontDefinition& definition);
    void buildSystemFontShadow(const FontDefinition& definition);
    void onPurgeAtlas(FontAtlas* atlas);
    void onResetAtlas(FontAtlas* atlas);

    LabelKind _currentLabelType = LabelKind::STRING_TEXTURE;
    bool _contentDirty = false;
    std::u16string _utf16Text;
    // The conversion's target, swapped with the text: both keep their room.
    std::u16string _utf16Scratch;
    std::string _utf8Text;
    int _numberOfLines = 0;
    std::string _bmFontPath;
    Vec2 _bmFontImageOffset;
    TTFConfig _fontConfig;
    float _outlineSize = 0.0f;
    bool _systemFontDirty = false;
    std::string _systemFont = "Helvetica";
    float _systemFontSize = 12.0f;
    Sprite* _textSprite = nullptr;
    Sprite* _shadowNode = nullptr;
    FontAtlas* _fontAtlas = nullptr;
    // Set when the purge event took the atlas back: the pointer stays only
    // to recognise the reset event that follows.
    bool _fontAtlasGivenBack = false;
    std::vector<SpriteBatchNode*> _batchNodes;
    std::vector<LetterRecord> _lettersInfo;
    Sprite* _reusedLetter = nullptr;
    Rect _reusedRect;
    int _lengthOfString = 0;
    float _lineHeight = 0.0f;
    float _lineSpacing = 0.0f;
    float _additionalKerning = 0.0f;
    // Entry k: the kerning before letter k; empty when the font has none.
    std::vector<int> _horizontalKernings;
    bool _lineBreakWithoutSpaces = false;
    float _maxLineWidth = 0.0f;
    Size _labelDimensions;
    float _labelWidth = 0.0f;
    float _labelHeight = 0.0f;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    float _textDesiredHeight = 0.0f;
    std::vector<float> _linesWidth;
    std::vector<float> _linesOffsetX;
    float _letterOffsetY = 0.0f;
    float _tailoredTopY = 0.0f;
    float _tailoredBottomY = 0.0f;

    TextEffect _currLabelEffect = TextEffect::NORMAL;
    Color4F _effectColorF{0.0f, 0.0f, 0.0f, 1.0f};
    Color4B _textColor{255, 255, 255, 255};
    Color4F _textColorF{1.0f, 1.0f, 1.0f, 1.0f};

    QuadCommand _quadCommand;
    // The batched draw's commands for pages after the first (which uses
    // _quadCommand); kept, so a steady frame makes none.
    std::vector<std::unique_ptr<QuadCommand>> _pageCommands;
    CustomCommand _customCommand;
    // What the custom command draws with, from the last draw.
    Mat4 _drawTransform;
    Mat4 _shadowTransform;
    int _uniformEffectColor = -1;
    int _uniformEffectType = -1;
    int _uniformTextColor = -1;
    bool _useDistanceField = false;
    bool _useA8Shader = false;

    bool _shadowDirty = false;
    bool _shadowEnabled = false;
    Size _shadowOffset;
    Color4F _shadowColor4F{0.0f, 0.0f, 0.0f, 1.0f};
    Color3B _shadowColor3B{0, 0, 0};
    uint8_t _shadowOpacity = 0;
    float _shadowBlurRadius = 0.0f;

    bool _clipEnabled = false;
    bool _blendFuncDirty = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _insideBounds = true;
    // Every glyph quad of every page, as the layout placed it, sits on its
    // page's texel grid (QuadCommand::quadsOnTexelGrid).
    bool _glyphsOnTexelGrid = false;
    bool _isOpacityModifyRGB = false;
    std::unordered_map<int, Sprite*> _letters;
    EventListenerCustom* _purgeTextureListener = nullptr;
    EventListenerCustom* _resetTextureListener = nullptr;
    bool _enableWrap = true;
    float _bmFontSize = -1.0f;
    float _bmfontScale = 1.0f;
    LabelOverflow _overflow = LabelOverflow::NONE;
    float _originalFontSize = 0.0f;
    bool _boldEnabled = false;
    DrawNode* _underlineNode = nullptr;
    bool _strikethroughEnabled = false;

private:
    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;
};

} // namespace fw
