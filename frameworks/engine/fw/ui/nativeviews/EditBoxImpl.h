// How an edit box drives its text entry (EditBoxImpl), and the part of that
// which is the same on every platform (EditBoxImplCommon): the settings and
// the text, the two labels that show the text or the placeholder while the
// native input is hidden, the native input's frame kept on the box, and the
// native input's reports turned into the box's delegate calls and script
// events. A platform class supplies the native operations.
#pragma once

#include <string>

#include "math/Color.h"
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "platform/FontDefinition.h"
#include "ui/nativeviews/EditBox.h"

namespace fw {

class Label;
class Renderer;

namespace ui {

class EditBoxImpl {
public:
    virtual ~EditBoxImpl() = default;

    virtual bool initWithSize(const Size& size) = 0;
    virtual void setFont(const std::string& fontName, int fontSize) = 0;
    virtual void setFontColor(const Color4B& color) = 0;
    virtual void setPlaceholderFont(const std::string& fontName, int fontSize) = 0;
    virtual void setPlaceholderFontColor(const Color4B& color) = 0;
    virtual void setInputMode(EditBox::InputMode inputMode) = 0;
    virtual void setInputFlag(EditBox::InputFlag inputFlag) = 0;
    virtual void setMaxLength(int maxLength) = 0;
    virtual int getMaxLength() = 0;
    virtual void setTextHorizontalAlignment(TextHAlignment alignment) = 0;
    virtual void setReturnType(EditBox::KeyboardReturnType returnType) = 0;
    virtual bool isEditing() = 0;
    virtual void setText(const char* text) = 0;
    virtual std::string getText() const = 0;
    virtual void setPlaceHolder(const char* placeHolder) = 0;
    virtual void moveForKeyboard(float duration, float distance) = 0;
    virtual void openKeyboard() = 0;
    virtual void closeKeyboard() = 0;
    virtual void setPosition(const Vec2& pos) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setContentSize(const Size& size) = 0;
    virtual void setAnchorPoint(const Vec2& anchorPoint) = 0;
    virtual void updatePosition(float dt) = 0;
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) = 0;
    virtual void onEnter() = 0;
    virtual Label* getInactiveLabel() const = 0;
};

// The platform's implementation for the edit box (the platform class below
// EditBoxImplCommon). Owned by the caller.
EditBoxImpl* createSystemEditBoxImpl(EditBox* editBox);

class EditBoxImplCommon : public EditBoxImpl {
public:
    // The labels' z-order above the box's other children.
    static constexpr int kLabelZOrder = 9999;

    explicit EditBoxImplCommon(EditBox* editBox);
    ~EditBoxImplCommon() override = default;

    bool initWithSize(const Size& size) override;
    void setFont(const std::string& fontName, int fontSize) override;
    void setFontColor(const Color4B& color) override;
    void setPlaceholderFont(const std::string& fontName, int fontSize) override;
    void setPlaceholderFontColor(const Color4B& color) override;
    void setInputMode(EditBox::InputMode inputMode) override;
    void setInputFlag(EditBox::InputFlag inputFlag) override;
    void setMaxLength(int maxLength) override;
    int getMaxLength() override { return _maxLength; }
    void setTextHorizontalAlignment(TextHAlignment alignment) override;
    void setReturnType(EditBox::KeyboardReturnType returnType) override;
    void setText(const char* text) override;
    std::string getText() const override { return _text; }
    void setPlaceHolder(const char* placeHolder) override;
    void moveForKeyboard(float duration, float distance) override;
    void openKeyboard() override;
    void closeKeyboard() override;
    void setPosition(const Vec2& pos) override;
    void setVisible(bool visible) override;
    void setContentSize(const Size& size) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void updatePosition(float dt) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onEnter() override;
    Label* getInactiveLabel() const override { return nullptr; }
    // Shows the text (or the placeholder) in the labels.
    virtual void refreshLabels();
    // The native input's editing is over: it hides, the labels show.
    virtual void finishEditing(const std::string& text);

    // What the native input reports. Each keeps the edit box alive until the
    // end of the frame, so that a script handler may remove it.
    void onEditingBegan();
    void onEditingChanged(const std::string& text);
    void onEditingEnded(const std::string& text, int endAction);

    EditBox::InputMode getInputMode() const { return _editBoxInputMode; }
    EditBox::InputFlag getInputFlag() const { return _editBoxInputFlag; }
    EditBox::KeyboardReturnType getReturnType() const { return _keyboardReturnType; }
    Label* getTextLabel() const { return _label; }
    Label* getPlaceholderLabel() const { return _labelPlaceHolder; }

protected:
    virtual void nativeCreateView(const Rect& frameRect) = 0;
    virtual void nativeSetFont(const std::string& fontName, int fontSize) = 0;
    virtual void nativeSetFontColor(const Color4B& color) = 0;
    virtual void nativeSetPlaceholderFont(const std::string& fontName, int fontSize) = 0;
    virtual void nativeSetPlaceholderFontColor(const Color4B& color) = 0;
    virtual void nativeSetInputMode(EditBox::InputMode inputMode) = 0;
    virtual void nativeSetInputFlag(EditBox::InputFlag inputFlag) = 0;
    virtual void nativeSetReturnType(EditBox::KeyboardReturnType returnType) = 0;
    virtual void nativeSetTextAlignment(TextHAlignment alignment) = 0;
    virtual void nativeSetText(const char* text) = 0;
    virtual void nativeSetPlaceHolder(const char* text) = 0;
    virtual void nativeSetVisible(bool visible) = 0;
    // In the GL view's frame pixels, y growing downward.
    virtual void nativeSetFrame(const Rect& rect) = 0;
    virtual std::string nativeDefaultFontName() = 0;
    virtual void nativeOpenKeyboard() = 0;
    virtual void nativeCloseKeyboard() = 0;
    virtual void nativeSetMaxLength(int maxLength) { (void)maxLength; }

    EditBox* _editBox;
    Label* _label = nullptr;
    Label* _labelPlaceHolder = nullptr;
    EditBox::InputMode _editBoxInputMode = EditBox::InputMode::SINGLE_LINE;
    EditBox::InputFlag _editBoxInputFlag = EditBox::InputFlag::INITIAL_CAPS_ALL_CHARACTERS;
    EditBox::KeyboardReturnType _keyboardReturnType = EditBox::KeyboardReturnType::DEFAULT;
    TextHAlignment _alignment = TextHAlignment::LEFT;
    std::string _text;
    std::string _placeHolder;
    int _maxLength = -1;
    Size _contentSize;

private:
    void initInactiveLabels(const Size& size);
    void placeInactiveLabels(const Size& size);
    void showInactiveText(const std::string& text);
    // To the edit box's script handler, when it has one.
    void sendScriptEvent(const char* eventName, int handler);
    void keepEditBoxThroughFrame();
};

} // namespace ui
} // namespace fw
