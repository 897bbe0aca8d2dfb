/*
 * Builds the pieces of a rich text, keeps them in display order and stores the style settings that
 * govern them. The create functions make autoreleased elements, and RichText's list edits and
 * layout setters mostly just raise _formatDirty, leaving the rebuild to a later formatText. Most
 * style settings live in _defaultsMap under string keys, where paired setters and getters must
 * agree on the key and the value text. Tapped links run separately: a ListenerComponent on a
 * renderer tests where each touch ended and calls its own copy of the handler.
 */
#include "ui/richtext/RichText.h"

#include <cstdio>
#include <new>

#include "2d/Node.h"
#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/Touch.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "platform/ApplicationProtocol.h"
#include "platform/TextCodec.h"

namespace fw::ui {

namespace {

// Allocates, initialises and autoreleases an element; init cannot fail.
template <class T, class... Args>
T* makeElement(Args&&... args)
{
    // The lambda reports success whatever init returns, so an init that gains a way to fail would
    // go unnoticed here. For a type with no init of its own, such as RichElementNewLine, the call
    // lands on RichElement::init with its three arguments.
    return createInitialized<T>([&](T* element) {
        element->init(std::forward<Args>(args)...);
        return true;
    });
}

} // namespace

// ---------------------------------------------------------------- elements

bool RichElement::init(int tag, const Color3B& color, uint8_t opacity)
{
    // The element's kind is not set here: each subclass constructor does that, so a new element
    // type must set _kind in its constructor or it passes for TEXT.
    _tag = tag;
    _color = color;
    _opacity = opacity;
    return true;
}

// The arguments must stay in the order init declares them: several neighbours share a type (three
// colours, three strings) and would swap without a compile error.
RichElementText* RichElementText::create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                         const std::string& fontName, float fontSize, uint32_t flags,
                                         const std::string& url, const Color3B& outlineColor, int outlineSize,
                                         const Color3B& shadowColor, const Size& shadowOffset, int shadowBlurRadius,
                                         const Color3B& glowColor)
{
    return makeElement<RichElementText>(tag, color, opacity, text, fontName, fontSize, flags, url, outlineColor,
                                        outlineSize, shadowColor, shadowOffset, shadowBlurRadius, glowColor);
}

// Plain storage that may be run again on the same element, since every field is overwritten. The
// outline, shadow and glow values are kept whether or not the matching bit is set in flags, so the
// flags alone tell which of them are wanted.
bool RichElementText::init(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                           const std::string& fontName, float fontSize, uint32_t flags, const std::string& url,
                           const Color3B& outlineColor, int outlineSize, const Color3B& shadowColor,
                           const Size& shadowOffset, int shadowBlurRadius, const Color3B& glowColor)
{
    RichElement::init(tag, color, opacity);
    _text = text;
    _fontName = fontName;
    _fontSize = fontSize;
    _flags = flags;
    _url = url;
    _outlineColor = outlineColor;
    _outlineSize = outlineSize;
    _shadowColor = shadowColor;
    _shadowOffset = shadowOffset;
    _shadowBlurRadius = shadowBlurRadius;
    _glowColor = glowColor;
    return true;
}

RichElementImage* RichElementImage::create(int tag, const Color3B& color, uint8_t opacity, const std::string& filePath,
                                           const std::string& url)
{
    return makeElement<RichElementImage>(tag, color, opacity, filePath, url);
}

bool RichElementImage::init(int tag, const Color3B& color, uint8_t opacity, const std::string& filePath,
                            const std::string& url)
{
    RichElement::init(tag, color, opacity);
    _filePath = filePath;
    // Each init puts both axes back to the natural size, so setWidth and setHeight have to come
    // after it.
    _width = -1;
    _height = -1;
    _url = url;
    return true;
}

RichElementCustomNode* RichElementCustomNode::create(int tag, const Color3B& color, uint8_t opacity, Node* customNode)
{
    return makeElement<RichElementCustomNode>(tag, color, opacity, customNode);
}

