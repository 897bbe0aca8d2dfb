// The property reader of UI files of version 250 and later, JSON and editor
// binary JSON: each widget's options go to the widget reader of its class;
// children are placed from the editor's anchor-relative coordinates.
#pragma once

#include "editor-support/atelier/readers/WidgetPropertiesReader.h"

namespace fw::ui {
class Widget;
}

namespace atelier {

class WidgetPropertiesReader0300 : public WidgetPropertiesReader {
public:
    WidgetPropertiesReader0300() = default;

    fw::ui::Widget* buildWidgetFromJson(const rapidjson::Value& node) override;
    void applyReaderToJsonWidget(WidgetReaderProtocol* reader, fw::ui::Widget* widget,
                                 const rapidjson::Value& options) override;
    void applyCustomReader(const std::string& className, fw::ui::Widget* widget,
                           const rapidjson::Value& customOptions) override;
    fw::ui::Widget* loadBinaryLayout(AtelierLoader* loader, stExpAtelierNode* root,
                                     const std::string& fileName) override;
    fw::ui::Widget* buildWidgetFromBinary(AtelierLoader* loader, stExpAtelierNode* node) override;
    void applyReaderToBinaryWidget(WidgetReaderProtocol* reader, fw::ui::Widget* widget, AtelierLoader* loader,
                                   stExpAtelierNode* options) override;

    // Adds the child as the file means it: a page of a page view, an item of
    // a list view, else a child moved by the parent's anchor point unless the
    // parent is a layout.
    static void attachChild(fw::ui::Widget* parent, fw::ui::Widget* child);

private:
    // The standard reader's step, then a script-defined class's own one.
    void readOptions(const std::string& className, fw::ui::Widget* widget, const rapidjson::Value* jsonOptions,
                     AtelierLoader* loader, stExpAtelierNode* binaryOptions);

    int _depth = 0;
};

} // namespace atelier
