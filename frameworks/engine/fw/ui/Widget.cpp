/*
 * Gives a node the state, size, position, flipping, cloning and focus handling shared by UI
 * elements. Size and position are each kept twice, as an absolute value and as a share of the
 * parent, and updateSizeAndPosition rebuilds one from the other according to the size and position
 * types. A new content size is passed to child widgets, which lay themselves out again in turn.
 * While a layout component is in use, the percent setters and getters go through it and the
 * widget's own percentage layout stands back. The show functions are held back until init has
 * built the renderers, so state set earlier is only stored.
 */
#include "ui/Widget.h"

#include "2d/Camera.h"
#include "base/fwCreate.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "ui/Layout.h"
#include "ui/LayoutComponent.h"

namespace fw::ui {

namespace {

// Each part is 0 when the reference is not greater than 0: no division by a
// zero or negative parent dimension.
Vec2 percentOf(float width, float height, const Size& reference)
{
    // A size of 50 by 30 against a parent of 200 by 0 gives (0.25, 0).
    return Vec2(reference.width > 0.0f ? width / reference.width : 0.0f,
                reference.height > 0.0f ? height / reference.height : 0.0f);
}

} // namespace

Widget* Widget::create()
{
    return createInitialized<Widget>(&Widget::init);
}

Widget::Widget() = default;

Widget::~Widget()
{
    // Focus and the touch listener are given up before the object goes away; passing null to
    // setHittingCamera releases the camera it retained.
    forgetFocus();
    removeTouchListener();
    setHittingCamera(nullptr);
}

bool Widget::init()
{
    if (!ProtectedNode::init()) {
        return false;
    }
    // The order matters: the renderers must exist before _initialised is set, and _initialised
    // must be set before setBright, which otherwise stores the flag and returns without showing
    // the normal state.
    initRenderer();
    _initialised = true;
    setBright(true);
    // The lambda captures a plain pointer and does not retain the widget, so the widget holds no
    // reference to itself.
    onFocusChanged = [this](Widget* lost, Widget* got) { onFocusChange(lost, got); };
    onNextFocusedWidget = nullptr;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    ignoreContentAdaptWithSize(true);
    return true;
}

std::string Widget::getDescription() const
{
    return "Widget";
}

// ---------------------------------------------------------------- state

void Widget::setEnabled(bool enabled)
{
    _enabled = enabled;
    setBright(enabled);
}

void Widget::setBright(bool bright)
{
    _bright = bright;
    // Going bright resets the style, because setBrightStyle returns early on an unchanged value: a
    // HIGHLIGHT left from before would make the next highlight show nothing. Going dim leaves the
    // style as it was.
    if (_bright) {
        _brightStyle = BrightStyle::NORMAL;
    }
    if (!_initialised) {
        return;
    }
    if (_bright) {
        showNormalState();
    } else {
        showDisabledState();
    }
}

void Widget::setBrightStyle(BrightStyle style)
{
    if (_brightStyle == style) {
        return;
    }
    _brightStyle = style;
    if (!_initialised) {
        return;
    }
    switch (_brightStyle) {
    case BrightStyle::NORMAL:
        showNormalState();
        break;
    case BrightStyle::HIGHLIGHT:
        showPressedState();
        break;
    default:
        break;
    }
}

void Widget::setHighlighted(bool highlighted)
{
    if (highlighted == _highlighted) {
        return;
    }
    _highlighted = highlighted;
    if (_bright) {
        setBrightStyle(_highlighted ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
    } else if (_initialised) {
        // A dim widget keeps its disabled look whatever the highlight; only the flag changes, and
        // the bright style is not touched.
        showDisabledState();
    }
}

// ---------------------------------------------------------------- size

Size Widget::getParentReferenceSize() const
{
    // With no parent the reference is zero, which percentOf turns into zero shares.
    if (Widget* parent = getParentWidget()) {
        return parent->getContentSize();
    }
    return _parent ? _parent->getContentSize() : Size::ZERO;
}

void Widget::setContentSize(const Size& contentSize)
{
    // An unchanged size stops here, so children are not laid out again, and _customSize and the
    // share keep their old values. This also ends the downward pass at a widget whose size stays
    // the same.
    if (contentSize.equals(_contentSize)) {
        return;
    }
    ProtectedNode::setContentSize(contentSize);
    // The requested size is remembered even when the next step replaces the content size with the
    // renderer's own, so _customSize and _contentSize can differ.
    _customSize = contentSize;
    if (!_unifySize && _ignoreSize && _initialised) {
        ProtectedNode::setContentSize(getVirtualRendererSize());
    }
    // The share is worked out again only while running; before that, a share set by the caller
    // survives until the widget enters and is laid out against its parent.
    if (!_usingLayoutComponent && _running) {
        _sizePercent = percentOf(_customSize.width, _customSize.height, getParentReferenceSize());
    }
    if (_initialised) {
        onContentSizeChanged();
    }
}

void Widget::setSize(const Size& size)
{
    setContentSize(size);
}

// Runs after the new size is stored and lays out direct child widgets against it; each child whose
// own size changes then does the same for its children. Plain nodes among the children are passed
// over.
void Widget::onContentSizeChanged()
{
    if (_usingLayoutComponent) {
        return;
    }
    // By index: a child's update may change what the list holds.
    for (ptrdiff_t i = 0; i < _children.size(); ++i) {
        if (auto* child = dynamic_cast<Widget*>(_children.at(i))) {
            child->updateSizeAndPosition(_contentSize);
        }
    }
}

void Widget::setSizePercent(const Vec2& percent)
{
    if (_usingLayoutComponent) {
        if (LayoutComponent* component = LayoutComponent::bindLayoutComponent(this)) {
            component->setUsingPercentContentSize(true);
            component->setPercentContentSize(percent);
            component->refreshLayout();
        }
        return;
    }
    _sizePercent = percent;
    // Outside a running scene the size stays at _customSize and just the share is stored. While
    // running, a share of (0.5, 0.25) in a 200 by 100 parent gives a candidate of 100 by 25.
    Size candidate = _customSize;
    if (_running) {
        const Size reference = getParentReferenceSize();
        candidate = Size(reference.width * percent.x, reference.height * percent.y);
    }
    setContentSize(_ignoreSize ? getVirtualRendererSize() : candidate);
    // Written again because setContentSize may have put the renderer size into _customSize, or
    // returned early without storing anything.
    _customSize = candidate;
}

// Without a layout component this resizes nothing at once; the type is read by the next
// updateSizeAndPosition.
void Widget::setSizeType(SizeType type)
{
    _sizeType = type;
    if (_usingLayoutComponent) {
        if (LayoutComponent* component = LayoutComponent::bindLayoutComponent(this)) {
            component->setUsingPercentContentSize(type == SizeType::PERCENT);
        }
    }
}

const Vec2& Widget::getSizePercent()
{
    // The result is a reference to the member, so the component's current value is first copied
    // into it.
    if (_usingLayoutComponent) {
        if (LayoutComponent* component = LayoutComponent::bindLayoutComponent(this)) {
            _sizePercent = component->getPercentContentSize();
        }
    }
    return _sizePercent;
}

void Widget::ignoreContentAdaptWithSize(bool ignore)
{
    // A unified size overrides the switch: the custom size is applied again and _ignoreSize stays
    // as it was.
    if (_unifySize) {
        setContentSize(_customSize);
        return;
    }
    if (_ignoreSize == ignore) {
        return;
    }
    _ignoreSize = ignore;
    // The renderer size is asked for only once init has built the renderers; until then the custom
    // size stands in.
    setContentSize(_ignoreSize && _initialised ? getVirtualRendererSize() : _customSize);
}

// Takes the renderer's size when the widget follows its content, and otherwise applies the custom
// size again.
void Widget::fitContentSize(const Size& rendererSize)
{
    setContentSize(_unifySize || _ignoreSize ? rendererSize : _customSize);
}

// ---------------------------------------------------------------- position

void Widget::setPosition(const Vec2& position)
{
    if (!_usingLayoutComponent && _running) {
        // The share is kept only against a parent that is itself a widget, and falls to zero if
        // either parent dimension is not positive. The position itself is set in every case.
        if (Widget* parent = getParentWidget()) {
            const Size& size = parent->getContentSize();
            _positionPercent = size.width > 0.0f && size.height > 0.0f
                                   ? Vec2(position.x / size.width, position.y / size.height)
                                   : Vec2::ZERO;
        }
    }
    ProtectedNode::setPosition(position);
}

void Widget::setPositionPercent(const Vec2& percent)
{
    if (_usingLayoutComponent) {
        if (LayoutComponent* component = LayoutComponent::bindLayoutComponent(this)) {
            component->setPositionPercentX(percent.x);
            component->setPositionPercentY(percent.y);
            component->refreshLayout();
        }
        return;
    }
    _positionPercent = percent;
    // Before the widget runs only the share is stored. On entry updateSizeAndPosition turns it
    // into a position if the type is PERCENT; otherwise the share is replaced by one worked out
    // from the position.
    if (_running) {
        if (Widget* parent = getParentWidget()) {
            const Size& size = parent->getContentSize();
            setPosition(Vec2(size.width * percent.x, size.height * percent.y));
        }
    }
}

const Vec2& Widget::getPositionPercent()
{
    if (_usingLayoutComponent) {
        if (LayoutComponent* component = LayoutComponent::bindLayoutComponent(this)) {
            _positionPercent = Vec2(component->getPositionPercentX(), component->getPositionPercentY());
        }
    }
    return _positionPercent;
}

void Widget::setPositionType(PositionType type)
{
    _positionType = type;
    if (_usingLayoutComponent) {
        if (LayoutComponent* component = LayoutComponent::bindLayoutComponent(this)) {
            // Every type other than ABSOLUTE turns on percentages, on both axes together.
            const bool percent = type != PositionType::ABSOLUTE;
            component->setPositionPercentXEnabled(percent);
            component->setPositionPercentYEnabled(percent);
        }
    }
}

Vec2 Widget::getWorldPosition() const
{
    // This is the anchor point in world space, not the lower left corner: a 40 by 20 widget
    // anchored at (0.5, 0.5) converts its local point (20, 10).
    return convertToWorldSpace(Vec2(_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height));
}

float Widget::getLeftBoundary() const
{
    // Boundaries are in the parent's space and leave out scale and rotation. At x 100, with anchor
    // 0.5 and width 40, left is 80 and right is 120.
    return getPosition().x - _anchorPoint.x * _contentSize.width;
}

float Widget::getBottomBoundary() const
{
    return getPosition().y - _anchorPoint.y * _contentSize.height;
}

float Widget::getRightBoundary() const
{
    return getLeftBoundary() + _contentSize.width;
}

float Widget::getTopBoundary() const
{
    return getBottomBoundary() + _contentSize.height;
}

void Widget::updateSizeAndPosition()
{
    // Every caller in the engine has a parent; a parentless widget has
    // nothing to be placed against.
    if (_parent) {
        updateSizeAndPosition(_parent->getContentSize());
    }
}

// Size comes before position. In a 400 by 300 parent, a PERCENT size of (0.5, 0.5) becomes 200 by
// 150, while an absolute position of (100, 75) leaves the share (0.25, 0.25).
void Widget::updateSizeAndPosition(const Size& parentSize)
{
    if (_sizeType == SizeType::PERCENT) {
        const Size candidate(parentSize.width * _sizePercent.x, parentSize.height * _sizePercent.y);
        setContentSize(_ignoreSize ? getVirtualRendererSize() : candidate);
        // Keeps the share's result as the custom size even when the content size follows the
        // renderer.
        _customSize = candidate;
    } else {
        setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
        _sizePercent = percentOf(_customSize.width, _customSize.height, parentSize);
    }

    Vec2 position = getPosition();
    if (_positionType == PositionType::PERCENT) {
        position = Vec2(parentSize.width * _positionPercent.x, parentSize.height * _positionPercent.y);
    } else if (parentSize.width <= 0.0f || parentSize.height <= 0.0f) {
        // A parent without area gives no usable share, and dividing by it must be avoided.
        _positionPercent = Vec2::ZERO;
    } else {
        _positionPercent = Vec2(position.x / parentSize.width, position.y / parentSize.height);
    }
    setPosition(position);
}

// ---------------------------------------------------------------- flipping and scale

void Widget::setFlippedX(bool flippedX)
{
    // The scale is read under the old flag and written back under the new one, so callers see the
    // same value while the node's real scale changes sign. With scale 2, flipping stores -2 and
    // getScaleX still returns 2.
    const float scale = getScaleX();
    _flippedX = flippedX;
    setScaleX(scale);
}

void Widget::setFlippedY(bool flippedY)
{
    const float scale = getScaleY();
    _flippedY = flippedY;
    setScaleY(scale);
}

void Widget::setScaleX(float scaleX)
{
    ProtectedNode::setScaleX(_flippedX ? -scaleX : scaleX);
}

float Widget::getScaleX() const
{
    const float scale = ProtectedNode::getScaleX();
    return _flippedX ? -scale : scale;
}

void Widget::setScaleY(float scaleY)
{
    ProtectedNode::setScaleY(_flippedY ? -scaleY : scaleY);
}

float Widget::getScaleY() const
{
    const float scale = ProtectedNode::getScaleY();
    return _flippedY ? -scale : scale;
}

void Widget::setScale(float scale)
{
    setScaleX(scale);
    setScaleY(scale);
    // The uniform form also sets z; the two-argument form leaves z alone.
    ProtectedNode::setScaleZ(scale);
}

void Widget::setScale(float scaleX, float scaleY)
{
    setScaleX(scaleX);
    setScaleY(scaleY);
}

float Widget::getScale() const
{
    // Reports the x scale alone, even when y differs.
    return getScaleX();
}

// ---------------------------------------------------------------- layout parameters

void Widget::setLayoutParameter(LayoutParameter* parameter)
{
    if (!parameter) {
        return;
    }
    // Parameters are stored by kind, and the kind set last becomes the one getLayoutParameter
    // returns. Null is ignored and leaves the current one in place.
    _layoutParameterType = parameter->getLayoutType();
    _layoutParameterDictionary.insert(static_cast<int>(_layoutParameterType), parameter);
}

LayoutParameter* Widget::getLayoutParameter() const
{
    return _layoutParameterDictionary.at(static_cast<int>(_layoutParameterType));
}

// ---------------------------------------------------------------- cloning

Widget* Widget::createCloneInstance()
{
    return Widget::create();
}

// The copy's type comes from createCloneInstance; its properties are copied first, then its child
// widgets are cloned through this same function, down the tree. An uninitialised widget gives
// null.
Widget* Widget::clone()
{
    if (!_initialised) {
        return nullptr;
    }
    Widget* copy = createCloneInstance();
    if (copy) {
        copy->copyProperties(this);
        copy->cloneChildWidgets(this);
    }
    return copy;
}

void Widget::cloneChildWidgets(Widget* model)
{
    if (!model) {
        return;
    }
    for (Node* child : model->getChildren()) {
        // Children that are not widgets are left out of the copy.
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            if (Widget* copy = widget->clone()) {
                addChild(copy);
            }
        }
    }
}

void Widget::copyProperties(Widget* model)
{
    if (!model || !model->_initialised || !_initialised) {
        return;
    }
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    // Must follow setEnabled, which sets the brightness too: a model that is enabled but dim would
    // otherwise come out bright.
    setBright(model->isBright());
    setTouchEnabled(model->isTouchEnabled());
    setLocalZOrder(model->getLocalZOrder());
    setTag(model->getTag());
    setName(model->getName());
    _actionTag = model->_actionTag;
    // Assigned directly, since ignoreContentAdaptWithSize would resize the copy at once.
    _ignoreSize = model->_ignoreSize;
    setContentSize(model->getContentSize());
    // Restored after setContentSize, which has just overwritten it with the content size.
    _customSize = model->_customSize;
    _sizeType = model->_sizeType;
    _sizePercent = model->_sizePercent;
    _positionType = model->_positionType;
    _positionPercent = model->_positionPercent;
    setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    setRotation(model->getRotation());
    setRotationSkewX(model->getRotationSkewX());
    setRotationSkewY(model->getRotationSkewY());
    // getScaleX gave the scale without the flip's sign, and flipping keeps that value, so a model
    // flipped at scale 2 is copied as flipped at scale 2.
    setFlippedX(model->isFlippedX());
    setFlippedY(model->isFlippedY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    setCascadeColorEnabled(model->isCascadeColorEnabled());
    setCascadeOpacityEnabled(model->isCascadeOpacityEnabled());
    _touchEventCallback = model->_touchEventCallback;
    _clickEventCallback = model->_clickEventCallback;
    _focused = model->_focused;
    _focusEnabled = model->_focusEnabled;
    _propagateTouchEvents = model->_propagateTouchEvents;
    copyExtraProperties(model);

    // Every parameter is copied once; the model's current kind goes last so
    // that it is current in the copy too.
    const int current = static_cast<int>(model->_layoutParameterType);
    for (const auto& entry : model->_layoutParameterDictionary) {
        if (entry.first != current) {
            setLayoutParameter(entry.second->clone());
        }
    }
    if (LayoutParameter* parameter = model->_layoutParameterDictionary.at(current)) {
        // Cloned so that the copy and the model do not share a parameter object.
        setLayoutParameter(parameter->clone());
    }
}

// ---------------------------------------------------------------- helpers for subclasses

void Widget::refreshDisplayedColor()
{
    // The values stay the same; the point is to run the setters again.
    setColor(getColor());
    setOpacity(getOpacity());
}

GLProgramState* Widget::getNormalProgramState(Texture2D* texture)
{
    return GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, texture);
}

GLProgramState* Widget::getGrayProgramState(Texture2D* texture)
{
    return GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_GRAYSCALE, texture);
}

