/*
 * Draws a button from per-state tables and turns touches into control events. The setters fill the
 * tables for titles, colours, labels and backgrounds; needsLayout picks the entries for _state,
 * makes them the current label and background, and sizes and centres everything. Touch handlers
 * update _isPushed and the highlight, which changes _state, lays out and zooms, and then send the
 * matching event. Layout does nothing until initWithLabelAndBackgroundSprite, which every init
 * variant ends in, has set _parentInited.
 */
#include "extensions/controls/ControlButton.h"

#include <new>

#include "2d/actions/ActionTransform.h"
#include "2d/fwProtocols.h"
#include "2d/text/Label.h"
#include "base/fwCreate.h"
#include "extensions/controls/ControlUtils.h"
#include "ui/Scale9Sprite.h"

namespace fw::extension {

namespace {

const float kZoomDuration = 0.05f;

std::string titleOf(Node* label)
{
    // A title node that is no label has no text.
    auto* text = dynamic_cast<LabelProtocol*>(label);
    return text ? text->getString() : std::string();
}

// Puts node in state's slot of table (null empties it): the node it
// replaces leaves the button; the new one joins it hidden and centred at z,
// then prepare sees it; the button lays out again when state is its own.
template <class T, class Prepare>
void putForState(ControlButton* button, Map<int, T*>& table, T* node, Control::State state, int z, Prepare prepare)
{
    // Setting a state's own node again must not free it on the way.
    FW_SAFE_RETAIN(node);
    if (T* previous = table.at(state)) {
        // Setting the state's current node again also comes through here: it is taken off and then
        // added back below like a new one.
        button->removeChild(previous, true);
        table.erase(state);
    }
    if (node) {
        table.insert(state, node);
        // Nodes of several states are children at the same time; staying hidden until needsLayout
        // picks them keeps them from being drawn over each other.
        node->setVisible(false);
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        button->addChild(node, z);
        prepare(node);
    }
    FW_SAFE_RELEASE(node);
    // A node for another state waits in its table: a DISABLED label set while the button is NORMAL
    // causes no layout now.
    if (button->getState() == state) {
        button->needsLayout();
    }
}

// Hands every state's background, then every state's title, to f.
template <class F>
void eachStateNode(Map<int, ui::Scale9Sprite*>& backgrounds, Map<int, Node*>& titles, F f)
{
    for (auto& entry : backgrounds) {
        f(entry.second);
    }
    for (auto& entry : titles) {
        f(entry.second);
    }
}

// The lambda returns true whatever the initialiser returned, so its result does not reach
// createInitialized. The plain create() passes init's own result on instead.
template <class Creator>
ControlButton* makeButton(Creator&& initialise)
{
    return createInitialized<ControlButton>([&](ControlButton* button) {
        initialise(button);
        return true;
    });
}

} // namespace

ControlButton* ControlButton::create()
{
    return createInitialized<ControlButton>(&ControlButton::init);
}

ControlButton* ControlButton::create(Node* label, ui::Scale9Sprite* backgroundSprite)
{
    return create(label, backgroundSprite, true);
}

ControlButton* ControlButton::create(Node* label, ui::Scale9Sprite* backgroundSprite, bool adjustBackGroundSize)
{
    return makeButton(
        [&](ControlButton* b) { b->initWithLabelAndBackgroundSprite(label, backgroundSprite, adjustBackGroundSize); });
}

ControlButton* ControlButton::create(const std::string& title, const std::string& fontName, float fontSize)
{
    return makeButton([&](ControlButton* b) { b->initWithTitleAndFontNameAndFontSize(title, fontName, fontSize); });
}

ControlButton* ControlButton::create(ui::Scale9Sprite* sprite)
{
    return makeButton([&](ControlButton* b) { b->initWithBackgroundSprite(sprite); });
}

ControlButton::ControlButton() = default;

ControlButton::~ControlButton()
{
    // Balances the reference that setTitleLabel and setBackgroundSprite keep in these two members,
    // apart from what the tables hold.
    FW_SAFE_RELEASE(_titleLabel);
    FW_SAFE_RELEASE(_backgroundSprite);
}

bool ControlButton::init()
{
    return initWithLabelAndBackgroundSprite(Label::createWithSystemFont("", "Helvetica", 12),
                                            ui::Scale9Sprite::create(), true);
}

bool ControlButton::initWithLabelAndBackgroundSprite(Node* label, ui::Scale9Sprite* backgroundSprite,
                                                     bool adjustBackGroundSize)
{
    // Its flag setters reach this class's overrides, which lay out nothing
    // until the parent part is marked initialised below.
    if (!Control::init()) {
        return false;
    }
    _isPushed = false;
    // From here on the setters below really lay out, each time with whatever the tables hold so
    // far.
    _parentInited = true;

    // The order matters: a zero preferred size turns background adjusting on, so the caller's
    // choice has to be written after it or a false would be lost.
    setPreferredSize(Size::ZERO);
    setAdjustBackgroundImage(adjustBackGroundSize);

    _zoomOnTouchDown = true;
    _scaleRatio = 1.1f;

    // Position and scale now refer to the button's middle, so the zoom grows evenly to all sides.
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));

    setTitleLabel(label);
    setBackgroundSprite(backgroundSprite);

    setColor(Color3B::WHITE);
    setOpacity(255);
    setOpacityModifyRGB(true);

    // needsLayout takes text, colour and nodes from the tables, so NORMAL needs its entries here:
    // it is also the fallback for the other states. Without the colour entry, a coloured label
    // would be painted white. A null label gives an empty title and white.
    setTitleForState(titleOf(label), NORMAL);
    setTitleColorForState(label ? label->getColor() : Color3B::WHITE, NORMAL);
    setTitleLabelForState(label, NORMAL);
    setBackgroundSpriteForState(backgroundSprite, NORMAL);

    setLabelAnchorPoint(Vec2(0.5f, 0.5f));
    // setLabelAnchorPoint does not lay out by itself, and the anchor affects the label's bounding
    // box, so a layout follows it.
    needsLayout();
    return true;
}

