/*
 * Keeps one text in two forms: labels inside the scene while the box is idle, and a native input
 * while the user types. Setters pass a value to the native side through the native... hooks and
 * update the labels where they are affected. openKeyboard swaps the labels for the native input,
 * and onEditingEnded swaps them back through finishEditing. In between, the platform class reports
 * through the onEditing... methods, which store the text first and then tell the delegate and the
 * script handler. _text is the shared state: refreshLabels reads it to decide which label shows.
 */
#include <cmath>

#include "2d/text/Label.h"
#include "base/NumberCast.h"
#include "base/ScriptSupport.h"
#include "ui/Helper.h"
#include "ui/nativeviews/EditBoxImpl.h"

namespace fw::ui {

namespace {
// The labels sit this far in from the box's left (and, for several lines,
// top) edge.
constexpr float kLabelInset = 5.0f;
// "●": one per byte of a password.
constexpr const char* kPasswordBullet = "\xe2\x97\x8f";
// The colour of the placeholder's node; setPlaceholderFontColor changes the text colour and leaves
// this one as it is.
const Color3B kPlaceholderNodeColor(166, 166, 166);
} // namespace

EditBoxImplCommon::EditBoxImplCommon(EditBox* editBox) : _editBox(editBox)
{
}

// The order is fixed: creating the labels also sets the fonts on the native view, which must exist
// by then, and setContentSize can place the labels only once they are there.
bool EditBoxImplCommon::initWithSize(const Size& size)
{
    nativeCreateView(Rect(0.0f, 0.0f, size.width, size.height));
    initInactiveLabels(size);
    setContentSize(size);
    return true;
}

void EditBoxImplCommon::initInactiveLabels(const Size& size)
{
    const std::string fontName = nativeDefaultFontName();

    _label = Label::create();
    // The anchor is the top left corner, so the positions in placeInactiveLabels say where the top
    // of a label goes.
    _label->setAnchorPoint(Vec2(0.0f, 1.0f));
    _label->setOverflow(LabelOverflow::CLAMP);
    // There is no text yet, so the placeholder is the label that shows at first.
    _label->setVisible(false);
    _editBox->addChild(_label, kLabelZOrder);

    _labelPlaceHolder = Label::create();
    _labelPlaceHolder->setAnchorPoint(Vec2(0.0f, 1.0f));
    _labelPlaceHolder->setColor(kPlaceholderNodeColor);
    _labelPlaceHolder->enableWrap(false);
    _editBox->addChild(_labelPlaceHolder, kLabelZOrder);

    // Two thirds of the height: a box 60 high starts with size 40. This size goes to the labels
    // and the native view but not to the box, whose getFontSize still gives -1.
    const int fontSize = saturatingCast<int>(size.height * 2.0f / 3.0f);
    setFont(fontName, fontSize);
    setPlaceholderFont(fontName, fontSize);
}

void EditBoxImplCommon::placeInactiveLabels(const Size& size)
{
    // Either label may be missing when a setter runs before initInactiveLabels.
    if (!_label || !_labelPlaceHolder) {
        return;
    }
    _label->setDimensions(size.width, size.height);
    if (_editBoxInputMode == EditBox::InputMode::ANY) {
        // Several lines start at the top: in a box 60 high the label's top is at 55.
        _label->setPosition(Vec2(kLabelInset, size.height - kLabelInset));
        _label->setVerticalAlignment(TextVAlignment::TOP);
        _label->enableWrap(true);
        _labelPlaceHolder->setPosition(Vec2(kLabelInset, size.height - kLabelInset));
        _labelPlaceHolder->setVerticalAlignment(TextVAlignment::TOP);
    } else {
        _label->enableWrap(false);
        // The label is as high as the box and starts at its top edge, so the CENTER alignment
        // alone puts the line in the middle.
        _label->setPosition(Vec2(kLabelInset, size.height));
        _label->setVerticalAlignment(TextVAlignment::CENTER);
        // The placeholder is given no dimensions here, so it is centred by its own height: in a
        // box 60 high, a label 20 high has its top at (60 + 20) / 2 = 40 and its bottom at 20.
        _labelPlaceHolder->setPosition(
            Vec2(kLabelInset, (size.height + _labelPlaceHolder->getContentSize().height) / 2.0f));
        _labelPlaceHolder->setVerticalAlignment(TextVAlignment::CENTER);
    }
}

// Needs _label to exist; both callers check it. The visibility of the label is left to them.
void EditBoxImplCommon::showInactiveText(const std::string& text)
{
    if (_editBoxInputFlag == EditBox::InputFlag::PASSWORD) {
        std::string bullets;
        // A bullet takes three bytes in UTF-8. As the loop counts bytes, "abc" gives three
        // bullets, and a single character stored in two bytes gives two.
        bullets.reserve(text.size() * 3);
        for (size_t i = 0; i < text.size(); ++i) {
            bullets += kPasswordBullet;
        }
        _label->setString(bullets);
    } else {
        _label->setString(text);
    }
    // Never wider or taller than the box.
    const Size& labelSize = _label->getContentSize();
    const Size& boxSize = _editBox->getContentSize();
    if (labelSize.width > boxSize.width || labelSize.height > boxSize.height) {
        _label->setDimensions(boxSize.width, boxSize.height);
    }
}

void EditBoxImplCommon::refreshLabels()
{
    if (!_label || !_labelPlaceHolder) {
        return;
    }
    // The text goes in whether or not it will be seen; of the two labels, exactly one is visible
    // after this method.
    showInactiveText(_text);
    // Only the horizontal part changes. The vertical one is read back and passed in again, as
    // placeInactiveLabels chose it by input mode.
    _label->setAlignment(_alignment, _label->getVerticalAlignment());
    _labelPlaceHolder->setAlignment(_alignment, _labelPlaceHolder->getVerticalAlignment());
    _label->setVisible(!_text.empty());
    _labelPlaceHolder->setVisible(_text.empty());
}

// ---------------------------------------------------------------- setters

namespace {
// The label's horizontal scale in the world.
float worldScaleX(Node* node)
{
    const Mat4 transform = node->getNodeToWorldTransform();
    // The length of the transformed x axis, so that a rotation does not alter the result: at scale
    // 2 turned by 90 degrees, m[0] is 0 and m[1] is 2, which still gives 2.
    return std::sqrt(transform.m[0] * transform.m[0] + transform.m[1] * transform.m[1]);
}

// -1 (derive from the height) passes unscaled; a scale must not turn it
// into a size that means something else.
int scaledFontSize(int fontSize, float scale)
{
    // Size 20 at scale 1.5 becomes 30. Without the special case, -1 at scale 2 would become -2.
    return fontSize == -1 ? -1 : saturatingCast<int>(static_cast<double>(fontSize) * scale);
}

// The stand-in label takes the font: an empty name or a size below 1 keeps
// what it has.
void showEditFont(Label* label, const std::string& fontName, int fontSize)
{
    if (!fontName.empty()) {
        label->setSystemFontName(fontName);
    }
    // -1 falls below 1 as well, so a label that began at 40 stays at 40.
    if (fontSize >= 1) {
        label->setSystemFontSize(static_cast<float>(fontSize));
    }
}
} // namespace

void EditBoxImplCommon::setFont(const std::string& fontName, int fontSize)
{
    if (!_label) {
        return;
    }
    // The native view is not scaled with the scene, so it gets the size multiplied by the label's
    // scale in the world. The label is scaled by its own transform and gets the plain size.
    nativeSetFont(fontName, scaledFontSize(fontSize, worldScaleX(_label)));
    showEditFont(_label, fontName, fontSize);
}

void EditBoxImplCommon::setPlaceholderFont(const std::string& fontName, int fontSize)
{
    if (!_labelPlaceHolder) {
        return;
    }
    nativeSetPlaceholderFont(fontName, scaledFontSize(fontSize, worldScaleX(_labelPlaceHolder)));
    showEditFont(_labelPlaceHolder, fontName, fontSize);
}

void EditBoxImplCommon::setFontColor(const Color4B& color)
{
    // The native view gets the colour even when there is no label to take it.
    nativeSetFontColor(color);
    if (_label) {
        _label->setTextColor(color);
    }
}

void EditBoxImplCommon::setPlaceholderFontColor(const Color4B& color)
{
    nativeSetPlaceholderFontColor(color);
    if (_labelPlaceHolder) {
        _labelPlaceHolder->setTextColor(color);
    }
}

void EditBoxImplCommon::setInputMode(EditBox::InputMode inputMode)
{
    _editBoxInputMode = inputMode;
    nativeSetInputMode(inputMode);
    // Reads the size from the box and not from _contentSize; during initialisation the box has not
    // got its size yet, and its setContentSize places the labels again.
    placeInactiveLabels(_editBox->getContentSize());
}

void EditBoxImplCommon::setInputFlag(EditBox::InputFlag inputFlag)
{
    _editBoxInputFlag = inputFlag;
    nativeSetInputFlag(inputFlag);
}

void EditBoxImplCommon::setMaxLength(int maxLength)
{
    _maxLength = maxLength;
    nativeSetMaxLength(maxLength);
}

void EditBoxImplCommon::setTextHorizontalAlignment(TextHAlignment alignment)
{
    // Kept for refreshLabels, which applies it to both labels.
    _alignment = alignment;
    nativeSetTextAlignment(alignment);
}

void EditBoxImplCommon::setReturnType(EditBox::KeyboardReturnType returnType)
{
    _keyboardReturnType = returnType;
    nativeSetReturnType(returnType);
}

void EditBoxImplCommon::setText(const char* text)
{
    if (!text) {
        return;
    }
    nativeSetText(text);
    // Has to be stored before refreshLabels, which takes the text and the choice of label from it.
    _text = text;
    refreshLabels();
}

void EditBoxImplCommon::setPlaceHolder(const char* placeHolder)
{
    if (!placeHolder) {
        return;
    }
    _placeHolder = placeHolder;
    if (_labelPlaceHolder) {
        _labelPlaceHolder->setString(_placeHolder);
    }
    nativeSetPlaceHolder(placeHolder);
}

void EditBoxImplCommon::moveForKeyboard(float duration, float distance)
{
    (void)duration;
    (void)distance;
}

void EditBoxImplCommon::setPosition(const Vec2& pos)
{
    (void)pos;
}

void EditBoxImplCommon::setAnchorPoint(const Vec2& anchorPoint)
{
    (void)anchorPoint;
}

void EditBoxImplCommon::updatePosition(float dt)
{
    (void)dt;
}

void EditBoxImplCommon::setVisible(bool visible)
{
    // Showing the box brings back a label only. The native input stays hidden until openKeyboard
    // shows it.
    if (visible) {
        refreshLabels();
        return;
    }
    nativeSetVisible(false);
    if (_label) {
        _label->setVisible(false);
    }
    if (_labelPlaceHolder) {
        _labelPlaceHolder->setVisible(false);
    }
}

void EditBoxImplCommon::setContentSize(const Size& size)
{
    _contentSize = size;
    placeInactiveLabels(size);
}

void EditBoxImplCommon::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    (void)renderer;
    (void)transform;
    // The caller passes just the transform-dirty bit, so the conversion to screen coordinates is
    // skipped for a box that has not moved.
    if (flags) {
        nativeSetFrame(Helper::convertBoundingBoxToScreen(_editBox));
    }
}

