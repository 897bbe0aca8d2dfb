// The layout's creation, children, layout pass with its entrance animation,
// life cycle and cloning. The background is in LayoutBackground.cpp, the
// clipping and drawing in LayoutClipping.cpp, focus moves in LayoutFocus.cpp.
#include "ui/Layout.h"

#include <new>

#include "2d/DrawNode.h"
#include "2d/actions/ActionInterval.h"
#include "2d/actions/ActionTransform.h"
#include "base/ObjectFactory.h"
#include "base/ScriptSupport.h"
#include "base/fwCreate.h"
#include "renderer/StencilStateManager.h"
#include "ui/LinearLayoutManager.h"
#include "ui/RelativeLayoutManager.h"

namespace fw::ui {

namespace {

// Editor files create layouts by class name.
const ObjectFactory::TInfo s_layoutType("Layout", &Layout::createInstance);

// Seconds between two children's starts, and each child's slide.
constexpr float kChildActionDelay = 0.1f;
// Longer than the delay, so neighbouring slides overlap: the second child starts at 0.1 while the
// first moves until 0.25.
constexpr float kChildActionDuration = 0.25f;

} // namespace

Layout* Layout::create()
{
    return createInitialized<Layout>(&Layout::init);
}

Layout::Layout() : ScissorClipping(this), _stencilStateManager(std::make_unique<StencilStateManager>())
{
    // Bound once: queuing them each frame allocates nothing.
    _beforeVisitCmdStencil.func = [this]() { _stencilStateManager->onBeforeVisit(); };
    _afterDrawStencilCmd.func = [this]() { _stencilStateManager->onAfterDrawStencil(); };
    _afterVisitCmdStencil.func = [this]() { _stencilStateManager->onAfterVisit(); };
    _beforeVisitCmdScissor.func = [this]() { onBeforeVisitScissor(); };
    _afterVisitCmdScissor.func = [this]() { onAfterVisitScissor(); };
}

Layout::~Layout()
{
    // The layout holds a counted reference to its stencil and gives it up here.
    FW_SAFE_RELEASE(_clippingStencil);
}

bool Layout::init()
{
    if (!Widget::init()) {
        return false;
    }
    ignoreContentAdaptWithSize(false);
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    // The default chooser captures this layout, so it picks among this layout's own children.
    _passFocusChooser = [this](FocusDirection direction, Widget* base) { return nearestChildIndex(direction, base); };
    return true;
}

std::string Layout::getDescription() const
{
    return "Layout";
}

// ---------------------------------------------------------------- children

void Layout::addChild(Node* child)
{
    // The shorter overloads fill in the child's own order and tag and end in the tag overload. A
    // null child is not dereferenced on the way; it is passed on with order 0 and tag -1.
    addChild(child, child ? child->getLocalZOrder() : 0, child ? child->getTag() : -1);
}

void Layout::addChild(Node* child, int localZOrder)
{
    addChild(child, localZOrder, child ? child->getTag() : -1);
}

void Layout::addChild(Node* child, int localZOrder, int tag)
{
    // The parameter is fitted before the child joins, so a layout pass finds one of the right
    // kind. The overload taking a name does not go through this one and must repeat the step.
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        ensureChildLayoutParameter(widget);
    }
    Widget::addChild(child, localZOrder, tag);
    _doLayoutDirty = true;
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        ensureChildLayoutParameter(widget);
    }
    Widget::addChild(child, localZOrder, name);
    _doLayoutDirty = true;
}

void Layout::removeChild(Node* child, bool cleanup)
{
    Widget::removeChild(child, cleanup);
    _doLayoutDirty = true;
}

void Layout::removeAllChildren()
{
    Widget::removeAllChildren();
    _doLayoutDirty = true;
}

void Layout::removeAllChildrenWithCleanup(bool cleanup)
{
    Widget::removeAllChildrenWithCleanup(cleanup);
    _doLayoutDirty = true;
}

