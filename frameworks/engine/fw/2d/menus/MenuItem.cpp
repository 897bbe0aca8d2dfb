// The base item and the label kinds (label, character-map font, system
// font).
#include "2d/menus/MenuItem.h"

#include "2d/LabelAtlas.h"
#include "2d/actions/ActionTransform.h"
#include "2d/fwProtocols.h"
#include "2d/text/Label.h"
#include "base/ScriptSupport.h"
#include "base/fwCreate.h"
#include "base/fwUTF8.h"

namespace fw {

namespace {

// Defaults for font items created later. Each item copies them in initWithString(), so a change
// here leaves existing items as they are.
int s_defaultFontSize = 32;
std::string& defaultFontName()
{
    // Built on first use, so it is ready even if another static object's constructor asks for it.
    static std::string name = "Marker Felt";
    return name;
}

} // namespace

// ---------------------------------------------------------------- MenuItem

MenuItem* MenuItem::create()
{
    // Leaves the item without a callback; activate() checks for that before calling.
    return create(nullptr);
}

MenuItem* MenuItem::create(const MenuCallback& callback)
{
    return createInitialized<MenuItem>(&MenuItem::initWithCallback, callback);
}

bool MenuItem::initWithCallback(const MenuCallback& callback)
{
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _callback = callback;
    _selected = false;
    _enabled = true;
    return true;
}

void MenuItem::activate()
{
    if (!_enabled) {
        return;
    }
    // The callback may take the item out of its menu, the last reference
    // with it; the script still has to hear about it.
    retain();
    if (_callback) {
        _callback(this);
    }
    if (_scriptType == kScriptTypeLua) {
        // Only items that belong to Lua send the event, after the C++ callback has returned, and
        // nothing is sent when there is no engine.
        if (ScriptEngineProtocol* engine = ScriptEngineManager::peekScriptEngine()) {
            // The host reads the item back as the engine object it is.
            BasicScriptData data(static_cast<Ref*>(this));
            ScriptEvent event(kMenuClickedEvent, &data);
            engine->sendEvent(&event);
        }
    }
    release();
}

void MenuItem::selected()
{
    _selected = true;
}

void MenuItem::unselected()
{
    _selected = false;
}

void MenuItem::setEnabled(bool enabled)
{
    _enabled = enabled;
}

Rect MenuItem::rect() const
{
    // The lower left corner is the position less the anchor's share of the size. At (100, 50) with
    // size 40 x 20 and anchor (0.5, 0.5) the result is (80, 40, 40, 20). Scale and rotation are
    // not taken into account.
    return Rect(_position.x - _contentSize.width * _anchorPoint.x, _position.y - _contentSize.height * _anchorPoint.y,
                _contentSize.width, _contentSize.height);
}

std::string MenuItem::getDescription() const
{
    return StringUtils::format("<MenuItem | tag = %d>", _tag);
}

// ---------------------------------------------------------------- MenuItemLabel

MenuItemLabel* MenuItemLabel::create(Node* label)
{
    return create(label, nullptr);
}

MenuItemLabel* MenuItemLabel::create(Node* label, const MenuCallback& callback)
{
    return createInitialized<MenuItemLabel>(&MenuItemLabel::initWithLabel, label, callback);
}

bool MenuItemLabel::initWithLabel(Node* label, const MenuCallback& callback)
{
    // Runs first because it marks the item enabled, the state that the colour backup below starts
    // from.
    initWithCallback(callback);
    _originalScale = 1.0f;
    // Only a starting value: setEnabled(false) replaces it with the item's colour at that moment.
    _colorBackup = Color3B(255, 255, 255);
    _disabledColor = Color3B(126, 126, 126);
    setLabel(label);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void MenuItemLabel::setLabel(Node* label)
{
    if (label == _label) {
        // Adding it again would fail and removing the "previous" one would
        // drop the node just kept.
        if (label) {
            setContentSize(label->getContentSize());
        }
        return;
    }
    if (label) {
        // With its anchor at zero the label's lower left corner sits on its position, so the label
        // fills the item's content size exactly.
        label->setAnchorPoint(Vec2::ZERO);
        setContentSize(label->getContentSize());
        addChild(label);
    }
    if (_label) {
        // _label still names the old node here and is replaced only afterwards. A null label
        // therefore just removes the old one, and the content size stays as it was.
        removeChild(_label, true);
    }
    _label = label;
}

void MenuItemLabel::setString(const std::string& text)
{
    // The cast gives null for a missing label as well as for a node that carries no text, and the
    // call then does nothing.
    if (auto* protocol = dynamic_cast<LabelProtocol*>(_label)) {
        protocol->setString(text);
        // The menu tests touches against the content size, so it has to follow the new text.
        setContentSize(_label->getContentSize());
    }
}

std::string MenuItemLabel::getString() const
{
    if (auto* protocol = dynamic_cast<LabelProtocol*>(_label)) {
        return protocol->getString();
    }
    return std::string();
}

void MenuItemLabel::activate()
{
    if (!_enabled) {
        return;
    }
    // Stops every action on the item, not just the zoom. When a menu's touch ends, unselected()
    // has just begun zooming out; this cuts it short so that the callback finds the item at its
    // resting scale.
    stopAllActions();
    setScale(_originalScale);
    MenuItem::activate();
}

void MenuItemLabel::selected()
{
    if (!_enabled) {
        return;
    }
    MenuItem::selected();
    if (Action* zoom = getActionByTag(kZoomActionTag)) {
        // Pressed again while zooming: the scale now is half way, not the
        // resting one.
        stopAction(zoom);
    } else {
        // With no zoom running, the present scale is the resting one, and both the zoom in and the
        // zoom out are measured from it.
        _originalScale = getScale();
    }
    // A resting scale of 1.5 grows to 1.8 within a tenth of a second.
    if (Action* zoomIn = ScaleTo::create(0.1f, _originalScale * 1.2f)) {
        zoomIn->setTag(kZoomActionTag);
        runAction(zoomIn);
    }
}

void MenuItemLabel::unselected()
{
    if (!_enabled) {
        return;
    }
    MenuItem::unselected();
    stopActionByTag(kZoomActionTag);
    if (Action* zoomOut = ScaleTo::create(0.1f, _originalScale)) {
        // The zoom out carries the same tag as the zoom in, so a press during either of them is
        // recognised in selected() and keeps the stored resting scale.
        zoomOut->setTag(kZoomActionTag);
        runAction(zoomOut);
    }
}

void MenuItemLabel::setEnabled(bool enabled)
{
    // Acts only on a real change. Disabling twice would otherwise save the disabled colour as the
    // backup, and enabling would no longer bring back the original.
    if (_enabled != enabled) {
        if (enabled) {
            setColor(_colorBackup);
        } else {
            _colorBackup = getColor();
            setColor(_disabledColor);
        }
    }
    // Called last, since it overwrites the _enabled flag compared above.
    MenuItem::setEnabled(enabled);
}

// ---------------------------------------------------------------- MenuItemAtlasFont

MenuItemAtlasFont* MenuItemAtlasFont::create(const std::string& value, const std::string& charMapFile, int itemWidth,
                                             int itemHeight, char startCharMap)
{
    return create(value, charMapFile, itemWidth, itemHeight, startCharMap, nullptr);
}

MenuItemAtlasFont* MenuItemAtlasFont::create(const std::string& value, const std::string& charMapFile, int itemWidth,
                                             int itemHeight, char startCharMap, const MenuCallback& callback)
{
    return createInitialized<MenuItemAtlasFont>([&](MenuItemAtlasFont* item) {
        return item->initWithString(value, charMapFile, itemWidth, itemHeight, startCharMap, callback);
    });
}

bool MenuItemAtlasFont::initWithString(const std::string& value, const std::string& charMapFile, int itemWidth,
                                       int itemHeight, char startCharMap, const MenuCallback& callback)
{
    LabelAtlas* label = LabelAtlas::create();
    // If no label could be made, the null pointer is passed on and the item is set up without one.
    if (label) {
        label->initWithString(value, charMapFile, itemWidth, itemHeight, startCharMap);
    }
    return initWithLabel(label, callback);
}

// ---------------------------------------------------------------- MenuItemFont

void MenuItemFont::setFontSize(int size)
{
    s_defaultFontSize = size;
}

int MenuItemFont::getFontSize()
{
    return s_defaultFontSize;
}

void MenuItemFont::setFontName(const std::string& name)
{
    defaultFontName() = name;
}

const std::string& MenuItemFont::getFontName()
{
    return defaultFontName();
}

MenuItemFont* MenuItemFont::create()
{
    return create("", nullptr);
}

MenuItemFont* MenuItemFont::create(const std::string& value)
{
    return create(value, nullptr);
}

MenuItemFont* MenuItemFont::create(const std::string& value, const MenuCallback& callback)
{
    return createInitialized<MenuItemFont>(&MenuItemFont::initWithString, value, callback);
}

bool MenuItemFont::initWithString(const std::string& value, const MenuCallback& callback)
{
    // The item keeps its own copies, which setFontNameObj() and setFontSizeObj() change without
    // touching the shared defaults.
    _fontName = defaultFontName();
    _fontSize = s_defaultFontSize;
    Label* label = Label::createWithSystemFont(value, _fontName, static_cast<float>(_fontSize));
    return initWithLabel(label, callback);
}

void MenuItemFont::fitLabel()
{
    // Reads _label unchecked, so callers must first make sure that there is one; both do so
    // through their cast.
    setContentSize(_label->getContentSize());
}

void MenuItemFont::setFontSizeObj(int size)
{
    _fontSize = size;
    // setLabel() accepts any node, so the label may be of another kind. The size is then stored
    // but nothing is redrawn or resized.
    if (auto* label = dynamic_cast<Label*>(_label)) {
        label->setSystemFontSize(static_cast<float>(size));
        fitLabel();
    }
}

void MenuItemFont::setFontNameObj(const std::string& name)
{
    _fontName = name;
    if (auto* label = dynamic_cast<Label*>(_label)) {
        label->setSystemFontName(name);
        // Another font changes the extent of the text, and the item's touch area has to change
        // with it.
        fitLabel();
    }
}

} // namespace fw
