/*
 * Turns one touch into the selection and activation of a child item. A touch is accepted only in
 * the Idle state and moves the menu to Tracking; ending, cancelling or leaving the scene brings it
 * back to Idle. Began and moved both find their item through itemForTouch(), using the camera
 * remembered when the touch started. The selected item is a plain pointer to a child, so the
 * removal methods clear it before the child goes.
 */
#include "2d/menus/Menu.h"

#include "2d/Camera.h"
#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "2d/core/InputListeners.h"
#include "base/EventListenerTouch.h"
#include "base/Touch.h"
#include "base/fwCreate.h"
#include "base/fwUTF8.h"

namespace fw {

Menu* Menu::createWithArray(const Vector<MenuItem*>& items)
{
    return createInitialized<Menu>(&Menu::initWithArray, items);
}

bool Menu::init()
{
    return initWithArray(Vector<MenuItem*>());
}

bool Menu::initWithArray(const Vector<MenuItem*>& items)
{
    if (!Layer::init()) {
        return false;
    }
    _enabled = true;
    const Size window = _director->getWinSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(window);
    setPosition(window.width / 2, window.height / 2);

    int z = 0;
    for (MenuItem* item : items) {
        addChild(item, z++);
    }
    _selectedItem = nullptr;
    _state = State::Idle;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    // Not the layer's touch listener: setTouchEnabled leaves it alone.
    auto* listener = input::touchOneByOne(this, true);
    if (listener && _eventDispatcher) {
        _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    }
    return true;
}

std::string Menu::getDescription() const
{
    return StringUtils::format("<Menu | Tag = %d>", _tag);
}

void Menu::removeChild(Node* child, bool cleanup)
{
    // Cleared before the base call, which may drop the last reference to the item.
    if (child && child == _selectedItem) {
        _selectedItem = nullptr;
    }
    Node::removeChild(child, cleanup);
}

void Menu::removeAllChildrenWithCleanup(bool cleanup)
{
    _selectedItem = nullptr;
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Menu::onExit()
{
    // After a finished touch _selectedItem may still point at the last item; the state check keeps
    // that item from being unselected a second time.
    if (_state == State::Tracking) {
        if (_selectedItem) {
            _selectedItem->unselected();
            _selectedItem = nullptr;
        }
        _state = State::Idle;
    }
    Layer::onExit();
}

// ---------------------------------------------------------------- touches

bool Menu::handleTouchBegan(Touch* touch, Event* /*event*/)
{
    const Camera* camera = Camera::getVisitingCamera();
    // While one touch is being tracked, a second finger is refused here.
    if (_state != State::Idle || !_visible || !_enabled || !camera) {
        return false;
    }
    // _visible covers only the menu's own flag, so a hidden ancestor has to be looked for
    // separately.
    for (const Node* ancestor = _parent; ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible()) {
            return false;
        }
    }
    _selectedItem = itemForTouch(touch, camera);
    if (!_selectedItem) {
        return false;
    }
    _state = State::Tracking;
    _selectedWithCamera = camera;
    _selectedItem->selected();
    return true;
}

void Menu::handleTouchMoved(Touch* touch, Event* /*event*/)
{
    MenuItem* current = itemForTouch(touch, _selectedWithCamera);
    // Also true when both are null, that is, while the finger moves outside the items.
    if (current == _selectedItem) {
        return;
    }
    if (_selectedItem) {
        _selectedItem->unselected();
    }
    // Null once the finger has slid off; sliding back selects again, and lifting it outside
    // activates nothing.
    _selectedItem = current;
    if (_selectedItem) {
        _selectedItem->selected();
    }
}

void Menu::handleTouchEnded(Touch* /*touch*/, Event* /*event*/)
{
    // The item's callback may remove the menu.
    retain();
    // A local copy is used because the callback may remove the item, which resets _selectedItem.
    // The state stays Tracking until the callback returns, so no new touch starts during it.
    if (MenuItem* item = _selectedItem) {
        item->unselected();
        item->activate();
    }
    _state = State::Idle;
    _selectedWithCamera = nullptr;
    release();
}

void Menu::handleTouchCancelled(Touch* /*touch*/, Event* /*event*/)
{
    retain();
    if (_selectedItem) {
        _selectedItem->unselected();
    }
    _state = State::Idle;
    release();
}

MenuItem* Menu::itemForTouch(Touch* touch, const Camera* camera)
{
    if (!touch) {
        return nullptr;
    }
    const Vec2 location = touch->getLocation();
    // Where items overlap, the first one in child order wins. Children that are not menu items are
    // passed over.
    for (Node* child : _children) {
        auto* item = dynamic_cast<MenuItem*>(child);
        if (!item || !item->isVisible() || !item->isEnabled()) {
            continue;
        }
        const Size& size = item->getContentSize();
        // The rectangle starts at (0, 0) because the test is made in the item's own space, so the
        // item's position, scale and rotation are covered by the transform.
        if (Camera::isScreenPointInRect(location, camera, item->getWorldToNodeTransform(),
                                        Rect(0, 0, size.width, size.height), nullptr)) {
            return item;
        }
    }
    return nullptr;
}

} // namespace fw
