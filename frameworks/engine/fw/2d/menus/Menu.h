// A full-window layer of menu items. It follows one touch at a time: the
// item the touch begins on is selected, the selection follows the finger
// while it moves, and the item under it when it ends is activated. It also
// lays its items out in a column, a row or a grid.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "2d/menus/Layer.h"
#include "2d/menus/MenuItem.h"
#include "base/Value.h"
#include "base/fwVector.h"

namespace fw {

class Camera;
class EventListenerTouchOneByOne;

class Menu : public Layer {
public:
    enum class State : int32_t { Idle = 0, Tracking = 1 };

    // A menu of the given items (null ones are skipped), in order.
    template <class... Items>
    static Menu* create(MenuItem* item, Items... items)
    {
        Vector<MenuItem*> list;
        for (MenuItem* each : std::initializer_list<MenuItem*>{item, items...}) {
            if (each) {
                list.pushBack(each);
            }
        }
        return createWithArray(list);
    }
    static Menu* create() { return createWithArray(Vector<MenuItem*>()); }
    static Menu* createWithArray(const Vector<MenuItem*>& items);

    bool init() override;
    // Sized to the window and centred in it, its items added with local Z
    // orders 0, 1, 2 ... in list order; registers its own touch listener.
    bool initWithArray(const Vector<MenuItem*>& items);

    // A disabled menu starts no new touch; one it follows goes on.
    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    // The first visible, enabled item in child order under the touch, seen
    // through that camera; null when none.
    virtual MenuItem* itemForTouch(Touch* touch, const Camera* camera);

    // A column around the menu's origin, the first item at the top, padding
    // between the items (5 unless given).
    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    // A row around the menu's origin, the first item at the left.
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);
    // A grid of rows, one count of items per row; the rows are spread over
    // the window's width. Counts below 1 are skipped; items past the last
    // count stay where they are.
    void alignItemsInColumnsWithArray(const ValueVector& rows);
    // A grid of columns, one count of items per column.
    void alignItemsInRowsWithArray(const ValueVector& columns);

    State getState() const { return _state; }

    // "<Menu | Tag = %d>".
    std::string getDescription() const override;
    using Node::removeChild;
    // Removing the selected item forgets it (it is not unselected).
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    // A followed touch is dropped: the selected item is unselected.
    void onExit() override;
    void setOpacityModifyRGB(bool value) override {}
    bool isOpacityModifyRGB() const override { return false; }

    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    void handleTouchCancelled(Touch* touch, Event* event) override;

    // A bare layer with no selected item: the state a script's constructor
    // binding hands out before initWithArray runs.
    Menu() = default;

protected:
    ~Menu() override = default;

    bool _enabled = false;
    State _state = State::Idle;
    // A child, so not retained here.
    MenuItem* _selectedItem = nullptr;
    const Camera* _selectedWithCamera = nullptr;
};

} // namespace fw
