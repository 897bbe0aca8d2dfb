// A single-line text input widget. Its label is an editable text field that
// adds a limit in characters (the password mask never shows more than the
// limit) and records, as four pending flags, that the keyboard was attached
// or detached, text inserted or a character deleted. Once a frame the
// widget fits its size and then reports those flags as events, so listeners
// always see an up-to-date widget. A tap on the field attaches the keyboard;
// a tap elsewhere detaches it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "2d/text/TextFieldTTF.h"
#include "ui/RefittingWidget.h"
#include "ui/WidgetKind.h"
#include "ui/widgets/LabelFont.h"

namespace fw::ui {

class UICCTextField : public TextFieldTTF, public TextFieldDelegate {
public:
    // Null when the field cannot be made.
    static UICCTextField* create(const std::string& placeholder, const std::string& fontName, float fontSize);
    UICCTextField() = default;

    // Becomes its own delegate: the limit and the flags work once entered.
    void onEnter() override;

    // Typed text, cut to the room the limit leaves; a full field takes
    // nothing (a line feed still ends the input).
    void insertText(const char* text, size_t length) override;
    void deleteBackward() override;

    // Shows the mask for text (its characters, at most the limit) without
    // touching the typed text.
    void applyPasswordMask(const std::string& text);

    void setMaxLengthEnabled(bool enabled) { _maxLengthEnabled = enabled; }
    bool isMaxLengthEnabled() const { return _maxLengthEnabled; }
    // A negative limit counts as 0.
    void setMaxLength(int length) { _maxLength = length < 0 ? 0 : length; }
    int getMaxLength() const { return _maxLength; }

    void setAttachWithIME(bool pending) { _attachWithIME = pending; }
    bool getAttachWithIME() const { return _attachWithIME; }
    void setDetachWithIME(bool pending) { _detachWithIME = pending; }
    bool getDetachWithIME() const { return _detachWithIME; }
    void setInsertText(bool pending) { _insertText = pending; }
    bool getInsertText() const { return _insertText; }
    void setDeleteBackward(bool pending) { _deleteBackward = pending; }
    bool getDeleteBackward() const { return _deleteBackward; }

protected:
    ~UICCTextField() override = default;

    // The hooks only record; a full field refuses text.
    bool vetoAttach(TextFieldTTF* sender) override;
    bool vetoDetach(TextFieldTTF* sender) override;
    bool vetoInsert(TextFieldTTF* sender, const char* text, size_t length) override;
    bool vetoDelete(TextFieldTTF* sender, const char* deletedText, size_t length) override;

    bool _maxLengthEnabled = false;
    int _maxLength = 0;
    bool _attachWithIME = false;
    bool _detachWithIME = false;
    bool _insertText = false;
    bool _deleteBackward = false;
};

class TextField : public WidgetKind<TextField, RefittingWidget> {
public:
    enum class EventType : int32_t {
        ATTACH_WITH_IME = 0,
        DETACH_WITH_IME = 1,
        INSERT_TEXT = 2,
        DELETE_BACKWARD = 3,
    };
    using TextFieldCallback = std::function<void(Ref*, EventType)>;

    // Null when init fails.
    static TextField* create();
    static TextField* create(const std::string& placeholder, const std::string& fontName, int fontSize);
    TextField() = default;

    // Touch is on.
    bool init() override;
    // "TextField".
    std::string getDescription() const override;
    // Reports the keyboard's actions once a frame from then on.
    void onEnter() override;
    void update(float delta) override;

    // ---- text
    // Cut to the limit; in password mode it goes in as typed text, so the
    // next frame reports an insertion.
    void setString(const std::string& text);
    const std::string& getString() const;
    int getStringLength();
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const;
    void setPlaceHolderColor(const Color3B& color);
    void setPlaceHolderColor(const Color4B& color);
    const Color4B& getPlaceHolderColor() const;
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const;
    // A file's name is a TrueType font, any other name a system font.
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(int size);
    int getFontSize() const { return _fontSize; }
    LabelFontType getFontType() const { return _fontType; }
    // The widget's size.
    void setTextAreaSize(const Size& size);
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const;

    // ---- limit and password; each applies to the current text at once.
    void setMaxLengthEnabled(bool enabled);
    bool isMaxLengthEnabled() const;
    void setMaxLength(int length);
    int getMaxLength() const;
    void setPasswordEnabled(bool enabled);
    bool isPasswordEnabled() const;
    void setPasswordStyleText(const std::string& text);
    const std::string& getPasswordStyleText() const;

    // ---- the pending keyboard actions the next frame reports
    void setAttachWithIME(bool pending);
    bool getAttachWithIME() const;
    void setDetachWithIME(bool pending);
    bool getDetachWithIME() const;
    void setInsertText(bool pending);
    bool getInsertText() const;
    void setDeleteBackward(bool pending);
    bool getDeleteBackward() const;

    // ---- keyboard and cursor
    // Shows the keyboard for this field.
    void attachWithIME();
    // Hides it: the touch began elsewhere.
    virtual void didNotSelectSelf();
    void setCursorEnabled(bool enabled);
    void setCursorChar(char cursor);
    void setCursorPosition(int position);
    void setCursorFromPoint(const Vec2& point, const Camera* camera);

    // ---- touch: optionally a touch area of its own size, centred on the
    // anchor in the same proportion as the widget.
    void setTouchSize(const Size& size);
    Size getTouchSize() const;
    void setTouchAreaEnabled(bool enabled) { _useTouchArea = enabled; }
    bool hitTest(const Vec2& point, const Camera* camera, Vec3* hit) const override;
    // A touch on the field takes the focus and attaches the keyboard; any
    // other detaches it and is left to the widgets below.
    bool handleTouchBegan(Touch* touch, Event* event) override;

    // An empty callback clears it.
    void addEventListener(const TextFieldCallback& callback) { _eventCallback = callback; }

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    // The size the text needs without a box.
    virtual Size getAutoRenderSize();

protected:
    ~TextField() override = default;

    void initRenderer() override;
    // A custom size is the field's box; the field sits at its centre.
    void fitRenderers() override;
    void copyKindProperties(TextField& model) override;

    // After the renderer's natural size may have changed.
    void rendererChanged();
    void dispatchEvent(EventType type);

    UICCTextField* _textFieldRenderer = nullptr;
    float _touchWidth = 0.0f;
    float _touchHeight = 0.0f;
    bool _useTouchArea = false;
    TextFieldCallback _eventCallback;
    std::string _fontName{"Thonburi"};
    int _fontSize = 10;
    LabelFontType _fontType = LabelFontType::SYSTEM;
};

} // namespace fw::ui