// ---------------------------------------------------------------- tree

Widget* Widget::getParentWidget() const
{
    // Looks at the direct parent only; a plain node in between gives null, unlike
    // findAncestorWidget, which climbs past it.
    return dynamic_cast<Widget*>(_parent);
}

Widget* Widget::findAncestorWidget(Node* node)
{
    for (Node* ancestor = node->getParent(); ancestor; ancestor = ancestor->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(ancestor)) {
            return widget;
        }
    }
    return nullptr;
}

bool Widget::areAncestorsEnabled()
{
    // The widget's own flag is not looked at, and plain nodes on the way up are skipped.
    for (Widget* ancestor = findAncestorWidget(this); ancestor; ancestor = findAncestorWidget(ancestor)) {
        if (!ancestor->isEnabled()) {
            return false;
        }
    }
    return true;
}

bool Widget::areAncestorsVisible()
{
    // Here every node counts, not just widgets, since any hidden ancestor hides what is below it.
    for (Node* ancestor = _parent; ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible()) {
            return false;
        }
    }
    return true;
}

Layout* Widget::asLayout(Node* node)
{
    return dynamic_cast<Layout*>(node);
}

void Widget::setHittingCamera(Camera* camera)
{
    if (camera != _hittingCamera) {
        // The new camera is retained before the old one is released, and setting the same camera
        // again changes no counts.
        FW_SAFE_RETAIN(camera);
        FW_SAFE_RELEASE(_hittingCamera);
        _hittingCamera = camera;
    }
}

// ---------------------------------------------------------------- node life cycle

void Widget::onEnter()
{
    if (!_usingLayoutComponent) {
        // Done before the base class enters the node, so work started there already finds the size
        // and position fitted to the parent.
        updateSizeAndPosition();
    }
    ProtectedNode::onEnter();
}

void Widget::onExit()
{
    unscheduleUpdate();
    ProtectedNode::onExit();
}

void Widget::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (_visible && _initialised) {
        // Renderers are adapted just before drawing, so a hidden or uninitialised widget spends
        // nothing on them or on its children.
        adaptRenderers();
        ProtectedNode::visit(renderer, parentTransform, parentFlags);
    }
}

} // namespace fw::ui
