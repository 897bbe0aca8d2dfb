/*
 * Links the engine's edit box to one native text control. The native* methods convert engine
 * values and pass them down to _systemControl, while the control's reports come back through the
 * NativeEditBoxClient half of the class. nativeCreateView makes the control, so it has to run
 * before a setting can take effect: without a control the setters do nothing, text reads as empty
 * and the box is not editing. The destructor cuts the link before it lets the control go.
 */
#include "ui/nativeviews/EditBoxImplIOS.h"

#include <new>

#include "2d/core/Director.h"
#include "base/NumberCast.h"
#include "platform/GLView.h"

namespace fw::ui {

EditBoxImpl* createSystemEditBoxImpl(EditBox* editBox)
{
    // When allocation fails this gives null instead of throwing, so the caller has to check the
    // result. Nothing here keeps the pointer, so the caller owns it.
    return new (std::nothrow) EditBoxImplIOS(editBox);
}

namespace {
// The object replacement character, which stands for an attachment in the
// native text and is no text of the box's.
constexpr char16_t kObjectReplacement = 0xFFFC;

GLView* currentGLView()
{
    Director* director = Director::getInstance();
    return director ? director->getOpenGLView() : nullptr;
}

NativeColor nativeColorOf(const Color4B& color)
{
    // Bytes from 0 to 255 become fractions from 0 to 1: an alpha of 255 gives 1.0 and one of 51
    // gives 0.2.
    return NativeColor{color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f};
}

// The device knows a font by its file's base name.
std::string deviceFontName(const std::string& fontName)
{
    // Only the part after the last slash counts, and only the last extension is cut:
    // "fonts/Title.Bold.ttf" becomes "Title.Bold". A name with neither slash nor dot comes back
    // unchanged.
    const size_t slash = fontName.find_last_of('/');
    std::string name = slash == std::string::npos ? fontName : fontName.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}
} // namespace

EditBoxImplIOS::EditBoxImplIOS(EditBox* editBox) : EditBoxImplCommon(editBox)
{
}

EditBoxImplIOS::~EditBoxImplIOS()
{
    if (_systemControl) {
        // The control is detached before it is destroyed, so that its teardown has no client left
        // to report to.
        _systemControl->setEditBox(nullptr);
        _systemControl.reset();
    }
}

float EditBoxImplIOS::eaglContentScale()
{
    GLView* view = currentGLView();
    const float scale = view ? view->getContentScaleFactor() : 1.0f;
    // A zero, negative or NaN scale also becomes 1, so callers can divide by the result without
    // checking it.
    return scale > 0.0f ? scale : 1.0f;
}

void EditBoxImplIOS::nativeCreateView(const Rect& frameRect)
{
    GLView* view = currentGLView();
    const float scaleX = view ? view->getScaleX() : 1.0f;
    const float scaleY = view ? view->getScaleY() : 1.0f;
    Director* director = Director::getInstance();
    float contentScale = director ? director->getContentScaleFactor() : 1.0f;
    // The negated test catches NaN too, which a plain "<= 0" would let through to the divisions
    // below.
    if (!(contentScale > 0.0f)) {
        contentScale = 1.0f;
    }
    // Only the size of frameRect is used; the origin starts at zero and nativeSetFrame gives the
    // place later. A width of 200 with scaleX 1.5 and a content scale of 2 becomes 300, then 150.
    Rect rect(0.0f, 0.0f, frameRect.size.width * scaleX, frameRect.size.height * scaleY);
    rect.size.width /= contentScale;
    rect.size.height /= contentScale;
    _systemControl = std::make_unique<UIEditBoxImplIOS_objc>(rect, this, view);
}

bool EditBoxImplIOS::isEditing()
{
    return _systemControl && _systemControl->isEditState();
}

std::string EditBoxImplIOS::getText() const
{
    if (!_systemControl) {
        return std::string();
    }
    std::u16string text = _systemControl->text16();
    std::u16string kept;
    kept.reserve(text.size());
    // The unit U+FFFC lies outside the surrogate range, so dropping it unit by unit cannot split a
    // pair: "a", U+FFFC, "b" gives "ab".
    for (char16_t unit : text) {
        if (unit != kObjectReplacement) {
            kept += unit;
        }
    }
    return nativeTextToUTF8(kept);
}

void EditBoxImplIOS::moveForKeyboard(float duration, float distance)
{
    // A distance of 200 is dropped unless this box is editing, but -200 passes even after editing
    // has ended; otherwise the game could stay shifted up.
    if (_systemControl && (isEditing() || distance < 0.0f)) {
        _systemControl->doAnimationWhenKeyboardMoveWithDuration(duration, distance);
    }
}

// The caller must have checked _systemControl, because the -1 case reads its frame without a test.
// Both font setters do so.
NativeFont EditBoxImplIOS::constructFont(const std::string& fontName, int fontSize) const
{
    const std::string name = deviceFontName(fontName);
    int pointSize = 0;
    if (fontSize == -1) {
        // The control's frame is already in points, so no view scale applies here: a height of 30
        // gives a 20 point font.
        pointSize = saturatingCast<int>(_systemControl->frameRect().size.height * 2.0f / 3.0f);
    } else {
        GLView* view = currentGLView();
        const float scaleX = view ? view->getScaleX() : 1.0f;
        // The horizontal scale alone sets the size: 24 with scaleX 1.5 and a content scale of 2
        // gives 18. The product is taken in double, which holds every int exactly where float does
        // not.
        pointSize = saturatingCast<int>(static_cast<double>(fontSize) * scaleX / eaglContentScale());
    }
    // A font the device does not know falls through to the system font at the same size, as an
    // empty name does.
    if (!fontName.empty()) {
        if (std::optional<NativeFont> font = NativeFont::named(name, static_cast<float>(pointSize))) {
            return *font;
        }
    }
    return NativeFont::system(static_cast<float>(pointSize));
}

void EditBoxImplIOS::nativeSetFont(const std::string& fontName, int fontSize)
{
    if (_systemControl) {
        _systemControl->setFont(constructFont(fontName, fontSize));
    }
}

void EditBoxImplIOS::nativeSetPlaceholderFont(const std::string& fontName, int fontSize)
{
    if (_systemControl) {
        _systemControl->setPlaceholderFont(constructFont(fontName, fontSize));
    }
}

void EditBoxImplIOS::nativeSetFontColor(const Color4B& color)
{
    if (_systemControl) {
        _systemControl->setTextColor(nativeColorOf(color));
    }
}

void EditBoxImplIOS::nativeSetPlaceholderFontColor(const Color4B& color)
{
    if (_systemControl) {
        _systemControl->setPlaceholderTextColor(nativeColorOf(color));
    }
}

void EditBoxImplIOS::nativeSetInputMode(EditBox::InputMode inputMode)
{
    if (!_systemControl) {
        return;
    }
    _systemControl->setInputMode(static_cast<int>(inputMode));
    // A new native input gets its frame with the next drawing of a moved
    // box: the box moves there and back.
    const Vec2 position = _editBox->getPosition();
    _editBox->setPosition(position + Vec2(10.0f, 10.0f));
    _editBox->setPosition(position);
}

void EditBoxImplIOS::nativeSetInputFlag(EditBox::InputFlag inputFlag)
{
    if (_systemControl) {
        _systemControl->setInputFlag(static_cast<int>(inputFlag));
    }
}

void EditBoxImplIOS::nativeSetReturnType(EditBox::KeyboardReturnType returnType)
{
    if (_systemControl) {
        _systemControl->setReturnType(static_cast<int>(returnType));
    }
}

void EditBoxImplIOS::nativeSetTextAlignment(TextHAlignment alignment)
{
    if (_systemControl) {
        _systemControl->setTextHorizontalAlignment(static_cast<int>(alignment));
    }
}

// Null is ignored, whereas an empty string clears an input that holds text. The comparison reads
// the control's own text(), not getText(), which drops attachment characters.
void EditBoxImplIOS::nativeSetText(const char* text)
{
    // Setting the text the input already holds would disturb the editing.
    if (_systemControl && text && _systemControl->text() != text) {
        _systemControl->setText(text);
    }
}

void EditBoxImplIOS::nativeSetPlaceHolder(const char* text)
{
    if (_systemControl && text) {
        _systemControl->setPlaceHolder(text);
    }
}

void EditBoxImplIOS::nativeSetVisible(bool visible)
{
    if (_systemControl) {
        _systemControl->setVisible(visible);
    }
}

void EditBoxImplIOS::nativeSetFrame(const Rect& rect)
{
    if (!_systemControl) {
        return;
    }
    // The rectangle arrives in pixels, so only the division is left, for origin and size alike: at
    // scale 2, (100, 40, 300, 60) becomes (50, 20, 150, 30).
    const float scale = eaglContentScale();
    _systemControl->updateFrame(
        Rect(rect.origin.x / scale, rect.origin.y / scale, rect.size.width / scale, rect.size.height / scale));
}

std::string EditBoxImplIOS::nativeDefaultFontName()
{
    return _systemControl ? _systemControl->getDefaultFontName() : std::string();
}

void EditBoxImplIOS::nativeOpenKeyboard()
{
    if (_systemControl) {
        // The control is shown first so that the keyboard opens for a visible input. Closing the
        // keyboard does not hide it again; that is left to nativeSetVisible.
        _systemControl->setVisible(true);
        _systemControl->openKeyboard();
    }
}

void EditBoxImplIOS::nativeCloseKeyboard()
{
    if (_systemControl) {
        _systemControl->closeKeyboard();
    }
}

} // namespace fw::ui