// Gives back the one reference init took. The pointer is null when init never ran or was handed no
// node, hence the test.
RichElementCustomNode::~RichElementCustomNode()
{
    if (_customNode) {
        _customNode->release();
    }
}

// A null node is accepted: it drops the node held before and leaves the element empty, so users of
// getCustomNode must expect null.
bool RichElementCustomNode::init(int tag, const Color3B& color, uint8_t opacity, Node* customNode)
{
    RichElement::init(tag, color, opacity);
    // Retain first: the new node may be the one held already.
    if (customNode) {
        customNode->retain();
    }
    // With the same node passed twice, the retain above takes its count from 1 to 2 and this
    // brings it back to 1. The other order would reach 0 and free the node before it is stored
    // again.
    if (_customNode) {
        _customNode->release();
    }
    _customNode = customNode;
    return true;
}

RichElementNewLine* RichElementNewLine::create(int tag, const Color3B& color, uint8_t opacity)
{
    return makeElement<RichElementNewLine>(tag, color, opacity);
}

// ---------------------------------------------------------------- link listener

const std::string ListenerComponent::COMPONENT_NAME = "fw_ui_UIRichText_ListenerComponent";

// The constructor does the whole set-up, so the component is already registered for touches when
// this returns, even before the caller adds it to the target.
ListenerComponent* ListenerComponent::create(Node* target, const std::string& url, const LinkHandler& handler)
{
    return autoreleased(new (std::nothrow) ListenerComponent(target, url, handler));
}

ListenerComponent::ListenerComponent(Node* target, const std::string& url, const LinkHandler& handler)
    : _target(target), _linkUrl(url), _linkHandler(handler)
{
    setName(COMPONENT_NAME);
    _touchListener = EventListenerTouchAllAtOnce::create();
    // The callback holds a bare this, so the listener must be off the dispatcher before the
    // component is gone. The destructor sees to that.
    _touchListener->onTouchesEnded = [this](const std::vector<Touch*>& touches, Event* event) {
        handleTouchesEnded(touches, event);
    };
    // The component keeps its own reference, so the pointer still stands when the destructor hands
    // it to removeEventListener, whatever the dispatcher has done with the listener by then.
    _touchListener->retain();
    _dispatcher = Director::getInstance()->getEventDispatcher();
    _dispatcher->retain();
    _dispatcher->addEventListenerWithSceneGraphPriority(_touchListener, _target);
}

ListenerComponent::~ListenerComponent()
{
    // Removal comes first because it needs both objects alive. Only then are the two references
    // taken in the constructor given back.
    _dispatcher->removeEventListener(_touchListener);
    _dispatcher->release();
    _touchListener->release();
}

void ListenerComponent::handleTouchesEnded(const std::vector<Touch*>& touches, Event* event)
{
    (void)event;
    // A link without a handler is silent: nothing falls back to openUrl from here.
    if (!_linkHandler || !_target) {
        return;
    }
    // A handler may rebuild the rich text, which drops this component and
    // its renderer: keep both, and the handler and url, alive until done.
    retain();
    Node* target = _target;
    target->retain();
    const LinkHandler handler = _linkHandler;
    const std::string url = _linkUrl;
    for (Touch* touch : touches) {
        // Testing in the target's own space lets one plain rectangle from (0, 0) to the content
        // size serve however the node is moved, scaled or turned.
        const Vec2 point = target->convertToNodeSpace(touch->getLocation());
        // Read anew for each touch, because the handler called for an earlier one may have resized
        // the target.
        const Size& size = target->getContentSize();
        if (Rect(0.0f, 0.0f, size.width, size.height).containsPoint(point)) {
            handler(url);
        }
    }
    // The local pointer is used because members are best left alone from here on. The component's
    // own release comes last: it may delete this, so no member may be touched after it.
    target->release();
    release();
}

// ---------------------------------------------------------------- rich text