bool ControlButton::initWithBackgroundSprite(ui::Scale9Sprite* sprite)
{
    return initWithLabelAndBackgroundSprite(Label::createWithSystemFont("", "Arial", 30), sprite, false);
}

bool ControlButton::initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                        float fontSize)
{
    return initWithLabelAndBackgroundSprite(Label::createWithSystemFont(title, fontName, fontSize),
                                            ui::Scale9Sprite::create(), true);
}

// ------------------------------------------------------------ per state

std::string ControlButton::getTitleForState(State state)
{
    auto it = _titleDispatchTable.find(state);
    if (it == _titleDispatchTable.end()) {
        it = _titleDispatchTable.find(NORMAL);
    }
    return it == _titleDispatchTable.end() ? std::string() : it->second;
}

void ControlButton::setTitleForState(const std::string& title, State state)
{
    // Erased first, so an empty title leaves no entry behind and the lookup can fall through to
    // NORMAL.
    _titleDispatchTable.erase(state);
    if (!title.empty()) {
        _titleDispatchTable[state] = title;
    }
    if (getState() == state) {
        needsLayout();
    }
}

Color3B ControlButton::getTitleColorForState(State state) const
{
    auto it = _titleColorDispatchTable.find(state);
    if (it == _titleColorDispatchTable.end()) {
        it = _titleColorDispatchTable.find(NORMAL);
    }
    return it == _titleColorDispatchTable.end() ? Color3B::WHITE : it->second;
}

void ControlButton::setTitleColorForState(const Color3B& color, State state)
{
    _titleColorDispatchTable[state] = color;
    if (getState() == state) {
        needsLayout();
    }
}

Node* ControlButton::getTitleLabelForState(State state)
{
    if (Node* label = _titleLabelDispatchTable.at(state)) {
        return label;
    }
    // Null when NORMAL has no label either; callers have to test for it.
    return _titleLabelDispatchTable.at(NORMAL);
}

void ControlButton::setTitleLabelForState(Node* label, State state)
{
    putForState(this, _titleLabelDispatchTable, label, state, 1, [](Node*) {});
}

void ControlButton::setTitleTTFForState(const std::string& fontName, State state)
{
    // This makes a new label of size 12, so a size set earlier for the state is gone. Set the font
    // first and the size afterwards.
    setTitleLabelForState(Label::createWithSystemFont(getTitleForState(state), fontName, 12), state);
}

