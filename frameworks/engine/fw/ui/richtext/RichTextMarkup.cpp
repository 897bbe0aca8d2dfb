// The rich text's markup: a small XML dialect of style tags, images, line
// breaks and links, read by the streaming XML parser into elements.
#include <functional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/fwCreate.h"
#include "platform/SAXParser.h"
#include "ui/richtext/RichText.h"

namespace fw::ui {

namespace {

// A tag turns its attributes into style keys of RichText and, for the tags
// that stand for a piece, an element (autoreleased).
using TagHandler = std::function<std::pair<ValueMap, RichElement*>(const ValueMap& attributes)>;

// Ties a tag's name to its handler and to whether it takes part in the style stack. The start and
// end callbacks read the same flag, so a tag that pushes an entry at its start has exactly that
// entry popped at its end.
struct TagEntry {
    // The tag's end pops the style its start pushed.
    bool fontStyle = false;
    // The keys it returns are used only when `fontStyle` is set, while a non-null element is added
    // in either case.
    TagHandler handler;
};

// Copies the attribute under `name` to `key`, when present.
void copyAttribute(const ValueMap& attributes, const char* name, const std::string& key, ValueMap& out)
{
    // An absent attribute leaves no key behind, which pushStyle reads as "not given by this tag";
    // storing an empty value instead would count as given. A key already in `out` is overwritten.
    auto it = attributes.find(name);
    if (it != attributes.end()) {
        out[key] = it->second;
    }
}

// The null element makes startElement stop once the style is pushed, so a style tag adds nothing
// to the rich text by itself.
std::pair<ValueMap, RichElement*> styleOnly(ValueMap&& keys)
{
    return {std::move(keys), nullptr};
}

// The built-in tags, the same for every rich text.
const std::unordered_map<std::string, TagEntry>& tagRegistry()
{
    // Built once, on the first call, and constant afterwards, so the references and iterators that
    // the callbacks take into it stay valid.
    static const std::unordered_map<std::string, TagEntry> registry = [] {
        std::unordered_map<std::string, TagEntry> tags;
        auto registerTag = [&](const std::string& name, bool fontStyle, TagHandler handler) {
            tags[name] = TagEntry{fontStyle, std::move(handler)};
        };
        // A style tag whose keys are the fixed ones plus the attributes it
        // names (attribute, key), where present.
        using AttributeKeys = std::vector<std::pair<const char*, std::string>>;
        auto attributeTag = [&](const std::string& name, const ValueMap& fixed, const AttributeKeys& copied) {
            // The handler is stored in the registry and runs long after this call has returned, so
            // it captures `fixed` and `copied` by value; references would point at the temporaries
            // of the registration lines. The attribute names are string literals and need no copy.
            registerTag(name, true, [fixed, copied](const ValueMap& attributes) {
                // An outline tag with color and size attributes gives three keys: the fixed text
                // style plus the outline's colour and size. Without attributes the fixed key alone
                // remains, which still selects the effect.
                ValueMap keys = fixed;
                for (const auto& [attribute, key] : copied) {
                    copyAttribute(attributes, attribute, key, keys);
                }
                return styleOnly(std::move(keys));
            });
        };
        // The same attribute name can feed different keys: "color" here sets the text's colour,
        // while on outline, shadow and glow it sets only the effect's colour.
        attributeTag("font", {},
                     {{"size", RichText::KEY_FONT_SIZE},
                      {"color", RichText::KEY_FONT_COLOR_STRING},
                      {"face", RichText::KEY_FONT_FACE}});
        auto flagTag = [&](const std::string& name, const std::string& key, const Value& value) {
            registerTag(name, true, [key, value](const ValueMap&) { return styleOnly(ValueMap{{key, value}}); });
        };
        flagTag("b", RichText::KEY_TEXT_BOLD, Value(true));
        flagTag("i", RichText::KEY_TEXT_ITALIC, Value(true));
        // This tag and "u" share one key and differ in its value. Nested, they still give both
        // lines, because each pushes an entry of its own and currentStyle gathers the lines of all
        // entries.
        flagTag("del", RichText::KEY_TEXT_LINE, Value(RichText::VALUE_TEXT_LINE_DEL));
        flagTag("u", RichText::KEY_TEXT_LINE, Value(RichText::VALUE_TEXT_LINE_UNDER));
        // For the bold, italic, small and big keys pushStyle tests only that the key is present;
        // the value is not looked at.
        flagTag("small", RichText::KEY_FONT_SMALL, Value(true));
        flagTag("big", RichText::KEY_FONT_BIG, Value(true));
        registerTag("img", false, [](const ValueMap& attributes) -> std::pair<ValueMap, RichElement*> {
            auto source = attributes.find("src");
            // An image without a source gives no element, and since the tag pushes no style
            // either, it leaves no trace.
            if (source == attributes.end() || source->second.asString().empty()) {
                return {ValueMap(), nullptr};
            }
            // The white colour and the empty link are placeholders: startElement replaces both
            // with those of the enclosing style tags. The opacity stays at 255.
            RichElementImage* image = RichElementImage::create(0, Color3B::WHITE, 255, source->second.asString(), "");
            if (image) {
                auto size = [&](const char* name) {
                    auto it = attributes.find(name);
                    return it == attributes.end() ? -1 : it->second.asInt();
                };
                const int height = size("height");
                const int width = size("width");
                // Absent attributes arrive here as -1, and like any negative number they leave the
                // element's own value alone. Zero counts as given.
                if (height >= 0) {
                    image->setHeight(height);
                }
                if (width >= 0) {
                    image->setWidth(width);
                }
            }
            return {ValueMap(), image};
        });
        // Without an href the tag pushes an entry with no link, and the link style is not applied;
        // the end tag still has its entry to pop.
        attributeTag("a", {}, {{"href", RichText::KEY_URL}});
        registerTag("br", false, [](const ValueMap&) -> std::pair<ValueMap, RichElement*> {
            return {ValueMap(), RichElementNewLine::create(0, Color3B::WHITE, 255)};
        });
        attributeTag("outline", {{RichText::KEY_TEXT_STYLE, Value(RichText::VALUE_TEXT_STYLE_OUTLINE)}},
                     {{"color", RichText::KEY_TEXT_OUTLINE_COLOR}, {"size", RichText::KEY_TEXT_OUTLINE_SIZE}});
        attributeTag("shadow", {{RichText::KEY_TEXT_STYLE, Value(RichText::VALUE_TEXT_STYLE_SHADOW)}},
                     {{"color", RichText::KEY_TEXT_SHADOW_COLOR},
                      {"offsetWidth", RichText::KEY_TEXT_SHADOW_OFFSET_WIDTH},
                      {"offsetHeight", RichText::KEY_TEXT_SHADOW_OFFSET_HEIGHT},
                      {"blurRadius", RichText::KEY_TEXT_SHADOW_BLUR_RADIUS}});
        attributeTag("glow", {{RichText::KEY_TEXT_STYLE, Value(RichText::VALUE_TEXT_STYLE_GLOW)}},
                     {{"color", RichText::KEY_TEXT_GLOW_COLOR}});
        return tags;
    }();
    return registry;
}

// The style one open style tag gives; unset fields leave the outer tags'.
struct StyleEntry {
    // An entry holds one line style and one effect. Combinations such as underline with
    // strikethrough come from several open entries, not from a single one.
    enum class LineStyle { NONE = 0, UNDERLINE = 1, STRIKETHROUGH = 2 };
    enum class TextEffect { NONE = 0, OUTLINE = 1, SHADOW = 2, GLOW = 3 };