const std::string RichText::KEY_VERTICAL_SPACE("KEY_VERTICAL_SPACE");
const std::string RichText::KEY_WRAP_MODE("KEY_WRAP_MODE");
const std::string RichText::KEY_FONT_COLOR_STRING("KEY_FONT_COLOR_STRING");
const std::string RichText::KEY_FONT_SIZE("KEY_FONT_SIZE");
// The setDefaults table leaves out this key, KEY_FONT_BIG, the plain KEY_TEXT_ keys and KEY_URL,
// so entries under them in a caller's map are not copied.
const std::string RichText::KEY_FONT_SMALL("KEY_FONT_SMALL");
const std::string RichText::KEY_FONT_BIG("KEY_FONT_BIG");
const std::string RichText::KEY_FONT_FACE("KEY_FONT_FACE");
const std::string RichText::KEY_TEXT_BOLD("KEY_TEXT_BOLD");
const std::string RichText::KEY_TEXT_ITALIC("KEY_TEXT_ITALIC");
const std::string RichText::KEY_TEXT_LINE("KEY_TEXT_LINE");
// The line and style values are stored as text and compared whole. A stored text that matches none
// of them makes each of the matching enabled queries answer false.
const std::string RichText::VALUE_TEXT_LINE_NONE("VALUE_TEXT_LINE_NONE");
const std::string RichText::VALUE_TEXT_LINE_DEL("VALUE_TEXT_LINE_DEL");
const std::string RichText::VALUE_TEXT_LINE_UNDER("VALUE_TEXT_LINE_UNDER");
const std::string RichText::KEY_TEXT_STYLE("KEY_TEXT_STYLE");
const std::string RichText::VALUE_TEXT_STYLE_NONE("VALUE_TEXT_STYLE_NONE");
const std::string RichText::VALUE_TEXT_STYLE_OUTLINE("VALUE_TEXT_STYLE_OUTLINE");
const std::string RichText::VALUE_TEXT_STYLE_SHADOW("VALUE_TEXT_STYLE_SHADOW");
const std::string RichText::VALUE_TEXT_STYLE_GLOW("VALUE_TEXT_STYLE_GLOW");
const std::string RichText::KEY_TEXT_OUTLINE_COLOR("KEY_TEXT_OUTLINE_COLOR");
const std::string RichText::KEY_TEXT_OUTLINE_SIZE("KEY_TEXT_OUTLINE_SIZE");
const std::string RichText::KEY_TEXT_SHADOW_COLOR("KEY_TEXT_SHADOW_COLOR");
const std::string RichText::KEY_TEXT_SHADOW_OFFSET_WIDTH("KEY_TEXT_SHADOW_OFFSET_WIDTH");
const std::string RichText::KEY_TEXT_SHADOW_OFFSET_HEIGHT("KEY_TEXT_SHADOW_OFFSET_HEIGHT");
const std::string RichText::KEY_TEXT_SHADOW_BLUR_RADIUS("KEY_TEXT_SHADOW_BLUR_RADIUS");
const std::string RichText::KEY_TEXT_GLOW_COLOR("KEY_TEXT_GLOW_COLOR");
const std::string RichText::KEY_URL("KEY_URL");
const std::string RichText::KEY_ANCHOR_FONT_COLOR_STRING("KEY_ANCHOR_FONT_COLOR_STRING");
const std::string RichText::KEY_ANCHOR_TEXT_BOLD("KEY_ANCHOR_TEXT_BOLD");
const std::string RichText::KEY_ANCHOR_TEXT_ITALIC("KEY_ANCHOR_TEXT_ITALIC");
const std::string RichText::KEY_ANCHOR_TEXT_LINE("KEY_ANCHOR_TEXT_LINE");
const std::string RichText::KEY_ANCHOR_TEXT_STYLE("KEY_ANCHOR_TEXT_STYLE");
const std::string RichText::KEY_ANCHOR_TEXT_OUTLINE_COLOR("KEY_ANCHOR_TEXT_OUTLINE_COLOR");
const std::string RichText::KEY_ANCHOR_TEXT_OUTLINE_SIZE("KEY_ANCHOR_TEXT_OUTLINE_SIZE");
const std::string RichText::KEY_ANCHOR_TEXT_SHADOW_COLOR("KEY_ANCHOR_TEXT_SHADOW_COLOR");
const std::string RichText::KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH("KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH");
const std::string RichText::KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT("KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT");
const std::string RichText::KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS("KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS");
const std::string RichText::KEY_ANCHOR_TEXT_GLOW_COLOR("KEY_ANCHOR_TEXT_GLOW_COLOR");

