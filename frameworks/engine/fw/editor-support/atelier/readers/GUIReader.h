// The reader of the older UI files: what the widget readers need of it today,
// the folder of the UI file being read, which their image paths are relative to.
#pragma once

#include <string>

namespace atelier {

class GUIReader {
public:
    static GUIReader* getInstance();
    static void destroyInstance();

    // The folder of the UI file being read, with its trailing "/".
    const std::string& getFilePath() const { return _filePath; }
    void setFilePath(const std::string& path) { _filePath = path; }

private:
    GUIReader() = default;
    std::string _filePath;
};

} // namespace atelier
