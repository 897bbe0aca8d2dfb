/*
 * Arranges tab headers along one side of a control and shows the container of the selected tab in
 * the space left over. A header that changes state calls the callback insertTab bound to it, which
 * leads to dispatchSelectedTabChanged; that method switches the old tab off and the new one on,
 * then tells the control's listener. Header places and container sizes are computed from the dock
 * side, the header extents and the control's size, so a change of these goes through
 * initTabHeadersPos or initContainers. Header and control point at each other, and both removal
 * and destruction cut that link.
 */
#include "ui/widgets/TabControl.h"

#include <new>

#include "2d/Sprite.h"
#include "2d/text/Label.h"
#include "base/NumberCast.h"
#include "base/fwCreate.h"
#include "ui/Layout.h"

namespace fw::ui {

namespace {

constexpr int kStateImageZOrder = -2;
constexpr int kTitleZOrder = -1;
// Containers lie lowest and the selected header highest, so that a header enlarged by the zoom
// covers its neighbours.
constexpr int kContainerZOrder = -3;
constexpr int kHeaderZOrder = -2;
constexpr int kSelectedHeaderZOrder = -1;
constexpr int kChildTag = -1;

static_assert(static_cast<int32_t>(TabHeader::FontType::SYSTEM) == static_cast<int32_t>(LabelFontType::SYSTEM) &&
                  static_cast<int32_t>(TabHeader::FontType::TTF) == static_cast<int32_t>(LabelFontType::TTF) &&
                  static_cast<int32_t>(TabHeader::FontType::BMFONT) == static_cast<int32_t>(LabelFontType::BMFONT),
              "a header reports the kind of font it keeps");

} // namespace

// ---------------------------------------------------------------- TabHeader

TabHeader* TabHeader::create()
{
    return createInitialized<TabHeader>([&](TabHeader* header) {
        if (!header->init()) {
            return false;
        }
        header->_frontCrossRenderer->setVisible(false);
        // The middle of the bottom edge suits a header docked at the top; inserting the header
        // sets the anchor for the actual dock side.
        header->setAnchorPoint(Vec2(0.5f, 0.0f));
        return true;
    });
}

TabHeader* TabHeader::create(const std::string& titleStr, const std::string& backGround, const std::string& cross,
                             TextureSource texType)
{
    // The empty names are the selected background, the disabled background and the disabled cross.
    return create(titleStr, backGround, "", cross, "", "", texType);
}

TabHeader* TabHeader::create(const std::string& titleStr, const std::string& backGround,
                             const std::string& backGroundSelected, const std::string& cross,
                             const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                             TextureSource texType)
{
    return createInitialized<TabHeader>([&](TabHeader* header) {
        if (!header->init(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType)) {
            return false;
        }
        header->_frontCrossRenderer->setVisible(false);
        header->setAnchorPoint(Vec2(0.5f, 0.0f));
        // Only possible after init: the label is made in initRenderer, and setTitleText does
        // nothing without one.
        header->setTitleText(titleStr);
        return true;
    });
}

TabHeader::~TabHeader()
{
    _tabSelectedEvent = nullptr;
    _tabView = nullptr;
}

std::string TabHeader::getDescription() const
{
    return "TabHeader";
}

void TabHeader::initRenderer()
{
    AbstractCheckButton::initRenderer();
    for (Sprite* sprite : {_backgroundRenderer, _backgroundSelectedRenderer, _frontCrossRenderer,
                           _backgroundDisabledRenderer, _frontCrossDisabledRenderer}) {
        // The base set-up has already added these sprites; they are moved down so that the title
        // is drawn over them.
        reorderProtectedChild(sprite, kStateImageZOrder);
    }
    _tabLabelRender = Label::create();
    addProtectedChild(_tabLabelRender, kTitleZOrder, kChildTag);
}

void TabHeader::onContentSizeChanged()
{
    AbstractCheckButton::onContentSizeChanged();
    // The size may change before initRenderer has made the label.
    if (_tabLabelRender) {
        _tabLabelRender->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    }
}

void TabHeader::resetToCustomSize()
{
    // The size is the one asked for, whatever the title's text or font.
    ProtectedNode::setContentSize(_customSize);
    // The call above goes past the widget's own setContentSize, so the hook that centres the title
    // is called by hand.
    onContentSizeChanged();
}

void TabHeader::refitStateImages()
{
    // The pictures are marked first because the fit is meant to happen now, in this call, not at
    // the next layout pass.
    markPicturesDirty();
    AbstractCheckButton::adaptRenderers();
}

std::string TabHeader::getTitleText() const
{
    return _tabLabelRender ? _tabLabelRender->getString() : "";
}

void TabHeader::setTitleText(const std::string& text)
{
    if (!_tabLabelRender || text == _tabLabelRender->getString()) {
        return;
    }
    _tabLabelRender->setString(text);
    resetToCustomSize();
    _tabLabelRender->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

Color4B TabHeader::getTitleColor() const
{
    return _tabLabelRender ? _tabLabelRender->getTextColor() : Color4B(255, 255, 255, 255);
}

void TabHeader::setTitleColor(const Color4B& color)
{
    if (_tabLabelRender) {
        _tabLabelRender->setTextColor(color);
    }
}

void TabHeader::setTitleFontSize(float size)
{
    // Kept even without a label, since setTitleFontName passes this size on when the font changes.
    _tabLabelFontSize = size;
    if (!_tabLabelRender) {
        return;
    }
    applyLabelFontSize(_tabLabelRender, size, _fontType);
    if (_fontType != LabelFontType::BMFONT) {
        resetToCustomSize();
    }
}

void TabHeader::setTitleFontName(const std::string& fontName)
{
    if (!_tabLabelRender) {
        return;
    }
    // The kind of font can change with the name; later size changes and getTitleFontName depend on
    // the kind kept here.
    _fontType = applyTitleFontName(_tabLabelRender, fontName, _tabLabelFontSize, _fontType);
    resetToCustomSize();
}

std::string TabHeader::getTitleFontName() const
{
    if (!_tabLabelRender) {
        return "";
    }
    return labelFontName(_tabLabelRender, _fontType);
}

int TabHeader::getIndexInTabControl() const
{
    // A header outside a control has index -1.
    return _tabView ? _tabView->indexOfTabHeader(this) : -1;
}

void TabHeader::notifyReleaseUp()
{
    selectOnReleaseUp();
}

void TabHeader::dispatchSelectionChange(bool selected)
{
    // Outside a control nothing is reported, not even to the generic callback.
    if (!_tabView) {
        return;
    }
    // A callback may remove this tab and with it the last reference to the header.
    Retained keep(this);
    const EventType type = selected ? EventType::SELECTED : EventType::UNSELECTED;
    const int index = _tabView->indexOfTabHeader(this);
    // From copies: a callback may replace itself.
    if (auto callback = _tabSelectedEvent; callback && index != -1) {
        // This is the function bound by insertTab, so the control has already switched tabs when
        // the generic callback below runs.
        callback(index, type);
    }
    if (GenericEventCallback callback = _genericEventCallback) {
        callback(this, static_cast<int>(type));
    }
}

void TabHeader::copyKindProperties(TabHeader& header)
{
    _fontType = header._fontType;
    _tabLabelFontSize = header._tabLabelFontSize;
    // Only reached once the clone is inserted, which binds it anew.
    _tabSelectedEvent = header._tabSelectedEvent;
}

// ---------------------------------------------------------------- TabControl

TabControl* TabControl::create()
{
    return createInitialized<TabControl>(&TabControl::init);
}

TabControl::TabControl()
{
    setAnchorPoint(Vec2(0.0f, 0.0f));
    setContentSize(Size(200.0f, 200.0f));
}

TabControl::~TabControl()
{
    _tabChangedCallback = nullptr;
    _selectedItem = nullptr;
    // A header kept alive elsewhere (a script, a cache) must not call into
    // a control that is gone.
    for (const auto& item : _tabItems) {
        item->header->_tabSelectedEvent = nullptr;
        item->header->_tabView = nullptr;
    }
    _tabItems.clear();
}

bool TabControl::init()
{
    if (!Widget::init()) {
        return false;
    }
    // The widget's set-up centres the anchor; tabs are laid out from the
    // control's corner.
    setAnchorPoint(Vec2(0.0f, 0.0f));
    return true;
}

std::string TabControl::getDescription() const
{
    return "TabControl";
}

void TabControl::insertTab(int index, TabHeader* header, Layout* container)
{
    // An index equal to the number of tabs is valid and appends.
    if (index < 0 || index > getTabCount() || !header || !container) {
        return;
    }
    addProtectedChild(container, kContainerZOrder, kChildTag);
    addProtectedChild(header, kHeaderZOrder, kChildTag);
    // Each item has its own allocation, so _selectedItem stays valid when inserting or erasing
    // shifts the vector.
    auto item = std::make_unique<TabItem>();
    item->header = header;
    item->container = container;
    _tabItems.insert(_tabItems.begin() + index, std::move(item));
    header->_tabView = this;
    // Holds a bare pointer to the control, which is why removeTab and the destructor clear it.
    header->_tabSelectedEvent = [this](int tabIndex, TabHeader::EventType type) {
        dispatchSelectedTabChanged(tabIndex, type);
    };
    initAfterInsert(index);
}

void TabControl::initAfterInsert(int index)
{
    TabItem* item = _tabItems[static_cast<size_t>(index)].get();
    TabHeader* header = item->header;
    if (_tabItems.size() == 1) {
        // The first tab is selected without being asked for, and the control's callback hears of
        // it. Later tabs start switched off and leave the selection alone.
        dispatchSelectedTabChanged(0, TabHeader::EventType::SELECTED);
    } else {
        deactiveTabItem(item);
    }
    const Size headerSize(static_cast<float>(_headerWidth), static_cast<float>(_headerHeight));
    header->setContentSize(headerSize);
    header->setAnchorPoint(getHeaderAnchorWithDock());
    // The two flags have opposite senses, so equal values mean that they disagree. If the control
    // ignores textures (true), a header that still follows its texture (also true) is switched to
    // false.
    if (header->isIgnoreContentAdaptWithSize() == _ignoreHeaderTextureSize) {
        header->ignoreContentAdaptWithSize(!_ignoreHeaderTextureSize);
        if (_ignoreHeaderTextureSize) {
            // The size is given once more, as the switch of mode may have changed it.
            header->setContentSize(headerSize);
        }
        header->refitStateImages();
    }
    // Earlier headers keep their places; the new one and those after it move along.
    initTabHeadersPos(index);
    // A zero size means the container area has not been worked out yet. Otherwise only the new
    // container needs placing.
    if (_containerSize.equals(Size::ZERO)) {
        initContainers();
    } else {
        item->container->setPosition(_containerPosition);
        item->container->setContentSize(_containerSize);
    }
}

void TabControl::removeTab(int index)
{
    if (index < 0 || index >= getTabCount()) {
        return;
    }
    const auto it = _tabItems.begin() + index;
    // Both pointers are read out first, because erasing destroys the item that holds them.
    TabHeader* header = (*it)->header;
    Layout* container = (*it)->container;
    if (it->get() == _selectedItem) {
        // Cleared before the erase, or it would point at a destroyed item. No other tab takes
        // over, so the selected index becomes -1.
        _selectedItem = nullptr;
    }
    _tabItems.erase(it);
    // The header may live on elsewhere, so it must forget the control.
    header->_tabSelectedEvent = nullptr;
    header->_tabView = nullptr;
    removeProtectedChild(header, true);
    removeProtectedChild(container, true);
    // The following tab now stands at this index, and it and the later ones close the gap. If the
    // last tab was removed, the index is out of range and nothing moves.
    initTabHeadersPos(index);
}

void TabControl::setSelectTab(int index)
{
    // An index out of range, such as -1, clears the selection.
    dispatchSelectedTabChanged(index, TabHeader::EventType::SELECTED);
}

void TabControl::setSelectTab(TabHeader* header)
{
    // Choosing the selected header again does nothing, whereas the overload taking an index runs
    // the whole change and its callback again. A header that is not in this control has index -1
    // and so clears the selection.
    if (!_selectedItem || _selectedItem->header != header) {
        dispatchSelectedTabChanged(indexOfTabHeader(header), TabHeader::EventType::SELECTED);
    }
}

int TabControl::getSelectedTabIndex() const
{
    // Looked up each time, so it stays right after tabs are inserted or removed in front of the
    // selected one.
    return _selectedItem ? indexOfTabHeader(_selectedItem->header) : -1;
}

TabHeader* TabControl::getTabHeader(int index) const
{
    return index >= 0 && index < getTabCount() ? _tabItems[static_cast<size_t>(index)]->header : nullptr;
}

Layout* TabControl::getTabContainer(int index) const
{
    return index >= 0 && index < getTabCount() ? _tabItems[static_cast<size_t>(index)]->container : nullptr;
}

int TabControl::indexOfTabHeader(const TabHeader* header) const
{
    for (size_t i = 0; i < _tabItems.size(); ++i) {
        if (_tabItems[i]->header == header) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void TabControl::dispatchSelectedTabChanged(int index, TabHeader::EventType eventType)
{
    // The callback at the end may release the control.
    Retained keep(this);
    const bool inRange = index >= 0 && index < getTabCount();
    if (eventType == TabHeader::EventType::SELECTED) {
        // The old tab goes off before the new one comes on. With tab 0 selected, index 2 hides
        // container 0, shows container 2 and reports 2; with three tabs, index 7 only hides
        // container 0 and reports -1.
        deactiveTabItem(_selectedItem);
        _selectedItem = nullptr;
        if (inRange) {
            _selectedItem = _tabItems[static_cast<size_t>(index)].get();
            activeTabItem(_selectedItem);
        }
    } else if (eventType == TabHeader::EventType::UNSELECTED && inRange &&
               _tabItems[static_cast<size_t>(index)].get() == _selectedItem) {
        // Only the selected tab can be unselected; the same event from another tab changes
        // nothing.
        deactiveTabItem(_selectedItem);
        _selectedItem = nullptr;
    }
    // Called from a copy, so that the callback may replace itself. It runs even when the selection
    // stayed the same.
    if (ccTabControlCallback callback = _tabChangedCallback) {
        callback(getSelectedTabIndex(), EventType::SELECT_TAB);
    }
}

void TabControl::activeTabItem(TabItem* item)
{
    if (!item) {
        return;
    }
    item->header->setLocalZOrder(kSelectedHeaderZOrder);
    // A zoom of 0.1 gives a scale of 1.1. The header's anchor lies on the edge facing the
    // containers, so it grows away from them.
    item->header->setScale(1.0f + _currentHeaderZoom);
    item->header->setSelected(true);
    item->container->setVisible(true);
    // Asks for the protected children to be sorted again, so that the header's new order takes
    // effect.
    _reorderProtectedChildDirty = true;
}

void TabControl::deactiveTabItem(TabItem* item)
{
    if (!item) {
        return;
    }
    item->header->setLocalZOrder(kHeaderZOrder);
    item->header->setScale(1.0f);
    item->header->setSelected(false);
    item->container->setVisible(false);
    _reorderProtectedChildDirty = true;
}

Vec2 TabControl::getHeaderAnchorWithDock() const
{
    // Each anchor is the middle of the edge that touches the containers: the right edge for
    // headers on the left, the top edge for headers at the bottom. The default covers the top
    // dock. initTabHeadersPos computes its positions for exactly these anchors.
    switch (_headerDockPlace) {
    case Dock::LEFT:
        return Vec2(1.0f, 0.5f);
    case Dock::BOTTOM:
        return Vec2(0.5f, 1.0f);
    case Dock::RIGHT:
        return Vec2(0.0f, 0.5f);
    default:
        return Vec2(0.5f, 0.0f);
    }
}

void TabControl::initTabHeadersPos(int startIndex)
{
    if (startIndex < 0 || startIndex >= getTabCount()) {
        return;
    }
    const float w = static_cast<float>(_headerWidth);
    const float h = static_cast<float>(_headerHeight);
    const float width = _contentSize.width;
    const float height = _contentSize.height;
    // In a control of 200 by 200 with headers of 50 by 20 docked at the top, the origin is (25,
    // 180) and tab 2 lands at (125, 180), covering x from 100 to 150.
    Vec2 origin(w / 2.0f, height - h);
    Vec2 step;
    switch (_headerDockPlace) {
    case Dock::TOP:
        step = Vec2(w, 0.0f);
        break;
    case Dock::LEFT:
        // Side columns run downwards from the top. With the same sizes the left dock starts at
        // (50, 190), and tab 2 is at y = 190 - 2 * 20 = 150.
        origin = Vec2(w, height - h / 2.0f);
        step = Vec2(0.0f, -h);
        break;
    case Dock::BOTTOM:
        origin = Vec2(w / 2.0f, h);
        step = Vec2(w, 0.0f);
        break;
    case Dock::RIGHT:
        origin = Vec2(width - w, height - h / 2.0f);
        step = Vec2(0.0f, -h);
        break;
    default:
        break;
    }
    for (int i = startIndex; i < getTabCount(); ++i) {
        const float n = static_cast<float>(i);
        _tabItems[static_cast<size_t>(i)]->header->setPosition(origin.x + n * step.x, origin.y + n * step.y);
    }
}

void TabControl::initContainers()
{
    const float w = static_cast<float>(_headerWidth);
    const float h = static_cast<float>(_headerHeight);
    const float width = _contentSize.width;
    const float height = _contentSize.height;
    switch (_headerDockPlace) {
    case Dock::TOP:
        _containerPosition = Vec2(0.0f, 0.0f);
        // The strip of headers is taken off the control's size: 200 by 200 with headers 20 high
        // leaves 200 by 180. The area is kept for tabs inserted later.
        _containerSize = Size(width, height - h);
        break;
    case Dock::LEFT:
        _containerPosition = Vec2(w, 0.0f);
        _containerSize = Size(width - w, height);
        break;
    case Dock::BOTTOM:
        _containerPosition = Vec2(0.0f, h);
        _containerSize = Size(width, height - h);
        break;
    case Dock::RIGHT:
        _containerPosition = Vec2(0.0f, 0.0f);
        _containerSize = Size(width - w, height);
        break;
    default:
        break;
    }
    // Hidden containers are placed too, so that selecting a tab only has to make its container
    // visible.
    for (const auto& item : _tabItems) {
        item->container->setPosition(_containerPosition);
        item->container->setContentSize(_containerSize);
    }
}

void TabControl::setHeaderWidth(float headerWidth)
{
    setHeaderExtent(_headerWidth, headerWidth, true);
}

void TabControl::setHeaderHeight(float headerHeight)
{
    setHeaderExtent(_headerHeight, headerHeight, false);
}

void TabControl::setHeaderExtent(int& extent, float value, bool isWidth)
{
    // This writes to _headerWidth or _headerHeight itself, and must come first because the layout
    // calls below read those fields.
    extent = saturatingCast<int>(value);
    // Headers docked at the top or the bottom stand in a row, so their width
    // spaces them and their height takes room from the containers; at a side
    // it is the other way round.
    const bool inRow = _headerDockPlace == Dock::TOP || _headerDockPlace == Dock::BOTTOM;
    const bool inColumn = _headerDockPlace == Dock::LEFT || _headerDockPlace == Dock::RIGHT;
    if (isWidth ? inRow : inColumn) {
        initTabHeadersPos(0);
    }
    if (isWidth ? inColumn : inRow) {
        initContainers();
    }
}

void TabControl::setHeaderDockPlace(Dock dockPlace)
{
    if (_headerDockPlace == dockPlace) {
        return;
    }
    // Stored first, since the positions, the container area and the anchor are all worked out from
    // it.
    _headerDockPlace = dockPlace;
    initTabHeadersPos(0);
    initContainers();
    const Vec2 anchor = getHeaderAnchorWithDock();
    for (const auto& item : _tabItems) {
        item->header->setAnchorPoint(anchor);
    }
}

void TabControl::setHeaderSelectedZoom(float zoom)
{
    if (_currentHeaderZoom == zoom) {
        return;
    }
    _currentHeaderZoom = zoom;
    if (_selectedItem) {
        // Other headers stay at scale 1 and get the new zoom when they are selected.
        _selectedItem->header->setScale(1.0f + zoom);
    }
}

void TabControl::ignoreHeadersTextureSize(bool ignore)
{
    if (_ignoreHeaderTextureSize == ignore) {
        return;
    }
    _ignoreHeaderTextureSize = ignore;
    const Size headerSize(static_cast<float>(_headerWidth), static_cast<float>(_headerHeight));
    for (const auto& item : _tabItems) {
        // Opposite senses again: ignoring the texture size means that the header must not adapt to
        // its content.
        item->header->ignoreContentAdaptWithSize(!ignore);
        if (ignore) {
            item->header->setContentSize(headerSize);
        }
        item->header->refitStateImages();
    }
}

void TabControl::onContentSizeChanged()
{
    Widget::onContentSizeChanged();
    // Header positions are measured from the control's top or right edge on some sides, so they
    // move with its size just as the containers do.
    initTabHeadersPos(0);
    initContainers();
}

void TabControl::copyKindProperties(TabControl& control)
{
    // Only settings and the listener are taken over here; the tabs and the selection are not.
    _headerWidth = control._headerWidth;
    _headerHeight = control._headerHeight;
    _headerDockPlace = control._headerDockPlace;
    _currentHeaderZoom = control._currentHeaderZoom;
    _tabChangedCallback = control._tabChangedCallback;
}

} // namespace fw::ui