RichText::RichText()
{
    // These entries are the starting style. The outline, shadow and glow details of links are not
    // stored here, so until they are set their getters answer with fallbacks of their own, such as
    // -1 for the outline size.
    _defaultsMap[KEY_VERTICAL_SPACE] = Value(0.0f);
    _defaultsMap[KEY_WRAP_MODE] = Value(static_cast<int>(BY_WORD));
    _defaultsMap[KEY_FONT_COLOR_STRING] = Value("#ffffff");
    _defaultsMap[KEY_FONT_SIZE] = Value(12.0f);
    _defaultsMap[KEY_FONT_FACE] = Value("Verdana");
    _defaultsMap[KEY_ANCHOR_FONT_COLOR_STRING] = Value("#0000FF");
    _defaultsMap[KEY_ANCHOR_TEXT_BOLD] = Value(false);
    _defaultsMap[KEY_ANCHOR_TEXT_ITALIC] = Value(false);
    _defaultsMap[KEY_ANCHOR_TEXT_LINE] = Value(VALUE_TEXT_LINE_NONE);
    _defaultsMap[KEY_ANCHOR_TEXT_STYLE] = Value(VALUE_TEXT_STYLE_NONE);
}

RichText::~RichText() = default;

RichText* RichText::create()
{
    return createInitialized<RichText>(&RichText::init);
}

bool RichText::init()
{
    return Widget::init();
}

std::string RichText::getDescription() const
{
    return "RichText";
}

// ---------------------------------------------------------------- element list

void RichText::pushBackElement(RichElement* element)
{
    if (!element) {
        log("RichText::pushBackElement: no element");
        return;
    }
    _elements.pushBack(element);
    _formatDirty = true;
}

void RichText::insertElement(RichElement* element, int index)
{
    // An index equal to the count is valid and appends. With three elements this accepts 0 to 3,
    // while removeElement accepts 0 to 2.
    if (!element || index < 0 || index > _elements.size()) {
        log("RichText::insertElement: no element, or index %d outside 0 to %zd", index, _elements.size());
        return;
    }
    _elements.insert(index, element);
    _formatDirty = true;
}

void RichText::removeElement(int index)
{
    if (index < 0 || index >= _elements.size()) {
        log("RichText::removeElement: index %d outside the %zd elements", index, _elements.size());
        return;
    }
    _elements.erase(index);
    _formatDirty = true;
}

void RichText::removeElement(RichElement* element)
{
    // The flag goes up even when the element is not in the list, which costs one rebuild but
    // changes nothing on screen.
    _elements.eraseObject(element);
    _formatDirty = true;
}

void RichText::clearElement()
{
    _elements.clear();
    _formatDirty = true;
}

// ---------------------------------------------------------------- settings

void RichText::setWrapMode(WrapMode mode)
{
    // Asking for the mode already in force leaves the flag alone, so repeated calls do not force a
    // rebuild.
    if (defaultInt(KEY_WRAP_MODE, BY_WORD) != static_cast<int>(mode)) {
        _defaultsMap[KEY_WRAP_MODE] = Value(static_cast<int>(mode));
        _formatDirty = true;
    }
}

