// Shared by the rich text tests: a running scene on a headless view, and the
// rows a formatting pass made, read back from the widget's renderers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "../fonts/FontTestSupport.h"
#include "2d/Sprite.h"
#include "2d/text/Label.h"
#include "UiDrawTestSupport.h"
#include "ui/richtext/RichText.h"

namespace fw::test {

using ui::RichElement;
using ui::RichElementCustomNode;
using ui::RichElementImage;
using ui::RichElementNewLine;
using ui::RichElementText;
using ui::RichText;

class RichTextTest : public UiSceneTest {
protected:
    // The pieces of each row, top row first, left to right: a label shows as
    // its text, a sprite as "[img]", any other node as "[node]"; pieces of a
    // row are joined by "|".
    static std::vector<std::string> rows(RichText* richText)
    {
        std::map<float, std::vector<Node*>, std::greater<float>> byLine;
        for (Node* node : richText->getProtectedChildren()) {
            byLine[node->getPositionY()].push_back(node);
        }
        std::vector<std::string> result;
        for (auto& [y, nodes] : byLine) {
            (void)y;
            std::sort(nodes.begin(), nodes.end(),
                      [](Node* a, Node* b) { return a->getPositionX() < b->getPositionX(); });
            std::string row;
            for (Node* node : nodes) {
                if (!row.empty()) {
                    row += "|";
                }
                if (auto* label = dynamic_cast<Label*>(node)) {
                    row += label->getString();
                } else if (dynamic_cast<Sprite*>(node)) {
                    row += "[img]";
                } else {
                    row += "[node]";
                }
            }
            result.push_back(row);
        }
        return result;
    }

    // The renderers in the order the pass added them.
    static std::vector<Node*> renderers(RichText* richText)
    {
        const auto& children = richText->getProtectedChildren();
        return std::vector<Node*>(children.begin(), children.end());
    }

    // A run in the monospaced test font, 20 points, white.
    static RichElementText* mono(const std::string& text, uint32_t flags = 0, const std::string& url = "")
    {
        return RichElementText::create(0, Color3B::WHITE, 255, text, dejaVuSansMono(), 20, flags, url);
    }

    // The width of one character of the monospaced font at 20 points.
    static float monoAdvance()
    {
        Label* label = Label::createWithTTF("MMMMMMMMMM", dejaVuSansMono(), 20);
        return label->getContentSize().width / 10.0f;
    }
};

} // namespace fw::test
