// A widget that lays out styled pieces (runs of text, images, any nodes and
// forced line breaks) in rows, wrapping text to its width, and that can be
// built from a small XML markup of style tags, images, breaks and links.
//
// Each piece is a reference-counted element kept in display order. When the
// elements or the settings change, the next pass throws the old renderers
// away and makes new ones: a label per run (or per piece of a wrapped run), a
// sprite per image, the given node per custom element.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "2d/Component.h"
#include "base/Value.h"
#include "base/fwVector.h"
#include "math/Color.h"
#include "ui/Widget.h"

namespace fw {

class EventDispatcher;
class EventListenerTouchAllAtOnce;
class Label;

namespace ui {

// One piece of a rich text. Its colour and opacity go to the piece's renderer.
class RichElement : public Ref {
public:
    enum class Type {
        TEXT = 0,
        IMAGE = 1,
        CUSTOM_NODE = 2,
        NEW_LINE = 3,
    };

    RichElement() = default;
    ~RichElement() override = default;

    bool init(int tag, const Color3B& color, uint8_t opacity);
    bool equalType(Type type) const { return _kind == type; }
    Type getType() const { return _kind; }
    void setColor(const Color3B& color) { _color = color; }
    const Color3B& getColor() const { return _color; }
    void setOpacity(uint8_t opacity) { _opacity = opacity; }
    uint8_t getOpacity() const { return _opacity; }
    int getTag() const { return _tag; }

protected:
    Type _kind = Type::TEXT;
    int _tag = 0;
    Color3B _color;
    uint8_t _opacity = 255;
};

// A run of UTF-8 text in one font and style.
class RichElementText : public RichElement {
public:
    // Style bits; other bits are ignored.
    enum {
        FLAG_ITALIC = 1 << 0,
        FLAG_BOLD = 1 << 1,
        FLAG_UNDERLINE = 1 << 2,
        FLAG_STRIKETHROUGH = 1 << 3,
        FLAG_LINK = 1 << 4,
        FLAG_OUTLINE = 1 << 5,
        FLAG_SHADOW = 1 << 6,
        FLAG_GLOW = 1 << 7,
    };

    // Null only when allocation fails. The font is a TrueType file when one
    // of that name exists, else a system font name.
    static RichElementText* create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                   const std::string& fontName, float fontSize, uint32_t flags = 0,
                                   const std::string& url = "", const Color3B& outlineColor = Color3B::WHITE,
                                   int outlineSize = -1, const Color3B& shadowColor = Color3B::BLACK,
                                   const Size& shadowOffset = Size(2.0f, -2.0f), int shadowBlurRadius = 0,
                                   const Color3B& glowColor = Color3B::WHITE);
    // A script's bare element: empty text, size 12, no style.
    RichElementText() { _kind = Type::TEXT; }

    bool init(int tag, const Color3B& color, uint8_t opacity, const std::string& text, const std::string& fontName,
              float fontSize, uint32_t flags, const std::string& url, const Color3B& outlineColor = Color3B::WHITE,
              int outlineSize = -1, const Color3B& shadowColor = Color3B::BLACK,
              const Size& shadowOffset = Size(2.0f, -2.0f), int shadowBlurRadius = 0,
              const Color3B& glowColor = Color3B::WHITE);

    const std::string& getText() const { return _text; }
    const std::string& getFontName() const { return _fontName; }
    float getFontSize() const { return _fontSize; }
    uint32_t getFlags() const { return _flags; }
    const std::string& getUrl() const { return _url; }
    const Color3B& getOutlineColor() const { return _outlineColor; }
    int getOutlineSize() const { return _outlineSize; }
    const Color3B& getShadowColor() const { return _shadowColor; }
    const Size& getShadowOffset() const { return _shadowOffset; }
    int getShadowBlurRadius() const { return _shadowBlurRadius; }
    const Color3B& getGlowColor() const { return _glowColor; }

protected:
    std::string _text;
    std::string _fontName;
    float _fontSize = 12.0f;
    uint32_t _flags = 0;
    std::string _url;
    Color3B _outlineColor;
    int _outlineSize = -1;
    Color3B _shadowColor;
    Size _shadowOffset;
    int _shadowBlurRadius = 0;
    Color3B _glowColor;
};

// An image file shown through a sprite; a size of -1 keeps the natural size
// on that axis.
class RichElementImage : public RichElement {
public:
    // Null only when allocation fails.
    static RichElementImage* create(int tag, const Color3B& color, uint8_t opacity, const std::string& filePath,
                                    const std::string& url = "");
    RichElementImage() { _kind = Type::IMAGE; }