RichText::WrapMode RichText::getWrapMode() const
{
    // The cast may give a value that is neither enumerator. That is well defined because WrapMode
    // has int as its fixed underlying type, so callers should test for BY_WORD and treat the rest
    // as one case.
    return static_cast<WrapMode>(defaultInt(KEY_WRAP_MODE, BY_WORD));
}

void RichText::setVerticalSpace(float space)
{
    _defaultsMap[KEY_VERTICAL_SPACE] = Value(space);
}

void RichText::setAlignment(HorizontalAlignment horizontal, VerticalAlignment vertical)
{
    _horizontalAlignment = horizontal;
    _verticalAlignment = vertical;
    _formatDirty = true;
}

void RichText::setMaxLineWidth(float maxLineWidth)
{
    _maxLineWidth = maxLineWidth;
    // A width of 300 sets the custom width to 300 and turns content adaptation off. At 0.005 or
    // below, the value is stored and a rebuild asked for, but the custom size and the adaptation
    // setting stay as they are.
    if (_maxLineWidth > 0.005f) {
        _customSize.width = _maxLineWidth;
        ignoreContentAdaptWithSize(false);
    }
    _formatDirty = true;
}

void RichText::ignoreContentAdaptWithSize(bool ignore)
{
    // The flag is raised before the base call, so a formatText reached from inside that call would
    // already see the change.
    if (_ignoreSize != ignore) {
        _formatDirty = true;
        Widget::ignoreContentAdaptWithSize(ignore);
    }
}

void RichText::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // Runs first because the lines below read _displayedOpacity, which this call brings up to
    // date.
    ProtectedNode::updateDisplayedOpacity(parentOpacity);
    // The elements take the value too, even though the renderers may be updated below, so that
    // renderers made in a later pass start from it. It replaces the opacity each element was
    // created with.
    for (RichElement* element : _elements) {
        element->setOpacity(_displayedOpacity);
    }
    // Opacity moves nothing: the renderers of the last pass take it in
    // place (each got its element's opacity, now this one), so a fade does
    // not rebuild the layout every frame.
    if (!_formatDirty) {
        // Skipped while a rebuild is pending, since these renderers are about to be replaced by
        // ones that take their opacity from the elements.
        for (Node* renderer : _protectedChildren) {
            renderer->setOpacity(_displayedOpacity);
        }
    }
}

// ---------------------------------------------------------------- defaults

std::string RichText::defaultString(const std::string& key, const std::string& fallback) const
{
    // All four readers use find because operator[] would add an empty entry for a missing key,
    // after which the key would count as present and the fallback would be lost.
    auto it = _defaultsMap.find(key);
    return it == _defaultsMap.end() ? fallback : it->second.asString();
}

float RichText::defaultFloat(const std::string& key, float fallback) const
{
    auto it = _defaultsMap.find(key);
    return it == _defaultsMap.end() ? fallback : it->second.asFloat();
}

int RichText::defaultInt(const std::string& key, int fallback) const
{
    auto it = _defaultsMap.find(key);
    return it == _defaultsMap.end() ? fallback : it->second.asInt();
}

bool RichText::defaultBool(const std::string& key) const
{
    auto it = _defaultsMap.find(key);
    return it != _defaultsMap.end() && it->second.asBool();
}

// Serves settings where several styles share one key. After setAnchorTextUnderline(true) the key
// holds VALUE_TEXT_LINE_UNDER; setAnchorTextDel(false) then finds no VALUE_TEXT_LINE_DEL there and
// changes nothing, while setAnchorTextDel(true) overwrites the underline.
void RichText::switchDefault(const std::string& key, bool enable, const std::string& on, const std::string& off)
{
    if (enable) {
        _defaultsMap[key] = Value(on);
    } else if (defaultString(key) == on) {
        _defaultsMap[key] = Value(off);
    }
}

