// The device's edit box implementation: the common behaviour over one native
// text-entry controller, with the engine's sizes, fonts and colours turned
// into the points, fonts and colours of the device's views. Engine sizes are
// in design units; the GL view's scales turn them into frame-buffer pixels
// and its content scale factor turns pixels into points.
#pragma once

#include <memory>

#include "platform/ios/UIEditBoxImplIOS.h"
#include "ui/nativeviews/EditBoxImpl.h"

namespace fw::ui {

class EditBoxImplIOS : public EditBoxImplCommon, public NativeEditBoxClient {
public:
    explicit EditBoxImplIOS(EditBox* editBox);
    // Ends editing quietly: a box being destroyed hears nothing more.
    ~EditBoxImplIOS() override;

    bool isEditing() override;
    // Without object replacement characters (U+FFFC).
    std::string getText() const override;
    // Only the box being edited slides the game up; any box may slide it
    // back down.
    void moveForKeyboard(float duration, float distance) override;

    // ---- the native view's reports
    int getMaxLength() override { return EditBoxImplCommon::getMaxLength(); }
    void editingDidBegin() override { onEditingBegan(); }
    void editingChanged(const std::string& text) override { onEditingChanged(text); }
    void editingDidEnd(const std::string& text, int endAction) override { onEditingEnded(text, endAction); }

    UIEditBoxImplIOS_objc* getNativeView() const { return _systemControl.get(); }

protected:
    void nativeCreateView(const Rect& frameRect) override;
    void nativeSetFont(const std::string& fontName, int fontSize) override;
    void nativeSetFontColor(const Color4B& color) override;
    void nativeSetPlaceholderFont(const std::string& fontName, int fontSize) override;
    void nativeSetPlaceholderFontColor(const Color4B& color) override;
    void nativeSetInputMode(EditBox::InputMode inputMode) override;
    void nativeSetInputFlag(EditBox::InputFlag inputFlag) override;
    void nativeSetReturnType(EditBox::KeyboardReturnType returnType) override;
    void nativeSetTextAlignment(TextHAlignment alignment) override;
    void nativeSetText(const char* text) override;
    void nativeSetPlaceHolder(const char* text) override;
    void nativeSetVisible(bool visible) override;
    void nativeSetFrame(const Rect& rect) override;
    std::string nativeDefaultFontName() override;
    void nativeOpenKeyboard() override;
    void nativeCloseKeyboard() override;

private:
    // The device font for a name and an engine size (-1: from the height).
    NativeFont constructFont(const std::string& fontName, int fontSize) const;
    // Device pixels per point; 1 without a GL view.
    static float eaglContentScale();

    std::unique_ptr<UIEditBoxImplIOS_objc> _systemControl;
};

} // namespace fw::ui