void Layout::ensureChildLayoutParameter(Widget* child)
{
    // A missing parameter and one of the wrong kind both fail the casts below and are replaced by
    // a fresh one. A fitting parameter is kept along with its settings.
    LayoutParameter* current = child->getLayoutParameter();
    switch (_layoutType) {
    case Type::VERTICAL:
    case Type::HORIZONTAL:
        if (!dynamic_cast<LinearLayoutParameter*>(current)) {
            child->setLayoutParameter(LinearLayoutParameter::create());
        }
        break;
    case Type::RELATIVE:
        if (!dynamic_cast<RelativeLayoutParameter*>(current)) {
            child->setLayoutParameter(RelativeLayoutParameter::create());
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- layout

void Layout::setLayoutType(Type type)
{
    _layoutType = type;
    // Children already present are refitted here; later ones are handled by addChild. Changing to
    // a type without a parameter kind of its own leaves the old parameters in place.
    for (Node* child : _children) {
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            ensureChildLayoutParameter(widget);
        }
    }
    _doLayoutDirty = true;
}

void Layout::forceDoLayout()
{
    // doLayout returns at once on a clean flag, so the request has to come first.
    requestDoLayout();
    doLayout();
}

LayoutManager* Layout::createLayoutManager()
{
    switch (_layoutType) {
    case Type::VERTICAL:
        return LinearVerticalLayoutManager::create();
    case Type::HORIZONTAL:
        return LinearHorizontalLayoutManager::create();
    case Type::RELATIVE:
        return RelativeLayoutManager::create();
    default:
        // Null means that no manager places the children; doLayout then leaves their positions
        // alone but still sorts them and may play the entrance animation.
        return nullptr;
    }
}

void Layout::doLayout()
{
    if (!_doLayoutDirty) {
        return;
    }
    // Sorting comes first because the entrance animation takes its delays and sides from the
    // child's index in the sorted list.
    sortAllChildren();
    if (LayoutManager* manager = createLayoutManager()) {
        manager->doLayout(this);
    }
    if (_childrenActionType != 0) {
        // Runs after the manager, since it takes each child's current position as the place to
        // slide to.
        playChildrenAction();
    }
    // Cleared last, so a child or size change that marks the layout dirty during the pass does not
    // cause another one.
    _doLayoutDirty = false;
}

void Layout::playChildrenAction()
{
    auto* parent = dynamic_cast<Layout*>(_parent);
    // The animation needs a parent layout for its width and a layout as first child; the other
    // children are not checked. doLayout clears its dirty flag all the same, so the next try waits
    // until something marks the layout dirty again.
    if (!parent || _children.empty() || !dynamic_cast<Layout*>(_children.at(0))) {
        return; // stays armed for a later pass
    }
    const int type = _childrenActionType;
    // Disarmed before the range check, so the animation plays once per arming and an unknown type
    // is dropped instead of being tried on each pass.
    _childrenActionType = 0;
    if (type < 1 || type > 3) {
        return;
    }
    const float width = parent->getContentSize().width;
    for (ptrdiff_t i = 0; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        const bool even = i % 2 == 0;
        // Type 1 brings all children in from the left. Type 2 alternates, starting from the left,
        // and type 3 alternates, starting from the right.
        float k = -1.0f;
        if (type == 2) {
            k = even ? -1.0f : 1.0f;
        } else if (type == 3) {
            k = even ? 1.0f : -1.0f;
        }
        const Vec2 place = child->getPosition();
        // With type 2 and a parent 640 wide, the child at index 2 with its place at x = 100 jumps
        // to -540, waits 0.2 seconds and slides back to 100 in 0.25.
        child->setPosition(Vec2(place.x + k * width, place.y));
        child->runAction(Sequence::create(DelayTime::create(static_cast<float>(i) * kChildActionDelay),
                                          MoveTo::create(kChildActionDuration, place), nullptr));
    }
}

// ---------------------------------------------------------------- size

void Layout::onContentSizeChanged()
{
    Widget::onContentSizeChanged();
    updateStencilShape();
    // The managers' placement can depend on the size, so a resize calls for a new pass even when
    // no child has changed.
    _doLayoutDirty = true;
    setClippingRectDirty();
    layoutBackGround();
}

// ---------------------------------------------------------------- node life cycle

void Layout::onEnter()
{
    // When the script side reports the event as handled, everything below is skipped, including
    // the base class step and the stencil's own enter call. onExit follows the same rule.
    if (_scriptType == kScriptTypeJavascript && ScriptEngineManager::sendNodeEventToLua(this, kNodeOnEnter)) {
        return;
    }
    Widget::onEnter();
    if (_clippingStencil) {
        // The stencil is told by hand, and onExit does the matching half, so its running state
        // follows the layout's.
        _clippingStencil->onEnter();
    }
    _doLayoutDirty = true;
    setClippingRectDirty();
}

void Layout::onExit()
{
    if (_scriptType == kScriptTypeJavascript && ScriptEngineManager::sendNodeEventToLua(this, kNodeOnExit)) {
        return;
    }
    Widget::onExit();
    if (_clippingStencil) {
        _clippingStencil->onExit();
    }
}

// ---------------------------------------------------------------- cloning

void Layout::copyKindProperties(Layout& layout)
{
    setBackGroundImageScale9Enabled(layout._backGroundScale9Enabled);
    setBackGroundImage(layout._backGroundImageFileName, layout._bgImageTexType);
    setBackGroundImageCapInsets(layout._backGroundImageCapInsets);
    setBackGroundColorType(layout._colorType);
    setBackGroundColor(layout._cColor);
    // Solid and gradient colours are separate settings. Both are copied, so a later change of
    // colour type on the copy finds the source's values.
    setBackGroundColor(layout._gStartColor, layout._gEndColor);
    setBackGroundColorOpacity(layout._cOpacity);
    setBackGroundColorVector(layout._alongVector);
    // Goes through the setter so that children already in this layout get fitting parameters and a
    // new pass is due.
    setLayoutType(layout._layoutType);
    setClippingEnabled(layout._clippingEnabled);
    setClippingType(layout._clippingType);
    // The focus chooser is not copied along with these flags: the default one captures its own
    // layout, so the source's would search the source's children. A pending entrance animation is
    // not carried over either.
    _loopFocus = layout._loopFocus;
    _passFocusToChild = layout._passFocusToChild;
    _interceptingTouch = layout._interceptingTouch;
}

} // namespace fw::ui