void RichText::setFontColor(const std::string& color)
{
    // The text is stored unchecked and parsed on reading, so getFontColor returns exactly what was
    // given while getFontColor3B applies the rules of color3BWithString.
    _defaultsMap[KEY_FONT_COLOR_STRING] = Value(color);
}
std::string RichText::getFontColor()
{
    return defaultString(KEY_FONT_COLOR_STRING);
}
Color3B RichText::getFontColor3B()
{
    return color3BWithString(getFontColor());
}
void RichText::setFontSize(float size)
{
    _defaultsMap[KEY_FONT_SIZE] = Value(size);
}
float RichText::getFontSize()
{
    return defaultFloat(KEY_FONT_SIZE, 0.0f);
}
void RichText::setFontFace(const std::string& face)
{
    _defaultsMap[KEY_FONT_FACE] = Value(face);
}
std::string RichText::getFontFace()
{
    return defaultString(KEY_FONT_FACE);
}

void RichText::setAnchorFontColor(const std::string& color)
{
    _defaultsMap[KEY_ANCHOR_FONT_COLOR_STRING] = Value(color);
}
std::string RichText::getAnchorFontColor()
{
    return defaultString(KEY_ANCHOR_FONT_COLOR_STRING);
}
Color3B RichText::getAnchorFontColor3B()
{
    return color3BWithString(getAnchorFontColor());
}
void RichText::setAnchorTextBold(bool enable)
{
    _defaultsMap[KEY_ANCHOR_TEXT_BOLD] = Value(enable);
}
bool RichText::isAnchorTextBoldEnabled()
{
    return defaultBool(KEY_ANCHOR_TEXT_BOLD);
}
void RichText::setAnchorTextItalic(bool enable)
{
    _defaultsMap[KEY_ANCHOR_TEXT_ITALIC] = Value(enable);
}
bool RichText::isAnchorTextItalicEnabled()
{
    return defaultBool(KEY_ANCHOR_TEXT_ITALIC);
}

void RichText::setAnchorTextDel(bool enable)
{
    // Strikethrough and underline share this key, so a link has at most one of them and the last
    // one enabled wins.
    switchDefault(KEY_ANCHOR_TEXT_LINE, enable, VALUE_TEXT_LINE_DEL, VALUE_TEXT_LINE_NONE);
}
bool RichText::isAnchorTextDelEnabled()
{
    return defaultString(KEY_ANCHOR_TEXT_LINE) == VALUE_TEXT_LINE_DEL;
}

void RichText::setAnchorTextUnderline(bool enable)
{
    switchDefault(KEY_ANCHOR_TEXT_LINE, enable, VALUE_TEXT_LINE_UNDER, VALUE_TEXT_LINE_NONE);
}
bool RichText::isAnchorTextUnderlineEnabled()
{
    return defaultString(KEY_ANCHOR_TEXT_LINE) == VALUE_TEXT_LINE_UNDER;
}

void RichText::setAnchorTextOutline(bool enable, const Color3B& outlineColor, int outlineSize)
{
    // Outline, shadow and glow share one style key, so enabling the outline replaces either of the
    // others.
    switchDefault(KEY_ANCHOR_TEXT_STYLE, enable, VALUE_TEXT_STYLE_OUTLINE, VALUE_TEXT_STYLE_NONE);
    // The details are stored even when disabling. A call of setAnchorTextOutline(false) with its
    // default arguments therefore also resets the colour to white and the size to -1.
    _defaultsMap[KEY_ANCHOR_TEXT_OUTLINE_COLOR] = Value(stringWithColor3B(outlineColor));
    _defaultsMap[KEY_ANCHOR_TEXT_OUTLINE_SIZE] = Value(outlineSize);
}
bool RichText::isAnchorTextOutlineEnabled()
{
    return defaultString(KEY_ANCHOR_TEXT_STYLE) == VALUE_TEXT_STYLE_OUTLINE;
}
Color3B RichText::getAnchorTextOutlineColor3B()
{
    // Searched directly, so that an absent key gives a default-constructed Color3B without any
    // text being parsed.
    auto it = _defaultsMap.find(KEY_ANCHOR_TEXT_OUTLINE_COLOR);
    return it == _defaultsMap.end() ? Color3B() : color3BWithString(it->second.asString());
}
int RichText::getAnchorTextOutlineSize()
{
    return defaultInt(KEY_ANCHOR_TEXT_OUTLINE_SIZE, -1);
}

