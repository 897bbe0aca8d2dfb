// Node readers of the test tree, registered in the object factory under the
// reader names the walk asks for ("LayoutReader", "PageViewReader", ...). Each
// reads the common node options table, so the layout writer can feed them all;
// the widget ones also take the callback name and type from it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "editor-support/atelier/loader/WidgetCallBackHandlerProtocol.h"
#include "ui/Layout.h"

namespace fw::test {

// A layout that hands out callbacks by name and records each lookup as
// "<its name>:<type> <callback name>". Its reader is "HandlerReader".
class CallbackHandler : public ui::Layout, public atelier::WidgetCallBackHandlerProtocol {
public:
    static CallbackHandler* create();

    ui::Widget::TouchCallback findTouchCallback(const std::string& name) override;
    ui::Widget::ClickCallback findClickCallback(const std::string& name) override;
    ui::Widget::GenericEventCallback findEventCallback(const std::string& name) override;

    // Every handler's lookups, in order, across handlers.
    static std::vector<std::string>& lookups();
    // Names that have no callback.
    static std::vector<std::string>& missing();
};

// The reader name each test reader makes nodes for, so tests can tell which
// reader built a node: the node's description is "<reader name>".
std::string builtBy(const Node* node);

} // namespace fw::test
