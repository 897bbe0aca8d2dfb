// The project configuration "config.json" that the runtime reads once at
// start-up: the initial view (size, name, orientation, entry script, window
// on top), the debug ports, and the screen sizes offered to choose from. The
// application shell asks it whether the game runs in landscape. A copy in the
// debug runtime's write folder wins over the game's own.
#pragma once

#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "math/Geometry.h"

struct ScreenSizeItem {
    std::string title;
    int width = 0;
    int height = 0;
};

class LaunchConfigReader {
public:
    // Created on first use, with the file read through the search paths.
    static LaunchConfigReader* getInstance();
    // Forgets the instance, so the next getInstance reads the file again
    // (tests; the program keeps its one for its whole run).
    static void destroyInstance();

    // The defaults: 960 x 640, "simulator", landscape, ports 6010, 6020, 1024.
    LaunchConfigReader();

    // Reads the file at `path`, or "config.json" found through the search
    // paths with the write folder put first when `path` is empty. A missing
    // or empty file leaves every value as it was, and so does one that is no
    // settings file FileUtils reads (not a regular file, or larger than its
    // bound: logged); text that is not JSON is logged and changes nothing; a
    // member of the wrong type is skipped.
    void load(const std::string& path);
    // The reading of a file's text; `path` only names it in the log.
    void loadText(const std::string& text, const std::string& path);

    bool landscapeFlag() const { return _landscape; }
    const fw::Size& viewSize() const { return _viewSize; }
    const std::string& viewName() const { return _viewName; }
    const std::string& entryFile() const { return _entryFile; }
    bool windowTop() const { return _windowTop; }
    int consolePort() const { return _consolePort; }
    int uploadPort() const { return _uploadPort; }
    int debugPort() const { return _debugPort; }
    const std::vector<ScreenSizeItem>& screenSizes() const { return _screenSizes; }
    // The parsed file, kept as read.
    const rapidjson::Document& document() const { return _document; }

private:
    void readStartSettings(const rapidjson::Value& settings);
    void readScreenSizes(const rapidjson::Value& sizes);

    fw::Size _viewSize;
    std::string _viewName = "simulator";
    std::string _entryFile;
    bool _landscape = true;
    bool _windowTop = false;
    int _consolePort = 6010;
    int _uploadPort = 6020;
    int _debugPort = 1024;
    std::vector<ScreenSizeItem> _screenSizes;
    rapidjson::Document _document;
};