void RichText::setAnchorTextShadow(bool enable, const Color3B& shadowColor, const Size& offset, int blurRadius)
{
    switchDefault(KEY_ANCHOR_TEXT_STYLE, enable, VALUE_TEXT_STYLE_SHADOW, VALUE_TEXT_STYLE_NONE);
    _defaultsMap[KEY_ANCHOR_TEXT_SHADOW_COLOR] = Value(stringWithColor3B(shadowColor));
    // The offset is split over two float entries, which getAnchorTextShadowOffset joins again, so
    // the two keys must be written together.
    _defaultsMap[KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH] = Value(offset.width);
    _defaultsMap[KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT] = Value(offset.height);
    _defaultsMap[KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS] = Value(blurRadius);
}
bool RichText::isAnchorTextShadowEnabled()
{
    return defaultString(KEY_ANCHOR_TEXT_STYLE) == VALUE_TEXT_STYLE_SHADOW;
}
Color3B RichText::getAnchorTextShadowColor3B()
{
    auto it = _defaultsMap.find(KEY_ANCHOR_TEXT_SHADOW_COLOR);
    return it == _defaultsMap.end() ? Color3B() : color3BWithString(it->second.asString());
}
Size RichText::getAnchorTextShadowOffset()
{
    // The fallbacks repeat the default offset in the declaration of setAnchorTextShadow; change
    // them together.
    return Size(defaultFloat(KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH, 2.0f),
                defaultFloat(KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT, -2.0f));
}
int RichText::getAnchorTextShadowBlurRadius()
{
    return defaultInt(KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS, 0);
}

void RichText::setAnchorTextGlow(bool enable, const Color3B& glowColor)
{
    switchDefault(KEY_ANCHOR_TEXT_STYLE, enable, VALUE_TEXT_STYLE_GLOW, VALUE_TEXT_STYLE_NONE);
    _defaultsMap[KEY_ANCHOR_TEXT_GLOW_COLOR] = Value(stringWithColor3B(glowColor));
}
bool RichText::isAnchorTextGlowEnabled()
{
    return defaultString(KEY_ANCHOR_TEXT_STYLE) == VALUE_TEXT_STYLE_GLOW;
}
Color3B RichText::getAnchorTextGlowColor3B()
{
    auto it = _defaultsMap.find(KEY_ANCHOR_TEXT_GLOW_COLOR);
    return it == _defaultsMap.end() ? Color3B() : color3BWithString(it->second.asString());
}