void EditBoxImplCommon::onEnter()
{
    // Puts the stored text into the label again on entering the scene, without changing which
    // label is visible.
    const std::string text = getText();
    if (!text.empty() && _label) {
        showInactiveText(text);
    }
}

// ---------------------------------------------------------------- keyboard

void EditBoxImplCommon::openKeyboard()
{
    // Both labels go before the native input appears over them, or the text would be seen twice.
    if (_label) {
        _label->setVisible(false);
    }
    if (_labelPlaceHolder) {
        _labelPlaceHolder->setVisible(false);
    }
    nativeSetVisible(true);
    nativeOpenKeyboard();
}

void EditBoxImplCommon::closeKeyboard()
{
    // The labels are not touched here; they return when the native side reports the end through
    // onEditingEnded.
    nativeCloseKeyboard();
}

void EditBoxImplCommon::finishEditing(const std::string& text)
{
    (void)text;
    nativeSetVisible(false);
    // Works from _text and not from the argument, so _text must be up to date before this call.
    refreshLabels();
}

// ---------------------------------------------------------------- native reports

void EditBoxImplCommon::keepEditBoxThroughFrame()
{
    // A handler may remove the box from the scene; the native view that is
    // reporting still runs on it until the call returns.
    _editBox->retain();
    // Gives the extra reference back later through the autorelease pool, so the count ends as it
    // began. If the scene let go of the box meanwhile, that release may delete it.
    _editBox->autorelease();
}

