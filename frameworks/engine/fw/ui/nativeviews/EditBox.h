// The text-entry widget: a sliced background, the text (or its placeholder)
// in engine labels while idle, and a native text input over the box while
// the user types. A tap that ends on the box opens the keyboard; while it is
// up the game slides so that the keyboard does not cover the box being
// edited. The box keeps copies of its settings and hands every one to its
// implementation (EditBoxImpl), which owns the labels and the native input
// and reports editing to the delegate and the registered script handler.
#pragma once

#include <string>

#include "base/IMEDelegate.h"
#include "math/Color.h"
#include "platform/FontDefinition.h"
#include "ui/Widget.h"

namespace fw {

class Label;

namespace ui {

class EditBox;
class EditBoxImpl;
class Scale9Sprite;

// What a C++ owner of an edit box can hear of its editing, before the
// script handler does.
class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* editBox) { (void)editBox; }
    virtual void editBoxTextChanged(EditBox* editBox, const std::string& text)
    {
        (void)editBox;
        (void)text;
    }
    // action: the edit box's EndAction.
    virtual void editBoxEditingDidEndWithAction(EditBox* editBox, int action)
    {
        (void)editBox;
        (void)action;
    }
    virtual void editBoxEditingDidEnd(EditBox* editBox) { (void)editBox; }
    virtual void editBoxReturn(EditBox* editBox) = 0;
};

class EditBox : public Widget, public IMEDelegate {
public:
    enum class KeyboardReturnType {
        DEFAULT = 0,
        DONE = 1,
        SEND = 2,
        SEARCH = 3,
        GO = 4,
        NEXT = 5,
    };
    enum class InputMode {
        // Several lines.
        ANY = 0,
        EMAIL_ADDRESS = 1,
        NUMERIC = 2,
        PHONE_NUMBER = 3,
        URL = 4,
        DECIMAL = 5,
        SINGLE_LINE = 6,
    };
    enum class InputFlag {
        PASSWORD = 0,
        SENSITIVE = 1,
        INITIAL_CAPS_WORD = 2,
        INITIAL_CAPS_SENTENCE = 3,
        INITIAL_CAPS_ALL_CHARACTERS = 4,
        LOWERCASE_ALL_CHARACTERS = 5,
    };
    // How editing ended, as the implementation reports it.
    enum class EndAction {
        UNKNOWN = 0,
        TAB_TO_NEXT = 1,
        RETURN = 3,
    };

    // Autoreleased; null when the background image cannot be loaded (a frame
    // name of the sprite-frame cache for SPRITE_FRAME, else an image file).
    static EditBox* create(const Size& size, const std::string& normalImage,
                           TextureSource texType = TextureSource::LOCAL_FILE);
    // Null without a normal sprite. The pressed and disabled sprites are not
    // used.
    static EditBox* create(const Size& size, Scale9Sprite* normalSprite, Scale9Sprite* pressedSprite = nullptr,
                           Scale9Sprite* disabledSprite = nullptr);

    // Defaults only; an edit box without a successful initialisation has no
    // implementation and its setters only store.
    EditBox();

    bool initWithSizeAndBackgroundSprite(const Size& size, const std::string& normalImage,
                                         TextureSource texType = TextureSource::LOCAL_FILE);
    bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite);

    // "EditBox".
    std::string getDescription() const override;

    // A null text is ignored.
    void setText(const char* text);
    // What the native input holds; "" without an implementation.
    std::string getText() const;
    void setPlaceHolder(const char* placeHolder);
    const std::string& getPlaceHolder() const { return _placeHolder; }

    // A size of -1 derives it from the box's height.
    void setFont(const std::string& fontName, int fontSize);
    void setFontName(const std::string& fontName);
    void setFontSize(int fontSize);
    // Opaque.
    void setFontColor(const Color3B& color);
    void setFontColor(const Color4B& color);
    void setPlaceholderFont(const std::string& fontName, int fontSize);
    void setPlaceholderFontName(const std::string& fontName);
    void setPlaceholderFontSize(int fontSize);
    void setPlaceholderFontColor(const Color3B& color);
    void setPlaceholderFontColor(const Color4B& color);
    const std::string& getFontName() const { return _fontName; }
    int getFontSize() const { return _fontSize; }
    const Color4B& getFontColor() const { return _colText; }
    const std::string& getPlaceholderFontName() const { return _placeholderFontName; }
    int getPlaceholderFontSize() const { return _placeholderFontSize; }
    const Color4B& getPlaceholderFontColor() const { return _colPlaceHolder; }

    void setInputMode(InputMode inputMode);
    InputMode getInputMode() const { return _editBoxInputMode; }
    void setInputFlag(InputFlag inputFlag);
    InputFlag getInputFlag() const { return _editBoxInputFlag; }
    // Handed on, not kept.
    void setReturnType(KeyboardReturnType returnType);
    void setTextHorizontalAlignment(TextHAlignment alignment);

    // 0 until set; a negative length means no limit to the native input.
    void setMaxLength(int maxLength);
    int getMaxLength() const { return _maxLength; }

    // The handler hears "began", "changed", "ended", "return" and "done"
    // with the box. Registering drops the handler registered before.
    void registerScriptEditBoxHandler(int handler);
    void unregisterScriptEditBoxHandler();
    int getScriptEditBoxHandler() const { return _scriptEditBoxHandler; }

    // Not owned.
    void setDelegate(EditBoxDelegate* delegate) { _delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return _delegate; }

    // Null without an implementation.
    Label* getInactiveLabel() const;
    EditBoxImpl* getEditBoxImpl() const { return _editBoxImpl; }
    Scale9Sprite* getBackgroundSprite() const { return _backgroundSprite; }
    float getAdjustHeight() const { return _adjustHeight; }

    // The box's own touch listener: a touch that ends on it opens the
    // keyboard.
    void touchDownAction(Ref* sender, TouchEventType controlEvent);
    // Asks the implementation to open or close the keyboard.
    void openKeyboard();
    void closeKeyboard();

    // ---- kept in step with the implementation's native input
    using Widget::setPosition;
    void setPosition(const Vec2& pos) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setContentSize(const Size& size) override;
    void setVisible(bool visible) override;
    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using ProtectedNode::draw;

    // ---- keyboard notices from the text-input dispatcher
    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override;
    void keyboardDidShow(IMEKeyboardNotificationInfo& info) override;
    void keyboardWillHide(IMEKeyboardNotificationInfo& info) override;
    void keyboardDidHide(IMEKeyboardNotificationInfo& info) override;

protected:
    // Deletes the implementation, drops the script handler, then leaves the
    // text-input dispatcher.
    ~EditBox() override;

    void onContentSizeChanged() override;
    void adaptRenderers() override;
    // Every 0.1 s while in the scene.
    void updatePosition(float dt);

    EditBoxImpl* _editBoxImpl = nullptr;
    EditBoxDelegate* _delegate = nullptr;
    InputMode _editBoxInputMode = InputMode::ANY;
    InputFlag _editBoxInputFlag = InputFlag::INITIAL_CAPS_ALL_CHARACTERS;
    Scale9Sprite* _backgroundSprite = nullptr;
    std::string _text;
    std::string _placeHolder;
    std::string _fontName;
    std::string _placeholderFontName;
    int _fontSize = -1;
    int _placeholderFontSize = -1;
    Color4B _colText{255, 255, 255, 255};
    Color4B _colPlaceHolder{166, 166, 166, 255};
    int _maxLength = 0;
    float _adjustHeight = 0.0f;
    int _scriptEditBoxHandler = 0;
    bool _backgroundAdaptDirty = false;
};

} // namespace ui
} // namespace fw