const std::string& ControlButton::getTitleTTFForState(State state)
{
    // Static, because the method returns a reference that has to outlive the call.
    static const std::string kNone;
    auto* label = dynamic_cast<Label*>(getTitleLabelForState(state));
    return label ? label->getSystemFontName() : kNone;
}

void ControlButton::setTitleTTFSizeForState(float size, State state)
{
    // A state without its own label gets NORMAL's here, so the new size then shows in every state
    // that shares that label.
    if (auto* label = dynamic_cast<Label*>(getTitleLabelForState(state))) {
        label->setSystemFontSize(size);
    }
}

float ControlButton::getTitleTTFSizeForState(State state)
{
    auto* label = dynamic_cast<Label*>(getTitleLabelForState(state));
    return label ? label->getSystemFontSize() : 0.0f;
}

void ControlButton::setTitleBMFontForState(const std::string& fntFile, State state)
{
    if (Label* label = Label::createWithBMFont(fntFile, getTitleForState(state), TextHAlignment::LEFT, 0)) {
        setTitleLabelForState(label, state);
    }
}

const std::string& ControlButton::getTitleBMFontForState(State state)
{
    static const std::string kNone;
    auto* label = dynamic_cast<Label*>(getTitleLabelForState(state));
    return label ? label->getBMFontFilePath() : kNone;
}

ui::Scale9Sprite* ControlButton::getBackgroundSpriteForState(State state)
{
    if (ui::Scale9Sprite* sprite = _backgroundSpriteDispatchTable.at(state)) {
        return sprite;
    }
    return _backgroundSpriteDispatchTable.at(NORMAL);
}

void ControlButton::setBackgroundSpriteForState(ui::Scale9Sprite* sprite, State state)
{
    putForState(this, _backgroundSpriteDispatchTable, sprite, state, 0, [this](ui::Scale9Sprite* added) {
        // Covers sprites added after the preferred size was chosen; setPreferredSize itself
        // reaches only those already in the table.
        if (!_preferredSize.equals(Size::ZERO)) {
            // A different size first, so the slices are rebuilt even when
            // the sprite already had the preferred one.
            added->setPreferredSize(Size(_preferredSize.width + 1, _preferredSize.height + 1));
            // With 100 by 40 preferred, the sprite is given 101 by 41 and then 100 by 40.
            added->setPreferredSize(_preferredSize);
        }
    });
}

void ControlButton::setBackgroundSpriteFrameForState(SpriteFrame* spriteFrame, State state)
{
    if (ui::Scale9Sprite* sprite = ui::Scale9Sprite::createWithSpriteFrame(spriteFrame)) {
        setBackgroundSpriteForState(sprite, state);
    }
}

// ------------------------------------------------------------ properties

void ControlButton::setMargins(int marginH, int marginV)
{
    // The margins count only while the background is adjusted to the title; the preferred-size
    // branch of needsLayout ignores them.
    _marginV = marginV;
    _marginH = marginH;
    needsLayout();
}

void ControlButton::setTitleLabel(Node* label)
{
    keepRetained(_titleLabel, label);
}

void ControlButton::setBackgroundSprite(ui::Scale9Sprite* sprite)
{
    keepRetained(_backgroundSprite, sprite);
}

void ControlButton::setPreferredSize(const Size& size)
{
    // Both sides must be zero to return to adjusting. A size of (0, 50) turns it off, and
    // needsLayout takes a side the sprite reports as zero from the title.
    if (size.width == 0 && size.height == 0) {
        _doesAdjustBackgroundImage = true;
    } else {
        _doesAdjustBackgroundImage = false;
        for (auto& entry : _backgroundSpriteDispatchTable) {
            entry.second->setPreferredSize(size);
        }
    }
    _preferredSize = size;
    needsLayout();
}

void ControlButton::setAdjustBackgroundImage(bool adjustBackgroundImage)
{
    // _preferredSize is kept, and a later setPreferredSize overwrites this flag again.
    _doesAdjustBackgroundImage = adjustBackgroundImage;
    needsLayout();
}

void ControlButton::setLabelAnchorPoint(const Vec2& labelAnchorPoint)
{
    _labelAnchorPoint = labelAnchorPoint;
    if (_titleLabel) {
        _titleLabel->setAnchorPoint(labelAnchorPoint);
    }
}

