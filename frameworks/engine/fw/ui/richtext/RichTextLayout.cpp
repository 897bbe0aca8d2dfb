// The rich text's formatting pass: elements become renderers, text runs are
// cut to the row width, and the rows are placed top to bottom.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "2d/text/FontFreeType.h"
#include "2d/text/Label.h"
#include "base/fwLog.h"
#include "base/fwUTF8.h"
#include "platform/FileUtils.h"
#include "ui/richtext/RichText.h"

namespace fw::ui {

namespace {

constexpr int kRendererZOrder = 1;

// Scales the image's sprite to the element's size on each axis that has one;
// -1, or a picture of no size on that axis, keeps the natural size.
void scaleToElementSize(Sprite* sprite, const RichElementImage* image)
{
    const Size& natural = sprite->getContentSize();
    if (image->getWidth() != -1 && natural.width > 0.0f) {
        sprite->setScaleX(static_cast<float>(image->getWidth()) / natural.width);
    }
    if (image->getHeight() != -1 && natural.height > 0.0f) {
        sprite->setScaleY(static_cast<float>(image->getHeight()) / natural.height);
    }
}

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Where a word may be cut: before any character that is not an ASCII letter
// or digit, every non-ASCII character included.
bool isWordBoundary(const std::string& text, size_t byte)
{
    const auto c = static_cast<unsigned char>(text[byte]);
    return c >= 0x80 || !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
}

// The byte offset of every character of valid UTF-8 text, and its end.
std::vector<size_t> characterOffsets(const std::string& text)
{
    std::vector<size_t> offsets;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            offsets.push_back(i);
        }
    }
    offsets.push_back(text.size());
    return offsets;
}

// The width of the label showing the first `count` characters.
float prefixWidth(Label* label, const std::string& text, const std::vector<size_t>& offsets, size_t count)
{
    label->setString(text.substr(0, offsets[count]));
    return label->getContentSize().width;
}

