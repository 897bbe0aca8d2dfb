// The container widget: it holds child nodes and has a layout manager of its
// type place them, draws an optional background (a solid or gradient colour
// layer and an image that may be nine-sliced), can clip everything it draws
// to its own rectangle with the stencil buffer or the scissor box, and can
// play a one-shot entrance animation of its children after a layout pass.
// Scroll, list and page views and the boxes are layouts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "2d/ScissorClipping.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "ui/LayoutProtocol.h"
#include "ui/Widget.h"
#include "ui/WidgetKind.h"

namespace fw {

class DrawNode;
class LayerColor;
class LayerGradient;
class StencilStateManager;

namespace ui {

class Scale9Sprite;

class Layout : public WidgetKind<Layout, Widget>, public LayoutProtocol, public ScissorClipping {
public:
    enum class Type : int32_t {
        ABSOLUTE = 0, // no manager: the children keep their positions
        VERTICAL = 1,
        HORIZONTAL = 2,
        RELATIVE = 3,
    };
    enum class ClippingType : int32_t {
        STENCIL = 0,
        SCISSOR = 1,
    };
    enum class BackGroundColorType : int32_t {
        NONE = 0,
        SOLID = 1,
        GRADIENT = 2,
    };

    // Size (0, 0), anchor (0, 0), absolute placement, no clipping, no
    // background; null when init fails.
    static Layout* create();
    Layout();

    bool init() override;
    // "Layout".
    std::string getDescription() const override;

    // ---- children: every change marks a layout pass pending; widgets get
    // the layout parameter that the layout type needs.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // ---- layout
    // Also when unchanged: the children's parameters are checked again.
    virtual void setLayoutType(Type type);
    virtual Type getLayoutType() const { return _layoutType; }
    // Places the children now, dirty or not.
    virtual void forceDoLayout();
    virtual void requestDoLayout() { _doLayoutDirty = true; }
    // Runs only while a pass is pending; visit asks for it every frame.
    void doLayout() override;
    LayoutManager* createLayoutManager() override;
    Size getLayoutContentSize() const override { return getContentSize(); }
    const Vector<Node*>& getLayoutElements() const override { return getChildren(); }
    // 1: the children slide in from the left; 2: from the left and right in
    // turn; 3: from the right and left in turn; each 0.1 s after the one
    // before, in 0.25 s. Played once, after the next pass whose first child
    // and parent are layouts; armed until then.
    virtual void setChildrenActionType(int type) { _childrenActionType = type; }
    int getChildrenActionType() const { return _childrenActionType; }

    // ---- background colour: at most one layer, the one of the type, at
    // local Z order -2 behind everything.
    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return _colorType; }
    void setBackGroundColor(const Color3B& color);
    const Color3B& getBackGroundColor() const { return _cColor; }
    void setBackGroundColor(const Color3B& startColor, const Color3B& endColor);
    const Color3B& getBackGroundStartColor() const { return _gStartColor; }
    const Color3B& getBackGroundEndColor() const { return _gEndColor; }
    void setBackGroundColorOpacity(uint8_t opacity);
    uint8_t getBackGroundColorOpacity() const { return _cOpacity; }
    void setBackGroundColorVector(const Vec2& vector);
    const Vec2& getBackGroundColorVector() const { return _alongVector; }

    // ---- background image, centred at local Z order -1. An empty name
    // changes nothing; a source other than a file or a frame loads nothing.
    void setBackGroundImage(const std::string& name, TextureSource source = TextureSource::LOCAL_FILE);
    void removeBackGroundImage();
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return _backGroundScale9Enabled; }
    void setBackGroundImageCapInsets(const Rect& capInsets);
    const Rect& getBackGroundImageCapInsets() const { return _backGroundImageCapInsets; }
    void setBackGroundImageColor(const Color3B& color);
    const Color3B& getBackGroundImageColor() const { return _backGroundImageColor; }
    void setBackGroundImageOpacity(uint8_t opacity);
    uint8_t getBackGroundImageOpacity() const { return _backGroundImageOpacity; }
    const Size& getBackGroundImageTextureSize() const { return _backGroundImageTextureSize; }
    TextureResource getRenderFile() const;

    // ---- clipping: the stencil shape exists exactly while stencil clipping
    // is on.
    virtual void setClippingEnabled(bool enabled);
    bool isClippingEnabled() const override { return _clippingEnabled; }
    // A value other than STENCIL or SCISSOR is refused.
    void setClippingType(ClippingType type);
    ClippingType getClippingType() const { return _clippingType; }

    // ---- focus: horizontal layouts move it between their children on LEFT
    // and RIGHT, vertical ones on UP and DOWN; at an edge the enclosing
    // layouts are asked. Focus entering a layout goes on to the child nearest
    // to (or farthest from) the widget that had it.
    // With loop on, focus wraps around from one end to the other.
    void setLoopFocus(bool loop) { _loopFocus = loop; }
    bool isLoopFocus() const { return _loopFocus; }
    // With it off, focus entering the layout stays on the layout.
    void setPassFocusToChild(bool pass) { _passFocusToChild = pass; }
    bool isPassFocusToChild() const { return _passFocusToChild; }
    // The widget that gets the focus next: a child, the layout itself,
    // something outside it, or current when the focus stays. Focus events
    // for the move are dispatched on the way.
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

