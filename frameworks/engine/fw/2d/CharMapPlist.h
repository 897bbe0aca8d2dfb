// The property list that describes a character map: its image (named
// relative to the list's folder), the item size in pixels and the first
// character. Character-map fonts and LabelAtlas read it alike.
#pragma once

#include <string>

namespace fw {

struct CharMapPlist {
    // The image path: the list's full path up to its last '/', then '/',
    // then "textureFilename".
    std::string imagePath;
    int itemWidth = 0;
    int itemHeight = 0;
    int firstChar = 0;

    // False when the list cannot be read or names no image.
    bool read(const std::string& plistFile);
};

} // namespace fw
