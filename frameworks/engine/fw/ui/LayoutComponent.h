// Keeps a node placed and sized relative to its parent: pinned to an edge
// with a margin, at a percent of the parent's size, or stretched between two
// margins. The node carries it as its component "__ui_layout"; refreshLayout
// applies it against the parent's current size and then refreshes the
// components of the node's children, so a change at the top of a tree flows
// down. It never watches the parent by itself.
#pragma once

#include "2d/Component.h"
#include "math/Geometry.h"

namespace fw {

class Node;

namespace ui {

class LayoutComponent : public Component {
public:
    enum class HorizontalEdge {
        None = 0,
        Left = 1,
        Right = 2,
        Center = 3,
    };
    enum class VerticalEdge {
        None = 0,
        Bottom = 1,
        Top = 2,
        Center = 3,
    };

    // The name every node keeps its layout component under.
    static const char* const kName;

    // Initialised and autoreleased, not attached; null when allocation fails.
    static LayoutComponent* create();
    // The node's layout component, made and attached when it has none. Null
    // for a null node, or when a component of another class holds the name.
    static LayoutComponent* bindLayoutComponent(Node* node);

    // Named "__ui_layout", no edges, no percents, active. Public so that a
    // script's constructor binding can make one.
    LayoutComponent();
    ~LayoutComponent() override;
    bool init() override;

    // ---- edges and margins: the margins are the distances from the owner's
    // sides to the parent's, kept up to date by every change of position or
    // size made through the component.
    // An edge other than None stops placing by percent on that axis.
    void setHorizontalEdge(HorizontalEdge edge);
    HorizontalEdge getHorizontalEdge() const { return _horizontalEdge; }
    void setVerticalEdge(VerticalEdge edge);
    VerticalEdge getVerticalEdge() const { return _verticalEdge; }
    void setLeftMargin(float margin) { _leftMargin = margin; }
    float getLeftMargin() const { return _leftMargin; }
    void setRightMargin(float margin) { _rightMargin = margin; }
    float getRightMargin() const { return _rightMargin; }
    void setTopMargin(float margin) { _topMargin = margin; }
    float getTopMargin() const { return _topMargin; }
    void setBottomMargin(float margin) { _bottomMargin = margin; }
    float getBottomMargin() const { return _bottomMargin; }

    // ---- position; the owner's, (0, 0) without an owner.
    Vec2 getPosition() const;
    // Moves the owner and records the position as a percent of the parent's
    // size (0 against a parent dimension of 0, which also pins a percent or
    // centred axis to 0).
    void setPosition(const Vec2& position);
    // Placing by percent stops pinning that axis to an edge.
    void setPositionPercentXEnabled(bool enabled);
    bool isPositionPercentXEnabled() const { return _usingPositionPercentX; }
    void setPositionPercentYEnabled(bool enabled);
    bool isPositionPercentYEnabled() const { return _usingPositionPercentY; }
    // Moves the owner at once when placing by percent or centred.
    void setPositionPercentX(float percent);
    float getPositionPercentX() const { return _positionPercentX; }
    void setPositionPercentY(float percent);
    float getPositionPercentY() const { return _positionPercentY; }

    // ---- anchor: changing it keeps the owner's bounding box where it is.
    Vec2 getAnchorPosition() const;
    void setAnchorPosition(const Vec2& anchor);

    // ---- size; the owner's, (0, 0) without an owner.
    Size getSize() const;
    float getSizeWidth() const { return getSize().width; }
    float getSizeHeight() const { return getSize().height; }
    // Sizes the owner and records the size as a percent of the parent's.
    void setSize(const Size& size);
    void setSizeWidth(float width);
    void setSizeHeight(float height);

    // ---- percent size and stretching: on one axis at most one of the two.
    bool getUsingPercentContentSize() const { return _usingPercentWidth && _usingPercentHeight; }
    // Both percent flags; the stretch flags are left alone.
    void setUsingPercentContentSize(bool enabled);
    Vec2 getPercentContentSize() const { return Vec2(_percentWidth, _percentHeight); }
    void setPercentContentSize(const Vec2& percent);
    // Resizes the owner at once when sizing by percent.
    void setPercentWidth(float percent);
    float getPercentWidth() const { return _percentWidth; }
    void setPercentHeight(float percent);
    float getPercentHeight() const { return _percentHeight; }
    void setPercentWidthEnabled(bool enabled);
    bool isPercentWidthEnabled() const { return _usingPercentWidth; }
    void setPercentHeightEnabled(bool enabled);
    bool isPercentHeightEnabled() const { return _usingPercentHeight; }
    void setStretchWidthEnabled(bool enabled);
    bool isStretchWidthEnabled() const { return _usingStretchWidth; }
    void setStretchHeightEnabled(bool enabled);
    bool isStretchHeightEnabled() const { return _usingStretchHeight; }

    // ---- refreshing
    // An inactive component ignores refreshLayout.
    void setActiveEnabled(bool enabled) { _actived = enabled; }
    // With it on, only the percent rules apply: edges do nothing and the
    // unpinned axis never stretches.
    void setPercentOnlyEnabled(bool enabled) { _isPercentOnly = enabled; }
    // Places and sizes the owner against its parent's current size, then
    // refreshes the components of the owner's children. Nothing while
    // inactive or without a parent.
    void refreshLayout();

private:
    Node* getOwnerParent() const;
    void refreshHorizontalMargin();
    void refreshVerticalMargin();

    HorizontalEdge _horizontalEdge = HorizontalEdge::None;
    VerticalEdge _verticalEdge = VerticalEdge::None;
    float _leftMargin = 0.0f;
    float _rightMargin = 0.0f;
    float _bottomMargin = 0.0f;
    float _topMargin = 0.0f;
    bool _usingPositionPercentX = false;
    float _positionPercentX = 0.0f;
    bool _usingPositionPercentY = false;
    float _positionPercentY = 0.0f;
    bool _usingStretchWidth = false;
    bool _usingStretchHeight = false;
    float _percentWidth = 0.0f;
    bool _usingPercentWidth = false;
    float _percentHeight = 0.0f;
    bool _usingPercentHeight = false;
    bool _actived = true;
    bool _isPercentOnly = false;
};

} // namespace ui
} // namespace fw
