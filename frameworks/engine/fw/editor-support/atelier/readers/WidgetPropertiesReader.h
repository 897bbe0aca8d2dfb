// What the two property readers of the older UI files share: the steps each
// implements for its file versions, the reading of a JSON UI document's top
// level, and the class-name lookups of widgets and their readers.
#pragma once

#include <rapidjson/document.h>

#include <string>

#include "base/Ref.h"

namespace fw::ui {
class Widget;
}

namespace atelier {

class AtelierLoader;
class WidgetReaderProtocol;
struct stExpAtelierNode;

class WidgetPropertiesReader : public fw::Ref {
public:
    // Widget trees deeper than this are cut: the deeper nodes build nothing.
    static constexpr int kMaxWidgetDepth = 64;

    // Sprite sheets, design size, the widget tree and its animations; the
    // root widget or null.
    virtual fw::ui::Widget* loadJsonLayout(const rapidjson::Value& document, const std::string& fileDirectory,
                                           const std::string& fileName);
    virtual fw::ui::Widget* buildWidgetFromJson(const rapidjson::Value& node) = 0;
    virtual void applyReaderToJsonWidget(WidgetReaderProtocol* reader, fw::ui::Widget* widget,
                                         const rapidjson::Value& options) = 0;
    virtual void applyCustomReader(const std::string& className, fw::ui::Widget* widget,
                                   const rapidjson::Value& customOptions) = 0;
    virtual fw::ui::Widget* loadBinaryLayout(AtelierLoader* loader, stExpAtelierNode* root,
                                             const std::string& fileName) = 0;
    virtual fw::ui::Widget* buildWidgetFromBinary(AtelierLoader* loader, stExpAtelierNode* node) = 0;
    virtual void applyReaderToBinaryWidget(WidgetReaderProtocol* reader, fw::ui::Widget* widget, AtelierLoader* loader,
                                           stExpAtelierNode* options) = 0;

    // The editor's old class names as widget classes ("Panel" is "Layout").
    static std::string normalizeClassName(const std::string& className);
    static std::string readerNameForClassName(const std::string& className);
    // The reader of the widget's most specific standard class; "WidgetReader"
    // for any other widget, "" for none.
    static std::string readerNameForWidget(fw::ui::Widget* widget);
    // A new widget of the normalised class from the object factory, or null.
    static fw::ui::Widget* createWidgetByClassName(const std::string& className);
    // The shared reader of that name from the object factory, or null.
    static WidgetReaderProtocol* createReaderByName(const std::string& readerName);
    // "anchorPointX"/"anchorPointY": a present key sets its coordinate (0
    // when not a number), a missing one keeps the widget's.
    static void applyAnchorPoint(fw::ui::Widget* widget, const rapidjson::Value& options);

    const std::string& getFileDirectory() const { return _fileDirectory; }

protected:
    WidgetPropertiesReader() = default;

    std::string _fileDirectory;
};

} // namespace atelier
