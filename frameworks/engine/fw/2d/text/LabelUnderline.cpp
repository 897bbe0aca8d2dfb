// Underline and strikethrough: a draw node child of the label with one line
// per laid-out line (or one under a system-font text sprite), redrawn with
// every layout.
#include <algorithm>

#include "2d/DrawNode.h"
#include "2d/Sprite.h"
#include "2d/text/Label.h"

namespace fw {

namespace {

// Above every letter the label shows.
constexpr int kUnderlineZOrder = 100000;

} // namespace

void Label::enableUnderline()
{
    if (_underlineNode) {
        return;
    }
    _underlineNode = DrawNode::create(DrawNode::DEFAULT_LINE_WIDTH);
    if (_underlineNode) {
        addChild(_underlineNode, kUnderlineZOrder);
    }
    _contentDirty = true;
}

void Label::enableStrikethrough()
{
    if (!_strikethroughEnabled) {
        enableUnderline();
        _strikethroughEnabled = true;
    }
}

void Label::removeUnderline()
{
    if (_underlineNode) {
        DrawNode* node = _underlineNode;
        _underlineNode = nullptr;
        Node::removeChild(node, true);
    }
}

void Label::drawUnderline()
{
    if (!_underlineNode) {
        return;
    }
    _underlineNode->clear();
    const auto lines = static_cast<size_t>(std::max(0, _numberOfLines));
    // Lines counted without a layout (a system-font text) have no widths:
    // they are drawn under the text sprite instead.
    if (lines > 0 && _linesWidth.size() >= lines && _linesOffsetX.size() >= lines) {
        const float lineHeight = _textDesiredHeight / static_cast<float>(lines);
        _underlineNode->setLineWidth(lineHeight / 6.0f);
        const Color4F color(Color4B(_displayedColor.r, _displayedColor.g, _displayedColor.b, 255));
        for (size_t i = 0; i < lines; ++i) {
            float y = lineHeight * static_cast<float>(lines - 1 - i);
            if (_strikethroughEnabled) {
                y += lineHeight * 0.5f;
            }
            _underlineNode->drawLine(Vec2(_linesOffsetX[i], y), Vec2(_linesWidth[i] + _linesOffsetX[i], y), color);
        }
    } else if (_textSprite) {
        const Size size = _textSprite->getContentSize();
        _underlineNode->setLineWidth(size.height / 6.0f);
        const float y = _strikethroughEnabled ? size.height * 0.5f : 0.0f;
        const Color3B& displayed = _textSprite->getDisplayedColor();
        _underlineNode->drawLine(Vec2(0.0f, y), Vec2(size.width, y),
                                 Color4F(Color4B(displayed.r, displayed.g, displayed.b, 255)));
    }
}

} // namespace fw
