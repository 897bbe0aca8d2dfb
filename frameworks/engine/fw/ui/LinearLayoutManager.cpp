/*
 * Stacks elements by carrying a running edge through the child list: the left edge grows
 * rightwards, the top edge shrinks downwards. For each element the gravity and the anchor give a
 * position, the margins shift it, and the placed element then supplies the edge for the next one.
 * Elements without a linear parameter are skipped and leave the edge where it was.
 */
#include "ui/LinearLayoutManager.h"

#include "2d/Node.h"
#include "base/fwCreate.h"
#include "ui/Widget.h"

namespace fw::ui {

namespace {

using Gravity = LinearLayoutParameter::LinearGravity;

// The element's current parameter when it is a linear one.
LinearLayoutParameter* linearParameterOf(Node* element)
{
    // The element is cast across to the protocol, so a node that does not implement it gives null,
    // as does a parameter of another kind.
    auto* holder = dynamic_cast<LayoutParameterProtocol*>(element);
    return holder ? dynamic_cast<LinearLayoutParameter*>(holder->getLayoutParameter()) : nullptr;
}

} // namespace

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create()
{
    return fw::createAutoreleased<LinearHorizontalLayoutManager>();
}

void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout)
{
    const Size layoutSize = layout->getLayoutContentSize();
    // A copy: every element stays alive until the pass ends, whatever a
    // position change does to the container.
    const Vector<Node*> elements = layout->getLayoutElements();
    float left = 0.0f;
    for (Node* element : elements) {
        auto* widget = dynamic_cast<Widget*>(element);
        LinearLayoutParameter* parameter = widget ? linearParameterOf(widget) : nullptr;
        if (!parameter) {
            continue;
        }
        const Size& size = widget->getContentSize();
        const Vec2& anchor = widget->getAnchorPoint();
        float x = left + anchor.x * size.width;
        float y;
        switch (parameter->getGravity()) {
        case Gravity::BOTTOM:
            y = anchor.y * size.height;
            break;
        case Gravity::CENTER_VERTICAL:
            // With a layout 100 high, a widget 20 high and anchor 0, y is 50 - 10 = 40: the widget
            // spans 40 to 60.
            y = layoutSize.height * 0.5f - (0.5f - anchor.y) * size.height;
            break;
        default:
            // Gravities meant for the other direction, and unknown numbers, end up at the top edge
            // here.
            y = layoutSize.height - (1.0f - anchor.y) * size.height;
            break;
        }
        const Margin& margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        widget->setPosition(Vec2(x, y));
        // The boundary is read after the move, so it already includes the left margin.
        left = widget->getRightBoundary() + margin.right;
    }
}

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create()
{
    return fw::createAutoreleased<LinearVerticalLayoutManager>();
}

void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout)
{
    const Size layoutSize = layout->getLayoutContentSize();
    const Vector<Node*> elements = layout->getLayoutElements();
    float top = layoutSize.height;
    for (Node* element : elements) {
        LinearLayoutParameter* parameter = linearParameterOf(element);
        if (!parameter) {
            continue;
        }
        const Size& size = element->getContentSize();
        const Vec2& anchor = element->getAnchorPoint();
        float x;
        switch (parameter->getGravity()) {
        case Gravity::RIGHT:
            x = layoutSize.width - (1.0f - anchor.x) * size.width;
            break;
        case Gravity::CENTER_HORIZONTAL:
            x = layoutSize.width * 0.5f - (0.5f - anchor.x) * size.width;
            break;
        default:
            x = anchor.x * size.width;
            break;
        }
        float y = top - (1.0f - anchor.y) * size.height;
        const Margin& margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        element->setPosition(Vec2(x, y));
        // From top 100, height 20, anchor 0.5 and top margin 5, y is 85 and the lower edge 75; a
        // bottom margin of 3 makes the next top 72.
        top = element->getPosition().y - anchor.y * size.height - margin.bottom;
    }
}

} // namespace fw::ui
