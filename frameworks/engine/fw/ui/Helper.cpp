/*
 * Searches widget trees, cuts UTF-8 text by characters, starts layout refreshes and does the
 * rectangle arithmetic for cap insets and screen boxes. The three searches share one recursive
 * walk and differ only in the test they hand it. The helpers keep no state between calls except
 * one file-wide switch that turns layout passes on or off.
 */
#include "ui/Helper.h"

#include "2d/core/Director.h"
#include "base/fwUTF8.h"
#include "platform/GLView.h"
#include "ui/LayoutComponent.h"
#include "ui/Widget.h"

namespace fw::ui {

namespace {

bool s_layoutSystemActive = true;

template <class Matches>
Widget* seekWidget(Widget* root, const Matches& matches)
{
    if (!root) {
        return nullptr;
    }
    if (matches(root)) {
        return root;
    }
    for (Node* child : root->getChildren()) {
        // A child that is not a widget casts to null, and the null check at the top ends that
        // branch. This is what keeps the search out of plain nodes and their subtrees.
        if (Widget* found = seekWidget(dynamic_cast<Widget*>(child), matches)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

Widget* Helper::seekWidgetByTag(Widget* root, int tag)
{
    return seekWidget(root, [tag](Widget* widget) { return widget->getTag() == tag; });
}

Widget* Helper::seekWidgetByName(Widget* root, const std::string& name)
{
    return seekWidget(root, [&name](Widget* widget) { return widget->getName() == name; });
}

Widget* Helper::seekActionWidgetByActionTag(Widget* root, int tag)
{
    return seekWidget(root, [tag](Widget* widget) { return widget->getActionTag() == tag; });
}

std::string Helper::getSubStringOfUTF8String(const std::string& text, std::string::size_type start,
                                             std::string::size_type length)
{
    std::u32string characters;
    // substr throws when start lies past the end, so that case must be turned away first. A start
    // equal to the size passes and gives an empty string; a length beyond the end is cut by
    // substr.
    if (!StringUtils::UTF8ToUTF32(text, characters) || characters.size() < start) {
        return "";
    }
    std::string result;
    if (!StringUtils::UTF32ToUTF8(characters.substr(start, length), result)) {
        return "";
    }
    return result;
}

void Helper::changeLayoutSystemActiveState(bool active)
{
    s_layoutSystemActive = active;
}

void Helper::doLayout(Node* node)
{
    if (!s_layoutSystemActive || !node) {
        return;
    }
    // By index: a refresh may change what the list holds.
    const Vector<Node*>& children = node->getChildren();
    for (ptrdiff_t i = 0; i < children.size(); ++i) {
        Node* child = children.at(i);
        auto* component = dynamic_cast<LayoutComponent*>(child->getComponent(LayoutComponent::kName));
        // A child without a parent is passed over, since a refresh earlier in this loop may have
        // changed the tree.
        if (component && child->getParent()) {
            component->refreshLayout();
        }
    }
}

Rect Helper::restrictCapInsetRect(const Rect& capInsets, const Size& textureSize)
{
    Rect result = capInsets;
    // Only the extent is compared, not the origin. Insets 40 wide on a texture 30 wide become x =
    // 15 and width 1, while insets exactly as wide as the texture stay as they are.
    if (textureSize.width < capInsets.size.width) {
        result.origin.x = textureSize.width / 2.0f;
        result.size.width = textureSize.width > 0.0f ? 1.0f : 0.0f;
    }
    if (textureSize.height < capInsets.size.height) {
        result.origin.y = textureSize.height / 2.0f;
        result.size.height = textureSize.height > 0.0f ? 1.0f : 0.0f;
    }
    return result;
}

Rect Helper::convertBoundingBoxToScreen(Node* node)
{
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (!node || !view) {
        return Rect::ZERO;
    }
    const Size& frame = view->getFrameSize();
    const Size& window = director->getWinSize();
    const float scaleX = view->getScaleX();
    const float scaleY = view->getScaleY();
    const Vec2 bottomLeft = node->convertToWorldSpace(Vec2::ZERO);
    const Size& size = node->getContentSize();
    const Vec2 topRight = node->convertToWorldSpace(Vec2(size.width, size.height));
    // Points are scaled about the window's centre and placed about the frame's centre. The y axis
    // flips, so the node's top edge gives the box's y. With a 960x640 window, a 1920x1280 frame
    // and scale 2, a top at 640 gives 640 - (640 - 320) * 2 = 0.
    return Rect(frame.width / 2.0f + (bottomLeft.x - window.width / 2.0f) * scaleX,
                frame.height / 2.0f - (topRight.y - window.height / 2.0f) * scaleY,
                (topRight.x - bottomLeft.x) * scaleX, (topRight.y - bottomLeft.y) * scaleY);
}

} // namespace fw::ui
