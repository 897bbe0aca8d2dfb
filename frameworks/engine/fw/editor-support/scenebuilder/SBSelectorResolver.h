// Implemented by a game object that turns the handler names a document
// names into its own member functions. A null handler means "not resolved".
#pragma once

#include "extensions/controls/Control.h"

namespace fw {
class Node;
class Ref;
} // namespace fw

namespace scenebuilder {

// A menu item's handler: takes the sender.
using SEL_MenuHandler = void (fw::Ref::*)(fw::Ref* sender);
// A timeline callback: takes the node that runs it.
using SEL_CallFuncN = void (fw::Ref::*)(fw::Node* node);
// A control's handler: takes the sender and the control event.
using SEL_ControlHandler = fw::extension::Control::Handler;

class SBSelectorResolver {
public:
    virtual ~SBSelectorResolver() = default;

    virtual SEL_MenuHandler resolveMenuItemSelector(fw::Ref* target, const char* selectorName) = 0;
    virtual SEL_CallFuncN resolveCallFuncSelector(fw::Ref* target, const char* selectorName) = 0;
    virtual SEL_ControlHandler resolveControlSelector(fw::Ref* target, const char* selectorName) = 0;
};

} // namespace scenebuilder