// The largest count in [low, high] whose prefix is at most `space` wide,
// given that the prefix of `low` characters is; wider prefixes are longer.
size_t longestFitting(Label* label, const std::string& text, const std::vector<size_t>& offsets, size_t low,
                      size_t high, float space)
{
    while (low < high) {
        const size_t middle = low + (high - low + 1) / 2;
        if (prefixWidth(label, text, offsets, middle) <= space) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

} // namespace

void RichText::formatText()
{
    if (!_formatDirty) {
        return;
    }
    // Without cleanup: a custom node's own actions and timers keep running
    // across passes.
    removeAllProtectedChildrenWithCleanup(false);
    _rows.clear();
    startNewRow();
    for (RichElement* element : _elements) {
        switch (element->getType()) {
        case RichElement::Type::TEXT: {
            auto* run = static_cast<RichElementText*>(element);
            if (!_ignoreSize) {
                layoutTextRun(run);
            } else if (Label* label = makeRunLabel(run, run->getText())) {
                if (run->getFlags() & RichElementText::FLAG_LINK) {
                    addLinkListener(label, run->getUrl());
                }
                label->setColor(run->getColor());
                label->setOpacity(run->getOpacity());
                appendToRow(label);
            }
            break;
        }
        case RichElement::Type::IMAGE: {
            auto* image = static_cast<RichElementImage*>(element);
            if (!_ignoreSize) {
                layoutImage(image);
            } else if (Sprite* sprite = Sprite::create(image->getFilePath())) {
                if (image->getWidth() != -1 || image->getHeight() != -1) {
                    scaleToElementSize(sprite, image);
                    addLinkListener(sprite, image->getUrl());
                }
                sprite->setColor(image->getColor());
                sprite->setOpacity(image->getOpacity());
                appendToRow(sprite);
            }
            break;
        }
        case RichElement::Type::CUSTOM_NODE: {
            Node* node = static_cast<RichElementCustomNode*>(element)->getCustomNode();
            // A node that another parent holds is not taken from it.
            if (!node || node->getParent()) {
                break;
            }
            node->setColor(element->getColor());
            node->setOpacity(element->getOpacity());
            if (_ignoreSize) {
                appendToRow(node);
            } else {
                layoutNode(node);
            }
            break;
        }
        case RichElement::Type::NEW_LINE:
            startNewRow();
            break;
        }
    }
    arrangeRows();
    _formatDirty = false;
}

void RichText::startNewRow()
{
    _spaceLeft = _customSize.width;
    _rows.emplace_back();
}

void RichText::appendToRow(Node* node)
{
    _rows.back().push_back(node);
}

Label* RichText::makeRunLabel(const RichElementText* run, const std::string& text)
{
    // Sizes come from markup and scripts: one that is no size, or one no
    // font could draw, gives no label rather than a giant bitmap.
    const float size = run->getFontSize();
    if (!(size > 0.0f && size <= FontFreeType::kMaxPixelSize)) {
        return nullptr;
    }
    Label* label = nullptr;
    if (FileUtils::getInstance()->isFileExist(run->getFontName())) {
        label = Label::createWithTTF(text, run->getFontName(), run->getFontSize(), Size::ZERO, TextHAlignment::LEFT,
                                     TextVAlignment::TOP);
    } else {
        label = Label::createWithSystemFont(text, run->getFontName(), run->getFontSize(), Size::ZERO,
                                            TextHAlignment::LEFT, TextVAlignment::TOP);
    }
    if (!label) {
        return nullptr;
    }
    const uint32_t flags = run->getFlags();
    if (flags & RichElementText::FLAG_ITALIC) {
        label->enableItalics();
    }
    if (flags & RichElementText::FLAG_BOLD) {
        label->enableBold();
    }
    if (flags & RichElementText::FLAG_UNDERLINE) {
        label->enableUnderline();
    }
    if (flags & RichElementText::FLAG_STRIKETHROUGH) {
        label->enableStrikethrough();
    }
    // The link listener goes on only once the label is placed: a label made
    // for measuring needs none.
    if (flags & RichElementText::FLAG_OUTLINE) {
        label->enableOutline(Color4B(run->getOutlineColor(), 255), run->getOutlineSize());
    }
    if (flags & RichElementText::FLAG_SHADOW) {
        label->enableShadow(Color4B(run->getShadowColor(), 255), run->getShadowOffset(), run->getShadowBlurRadius());
    }
    if (flags & RichElementText::FLAG_GLOW) {
        label->enableGlow(Color4B(run->getGlowColor(), 255));
    }
    return label;
}

void RichText::layoutTextRun(const RichElementText* run)
{
    const bool linked = (run->getFlags() & RichElementText::FLAG_LINK) != 0;
    auto place = [&](Label* label) {
        if (linked) {
            addLinkListener(label, run->getUrl());
        }
        label->setColor(run->getColor());
        label->setOpacity(run->getOpacity());
        appendToRow(label);
    };
    // One piece per row until the rest fits; a loop, so that a long run cut
    // into many rows costs no stack.
    std::string text = run->getText();
    for (;;) {
        Label* label = makeRunLabel(run, text);
        if (!label) {
            return;
        }
        const float width = label->getContentSize().width;
        const float spaceBefore = _spaceLeft;
        _spaceLeft -= width;
        if (_spaceLeft >= 0.0f) {
            place(label);
            return;
        }
        std::u32string characters;
        if (text.empty() || !StringUtils::UTF8ToUTF32(text, characters)) {
            // Nothing that could be cut: the piece overflows where it is.
            place(label);
            return;
        }
        const std::vector<size_t> offsets = characterOffsets(text);
        const size_t count = offsets.size() - 1;
        const bool freshRow = spaceBefore == _customSize.width;
        size_t cut = getWrapMode() == BY_WORD ? findWordCut(label, text, spaceBefore, freshRow)
                                              : findCharacterCut(label, text, width, _spaceLeft);
        // A character wider than a whole row still takes a row of its own,
        // so that every row makes progress through the run.
        const bool forced = freshRow && cut == 0;
        if (forced) {
            cut = 1;
        }
        cut = std::min(cut, count);
        size_t restFrom = cut;
        if (cut < count && offsets[cut + 1] - offsets[cut] == 1 && isAsciiSpace(text[offsets[cut]])) {
            ++restFrom;
        }
        if (cut >= 1) {
            if (Label* first = makeRunLabel(run, text.substr(0, offsets[cut]))) {
                place(first);
            }
        }
        if (forced && restFrom >= count) {
            // Nothing is left: the row stays open, already too full for
            // whatever comes next.
            return;
        }
        startNewRow();
        text.erase(0, offsets[restFrom]);
    }
}

size_t RichText::findWordCut(Label* label, const std::string& text, float spaceBefore, bool freshRow)
{
    const std::vector<size_t> offsets = characterOffsets(text);
    const size_t count = offsets.size() - 1;
    // Boundaries strictly inside (0, count - 1): cuts that leave something on
    // both sides of the boundary character.
    std::vector<size_t> inner;
    bool anyBoundary = false;
    for (size_t i = 0; i < count; ++i) {
        if (isWordBoundary(text, offsets[i])) {
            anyBoundary = true;
            if (i > 0 && i + 1 < count) {
                inner.push_back(i);
            }
        }
    }
    if (!anyBoundary) {
        return freshRow ? count : 0;
    }
    // The longest first part that ends before a boundary and fits: wider
    // prefixes are longer, so the boundaries are searched by halves.
    if (!inner.empty()) {
        size_t low = 0;
        size_t high = inner.size();
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            if (prefixWidth(label, text, offsets, inner[middle]) <= spaceBefore) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        if (low > 0) {
            return inner[low - 1];
        }
    }
    // None fits. Cutting before the first character would leave nothing, so
    // a run that begins with a boundary keeps its first word on this row.
    const size_t firstTried = inner.empty() ? count - 1 : inner.front();
    if (count >= 2 && isWordBoundary(text, 0)) {
        return firstTried;
    }
    return freshRow ? firstTried : 0;
}

size_t RichText::findCharacterCut(Label* label, const std::string& text, float width, float spaceLeft)
{
    const std::vector<size_t> offsets = characterOffsets(text);
    const size_t count = offsets.size() - 1;
    const float space = width + spaceLeft;
    // A row already past its end (a node wider than the row sits on it)
    // keeps all but the last character.
    if (space < 0.0f || width <= 0.0f) {
        return count - 1;
    }
    // Start from the proportional estimate, then find the largest count
    // that fits on the side where it lies.
    const float estimate = (spaceLeft / width + 1.0f) * static_cast<float>(count);
    const size_t start = std::min(static_cast<size_t>(std::max(estimate, 0.0f)), count);
    const float measured = prefixWidth(label, text, offsets, start);
    if (measured > space) {
        return start == 0 ? 0 : longestFitting(label, text, offsets, 0, start - 1, space);
    }
    if (measured < space) {
        return longestFitting(label, text, offsets, start, count, space);
    }
    return start;
}

void RichText::layoutImage(RichElementImage* element)
{
    Sprite* sprite = Sprite::create(element->getFilePath());
    if (!sprite) {
        return;
    }
    sprite->setColor(element->getColor());
    sprite->setOpacity(element->getOpacity());
    scaleToElementSize(sprite, element);
    layoutNode(sprite);
    addLinkListener(sprite, element->getUrl());
}

void RichText::layoutNode(Node* node)
{
    const float width = node->getScaleX() * node->getContentSize().width;
    _spaceLeft -= width;
    if (_spaceLeft < 0.0f) {
        startNewRow();
        appendToRow(node);
        _spaceLeft -= width;
    } else {
        appendToRow(node);
    }
}

void RichText::addLinkListener(Node* renderer, const std::string& url)
{
    if (auto* component =
            ListenerComponent::create(renderer, url, [this](const std::string& link) { openUrl(link); })) {
        renderer->addComponent(component);
    }
}

void RichText::arrangeRows()
{
    const float verticalSpace = defaultFloat(KEY_VERTICAL_SPACE, 0.0f);
    std::vector<float> heights(_rows.size(), 0.0f);
    std::vector<float> widths(_rows.size(), 0.0f);
    float totalHeight = 0.0f;
    float widest = 0.0f;
    for (size_t i = 0; i < _rows.size(); ++i) {
        for (Node* node : _rows[i]) {
            const Size& size = node->getContentSize();
            heights[i] = std::max(heights[i], node->getScaleY() * size.height);
            widths[i] += node->getScaleX() * size.width;
        }
        totalHeight += heights[i] + (i > 0 ? verticalSpace : 0.0f);
        widest = std::max(widest, widths[i]);
    }

    if (_ignoreSize) {
        setContentSize(Size(widest, totalHeight));
    } else if (_maxLineWidth > 0.005f) {
        _customSize.height = totalHeight;
    }

    const float width = _customSize.width;
    const float height = _customSize.height;
    float y = height;
    if (_verticalAlignment == VerticalAlignment::BOTTOM) {
        y = totalHeight;
    } else if (_verticalAlignment == VerticalAlignment::CENTER) {
        y = (totalHeight + height) * 0.5f;
    }
    for (size_t i = 0; i < _rows.size(); ++i) {
        y -= heights[i] / 2.0f;
        float x = 0.0f;
        if (_horizontalAlignment == HorizontalAlignment::RIGHT) {
            x = width - widths[i];
        } else if (_horizontalAlignment == HorizontalAlignment::CENTER) {
            x = (width - widths[i]) * 0.5f;
        }
        for (Node* node : _rows[i]) {
            node->setAnchorPoint(Vec2(0.0f, 0.5f));
            node->setPosition(x, y);
            addProtectedChild(node, kRendererZOrder);
            x += node->getScaleX() * node->getContentSize().width;
        }
        y -= heights[i] / 2.0f + verticalSpace;
    }
    _rows.clear();

    fitContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
}

} // namespace fw::ui