    bool init(int tag, const Color3B& color, uint8_t opacity, const std::string& filePath, const std::string& url = "");
    void setWidth(int width) { _width = width; }
    int getWidth() const { return _width; }
    void setHeight(int height) { _height = height; }
    int getHeight() const { return _height; }
    void setUrl(const std::string& url) { _url = url; }
    const std::string& getUrl() const { return _url; }
    const std::string& getFilePath() const { return _filePath; }

protected:
    std::string _filePath;
    int _width = -1;
    int _height = -1;
    std::string _url;
};

// Any node, retained while the element holds it.
class RichElementCustomNode : public RichElement {
public:
    // Null only when allocation fails.
    static RichElementCustomNode* create(int tag, const Color3B& color, uint8_t opacity, Node* customNode);
    RichElementCustomNode() { _kind = Type::CUSTOM_NODE; }
    ~RichElementCustomNode() override;

    // Replaces (and releases) a node set before.
    bool init(int tag, const Color3B& color, uint8_t opacity, Node* customNode);
    Node* getCustomNode() const { return _customNode; }

protected:
    Node* _customNode = nullptr;
};

// Ends the current row.
class RichElementNewLine : public RichElement {
public:
    // Null only when allocation fails.
    static RichElementNewLine* create(int tag, const Color3B& color, uint8_t opacity);
    RichElementNewLine() { _kind = Type::NEW_LINE; }
};

// What a tapped link is handed to.
using LinkHandler = std::function<void(const std::string& url)>;

// Watches one renderer of a rich text for touches that end on it and hands
// the link's url to the handler, once per such touch, wherever it began.
class ListenerComponent : public Component {
public:
    // The name the component is kept under on its renderer.
    static const std::string COMPONENT_NAME;

    // Autoreleased; the caller adds it to the target. The target is not
    // retained: it owns the component.
    static ListenerComponent* create(Node* target, const std::string& url, const LinkHandler& handler);
    // Removes and releases the touch listener.
    ~ListenerComponent() override;

    const std::string& getUrl() const { return _linkUrl; }
    void handleTouchesEnded(const std::vector<Touch*>& touches, Event* event);

protected:
    ListenerComponent(Node* target, const std::string& url, const LinkHandler& handler);

    Node* _target;
    std::string _linkUrl;
    LinkHandler _linkHandler;
    EventListenerTouchAllAtOnce* _touchListener = nullptr;
    // The dispatcher the listener went to, kept for its removal: renderers
    // may outlive the director that was current when they were made.
    EventDispatcher* _dispatcher = nullptr;
};

class RichText : public Widget {
public:
    // Of type int: scripts and saved defaults may hold any integer here.
    enum WrapMode : int {
        BY_WORD = 0,
        BY_CHARACTER = 1,
    };
    enum class HorizontalAlignment {
        LEFT = 0,
        CENTER = 1,
        RIGHT = 2,
    };
    enum class VerticalAlignment {
        TOP = 0,
        CENTER = 1,
        BOTTOM = 2,
    };

