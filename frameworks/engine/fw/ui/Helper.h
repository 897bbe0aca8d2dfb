// Class-wide helpers over widget trees: finding a widget by tag, name or
// action tag, cutting UTF-8 text by characters, running the layout
// components below a node, keeping nine-patch cap insets inside a texture,
// and a node's box in the GL view's frame for native views laid over it.
#pragma once

#include <string>

#include "math/Geometry.h"

namespace fw {

class Node;

namespace ui {

class Widget;

class Helper {
public:
    // Depth first in child order, the root before its children; plain nodes
    // are not searched, nor anything below them. Null when nothing matches
    // or there is no root.
    static Widget* seekWidgetByTag(Widget* root, int tag);
    static Widget* seekWidgetByName(Widget* root, const std::string& name);
    static Widget* seekActionWidgetByActionTag(Widget* root, int tag);

    // At most length characters (not bytes) from character start; empty for
    // a start past the end or text that is not valid UTF-8.
    static std::string getSubStringOfUTF8String(const std::string& text, std::string::size_type start,
                                                std::string::size_type length);

    // While off, doLayout does nothing. On at program start.
    static void changeLayoutSystemActiveState(bool active);
    // Refreshes the layout component of each child that has one; each
    // refresh goes on below its own node, so the whole subtree follows.
    static void doLayout(Node* node);

    // Cap insets that fit a texture: on an axis where the texture is smaller
    // than the insets' extent, the insets become a one-point strip in its
    // middle (none for an empty texture); the other axis is left alone.
    static Rect restrictCapInsetRect(const Rect& capInsets, const Size& textureSize);

    // The node's box in the GL view's frame, y growing downward; zero without
    // a node or a GL view.
    static Rect convertBoundingBoxToScreen(Node* node);
};

} // namespace ui
} // namespace fw
