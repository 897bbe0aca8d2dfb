// The older system-font label: a plain node that owns one Label as its only
// child and hands it every setting (text, font, alignment, box, colours,
// shadow, stroke, blending, flips). Kept for code and scripts written against
// it. Its own content size follows the inner label's, copied at the next
// visit or size query.
#pragma once

#include <string>

#include "2d/Node.h"
#include "2d/fwProtocols.h"
#include "2d/text/Label.h"
#include "platform/FontDefinition.h"

namespace fw {

class LabelTTF : public Node, public LabelProtocol, public BlendProtocol {
public:
    // An empty label in the default system font; no initialiser runs.
    static LabelTTF* create();
    // Autoreleased whatever initWithString answers.
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::CENTER,
                            TextVAlignment vAlignment = TextVAlignment::TOP);
    static LabelTTF* createWithFontDefinition(const std::string& text, const FontDefinition& textDefinition);

    bool initWithString(const std::string& text, const std::string& fontName, float fontSize,
                        const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                        TextVAlignment vAlignment = TextVAlignment::TOP);
    bool initWithStringAndTextDefinition(const std::string& text, const FontDefinition& textDefinition);

    void setString(const std::string& text) override;
    const std::string& getString() const override;
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override;
    // The inner label's scale on that axis becomes -1 (flipped) or 1.
    virtual void setFlippedX(bool flippedX);
    virtual void setFlippedY(bool flippedY);

    void setFontName(const std::string& fontName);
    const std::string& getFontName() const;
    void setFontSize(float fontSize);
    float getFontSize() const;
    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const;
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getVerticalAlignment() const;
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const;

    // A black shadow whose alpha is opacity x 255 (truncated). The update
    // flags of these setters are accepted and not needed: the inner label
    // rebuilds itself when next drawn.
    void enableShadow(const Size& shadowOffset, float shadowOpacity, float shadowBlur, bool mustUpdateTexture = true);
    // Turns every effect of the inner label off, a stroke as well.
    void disableShadow(bool mustUpdateTexture = true);
    void enableStroke(const Color3B& strokeColor, float strokeSize, bool mustUpdateTexture = true);
    // Turns every effect of the inner label off, a shadow as well.
    void disableStroke(bool mustUpdateTexture = true);
    void setFontFillColor(const Color3B& tintColor, bool mustUpdateTexture = true);

    void setTextDefinition(const FontDefinition& theDefinition);
    // The inner label's current style.
    const FontDefinition& getTextDefinition();

    // The inner label, for code that needs more than this wrapper offers.
    Label* getRenderLabel() const { return _renderLabel; }

    // "<LabelTTF | FontName = %s, FontSize = %f, Label = '%s'>".
    std::string getDescription() const override;
    // Copies the inner label's size first.
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

    // Public so that a script's constructor binding can make a bare label.
    LabelTTF();

protected:
    ~LabelTTF() override = default;

    // Copies the inner label's content size into this node's.
    void refreshContentSize() const;

    Label* _renderLabel = nullptr;
    bool _contentDirty = false;
    FontDefinition _fontDefinition;
};

} // namespace fw
