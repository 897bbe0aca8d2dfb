// The older bitmap-font label: a plain node that owns one Label, set up from
// a ".fnt" file, as its only child and hands it every setting. Unlike the
// system-font wrapper it copies the inner label's size at once after each
// change, and it answers the inner label's letters as its children by tag.
#pragma once

#include <string>

#include "2d/Node.h"
#include "2d/fwProtocols.h"
#include "2d/text/Label.h"

namespace fw {

class Sprite;

class LabelBMFont : public Node, public LabelProtocol, public BlendProtocol {
public:
    // An empty label without a font; no initialiser runs.
    static LabelBMFont* create();
    // Null when the ".fnt" file or its page cannot be read.
    static LabelBMFont* create(const std::string& text, const std::string& fntFile, float width = 0.0f,
                               TextHAlignment alignment = TextHAlignment::LEFT, const Vec2& imageOffset = Vec2::ZERO);

    // False when the font cannot be read; the label is then left as it was.
    bool initWithString(const std::string& text, const std::string& fntFile, float width = 0.0f,
                        TextHAlignment alignment = TextHAlignment::LEFT, const Vec2& imageOffset = Vec2::ZERO);

    void setString(const std::string& text) override;
    const std::string& getString() const override;
    virtual void setAlignment(TextHAlignment alignment);
    virtual void setWidth(float width);
    virtual void setLineBreakWithoutSpace(bool breakWithoutSpace);
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override;
    // The sprite of one letter of the inner label; null when not shown.
    virtual Sprite* getLetter(int index);

    // Nothing when the file is the current one, whatever the offset. The
    // content size is copied at the next size query, not here.
    void setFntFile(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
    const std::string& getFntFile() const { return _fntFile; }

    Label* getRenderLabel() const { return _renderLabel; }

    // "<LabelBMFont | Tag = %d, Label = '%s'>".
    std::string getDescription() const override;
    // Copies the inner label's size first.
    const Size& getContentSize() const override;
    // The letter of that index, as for getLetter.
    Node* getChildByTag(int tag) const override;
    // From the size last copied.
    Rect getBoundingBox() const override;
    // Colours the inner label; this node's own colour stays.
    void setColor(const Color3B& color) override;
    void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    bool isOpacityModifyRGB() const override;

    // Public so that a script's constructor binding can make a bare label.
    LabelBMFont();

protected:
    ~LabelBMFont() override = default;

    void copyContentSize() { setContentSize(_renderLabel->getContentSize()); }

    std::string _fntFile;
    Label* _renderLabel = nullptr;
};

} // namespace fw
