// The clickable children of a menu. The base item holds the enabled and
// selected flags and the activation callback, and tells a Lua item's script
// about each activation; the kinds differ in what they show: a label (which
// zooms while pressed and greys out when disabled), up to three images
// (normal, selected, disabled), or one of several sub-items that activation
// cycles through.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "2d/Node.h"
#include "base/fwVector.h"
#include "math/Color.h"

namespace fw {

class SpriteFrame;

// Called with the item on activation.
using MenuCallback = std::function<void(Ref*)>;

class MenuItem : public Node {
public:
    // An item with no callback, not yet initialised.
    static MenuItem* create();
    static MenuItem* create(const MenuCallback& callback);

    // Anchor (0.5, 0.5), enabled, not selected. Every kind's initialiser
    // starts with it.
    bool initWithCallback(const MenuCallback& callback);

    // While enabled: the callback first, then (for an item made while the Lua
    // host ran) the script's menu-clicked event.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled);
    virtual bool isSelected() const { return _selected; }

    void setCallback(const MenuCallback& callback) { _callback = callback; }
    // The item's rectangle in its parent's space.
    Rect rect() const;

    // "<MenuItem | tag = %d>", for every kind.
    std::string getDescription() const override;

    // Neither selected nor enabled, without a callback: the state a script's
    // constructor binding hands out before an initialiser runs.
    MenuItem() = default;

protected:
    ~MenuItem() override = default;

    bool _selected = false;
    bool _enabled = false;
    MenuCallback _callback;
};

// Shows a label node (anything that answers LabelProtocol for its text). While
// pressed it zooms to 1.2 times its resting scale; while disabled it takes
// the disabled colour and gives its own back when enabled again.
class MenuItemLabel : public MenuItem {
public:
    // The tag of the zoom action a press runs.
    static constexpr int kZoomActionTag = static_cast<int>(0xC0C05002u);

    static MenuItemLabel* create(Node* label);
    static MenuItemLabel* create(Node* label, const MenuCallback& callback);

    bool initWithLabel(Node* label, const MenuCallback& callback);

    // The label's anchor becomes (0, 0) and the item takes its size; a
    // previous label is removed.
    void setLabel(Node* label);
    Node* getLabel() const { return _label; }
    // Through the label's LabelProtocol; the item takes the new size.
    void setString(const std::string& text);
    std::string getString() const;
    // Only stored: an item disabled now keeps the colour it has.
    void setDisabledColor(const Color3B& color) { _disabledColor = color; }
    const Color3B& getDisabledColor() const { return _disabledColor; }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    // Black colours, resting scale 0, no label: see MenuItem().
    MenuItemLabel() = default;

protected:
    ~MenuItemLabel() override = default;

    Color3B _colorBackup{0, 0, 0};
    float _originalScale = 0.0f;
    Color3B _disabledColor{0, 0, 0};
    Node* _label = nullptr;
};

// A label item whose label is a character-map label.
class MenuItemAtlasFont : public MenuItemLabel {
public:
    static MenuItemAtlasFont* create(const std::string& value, const std::string& charMapFile, int itemWidth,
                                     int itemHeight, char startCharMap);
    static MenuItemAtlasFont* create(const std::string& value, const std::string& charMapFile, int itemWidth,
                                     int itemHeight, char startCharMap, const MenuCallback& callback);

    // A map that cannot be read leaves an item showing nothing.
    bool initWithString(const std::string& value, const std::string& charMapFile, int itemWidth, int itemHeight,
                        char startCharMap, const MenuCallback& callback);

    MenuItemAtlasFont() = default;

protected:
    ~MenuItemAtlasFont() override = default;
};

// A label item drawn in a system font. New items take the class-wide font
// name and size; changing those later leaves existing items as they are.
class MenuItemFont : public MenuItemLabel {
public:
    static MenuItemFont* create();
    static MenuItemFont* create(const std::string& value);
    static MenuItemFont* create(const std::string& value, const MenuCallback& callback);

