/*
 * Joins a widget with a background sprite to a text-entry view and keeps the two in step.
 * Initialisation creates the view, _editBoxImpl, before it sizes the box, so that the size reaches
 * both. After that a setter stores its value, where the box has a field for it, and forwards it
 * through passToView, which does nothing while the view is null. Typed text is held on the other
 * side, so getText asks the view. Scene callbacks and keyboard notices are forwarded in the same
 * way, after the base class where it takes part.
 */
#include "ui/nativeviews/EditBox.h"

#include "base/ScriptSupport.h"
#include "base/fwCreate.h"
#include "math/AffineTransform.h"
#include "ui/Scale9Sprite.h"
#include "ui/nativeviews/EditBoxImpl.h"

namespace fw::ui {

namespace {
// The box counts as a little lower than it is, so that the keyboard stops
// just short of its bottom edge rather than touching it.
constexpr float kKeyboardMargin = 4.0f;
constexpr float kUpdatePositionInterval = 0.1f;

// Hands a setting to the native view, once the box has one.
template <class Step, class... Args>
void passToView(EditBoxImpl* view, Step step, const Args&... args)
{
    // The step is a pointer to a member of EditBoxImpl, so the call stays virtual and reaches the
    // platform class.
    if (view) {
        (view->*step)(args...);
    }
}
} // namespace

EditBox* EditBox::create(const Size& size, const std::string& normalImage, TextureSource texType)
{
    return createInitialized<EditBox>(
        [&](EditBox* object) { return object->initWithSizeAndBackgroundSprite(size, normalImage, texType); });
}

EditBox* EditBox::create(const Size& size, Scale9Sprite* normalSprite, Scale9Sprite* pressedSprite,
                         Scale9Sprite* disabledSprite)
{
    (void)pressedSprite;
    (void)disabledSprite;
    return createInitialized<EditBox>(
        [&](EditBox* object) { return object->initWithSizeAndBackgroundSprite(size, normalSprite); });
}

EditBox::EditBox() = default;

EditBox::~EditBox()
{
    // The box owns the view, as createSystemEditBoxImpl leaves it to its caller. The labels are
    // children of the box, and the destructor of EditBoxImplCommon does not touch them.
    delete _editBoxImpl;
    _editBoxImpl = nullptr;
    unregisterScriptEditBoxHandler();
}

std::string EditBox::getDescription() const
{
    return "EditBox";
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, const std::string& normalImage, TextureSource texType)
{
    // An empty name fails here, before a sprite or a view is created.
    if (normalImage.empty()) {
        return false;
    }
    // A null sprite needs no check at this point: the other overload answers it with false.
    Scale9Sprite* sprite = texType == TextureSource::LOCAL_FILE ? Scale9Sprite::create(normalImage)
                                                                : Scale9Sprite::createWithSpriteFrameName(normalImage);
    return initWithSizeAndBackgroundSprite(size, sprite);
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite)
{
    // Nothing to draw the box with: the box is not made.
    if (!normalSprite || _editBoxImpl) {
        // An existing view also ends up here, so a box is initialised once. A view whose
        // initWithSize failed stays in _editBoxImpl until the destructor and blocks a second try
        // too.
        return false;
    }
    if (!Widget::init()) {
        return false;
    }
    _editBoxImpl = createSystemEditBoxImpl(this);
    if (!_editBoxImpl || !_editBoxImpl->initWithSize(size)) {
        return false;
    }
    // The implementation starts out as SINGLE_LINE while the box's own field starts as ANY; this
    // call makes them agree.
    _editBoxImpl->setInputMode(InputMode::ANY);

    _backgroundSprite = normalSprite;
    // Must come after the view exists and has its mode: the call is passed on and lays the labels
    // out for several lines at the real size. The layout done by setInputMode above used the box's
    // size from before this line.
    setContentSize(size);
    setPosition(Vec2::ZERO);
    // The middle of the box: for 200 by 60 this is (100, 30).
    _backgroundSprite->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
    _backgroundSprite->setContentSize(size);
    addProtectedChild(_backgroundSprite);

    setTouchEnabled(true);
    addTouchEventListener([this](Ref* sender, TouchEventType type) { touchDownAction(sender, type); });
    return true;
}

// ---------------------------------------------------------------- settings

void EditBox::setText(const char* text)
{
    // Assigning a null pointer to a std::string is undefined, so null has to stop here.
    if (!text) {
        return;
    }
    _text = text;
    passToView(_editBoxImpl, &EditBoxImpl::setText, text);
}

std::string EditBox::getText() const
{
    // Typing updates the text in the view and not _text, which keeps what setText last stored.
    return _editBoxImpl ? _editBoxImpl->getText() : std::string();
}

void EditBox::setPlaceHolder(const char* placeHolder)
{
    if (!placeHolder) {
        return;
    }
    _placeHolder = placeHolder;
    passToView(_editBoxImpl, &EditBoxImpl::setPlaceHolder, placeHolder);
}

void EditBox::setFont(const std::string& fontName, int fontSize)
{
    _fontName = fontName;
    _fontSize = fontSize;
    passToView(_editBoxImpl, &EditBoxImpl::setFont, fontName, fontSize);
}

void EditBox::setFontName(const std::string& fontName)
{
    // The stored size is -1 until one is set. The view then gives the native input -1 and leaves
    // its label at the size it has.
    setFont(fontName, _fontSize);
}

void EditBox::setFontSize(int fontSize)
{
    // Until a name is set an empty one is passed, and the label keeps its font.
    setFont(_fontName, fontSize);
}

void EditBox::setFontColor(const Color3B& color)
{
    setFontColor(Color4B(color));
}

void EditBox::setFontColor(const Color4B& color)
{
    _colText = color;
    passToView(_editBoxImpl, &EditBoxImpl::setFontColor, color);
}

void EditBox::setPlaceholderFont(const std::string& fontName, int fontSize)
{
    _placeholderFontName = fontName;
    _placeholderFontSize = fontSize;
    passToView(_editBoxImpl, &EditBoxImpl::setPlaceholderFont, fontName, fontSize);
}

void EditBox::setPlaceholderFontName(const std::string& fontName)
{
    setPlaceholderFont(fontName, _placeholderFontSize);
}

void EditBox::setPlaceholderFontSize(int fontSize)
{
    setPlaceholderFont(_placeholderFontName, fontSize);
}

void EditBox::setPlaceholderFontColor(const Color3B& color)
{
    setPlaceholderFontColor(Color4B(color));
}

void EditBox::setPlaceholderFontColor(const Color4B& color)
{
    _colPlaceHolder = color;
    passToView(_editBoxImpl, &EditBoxImpl::setPlaceholderFontColor, color);
}

void EditBox::setInputMode(InputMode inputMode)
{
    _editBoxInputMode = inputMode;
    // The view also places its labels again, because several lines start at the top and a single
    // line is centred.
    passToView(_editBoxImpl, &EditBoxImpl::setInputMode, inputMode);
}

void EditBox::setInputFlag(InputFlag inputFlag)
{
    _editBoxInputFlag = inputFlag;
    passToView(_editBoxImpl, &EditBoxImpl::setInputFlag, inputFlag);
}

void EditBox::setReturnType(KeyboardReturnType returnType)
{
    passToView(_editBoxImpl, &EditBoxImpl::setReturnType, returnType);
}

void EditBox::setTextHorizontalAlignment(TextHAlignment alignment)
{
    passToView(_editBoxImpl, &EditBoxImpl::setTextHorizontalAlignment, alignment);
}

void EditBox::setMaxLength(int maxLength)
{
    _maxLength = maxLength;
    passToView(_editBoxImpl, &EditBoxImpl::setMaxLength, maxLength);
}

void EditBox::registerScriptEditBoxHandler(int handler)
{
    // The old handler goes back to the engine first; overwriting its number would leave it
    // registered there with nobody to remove it.
    unregisterScriptEditBoxHandler();
    _scriptEditBoxHandler = handler;
}

void EditBox::unregisterScriptEditBoxHandler()
{
    // 0 means no handler, so a repeated call does nothing.
    if (_scriptEditBoxHandler == 0) {
        return;
    }
    if (ScriptEngineProtocol* engine = ScriptEngineManager::peekScriptEngine()) {
        engine->removeScriptHandler(_scriptEditBoxHandler);
    }
    // Cleared even when there is no engine to tell, so that no later event goes to this number.
    _scriptEditBoxHandler = 0;
}

Label* EditBox::getInactiveLabel() const
{
    return _editBoxImpl ? _editBoxImpl->getInactiveLabel() : nullptr;
}

// ---------------------------------------------------------------- touch and keyboard

void EditBox::touchDownAction(Ref* sender, TouchEventType controlEvent)
{
    (void)sender;
    if (controlEvent == TouchEventType::ENDED) {
        openKeyboard();
    }
}

void EditBox::openKeyboard()
{
    passToView(_editBoxImpl, &EditBoxImpl::openKeyboard);
}

void EditBox::closeKeyboard()
{
    passToView(_editBoxImpl, &EditBoxImpl::closeKeyboard);
}

void EditBox::keyboardWillShow(IMEKeyboardNotificationInfo& info)
{
    // The box in world coordinates, its bottom lowered by the margin.
    Rect rect(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    rect = RectApplyTransform(rect, getNodeToWorldTransform());
    // The whole rectangle moves down, so a box just above the keyboard counts as covered: with the
    // keyboard's top at 300, a bottom at 302 becomes 298 and overlaps.
    rect.origin.y -= kKeyboardMargin;
    if (!rect.intersectsRect(info.end)) {
        return;
    }
    // The distance from the lowered bottom to the keyboard's top: a bottom at 100 counts as 96,
    // and a top at 300 gives 204. It is kept for keyboardWillHide.
    _adjustHeight = info.end.getMaxY() - rect.getMinY();
    passToView(_editBoxImpl, &EditBoxImpl::moveForKeyboard, info.duration, _adjustHeight);
}

void EditBox::keyboardDidShow(IMEKeyboardNotificationInfo& info)
{
    (void)info;
}

void EditBox::keyboardWillHide(IMEKeyboardNotificationInfo& info)
{
    // The same distance with its sign turned, so 204 goes out as -204. It is 0 as long as no
    // keyboard has overlapped the box.
    passToView(_editBoxImpl, &EditBoxImpl::moveForKeyboard, info.duration, -_adjustHeight);
}

void EditBox::keyboardDidHide(IMEKeyboardNotificationInfo& info)
{
    (void)info;
}

// ---------------------------------------------------------------- node

void EditBox::setPosition(const Vec2& pos)
{
    Widget::setPosition(pos);
    passToView(_editBoxImpl, &EditBoxImpl::setPosition, pos);
}

void EditBox::setAnchorPoint(const Vec2& anchorPoint)
{
    Widget::setAnchorPoint(anchorPoint);
    passToView(_editBoxImpl, &EditBoxImpl::setAnchorPoint, anchorPoint);
}

void EditBox::setContentSize(const Size& size)
{
    Widget::setContentSize(size);
    // The labels are laid out at once, while the background waits for adaptRenderers.
    passToView(_editBoxImpl, &EditBoxImpl::setContentSize, size);
}

void EditBox::setVisible(bool visible)
{
    Widget::setVisible(visible);
    passToView(_editBoxImpl, &EditBoxImpl::setVisible, visible);
}

void EditBox::onContentSizeChanged()
{
    Widget::onContentSizeChanged();
    // Only a mark, so several size changes before the next adaptRenderers cost one resize of the
    // sprite.
    _backgroundAdaptDirty = true;
}

void EditBox::adaptRenderers()
{
    if (_backgroundAdaptDirty && _backgroundSprite) {
        _backgroundSprite->setContentSize(_contentSize);
        _backgroundSprite->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
    }
    _backgroundAdaptDirty = false;
}

void EditBox::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    Widget::draw(renderer, transform, flags);
    // The mask leaves a non-zero value only when the transform has changed, and EditBoxImplCommon
    // moves the native frame on that condition alone.
    passToView(_editBoxImpl, &EditBoxImpl::draw, renderer, transform, flags & FLAGS_TRANSFORM_DIRTY);
}

void EditBox::onEnter()
{
    Widget::onEnter();
    passToView(_editBoxImpl, &EditBoxImpl::onEnter);
    // EditBoxImplCommon ignores this tick; it is there for a platform class that overrides
    // updatePosition.
    schedule(FW_SCHEDULE_SELECTOR(EditBox::updatePosition), kUpdatePositionInterval);
}

void EditBox::onExit()
{
    Widget::onExit();
    // The native input is not a node of the scene, so it has to be told to close when the box
    // leaves.
    passToView(_editBoxImpl, &EditBoxImpl::closeKeyboard);
}

void EditBox::updatePosition(float dt)
{
    passToView(_editBoxImpl, &EditBoxImpl::updatePosition, dt);
}

} // namespace fw::ui
