// What the tile-map fuzz targets set up once: a headless GL context with the
// GPU's facts gathered, and a folder of resources holding a picture.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "base/Configuration.h"
#include "platform/Image.h"

namespace fw::test {

// The context, opened on the first call and kept for the target's life;
// null for good when this machine gives none.
inline HeadlessGL* fuzzGL()
{
    static HeadlessGL* gl = [] {
        auto* context = new HeadlessGL();
        if (!context->open(64, 64)) {
            delete context;
            return static_cast<HeadlessGL*>(nullptr);
        }
        // What a GL view would learn of the GL: texture limits, extensions.
        fw::Configuration::getInstance()->gatherGPUInfo();
        return context;
    }();
    return gl;
}

// Makes the folder `name` under the temporary directory, writes into it a
// PNG `picture` of width x height whose every byte is `value`, and answers
// the folder's path.
inline std::string folderWithPicture(const char* name, const char* picture, int width, int height, unsigned char value)
{
    const std::string dir = (std::filesystem::temp_directory_path() / name).string();
    std::filesystem::create_directories(dir);
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4, value);
    auto* image = new fw::Image();
    image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), width, height, 8);
    image->saveToFile(dir + "/" + picture, false);
    image->release();
    return dir;
}

} // namespace fw::test
