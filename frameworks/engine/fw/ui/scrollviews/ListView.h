// A scroll view whose container stacks its item widgets in one column or one
// row with a common gravity and a margin between them. Items can be cloned
// from a model widget; the view tracks the item last touched or selected,
// brings a chosen item to a chosen place of the view, finds the item nearest
// a place and can snap so that an item lines up with the view's centre or an
// edge after a release or a fling.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/WidgetKind.h"
#include "ui/scrollviews/ScrollView.h"

namespace fw {
namespace ui {

class ListView : public WidgetKind<ListView, ScrollView> {
public:
    // A vertical list reads the first three, a horizontal list the others.
    enum class Gravity : int32_t {
        LEFT = 0,
        RIGHT = 1,
        CENTER_HORIZONTAL = 2,
        TOP = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
    };
    // Which point of the view, and of an item, snapping lines up.
    enum class MagneticType : int32_t {
        NONE = 0,
        CENTER = 1,
        BOTH_ENDS = 2, // the top or the bottom (left or right), by the fling
        LEFT = 3,
        RIGHT = 4,
        TOP = 5,
        BOTTOM = 6,
    };
    enum class EventType : int32_t {
        SELECT_BEGAN = 0,
        SELECT_ENDED = 1,
    };
    using ListViewCallback = std::function<void(Ref*, EventType)>;
    using ScrollView::addEventListener;

    // Vertical, clipping, touch on; null when init fails.
    static ListView* create();
    ListView();

    bool init() override;
    // "ListView".
    std::string getDescription() const override;

    // ---- the model and the items; an item's index is its place in the list.
    // A null model is ignored.
    void setItemModel(Widget* model);
    Widget* getItemModel() const { return _model; }
    // Clones of the model; nothing without one.
    void pushBackDefaultItem();
    void insertDefaultItem(ptrdiff_t index);
    void pushBackCustomItem(Widget* item);
    // Needs 0 <= index <= the item count; other indices are logged and ignored.
    void insertCustomItem(Widget* item, ptrdiff_t index);
    // Out-of-range indices do nothing.
    void removeItem(ptrdiff_t index);
    void removeLastItem();
    void removeAllItems();
    Widget* getItem(ptrdiff_t index) const;
    Vector<Widget*>& getItems() { return _items; }
    ptrdiff_t getIndex(Widget* item) const;

    // ---- children: every widget added becomes an item at the end.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // ---- layout settings
    void setGravity(Gravity gravity);
    Gravity getGravity() const { return _gravity; }
    void setItemsMargin(float margin);
    float getItemsMargin() const { return _itemsMargin; }
    // Negative durations are ignored.
    void setScrollDuration(float seconds);
    float getScrollDuration() const { return _scrollDuration; }
    // Vertical and horizontal lists stack their items; NONE and BOTH keep
    // the container's layout; values outside the enumeration are ignored.
    void setDirection(Direction direction) override;
    void requestDoLayout() override;
    // Lays the items out when a change asked for it.
    void doLayout() override;
    void setChildrenActionType(int type) override;

    // ---- selection
    ptrdiff_t getCurSelectedIndex() const { return _curSelectedIndex; }
    // Raises SELECT_ENDED; out-of-range indices do nothing.
    void setCurSelectedIndex(ptrdiff_t index);
    void addEventListener(const ListViewCallback& callback) { _listCallback = callback; }

    // ---- items and places: ratios are fractions of the view, anchors of the
    // item.
    void jumpToItem(ptrdiff_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    // Eased, over the scroll duration or the given time.
    void scrollToItem(ptrdiff_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    void scrollToItem(ptrdiff_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint, float timeInSec);
    // The item whose anchor point lies nearest, in container coordinates;
    // the lower index on a tie, null for an empty list.
    Widget* getClosestItemToPosition(const Vec2& targetPosition, const Vec2& itemAnchorPoint);
    Widget* getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    Widget* getCenterItemInCurrentView();
    // Horizontal lists only; null otherwise.
    Widget* getLeftmostItemInCurrentView();
    Widget* getRightmostItemInCurrentView();
    // Vertical lists only; null otherwise.
    Widget* getTopmostItemInCurrentView();
    Widget* getBottommostItemInCurrentView();

    // ---- snapping; setting a type snaps at once.
    void setMagneticType(MagneticType type);
    MagneticType getMagneticType() const { return _magneticType; }
    // Lets the first and the last item reach the magnetic point even when
    // that takes the container past its edges.
    void setMagneticAllowedOutOfBoundary(bool allowed);
    bool getMagneticAllowedOutOfBoundary() const { return _magneticAllowedOutOfBoundary; }

    // The jumps lay pending items out first.
    void jumpToBottom() override;
    void jumpToTop() override;
    void jumpToLeft() override;
    void jumpToRight() override;
    void jumpToTopLeft() override;
    void jumpToTopRight() override;
    void jumpToBottomLeft() override;
    void jumpToBottomRight() override;
    void jumpToPercentVertical(float percent) override;
    void jumpToPercentHorizontal(float percent) override;
    void jumpToPercentBothDirection(const Vec2& percent) override;

    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

    // Makes the inner container when the list has none; scripts may call it
    // again, which keeps the container and its items.
    void initRenderer() override;

protected:
    ~ListView() override;

    // The item list changed: the cached edge amount is stale.
    virtual void markItemsChanged();
    // Gives the item its linear gravity and the margin from the item before.
    virtual void applyItemLayoutParameter(Widget* item);

    void onContentSizeChanged() override;
    Vec2 getOutOfBoundaryAmount(const Vec2& addition) override;
    void startAutoScrollWithSpeed(const Vec2& delta, const Vec2& initialVelocity) override;
    void handleRelease(Touch* touch) override;
    void copyKindProperties(ListView& model) override;
    void cloneChildWidgets(Widget* model) override;

    // Scrolls, eased, so that the item nearest the magnetic point sits on it.
    void snapToMagneticItem();
    // An item's anchor point in container coordinates.
    static Vec2 itemAnchorPosition(Widget* item, const Vec2& anchor);
    // The container position that puts the item's anchor at the view ratio.
    Vec2 itemDestination(const Vec2& positionRatioInView, Widget* item, const Vec2& itemAnchorPoint) const;
    void raiseSelectEvent(TouchEventType phase);

    Widget* _model = nullptr; // retained
    Vector<Widget*> _items;
    Gravity _gravity = Gravity::CENTER_VERTICAL;
    MagneticType _magneticType = MagneticType::NONE;
    bool _magneticAllowedOutOfBoundary = true;
    float _itemsMargin = 0.0f;
    float _scrollDuration = 1.0f;
    ptrdiff_t _curSelectedIndex = -1;
    bool _refreshViewDirty = true;
    ListViewCallback _listCallback;

private:
    // Adds the child under its tag or name; a widget that had no parent
    // becomes the last item.
    template <class Key>
    void addChildAsItem(Node* child, int localZOrder, const Key& key);
    void fitInnerContainerToItems();
    Widget* searchClosestItem(const Vec2& target, const Vec2& anchor, ptrdiff_t first, ptrdiff_t last,
                              float firstDistance, float lastDistance);
};

} // namespace ui
} // namespace fw
