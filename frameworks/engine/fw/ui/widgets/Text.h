// A widget that shows one piece of text through a label. The font is a
// TrueType file when a file of its name exists, else a system font of that
// name. By default the widget takes the label's natural size; with a custom
// size the label lays its text into that box and whatever difference is left
// is scaled away. It can grow a little while pressed.
#pragma once

#include <string>

#include "2d/text/Label.h"
#include "ui/Widget.h"
#include "ui/WidgetKind.h"
#include "ui/widgets/LabelFont.h"

namespace fw::ui {

class Text : public WidgetKind<Text, Widget> {
public:
    using Type = LabelFontType;

    // Null when init fails.
    static Text* create();
    static Text* create(const std::string& text, const std::string& fontName, float fontSize);
    Text() = default;

    bool init() override;
    virtual bool init(const std::string& text, const std::string& fontName, float fontSize);
    // "Label".
    std::string getDescription() const override;

    // ---- text and font
    // Nothing when the text is the label's current one.
    void setString(const std::string& text);
    const std::string& getString() const;
    int getStringLength();
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }
    Type getType() const { return _type; }
    // The box the label lays its text into; also the custom size unless the
    // widget follows the label's size.
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const;
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const;
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const;

    // ---- effects, all on the label
    void enableShadow(const Color4B& shadowColor = Color4B(0, 0, 0, 255), const Size& offset = Size(2, -2),
                      int blurRadius = 0);
    // An outline changes the label's size.
    void enableOutline(const Color4B& outlineColor, int outlineSize = 1);
    // Only a TrueType text glows.
    void enableGlow(const Color4B& glowColor);
    void disableEffect();
    void disableEffect(TextEffect effect);
    bool isShadowEnabled() const;
    Size getShadowOffset() const;
    float getShadowBlurRadius() const;
    Color4B getShadowColor() const;
    int getOutlineSize() const;
    TextEffect getLabelEffectType() const;
    Color4B getEffectColor() const;

    // ---- touch look: while on, pressing grows the label by half its scale.
    void setTouchScaleChangeEnabled(bool enabled) { _touchScaleChangeEnabled = enabled; }
    bool isTouchScaleChangeEnabled() const { return _touchScaleChangeEnabled; }

    // ---- sizing
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    // The size the text needs without a box.
    virtual Size getAutoRenderSize();

protected:
    ~Text() override = default;

    void onContentSizeChanged() override;
    void initRenderer() override;
    void showNormalState() override;
    void showPressedState() override;
    // The label keeps its look when disabled.
    void showDisabledState() override {}
    void adaptRenderers() override;
    void copyKindProperties(Text& model) override;

    // After the label's natural size may have changed.
    void labelChanged();
    void updateLabelScale();

    bool _touchScaleChangeEnabled = false;
    float _normalScaleValueX = 1.0f;
    float _normalScaleValueY = 1.0f;
    std::string _fontName{"Thonburi"};
    float _fontSize = 10.0f;
    float _onSelectedScaleOffset = 0.5f;
    Label* _labelRenderer = nullptr;
    bool _labelRendererAdaptDirty = true;
    Type _type = Type::SYSTEM;
};

} // namespace fw::ui
