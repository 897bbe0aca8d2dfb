// A tab control: headers lined up along one edge and, for every header, a
// container that fills the rest of the control. At most one tab is selected:
// its header is scaled up and drawn in front, and only its container shows.
// A header is a check button with a title; a tap selects it, never
// unselects it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/WidgetKind.h"
#include "ui/widgets/AbstractCheckButton.h"
#include "ui/widgets/LabelFont.h"

namespace fw {

class Label;

namespace ui {

class Layout;
class TabControl;

class TabHeader : public WidgetKind<TabHeader, AbstractCheckButton> {
public:
    enum class EventType : int32_t {
        SELECTED = 0,
        UNSELECTED = 1,
    };
    // Numbered as the label-font kinds the header keeps.
    enum class FontType : int32_t {
        SYSTEM = 0,
        TTF = 1,
        BMFONT = 2,
    };

    // Null when init fails. Every header starts with its cross hidden and
    // its anchor at the middle of its bottom edge.
    static TabHeader* create();
    static TabHeader* create(const std::string& titleStr, const std::string& backGround, const std::string& cross,
                             TextureSource texType = TextureSource::LOCAL_FILE);
    static TabHeader* create(const std::string& titleStr, const std::string& backGround,
                             const std::string& backGroundSelected, const std::string& cross,
                             const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                             TextureSource texType = TextureSource::LOCAL_FILE);
    TabHeader() = default;

    // "TabHeader".
    std::string getDescription() const override;

    // "" without a title label.
    std::string getTitleText() const;
    void setTitleText(const std::string& text);
    // Opaque white without a title label.
    Color4B getTitleColor() const;
    void setTitleColor(const Color4B& color);
    // A bitmap font keeps its own size.
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return _tabLabelFontSize; }
    // An existing ".fnt" file is a bitmap font, another existing file a
    // TrueType font, anything else a system font's name.
    void setTitleFontName(const std::string& fontName);
    std::string getTitleFontName() const;
    FontType getFontType() const { return static_cast<FontType>(_fontType); }
    Label* getTitleRenderer() const { return _tabLabelRender; }
    // Its tab's index in the tab control, or -1 outside one.
    int getIndexInTabControl() const;

protected:
    ~TabHeader() override;

    void initRenderer() override;
    void onContentSizeChanged() override;
    void notifyReleaseUp() override;
    void copyKindProperties(TabHeader& model) override;
    // To the tab control, then the generic callback, with the same code.
    void dispatchSelectionChange(bool selected) override;

    // Refits the five state images to the current size now.
    void refitStateImages();
    // The content size back to the custom size, the title centred.
    void resetToCustomSize();

    // Protected child: owned by the node tree.
    Label* _tabLabelRender = nullptr;
    float _tabLabelFontSize = 12.0f;
    // Not retained: the tab control clears it when the tab goes or the
    // control does.
    TabControl* _tabView = nullptr;
    std::function<void(int, EventType)> _tabSelectedEvent;
    LabelFontType _fontType = LabelFontType::SYSTEM;

    friend class TabControl;
};

class TabControl : public WidgetKind<TabControl, Widget> {
public:
    enum class Dock : int32_t {
        TOP = 0,
        LEFT = 1,
        BOTTOM = 2,
        RIGHT = 3,
    };
    enum class EventType : int32_t {
        SELECT_TAB = 0,
    };
    using ccTabControlCallback = std::function<void(int tabIndex, EventType)>;

    // Null when init fails.
    static TabControl* create();
    // Anchored at its lower left corner, 200 x 200.
    TabControl();

    // The widget's, keeping the anchor at the lower left corner.
    bool init() override;
    // "TabControl".
    std::string getDescription() const override;

    // Inserts before index (0 .. count; others are ignored). The first tab
    // is selected, with the listener told; later ones start hidden.
    void insertTab(int index, TabHeader* header, Layout* container);
    // Removing the selected tab leaves none selected, silently.
    void removeTab(int index);
    // Selects (again, when it is selected) and tells the listener; an index
    // out of range clears the selection.
    void setSelectTab(int index);
    // Nothing when it is the selected header.
    void setSelectTab(TabHeader* header);
    int getSelectedTabIndex() const;
    int getTabCount() const { return static_cast<int>(_tabItems.size()); }
    // Null out of range.
    TabHeader* getTabHeader(int index) const;
    Layout* getTabContainer(int index) const;
    // -1 when the header is not here.
    int indexOfTabHeader(const TabHeader* header) const;

    // Whole points (truncated).
    void setHeaderWidth(float headerWidth);
    float getHeaderWidth() const { return static_cast<float>(_headerWidth); }
    void setHeaderHeight(float headerHeight);
    int getHeaderHeight() const { return _headerHeight; }
    void setHeaderDockPlace(Dock dockPlace);
    Dock getHeaderDockPlace() const { return _headerDockPlace; }
    // The selected header's scale is 1 + zoom.
    void setHeaderSelectedZoom(float zoom);
    float getHeaderSelectedZoom() const { return _currentHeaderZoom; }
    // True: headers take the header width and height rather than their
    // pictures' size.
    void ignoreHeadersTextureSize(bool ignore);
    bool isIgnoreHeadersTextureSize() const { return _ignoreHeaderTextureSize; }
    // An empty function clears it.
    void setTabChangedEventListener(const ccTabControlCallback& callback) { _tabChangedCallback = callback; }

protected:
    // Headers kept elsewhere no longer point here.
    ~TabControl() override;

    void onContentSizeChanged() override;
    void copyKindProperties(TabControl& model) override;

    struct TabItem {
        TabHeader* header = nullptr;
        Layout* container = nullptr;
    };

    // Where the tabs' headers and selection meet: SELECTED selects index
    // (or clears out of range), UNSELECTED clears it when it is the
    // selected one; the listener hears either way.
    void dispatchSelectedTabChanged(int index, TabHeader::EventType eventType);
    void activeTabItem(TabItem* item);
    void deactiveTabItem(TabItem* item);
    void initTabHeadersPos(int startIndex);
    void initContainers();
    void initAfterInsert(int index);
    Vec2 getHeaderAnchorWithDock() const;
    // Stores a header width (isWidth) or height, whole points, and moves
    // what that measure places under the current dock.
    void setHeaderExtent(int& extent, float value, bool isWidth);

    ccTabControlCallback _tabChangedCallback;
    TabItem* _selectedItem = nullptr;
    int _headerHeight = 20;
    int _headerWidth = 50;
    Dock _headerDockPlace = Dock::TOP;
    Vec2 _containerPosition;
    Size _containerSize;
    float _currentHeaderZoom = 0.1f;
    bool _ignoreHeaderTextureSize = true;
    std::vector<std::unique_ptr<TabItem>> _tabItems;
};

} // namespace ui
} // namespace fw
