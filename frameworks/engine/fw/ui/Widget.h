// The base of every UI widget: its enabled, bright and highlighted state, its
// size and position held in points or as a percent of the parent, flipping,
// layout parameters, cloning, its own touch handling (hit test, clipping
// ancestors, callbacks, passing the gesture up to scrolling containers) and
// the one program-wide input focus with direction-pad navigation.
//
// A widget keeps the nodes it draws with as protected children made in
// initRenderer. A size change runs onContentSizeChanged, which subclasses
// extend to mark their renderers, and adaptRenderers fits them just before
// the widget is drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "2d/ProtectedNode.h"
#include "base/fwMap.h"
#include "ui/LayoutParameter.h"

namespace fw {

class Camera;
class Event;
class EventListenerTouchOneByOne;
class GLProgramState;
class Texture2D;
class Touch;

namespace ui {

class Layout;

// Where a widget's image comes from: an image file found through the search
// paths, or a frame of the sprite-frame cache. Any other value (scripts and
// editor files can give one) loads nothing.
enum class TextureSource : int32_t {
    LOCAL_FILE = 0,
    SPRITE_FRAME = 1,
};

// What a widget's file getters report of one of its images.
struct TextureResource {
    TextureSource type = TextureSource::LOCAL_FILE;
    std::string file;
    // The sheet the frame came from; widgets do not keep it.
    std::string plist;
};

// A texture as a widget reports it: its name and where it was loaded from.
inline TextureResource resourceOf(TextureSource type, const std::string& file)
{
    TextureResource resource;
    resource.type = type;
    resource.file = file;
    return resource;
}

// One picture a widget draws: where it came from (as the widget's file getter
// reports it), whether it holds an image, and whether its renderer waits to
// be fitted to the widget's size.
struct WidgetPicture {
    std::string file;
    TextureSource type = TextureSource::LOCAL_FILE;
    bool loaded = false;
    bool adaptDirty = true;

    void setSource(const std::string& name, TextureSource source)
    {
        file = name;
        type = source;
    }
    TextureResource resource() const { return resourceOf(type, file); }
};

class Widget : public ProtectedNode, public LayoutParameterProtocol {
public:
    enum class FocusDirection {
        LEFT = 0,
        RIGHT = 1,
        UP = 2,
        DOWN = 3,
    };
    enum class PositionType {
        ABSOLUTE = 0,
        PERCENT = 1,
    };
    enum class SizeType {
        ABSOLUTE = 0,
        PERCENT = 1,
    };
    enum class TouchEventType {
        BEGAN = 0,
        MOVED = 1,
        ENDED = 2,
        CANCELLED = 3,
    };
    enum class BrightStyle {
        NONE = -1,
        NORMAL = 0,
        HIGHLIGHT = 1,
    };

    using TouchCallback = std::function<void(Ref*, TouchEventType)>;
    using ClickCallback = std::function<void(Ref*)>;
    // Subclasses send their own event codes through it.
    using GenericEventCallback = std::function<void(Ref*, int)>;

    // Initialised and autoreleased; null when allocation or init fails.
    static Widget* create();
    // Defaults only; create runs init. Public so that a script's constructor
    // binding can make a bare widget.
    Widget();

    // The node's init, then the renderers, the bright normal look, the
    // default focus hook, anchor (0.5, 0.5) and ignore-size on.
    bool init() override;
    // "Widget".
    std::string getDescription() const override;

    // ---- state
    // Also sets bright to the same value; always shows the matching look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    void setBright(bool bright);
    bool isBright() const { return _bright; }
    // Nothing when unchanged; NORMAL and HIGHLIGHT show their look.
    void setBrightStyle(BrightStyle style);
    BrightStyle getBrightStyle() const { return _brightStyle; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return _highlighted; }

    // ---- size
    // Nothing when the size is the current one (within the float epsilon).
    // Records the custom size; with ignore-size on (and unify off) the node
    // keeps the renderer's natural size.
    void setContentSize(const Size& contentSize) override;
    // The same as setContentSize.
    virtual void setSize(const Size& size);
    // With the layout component in use, the percent setters and getters of
    // size and position go to it (attached on first use) and the widget's own
    // fields only mirror it.
    virtual void setSizePercent(const Vec2& percent);
    void setSizeType(SizeType type);
    SizeType getSizeType() const { return _sizeType; }
    const Vec2& getSizePercent();
    // The size the widget was asked to have.
    const Size& getCustomSize() const { return _customSize; }
    virtual Size getLayoutSize() const { return _contentSize; }
    // Follow the renderer's natural size (true) or the custom size.
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
    // With unify on the widget always takes the size it is given.
    void setUnifySizeEnabled(bool enable) { _unifySize = enable; }
    bool isUnifySizeEnabled() const { return _unifySize; }
    // With it on, the widget's layout component places and sizes it.
    void setLayoutComponentEnabled(bool enable) { _usingLayoutComponent = enable; }
    bool isLayoutComponentEnabled() const { return _usingLayoutComponent; }
    // The node that draws the widget, and its natural size.
    virtual Node* getVirtualRenderer() { return this; }
    virtual Size getVirtualRendererSize() const { return _contentSize; }