void ControlButton::setOpacity(uint8_t opacity)
{
    Control::setOpacity(opacity);
    // needsLayout sets no opacity, so a node hidden now must already carry the right one when its
    // state comes up.
    eachStateNode(_backgroundSpriteDispatchTable, _titleLabelDispatchTable,
                  [&](auto* node) { node->setOpacity(opacity); });
}

void ControlButton::updateDisplayedOpacity(uint8_t parentOpacity)
{
    Control::updateDisplayedOpacity(parentOpacity);
    eachStateNode(_backgroundSpriteDispatchTable, _titleLabelDispatchTable,
                  [&](auto* node) { node->updateDisplayedOpacity(parentOpacity); });
}

void ControlButton::setColor(const Color3B& color)
{
    Control::setColor(color);
    // On the showing title this lasts until the next layout, which paints it with the state's
    // title colour again.
    eachStateNode(_backgroundSpriteDispatchTable, _titleLabelDispatchTable, [&](auto* node) { node->setColor(color); });
}

void ControlButton::updateDisplayedColor(const Color3B& parentColor)
{
    Control::updateDisplayedColor(parentColor);
    eachStateNode(_backgroundSpriteDispatchTable, _titleLabelDispatchTable,
                  [&](auto* node) { node->updateDisplayedColor(parentColor); });
}

// ------------------------------------------------------------ flags

void ControlButton::setEnabled(bool enabled)
{
    // Leaves _state at NORMAL or DISABLED even if the highlight flag is set; the flag itself is
    // not cleared.
    Control::setEnabled(enabled);
    needsLayout();
}

void ControlButton::setSelected(bool selected)
{
    Control::setSelected(selected);
    needsLayout();
}

void ControlButton::setHighlighted(bool highlighted)
{
    // Set before the base call, because that call already runs needsLayout, which picks the look
    // by _state.
    _state = highlighted ? HIGHLIGHTED : NORMAL;
    Control::setHighlighted(highlighted);
    // A quick press and release would otherwise leave two zooms pulling the scale in different
    // directions.
    if (Action* zoom = getActionByTag(kZoomActionTag)) {
        stopAction(zoom);
    }
    needsLayout();
    if (_zoomOnTouchDown) {
        // The target is an absolute scale: with the ratio 1.1, a button its owner scaled to 2 goes
        // to 1.1 and then to 1. Turn the zoom off for buttons that need their own scale.
        const float scale = (isHighlighted() && isEnabled() && !isSelected()) ? _scaleRatio : 1.0f;
        if (auto* zoom = ScaleTo::create(kZoomDuration, scale)) {
            zoom->setTag(kZoomActionTag);
            runAction(zoom);
        }
    }
}

// ------------------------------------------------------------ layout

