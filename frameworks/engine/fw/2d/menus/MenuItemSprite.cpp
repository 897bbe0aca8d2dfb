// The image kinds of menu item: nodes given by the caller, or sprites loaded
// from files or sprite frames.
#include "2d/Sprite.h"
#include "2d/menus/MenuItem.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"

namespace fw {

// ---------------------------------------------------------------- MenuItemSprite

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite)
{
    return create(normalSprite, selectedSprite, disabledSprite, nullptr);
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, const MenuCallback& callback)
{
    return create(normalSprite, selectedSprite, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                       const MenuCallback& callback)
{
    return createInitialized<MenuItemSprite>([&](MenuItemSprite* item) {
        return item->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, callback);
    });
}

// The order matters: the callback initialiser sets the enabled state that the visibility refreshes
// read, and the normal image must be in place before the other two, whose setters compare against
// it. Passing one node as both normal and selected therefore leaves the selected slot empty.
bool MenuItemSprite::initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                          const MenuCallback& callback)
{
    initWithCallback(callback);
    setNormalImage(normalSprite);
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    // Repeats the sizing for a second initialisation with the same normal node, where
    // setNormalImage returns early and leaves the size alone.
    if (_normalImage) {
        setContentSize(_normalImage->getContentSize());
    }
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// Returns true only when the slot changed, so callers skip resizing and refreshing for the same
// node or a refused one. A null image empties the slot.
bool MenuItemSprite::replaceImage(Node*& slot, Node* image)
{
    if (image == slot) {
        return false;
    }
    if (image && image->getParent() && image->getParent() != this) {
        log("MenuItemSprite: the image already belongs to another node");
        return false;
    }
    if (image) {
        if (!image->getParent()) {
            addChild(image);
        }
        image->setAnchorPoint(Vec2::ZERO);
    }
    Node* previous = slot;
    // slot refers to one of the three members, so it is overwritten before the test below. If it
    // still held the previous node, one comparison would match and that node would stay a child.
    slot = image;
    // A node may fill two slots; it stays while one still shows it.
    if (previous && previous != _normalImage && previous != _selectedImage && previous != _disabledImage) {
        removeChild(previous, true);
    }
    return true;
}

void MenuItemSprite::setNormalImage(Node* image)
{
    if (!replaceImage(_normalImage, image)) {
        return;
    }
    if (image) {
        setContentSize(image->getContentSize());
    }
    refreshImageVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image)
{
    // The normal node is turned away here because the refresh shows the normal slot and then hides
    // the selected one: a node in both would end up hidden. The slot keeps what it had.
    if (image == _normalImage || !replaceImage(_selectedImage, image)) {
        return;
    }
    refreshImageVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image)
{
    // Same guard as for the selected image: on an enabled item the refresh would show a shared
    // node as normal, then hide it as disabled.
    if (image == _normalImage || !replaceImage(_disabledImage, image)) {
        return;
    }
    refreshImageVisibility();
}

void MenuItemSprite::selected()
{
    MenuItem::selected();
    if (!_normalImage) {
        return;
    }
    if (_disabledImage) {
        _disabledImage->setVisible(false);
    }
    if (_selectedImage) {
        _normalImage->setVisible(false);
        _selectedImage->setVisible(true);
    } else {
        _normalImage->setVisible(true);
    }
}

void MenuItemSprite::unselected()
{
    MenuItem::unselected();
    // Goes through the refresh rather than simply showing the normal image, so an item disabled
    // while pressed returns to its disabled image.
    refreshImageVisibility();
}

void MenuItemSprite::setEnabled(bool enabled)
{
    // An unchanged state does no refresh: setEnabled(true) on a pressed, enabled item leaves its
    // selected image showing.
    if (_enabled != enabled) {
        MenuItem::setEnabled(enabled);
        refreshImageVisibility();
    }
}

// Reads the enabled flag but not the selected one, so replacing an image while an enabled item is
// pressed brings back the normal image until selected() runs again.
void MenuItemSprite::refreshImageVisibility()
{
    const bool showDisabled = !_enabled && _disabledImage;
    if (_normalImage) {
        _normalImage->setVisible(!showDisabled);
    }
    if (_selectedImage) {
        _selectedImage->setVisible(false);
    }
    if (_disabledImage) {
        _disabledImage->setVisible(showDisabled);
    }
}

// ---------------------------------------------------------------- MenuItemImage

MenuItemImage* MenuItemImage::create()
{
    return createInitialized<MenuItemImage>(&MenuItemImage::init);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage)
{
    return create(normalImage, selectedImage, "", nullptr);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage)
{
    return create(normalImage, selectedImage, disabledImage, nullptr);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const MenuCallback& callback)
{
    return create(normalImage, selectedImage, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, const MenuCallback& callback)
{
    return createInitialized<MenuItemImage>([&](MenuItemImage* item) {
        return item->initWithNormalImage(normalImage, selectedImage, disabledImage, callback);
    });
}

bool MenuItemImage::init()
{
    return initWithNormalImage("", "", "", nullptr);
}

bool MenuItemImage::initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                        const std::string& disabledImage, const MenuCallback& callback)
{
    auto load = [](const std::string& file) -> Node* { return file.empty() ? nullptr : Sprite::create(file); };
    return initWithNormalSprite(load(normalImage), load(selectedImage), load(disabledImage), callback);
}

void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame)
{
    // A sprite is made per call, so even the same frame replaces the old node; the item then takes
    // the new sprite's size.
    setNormalImage(Sprite::createWithSpriteFrame(frame));
}

void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame)
{
    setSelectedImage(Sprite::createWithSpriteFrame(frame));
}

void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame)
{
    setDisabledImage(Sprite::createWithSpriteFrame(frame));
}

} // namespace fw