    // ---- position
    // Under a parent widget, a running widget also records the position as
    // a percent of that parent's size.
    void setPosition(const Vec2& position) override;
    using ProtectedNode::setPosition;
    void setPositionPercent(const Vec2& percent);
    const Vec2& getPositionPercent();
    void setPositionType(PositionType type);
    PositionType getPositionType() const { return _positionType; }
    // The anchor point in world space.
    Vec2 getWorldPosition() const;
    // Edges in the parent's space, from position, anchor and size (no scale).
    float getLeftBoundary() const;
    float getBottomBoundary() const;
    float getRightBoundary() const;
    float getTopBoundary() const;
    // Against the node parent's content size; nothing without a parent.
    void updateSizeAndPosition();
    // Recomputes the size and the position from their types and percents.
    void updateSizeAndPosition(const Size& parentSize);

    // ---- flipping and scale: callers see the scale they set; the node's
    // stored scale carries the flip's sign.
    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    float getScale() const override;

    // ---- layout parameters: one per kind, the kind set last is current.
    // A null parameter is ignored.
    void setLayoutParameter(LayoutParameter* parameter);
    LayoutParameter* getLayoutParameter() const override;

    // ---- editor data the widget only keeps
    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }
    void setCallbackName(const std::string& name) { _callbackName = name; }
    const std::string& getCallbackName() const { return _callbackName; }
    void setCallbackType(const std::string& type) { _callbackType = type; }
    const std::string& getCallbackType() const { return _callbackType; }

    // ---- cloning
    // A widget of this one's class with its settings and its child widgets.
    Widget* clone();
    // The widget's own settings from the model, then the subclass's. The
    // generic callback, swallowing, callback name and type, and the unify
    // and layout-component flags are not copied. Nothing for null.
    void copyProperties(Widget* model);

    // ---- touch
    // A one-by-one listener with scene-graph priority, swallowing, exists
    // exactly while touch is enabled.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    // Only reaches an existing listener; nothing is remembered without one.
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;
    // Whether touch phases are passed up to the ancestor widgets.
    void setPropagateTouchEvents(bool propagate) { _propagateTouchEvents = propagate; }
    bool isPropagateTouchEvents() const { return _propagateTouchEvents; }
    // The screen point, seen through the camera, falls inside (0, 0, width,
    // height) of the widget's own space; the hit in node space goes to hit.
    virtual bool hitTest(const Vec2& point, const Camera* camera, Vec3* hit) const;
    // The point lies inside every clipping layout above the widget.
    bool isClippingParentContainsPoint(const Vec2& point);
    virtual bool handleTouchBegan(Touch* touch, Event* event);
    virtual void handleTouchMoved(Touch* touch, Event* event);
    virtual void handleTouchEnded(Touch* touch, Event* event);
    virtual void handleTouchCancelled(Touch* touch, Event* event);
    // Hands the phase to the parent widget's interceptTouchEvent; the sender
    // stays the widget that got the touch however far it climbs.
    void propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    // Scrolling containers override it to take a gesture over.
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    // An empty callback clears the slot.
    void addTouchEventListener(const TouchCallback& callback) { _touchEventCallback = callback; }
    void addClickEventListener(const ClickCallback& callback) { _clickEventCallback = callback; }
    virtual void addGenericEventListener(const GenericEventCallback& callback) { _genericEventCallback = callback; }
    // World positions of the last touch of each phase.
    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }

    // ---- focus: at most one widget of the program has it.
    void setFocused(bool focused);
    bool isFocused() const { return _focused; }
    void setFocusEnabled(bool enabled) { _focusEnabled = enabled; }
    bool isFocusEnabled() const { return _focusEnabled; }
    // Moves the focus here; nothing when this widget has it.
    void requestFocus();
    static Widget* getCurrentFocusedWidget();
    // Direction keys (released, not pressed) move the focus while on.
    static void enableDpadNavigation(bool enable);
    // The widget that should get the focus next; layouts override it.
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    // Tells the getting and the losing widget, then dispatches a focus
    // event. A losing widget that is not focused stands for the one that is.
    void dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus);
    // The default focus hook: the loser's flag is cleared, the getter focused.
    void onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus);

    // The focus hook (losing, getting) that init points at onFocusChange,
    // and an optional chooser of the next widget per direction.
    std::function<void(Widget*, Widget*)> onFocusChanged;
    std::function<Widget*(FocusDirection)> onNextFocusedWidget;

    // ---- tree
    // The node parent when it is a widget.
    Widget* getParentWidget() const;

    // ---- node life cycle
    // Places the widget against its parent unless the layout component does.
    void onEnter() override;
    // Also stops the per-frame update.
    void onExit() override;
    // Fits the renderers, then draws; an invisible widget does nothing.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using ProtectedNode::visit;