void ControlButton::needsLayout()
{
    if (!_parentInited) {
        return;
    }
    // The two members still point at the nodes of the last layout. Hiding them first keeps the old
    // state's look from staying visible beside the new one.
    if (_titleLabel) {
        _titleLabel->setVisible(false);
    }
    if (_backgroundSprite) {
        _backgroundSprite->setVisible(false);
    }
    setLabelAnchorPoint(_labelAnchorPoint);

    _currentTitle = getTitleForState(_state);
    _currentTitleColor = getTitleColorForState(_state);
    setTitleLabel(getTitleLabelForState(_state));

    const Vec2 centre(_contentSize.width / 2, _contentSize.height / 2);
    auto* text = dynamic_cast<LabelProtocol*>(_titleLabel);
    // An empty title leaves the label's own text standing. Otherwise the text is written at each
    // layout, because states may share one label: HIGHLIGHTED with only a title of its own shows
    // it on NORMAL's label.
    if (text && !_currentTitle.empty()) {
        text->setString(_currentTitle);
    }
    if (_titleLabel) {
        _titleLabel->setColor(_currentTitleColor);
        _titleLabel->setPosition(centre);
    }

    setBackgroundSprite(getBackgroundSpriteForState(_state));
    if (_backgroundSprite) {
        _backgroundSprite->setPosition(centre);
    }

    // Measured only after the text is in place, so the background fits the new title and not the
    // previous one.
    const Size titleSize = _titleLabel ? _titleLabel->getBoundingBox().size : Size::ZERO;
    if (_backgroundSprite) {
        // With the default margins of 8 and 2, a 60 by 20 title gives a background of 60 + 16 = 76
        // by 20 + 4 = 24.
        if (_doesAdjustBackgroundImage) {
            _backgroundSprite->setContentSize(
                Size(titleSize.width + _marginH * 2.0f, titleSize.height + _marginV * 2.0f));
        } else {
            // Width and height fall back separately, so a sprite with only a preferred height
            // still gets the title's width.
            Size preferred = _backgroundSprite->getPreferredSize();
            if (preferred.width <= 0) {
                preferred.width = titleSize.width;
            }
            if (preferred.height <= 0) {
                preferred.height = titleSize.height;
            }
            _backgroundSprite->setContentSize(preferred);
        }
    }

    const Rect titleRect = _titleLabel ? _titleLabel->getBoundingBox() : Rect::ZERO;
    const Rect backgroundRect = _backgroundSprite ? _backgroundSprite->getBoundingBox() : Rect::ZERO;
    // Both nodes were put at the same centre above, so with middle anchors the union is the larger
    // width by the larger height: a 60 by 20 title over a 50 by 40 background gives 60 by 40.
    // Nodes at different places would inflate it.
    setContentSize(ControlHelpers::unionOfRects(titleRect, backgroundRect).size);

    // The content size has just changed, so the earlier centre no longer holds and both nodes are
    // placed again before they are shown.
    const Vec2 middle(_contentSize.width / 2, _contentSize.height / 2);
    if (_titleLabel) {
        _titleLabel->setPosition(middle);
        _titleLabel->setVisible(true);
    }
    if (_backgroundSprite) {
        _backgroundSprite->setPosition(middle);
        _backgroundSprite->setVisible(true);
    }
}

// ------------------------------------------------------------ touches

bool ControlButton::handleTouchBegan(Touch* touch, Event*)
{
    // isVisible is asked separately because hasVisibleParents starts at the parent. Returning
    // false leaves the touch unclaimed, so no move or end follows for it.
    if (!isTouchInside(touch) || !isEnabled() || !isVisible() || !hasVisibleParents()) {
        return false;
    }
    _isPushed = true;
    setHighlighted(true);
    // Sending comes last in each touch handler: an action may drop the button's last reference,
    // and the base keeps it alive only during the call. Use no member after it.
    sendActionsForControlEvents(TOUCH_DOWN);
    return true;
}

void ControlButton::handleTouchMoved(Touch* touch, Event*)
{
    // The button can be disabled or selected in the middle of a drag; the highlight then goes
    // without a drag event.
    if (!isEnabled() || !isPushed() || isSelected()) {
        if (isHighlighted()) {
            setHighlighted(false);
        }
        return;
    }
    const bool inside = isTouchInside(touch);
    // The highlight flag remembers whether the previous position was inside. A finger that stays
    // in, slides out, moves on outside and comes back sends DRAG_INSIDE, DRAG_EXIT, DRAG_OUTSIDE
    // and DRAG_ENTER.
    if (inside && !isHighlighted()) {
        setHighlighted(true);
        sendActionsForControlEvents(DRAG_ENTER);
    } else if (inside) {
        sendActionsForControlEvents(DRAG_INSIDE);
    } else if (isHighlighted()) {
        setHighlighted(false);
        sendActionsForControlEvents(DRAG_EXIT);
    } else {
        sendActionsForControlEvents(DRAG_OUTSIDE);
    }
}

void ControlButton::handleTouchEnded(Touch* touch, Event*)
{
    _isPushed = false;
    // The look is reset before the event goes out, so an action finds the button already released
    // and may change its state for good.
    setHighlighted(false);
    sendActionsForControlEvents(isTouchInside(touch) ? TOUCH_UP_INSIDE : TOUCH_UP_OUTSIDE);
}

void ControlButton::handleTouchCancelled(Touch*, Event*)
{
    _isPushed = false;
    setHighlighted(false);
    // A cancelled touch sends this one event wherever the finger was, so actions bound to
    // TOUCH_UP_INSIDE do not run.
    sendActionsForControlEvents(TOUCH_CANCEL);
}

} // namespace fw::extension