// Merges the given map into the stored one: keys it lacks keep their present value, and keys
// outside the table are ignored. Each value is stored as the kind its getter expects, so an
// integer 20 under KEY_FONT_SIZE becomes the float 20.
void RichText::setDefaults(const ValueMap& defaults)
{
    enum class Kind { FLOAT, INT, STRING, BOOL };
    // Built once, on the first call, and holding pointers to the key constants instead of copies.
    // A new setting has to be listed here with its kind, or setDefaults passes over it.
    static const std::pair<const std::string*, Kind> kKeys[] = {
        {&KEY_VERTICAL_SPACE, Kind::FLOAT},
        {&KEY_WRAP_MODE, Kind::INT},
        {&KEY_FONT_COLOR_STRING, Kind::STRING},
        {&KEY_FONT_SIZE, Kind::FLOAT},
        {&KEY_FONT_FACE, Kind::STRING},
        {&KEY_ANCHOR_FONT_COLOR_STRING, Kind::STRING},
        {&KEY_ANCHOR_TEXT_BOLD, Kind::BOOL},
        {&KEY_ANCHOR_TEXT_ITALIC, Kind::BOOL},
        {&KEY_ANCHOR_TEXT_LINE, Kind::STRING},
        {&KEY_ANCHOR_TEXT_STYLE, Kind::STRING},
        {&KEY_ANCHOR_TEXT_OUTLINE_COLOR, Kind::STRING},
        {&KEY_ANCHOR_TEXT_OUTLINE_SIZE, Kind::INT},
        {&KEY_ANCHOR_TEXT_SHADOW_COLOR, Kind::STRING},
        {&KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH, Kind::FLOAT},
        {&KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT, Kind::FLOAT},
        {&KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS, Kind::INT},
        {&KEY_ANCHOR_TEXT_GLOW_COLOR, Kind::STRING},
    };
    for (const auto& [key, kind] : kKeys) {
        auto it = defaults.find(*key);
        if (it == defaults.end()) {
            continue;
        }
        const Value& value = it->second;
        switch (kind) {
        case Kind::FLOAT:
            _defaultsMap[*key] = Value(value.asFloat());
            break;
        case Kind::INT:
            // No range check: any integer given for the wrap mode is kept and comes back from
            // getWrapMode.
            _defaultsMap[*key] = Value(value.asInt());
            break;
        case Kind::STRING:
            _defaultsMap[*key] = Value(value.asString());
            break;
        case Kind::BOOL:
            _defaultsMap[*key] = Value(value.asBool());
            break;
        }
    }
}

// ---------------------------------------------------------------- colour text

Color3B RichText::color3BWithString(const std::string& color)
{
    // Hexadecimal digits per component, chosen by length alone: 4 characters mean one digit each,
    // 7 or 9 mean two. In the 9-character form the last two are never read, so alpha is dropped
    // without being checked.
    size_t digits = 0;
    switch (color.size()) {
    case 4:
        digits = 1;
        break;
    case 7:
    case 9:
        digits = 2;
        break;
    default:
        return Color3B::WHITE;
    }
    uint8_t component[3] = {0, 0, 0};
    // Skips the leading character without looking at it.
    size_t at = 1;
    for (uint8_t& out : component) {
        int value = 0;
        for (size_t i = 0; i < digits; ++i) {
            // A component is written only once all its digits are read, so a half-good one counts
            // as 0. In "#12g456" red becomes 1 * 16 + 2 = 18, then the g ends the reading and the
            // result is (18, 0, 0), though 56 would have been valid.
            const int digit = codec::hexDigitValue(color[at + i]);
            if (digit < 0) {
                // Unread components stay 0.
                return Color3B(component[0], component[1], component[2]);
            }
            value = value * 16 + digit;
        }
        // Multiplying by 17 repeats the digit, since n * 17 is n * 16 + n. So "#f80" gives 15 * 17
        // = 255, 8 * 17 = 136 and 0, the same as "#ff8800".
        out = static_cast<uint8_t>(digits == 1 ? value * 17 : value);
        at += digits;
    }
    return Color3B(component[0], component[1], component[2]);
}

std::string RichText::stringWithColor3B(const Color3B& color)
{
    // Room for the hash, six digits and the terminating zero. The two-digit padding keeps the
    // length at 7, which color3BWithString needs to read the colour back unchanged: (255, 136, 0)
    // becomes "#ff8800".
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", color.r, color.g, color.b);
    return text;
}

std::string RichText::stringWithColor4B(const Color4B& color)
{
    // Two more digits than the three-component form, so ten characters with the terminating zero.
    // Reading the result with color3BWithString loses the alpha.
    char text[10];
    std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", color.r, color.g, color.b, color.a);
    return text;
}

// ---------------------------------------------------------------- links

void RichText::openUrl(const std::string& url)
{
    // A handler takes over completely, and the application is not asked as well. With neither a
    // handler nor an application instance the url is dropped silently.
    if (_linkHandler) {
        _linkHandler(url);
    } else if (ApplicationProtocol* application = ApplicationProtocol::getInstance()) {
        application->openURL(url);
    }
}

} // namespace fw::ui