protected:
    // Removes the touch listener and lets go of the focus it holds.
    ~Widget() override;

    // Keeps an object alive while callbacks run that may remove it.
    class Retained {
    public:
        explicit Retained(Ref* object) : _object(object)
        {
            if (_object) {
                _object->retain();
            }
        }
        ~Retained()
        {
            if (_object) {
                _object->release();
            }
        }
        Retained(const Retained&) = delete;
        Retained& operator=(const Retained&) = delete;

    private:
        Ref* _object;
    };

    // Hooks for subclasses; empty here.
    virtual void onContentSizeChanged();
    virtual void initRenderer() {}
    virtual void showNormalState() {}
    virtual void showPressedState() {}
    virtual void showDisabledState() {}
    virtual void adaptRenderers() {}
    virtual Widget* createCloneInstance();
    virtual void copyExtraProperties(Widget* model) { (void)model; }
    // Clones the model's child widgets into this one; other children are
    // not cloned.
    virtual void cloneChildWidgets(Widget* model);

    // Tells the widget's own listener of the event, then the generic one,
    // which gets the code (by default the event's number). Both are called
    // through copies: a listener may replace itself.
    template <class Self, class Listener, class Event>
    void raiseEvent(Self* self, const Listener& listener, Event event, int genericCode)
    {
        if (listener) {
            Listener callback = listener;
            callback(self, event);
        }
        if (_genericEventCallback) {
            GenericEventCallback callback = _genericEventCallback;
            callback(self, genericCode);
        }
    }
    template <class Self, class Listener, class Event>
    void raiseEvent(Self* self, const Listener& listener, Event event)
    {
        raiseEvent(self, listener, event, static_cast<int>(event));
    }

    // The four touch deliveries; each keeps the widget alive meanwhile.
    void notifyPushDown();
    void notifyMove();
    // Moves the focus here when focus is enabled, then ENDED and the click.
    virtual void notifyReleaseUp();
    virtual void notifyCancelUp();

    // After a renderer's natural size changed.
    void fitContentSize(const Size& rendererSize);
    // Lets colour and opacity cascade again, to a replaced renderer too.
    void refreshDisplayedColor();
    // The shared states of the normal and the grey built-in programs.
    static GLProgramState* getNormalProgramState(Texture2D* texture);
    static GLProgramState* getGrayProgramState(Texture2D* texture);

    // The nearest ancestor that is a widget, through plain nodes.
    static Widget* findAncestorWidget(Node* node);
    bool areAncestorsEnabled();
    bool areAncestorsVisible();
    // The node as a layout, or null.
    static Layout* asLayout(Node* node);
    // The content size of the parent widget, else of the node parent.
    Size getParentReferenceSize() const;
    // Retained: a camera removed during a touch must not be used freed.
    void setHittingCamera(Camera* camera);

    // Set once init has made the renderers. A widget never initialised (a
    // script's "new" before its init) draws nothing, takes no touch, leaves
    // the renderers it does not have alone and cannot be cloned.
    bool _initialised = false;
    bool _usingLayoutComponent = false;
    bool _unifySize = false;
    bool _enabled = true;
    bool _bright = true;
    bool _touchEnabled = false;
    bool _highlighted = false;
    // A clipping layout sits above, as the last clipping test found.
    bool _affectedByClipping = false;
    bool _ignoreSize = false;
    bool _propagateTouchEvents = true;
    BrightStyle _brightStyle = BrightStyle::NONE;
    SizeType _sizeType = SizeType::ABSOLUTE;
    PositionType _positionType = PositionType::ABSOLUTE;
    int _actionTag = 0;
    Size _customSize;
    Vec2 _sizePercent;
    Vec2 _positionPercent;
    // The current touch began on this widget, seen through this camera.
    bool _hit = false;
    Camera* _hittingCamera = nullptr;
    EventListenerTouchOneByOne* _touchListener = nullptr;
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;
    bool _flippedX = false;
    bool _flippedY = false;
    // Keyed by LayoutParameter::Type.
    Map<int, LayoutParameter*> _layoutParameterDictionary;
    LayoutParameter::Type _layoutParameterType = LayoutParameter::Type::NONE;
    bool _focused = false;
    bool _focusEnabled = true;
    TouchCallback _touchEventCallback;
    ClickCallback _clickEventCallback;
    GenericEventCallback _genericEventCallback;
    std::string _callbackType;
    std::string _callbackName;

private:
    class FocusNavigationController;

    // Clears the program-wide focus state that points at this widget.
    void forgetFocus();
    void removeTouchListener();

    // Not retained; cleared when that widget is destroyed.
    static Widget* _focusedWidget;
    static FocusNavigationController* _focusNavigationController;
};

} // namespace ui
} // namespace fw