    // Keys of the defaults map.
    static const std::string KEY_VERTICAL_SPACE;
    static const std::string KEY_WRAP_MODE;
    static const std::string KEY_FONT_COLOR_STRING;
    static const std::string KEY_FONT_SIZE;
    static const std::string KEY_FONT_SMALL;
    static const std::string KEY_FONT_BIG;
    static const std::string KEY_FONT_FACE;
    static const std::string KEY_TEXT_BOLD;
    static const std::string KEY_TEXT_ITALIC;
    static const std::string KEY_TEXT_LINE;
    static const std::string VALUE_TEXT_LINE_NONE;
    static const std::string VALUE_TEXT_LINE_DEL;
    static const std::string VALUE_TEXT_LINE_UNDER;
    static const std::string KEY_TEXT_STYLE;
    static const std::string VALUE_TEXT_STYLE_NONE;
    static const std::string VALUE_TEXT_STYLE_OUTLINE;
    static const std::string VALUE_TEXT_STYLE_SHADOW;
    static const std::string VALUE_TEXT_STYLE_GLOW;
    static const std::string KEY_TEXT_OUTLINE_COLOR;
    static const std::string KEY_TEXT_OUTLINE_SIZE;
    static const std::string KEY_TEXT_SHADOW_COLOR;
    static const std::string KEY_TEXT_SHADOW_OFFSET_WIDTH;
    static const std::string KEY_TEXT_SHADOW_OFFSET_HEIGHT;
    static const std::string KEY_TEXT_SHADOW_BLUR_RADIUS;
    static const std::string KEY_TEXT_GLOW_COLOR;
    static const std::string KEY_URL;
    static const std::string KEY_ANCHOR_FONT_COLOR_STRING;
    static const std::string KEY_ANCHOR_TEXT_BOLD;
    static const std::string KEY_ANCHOR_TEXT_ITALIC;
    static const std::string KEY_ANCHOR_TEXT_LINE;
    static const std::string KEY_ANCHOR_TEXT_STYLE;
    static const std::string KEY_ANCHOR_TEXT_OUTLINE_COLOR;
    static const std::string KEY_ANCHOR_TEXT_OUTLINE_SIZE;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_COLOR;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS;
    static const std::string KEY_ANCHOR_TEXT_GLOW_COLOR;

    // Null when init fails.
    static RichText* create();
    // Reads the markup (wrapped in a font tag of the base face, size and
    // colour) into elements; null when the markup is not well formed.
    static RichText* createWithXML(const std::string& xml, const ValueMap& defaults = ValueMap(),
                                   const LinkHandler& handler = nullptr);
    RichText();

    bool init() override;
    // The widget's init, the defaults and the handler, then the markup.
    // False at the first syntax error; elements read before it stay.
    bool initWithXML(const std::string& xml, const ValueMap& defaults = ValueMap(),
                     const LinkHandler& handler = nullptr);
    // "RichText".
    std::string getDescription() const override;

    // ---- elements; each change reformats at the next pass. Null elements
    // and indices outside the list are ignored (with a log line).
    void pushBackElement(RichElement* element);
    // Before the element at index (0 up to the count).
    void insertElement(RichElement* element, int index);
    void removeElement(int index);
    // The first occurrence; nothing when absent.
    void removeElement(RichElement* element);
    void clearElement();
    const Vector<RichElement*>& getElements() const { return _elements; }

    // ---- formatting
    // Rebuilds the renderers when something changed since the last pass.
    void formatText();
    bool isFormatDirty() const { return _formatDirty; }
    // BY_WORD, or any other value for cutting between any characters.
    void setWrapMode(WrapMode mode);
    WrapMode getWrapMode() const;
    // Shows at the next pass that something else causes.
    void setVerticalSpace(float space);
    // Reformats.
    void setAlignment(HorizontalAlignment horizontal, VerticalAlignment vertical);
    HorizontalAlignment getHorizontalAlignment() const { return _horizontalAlignment; }
    VerticalAlignment getVerticalAlignment() const { return _verticalAlignment; }
    // Above 0.005: wraps at that width and takes the height of its rows.
    void setMaxLineWidth(float maxLineWidth);
    float getMaxLineWidth() const { return _maxLineWidth; }

    // ---- base style of markup, read at the next markup read
    void setFontColor(const std::string& color);
    std::string getFontColor();
    Color3B getFontColor3B();
    void setFontSize(float size);
    float getFontSize();
    void setFontFace(const std::string& face);
    std::string getFontFace();