void EditBoxImplCommon::sendScriptEvent(const char* eventName, int handler)
{
    if (handler == 0) {
        return;
    }
    ScriptEngineProtocol* engine = ScriptEngineManager::peekScriptEngine();
    if (!engine) {
        return;
    }
    // The source travels as the object the script side knows.
    CommonScriptData data(handler, eventName, static_cast<Ref*>(_editBox));
    // The event and its data live on the stack and are valid only until sendEvent returns.
    ScriptEvent event(kCommonEvent, &data);
    engine->sendEvent(&event);
}

void EditBoxImplCommon::onEditingBegan()
{
    keepEditBoxThroughFrame();
    if (EditBoxDelegate* delegate = _editBox->getDelegate()) {
        delegate->editBoxEditingDidBegin(_editBox);
    }
    sendScriptEvent("began", _editBox->getScriptEditBoxHandler());
}

void EditBoxImplCommon::onEditingChanged(const std::string& text)
{
    keepEditBoxThroughFrame();
    // Stored before anyone is told, so that getText already gives the new text inside the delegate
    // and the handler.
    _text = text;
    if (EditBoxDelegate* delegate = _editBox->getDelegate()) {
        delegate->editBoxTextChanged(_editBox, text);
    }
    // Read after the delegate has run, since it may have changed the handler. With none, the
    // line-feed check below is skipped too.
    const int handler = _editBox->getScriptEditBoxHandler();
    if (handler == 0) {
        return;
    }
    sendScriptEvent("changed", handler);
    // A line feed typed into a box whose return key means something ends
    // the editing.
    const bool endsWithFeed = !text.empty() && text.back() == '\n';
    // With return type DONE, "hello" followed by a line feed sends "changed", closes the keyboard
    // and then sends "done". With DEFAULT the feed is ordinary text.
    if (endsWithFeed && _keyboardReturnType != EditBox::KeyboardReturnType::DEFAULT) {
        closeKeyboard();
        // The number is read again because the "changed" handler may have unregistered itself; 0
        // is then dropped by sendScriptEvent.
        sendScriptEvent("done", _editBox->getScriptEditBoxHandler());
    }
}

void EditBoxImplCommon::onEditingEnded(const std::string& text, int endAction)
{
    keepEditBoxThroughFrame();
    _text = text;
    // The pointer is read once, so the three calls go to the same delegate even if the first one
    // replaces it. They are made for any endAction, not just for RETURN.
    if (EditBoxDelegate* delegate = _editBox->getDelegate()) {
        delegate->editBoxEditingDidEndWithAction(_editBox, endAction);
        delegate->editBoxEditingDidEnd(_editBox);
        delegate->editBoxReturn(_editBox);
    }
    sendScriptEvent("ended", _editBox->getScriptEditBoxHandler());
    sendScriptEvent("return", _editBox->getScriptEditBoxHandler());
    // Comes last and uses _text, so a text set by the delegate or a handler during the calls above
    // is the one the labels show.
    finishEditing(_text);
}

} // namespace fw::ui
