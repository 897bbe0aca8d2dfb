/*
 * Keeps a list of menu items and shows one at a time as a child. The index and the shown-item
 * pointer move together in setSelectedIndex, which initialisation and activation both go through.
 * A press is passed on to the item at the index, while enabling and cleanup reach the whole list,
 * so hidden items are in the right state when their turn comes.
 */
#include <cstdint>

#include "2d/menus/MenuItem.h"

#include "base/fwCreate.h"

namespace fw {

namespace {

// "None shown yet": any real index differs from it, so the first
// setSelectedIndex always shows its item.
constexpr unsigned int kNoIndex = 0xFFFFFFFFu;

} // namespace

MenuItemToggle* MenuItemToggle::create()
{
    return createInitialized<MenuItemToggle>(&MenuItemToggle::initWithItem, nullptr);
}

bool MenuItemToggle::initWithItem(MenuItem* item)
{
    initWithCallback(nullptr);
    if (item) {
        _subItems.pushBack(item);
    }
    _selectedIndex = kNoIndex;
    // On an empty list this returns early and the index stays at kNoIndex, so the first activation
    // after addSubItem shows item 0.
    setSelectedIndex(0);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void MenuItemToggle::addSubItem(MenuItem* item)
{
    if (item) {
        _subItems.pushBack(item);
    }
}

void MenuItemToggle::setSelectedIndex(unsigned int index)
{
    if (index == _selectedIndex || index >= static_cast<size_t>(_subItems.size())) {
        return;
    }
    _selectedIndex = index;
    // Taken out without cleanup because it may be shown again later.
    if (_selectedItem) {
        _selectedItem->removeFromParentAndCleanup(false);
    }
    _selectedItem = _subItems.at(index);
    addChild(_selectedItem);
    const Size& size = _selectedItem->getContentSize();
    setContentSize(size);
    // Centres an item whose anchor is its middle: a size of 80 by 40 puts it at (40, 20).
    _selectedItem->setPosition(size.width / 2, size.height / 2);
}

MenuItem* MenuItemToggle::getSelectedItem() const
{
    return _selectedIndex < static_cast<size_t>(_subItems.size()) ? _subItems.at(_selectedIndex) : nullptr;
}

void MenuItemToggle::activate()
{
    if (_enabled && !_subItems.empty()) {
        // Unsigned wrap-around: from "none shown" the next is the first.
        const uint32_t next = static_cast<uint32_t>(_selectedIndex + 1u) % static_cast<uint32_t>(_subItems.size());
        setSelectedIndex(next);
    }
    // Outside the test above, so an enabled toggle with no sub-items still runs its callback.
    MenuItem::activate();
}

void MenuItemToggle::selected()
{
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) {
        item->selected();
    }
}

void MenuItemToggle::unselected()
{
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) {
        item->unselected();
    }
}

void MenuItemToggle::setEnabled(bool enabled)
{
    if (_enabled == enabled) {
        return;
    }
    MenuItem::setEnabled(enabled);
    for (MenuItem* item : _subItems) {
        item->setEnabled(enabled);
    }
}

void MenuItemToggle::removeChild(Node* child, bool cleanup)
{
    if (child && child == _selectedItem) {
        _selectedItem = nullptr;
    }
    Node::removeChild(child, cleanup);
}

void MenuItemToggle::removeAllChildrenWithCleanup(bool cleanup)
{
    _selectedItem = nullptr;
    Node::removeAllChildrenWithCleanup(cleanup);
}

void MenuItemToggle::cleanup()
{
    for (MenuItem* item : _subItems) {
        item->cleanup();
    }
    Node::cleanup();
}

} // namespace fw
