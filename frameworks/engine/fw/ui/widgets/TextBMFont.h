// Text widgets drawn from pictures of their characters: TextBMFont in a
// bitmap font (a ".fnt" file and its pages), TextAtlas from a character map
// (one image of fixed-size cells holding consecutive characters). By default
// each takes its label's natural size; with a custom size the label is
// scaled to fill it.
#pragma once

#include <string>

#include "ui/RefittingWidget.h"
#include "ui/WidgetKind.h"

namespace fw {

class Label;

namespace ui {

// What both share: the one label that draws the text, at its natural size
// or scaled to fill a custom one.
class PictureTextWidget : public RefittingWidget {
public:
    // Nothing when the label shows this text already; applied whatever the
    // font or character map.
    void setString(const std::string& value);
    int getStringLength();

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    ~PictureTextWidget() override = default;

    // A new label, with no font yet.
    void initRenderer() override;
    // Scales the label to fill a custom size and centres it there.
    void fitRenderers() override;
    // Takes the label's size after a font or a character map changed.
    void labelChanged();

    Label* _labelRenderer = nullptr;
    std::string _stringValue;
};

class TextBMFont : public WidgetKind<TextBMFont, PictureTextWidget> {
public:
    // Null when init fails.
    static TextBMFont* create();
    static TextBMFont* create(const std::string& text, const std::string& filename);
    TextBMFont() = default;

    // "TextBMFont".
    std::string getDescription() const override;

    // An empty name changes nothing.
    void setFntFile(const std::string& fileName);
    const std::string& getString() const { return _stringValue; }
    TextureResource getRenderFile() const;
    // A new, empty label without a font; the file and text are kept but not
    // applied again.
    void resetRender();

protected:
    ~TextBMFont() override = default;

    void copyKindProperties(TextBMFont& model) override;

    std::string _fntFileName;
};

class TextAtlas : public WidgetKind<TextAtlas, PictureTextWidget> {
public:
    // Null when init fails.
    static TextAtlas* create();
    // startCharMap's first byte is the character of the first cell.
    static TextAtlas* create(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap);
    TextAtlas() = default;

    // "TextAtlas".
    std::string getDescription() const override;

    // The character map, then the text.
    void setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth, int itemHeight,
                     const std::string& startCharMap);
    std::string getString() const;
    TextureResource getRenderFile() const;
    using PictureTextWidget::adaptRenderers;

protected:
    ~TextAtlas() override = default;

    void initRenderer() override;
    void copyKindProperties(TextAtlas& model) override;

    std::string _charMapFileName;
    int _itemWidth = 0;
    int _itemHeight = 0;
    std::string _startCharMap;
};

} // namespace ui
} // namespace fw
