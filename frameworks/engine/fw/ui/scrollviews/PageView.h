// A list view of pages as large as the view: a drag moves between them, a
// release snaps to the nearest page or, when fast, turns one page, and a
// turning event tells when the page shown after a scroll differs from the
// one shown when the touch began. An optional indicator shows a dot per page.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/WidgetKind.h"
#include "ui/scrollviews/ListView.h"
#include "ui/scrollviews/PageViewIndicator.h"

namespace fw {
namespace ui {

class PageView : public WidgetKind<PageView, ListView> {
public:
    enum class EventType : int32_t {
        TURNING = 0,
    };
    using PageViewCallback = std::function<void(Ref*, EventType)>;
    using ListView::addEventListener;

    // Horizontal, snapping to page centres, without a scroll bar.
    static PageView* create();
    PageView() = default;

    bool init() override;
    // "PageView".
    std::string getDescription() const override;

    // ---- pages
    void addPage(Widget* page) { pushBackCustomItem(page); }
    void insertPage(Widget* page, ptrdiff_t index) { insertCustomItem(page, index); }
    void removePage(Widget* page) { removeItem(getIndex(page)); }
    void removePageAtIndex(ptrdiff_t index) { removeItem(index); }
    void removeAllPages() { removeAllChildren(); }
    // Jumps, without animation, to centre the page.
    void setCurrentPageIndex(ptrdiff_t index);
    // The page nearest the view's centre; -1 before anything moved.
    ptrdiff_t getCurrentPageIndex() const { return _currentPageIndex; }
    // Over the scroll duration, or the given time when it is 0 or more.
    void scrollToPage(ptrdiff_t index) { scrollToItem(index); }
    void scrollToPage(ptrdiff_t index, float timeInSec) { scrollToItem(index, timeInSec); }
    void scrollToItem(ptrdiff_t index);
    void scrollToItem(ptrdiff_t index, float timeInSec);
    using ListView::scrollToItem;

    // When a motion counts as arrived.
    void setAutoScrollStopEpsilon(float epsilon) { _autoScrollStopEpsilon = epsilon; }
    float getAutoScrollStopEpsilon() const { return _autoScrollStopEpsilon; }

    // Also installs the view's own scroll listener, which sends TURNING; a
    // later scroll listener replaces that one.
    void addEventListener(const PageViewCallback& callback);

    void setDirection(Direction direction) override;
    void doLayout() override;

    // ---- the indicator: off by default. While it is off the setters do
    // nothing (the position fraction is kept for later) and the getters
    // answer what a newly enabled indicator would have.
    void setIndicatorEnabled(bool enabled);
    bool getIndicatorEnabled() const { return _indicator != nullptr; }
    PageViewIndicator* getIndicator() const { return _indicator; }
    // A fraction of the view's size.
    void setIndicatorPositionAsAnchorPoint(const Vec2& point);
    const Vec2& getIndicatorPositionAsAnchorPoint() const { return _indicatorPositionAsAnchorPoint; }
    void setIndicatorPosition(const Vec2& position);
    Vec2 getIndicatorPosition() const;
    void setIndicatorSpaceBetweenIndexNodes(float space);
    float getIndicatorSpaceBetweenIndexNodes() const;
    void setIndicatorSelectedIndexColor(const Color3B& color);
    Color3B getIndicatorSelectedIndexColor() const;
    void setIndicatorIndexNodesColor(const Color3B& color);
    Color3B getIndicatorIndexNodesColor() const;
    void setIndicatorIndexNodesScale(float scale);
    float getIndicatorIndexNodesScale() const;
    void setIndicatorIndexNodesTexture(const std::string& name,
                                       PageViewIndicator::TextureType type = PageViewIndicator::TextureType::LOCAL);

protected:
    ~PageView() override;

    void onContentSizeChanged() override;
    void copyKindProperties(PageView& model) override;
    void moveInnerContainer(const Vec2& delta, bool canStartBounceBack) override;
    void handlePress(Touch* touch) override;
    void handleRelease(Touch* touch) override;
    float getAutoScrollEndTolerance() const override { return _autoScrollStopEpsilon; }
    void markItemsChanged() override;
    // Pages take the view's size.
    void applyItemLayoutParameter(Widget* item) override;

    void placeIndicator();
    ptrdiff_t centerPageIndex();
    void raiseTurningEvent();

    // A protected child while enabled; owned by the node tree.
    PageViewIndicator* _indicator = nullptr;
    Vec2 _indicatorPositionAsAnchorPoint{0.5f, 0.1f};
    ptrdiff_t _currentPageIndex = -1;
    PageViewCallback _pageCallback;
    float _autoScrollStopEpsilon = 0.001f;
    ptrdiff_t _previousPageIndex = -1;
    bool _isTouchBegin = false;
};

} // namespace ui
} // namespace fw
