#include "editor-support/atelier/uiactions/ActionNode.h"

#include <cstring>

#include "2d/Action.h"
#include "2d/Node.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/json/DictionaryHelper.h"
#include "ui/Helper.h"
#include "ui/Widget.h"

namespace atelier {

ActionNode::~ActionNode()
{
    if (_action) {
        _action->release();
    }
    if (_actionNode) {
        _actionNode->release();
    }
}

void ActionNode::setUnitTime(float unitTime)
{
    _unitTime = unitTime;
}

void ActionNode::findActionNode(fw::Ref* root)
{
    auto* widget = dynamic_cast<fw::ui::Widget*>(root);
    fw::Node* found = widget ? fw::ui::Helper::seekActionWidgetByActionTag(widget, _actionTag) : nullptr;
    if (found) {
        found->retain();
    }
    if (_actionNode) {
        _actionNode->release();
    }
    _actionNode = found;
}

void ActionNode::initWithDictionary(const rapidjson::Value& dic, fw::Ref* root)
{
    _actionTag = DictionaryHelper::getInstance()->getIntValue_json(dic, "ActionTag", 0);
    findActionNode(root);
}

void ActionNode::initWithBinary(AtelierLoader* loader, stExpAtelierNode* node, fw::Ref* root)
{
    if (loader && node) {
        const int count = node->getChildNum();
        stExpAtelierNode* members = node->getChildArray(loader);
        for (int i = 0; members && i < count; ++i) {
            if (std::strcmp(members[i].getName(loader), "ActionTag") == 0) {
                _actionTag = containerInt(members[i].getValue(loader));
            }
        }
    }
    findActionNode(root);
}

void ActionNode::showFrameAtTime(float /*time*/)
{
}

void ActionNode::startNodeAction()
{
}

void ActionNode::stopNodeAction()
{
    if (_actionNode && _action) {
        _actionNode->stopAction(_action);
    }
}

bool ActionNode::isNodeActionDone()
{
    return !_action || _action->isDone();
}

} // namespace atelier