    // Empty means not given, for the face and the link alike, so a face attribute with an empty
    // value falls back to the outer tag's face.
    std::string face;
    std::string url;
    // -1 marks a size this tag does not give; currentFontSize then looks further out.
    float fontSize = -1.0f;
    Color3B color;
    // Needed because every colour is a valid one: no value of `color` could stand for "not given".
    bool hasColor = false;
    bool bold = false;
    bool italic = false;
    LineStyle line = LineStyle::NONE;
    TextEffect effect = TextEffect::NONE;
    Color3B outlineColor;
    int outlineSize = -1;
    Color3B shadowColor;
    Size shadowOffset;
    int shadowBlurRadius = 0;
    Color3B glowColor;
};

// Reads one markup text into a rich text's elements; lives for one read.
class MyXMLVisitor : public SAXDelegator {
public:
    // The visitor keeps a plain pointer and does not own the rich text, which has to outlive it;
    // initWithXML ensures this by passing itself to a local visitor.
    explicit MyXMLVisitor(RichText* richText) : _richText(richText) {}

    void startElement(void* ctx, const char* name, const char** atts) override;
    void endElement(void* ctx, const char* name) override;
    void textHandler(void* ctx, const char* s, size_t len) override;

private:
    // The whole stack resolved, innermost first.
    struct Style {
        // These values hold where no open tag gives one. The font tag that initWithXML wraps
        // around the text normally supplies face, size and colour, so those three are a last
        // resort.
        Color3B color = Color3B::WHITE;
        std::string face = "fonts/Marker Felt.ttf";
        float fontSize = 12.0f;
        bool italic = false;
        bool bold = false;
        bool underline = false;
        bool strikethrough = false;
        std::string url;
        bool outline = false;
        Color3B outlineColor = Color3B::WHITE;
        int outlineSize = -1;
        bool shadow = false;
        Color3B shadowColor = Color3B::BLACK;
        Size shadowOffset = Size(2.0f, -2.0f);
        int shadowBlurRadius = 0;
        bool glow = false;
        Color3B glowColor = Color3B::WHITE;
    };

