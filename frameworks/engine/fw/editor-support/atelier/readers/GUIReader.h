// The reader of the older UI files, JSON or editor binary JSON: chooses the
// property reader by the file's version, keeps the folder of the file being
// read (which widget readers put before the file's image names), the design
// sizes of the files read, and the readers of widget classes scripts define.
#pragma once

#include <rapidjson/document.h>

#include <functional>
#include <map>
#include <string>

#include "base/Ref.h"
#include "base/Value.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "math/Geometry.h"

namespace fw::ui {
class Widget;
}

namespace atelier {

class GUIReader : public fw::Ref, public ReaderSingleton<GUIReader> {
    friend class ReaderSingleton<GUIReader>;

public:
    // A script-defined widget's own properties: called with the reader object
    // it was registered with, the class name as the file writes it, the widget
    // and the parsed "customProperty" text.
    using ParseCallback = std::function<void(fw::Ref* object, const std::string& className, fw::ui::Widget* widget,
                                             const rapidjson::Value& customOptions)>;

    // Releases the reader; the next getInstance makes a new one.
    static void destroyInstance();

    ~GUIReader() override;

    // "a.b.c.d" as a*1000 + b*100 + c*10 + d; texts shorter than 7 characters
    // give 0, fields without digits count 0, and the sum is clamped to int.
    int getVersionInteger(const std::string& version) const;

    // The root widget of the file (autoreleased), or null.
    fw::ui::Widget* widgetFromJsonFile(const std::string& fileName);
    fw::ui::Widget* widgetFromBinaryFile(const std::string& fileName);

    // The folder of the UI file being read, with its trailing "/".
    const std::string& getFilePath() const { return _filePath; }
    void setFilePath(const std::string& path) { _filePath = path; }

    // The font a UI file names: a file beside the UI file when there is one,
    // else the name as a family; "" for no name or a name that leaves the
    // game's folders.
    std::string fontFileOrFamily(const std::string& name) const;

    // Stored under fileName + "width" and fileName + "height".
    void recordDesignSize(const std::string& fileName, const fw::Size& size);
    // The recorded design size of a file; (0, 0) when none was recorded.
    fw::Size getDesignSize(const std::string& fileName) const;

    // The object is not retained; a second registration of a class replaces
    // the first.
    void registerCustomReader(const std::string& className, fw::Ref* object, const ParseCallback& callback);
    fw::Ref* getCustomReaderObject(const std::string& className) const;
    const ParseCallback* getCustomParseCallback(const std::string& className) const;

private:
    GUIReader();
    GUIReader(const GUIReader&) = delete;
    GUIReader& operator=(const GUIReader&) = delete;

    std::string _filePath;
    fw::ValueMap _designSizes;
    std::map<std::string, fw::Ref*> _customObjects;
    std::map<std::string, ParseCallback> _customCallbacks;
};

} // namespace atelier