    // ---- node
    void onEnter() override;
    void onExit() override;
    // Fits the renderers and runs a pending pass, then draws clipped or not.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Widget::visit;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;

protected:
    // Releases the stencil shape.
    ~Layout() override;

    // Places the background and refits the stencil shape.
    void onContentSizeChanged() override;
    void copyKindProperties(Layout& model) override;

    // ---- focus, for the layout and its subclasses
    // Focus entering the layout: a child chosen by the current rule, entered
    // when it is a layout; this layout when no child can take the focus.
    Widget* passFocusToChildWidget(FocusDirection direction, Widget* current);
    // Entering from the far side of the first leaf picks the nearest child,
    // otherwise the farthest. Nothing without a base or a leaf.
    void choosePassFocusRule(FocusDirection direction, Widget* base);
    // The focusable child whose centre is nearest to (farthest from) the
    // base's; the lowest index among equals, 0 when none qualifies.
    int nearestChildIndex(FocusDirection direction, Widget* base);
    int farthestChildIndex(FocusDirection direction, Widget* base);
    int extremeChildIndexFrom(FocusDirection direction, Widget* base, bool farthest);
    // Over every focusable widget in this layout and the layouts below it.
    float nearestDistanceTo(Widget* base);
    float farthestDistanceTo(Widget* base);
    // The world point at the middle of the widget (of a layout, of the
    // average extent of its children across the stacking direction).
    Vec2 getWorldCenter(Widget* widget) const;
    Size getAccumulatedLayoutSize() const;
    int firstFocusableChildIndex() const;
    // The first widget child at index or after, else the nearest before it.
    Widget* childWidgetAtOrAfter(int index) const;
    // Depth first through the layouts below: the first widget that is not a
    // layout.
    Widget* firstLeafWidget() const;
    bool hasFocusableChild() const;
    // The child before (after) the current one that takes the focus, past
    // disabled ones; at the end the focus wraps when looping, else leaves.
    Widget* stepFocusWidget(FocusDirection direction, Widget* current, bool forward);
    // The widget is at the end its direction points to in every enclosing
    // layout that stacks that way, up to the first node that is not a layout.
    static bool isAtContainerEdge(Widget* widget, FocusDirection direction);
    // Some enclosing layout stacking along the direction wraps focus around.
    static bool ancestorLoopsFocus(Widget* widget, FocusDirection direction);

    // Picks the child index for focus entering the layout; init sets it to
    // the nearest-child rule.
    std::function<int(FocusDirection, Widget*)> _passFocusChooser;

    // The touch interception state that scroll views keep.
    bool _interceptingTouch = false;
    bool _isFocusPassing = false;

    bool _backGroundScale9Enabled = false;
    // Protected children: owned by the node tree.
    Scale9Sprite* _backGroundImage = nullptr;
    std::string _backGroundImageFileName;
    Rect _backGroundImageCapInsets;
    BackGroundColorType _colorType = BackGroundColorType::NONE;
    TextureSource _bgImageTexType = TextureSource::LOCAL_FILE;
    Size _backGroundImageTextureSize;
    Color3B _backGroundImageColor = Color3B::WHITE;
    uint8_t _backGroundImageOpacity = 255;
    LayerColor* _colorRender = nullptr;
    LayerGradient* _gradientRender = nullptr;
    Color3B _cColor = Color3B::WHITE;
    Color3B _gStartColor = Color3B::WHITE;
    Color3B _gEndColor = Color3B::WHITE;
    Vec2 _alongVector{0.0f, -1.0f};
    uint8_t _cOpacity = 255;

    bool _clippingEnabled = false;
    Type _layoutType = Type::ABSOLUTE;
    ClippingType _clippingType = ClippingType::STENCIL;
    // Retained; not a child.
    DrawNode* _clippingStencil = nullptr;
    std::unique_ptr<StencilStateManager> _stencilStateManager;
    // Members reused every frame, bound once, so that a visit allocates
    // nothing.
    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmdStencil;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmdStencil;
    CustomCommand _beforeVisitCmdScissor;
    CustomCommand _afterVisitCmdScissor;

    bool _doLayoutDirty = true;
    bool _loopFocus = false;
    bool _passFocusToChild = true;
    int _childrenActionType = 0;

private:
    // Gives a widget the layout parameter kind this layout type uses.
    void ensureChildLayoutParameter(Widget* child);
    void playChildrenAction();
    void createBackGroundImageNode();
    // Centres the image at its size and sizes the colour layers.
    void layoutBackGround();
    void updateStencilShape();
    void visitWithStencil(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void visitWithScissor(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
};

} // namespace ui
} // namespace fw