    Style currentStyle() const;
    float currentFontSize() const;
    void pushStyle(const ValueMap& keys);

    // The innermost open tag is at the back, so lookups run in reverse and the first hit is the
    // nearest tag's.
    std::vector<StyleEntry> _styleStack;
    RichText* _richText;
};

// pushStyle also calls this before its new entry is on the stack, and so gets the size of the
// enclosing tags.
float MyXMLVisitor::currentFontSize() const
{
    for (auto it = _styleStack.rbegin(); it != _styleStack.rend(); ++it) {
        // An exact comparison works here because the unset mark is stored as this very constant
        // and never computed.
        if (it->fontSize != -1.0f) {
            return it->fontSize;
        }
    }
    return 12.0f;
}

// Resolves in two ways: colour, face, link, size and each effect come from the nearest entry that
// has them, while bold, italic and the line styles add up over the whole stack. An inner tag can
// therefore change the colour but cannot switch off an outer bold.
MyXMLVisitor::Style MyXMLVisitor::currentStyle() const
{
    Style style;
    style.fontSize = currentFontSize();
    bool colorFound = false;
    bool faceFound = false;
    bool urlFound = false;
    for (auto it = _styleStack.rbegin(); it != _styleStack.rend(); ++it) {
        const StyleEntry& entry = *it;
        if (!colorFound && entry.hasColor) {
            style.color = entry.color;
            colorFound = true;
        }
        if (!faceFound && !entry.face.empty()) {
            style.face = entry.face;
            faceFound = true;
        }
        if (!urlFound && !entry.url.empty()) {
            style.url = entry.url;
            urlFound = true;
        }
        style.italic = style.italic || entry.italic;
        style.bold = style.bold || entry.bold;
        style.underline = style.underline || entry.line == StyleEntry::LineStyle::UNDERLINE;
        style.strikethrough = style.strikethrough || entry.line == StyleEntry::LineStyle::STRIKETHROUGH;
        // The effects resolve apart, so that nested ones combine.
        if (!style.outline && entry.effect == StyleEntry::TextEffect::OUTLINE) {
            // The colour and size are taken together from the nearest outline entry, and the flag
            // then shuts out the outer ones, so two nested outlines are not mixed. Shadow and glow
            // follow the same pattern.
            style.outline = true;
            style.outlineColor = entry.outlineColor;
            style.outlineSize = entry.outlineSize;
        }
        if (!style.shadow && entry.effect == StyleEntry::TextEffect::SHADOW) {
            style.shadow = true;
            style.shadowColor = entry.shadowColor;
            style.shadowOffset = entry.shadowOffset;
            style.shadowBlurRadius = entry.shadowBlurRadius;
        }
        if (!style.glow && entry.effect == StyleEntry::TextEffect::GLOW) {
            style.glow = true;
            style.glowColor = entry.glowColor;
        }
    }
    return style;
}

// Turns one tag's keys into one stack entry. It pushes even when `keys` is empty, because
// endElement pops for every style tag. The blocks run in a fixed order, and a later one overwrites
// what an earlier one set in the same field.
void MyXMLVisitor::pushStyle(const ValueMap& keys)
{
    StyleEntry entry;
    auto has = [&](const std::string& key) { return keys.find(key) != keys.end(); };
    // `at` throws for a missing key, so each use is preceded by a `has` test.
    auto text = [&](const std::string& key) { return keys.at(key).asString(); };
    // A colour or a whole number the keys may give; absent, `out` stays.
    auto readColor = [&](const std::string& key, Color3B& out) {
        if (has(key)) {
            out = RichText::color3BWithString(text(key));
        }
    };
    auto readInt = [&](const std::string& key, int& out) {
        if (has(key)) {
            out = keys.at(key).asInt();
        }
    };
    if (has(RichText::KEY_FONT_SIZE)) {
        entry.fontSize = keys.at(RichText::KEY_FONT_SIZE).asFloat();
    }
    if (has(RichText::KEY_FONT_SMALL)) {
        // Relative to the enclosing size, so nesting compounds: inside size 20 one small tag gives
        // 16 and a second 12.8. A big tag inside the first gives 16 * 1.25 = 20 again, as the two
        // factors cancel out.
        entry.fontSize = currentFontSize() * 0.8f;
    }
    if (has(RichText::KEY_FONT_BIG)) {
        entry.fontSize = currentFontSize() * 1.25f;
    }
    if (has(RichText::KEY_FONT_COLOR_STRING)) {
        entry.color = RichText::color3BWithString(text(RichText::KEY_FONT_COLOR_STRING));
        entry.hasColor = true;
    }
    if (has(RichText::KEY_FONT_FACE)) {
        entry.face = text(RichText::KEY_FONT_FACE);
    }
    entry.bold = has(RichText::KEY_TEXT_BOLD);
    entry.italic = has(RichText::KEY_TEXT_ITALIC);
    if (has(RichText::KEY_TEXT_LINE)) {
        const std::string line = text(RichText::KEY_TEXT_LINE);
        if (line == RichText::VALUE_TEXT_LINE_DEL) {
            entry.line = StyleEntry::LineStyle::STRIKETHROUGH;
        } else if (line == RichText::VALUE_TEXT_LINE_UNDER) {
            entry.line = StyleEntry::LineStyle::UNDERLINE;
        }
    }
    if (has(RichText::KEY_URL)) {
        // A link takes the rich text's link style.
        entry.url = text(RichText::KEY_URL);
        // The link's colour sits in the link's own entry: it replaces the colour of tags around
        // the link, while a font tag with a colour inside the link is nearer to the text and wins.
        entry.color = _richText->getAnchorFontColor3B();
        entry.hasColor = true;
        entry.bold = entry.bold || _richText->isAnchorTextBoldEnabled();
        entry.italic = entry.italic || _richText->isAnchorTextItalicEnabled();
        // Both settings write the one line field, so with both enabled the strikethrough, tested
        // last, is the one that stays.
        if (_richText->isAnchorTextUnderlineEnabled()) {
            entry.line = StyleEntry::LineStyle::UNDERLINE;
        }
        if (_richText->isAnchorTextDelEnabled()) {
            entry.line = StyleEntry::LineStyle::STRIKETHROUGH;
        }
        // The three effects also share one field: of those enabled, the last in the order outline,
        // shadow, glow takes effect.
        if (_richText->isAnchorTextOutlineEnabled()) {
            entry.effect = StyleEntry::TextEffect::OUTLINE;
            entry.outlineColor = _richText->getAnchorTextOutlineColor3B();
            entry.outlineSize = _richText->getAnchorTextOutlineSize();
        }
        if (_richText->isAnchorTextShadowEnabled()) {
            entry.effect = StyleEntry::TextEffect::SHADOW;
            entry.shadowColor = _richText->getAnchorTextShadowColor3B();
            entry.shadowOffset = _richText->getAnchorTextShadowOffset();
            entry.shadowBlurRadius = _richText->getAnchorTextShadowBlurRadius();
        }
        if (_richText->isAnchorTextGlowEnabled()) {
            entry.effect = StyleEntry::TextEffect::GLOW;
            entry.glowColor = _richText->getAnchorTextGlowColor3B();
        }
    }
    if (has(RichText::KEY_TEXT_STYLE)) {
        const std::string style = text(RichText::KEY_TEXT_STYLE);
        if (style == RichText::VALUE_TEXT_STYLE_OUTLINE) {
            entry.effect = StyleEntry::TextEffect::OUTLINE;
            readColor(RichText::KEY_TEXT_OUTLINE_COLOR, entry.outlineColor);
            readInt(RichText::KEY_TEXT_OUTLINE_SIZE, entry.outlineSize);
        } else if (style == RichText::VALUE_TEXT_STYLE_SHADOW) {
            entry.effect = StyleEntry::TextEffect::SHADOW;
            readColor(RichText::KEY_TEXT_SHADOW_COLOR, entry.shadowColor);
            // The offset is read only as a pair; a tag that gives just one of the two attributes
            // leaves the entry's offset as it was.
            if (has(RichText::KEY_TEXT_SHADOW_OFFSET_WIDTH) && has(RichText::KEY_TEXT_SHADOW_OFFSET_HEIGHT)) {
                entry.shadowOffset = Size(keys.at(RichText::KEY_TEXT_SHADOW_OFFSET_WIDTH).asFloat(),
                                          keys.at(RichText::KEY_TEXT_SHADOW_OFFSET_HEIGHT).asFloat());
            }
            readInt(RichText::KEY_TEXT_SHADOW_BLUR_RADIUS, entry.shadowBlurRadius);
        } else if (style == RichText::VALUE_TEXT_STYLE_GLOW) {
            entry.effect = StyleEntry::TextEffect::GLOW;
            readColor(RichText::KEY_TEXT_GLOW_COLOR, entry.glowColor);
        }
    }
    // Pushing comes last, since the relative sizes above must be computed from the enclosing tags
    // alone.
    _styleStack.push_back(std::move(entry));
}

// Runs the tag's handler, pushes its style and then adds its element, if there is one. That order
// means an element is styled by a stack that is already up to date.
void MyXMLVisitor::startElement(void*, const char* name, const char** atts)
{
    const auto& registry = tagRegistry();
    auto tag = registry.find(name);
    // An unknown tag is skipped here and in endElement alike, so the stack stays balanced and the
    // text inside it is still added, in the style of the tags around it.
    if (tag == registry.end() || !tag->second.handler) {
        return;
    }
    ValueMap attributes;
    // `atts` alternates names and values and ends with a null name, hence the step of two; the
    // pointer itself may be null for a tag without attributes.
    for (size_t i = 0; atts && atts[i]; i += 2) {
        if (atts[i + 1]) {
            attributes[atts[i]] = Value(atts[i + 1]);
        }
    }
    auto [keys, element] = tag->second.handler(attributes);
    if (tag->second.fontStyle) {
        pushStyle(keys);
    }
    if (!element) {
        return;
    }
    // Break and image tags push no style, so the current style here is that of the tags around
    // them.
    if (element->equalType(RichElement::Type::NEW_LINE)) {
        element->setColor(currentStyle().color);
    } else if (element->equalType(RichElement::Type::IMAGE)) {
        const Style style = currentStyle();
        element->setColor(style.color);
        // This is how an image inside a link tag becomes a link; outside of one the address is
        // empty. The cast relies on the type test just above.
        static_cast<RichElementImage*>(element)->setUrl(style.url);
    }
    _richText->pushBackElement(element);
}

// Pops the top entry without comparing it to `name`, so it depends on end tags arriving in the
// reverse order of their starts. The emptiness test matters because pop_back on an empty vector is
// undefined.
void MyXMLVisitor::endElement(void*, const char* name)
{
    const auto& registry = tagRegistry();
    auto tag = registry.find(name);
    if (tag != registry.end() && tag->second.fontStyle && !_styleStack.empty()) {
        _styleStack.pop_back();
    }
}

// Each call adds one text element carrying the fully resolved style, so later pushes and pops do
// not affect text already added.
void MyXMLVisitor::textHandler(void*, const char* s, size_t len)
{
    const Style style = currentStyle();
    uint32_t flags = 0;
    flags |= style.italic ? RichElementText::FLAG_ITALIC : 0;
    flags |= style.bold ? RichElementText::FLAG_BOLD : 0;
    flags |= style.underline ? RichElementText::FLAG_UNDERLINE : 0;
    flags |= style.strikethrough ? RichElementText::FLAG_STRIKETHROUGH : 0;
    // An href that is present but empty still gives the text the link style through pushStyle, but
    // no link flag, and layout then attaches no listener.
    flags |= style.url.empty() ? 0 : RichElementText::FLAG_LINK;
    flags |= style.outline ? RichElementText::FLAG_OUTLINE : 0;
    flags |= style.shadow ? RichElementText::FLAG_SHADOW : 0;
    flags |= style.glow ? RichElementText::FLAG_GLOW : 0;
    // The effect parameters are passed whether or not their effect is on; makeRunLabel reads them
    // only under the matching flag. The string is built from pointer and length, so `s` need not
    // end in a null.
    _richText->pushBackElement(RichElementText::create(
        0, style.color, 255, std::string(s, len), style.face, style.fontSize, flags, style.url, style.outlineColor,
        style.outlineSize, style.shadowColor, style.shadowOffset, style.shadowBlurRadius, style.glowColor));
}

} // namespace

RichText* RichText::createWithXML(const std::string& xml, const ValueMap& defaults, const LinkHandler& handler)
{
    return createInitialized<RichText>(&RichText::initWithXML, xml, defaults, handler);
}

bool RichText::initWithXML(const std::string& xml, const ValueMap& defaults, const LinkHandler& handler)
{
    if (!Widget::init()) {
        return false;
    }
    // Defaults come before the markup is built and parsed, so that the font getters below and the
    // link style getters pushStyle calls during the parse can reflect them.
    setDefaults(defaults);
    setLinkHandler(handler);

    std::ostringstream size;
    // Streaming the number keeps it short: 12.0 is written as 12 and 12.5 as 12.5.
    size << getFontSize();
    // The base style goes in as written: the caller's defaults are markup of
    // the same caller, so a face with a double quote makes the text unreadable.
    std::string markup =
        "<font face=\"" + getFontFace() + "\" size=\"" + size.str() + "\" color=\"" + getFontColor() + "\">";
    // The wrapper also supplies the single root element that XML requires, so the caller may pass
    // plain text or several tags side by side.
    markup += xml;
    markup += "</font>";

    // Declared before the parser, which is handed its address, so the visitor is destroyed after
    // it.
    MyXMLVisitor visitor(this);
    SAXParser parser;
    parser.setDelegator(&visitor);
    // The parser gets this function's own buffer, never the caller's `xml`. Its result becomes
    // that of the initialisation, so markup that cannot be parsed makes it fail.
    return parser.parseIntrusive(markup);
}

} // namespace fw::ui