    bool initWithString(const std::string& value, const MenuCallback& callback);

    // The defaults for items made from now on ("Marker Felt", 32 at start).
    static void setFontSize(int size);
    static int getFontSize();
    static void setFontName(const std::string& name);
    static const std::string& getFontName();

    // This item's font; the item takes the label's new size.
    void setFontSizeObj(int size);
    int getFontSizeObj() const { return _fontSize; }
    void setFontNameObj(const std::string& name);
    const std::string& getFontNameObj() const { return _fontName; }

    // Font size 0, no font name: see MenuItem().
    MenuItemFont() = default;

protected:
    ~MenuItemFont() override = default;

    // Resizes the item to its label.
    void fitLabel();

    int _fontSize = 0;
    std::string _fontName;
};

// Shows its normal image, its selected image while pressed (the normal one
// when it has none), and its disabled image while disabled (the normal one
// when it has none). The images are its children.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite = nullptr);
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, const MenuCallback& callback);
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                  const MenuCallback& callback);

    bool initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                              const MenuCallback& callback);

    // The item takes the normal image's size. An image that already belongs
    // to another parent is refused: the item would hold a node it does not
    // own.
    void setNormalImage(Node* image);
    // Nothing when the node is the normal image.
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return _normalImage; }
    Node* getSelectedImage() const { return _selectedImage; }
    Node* getDisabledImage() const { return _disabledImage; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    MenuItemSprite() = default;

protected:
    ~MenuItemSprite() override = default;

    // Shows the image the enabled state asks for and hides the others.
    virtual void refreshImageVisibility();
    // Puts image into slot: adds it as a child anchored at (0, 0) and removes
    // the slot's previous node unless another slot still shows it.
    bool replaceImage(Node*& slot, Node* image);

    Node* _normalImage = nullptr;
    Node* _selectedImage = nullptr;
    Node* _disabledImage = nullptr;
};

// A sprite item whose images are loaded from files (an empty name: none).
class MenuItemImage : public MenuItemSprite {
public:
    // No images; null when initialisation fails.
    static MenuItemImage* create();
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const MenuCallback& callback);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, const MenuCallback& callback);

    bool init() override;
    bool initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                             const std::string& disabledImage, const MenuCallback& callback);

    void setNormalSpriteFrame(SpriteFrame* frame);
    void setSelectedSpriteFrame(SpriteFrame* frame);
    void setDisabledSpriteFrame(SpriteFrame* frame);

    MenuItemImage() = default;

protected:
    ~MenuItemImage() override = default;
};

// Shows one of its sub-items; each activation moves to the next one (from the
// last back to the first) before the callback runs. The sub-items stay held
// by the toggle while only the shown one is its child.
class MenuItemToggle : public MenuItem {
public:
    // No sub-items yet.
    static MenuItemToggle* create();

    bool initWithItem(MenuItem* item);

    void addSubItem(MenuItem* item);
    // Replaces the list only: the index and the shown item stay.
    void setSubItems(const Vector<MenuItem*>& items) { _subItems = items; }
    const Vector<MenuItem*>& getSubItems() const { return _subItems; }
    // Shows that sub-item; an index past the list is ignored.
    void setSelectedIndex(unsigned int index);
    unsigned int getSelectedIndex() const { return _selectedIndex; }
    // The sub-item at the selected index; null when there is none.
    MenuItem* getSelectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    // Every sub-item, shown or not, is cleaned up with the toggle.
    void cleanup() override;
    // Taking the shown item away by hand forgets it, so that it is never
    // used once its list may have let it go.
    using Node::removeChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    MenuItemToggle() = default;

protected:
    ~MenuItemToggle() override = default;

    unsigned int _selectedIndex = 0;
    MenuItem* _selectedItem = nullptr;
    Vector<MenuItem*> _subItems;
};

} // namespace fw
