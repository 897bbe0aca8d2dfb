// What the reader of the older UI files asks of a widget reader: the widget's
// properties from a JSON object or from a node of the editor's binary JSON.
#pragma once

#include <rapidjson/document.h>

namespace fw::ui {
class Widget;
}

namespace atelier {

class AtelierLoader;
struct stExpAtelierNode;

class WidgetReaderProtocol {
public:
    virtual ~WidgetReaderProtocol() = default;

    virtual void readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options) = 0;
    virtual void readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                                 stExpAtelierNode* node) = 0;
};

} // namespace atelier
