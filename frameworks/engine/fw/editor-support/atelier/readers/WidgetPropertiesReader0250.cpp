#include "editor-support/atelier/readers/WidgetPropertiesReader0250.h"

namespace atelier {

fw::ui::Widget* WidgetPropertiesReader0250::buildWidgetFromJson(const rapidjson::Value&)
{
    // The old editor's classes are not read yet: such files build no widget.
    return nullptr;
}

} // namespace atelier
