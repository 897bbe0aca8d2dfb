// The property reader of JSON UI files older than version 250: it knows the
// old editor's widget classes and reads each one's options itself. It reads
// no editor binary JSON.
#pragma once

#include "editor-support/atelier/readers/WidgetPropertiesReader.h"

namespace atelier {

class WidgetPropertiesReader0250 : public WidgetPropertiesReader {
public:
    WidgetPropertiesReader0250() = default;

    fw::ui::Widget* buildWidgetFromJson(const rapidjson::Value& node) override;
    void applyReaderToJsonWidget(WidgetReaderProtocol*, fw::ui::Widget*, const rapidjson::Value&) override {}
    void applyCustomReader(const std::string&, fw::ui::Widget*, const rapidjson::Value&) override {}
    fw::ui::Widget* loadBinaryLayout(AtelierLoader*, stExpAtelierNode*, const std::string&) override { return nullptr; }
    fw::ui::Widget* buildWidgetFromBinary(AtelierLoader*, stExpAtelierNode*) override { return nullptr; }
    void applyReaderToBinaryWidget(WidgetReaderProtocol*, fw::ui::Widget*, AtelierLoader*, stExpAtelierNode*) override
    {
    }

private:
    int _depth = 0;
};

} // namespace atelier