    // ---- link style of markup
    void setAnchorFontColor(const std::string& color);
    std::string getAnchorFontColor();
    Color3B getAnchorFontColor3B();
    void setAnchorTextBold(bool enable);
    bool isAnchorTextBoldEnabled();
    void setAnchorTextItalic(bool enable);
    bool isAnchorTextItalicEnabled();
    void setAnchorTextDel(bool enable);
    bool isAnchorTextDelEnabled();
    void setAnchorTextUnderline(bool enable);
    bool isAnchorTextUnderlineEnabled();
    void setAnchorTextOutline(bool enable, const Color3B& outlineColor = Color3B::WHITE, int outlineSize = -1);
    bool isAnchorTextOutlineEnabled();
    Color3B getAnchorTextOutlineColor3B();
    int getAnchorTextOutlineSize();
    void setAnchorTextShadow(bool enable, const Color3B& shadowColor = Color3B::BLACK,
                             const Size& offset = Size(2.0f, -2.0f), int blurRadius = 0);
    bool isAnchorTextShadowEnabled();
    Color3B getAnchorTextShadowColor3B();
    Size getAnchorTextShadowOffset();
    int getAnchorTextShadowBlurRadius();
    void setAnchorTextGlow(bool enable, const Color3B& glowColor = Color3B::WHITE);
    bool isAnchorTextGlowEnabled();
    Color3B getAnchorTextGlowColor3B();

    // Copies the known keys that the map holds, converted to their kinds.
    void setDefaults(const ValueMap& defaults);
    // Always a new, empty map: the stored defaults are not handed out.
    ValueMap getDefaults() const { return ValueMap(); }

    // "#rgb", "#rrggbb" or "#rrggbbaa" (any first character, either case);
    // white for any other length; a component whose digits are not
    // hexadecimal, and every one after it, reads as 0.
    static Color3B color3BWithString(const std::string& color);
    static std::string stringWithColor3B(const Color3B& color);
    static std::string stringWithColor4B(const Color4B& color);

    // ---- links
    // The handler when one is set, else the application opens the url.
    void openUrl(const std::string& url);
    void setLinkHandler(const LinkHandler& handler) { _linkHandler = handler; }

    // ---- widget
    // Every element, and every renderer already made, takes the widget's
    // displayed opacity; the layout is kept.
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    // Reformats when the setting changes.
    void ignoreContentAdaptWithSize(bool ignore) override;

protected:
    ~RichText() override;

    void initRenderer() override {}
    void adaptRenderers() override { formatText(); }

private:
    // ---- formatting pass (RichTextLayout.cpp)
    void startNewRow();
    void appendToRow(Node* node);
    Label* makeRunLabel(const RichElementText* run, const std::string& text);
    void layoutTextRun(const RichElementText* run);
    // The number of characters of the run to keep on the current row. The
    // label is the run's, reused for measuring; `text` is valid UTF-8.
    size_t findWordCut(Label* label, const std::string& text, float spaceBefore, bool freshRow);
    size_t findCharacterCut(Label* label, const std::string& text, float width, float spaceLeft);
    void layoutImage(RichElementImage* element);
    void layoutNode(Node* node);
    void arrangeRows();
    void addLinkListener(Node* renderer, const std::string& url);

    // The value under the key as its kind, or the fallback when absent.
    std::string defaultString(const std::string& key, const std::string& fallback = "") const;
    float defaultFloat(const std::string& key, float fallback) const;
    int defaultInt(const std::string& key, int fallback) const;
    bool defaultBool(const std::string& key) const;
    // Stores `on` when enabling; when disabling, stores `off` only in place
    // of `on`, so turning one style off leaves another in place.
    void switchDefault(const std::string& key, bool enable, const std::string& on, const std::string& off);

    bool _formatDirty = true;
    Vector<RichElement*> _elements;
    // The rows of one formatting pass; empty between passes.
    std::vector<std::vector<Node*>> _rows;
    float _spaceLeft = 0.0f;
    ValueMap _defaultsMap;
    LinkHandler _linkHandler;
    HorizontalAlignment _horizontalAlignment = HorizontalAlignment::LEFT;
    VerticalAlignment _verticalAlignment = VerticalAlignment::CENTER;
    float _maxLineWidth = 0.0f;
};

} // namespace ui
} // namespace fw
