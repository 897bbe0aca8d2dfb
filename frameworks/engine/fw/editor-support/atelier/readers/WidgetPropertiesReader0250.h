// The property reader of JSON UI files older than version 250: it knows the
// old editor's widget classes and reads each one's options itself, with the
// old editor's keys. It reads no editor binary JSON.
#pragma once

#include <string>

#include "editor-support/atelier/readers/WidgetPropertiesReader.h"

namespace atelier {

class WidgetPropertiesReader0250 : public WidgetPropertiesReader {
public:
    WidgetPropertiesReader0250() = default;

    // The widget of the node's class with its children at their own
    // positions; null for a class the old editor did not have.
    fw::ui::Widget* buildWidgetFromJson(const rapidjson::Value& node) override;
    void applyReaderToJsonWidget(WidgetReaderProtocol*, fw::ui::Widget*, const rapidjson::Value&) override {}
    void applyCustomReader(const std::string&, fw::ui::Widget*, const rapidjson::Value&) override {}
    fw::ui::Widget* loadBinaryLayout(AtelierLoader*, stExpAtelierNode*, const std::string&) override { return nullptr; }
    fw::ui::Widget* buildWidgetFromBinary(AtelierLoader*, stExpAtelierNode*) override { return nullptr; }
    void applyReaderToBinaryWidget(WidgetReaderProtocol*, fw::ui::Widget*, AtelierLoader*, stExpAtelierNode*) override
    {
    }

    // Each takes a widget of its class and the node's "options"; the class
    // steps start with the common options and end with the colour options.
    virtual void readCommonOptions(fw::ui::Widget* widget, const rapidjson::Value& options);
    virtual void readColorOptions(fw::ui::Widget* widget, const rapidjson::Value& options);
    virtual void readButtonOptions(fw::ui::Widget* widget, const rapidjson::Value& options);
    virtual void readCheckBoxOptions(fw::ui::Widget* widget, const rapidjson::Value& options);
    virtual void readImageViewOptions(fw::ui::Widget* widget, const rapidjson::Value& options);
    virtual void readLabelOptions(fw::ui::Widget* widget, const rapidjson::Value& options);
    virtual void readLabelAtlasOptions(fw::ui::Widget* widget, const rapidjson::Value& options);
    virtual void readLabelBMFontOptions(fw::ui::Widget* widget, const rapidjson::Value& options);
    virtual void readLoadingBarOptions(fw::ui::Widget* widget, const rapidjson::Value& options);
    virtual void readSliderOptions(fw::ui::Widget* widget, const rapidjson::Value& options);
    virtual void readTextFieldOptions(fw::ui::Widget* widget, const rapidjson::Value& options);
    virtual void readPanelOptions(fw::ui::Widget* widget, const rapidjson::Value& options);
    virtual void readScrollViewOptions(fw::ui::Widget* widget, const rapidjson::Value& options);

private:
    // A texture name of the options: unchanged with "useMergedTexture" (a
    // sprite frame), else behind the file directory; "" when missing or empty.
    std::string textureName(const rapidjson::Value& options, const char* key) const;

    int _depth = 0;
};

} // namespace atelier
